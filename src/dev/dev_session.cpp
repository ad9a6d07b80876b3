/*
 * Drives live reloading from the game's own frame loop. Start builds the package and starts the
 * watcher; AttachToFrames then puts a ticker into the persistent scene, which calls Tick once a
 * frame. Tick first retries bundles that were busy, then hands a finished batch of file events to
 * Apply. Apply lets the package work out what changed and either restarts the game or swaps
 * modules and bundles in place. Each outcome that is announced goes through Report, which also
 * shows or hides the error overlay.
 */
#include "dev/dev_session.h"

#include <fstream>

#include "boot/game.h"
#include "boot/game_reloader.h"
#include "core/defines.h"
#include "dev/asset_reload.h"
#include "dev/lua_reload.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "lua/lua_env.h"
#include "util/format.h"
#include "util/log.h"

namespace dev {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Restart leaves root objects with these two names alone, so that watching and error display
// outlive the game they serve.
constexpr const char* kTickerName = "SalvoDev";
constexpr const char* kOverlayName = "SalvoDevErrors";

// Ticks the session once per frame, in Update; a session that ended leaves it idle.
class DevTicker final : public engine::Component {
public:
    // Points to a slot shared with the session, not to the session itself. The destructor empties
    // the slot, so the ticker never follows a dangling pointer.
    std::shared_ptr<DevSession*> session;
    void Update() override {
        if (session && *session) (*session)->Tick();
    }
};

std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + items[i];
    return text;
}

std::string Ms(Clock::time_point since) {
    return Format("{0:0.0} ms", std::chrono::duration<double, std::milli>(Clock::now() - since).count());
}

std::optional<std::string> ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An empty name, as scripts and ordinary assets have, counts as not shown.
bool Shown(const std::string& scene) { return !scene.empty() && engine::SceneManager::GetSceneByName(scene); }

}  // namespace

// Each step needs the one before it: the work folder for the package, and the package for the
// session. A failure at any of them returns no session.
util::Result<std::unique_ptr<DevSession>> DevSession::Start(const fs::path& project, const fs::path& work,
                                                            const Player::Options& run, DevOptions options) {
    std::error_code ec;
    fs::create_directories(work, ec);
    if (ec) return util::Failure{work.string() + ": cannot create the work folder: " + ec.message()};
    auto package = DevPackage::Create(project, work);
    if (!package) return package.failure();
    std::unique_ptr<DevSession> session(new DevSession(std::move(*package), project, run, options));
    if (auto watching = session->watcher_.Start(); !watching) return watching.failure();
    util::LogInfo("[dev] built {0} into {1}; watching {2} folders", project.string(), session->packageDir().string(),
                  session->watcher_.folderCount());
    return session;
}

DevSession::DevSession(std::unique_ptr<DevPackage> package, const fs::path& project, const Player::Options& run,
                       DevOptions options)
    : package_(std::move(package)), watcher_(fs::absolute(project), options.settle), run_(run) {
    // run_ is the session's own copy, turned to the built package. The parameter has been moved
    // from by now, so the path is taken through the member.
    run_.packageDir = package_->packageDir().string();
}

DevSession::~DevSession() {
    if (slot_) *slot_ = nullptr;  // a ticker that outlives the session does nothing
}

void DevSession::AttachToFrames() {
    // Made once and then reused, so every ticker this session attaches shares the one slot the
    // destructor clears.
    if (!slot_) slot_ = std::make_shared<DevSession*>(this);
    auto go = engine::GameObject::Create(kTickerName);
    go->AddComponent<DevTicker>()->session = slot_;
    engine::DontDestroyOnLoad(go.get());
}

// Retries come first, so a bundle that Apply finds busy is not asked for again before the next
// tick.
void DevSession::Tick() {
    RetryBusyBundles();
    if (auto batch = watcher_.Poll()) Apply(*batch);
}

// The overlay follows the latest report: a line without an error hides whatever an earlier error
// had put up.
void DevSession::Report(const std::string& line, bool error) {
    if (error) {
        util::LogError("[dev] {0}", line);
        overlay_.Show(line);
    } else {
        util::LogInfo("[dev] {0}", line);
        overlay_.Hide();
    }
}

// Gathers the names of the root objects that must go and passes them to the reloader, which is
// given names and not pointers.
void DevSession::Restart() {
    ++restarts_;
    // Everything the game keeps across scene loads goes, as when it restarts itself;
    // the watcher and its overlay stay.
    std::vector<std::string> roots;
    auto add = [&roots](engine::Scene* scene) {
        if (!scene) return;
        for (engine::GameObject* root : scene->GetRootGameObjects())
            if (root->name() != kTickerName && root->name() != kOverlayName) roots.push_back(root->name());
    };
    add(engine::SceneManager::PersistentScene());
    // The object named "Game" may live outside the persistent scene, and then the roots of its
    // scene go as well. The comparison keeps the persistent roots from being listed twice.
    if (engine::GameObject* host = engine::GameObject::Find("Game"))
        if (host->scene() != engine::SceneManager::PersistentScene()) add(host->scene());
    GameReloader::RestartGame(roots);
}

void DevSession::RetryBusyBundles() {
    if (busyBundles_.empty()) return;
    // Moved into a local list because the loop puts bundles that are still busy back into
    // busyBundles_. A bundle whose reload fails is reported and not queued again.
    std::vector<std::string> waiting = std::move(busyBundles_);
    busyBundles_.clear();
    for (const std::string& name : waiting) {
        const auto started = Clock::now();
        std::vector<AtlasOfBundle> atlases;
        // Paths are put together the same way as the package's index keys, since a bundle names
        // its assets by project path.
        for (const pack::BundledAtlas& a : package_->plan().bundledAtlases)
            if (a.bundle == name) atlases.push_back({a.tag, Defines::AssetBundleSourcePath + "/" + a.realName});
        auto reloaded = ReloadBundle(name, package_->projectDir(), atlases);
        if (!reloaded) Report(reloaded.error(), true);
        else if (reloaded->busy)
            busyBundles_.push_back(name);
        else
            Report(Format("bundle {0}: reloaded after the load that used it, {1} refreshed, {2}", name,
                          reloaded->refreshed, Ms(started)),
                   false);
    }
}

// Cases are taken from the widest to the narrowest: folder gone, folder back, package built anew,
// restart for one change, and last the swap in place. Each of the first four returns, so the later
// steps can rely on the folder being there and the package being up to date.
void DevSession::Apply(const WatchBatch& batch) {
    const auto started = Clock::now();
    if (batch.rootGone) {
        folderGone_ = true;
        Report(package_->projectDir().string() +
                   ": the project folder is gone; the game runs on, nothing reloads "
                   "until it is back",
               true);
        // Going on would have Update look at a folder in which every source is missing.
        return;
    }
    if (batch.rootBack) {
        folderGone_ = false;
        // No comparison of single files here: the whole package is built, and the game restarts
        // only if that worked.
        if (auto rebuilt = package_->Rebuild(); !rebuilt) {
            Report(rebuilt.error() + " (the game keeps running what it had)", true);
            return;
        }
        ++reloads_;
        Restart();
        Report("the project folder is back: package built anew; restarting the game in process, " + Ms(started), false);
        return;
    }
    auto update = package_->Update(batch.paths, batch.everything);
    if (!update) {
        Report(update.error() + " (the game keeps running what it had)", true);
        return;
    }
    // Asked before the change list, because a rebuild can come with changes already collected, and
    // the restart covers those too.
    if (!update->rebuiltWhy.empty()) {
        ++reloads_;
        if (update->rebuiltWhy.find("settings.json") != std::string::npos) Player::LoadSettings(run_);
        Restart();
        Report("package built anew (" + update->rebuiltWhy + "); restarting the game in process, " + Ms(started),
               false);
        return;
    }
    if (update->changes.empty()) return;  // saved without a change, or already seen
    ++reloads_;

    std::vector<std::string> changed;
    std::string restartWhy;
    // Every path is collected for the message, but the first reason found is kept. One change that
    // needs a restart makes the whole batch restart, so nothing is swapped in place beforehand.
    for (const SourceChange& c : update->changes) {
        changed.push_back(c.projectPath);
        if (!restartWhy.empty()) continue;
        if (c.kind == ChangeKind::Script && c.module == Defines::LuaEntryFileName)
            restartWhy = "the entry module cannot be swapped in place";
        else if (c.kind == ChangeKind::Settings)
            restartWhy = "settings are read at boot";
        else if ((c.kind == ChangeKind::Scene || c.kind == ChangeKind::Bundle) && Shown(c.scene))
            restartWhy = "scene " + c.scene + " is shown";
    }
    if (!restartWhy.empty()) {
        // Settings are read before the restart, so if they do not load the running game is left
        // alone.
        if (!Player::LoadSettings(run_)) {
            Report(Joined(changed) + " changed: the settings do not load (the game keeps running what it had)", true);
            return;
        }
        Restart();
        Report(Joined(changed) + " changed: restarting the game in process (" + restartWhy + "), " + Ms(started),
               false);
        return;
    }

    // From here on a failure does not end the batch: it goes into errors and the remaining changes
    // are still tried.
    std::vector<std::string> reloaded, errors;
    lua::LuaEnv* env = Game::currentLuaEnv();
    for (const SourceChange& c : update->changes) {
        switch (c.kind) {
            case ChangeKind::Script: {
                // Before the scripts run there is no module to replace. Update has already written
                // the new file into the package.
                if (!env || !env->State()) {
                    reloaded.push_back("module " + c.module + " (the scripts are not running yet)");
                    break;
                }
                auto text = ReadText(package_->projectDir() / c.projectPath);
                if (!text) {
                    errors.push_back(c.projectPath + ": cannot read it");
                    break;
                }
                auto module = ReloadModule(env->State(), c.module, c.projectPath, *text);
                // Three outcomes: an error, a module not required so far, or a swap reported with
                // its function count and a note if a reload hook was there.
                if (!module) errors.push_back(module.error() + " (the old " + c.module + " keeps running)");
                else if (!module->wasLoaded)
                    reloaded.push_back("module " + c.module + " (not required yet)");
                else
                    reloaded.push_back(Format("module {0} ({1} functions{2})", c.module, module->functionsSwapped,
                                              module->hook ? ", __reload" : ""));
                break;
            }
            case ChangeKind::Resource: reloaded.push_back("file " + c.projectPath + " (its next load reads it)"); break;
            case ChangeKind::Scene: reloaded.push_back("scene " + c.scene + " (its next load reads it)"); break;
            case ChangeKind::Bundle:
            case ChangeKind::Settings: break;  // bundles below, once each; settings restarted above
        }
    }
    for (const std::string& name : update->bundles) {
        std::string base = name;
        // Messages use the base name, such as "config"; the manifest name stands in if no change
        // mentions the bundle.
        for (const SourceChange& c : update->changes)
            if (c.bundle == name) base = c.bundleBase;
        std::vector<AtlasOfBundle> atlases;
        for (const pack::BundledAtlas& a : package_->plan().bundledAtlases)
            if (a.bundle == name) atlases.push_back({a.tag, Defines::AssetBundleSourcePath + "/" + a.realName});
        auto bundle = ReloadBundle(name, package_->projectDir(), atlases);
        if (!bundle) errors.push_back(bundle.error());
        else if (bundle->busy) {
            // Queued for RetryBusyBundles, which asks again on each tick until the load is over.
            busyBundles_.push_back(name);
            reloaded.push_back("bundle " + base + " (after the load that uses it)");
        } else if (!bundle->wasOpen)
            reloaded.push_back("bundle " + base + " (not open; its next load reads it)");
        else
            reloaded.push_back(Format("bundle {0} ({1} refreshed)", base, bundle->refreshed));
    }
    // One error turns the whole line into an error report, but what did reload is still named, so
    // a mixed batch can be told from one that failed altogether.
    if (!errors.empty()) {
        Report(Joined(errors) + (reloaded.empty() ? "" : "; reloaded " + Joined(reloaded)) + ", " + Ms(started), true);
        return;
    }
    Report(Joined(changed) + " changed: reloaded " + Joined(reloaded) + " in " + Ms(started), false);
}

}  // namespace dev
