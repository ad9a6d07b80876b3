#pragma once
// GHelper's facts of the system the game runs on, read from the engine. Scripts
// see them on GHelper (core_lua.cpp adds them to the table util/ binds).
#include <string>

struct GHelperSystem final {
    GHelperSystem() = delete;
    // System memory below 1100 MB.
    static bool IsLowMemoryDevice();
    // The writable data folder followed by "/".
    static std::string GetPersistentDataPath();
};
