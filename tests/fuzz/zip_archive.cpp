// ZipArchive over untrusted bytes: every entry read within a bound.
#include "fuzz_support.h"
#include "util/zip_archive.h"

// Opens the input as an archive in memory, then takes each entry twice: read whole, where the size
// must equal the entry's own and stay within 1 MiB, and streamed in chunks. Input that doesn't
// open ends the run normally.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    constexpr uint64_t kBound = 1 << 20;
    auto archive = ZipArchive::OpenMemory({data, size});
    if (!archive) return 0;
    for (const auto& entry : archive->Entries()) {
        auto bytes = archive->Read(entry, kBound);
        if (bytes && (bytes->size() > kBound || bytes->size() != entry.size)) fuzz::Fail();
        uint64_t streamed = 0;
        // The callback returns false as soon as the running total passes the bound.
        archive->Copy(entry, [&](std::span<const uint8_t> chunk) {
            streamed += chunk.size();
            return streamed <= kBound;
        });
    }
    return 0;
}
