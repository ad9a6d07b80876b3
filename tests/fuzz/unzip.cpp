// GHelper.UnZipFile: nothing lands outside the folder, nothing is written
// through a link, and a failure leaves nothing behind.
#include <filesystem>
#include <fstream>

#include "fuzz_support.h"
#include "util/ghelper.h"

namespace fs = std::filesystem;

namespace {

uint64_t BytesBelow(const fs::path& root) {
    uint64_t total = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) total += it->file_size(ec);
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const fs::path dir = fuzz::FreshDir("unzip");
    const fs::path out = dir / "a" / "out";
    const fs::path outside = dir / "outside";
    fs::create_directories(out);
    fs::create_directories(outside);
    std::ofstream(outside / "keep.txt") << "keep";
    fs::create_directory_symlink(outside, out / "link");  // a link already in the folder
    const bool ok = GHelper::UnZipFile(std::span<const uint8_t>(data, size), out.string());
    // Only the folder may change: the link, its target and the parents stay as they were.
    if (BytesBelow(outside) != 4 || !fs::is_symlink(out / "link")) fuzz::Fail();
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path() != dir / "a" && e.path() != outside) fuzz::Fail();
    }
    for (const auto& e : fs::directory_iterator(dir / "a")) {
        if (e.path() != out) fuzz::Fail();
    }
    const uint64_t written = BytesBelow(out);
    if (written > GHelper::kUnZipRatio * std::max<size_t>(size, 1)) fuzz::Fail();
    if (!ok && written != 0) fuzz::Fail();  // a failure removes what it wrote
    return 0;
}
