// The script accessors of GHelper that read the game configuration.
#include "core/game_config.h"
#include "util/ghelper.h"

// Reads the configuration at each call, as do the accessors below, so a replaced version record
// shows at once.
std::string GHelper::GameVersion() { return GameConfig::version.GetVersion(); }
std::int32_t GHelper::GameVersionCode() { return GameConfig::version.GetVersionCode(); }
// Returns the text stored in the record's VersionJson field, not the record serialised by ToJson.
std::string GHelper::GameVersionJson() { return GameConfig::version.VersionJson; }
std::string GHelper::GameEnv() { return GameConfig::version.Env; }
std::string GHelper::GameChannel() { return GameConfig::channel; }
std::string GHelper::GameIdentify() { return GameConfig::identify; }
std::string GHelper::Locale() { return GameConfig::locale; }
