#include "boot/animation_presentation.h"
#include "boot/game.h"

#include <locale>
#include <memory>

#include "audio/audio_mgr.h"
#include "boot/boot_screen.h"
#include "boot/game_reloader.h"
#include "boot/region.h"
#include "boot/sr_game_options.h"
#include "boot/ui_localize.h"
#include "core/callback_help.h"
#include "core/defines.h"
#include "core/game_config.h"
#include "core/glog.h"
#include "core/prefs_helper.h"
#include "core/run.h"
#include "effects/effect_mgr.h"
#include "effects/tracks/bullet_track_cache.h"
#include "engine/application.h"
#include "engine/canvas_scaler.h"
#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/net/http_client.h"
#include "engine/services.h"
#include "engine/settings.h"
#include "loading/xloader.h"
#include "lua/lua_env.h"
#include "platform/game_sdk.h"
#include "platform/sdk_account.h"
#include "scripting/lua_file_picker.h"
#include "update/download_helper.h"
#include "update/download_strategy.h"
#include "update/release_guard.h"
#include "util/format.h"
#include "util/log.h"

namespace {

// What the host keeps across the end of a run. The process root holds it, not
// the run: the restart is called from inside the environment and disposes it
// two steps later, the new host replaces the old, and the tools that follow
// the update's stages follow every boot.
struct HostState {
    std::unique_ptr<lua::LuaEnv> env;
    engine::Ref<Game> host;
    engine::Ref<BootScreen> booting;
    engine::Event<Updater::UpdateStage> onUpdateStage;
    engine::Event<bool> onEntryModule;
};

HostState& Host() { return engine::Services::Current().Get<HostState>(); }

std::unique_ptr<lua::LuaEnv>& LuaEnvSlot() { return Host().env; }

engine::Ref<Game>& CurrentHost() { return Host().host; }

// One loader for the whole process; every new environment gets it.
const lua::LuaEnv::Loader& ModuleLoader() {
    static const lua::LuaEnv::Loader loader = [](std::string_view name) { return LuaFilePicker::Load(name); };
    return loader;
}

// Each boot step leaves one line, numbered in the order the steps run, so a
// log shows how far a boot came.
class BootLog {
public:
    void Step(std::string_view what) { util::LogInfo("[Game] boot {0} {1}", ++_count, what); }

private:
    // Belongs to one GameInit run, so a restarted boot counts from 1 again.
    int _count = 0;
};

// Boot texts by key in the player's language; empty when unknown.
std::string Text(const std::string& key) { return Region::GetTextLocalization(key); }

bool IsNetworkError(engine::net::HttpError error) {
    using engine::net::HttpError;
    // An answer with an error status still shows that the server was reached, so it does not count
    // as a network failure.
    return error != HttpError::None && error != HttpError::Status;
}

}  // namespace

namespace boot {
void RegisterGame() {
    engine::ComponentRegistry::Register<Game>("Game");
    // The floors beneath the host reach the boot screen through GameHost.
    GameHost::showBootScreen = [] {
        if (Game* host = Game::Current()) host->ShowBootScreen();
    };
    GameHost::closeBootScreen = [] {
        if (Game* host = Game::Current()) host->CloseBootScreen();
    };
    GameHost::updateBootingProgress = [](float percent, const std::string& info) {
        if (BootScreen* screen = Game::booting().get()) screen->OnProgress(percent, info);
    };
}
}  // namespace boot

lua::LuaEnv* Game::currentLuaEnv() { return LuaEnvSlot().get(); }

engine::Ref<BootScreen>& Game::booting() { return Host().booting; }

engine::Event<Updater::UpdateStage>& Game::onUpdateStage() { return Host().onUpdateStage; }

engine::Event<bool>& Game::onEntryModule() { return Host().onEntryModule; }

Game* Game::Current() { return CurrentHost().get(); }

// Set in Awake so that Current already works when Start launches the boot. The Game that woke last
// is the host.
void Game::Awake() { CurrentHost() = engine::Ref<Game>(this); }

void Game::Start() { StartCoroutine(Boot()); }

engine::Task<> Game::Boot() { co_await GameInit(); }

engine::Task<> Game::GameInit() {
    BootLog boot;
    boot.Step("screen sleep never");
    engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);

    boot.Step("culture en-US");
    // Number and date formatting of the process follows the invariant
    // (en-US) conventions whatever the device is set to.
    std::locale::global(std::locale::classic());

    boot.Step("vsync 0, 60 fps, quality 2");
    ApplyFrameSettings();

    boot.Step("GLog.Enable false");
    util::SetVerboseLog(false);

    boot.Step("LogDeviceInfo");
    LogDeviceInfo();

    boot.Step("keep Game and UI across scene loads");
    KeepAcrossSceneLoads();

    boot.Step("UIResolution");
    TakeUIResolution();

    boot.Step("Effects container");
    EffectMgr::Instance().objectContainer = &engine::GameObject::Create("Effects", transform())->transform();
    boot.Step("Sounds container");
    AudioMgr::Instance().objectContainer = &engine::GameObject::Create("Sounds", transform())->transform();
    InstallAnimationPresentation();

    boot.Step("GameSDK.Init");
    GameSDK::Init(gameObject());

    boot.Step("PrefsHelper.Load");
    PrefsHelper::Load();

    boot.Step("Region.Init");
    Region::Init();

    boot.Step("ShowBootScreen");
    ShowBootScreen();

    boot.Step("TestHttp");
    engine::Coroutine probe = StartCoroutine(TestHttp());
    co_await probe;

    boot.Step("UpdateGame");
    co_await UpdateGame();
}

void Game::ApplyFrameSettings() {
    engine::QualitySettings::SetVSyncCount(0);
    engine::Application::SetTargetFrameRate(60);
    engine::QualitySettings::SetQualityLevel(2);
}

void Game::KeepAcrossSceneLoads() {
    engine::DontDestroyOnLoad(gameObject());
    if (engine::GameObject* ui = engine::GameObject::Find("UI")) engine::DontDestroyOnLoad(ui);
}

void Game::TakeUIResolution() {
    if (engine::GameObject* canvas = engine::GameObject::Find("UI/Canvas"))
        if (auto* scaler = canvas->GetComponent<engine::CanvasScaler>()) UIResolution() = scaler->referenceResolution;
}

engine::Task<> Game::TestHttp() {
    if (engine::Application::Platform() != engine::RuntimePlatform::IPhonePlayer ||
        PrefsHelper::GetInt("ReqNet", 0) != 0) {
        co_await engine::NextFrame{};
        co_return;
    }
    auto request = engine::net::HttpClient::Get(GameConfig::MakeVersionRequestUrl(), 1.0);
    while (!request->isDone()) co_await engine::NextFrame{};
    if (IsNetworkError(request->error())) {
        co_await engine::WaitForSeconds(2.0f);
        util::LogInfo("TestHttp NetworkError wait for seconds.");
    }
    PrefsHelper::SetInt("ReqNet", 1);
    PrefsHelper::Save();
    co_await engine::NextFrame{};
}

engine::Task<> Game::UpdateGame() {
    engine::Coroutine update = StartCoroutine(Updater::DoUpdate(&Game::OnUpdateProgress));
    co_await update;
    if (Updater::success()) {
        ReleaseGuard::BeforeEntryModule();
        const bool started = initLua();
        // An unconfirmed release that failed twice is gone: boot the previous
        // one, with the failed scripts' memory given back first.
        if (ReleaseGuard::OnEntryModule(started, &Game::DisposeLuaEnv)) {
            GameReloader::RestartGame({gameObject()->name(), "UI"});
            co_return;
        }
        onEntryModule()(started);
        if (!started) co_return;  // the entry script failed: the hand-off ends here
    }
    co_await engine::NextFrame{};
}

void Game::OnUpdateProgress(Updater::UpdateStage stage, float progress, const std::string& info) {
    onUpdateStage()(stage);
    BootScreen* screen = booting().get();
    if (!screen) return;
    using Stage = Updater::UpdateStage;
    switch (stage) {
        case Stage::LocalVersion:
            screen->SetVersion(Format("{0} {1}", GameConfig::identify(), GameConfig::version().GetVersion()));
            break;
        case Stage::FetchVersion:
        case Stage::FetchFat:
            screen->SetTitle(Text("version"));
            screen->OnProgress(progress, info);
            break;
        case Stage::DownloadRes: {
            screen->SetTitle(Text("download"));
            const std::string totalSize = Text("totalsize");
            screen->OnProgress(progress, !totalSize.empty() && !info.empty() ? totalSize + info : info);
            break;
        }
        case Stage::DownloadApk:
            screen->SetTitle(Text("newvertitle"));
            screen->OnProgress(progress, info);
            break;
        case Stage::CheckDataIntegrity:
            screen->SetTitle(Text("integrity"));
            screen->OnProgress(progress, info);
            break;
        case Stage::Finish:
            screen->SetTitle(Text("boot"));
            screen->OnProgress(progress, info);
            PrefsHelper::SetString("BootSpecial", GameConfig::version().BootSpecial);
            PrefsHelper::SaveInBackground();  // the flush to disk must not hold the frame
            break;
        default:
            break;
    }
}

bool Game::initLua() {
    auto& env = LuaEnvSlot();
    env = std::make_unique<lua::LuaEnv>();
    env->SetGlobal("_ANDROID", true);
    env->SetGlobal("_PUBLISH", true);
    env->SetGlobal("_OVERSEAS", true);
    env->AddLoader(ModuleLoader(), {&LuaFilePicker::SourceFile, LuaFilePicker::Searched()});
    util::LogInfo("[Game] require '{0}'", Defines::LuaEntryFileName);
    // A failure is logged with its traceback by the environment.
    return env->DoString("require '" + Defines::LuaEntryFileName + "'", "chunk").ok;
}

void Game::LogDeviceInfo() {
    util::LogInfo("{0}", engine::Application::PersistentDataPath());
    util::LogInfo("Device: {0}\nProcessor: {1}\nMemory: {2}\nFrameRate: {3}fps", engine::SystemInfo::deviceModel(),
                  engine::SystemInfo::processorType(), engine::SystemInfo::systemMemorySize(),
                  engine::Application::targetFrameRate());
}

void Game::ShowBootScreen() {
    if (booting()) return;
    engine::GameObject* panel = engine::GameObject::Find("UI/Canvas/booting");
    if (!panel) return;
    panel->SetActive(true);
    booting() = engine::Ref<BootScreen>(panel->AddComponent<BootScreen>());
}

void Game::CloseBootScreen() {
    if (BootScreen* screen = booting().get()) engine::Destroy(screen->gameObject());
    booting() = nullptr;
    if (engine::GameObject* notice = engine::GameObject::Find("UI/Canvas/prebreaking")) engine::Destroy(notice);
}

void Game::Update() {
    CallbackHelp::DoAction();
    if (lua::LuaEnv* env = currentLuaEnv()) env->Tick();
    if (engine::Application::Platform() == engine::RuntimePlatform::Android &&
        engine::Input::GetKeyDown(engine::KeyCode::Escape) && !onAndroidBackKey().empty())
        onAndroidBackKey().Invoke();
}

// Script and background downloads stop so no transfer outlives the game; nothing else runs at quit.
void Game::OnApplicationQuit() {
    DownloadHelper::StopDownload();
    DownloadStrategy::StopDownload();
}

// The run ends: what a new run must start without goes with its states, newest
// first (core/run.h): the scripts' handlers, lookups, options and tables, the
// framework's frame tasks and their runner, the downloads, the update's state,
// the loader's set-up, the sound registry and the effect and trajectory pools'
// contents. The Lua environment goes later in the restart (DisposeLuaEnv).
void Game::Cleanup() { core::EndRun(); }

// Calling it again is harmless, as an empty slot returns early. Emptying the slot makes
// currentLuaEnv null, which stops the ticking in Update.
void Game::DisposeLuaEnv() {
    auto& env = LuaEnvSlot();
    if (!env) return;
    env->Dispose();
    env.reset();
}
