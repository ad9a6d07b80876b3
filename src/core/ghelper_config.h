#pragma once
// GHelper's accessors of the game configuration. Scripts see them on GHelper
// (core_lua.cpp adds them to the table util/ binds).
#include <cstdint>
#include <string>

struct GHelperConfig final {
    GHelperConfig() = delete;
    static std::string GameVersion();
    static std::int32_t GameVersionCode();
    static std::string GameVersionJson();
    static std::string GameEnv();
    static std::string GameChannel();
    static std::string GameIdentify();
    static std::string Locale();
};
