#pragma once
// Built-in resources of the app package, addressed by name without extension
// ("ui/panel/main" finds ui/panel/main.prefab in the built-in folder). The kind
// of an asset follows from its file extension (see docs/assets.md); a load that
// asks for another type finds nothing. A resource stays the same object while
// it is in memory.
#include <memory>
#include <optional>
#include <string>

#include "engine/asset.h"
#include "engine/asset_bundle.h"

namespace engine {

using ResourceRequest = AssetRequest;

class Resources final {
public:
    // The text of the built-in resource `name` (file "<name>", "<name>.txt", "<name>.json"
    // or "<name>.bytes" in the built-in folder), or nothing when there is none.
    static std::optional<std::string> LoadText(const std::string& name);

    // The resource `name` of `type`, or null (no log line) when there is none.
    static std::shared_ptr<Object> Load(const std::string& name, const AssetType& type);
    template <class T>
    static std::shared_ptr<T> Load(const std::string& name) {
        return AssetCast<T>(Load(name, AssetType::Of<T>()));
    }
    // Reads the file on the loader thread; completes on the main thread.
    static std::shared_ptr<ResourceRequest> LoadAsync(const std::string& name, const AssetType& type);
};

// The asset layer as a whole.
class Assets final {
public:
    // Frees cached assets nothing else holds (what SceneManager::UnloadUnusedAssets
    // runs); returns how many were freed.
    static int32_t UnloadUnused();
    // Hands an asset made outside the loaders to the store: it then lives, like
    // a loaded one, until nothing else holds it when unused assets are unloaded.
    static void Keep(const std::shared_ptr<Object>& asset);
    // Assets in memory (held by the asset store).
    static int32_t LoadedCount();
    // Blocks until the loader thread has nothing queued or running (tests).
    static void WaitForLoaderIdle();
    // Unloads every bundle, forgets every cached asset, bound atlas and atlas
    // handler, and joins the loader thread. The next load starts it again.
    static void Reset();
};

}  // namespace engine
