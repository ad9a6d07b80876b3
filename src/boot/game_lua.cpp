// The host, the restart and the application's quit as scripts see them.
#include "boot/boot_screen.h"
#include "boot/game.h"
#include "boot/game_reloader.h"
#include "boot/text_localization.h"
#include "core/callback_help.h"
#include "core/lua/async_handle.h"
#include "engine/application.h"
#include "engine/component.h"
#include "engine/data_asset.h"
#include "lua/lua_class.h"

SALVO_LUA_MODULE(game) {
    // The coroutine methods hand their task to StartTask and give scripts its result. Game::Update
    // drains the main-thread queue before it asks for the environment, so after a queued
    // DisposeLuaEnv that frame's Lua tick is skipped. UIResolution is returned by value: a script
    // must assign the whole vector, as changing a component of the one it read has no effect on
    // the host.
    lua::Class<Game>("Game")
        .Base<engine::Component>()
        .StaticProperty("Current", &Game::Current)
        .Method("ShowBootScreen", &Game::ShowBootScreen)
        .Method("CloseBootScreen", &Game::CloseBootScreen)
        .Method("LogDeviceInfo", &Game::LogDeviceInfo)
        .Method("GameInit", [](Game& g) { return StartTask(g.GameInit()); })
        .Method("TestHttp", [](Game& g) { return StartTask(g.TestHttp()); })
        .Method("UpdateGame", [](Game& g) { return StartTask(g.UpdateGame()); })
        .Method("initLua", &Game::initLua)
        .Static("Cleanup", &Game::Cleanup)
        // The environment cannot close under the script calling: it closes at the
        // start of the next frame, when no script runs.
        .Static("DisposeLuaEnv", [] { CallbackHelp::CallOnMainThread(&Game::DisposeLuaEnv); })
        .StaticProperty("booting", [] { return Game::booting().get(); })
        .StaticProperty(
            "UIResolution", [] { return Game::UIResolution(); }, [](glm::vec2 v) { Game::UIResolution() = v; });
    // RestartGame runs Game::Cleanup at once, while the calling script is still active; the
    // environment itself closes later, in Reload. goReloader is null when no restart is running.
    lua::Class<GameReloader>("GameReloader")
        .Base<engine::Component>()
        .Static("RestartGame", &GameReloader::RestartGame, "destroyList")
        .StaticProperty("goReloader", [] { return GameReloader::goReloader().get(); });

    using TLO = TextLocalizationObject;
    engine::AssetType::Know<TLO>();  // named by PhoneHelper.IsExistObb, a floor beneath

    lua::Class<TLO::LocalEntry>("TextLocalizationObject.LocalEntry")
        .Constructor<>()
        .Field("key", &TLO::LocalEntry::key)
        .Field("text", &TLO::LocalEntry::text);
    // The script-side name is "entrys_" although the field is entries_; scripts find it by that
    // string, so keep the spelling. The getter returns a copy, so edits to the list need SetLocals
    // to reach the asset.
    lua::Class<TLO>("TextLocalizationObject")
        .Base<engine::DataAsset>()
        .Property("entrys_", [](const TLO& t) { return t.entries_; })
        .Method("SetLocals", &TLO::SetLocals)
        .Method("GetText", &TLO::GetText, "key");
    lua::Class<TextLocalization>("TextLocalization").Base<TLO>();
    lua::Class<engine::Application>("Application").Static("Quit", &engine::Application::Quit);
}
