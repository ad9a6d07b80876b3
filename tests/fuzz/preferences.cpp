// The preferences file in the data folder, read at every start.
#include <fstream>

#include "core/prefs_helper.h"
#include "engine/application.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const auto dir = fuzz::FreshDir("prefs");
    engine::Application::SetPersistentDataPath(dir.string());
    std::ofstream(PrefsHelper::FilePath(), std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    PrefsHelper::Load();
    // What was kept saves and loads back the same.
    const PrefsHelper::PrefsData loaded = PrefsHelper::Data();
    if (!PrefsHelper::Save()) fuzz::Fail();
    PrefsHelper::Load();
    if (!(PrefsHelper::Data() == loaded)) fuzz::Fail();
    PrefsHelper::Clear();
    return 0;
}
