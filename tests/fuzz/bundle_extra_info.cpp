// The extra bundle information shipped with the content.
#include "fuzz_support.h"
#include "manifest/bundle_extra_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const std::string text = fuzz::Text(data, size);
    (void)BundleExtraCacheInfo::Parse(text);
    (void)BundleExtraPackageInfo::Parse(text);
    return 0;
}
