/*
 * Loads assets and scenes by path, with the manifest choosing the source. A path is split into an
 * extensionless name and a full path; the name's manifest record sends the load to the bundle
 * cache, the writable data folder or the built-in resources, and an unlisted path goes by its pack
 * rules instead. The synchronous and coroutine loads take the same route and log failures through
 * the same helper. Initialize fills the manifest and the bundle cache that loads read, so it has
 * to finish first; scene loads also release the bundles cached for the scene.
 */
#include "loading/xloader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>

#include "core/coroutine_helper.h"
#include "core/glog.h"
#include "core/run.h"
#include "engine/application.h"
#include "engine/background_work.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/spare_time.h"
#include "engine/text_asset.h"
#include "loading/asset_bundle_manager.h"
#include "loading/buffer_asset.h"
#include "loading/manifest_names.h"
#include "loading/scene_load_wait.h"
#include "manifest/xmanifest.h"
#include "util/log.h"
#include "util/script_site.h"

namespace {

// Stands in for a missing extension: "ui/panel" is loaded from a bundle as "ui/panel.prefab".
constexpr const char* kObjectTemplateExtension = ".prefab";

// The extension of the last path element, dot included; empty when there is none.
std::string ExtensionOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "v1.2/data" has no extension, while
    // "v1.2/data.txt" has ".txt".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot);
}

struct PathForms {
    std::string name;      // without extension: the fast-index key
    std::string fullPath;  // with extension: what the bundle cache loads
};
// "ui/hero.png" becomes the name "ui/hero" with the full path unchanged. Files that differ in
// nothing but their extension share one name, and so one key.
PathForms FormsOf(const std::string& path) {
    const std::string ext = ExtensionOf(path);
    if (ext.empty()) return {path, path + kObjectTemplateExtension};
    return {path.substr(0, path.size() - ext.size()), path};
}

// A path that ends in a slash gives an empty string.
std::string LastElement(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ext comes without its dot: "ui/icons.png" with "spriteatlas" gives "ui/icons.spriteatlas". A
// path without an extension gets one appended.
std::string ChangeExtension(const std::string& path, const std::string& ext) {
    const std::string old = ExtensionOf(path);
    return path.substr(0, path.size() - old.size()) + "." + ext;
}

std::string Lower(std::string s) {
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// An empty bundle name counts as no pack at all, so the load goes to the built-in resources and
// does not report a missing bundle.
std::optional<std::string> BundleNameOf(const std::string& name) {
    auto b = XManifest::Instance().GetABNameByPath(name);
    if (b && b->empty()) return std::nullopt;
    return b;
}

// Built-in resources: a BufferAsset wraps the text asset of that name.
XLoader::Object LoadResource(const std::string& name, const engine::AssetType& type) {
    if (type == engine::AssetType::Of<BufferAsset>()) {
        auto buffer = std::make_shared<BufferAsset>();
        buffer->SetName(LastElement(name));
        // The loaded text asset is held by a temporary that lives until the end of this statement,
        // so init has to finish with the pointer before then. When there is no such text asset,
        // the BufferAsset is still returned with a null buffer.
        buffer->init(engine::Resources::Load<engine::TextAsset>(name).get());
        engine::Assets::Keep(buffer);  // scripts hold assets weakly
        return buffer;
    }
    return engine::Resources::Load(name, type);
}

// A loose file of the writable data folder, whatever type was asked.
XLoader::Object LoadDataFile(const std::string& fullName) {
    // The name comes from the manifest, which may have been downloaded, so it is checked before it
    // is joined to the data folder.
    if (!IsContainedRelativePath(fullName)) {
        util::LogError("[XLoader] refused the data path {0}", fullName);
        return nullptr;
    }
    std::filesystem::path file = std::filesystem::path(engine::Application::PersistentDataPath()) / fullName;
    std::error_code ec;
    // The overload with an error code reports trouble as false and does not throw. Folders are
    // turned away here as well. Null is returned without a log line, because the caller logs the
    // failed load.
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    auto buffer = std::make_shared<BufferAsset>();
    buffer->SetName(LastElement(fullName));
    // Reads the file whole and byte for byte. An empty file gives an empty buffer, which is not
    // the same as a null one.
    buffer->init(BufferAsset::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    engine::Assets::Keep(buffer);  // scripts hold assets weakly
    return buffer;
}

// The asynchronous form of LoadResource: the file is read on the loader thread.
engine::Task<XLoader::Object> LoadResourceAsync(std::string name, const engine::AssetType& type) {
    // Decided before the wait, so type is not read after the coroutine has been suspended. name is
    // taken by value because it is needed after the wait.
    const bool wrap = type == engine::AssetType::Of<BufferAsset>();
    auto request = engine::Resources::LoadAsync(name, wrap ? engine::AssetType::Of<engine::TextAsset>() : type);
    co_await request;
    if (!wrap) co_return request->asset();
    auto buffer = std::make_shared<BufferAsset>();
    buffer->SetName(LastElement(name));
    // The cast gives null both for a missing asset and for one of another type; the buffer then
    // stays null and the BufferAsset is still delivered.
    buffer->init(dynamic_cast<const engine::TextAsset*>(request->asset().get()));
    engine::Assets::Keep(buffer);
    co_return buffer;
}

// Where a load looked for path, as the manifest's record (or the pack rule's) sent it;
// ruleBundle is the pack the rules gave a path the manifest does not list.
std::string WhereLooked(const std::string& path, const XManifest::AssetInfo* tried,
                        const std::optional<std::string>& ruleBundle) {
    // Without a record there are two cases, told apart by ruleBundle: the rules named a pack that
    // InfoFromPack could not find, or they named none and the built-in resources were tried. This
    // test has to come first, since the next one matches both.
    if (!tried && ruleBundle)
        return path + " is not listed by the manifest, and the pack its rules name (" + *ruleBundle +
               ") is not in the manifest either";
    if (!tried)
        return path + " is not among the built-in resources, and the manifest lists it in no bundle or data file";
    switch (tried->location) {
        case XManifest::Location::Bundle: return path + " is not in the bundle " + tried->bundle.value_or("?");
        case XManifest::Location::Data: return path + " is not in the writable data folder (" + tried->fullName + ")";
        case XManifest::Location::Resource: return path + " is not among the built-in resources";
        case XManifest::Location::Streaming:
            return path + " is listed in the streaming folder, which loads do not read";
    }
    return path;
}

// The line names the path as the caller wrote it, where the load looked and the script line
// that asked (site, when a script did).
void LogNotFound(const std::string& path, const std::string& name, const XManifest::AssetInfo* info,
                 const XManifest::AssetInfo* tried, const std::optional<std::string>& ruleBundle,
                 const std::string& site) {
    // info is the manifest's own record, while tried is the record the load used. For an unlisted
    // path info is null, but tried may still hold the record made from the pack rule, so the
    // detail can name the bundle.
    std::string detail = WhereLooked(path, tried, ruleBundle);
    if (!site.empty()) detail += "; asked at " + site;
    if (info)
        util::LogError("[XLoader] Can't find {0} in Location({1}): {2}", name, LocationName(info->location), detail);
    else
        util::LogError("[XLoader] Can't find {0} in Resources: {1}", name, detail);
}

// The lookup record for a path the manifest does not index but whose pack rule names a pack.
std::optional<XManifest::AssetInfo> InfoFromPack(const std::string& bundleName, const std::string& fullPath) {
    auto pack = XManifest::Instance().GetPack(bundleName);
    if (!pack) {
        // The caller's load ends without a result after this, so LogNotFound adds a second line
        // that names the path.
        util::LogError("[XLoader] Can't find bundle {0}", bundleName);
        return std::nullopt;
    }
    XManifest::AssetInfo info;
    // A pack that has no bundle keeps its assets among the built-in resources, so the record sends
    // the load there.
    info.location = pack->NoBundle() ? XManifest::Location::Resource : XManifest::Location::Bundle;
    info.bundle = pack->name;
    // The extension is kept, because the bundle cache loads by full path.
    info.fullName = fullPath;
    return info;
}

}  // namespace

// --- synchronous --------------------------------------------------------------

XLoader::Object XLoader::Load(const std::string& path, const engine::AssetType& type) {
    util::LogVerbose("[XLoader] Load: ({0} : {1})", path, type.name());
    if (path.empty()) {
        util::LogError("[XLoader.Load] sent empty/null path!");
        return nullptr;
    }
    const auto [name, fullPath] = FormsOf(path);
    auto& manifest = XManifest::Instance();
    Object result;
    // A manifest record decides alone: when its location does not deliver, no other place is
    // tried. A Streaming record loads nothing and ends as not found.
    std::optional<XManifest::AssetInfo> found = manifest.Find(name);
    std::optional<XManifest::AssetInfo> fromPack;
    std::optional<std::string> ruleBundle;

    if (found) {
        switch (found->location) {
            case XManifest::Location::Bundle: result = AssetBundleManager::Instance()._DoLoadAsset(*found, type); break;
            case XManifest::Location::Data: result = LoadDataFile(found->fullName); break;
            case XManifest::Location::Resource: result = LoadResource(name, type); break;
            case XManifest::Location::Streaming: break;
        }
    } else if (ruleBundle = BundleNameOf(name); !ruleBundle) {
        result = LoadResource(name, type);
    } else if ((fromPack = InfoFromPack(*ruleBundle, fullPath))) {
        // Built-in resources are asked by the name without its extension, bundles by the full path
        // in the record.
        result = fromPack->location == XManifest::Location::Resource
                     ? LoadResource(name, type)
                     : AssetBundleManager::Instance()._DoLoadAsset(*fromPack, type);
        // A failed load is not indexed, so the next request for that path goes through the pack
        // rules again.
        if (result) manifest.AddFastIndex(fullPath, *fromPack);
    }

    if (result) {
        util::LogVerbose("[XLoader] ({0} : {1}) Loaded.", name, type.name());
        return result;
    }
    const XManifest::AssetInfo* info = found ? &*found : nullptr;
    // The script's call site is looked up on failure alone, which works here because the caller is
    // still on the stack.
    LogNotFound(path, name, info, info ? info : (fromPack ? &*fromPack : nullptr), ruleBundle, util::ScriptCallSite());
    return nullptr;
}

// Entry i belongs to paths[i]. A path that fails leaves null in its place, so the list keeps its
// length.
std::vector<XLoader::Object> XLoader::LoadMulti(const std::vector<std::string>& paths) {
    std::vector<Object> results;
    results.reserve(paths.size());
    for (const auto& p : paths) results.push_back(Load(p, engine::AssetType::Of<engine::Object>()));
    return results;
}

// --- asynchronous -------------------------------------------------------------

engine::Task<> XLoader::_DoLoadAsync(std::string path, const engine::AssetType& type, Callback callback) {
    // path is a copy, since the caller's string may be gone when the task resumes. Both ways out
    // of the task end in the callback, with null when nothing was loaded.
    if (path.empty()) {
        util::LogError("[XLoader.Load] sent empty/null path!");
        if (callback) callback(nullptr);
        co_return;
    }
    const std::string site = util::ScriptCallSite();  // the first step runs in the caller's call
    // Lives in the coroutine's frame across the waits, which keeps the reference name below valid.
    const auto forms = FormsOf(path);
    const std::string& name = forms.name;
    auto& manifest = XManifest::Instance();
    Object result;
    // Writes to a local of this coroutine, so it may be handed to tasks awaited right here but not
    // to loads started on their own, which could outlive the frame.
    auto setResult = [&result](Object o) { result = std::move(o); };
    std::optional<XManifest::AssetInfo> found = manifest.Find(name);
    std::optional<XManifest::AssetInfo> fromPack;
    std::optional<std::string> ruleBundle;

    if (found) {
        if (found->location == XManifest::Location::Bundle) {
            co_await AssetBundleManager::Instance()._DoLoadAssetAsync(*found, type, setResult);
        } else if (found->location == XManifest::Location::Data) {
            result = LoadDataFile(found->fullName);  // as the synchronous load does
        } else if (found->location == XManifest::Location::Resource) {
            result = co_await LoadResourceAsync(name, type);
        }
    } else if (ruleBundle = BundleNameOf(name); !ruleBundle) {
        result = co_await LoadResourceAsync(name, type);
    } else if ((fromPack = InfoFromPack(*ruleBundle, forms.fullPath))) {
        if (fromPack->location == XManifest::Location::Resource) {
            result = co_await LoadResourceAsync(name, type);
        } else {
            co_await AssetBundleManager::Instance()._DoLoadAssetAsync(*fromPack, type, setResult);
        }
        if (result) XManifest::Instance().AddFastIndex(forms.fullPath, *fromPack);
    }

    if (!result) {
        const XManifest::AssetInfo* info = found ? &*found : nullptr;
        // Uses the site taken in the first step: after a wait the frame loop resumes this task,
        // and the script's call is no longer on the stack.
        LogNotFound(path, name, info, info ? info : (fromPack ? &*fromPack : nullptr), ruleBundle, site);
    }
    if (callback) callback(result);
}

// type is kept by reference while the load runs, so it has to outlive the task.
engine::Coroutine XLoader::LoadAsync(const std::string& path, const engine::AssetType& type, Callback callback) {
    return CoroutineHelper::Run(_DoLoadAsync(path, type, std::move(callback)));
}

// Binds param to the callback, so a caller that starts several loads can tell which one delivered.
// _DoLoadMultiAsync uses it for the list index.
engine::Coroutine XLoader::_LoadAsync(const std::string& path, const engine::AssetType& type, ParamCallback callback,
                                      int32_t param) {
    return CoroutineHelper::Run(_DoLoadAsync(path, type, [callback = std::move(callback), param](Object o) {
        if (callback) callback(std::move(o), param);
    }));
}

engine::Task<> XLoader::_DoLoadMultiAsync(std::vector<std::string> paths, MultiCallback callback) {
    // Shared with the loads: a load may deliver after this task was stopped.
    auto results = std::make_shared<std::vector<Object>>(paths.size());
    // Flags of their own are needed because null is a valid outcome: a failed load leaves null in
    // results, which could not be told from one still running.
    auto done = std::make_shared<std::vector<bool>>(paths.size(), false);
    for (size_t i = 0; i < paths.size(); ++i) {
        // All loads are started before the first wait, so they run side by side.
        _LoadAsync(paths[i], engine::AssetType::Of<engine::Object>(),
                   [results, done](Object o, int32_t index) {
                       (*results)[static_cast<size_t>(index)] = std::move(o);
                       (*done)[static_cast<size_t>(index)] = true;
                   },
                   static_cast<int32_t>(i));
    }
    // Waiting in list order costs nothing extra, as entries that finished meanwhile are passed
    // without a frame. An empty list skips both loops and calls back at once with an empty list.
    for (size_t i = 0; i < paths.size(); ++i)
        while (!(*done)[i]) co_await engine::NextFrame{};
    // The list can be moved out because each load has delivered by now and none will write to it
    // again.
    if (callback) callback(std::move(*results));
}

engine::Coroutine XLoader::LoadMultiAsync(const std::vector<std::string>& paths, MultiCallback callback) {
    return CoroutineHelper::Run(_DoLoadMultiAsync(paths, std::move(callback)));
}

// --- scenes -------------------------------------------------------------------

namespace {
// A scene whose pack is unknown gives false, so _DoLoadSceneAsync then hands it to the bundle
// cache.
bool SceneLivesInResource(const XManifest::Scene& scene) {
    auto pack = XManifest::Instance().GetPack(scene.bundle);
    return pack && pack->location == XManifest::Location::Resource;
}
}  // namespace

void XLoader::LoadScene(const std::string& name) {
    util::LogVerbose("XLoader.LoadScene loading: {0}", name);
    // Released before the scene is looked up, so these bundles are let go even when the load is
    // refused below.
    AssetBundleManager::Instance()._ReleaseBundle(XManifest::CacheType::InScene);
    auto scene = XManifest::Instance().GetScene(name);
    // This form loads just the scenes the manifest does not list. A listed scene ends in an error
    // line, because bundled scenes go through LoadSceneAsync.
    if (!scene) {
        engine::SceneManager::LoadScene(name, engine::LoadSceneMode::Single);
    } else if (SceneLivesInResource(*scene)) {
        util::LogError("XLoader.LoadScene can't load bundled scene {0} in resource!", name);
    } else {
        util::LogError("[XLoader] can't load scene in sync load {0}", name);
    }
}

engine::Task<> XLoader::_DoLoadSceneAsync(std::string name, SceneCallback callback, ProgressCallback progressCallback) {
    util::LogVerbose("XLoader.LoadScene loading: {0}", name);
    auto scene = XManifest::Instance().GetScene(name);
    if (scene) {
        util::LogVerbose("XLoader.LoadScene bundle loading: {0}", name);
        if (SceneLivesInResource(*scene)) {
            util::LogError("XLoader.LoadScene can't load bundled scene {0} in resource!", name);
        } else {
            co_await AssetBundleManager::Instance()._DoLoadScene(scene, progressCallback);
        }
    } else {
        util::LogVerbose("XLoader.LoadScene native loading: {0}", name);
        co_await WaitForSceneLoad(engine::SceneManager::LoadSceneAsync(name, engine::LoadSceneMode::Single),
                                  std::move(progressCallback));
    }
    // Success is judged by the outcome and not by the load itself: if "Battle" was asked for and
    // "Lobby" is still active, the callback gets false. Without an active scene the name is empty.
    auto* active = engine::SceneManager::GetActiveScene();
    const std::string activeName = active ? active->name() : std::string();
    util::LogVerbose("XLoader.LoadScene {0} loaded", activeName);
    if (callback) callback(activeName == name);
}

engine::Coroutine XLoader::LoadSceneAsync(const std::string& name, SceneCallback callback,
                                          ProgressCallback progressCallback) {
    // Done in the caller's call, before the task starts. _DoLoadSceneAsync does not release these
    // bundles itself.
    AssetBundleManager::Instance()._ReleaseBundle(XManifest::CacheType::InScene);
    return CoroutineHelper::Run(_DoLoadSceneAsync(name, std::move(callback), std::move(progressCallback)));
}

// --- sprites ------------------------------------------------------------------

void XLoader::LoadSpriteAsync(const std::string& spritePath, Callback callback) {
    const auto& atlasType = engine::AssetType::Of<engine::SpriteAtlas>();
    // A path the manifest lists in lower case is loaded as an atlas, and the callback gets that
    // atlas without a sprite being picked from it.
    if (XManifest::Instance().Find(Lower(spritePath))) {
        LoadAsync(spritePath, atlasType, std::move(callback));
        return;
    }
    auto pack = XManifest::Instance().FindPackBySprite(spritePath);
    if (!pack) {
        util::LogError("{0} can't find any where", spritePath);
        return;
    }
    // The pack's atlas is loaded and the sprite is taken from it by the last path element:
    // "ui/icons/sword" asks for "sword". If no atlas arrives, the callback gets null.
    LoadAsync(pack->realName, atlasType, [callback = std::move(callback), spriteName = LastElement(spritePath)](Object o) {
        auto atlas = engine::AssetCast<engine::SpriteAtlas>(o);
        if (callback) callback(atlas ? atlas->GetSprite(spriteName) : nullptr);
    });
}

// Answers the engine's request for an atlas by tag. The load is synchronous, so deliver runs
// before this returns, and it gets null when the load fails.
void XLoader::_SpriteAtlasRequested(const std::string& tag, const engine::SpriteAtlasManager::Deliver& deliver) {
    util::LogVerbose("XLoader._SpriteAtlasRequested: {0}", tag);
    auto pack = XManifest::Instance().GetSpritePack(tag);
    if (!pack) {
        util::LogError("XLoader._SpriteAtlasRequested can't find spriteAtlas {0} in resource!", tag);
        return;
    }
    // The extension is needed because Load takes a path without one for a ".prefab".
    auto atlas = Load<engine::SpriteAtlas>(ChangeExtension(pack->realName, "spriteatlas"));
    if (deliver) deliver(atlas);
}

// --- life cycle ---------------------------------------------------------------

std::shared_ptr<engine::AsyncOperation> XLoader::UnloadUnusedAssets() { return engine::SceneManager::UnloadUnusedAssets(); }

// State of one run. The destructor takes the atlas handler out again, so it does not stay
// registered after the state is gone.
struct XLoader::Initialized {
    bool done = false;
    int32_t atlasHandlerId = 0;
    ~Initialized() { Clear(*this); }
    static void Clear(Initialized& s) {
        // Makes repeated calls harmless. Initialize sets the id and done with no wait between
        // them, so done also tells that the id is a registered one.
        if (!s.done) return;
        s.done = false;
        engine::SpriteAtlasManager::atlasRequested.Remove(s.atlasHandlerId);
        s.atlasHandlerId = 0;
    }
};

namespace {

XLoader::Initialized& OfRun() { return core::Run().Get<XLoader::Initialized>(); }

}  // namespace

bool XLoader::hasInit() { return OfRun().done; }

engine::Task<> XLoader::Initialize() { co_await Initialize(nullptr); }

engine::Task<> XLoader::Initialize(ProgressCallback /*progressCallback: accepted, not used*/) {
    // Drops the handler of an earlier Initialize; otherwise a second call would leave two handlers
    // answering each atlas request.
    Clear();
    // A manifest of up to a megabyte is read in a few milliseconds, in this frame. A
    // bigger one is read and parsed on a worker (a full one takes longer than a frame);
    // the frame that finds it done only swaps it in.
    constexpr std::uintmax_t kReadInFrameBytes = 1 << 20;
    if (XManifest::StoredSize() <= kReadInFrameBytes) {
        XManifest::Instance().Initialize();
    } else {
        const engine::BackgroundWork working;
        // The future of std::async waits for its worker when destroyed, so if this task is
        // destroyed during the loop, that call blocks until the manifest has been read.
        std::future<std::unique_ptr<XManifest>> loading = std::async(std::launch::async, &XManifest::Load);
        while (!engine::ReadyWithinSpareTime(loading)) co_await engine::NextFrame{};
        XManifest::Instance().Adopt(loading.get());
    }
    co_await engine::NextFrame{};
    // Runs after the manifest is in place, one frame later.
    AssetBundleManager::Instance().Initialize();
    // Fetched after the last wait, so the handler is recorded in the state of the run that is
    // current now. Until done is set below, hasInit stays false through all the waits.
    Initialized& s = OfRun();
    s.atlasHandlerId = engine::SpriteAtlasManager::atlasRequested.Add(&XLoader::_SpriteAtlasRequested);
    s.done = true;
    util::LogInfo("{0}", "[XLoader] Initialize!");
}

// Removes the atlas handler and resets hasInit; the manifest and the bundle cache are left as they
// are.
void XLoader::Clear() { Initialized::Clear(OfRun()); }

// Releases bundles of cache type None. Those of type InScene stay until LoadScene or
// LoadSceneAsync releases them.
void XLoader::Update() { AssetBundleManager::Instance()._ReleaseBundle(XManifest::CacheType::None); }
