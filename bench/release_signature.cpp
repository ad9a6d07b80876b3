// What a signed release costs the game: verifying the Ed25519 signature of a
// remote manifest of 100,000 entries (~20 MB, the size the manifest reader is
// built for) and the SHA-256 of a 64 MiB bundle, against the CRC-32 the
// update computes anyway. Both run once per update: the signature on the main
// thread beside the manifest's parse (which costs more), the digest of a big
// file on a worker thread, so neither holds a frame of a typical release.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench_main.h"
#include "util/ghelper.h"
#include "util/release_signature.h"
#include "util/sha256.h"

namespace {

const std::string& Manifest() {
    static const std::string text = [] {
        std::string t = "{\"packs\":[";
        for (int i = 0; i < 100000; ++i)
            t += "{\"checksum\":" + std::to_string(1000000 + i) + ",\"name\":\"" + std::to_string(i * 7919) +
                 "\",\"location\":2,\"cacheType\":2,\"packageType\":0,\"compressionType\":0,\"size\":4096,"
                 "\"sha256\":\"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\","
                 "\"files\":[\"assets/a.prefab\"],\"dependencies\":[]},";
        t.back() = ']';
        return t + ",\"files\":[],\"scenes\":[],\"spritePacks\":[],\"bundleRules\":null}";
    }();
    return text;
}

void BM_VerifyManifestSignature(benchmark::State& state) {
    static const auto key = *release_signature::Generate();
    static const std::string signature = *release_signature::Sign(key.privatePem, Manifest());
    for (auto _ : state) benchmark::DoNotOptimize(release_signature::Verify(key.publicKey, Manifest(), signature));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Manifest().size()));
}

constexpr size_t kBundleBytes = 64u << 20;

const std::string& Bundle() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "salvo-bench-sha256.bin").string();
        std::string block(1u << 20, '\0');
        std::mt19937 rng(7);
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        for (size_t written = 0; written < kBundleBytes; written += block.size()) {
            for (auto& c : block) c = static_cast<char>(rng());
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        return p;
    }();
    return path;
}

void BM_Sha256OfBundle(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(sha256::OfFile(Bundle()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBundleBytes));
}

void BM_Crc32OfBundle(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(GHelper::ComputeFileChecksum(Bundle()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBundleBytes));
}

}  // namespace

BENCHMARK(BM_VerifyManifestSignature)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha256OfBundle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32OfBundle)->Unit(benchmark::kMillisecond);
SALVO_BENCHMARK_MAIN();
