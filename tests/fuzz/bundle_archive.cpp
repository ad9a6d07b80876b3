// A bundle file: opened, every entry read and decoded as its kind.
#include <fstream>

#include "engine/asset_bundle.h"
#include "engine/assets/bundle_archive.h"
#include "engine/engine.h"
#include "fuzz_support.h"

// Writes the input as a bundle file and opens it twice: through the archive reader, entry by
// entry, and through AssetBundle, loading every listed asset and scene. Refusing bad input is
// fine; crashing or returning an oversized entry is not.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const auto path = fuzz::FreshDir("bundle") / "fuzz.bundle";
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before it is opened.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::string error;
    if (auto archive = engine::assets::BundleArchive::Open(path.string(), error)) {
        for (const auto& entry : archive->entries()) {
            auto bytes = archive->Read(entry, error);
            if (bytes && bytes->size() > engine::assets::BundleArchive::kMaxEntryBytes) fuzz::Fail();
        }
    }
    if (auto bundle = engine::AssetBundle::LoadFromFile(path.string())) {
        for (const auto& name : bundle->GetAllAssetNames())
            (void)bundle->LoadAsset(name, engine::AssetType::Of<engine::Object>());
        for (const auto& scene : bundle->GetAllScenePaths()) (void)bundle->ReadSceneText(scene);
        bundle->Unload(true);
    }
    engine::Engine::Reset();
    return 0;
}
