// The script accessors of GHelper that read the game configuration.
#include "core/ghelper_config.h"

#include "core/game_config.h"

// Each call asks GameConfig again and keeps nothing here. Version, code, JSON and environment come
// from its version record, the rest from GameConfig directly; strings are returned by value.
std::string GHelperConfig::GameVersion() { return GameConfig::version().GetVersion(); }
std::int32_t GHelperConfig::GameVersionCode() { return GameConfig::version().GetVersionCode(); }
std::string GHelperConfig::GameVersionJson() { return GameConfig::version().VersionJson; }
std::string GHelperConfig::GameEnv() { return GameConfig::version().Env; }
std::string GHelperConfig::GameChannel() { return GameConfig::channel(); }
std::string GHelperConfig::GameIdentify() { return GameConfig::identify(); }
std::string GHelperConfig::Locale() { return GameConfig::locale(); }
