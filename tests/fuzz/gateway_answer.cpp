// The gateway's answer and the version record it carries, both from the network.
#include "core/game_config.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const std::string text = fuzz::Text(data, size);
    (void)GameConfig::RequestResult::Parse(text);
    if (auto version = GameConfig::VersionInfo::FromJson(text)) {
        // What was read writes back to a record that reads back the same.
        auto back = GameConfig::VersionInfo::FromJson(version->ToJson());
        if (!back || !(*back == *version)) fuzz::Fail();
    }
    return 0;
}
