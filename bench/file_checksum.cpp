// File checksum throughput: GHelper::ComputeFileChecksum (1 MiB pieces read and
// checksummed by a few threads, CRCs combined) against zlib's crc32 over one
// thread's reads, and the reads alone. Goal: ComputeFileChecksum at least 0.75x
// the plain read of the same 256 MiB file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "register_floors.h"
#include "util/ghelper.h"

namespace {

// Measures three ways of going over one 256 MiB file: the helper's checksum, zlib's crc32 fed by
// ReadFile, and ReadFile alone. TestFile writes the file on its first call and returns the same
// path afterwards, so the three cases share it. main makes that first call before the run and
// removes the file after it.
constexpr std::size_t kFileSize = 256u << 20;
constexpr std::size_t kChunk = 1u << 20;

const std::string& TestFile() {
    // The lambda runs once, when the static is initialized. The fixed seed gives the same bytes on
    // every run.
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "salvo-bench-checksum.bin").string();
        std::vector<char> block(kChunk);
        std::mt19937 rng(42);
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        // 256 blocks of 1 MiB fill the size exactly. kFileSize has to stay a multiple of kChunk,
        // or the last block would overshoot it and the reported byte counts would no longer match
        // the file.
        for (std::size_t written = 0; written < kFileSize; written += block.size()) {
            for (auto& c : block) c = static_cast<char>(rng());
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        return p;
    }();
    return path;
}

// Reads the whole file in kChunk pieces and hands each to consume.
template <class Consume>
void ReadFile(const std::string& path, std::vector<unsigned char>& buffer, Consume consume) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // read may return fewer bytes than the buffer holds, so consume gets the real count. Both 0 at
    // the end of the file and -1 on an error end the loop.
    for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) consume(buffer.data(), static_cast<std::size_t>(got));
    ::close(fd);
}

void BM_ComputeFileChecksum(benchmark::State& state) {
    const std::string& path = TestFile();
    for (auto _ : state) benchmark::DoNotOptimize(GHelper::ComputeFileChecksum(path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

void BM_ZlibCrc32Streaming(benchmark::State& state) {
    const std::string& path = TestFile();
    std::vector<unsigned char> buffer(kChunk);
    for (auto _ : state) {
        // With a null buffer crc32 returns its starting value; each piece is then chained onto it
        // in file order.
        uLong crc = crc32(0L, Z_NULL, 0);
        ReadFile(path, buffer, [&](const unsigned char* data, std::size_t n) {
            crc = crc32(crc, data, static_cast<uInt>(n));
        });
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

void BM_PlainRead(benchmark::State& state) {
    const std::string& path = TestFile();
    std::vector<unsigned char> buffer(kChunk);
    for (auto _ : state) {
        std::size_t total = 0;
        // Adding up the sizes touches none of the data, which leaves the cost of the reads
        // themselves.
        ReadFile(path, buffer, [&](const unsigned char*, std::size_t n) { total += n; });
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

// Wall-clock time, because work done on other threads would not show in the CPU time of the main
// thread.
BENCHMARK(BM_ComputeFileChecksum)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZlibCrc32Streaming)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    salvo::RegisterFloors();
    benchmark::Initialize(&argc, argv);
    // Leaving here is before the test file exists, so there is nothing to remove.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TestFile();  // written once, before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(TestFile().c_str());
    return 0;
}
