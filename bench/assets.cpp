// Bundle opens and asset loads: opening a bundle of 200 entries, taking an asset
// that is in memory, reading and decoding one that is not, and the loader's
// synchronous path through the manifest.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <zip.h>

#include "bench_main.h"
#include "engine/application.h"
#include "engine/asset_bundle.h"
#include "engine/resources.h"
#include "engine/text_asset.h"
#include "loading/asset_bundle_manager.h"
#include "loading/xloader.h"
#include "manifest/xmanifest.h"
#include "util/log.h"
#include "util/time_zone.h"

namespace {

namespace fs = std::filesystem;

// Times bundle opens and asset loads against a pack written to disk when the first benchmark asks
// for it. Fixture writes the zip, lists the same entries in the manifest and initializes the
// bundle manager; Shared hands that one instance to the benchmarks, outside their timed loops.
// Most of them open the pack themselves through AssetBundle, while the XLoader one goes by short
// path through the manifest. The fixture then lives until main drops it after the last run.
constexpr int kEntries = 200;

struct Fixture {
    fs::path root = fs::temp_directory_path() / "salvo-bench-assets";
    std::string bundle;

    Fixture() {
        fs::remove_all(root);
        fs::create_directories(root / "data" / "bundle");
        bundle = (root / "data" / "bundle" / "pack").string();
        int error = 0;
        zip_t* z = zip_open(bundle.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        // All 200 entries share this one buffer. libzip reads it only at zip_close, and the 0
        // passed to zip_source_buffer leaves ownership here, so it must outlive the close.
        const std::string content(4096, 'x');
        for (int i = 0; i < kEntries; ++i) {
            const std::string name = "Assets/Linked/BundledRes/cfg/item" + std::to_string(i) + ".bytes";
            zip_file_add(z, name.c_str(), zip_source_buffer(z, content.data(), content.size(), 0), ZIP_FL_OVERWRITE);
        }
        zip_close(z);
        engine::Application::SetPersistentDataPath((root / "data").string());
        auto pack = std::make_shared<XManifest::Pack>();
        pack->name = "pack";
        pack->location = XManifest::Location::Data;
        // The manifest paths lack the "Assets/Linked/BundledRes/" prefix that the zip entries
        // carry: entry 3 is "cfg/item3.bytes" here.
        for (int i = 0; i < kEntries; ++i) pack->files.push_back("cfg/item" + std::to_string(i) + ".bytes");
        XManifest::Instance().Add(pack);
        AssetBundleManager::Instance().Initialize();
    }
    ~Fixture() {
        AssetBundleManager::Instance().Reset();
        engine::Assets::Reset();
        XManifest::Instance().Reset();
        fs::remove_all(root);
    }
};

// Torn down in main: the engine's own statics must still exist then.
std::unique_ptr<Fixture> g_fixture;
Fixture& Shared() {
    if (!g_fixture) g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void BM_BundleOpenAndUnload(benchmark::State& state) {
    auto& f = Shared();
    for (auto _ : state) {
        auto b = engine::AssetBundle::LoadFromFile(f.bundle);
        benchmark::DoNotOptimize(b);
        b->Unload(false);
    }
}
BENCHMARK(BM_BundleOpenAndUnload);

// The same open with TZ unset (glibc looks at /etc/localtime again for each
// entry's time libzip converts) and with the zone pinned as the programs pin it
// at start-up (util::PinTimeZone).
void BM_BundleOpenByTimeZone(benchmark::State& state) {
    auto& f = Shared();
    const char* given = std::getenv("TZ");
    // Copied, because the pointer from getenv may not survive the unsetenv and setenv below. An
    // empty optional records that TZ was unset, and it is left unset again at the end.
    const std::optional<std::string> before = given ? std::optional<std::string>(given) : std::nullopt;
    ::unsetenv("TZ");
    if (state.range(0) == 1) util::PinTimeZone();
    else
        ::tzset();
    for (auto _ : state) {
        auto b = engine::AssetBundle::LoadFromFile(f.bundle);
        benchmark::DoNotOptimize(b);
        b->Unload(false);
    }
    state.SetLabel(state.range(0) == 1 ? "TZ pinned" : "TZ unset");
    if (before) ::setenv("TZ", before->c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}
BENCHMARK(BM_BundleOpenByTimeZone)->ArgName("pinned")->Arg(0)->Arg(1);

void BM_LoadAssetInMemory(benchmark::State& state) {
    auto& f = Shared();
    auto b = engine::AssetBundle::LoadFromFile(f.bundle);
    // Held through the whole loop so the asset stays in memory; the first read falls outside the
    // timing.
    auto held = b->LoadAsset<engine::TextAsset>("Assets/Linked/BundledRes/cfg/item7.bytes");
    for (auto _ : state)
        benchmark::DoNotOptimize(b->LoadAsset<engine::TextAsset>("Assets/Linked/BundledRes/cfg/item7.bytes"));
    b->Unload(false);
}
BENCHMARK(BM_LoadAssetInMemory);

void BM_LoadAssetReadAndDecode(benchmark::State& state) {
    auto& f = Shared();
    auto b = engine::AssetBundle::LoadFromFile(f.bundle);
    for (auto _ : state) {
        benchmark::DoNotOptimize(b->LoadAsset<engine::TextAsset>("Assets/Linked/BundledRes/cfg/item7.bytes"));
        // The load above leaves no reference behind, so this drops the asset and the next pass has
        // to read and decode it again. Its own cost is part of the measured time.
        engine::Assets::UnloadUnused();
    }
    b->Unload(false);
}
BENCHMARK(BM_LoadAssetReadAndDecode);

void BM_XLoaderLoadFromOpenBundle(benchmark::State& state) {
    Shared();
    auto first = XLoader::Load<engine::TextAsset>("cfg/item3.bytes");  // opens the bundle
    // `first` stays alive meanwhile, so these are repeat requests for one asset.
    for (auto _ : state) benchmark::DoNotOptimize(XLoader::Load<engine::TextAsset>("cfg/item3.bytes"));
    XLoader::Update();
}
BENCHMARK(BM_XLoaderLoadFromOpenBundle);

}  // namespace

int main(int argc, char** argv) {
    // On unrecognized arguments RunBenchmarks returns before a benchmark has run, so no fixture
    // exists and skipping the second callback leaves nothing behind.
    return salvo_bench::RunBenchmarks(
        argc, argv, [] { util::SetVerboseLog(false); }, [] { g_fixture.reset(); });
}
