// The composite formatter: format strings come with localization texts.
#include "fuzz_support.h"
#include "util/format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const std::string format = fuzz::Text(data, size);
    const std::vector<FormatArg> args{FormatArg(int64_t{-2147483648LL}), FormatArg(3.25), FormatArg("text"),
                                      FormatArg(uint64_t{UINT64_MAX}), FormatArg(-0.0), FormatArg(1e308),
                                      FormatArg(true), FormatArg(1.5f)};
    const std::string out = FormatList(format, args);
    // Each item is capped: at most the width cap or the longest number per format byte.
    if (out.size() > 2048 * (size + 1)) fuzz::Fail();
    return 0;
}
