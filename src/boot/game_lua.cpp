// The host, the restart and the application's quit as scripts see them.
#include "boot/game.h"
#include "boot/game_reloader.h"
#include "engine/application.h"
#include "engine/component.h"
#include "lua/lua_class.h"

SALVO_LUA_MODULE(game) {
    lua::Class<Game>("Game")
        .Base<engine::Component>()
        .StaticProperty("Current", &Game::Current)
        .Method("ShowBootScreen", &Game::ShowBootScreen)
        .Method("CloseBootScreen", &Game::CloseBootScreen)
        .Method("LogDeviceInfo", &Game::LogDeviceInfo)
        .Static("Cleanup", &Game::Cleanup);
    lua::Class<GameReloader>("GameReloader").Base<engine::Component>().Static("RestartGame", &GameReloader::RestartGame);
    lua::Class<engine::Application>("Application").Static("Quit", &engine::Application::Quit);
}
