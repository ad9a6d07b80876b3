// XLoader, BufferAsset and the asset classes they hand out, as scripts see them.
// A type argument is the class table (XLoader.Load(path, BufferAsset)); the
// GameObject table asks for an object template, nil for any asset.
#include <optional>
#include <string>
#include <vector>

#include "core/coroutine_helper.h"
#include "core/glog.h"
#include "engine/data_asset.h"
#include "engine/game_object.h"
#include "engine/prefab.h"
#include "engine/resources.h"
#include "engine/sprite_atlas.h"
#include "engine/text_asset.h"
#include "loading/buffer_asset.h"
#include "loading/xloader.h"
#include "lua/lua_class.h"

namespace {

using Object = std::shared_ptr<engine::Object>;
using Callback = std::function<void(Object)>;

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
    if (!type.cls) return &engine::AssetType::Of<engine::Object>();
    if (type.cls->type == std::type_index(typeid(engine::GameObject))) return &engine::AssetType::Of<engine::Prefab>();
    if (const auto* t = engine::AssetType::Find(type.cls->type)) return t;
    GLog::LogError("[XLoader] {0} is no asset type", type.cls->name);
    return nullptr;
}

Object Load(const std::string& path, lua::TypeRef type) {
    const auto* t = AssetTypeOf(type);
    return t ? XLoader::Load(path, *t) : nullptr;
}

void LoadAsync(const std::string& path, lua::TypeRef type, Callback callback) {
    const auto* t = AssetTypeOf(type);
    if (!t) {
        if (callback) callback(nullptr);
        return;
    }
    XLoader::LoadAsync(path, *t, std::move(callback));
}

std::optional<std::vector<uint8_t>> Bytes(const BufferAsset& b) { return b.bytes(); }

}  // namespace

SALVO_LUA_MODULE(loading) {
    KnowAssetTypes();

    lua::Class<engine::Object>("Object")
        .Property("name", [](const engine::Object& o) { return o.GetName(); });
    lua::Class<engine::TextAsset>("TextAsset")
        .Base<engine::Object>()
        .Property("text", [](const engine::TextAsset& t) { return t.text(); })
        .Property("bytes", [](const engine::TextAsset& t) { return t.bytes(); });
    lua::Class<engine::DataAsset>("DataAsset").Base<engine::Object>();
    lua::Class<engine::Prefab>("Prefab").Base<engine::Object>();
    lua::Class<engine::Sprite>("Sprite")
        .Base<engine::Object>()
        .Property("atlasTag", [](const engine::Sprite& s) { return s.atlasTag(); });
    lua::Class<engine::SpriteAtlas>("SpriteAtlas")
        .Base<engine::Object>()
        .Property("tag", [](const engine::SpriteAtlas& a) { return a.tag(); })
        .Property("spriteCount", [](const engine::SpriteAtlas& a) { return a.spriteCount(); })
        .Method("GetSprite", [](const engine::SpriteAtlas& a, const std::string& name) { return a.GetSprite(name); });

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
        .Method("init", [](BufferAsset& b, int32_t length) { b.init(length); })
        .Method("init", [](BufferAsset& b, const engine::TextAsset* text) { b.init(text); })
        .Method("init", [](BufferAsset& b, std::vector<uint8_t> bytes) { b.init(std::move(bytes)); });

    // Frame-task handles and engine operations stay on the C++ side: the script
    // forms return nothing and report through their callbacks.
    lua::Class<XLoader>("XLoader")
        .Static("Load", &Load)
        .Static("Load", [](const std::string& path) { return XLoader::Load(path, engine::AssetType::Of<engine::Object>()); })
        .Static("LoadMulti", &XLoader::LoadMulti)
        .Static("LoadAsync", &LoadAsync)
        .Static("LoadMultiAsync",
                [](const std::vector<std::string>& paths, XLoader::MultiCallback cb) { XLoader::LoadMultiAsync(paths, cb); })
        .Static("LoadScene", &XLoader::LoadScene)
        .Static("LoadSceneAsync",
                [](const std::string& name, XLoader::SceneCallback cb) { XLoader::LoadSceneAsync(name, cb); })
        .Static("LoadSceneAsync",
                [](const std::string& name, XLoader::SceneCallback cb, XLoader::ProgressCallback progress) {
                    XLoader::LoadSceneAsync(name, cb, progress);
                })
        .Static("LoadSpriteAsync", &XLoader::LoadSpriteAsync)
        .Static("UnloadUnusedAssets", [] { XLoader::UnloadUnusedAssets(); })
        .Static("Initialize", [] { CoroutineHelper::Run(XLoader::Initialize()); })
        .Static("Initialize", [](XLoader::ProgressCallback progress) { CoroutineHelper::Run(XLoader::Initialize(progress)); })
        .Static("Clear", &XLoader::Clear)
        .Static("Update", &XLoader::Update);
}
