// The app settings file beside the program.
#include <fstream>

#include "core/app_settings.h"
#include "fuzz_support.h"

// Writes the input to a settings file, loads it, looks up one key and then loads a path that does
// not exist; the only requirement is to get through without crashing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const auto path = fuzz::FreshDir("settings") / "settings.json";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    (void)AppSettings::LoadFile(path.string());
    (void)AppSettings::GetString("gateway.host", "");
    (void)AppSettings::LoadFile((path.parent_path() / "absent.json").string());
    return 0;
}
