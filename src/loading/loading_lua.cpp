// XLoader, BufferAsset and the asset classes they hand out, as scripts see them.
// A type argument is the class table (XLoader.Load(path, BufferAsset)); the
// GameObject table asks for an object template, nil for any asset.
#include <optional>
#include <string>
#include <vector>

#include "core/coroutine_helper.h"
#include "core/lua/async_handle.h"
#include "engine/asset_bundle.h"
#include "engine/data_asset.h"
#include "engine/game_object.h"
#include "engine/prefab.h"
#include "engine/resources.h"
#include "engine/sprite_atlas.h"
#include "engine/text_asset.h"
#include "loading/asset_bundle_manager.h"
#include "loading/buffer_asset.h"
#include "loading/xloader.h"
#include "lua/lua_class.h"
#include "manifest/xmanifest.h"
#include "util/log.h"

namespace {

using Object = std::shared_ptr<engine::Object>;
using Callback = std::function<void(Object)>;

// AssetTypeOf resolves a script's class table through AssetType::Find, so a class that scripts may
// pass as a type argument needs its line here.
void KnowAssetTypes() {
    engine::AssetType::Know<engine::Object>();
    engine::AssetType::Know<engine::TextAsset>();
    engine::AssetType::Know<engine::DataAsset>();
    engine::AssetType::Know<engine::Prefab>();
    engine::AssetType::Know<engine::Sprite>();
    engine::AssetType::Know<engine::SpriteAtlas>();
    engine::AssetType::Know<BufferAsset>();
}

// The asset type a script's class table stands for; null (one error line) when
// the class is no asset class.
const engine::AssetType* AssetTypeOf(const lua::TypeRef& type) {
    // No class table means any asset: a nil type argument, and also the empty TypeRef that the
    // two-argument LoadAsync passes.
    if (!type.cls) return &engine::AssetType::Of<engine::Object>();
    // Tested before the general lookup, because a load asked for GameObject hands out the Prefab,
    // the asset type that stands for an object template.
    if (type.cls->type == std::type_index(typeid(engine::GameObject))) return &engine::AssetType::Of<engine::Prefab>();
    if (const auto* t = engine::AssetType::Find(type.cls->type)) return t;
    util::LogError("[XLoader] {0} is no asset type", type.cls->name);
    return nullptr;
}

// A class that is no asset class ends here with null. XLoader is not called, so the log gets
// AssetTypeOf's line and no not-found line for the path.
Object Load(const std::string& path, lua::TypeRef type) {
    const auto* t = AssetTypeOf(type);
    return t ? XLoader::Load(path, *t) : nullptr;
}

// How far a load is: the share of its bundle and the bundle's dependencies that are
// open (no source for an asset outside bundles: 0 until delivered).
std::function<float()> BundleProgress(const std::string& path) {
    auto& manifest = XManifest::Instance();
    std::string name = path.substr(0, path.rfind('.') == std::string::npos || path.rfind('.') < path.rfind('/')
                                          ? path.size()
                                          : path.rfind('.'));
    // The manifest's own record names the bundle first. The path rules are asked when there is no
    // record or when the record carries no bundle.
    std::optional<std::string> bundle;
    if (auto info = manifest.Find(name)) bundle = info->bundle;
    if (!bundle) bundle = manifest.GetABNameByPath(path);
    auto pack = bundle ? manifest.GetPack(*bundle) : nullptr;
    if (!pack) return {};
    // The pack's own name joins its dependencies, so the list has at least one entry and the
    // division below cannot be by zero.
    std::vector<std::string> names = pack->dependencies;
    names.push_back(pack->name);
    // The names are captured by value and each call looks up the cache records afresh, so the
    // function holds no pack or record between calls. Example: three dependencies and the bundle
    // itself make four names; with two of them open the result is 0.9 * 2 / 4 = 0.45.
    return [names] {
        int open = 0;
        for (const auto& n : names)
            if (auto r = AssetBundleManager::Instance().GetAssetBundleInfo(n); r && r->isDone) ++open;
        // With all of them open the figure is 0.9 and not 1, because open bundles do not yet mean
        // that the asset was delivered.
        return 0.9f * static_cast<float>(open) / static_cast<float>(names.size());
    };
}

// PendingResult ties the handle to the script's callback: the loader calls the wrapped callback,
// while the script gets the handle at once.
AsyncHandlePtr LoadAsync(const std::string& path, lua::TypeRef type, Callback callback) {
    PendingResult<Object> pending;
    const auto* t = AssetTypeOf(type);
    if (!t) {
        // For a rejected type the callback gets null inside this call, before the script holds the
        // handle, and no task or progress source is set.
        pending.Wrap(std::move(callback))(nullptr);
        return pending.handle;
    }
    pending.handle->SetProgressSource(BundleProgress(path));
    // The load's first step runs inside this call, so the callback may come before SetTask does:
    // an empty path, for example, is answered with null right there. The progress source is
    // therefore set beforehand.
    pending.handle->SetTask(XLoader::LoadAsync(path, *t, pending.Wrap(std::move(callback))));
    return pending.handle;
}

// PendingResult<Object> is used for callbacks of one value. This callback takes the asset and
// param, so the handle and its delivery are put together by hand.
AsyncHandlePtr LoadAsyncWithParam(const std::string& path, lua::TypeRef type, XLoader::ParamCallback callback,
                                  int32_t param) {
    auto handle = std::make_shared<AsyncHandle>();
    // Shares ownership of the handle, so the result has a place to go even when the script has let
    // go of it. An empty callback is allowed.
    auto deliver = [handle, callback = std::move(callback)](Object o, int32_t p) {
        // The asset is copied into the handle before it is moved into the callback, so a callback
        // that reads the handle finds the result there.
        handle->SetResult(o);
        if (callback) callback(std::move(o), p);
    };
    const auto* t = AssetTypeOf(type);
    if (!t) {
        // param comes back with the null, so the script can still tell which request was rejected.
        deliver(nullptr, param);
        return handle;
    }
    handle->SetProgressSource(BundleProgress(path));
    handle->SetTask(XLoader::_LoadAsync(path, *t, deliver, param));
    return handle;
}

// The handle's result is the whole list in the order of paths, set once the last load has ended.
// No progress source is given.
AsyncHandlePtr LoadMultiAsync(const std::vector<std::string>& paths, XLoader::MultiCallback callback) {
    PendingResult<std::vector<Object>> pending;
    pending.handle->SetTask(XLoader::LoadMultiAsync(paths, pending.Wrap(std::move(callback))));
    return pending.handle;
}

// The handle's result is the flag the callback gets: whether the active scene has the requested
// name when the load ends.
AsyncHandlePtr LoadSceneAsync(const std::string& name, XLoader::SceneCallback callback,
                              XLoader::ProgressCallback progress) {
    PendingResult<bool> pending;
    // The reporting function holds the handle weakly, so it does not keep the handle alive while
    // the load runs. Once the handle is gone its update is skipped, but the script's own progress
    // callback still gets the figures.
    std::weak_ptr<AsyncHandle> weak = pending.handle;
    auto reporting = [weak, progress = std::move(progress)](float p) {
        if (auto h = weak.lock()) h->SetProgress(p);
        if (progress) progress(p);
    };
    pending.handle->SetTask(XLoader::LoadSceneAsync(name, pending.Wrap(std::move(callback)), reporting));
    return pending.handle;
}

// Returns a copy of the whole buffer, so a script that needs the bytes more than once does better
// to keep them in a local. A null buffer comes out as an empty optional.
std::optional<std::vector<uint8_t>> Bytes(const BufferAsset& b) { return b.bytes(); }

// AssetBundleManager: frame tasks are started and come back as handles.
void BindBundleCache() {
    using ABM = AssetBundleManager;
    using Info = ABM::AssetBundleInfo;
    // The getter for "depended" builds a new vector, so a script that edits the list it got does
    // not change the record.
    lua::Class<Info>("AssetBundleManager.AssetBundleInfo")
        .ReadOnlyField("pack", &Info::pack)
        .ReadOnlyField("bundle", &Info::bundle)
        .ReadOnlyField("isDone", &Info::isDone)
        .ReadOnlyField("isLoading", &Info::isLoading)
        .ReadOnlyField("refCount", &Info::refCount)
        .Property("name", [](const Info& i) { return i.name(); })
        .Property("path", &Info::path)
        .Property("url", &Info::url)
        .Property("depended", [](const Info& i) { return std::vector<std::string>(i.depended.begin(), i.depended.end()); })
        .Method("Ref", &Info::Ref)
        .Method("DependedCount", &Info::DependedCount);
    // The four asset bindings below capture this function. When it gives null for a class that is
    // no asset class, they answer null without asking the manager.
    auto typeOf = [](const lua::TypeRef& t) { return AssetTypeOf(t); };
    // Methods that yield a frame task are started here, through StartTask or CoroutineHelper::Run,
    // since the script gets a handle to watch and not the task. LoadAssetAsync and LoadScene
    // return something a handle takes directly, so they skip that step.
    lua::Class<ABM>("AssetBundleManager")
        .StaticProperty("Instance", &ABM::Instance)
        .StaticProperty("BundlePrefix", [] { return std::string(ABM::BundlePrefix); })
        .Static("dataBasePath", &ABM::dataBasePath)
        .Static("streamBasePath", &ABM::streamBasePath)
        .Method("Initialize", &ABM::Initialize)
        .Method("GetAssetBundleInfo", &ABM::GetAssetBundleInfo, "bundleName")
        .Method(
            "_DoLoadAsset",
            [typeOf](ABM& m, const XManifest::AssetInfo& info, const lua::TypeRef& t) -> Object {
                const auto* type = typeOf(t);
                return type ? m._DoLoadAsset(info, *type) : nullptr;
            },
            "info, type")
        .Method(
            "LoadAsset",
            [typeOf](ABM& m, const XManifest::AssetInfo& info, const lua::TypeRef& t) -> Object {
                const auto* type = typeOf(t);
                return type ? m.LoadAsset(info, *type) : nullptr;
            },
            "info, type")
        .Method(
            "_DoLoadAssetAsync",
            [typeOf](ABM& m, const XManifest::AssetInfo& info, const lua::TypeRef& t, Callback cb) {
                PendingResult<Object> pending;
                const auto* type = typeOf(t);
                // The callback gets null inside this call, and the handle returned below has no
                // task.
                if (!type) pending.Wrap(cb)(nullptr);
                else
                    pending.handle->SetTask(CoroutineHelper::Run(m._DoLoadAssetAsync(info, *type, pending.Wrap(cb))));
                return pending.handle;
            },
            "info, type, callback")
        .Method(
            "LoadAssetAsync",
            [typeOf](ABM& m, const XManifest::AssetInfo& info, const lua::TypeRef& t, Callback cb) {
                PendingResult<Object> pending;
                const auto* type = typeOf(t);
                if (!type) pending.Wrap(cb)(nullptr);
                else
                    pending.handle->SetTask(m.LoadAssetAsync(info, *type, pending.Wrap(cb)));
                return pending.handle;
            },
            "info, type, callback")
        .Method(
            "_DoLoadScene",
            [](ABM& m, std::shared_ptr<XManifest::Scene> scene, ABM::ProgressCallback progress) {
                return StartTask(m._DoLoadScene(std::move(scene), std::move(progress)));
            },
            "scene, progress")
        .Method(
            "LoadScene",
            [](ABM& m, std::shared_ptr<XManifest::Scene> scene, ABM::ProgressCallback progress) {
                return std::make_shared<AsyncHandle>(m.LoadScene(std::move(scene), std::move(progress)));
            },
            "scene, progress")
        .Method("_ReleaseBundle", &ABM::_ReleaseBundle, "cacheType")
        .Method("Update", &ABM::Update)
        .Method("ReleaseSceneCachedBundleOnSceneSwitch", &ABM::ReleaseSceneCachedBundleOnSceneSwitch)
        .Method(
            "_LoadAssetBundle",
            [](ABM& m, Info& r, bool loadDependence) { return m._LoadAssetBundle(r, loadDependence); },
            "r, loadDependence")
        .Method("_LoadDependencies", &ABM::_LoadDependencies, "pack")
        .Method(
            "_LoadAssetBundleAsync",
            [](ABM& m, ABM::Record r, bool loadDependence) {
                return StartTask(m._LoadAssetBundleAsync(r, loadDependence));
            },
            "r, loadDependence")
        .Method(
            "_LoadDependenciesAsync",
            [](ABM& m, std::shared_ptr<XManifest::Pack> pack) { return StartTask(m._LoadDependenciesAsync(pack)); },
            "pack")
        .Method("Reset", &ABM::Reset);
}

}  // namespace

// Makes the asset types known first, then binds Object ahead of the classes that name it as their
// base, then XLoader and the bundle cache.
SALVO_LUA_MODULE(loading) {
    KnowAssetTypes();

    lua::Class<engine::Object>("Object")
        .Property("name", [](const engine::Object& o) { return o.GetName(); });
    // The getters are lambdas with a deduced return type, which is a value and not a reference, so
    // what they return is a copy.
    lua::Class<engine::TextAsset>("TextAsset")
        .Base<engine::Object>()
        .Property("text", [](const engine::TextAsset& t) { return t.text(); })
        .Property("bytes", [](const engine::TextAsset& t) { return t.bytes(); });
    lua::Class<engine::DataAsset>("DataAsset").Base<engine::Object>();
    lua::Class<engine::AssetBundle>("AssetBundle").Base<engine::Object>();
    lua::Class<engine::Prefab>("Prefab").Base<engine::Object>();
    lua::Class<engine::Sprite>("Sprite")
        .Base<engine::Object>()
        .Property("atlasTag", [](const engine::Sprite& s) { return s.atlasTag(); });
    lua::Class<engine::SpriteAtlas>("SpriteAtlas")
        .Base<engine::Object>()
        .Property("tag", [](const engine::SpriteAtlas& a) { return a.tag(); })
        .Property("spriteCount", [](const engine::SpriteAtlas& a) { return a.spriteCount(); })
        .Method(
            "GetSprite", [](const engine::SpriteAtlas& a, const std::string& name) { return a.GetSprite(name); },
            "name");

    // The three init forms differ by argument. A negative or too large length leaves no buffer, a
    // missing text asset leaves the buffer as it was, and a byte list replaces it.
    lua::Class<BufferAsset>("BufferAsset")
        .Base<engine::DataAsset>()
        // Scripts hold engine objects weakly: the asset store keeps a new one alive.
        .Static("New",
                [] {
                    auto b = std::make_shared<BufferAsset>();
                    engine::Assets::Keep(b);
                    return b;
                })
        .Property("bytes", &Bytes)
        .Method(
            "init", [](BufferAsset& b, int32_t length) { b.init(length); }, "length")
        .Method(
            "init", [](BufferAsset& b, const engine::TextAsset* text) { b.init(text); }, "text")
        .Method(
            "init", [](BufferAsset& b, std::vector<uint8_t> bytes) { b.init(std::move(bytes)); }, "bytes");

    // Asynchronous forms hand back an AsyncHandle: progress, done, result (what the
    // callback gets), Stop. LoadAsync(path, callback) is the typed form with the base type.
    lua::Class<XLoader>("XLoader")
        .Static("Load", &Load, "path, type")
        .Static(
            "Load",
            [](const std::string& path) { return XLoader::Load(path, engine::AssetType::Of<engine::Object>()); },
            "path")
        .Static("LoadMulti", &XLoader::LoadMulti, "paths")
        .Static("LoadAsync", &LoadAsync, "path, type, callback")
        .Static(
            "LoadAsync", [](const std::string& path, Callback cb) { return LoadAsync(path, lua::TypeRef{}, cb); },
            "path, callback")
        .Static("_LoadAsync", &LoadAsyncWithParam, "path, type, callback, param")
        .Static("LoadMultiAsync", &LoadMultiAsync, "paths, callback")
        .Static("LoadScene", &XLoader::LoadScene, "name")
        .Static(
            "LoadSceneAsync",
            [](const std::string& name, XLoader::SceneCallback cb) { return LoadSceneAsync(name, cb, {}); },
            "name, callback")
        .Static("LoadSceneAsync", &LoadSceneAsync, "name, callback, progress")
        .Static("LoadSpriteAsync", &XLoader::LoadSpriteAsync, "spritePath, callback")
        .Static("UnloadUnusedAssets", &XLoader::UnloadUnusedAssets)
        .Static("Initialize", [] { return StartTask(XLoader::Initialize()); })
        .Static(
            "Initialize", [](XLoader::ProgressCallback progress) { return StartTask(XLoader::Initialize(progress)); },
            "progress")
        .Static("Clear", &XLoader::Clear)
        .Static("Update", &XLoader::Update)
        .StaticProperty("hasInit", &XLoader::hasInit);

    BindBundleCache();
}
