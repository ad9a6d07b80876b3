// The installed manifest in the data folder: Initialize reads it at every boot.
#include <fstream>

#include "engine/application.h"
#include "fuzz_support.h"
#include "manifest/xmanifest.h"

// Points the data, streaming and builtin paths into a fresh folder, plants the input as the
// installed manifest and runs Initialize on it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const auto dir = fuzz::FreshDir("manifest");
    engine::Application::SetPersistentDataPath((dir / "data").string());
    engine::Application::SetStreamingAssetsPath((dir / "streaming").string());
    engine::Application::SetBuiltinResourcesPath((dir / "builtin").string());
    // An output stream does not create folders, so this one must exist before the write.
    std::filesystem::create_directories(dir / "data");
    std::ofstream(XManifest::LocalPath(), std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    XManifest& manifest = XManifest::Instance();
    // The manifest is one instance shared by all inputs; resetting keeps records from the previous
    // one out.
    manifest.Reset();
    manifest.Initialize();
    manifest.Reset();
    return 0;
}
