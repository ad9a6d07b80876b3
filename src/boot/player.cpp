/*
 * Turns one set of options into a complete run of the game and an exit status. Package, data
 * folder and numbers are checked before the engine is touched; then come settings, device,
 * network, the optional drawing session, the start scene, audio recording and touches, and last
 * the frame loop. Helpers report a problem by logging it and returning false, which Run turns into
 * status 1. From the drawing session on, the early exits also go through TearDown, and what
 * watches or draws the game is released before it.
 */
#include "boot/player.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "boot/frame_stats_recorder.h"
#include "boot/game.h"
#include "core/app_settings.h"
#include "core/defines.h"
#include "core/game_config.h"
#include "engine/audio/audio_output.h"
#include "engine/device_screens.h"
#include "engine/engine.h"
#include "engine/events/scripted_touches.h"
#include "engine/net/http_client.h"
#include "engine/render/render_session.h"
#include "engine/render/snapshot_writer.h"
#include "engine/scene.h"
#include "lua/script_errors.h"
#include "platform/game_sdk.h"
#include "platform/platform_services.h"
#include "platform/sdk_services.h"
#include "util/log.h"

namespace fs = std::filesystem;

namespace {

// Returns false so that a check can log its reason and give up in one return statement.
bool Fail(const std::string& message) {
    util::LogError("{0}", "salvo run: " + message);
    return false;
}

bool CheckPackage(const std::string& dir) {
    // With an error_code the filesystem calls do not throw: a path that cannot be examined counts
    // as missing.
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(dir, ec)) return Fail("no app package at '" + dir + "'");
    if (!fs::is_regular_file(fs::path(dir) / "Scenes" / "Loader.scene.json", ec))
        return Fail("'" + dir + "' is no app package: Scenes/Loader.scene.json is missing");
    return true;
}

bool PrepareDataFolder(const std::string& dir) {
    if (dir.empty()) return Fail("no writable data folder given");
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The folder itself is tested, not the result of create_directories, which is also false when
    // the folder already exists.
    if (!fs::is_directory(dir, ec)) return Fail("cannot create the data folder '" + dir + "'");
    return true;
}

}  // namespace

bool Player::LoadSettings(const Options& options) {
    // The order matters: Clear drops what an earlier call left, the file is read next, and the
    // overrides follow so that they can replace its values. A bad override returns before Apply.
    AppSettings::Clear();
    if (options.settingsFile) {
        std::error_code ec;
        if (!fs::is_regular_file(*options.settingsFile, ec))
            return Fail("no settings file '" + *options.settingsFile + "'");
        AppSettings::LoadFile(*options.settingsFile);  // a damaged file is logged and ignored
    } else {
        AppSettings::Load();
    }
    for (const std::string& pair : options.overrides)
        if (!AppSettings::ParseOverride(pair)) return Fail("bad --set '" + pair + "' (expected key=value)");
    AppSettings::Apply();
    return true;
}

namespace {

bool ApplyNetwork(const Player::Options& options) {
    if (!options.gateway.empty()) {
        const std::string& url = options.gateway;
        if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0)
            return Fail("--gateway must be an http:// or https:// URL, not '" + url + "'");
        // A bare base URL ("https://host:port") gets the version request path.
        const size_t authority = url.find("://") + 3;
        // The search starts behind "://" so that the scheme's own slashes do not count as a path.
        // "host:8080" has no slash and "host:8080/" ends at its first one, so both become
        // "host:8080" plus kVersionRequestPath; "host:8080/v" is taken unchanged.
        const size_t path = url.find('/', authority);
        GameConfig::versionRequestUrl() =
            path == std::string::npos || path + 1 == url.size()
                ? url.substr(0, path == std::string::npos ? url.size() : path) + GameConfig::kVersionRequestPath
                : url;
    }
    if (!options.caFile.empty() && !engine::net::HttpClient::SetExtraCaFile(options.caFile))
        return Fail("cannot use the CA file '" + options.caFile + "'");
    return true;
}

bool ApplyDevice(const std::string& name) {
    if (name.empty()) return true;
    const engine::DeviceScreen* device = engine::DeviceScreens::Find(name);
    if (!device) return Fail("no device profile '" + name + "'");
    engine::DeviceScreens::Apply(*device);
    util::LogInfo("salvo run: device {0}: {1} x {2}, notch {3}", device->name, device->width, device->height,
                  device->notchHeight);
    return true;
}

// A frame count wins over seconds. Time is rounded up to whole steps: 2 seconds at 0.25 give 8
// frames, 2.1 seconds give 8.4 and so 9. The division needs fixedDt above zero, which Run ensures
// by calling this only for fixed steps.
int32_t FixedFrames(const Player::Options& options) {
    if (options.frames > 0) return options.frames;
    if (options.seconds > 0) {
        const double frames = std::ceil(options.seconds / options.fixedDt);
        // Limited before the cast, because converting a double beyond the int32_t range is
        // undefined behaviour.
        return frames >= std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                            : static_cast<int32_t>(frames);
    }
    return std::numeric_limits<int32_t>::max();  // until the game quits
}

// What the scripts did to the run's exit status: a failed entry script fails
// it (and ends it when no bound would), a script error fails a bounded run;
// keepGoing leaves both to the game.
class ScriptWatch {
public:
    explicit ScriptWatch(const Player::Options& options)
        : bounded_(options.frames > 0 || options.seconds > 0), keepGoing_(options.keepGoing) {
        // The handler captures this, so the watch must stay at one address and unregister before
        // it dies; hence the destructor and the deleted copies.
        handler_ = Game::onEntryModule().Add([this](bool ran) {
            entryFailed_ = !ran;
            // Nothing drives the game any more: idling would never end.
            if (!ran && !bounded_ && !keepGoing_) engine::Application::Quit();
        });
    }
    ~ScriptWatch() { Game::onEntryModule().Remove(handler_); }
    ScriptWatch(const ScriptWatch&) = delete;
    ScriptWatch& operator=(const ScriptWatch&) = delete;

    // After the frames: true, with the line that says why, when the run failed.
    bool Failed() const {
        if (keepGoing_) return false;
        // Tested before the error count, so a failed entry script fails an unbounded run too and
        // is the reason that gets logged.
        if (entryFailed_) {
            Fail("the entry script '" + Defines::LuaEntryFileName + "' failed (its error is above)");
            return true;
        }
        // The counter runs on across the process; only the growth since this watch was built
        // counts. With 3 at the start and 5 now, the run had 2 errors.
        const std::uint64_t errors = lua::ScriptErrorCount() - errorsBefore_;
        if (!bounded_ || errors == 0) return false;
        Fail(std::to_string(errors) + (errors == 1 ? " script error" : " script errors") +
             " in the run (the first is above; --keep-going ignores them)");
        return true;
    }

private:
    const bool bounded_;
    const bool keepGoing_;
    const std::uint64_t errorsBefore_ = lua::ScriptErrorCount();
    bool entryFailed_ = false;
    int32_t handler_ = 0;
};

// What the game holds outside the scenes goes before the process ends.
void TearDown() {
    // Game and script state goes first, while the engine beneath it still exists.
    Game::Cleanup();
    Game::DisposeLuaEnv();
    PlatformServices::Reset();  // the SDKs' worker threads end before the scene goes
    engine::Engine::Reset();
    engine::net::HttpClient::Shutdown();
}

}  // namespace

std::optional<engine::RuntimePlatform> Player::ParsePlatform(const std::string& name) {
    return engine::PlatformNamed(name);
}

std::optional<engine::NetworkReachability> Player::ParseNetwork(const std::string& name) {
    using engine::NetworkReachability;
    if (name == "wifi") return NetworkReachability::ReachableViaLocalAreaNetwork;
    if (name == "carrier") return NetworkReachability::ReachableViaCarrierDataNetwork;
    if (name == "none") return NetworkReachability::NotReachable;
    // The match is exact and case-sensitive: "WiFi" yields nothing.
    return std::nullopt;
}

int Player::Run(const Options& options) {
    if (!CheckPackage(options.packageDir) || !PrepareDataFolder(options.dataDir)) return 1;
    if (options.fixedDt < 0 || options.frames < 0 || options.seconds < 0) {
        Fail("--frames, --seconds and --fixed-dt must not be negative");
        return 1;
    }

    // Set before LoadSettings, whose default file lies in the package. The path is made absolute
    // so that it does not depend on the working directory later.
    engine::Application::SetPackageRoot(fs::absolute(options.packageDir).string());
    if (!LoadSettings(options) || !ApplyDevice(options.device)) return 1;

    engine::Application::SetPersistentDataPath(fs::absolute(options.dataDir).string());
    engine::Application::SetPlatform(options.platform);
    engine::Application::SetInternetReachability(options.network);
    // Comes after LoadSettings, so that a given gateway replaces the URL from the settings and not
    // the other way round.
    if (!ApplyNetwork(options)) return 1;

    // Opened before the boot, at the device's screen size: no display means no run.
    std::unique_ptr<engine::render::RenderSession> drawing;
    if (options.render.drawing() && !(drawing = engine::render::RenderSession::Start(options.render))) {
        TearDown();
        return 1;
    }

    if (!engine::SceneManager::LoadScene("Loader")) {
        Fail("the start scene \"Loader\" did not load");
        // The drawing session ends before TearDown resets the engine, here and on the later exits.
        drawing.reset();
        TearDown();
        return 1;
    }

    // Headless there is no sound device: the mix can go to a file instead.
    if (!options.audioOut.empty() && !engine::AudioOutput::StartRecording(options.audioOut)) {
        Fail("cannot write the audio file '" + options.audioOut + "'");
        drawing.reset();
        TearDown();
        return 1;
    }
    // Read before the first frame so the times count from the start of the run.
    if (!options.touches.empty() && !engine::ScriptedTouches::QueueFile(options.touches)) {
        Fail("cannot play the touches of '" + options.touches + "'");
        drawing.reset();
        TearDown();
        return 1;
    }
    std::optional<FrameStatsRecorder> frameStats;
    if (options.frameStats) frameStats.emplace();
    // Built in place because a ScriptWatch can be neither copied nor moved; the optional lets it
    // end before TearDown.
    std::optional<ScriptWatch> scripts(std::in_place, options);
    // A positive fixedDt selects simulated time, where seconds become a frame count; otherwise
    // both bounds go to the real-time loop, with 0 meaning no bound.
    const int32_t ran = options.fixedDt > 0 ? engine::Engine::RunFixed(options.fixedDt, FixedFrames(options))
                                            : engine::Engine::RunRealtime(options.seconds, options.frames);
    util::LogInfo("salvo run: {0} after {1} frames", engine::Application::isQuitting() ? "quit" : "stopped", ran);
    // Read before TearDown, so script errors raised while the game is taken apart do not change
    // the result.
    const bool scriptsFailed = scripts->Failed();
    scripts.reset();
    // True when no recording was asked for. A failure here does not return early: the rest is
    // still released, and only the exit status changes.
    const bool audioWritten = options.audioOut.empty() || engine::AudioOutput::StopRecording();
    if (!audioWritten) Fail("the audio file '" + options.audioOut + "' is incomplete");
    // Without a positive target rate 60 is assumed, which also keeps the division below from
    // dividing by zero: 0 gives 1/60 s per frame, 30 gives 1/30 s.
    const int32_t fps = engine::Application::targetFrameRate() > 0 ? engine::Application::targetFrameRate() : 60;
    std::string report = frameStats ? frameStats->Report(1.0 / fps) : std::string();
    frameStats.reset();
    // The snapshot writer is reached through the drawing session, so it is read before that is
    // reset.
    if (const auto* shots = drawing ? drawing->snapshots() : nullptr; shots && !shots->failed())
        util::LogInfo("salvo run: {0} pictures: {1}", shots->shots().size(),
                      (fs::absolute(shots->dir()) / "index.html").string());
    drawing.reset();
    TearDown();
    // The text was built while the recorder existed but is printed after TearDown, behind whatever
    // that logs.
    if (!report.empty()) {
        std::fputs(report.c_str(), stdout);
        std::fflush(stdout);
    }
    return audioWritten && !scriptsFailed ? 0 : 1;
}
