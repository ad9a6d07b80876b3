#pragma once
// The host component on the scene object "Game" of the start scene "Loader":
// the first framework code that runs. When it first runs it boots the game
// (GameInit): engine settings, containers, preferences, the boot screen, the
// one-time connectivity probe, the update driver, then the Lua environment
// with the entry script. Each frame it drains the main-thread queue, ticks Lua
// and forwards the Android back key to the scripts. Main thread only.
#include <string>

#include <glm/glm.hpp>

#include "core/game_host.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/ref.h"
#include "engine/task.h"
#include "update/updater.h"

namespace lua {
class LuaEnv;
}

class BootScreen;

class Game : public engine::Component {
public:
    // Script handlers of the Android back key, in registration order; they go with the run.
    static engine::Event<>& onAndroidBackKey() { return GameHost::onAndroidBackKey(); }
    // The boot screen while it is shown.
    static engine::Ref<BootScreen>& booting();
    // Reference resolution of the canvas scaler on "UI/Canvas", taken at boot.
    static glm::vec2& UIResolution() { return GameHost::UIResolution(); }

    // The one Lua environment; null before the update succeeded and after DisposeLuaEnv.
    static lua::LuaEnv* currentLuaEnv();
    // The most recent host component that is alive, or null.
    static Game* Current();

    engine::Task<> GameInit();
    engine::Task<> TestHttp();
    engine::Task<> UpdateGame();
    // Creates the Lua environment and requires the entry script. False when the
    // entry script failed (already logged with its traceback).
    bool initLua();
    void LogDeviceInfo();
    void ShowBootScreen();
    void CloseBootScreen();

    // Ends the run: stops and clears what a restarted game must start without.
    static void Cleanup();
    // Releases the script delegates and closes the Lua environment.
    static void DisposeLuaEnv();

    // Every stage the update driver reports, before the boot screen shows it
    // (for tools such as frame statistics). Kept across restarts.
    static engine::Event<Updater::UpdateStage>& onUpdateStage();
    // After the entry script was required and the game stays on this release:
    // whether it ran (for tools such as `salvo run`). Not raised when the failure
    // sent the game back to the previous release. Kept across restarts.
    static engine::Event<bool>& onEntryModule();

    // What the update driver reports, shown on the boot screen.
    static void OnUpdateProgress(Updater::UpdateStage stage, float progress, const std::string& info);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;

private:
    engine::Task<> Boot();
    // Boot steps of their own.
    static void ApplyFrameSettings();
    void KeepAcrossSceneLoads();
    static void TakeUIResolution();
};
