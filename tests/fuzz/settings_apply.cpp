// The app settings file applied: the build constants and game configuration
// (AppSettings::Apply), the platform stand-ins' settings and the resource
// update's bounds and trusted keys, each read with its typed getter. A value
// outside its range must be one line and the default, never a narrowed cast.
#include <fstream>

#include "core/app_settings.h"
#include "core/game_config.h"
#include "engine/engine.h"
#include "fuzz_support.h"
#include "platform/platform_settings.h"
#include "update/resource_update.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const auto path = fuzz::FreshDir("apply") / "settings.json";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    AppSettings::Clear();
    (void)AppSettings::LoadFile(path.string());
    AppSettings::Apply();
    const PlatformSettings platform = PlatformSettings::FromAppSettings();
    if (!(platform.obbTotalBytes >= 1.0 && platform.obbTotalBytes <= 9007199254740992.0)) fuzz::Fail();
    { ResourceUpdate update(nullptr); }
    for (const char* key : {"update.unpackMaxBytes", "update.unpackRatio", "gateway.port", "list"}) {
        (void)AppSettings::GetUInt64(key, 1);
        (void)AppSettings::GetInt(key, 1);
        (void)AppSettings::GetDouble(key, 1.0, 0.0, 1e6);
    }
    GameConfig::Reset();
    engine::Engine::Reset();  // the root forgets the defines and the settings
    return 0;
}
