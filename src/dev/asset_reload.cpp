/*
 * Swaps one open bundle under its cache record, then walks the live objects that still point at
 * the old content. ReloadBundle takes the list of loaded assets, closes the old bundle and opens
 * the new one through the cache. Going over the old assets, it reads data assets again in place
 * and fills maps from old clips and atlas textures to what replaces them. Only when those maps and
 * the rebound atlases are complete does it go through the objects under Roots and exchange
 * sprites, textures and clips.
 */
#include "dev/asset_reload.h"

#include <fstream>
#include <map>

#include "engine/asset_bundle.h"
#include "engine/assets/asset_store.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/data_asset.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/sprite_atlas.h"
#include "engine/ui/image.h"
#include "loading/asset_bundle_manager.h"

namespace dev {

namespace fs = std::filesystem;

namespace {

// Roots of the indexed scenes plus those of the persistent scene; null scenes and roots already
// destroyed are left out.
std::vector<engine::GameObject*> Roots() {
    std::vector<engine::GameObject*> roots;
    auto add = [&roots](engine::Scene* scene) {
        if (!scene) return;
        for (engine::GameObject* root : scene->GetRootGameObjects())
            if (!root->IsDestroyed()) roots.push_back(root);
    };
    for (int32_t i = 0; i < engine::SceneManager::sceneCount(); ++i) add(engine::SceneManager::GetSceneAt(i));
    add(engine::SceneManager::PersistentScene());
    return roots;
}

// An empty file gives an empty string; nullopt means only that the file could not be opened.
std::optional<std::string> ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

util::Result<BundleReload> ReloadBundle(const std::string& bundle, const fs::path& project,
                                        const std::vector<AtlasOfBundle>& atlases) {
    BundleReload report;
    AssetBundleManager& cache = AssetBundleManager::Instance();
    AssetBundleManager::Record record = cache.GetAssetBundleInfo(bundle);
    if (!record) return util::Failure{"bundle " + bundle + ": not in the running game's manifest"};
    // Tested before anything is touched, so a busy answer leaves the record as it was and the
    // caller can simply ask again.
    if (record->isLoading || !record->Unused()) {
        report.busy = true;
        return report;
    }
    report.wasOpen = record->isDone && record->bundle;
    if (!report.wasOpen) return report;  // its next load opens the new file

    std::shared_ptr<engine::AssetBundle> old = std::move(record->bundle);
    // Listed before the unload. The list also holds the assets until the function returns.
    const auto alive = old->LoadedAssets();
    report.assets = alive.size();
    old->Unload(false);
    old.reset();
    record->isDone = false;
    std::shared_ptr<engine::AssetBundle> fresh = cache._LoadAssetBundle(*record, false);
    if (!fresh) return util::Failure{"bundle " + bundle + ": the new file does not open"};

    // Keyed by the old clip's address. The list above keeps those clips until the end, so no new
    // object can take an address used here.
    std::map<const engine::Object*, std::shared_ptr<engine::AudioClip>> clips;
    std::map<const void*, std::string> oldPictures;  // an old atlas's whole picture -> its tag
    for (const auto& [entry, asset] : alive) {
        if (auto* data = dynamic_cast<engine::DataAsset*>(asset.get())) {
            // In place: effect managers, scripts and components keep the object they hold.
            auto text = ReadText(project / entry);
            if (!text) return util::Failure{entry + ": cannot read it"};
            if (!engine::DataAssetRegistry::ReadInto(*data, *text, entry))
                return util::Failure{entry + ": not a valid data asset any more (the old values stay)"};
            fresh->KeepAsset(entry, asset);  // later loads hand out the same object
            ++report.refreshed;
            continue;
        }
        // A RawImage holds just a texture and no tag, so the tag has to be found through the old
        // texture's address. There is no continue: the atlas still leaves the store below.
        if (auto* atlas = dynamic_cast<engine::SpriteAtlas*>(asset.get()))
            oldPictures[atlas->texture().get()] = atlas->tag();
        engine::assets::AssetStore::Forget(asset.get());
        // A clip that the new bundle cannot supply gets no entry, and sources playing it keep the
        // old one.
        if (dynamic_cast<engine::AudioClip*>(asset.get()))
            if (auto clip = fresh->LoadAsset<engine::AudioClip>(entry)) clips[asset.get()] = clip;
    }

    std::map<std::string, std::shared_ptr<engine::SpriteAtlas>> rebound;
    // Goes by the caller's list, so an atlas is loaded and rebound even if the old bundle never
    // had it loaded.
    for (const AtlasOfBundle& a : atlases) {
        auto atlas = fresh->LoadAsset<engine::SpriteAtlas>(a.assetPath);
        if (!atlas) return util::Failure{a.assetPath + ": the new atlas does not load"};
        engine::SpriteAtlasManager::Rebind(a.tag, atlas);
        rebound[a.tag] = atlas;
    }

    for (engine::GameObject* root : Roots()) {
        if (!rebound.empty()) {
            for (auto* image : root->GetComponentsInChildren<engine::ui::Image>(true)) {
                if (!image->sprite) continue;
                auto atlas = rebound.find(image->sprite->atlasTag());
                if (atlas == rebound.end()) continue;
                // Matched by tag, then by sprite name: "coin" from the atlas tagged "icons"
                // becomes "coin" of the new "icons".
                image->sprite = atlas->second->GetSprite(image->sprite->GetName());
                ++report.refreshed;
            }
            for (auto* raw : root->GetComponentsInChildren<engine::ui::RawImage>(true)) {
                auto picture = oldPictures.find(raw->texture.get());
                // An atlas without a texture would leave a null key in the map, so a RawImage
                // showing nothing is ruled out explicitly.
                if (!raw->texture || picture == oldPictures.end()) continue;
                auto atlas = rebound.find(picture->second);
                if (atlas == rebound.end()) continue;
                raw->texture = atlas->second->texture();
                ++report.refreshed;
            }
        }
        if (!clips.empty())
            for (auto* source : root->GetComponentsInChildren<engine::AudioSource>(true)) {
                // A source without a clip looks up null, which is never a key: keys come from
                // successful casts.
                auto clip = clips.find(source->clip.get());
                if (clip == clips.end()) continue;
                source->clip = clip->second;
                ++report.refreshed;
            }
    }
    return report;
}

}  // namespace dev
