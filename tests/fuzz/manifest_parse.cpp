// The resource manifest's reader: whatever it accepts writes back to text that
// reads back to the same records.
#include "fuzz_support.h"
#include "manifest/xmanifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const std::string text = fuzz::Text(data, size);
    auto info = XManifest::XManifestInfo::Parse(text);
    std::string inPlace = text;
    auto again = XManifest::XManifestInfo::ParseInPlace(inPlace);
    if (info.has_value() != again.has_value()) fuzz::Fail();
    if (!info) return 0;
    const std::string json = info->ToJson();
    auto back = XManifest::XManifestInfo::Parse(json);
    if (!back || back->ToJson() != json) fuzz::Fail();
    return 0;
}
