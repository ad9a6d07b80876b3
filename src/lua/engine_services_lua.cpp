// The engine's services as scripts see them: Time, Application, SceneManager
// (with Scene values) and Input (with KeyCode and Touch).
//
// A Scene reaches scripts as a small value naming the scene by handle, the way
// host engines hand out scene structs: it never dangles, and isLoaded tells
// whether the scene is still there.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "lua/lua_class.h"

namespace {

using engine::Application;
using engine::KeyCode;
using engine::SceneManager;
using engine::Time;

// Holds a copied handle and name in place of a pointer. Questions about the scene's state go
// through Live(), which looks the handle up afresh on each call, so the answers follow loading and
// unloading.
struct ScriptScene {
    // Stays -1 only in a value that was default-made; Of() fills in the handle of a real scene.
    int32_t handle = -1;
    // Copied when the value is made, so a script can still read it after the scene is gone.
    std::string name;

    // Turns the engine's scene pointers into script values. Null becomes an empty optional, so a
    // lookup that finds nothing gives the script no scene at all, not one with handle -1.
    static std::optional<ScriptScene> Of(const engine::Scene* scene) {
        if (!scene) return std::nullopt;
        return ScriptScene{scene->handle(), scene->name()};
    }
    // The live scene, or null once it was unloaded.
    engine::Scene* Live() const {
        // Compares handles only; the copied name plays no part. A null entry is skipped, and the
        // scan is repeated for every question a script asks, so its cost grows with the number of
        // scenes.
        for (int32_t i = 0; i < SceneManager::sceneCount(); ++i)
            if (auto* s = SceneManager::GetSceneAt(i); s && s->handle() == handle) return s;
        // The persistent scene is looked up apart from the scan. It must also report that it is
        // loaded, while a scene found by the scan counts as live just by being listed.
        auto* persistent = SceneManager::PersistentScene();
        return persistent && persistent->handle() == handle && persistent->isLoaded() ? persistent : nullptr;
    }
    // Serves both the isLoaded property and the IsValid method, so the two give the same answer.
    bool isLoaded() const { return Live() != nullptr; }
    // Gives 0 for an unloaded scene as well as for an empty one; a script that has to tell them
    // apart asks isLoaded.
    int32_t rootCount() const {
        auto* s = Live();
        return s ? s->rootCount() : 0;
    }
    // An unloaded scene gives an empty list, so a script can loop over the result without testing
    // the scene first.
    std::vector<engine::GameObject*> GetRootGameObjects() const {
        // Looked up once and kept, so the null test and the call below concern the same scene.
        auto* s = Live();
        return s ? s->GetRootGameObjects() : std::vector<engine::GameObject*>{};
    }
};

// Only timeScale and fixedDeltaTime have setters; the other clock values are read-only to scripts.
void BindTime() {
    lua::Class<Time>("Time")
        .StaticProperty("time", &Time::time)
        .StaticProperty("deltaTime", &Time::deltaTime)
        .StaticProperty("unscaledTime", &Time::unscaledTime)
        .StaticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime)
        .StaticProperty("timeScale", &Time::timeScale, &Time::SetTimeScale)
        .StaticProperty("fixedDeltaTime", &Time::fixedDeltaTime, &Time::SetFixedDeltaTime)
        .StaticProperty("fixedTime", &Time::fixedTime)
        .StaticProperty("frameCount", &Time::frameCount)
        .StaticProperty("realtimeSinceStartup", &Time::realtimeSinceStartup);
}

// Everything on Application here is a static property, read without a call, and targetFrameRate is
// the only one scripts can assign.
void BindApplication() {
    // Application.Quit is bound with the game host (boot/game_lua.cpp).
    lua::Class<Application>("Application")
        .StaticProperty("platform", &Application::Platform)
        .StaticProperty("dataPath", &Application::DataPath)
        .StaticProperty("persistentDataPath", &Application::PersistentDataPath)
        .StaticProperty("streamingAssetsPath", &Application::StreamingAssetsPath)
        .StaticProperty("internetReachability", &Application::InternetReachability)
        .StaticProperty("targetFrameRate", &Application::targetFrameRate, &Application::SetTargetFrameRate)
        .StaticProperty("version", &Application::version)
        .StaticProperty("identifier", &Application::identifier)
        .StaticProperty("isFocused", &Application::isFocused);
    using P = engine::RuntimePlatform;
    lua::Enum<P>("RuntimePlatform", {{"OSXPlayer", P::OSXPlayer},
                                     {"WindowsPlayer", P::WindowsPlayer},
                                     {"IPhonePlayer", P::IPhonePlayer},
                                     {"Android", P::Android},
                                     {"LinuxPlayer", P::LinuxPlayer}});
    using R = engine::NetworkReachability;
    lua::Enum<R>("NetworkReachability", {{"NotReachable", R::NotReachable},
                                         {"ReachableViaCarrierDataNetwork", R::ReachableViaCarrierDataNetwork},
                                         {"ReachableViaLocalAreaNetwork", R::ReachableViaLocalAreaNetwork}});
}

// Scripts know ScriptScene under the name Scene. Every SceneManager function below that yields a
// scene passes it through ScriptScene::Of, and a new one should do the same so that no
// engine::Scene pointer gets out.
void BindScenes() {
    // The handle is read-only because Live() searches by it: a script that changed it would turn
    // the value into another scene. The name is read-only too, being a copy whose change would not
    // rename anything.
    lua::Class<ScriptScene>("Scene")
        .ReadOnlyField("name", &ScriptScene::name)
        .ReadOnlyField("handle", &ScriptScene::handle)
        .Property("isLoaded", &ScriptScene::isLoaded)
        .Property("rootCount", &ScriptScene::rootCount)
        .Method("IsValid", &ScriptScene::isLoaded)
        .Method("GetRootGameObjects", &ScriptScene::GetRootGameObjects);
    using Mode = engine::LoadSceneMode;
    // LoadScene without a mode leaves the choice to the engine's default. GetSceneAt passes its
    // index on unchanged, so scripts count from 0 as the loop in Live() does, not from 1 as in Lua
    // lists: with a sceneCount of 2 the indexes are 0 and 1.
    lua::Class<SceneManager>("SceneManager")
        .Static(
            "LoadScene", [](const std::string& name) { return ScriptScene::Of(SceneManager::LoadScene(name)); }, "name")
        .Static(
            "LoadScene",
            [](const std::string& name, Mode mode) { return ScriptScene::Of(SceneManager::LoadScene(name, mode)); },
            "name, mode")
        .Static("GetActiveScene", [] { return ScriptScene::Of(SceneManager::GetActiveScene()); })
        .Static(
            "GetSceneByName",
            [](const std::string& name) { return ScriptScene::Of(SceneManager::GetSceneByName(name)); }, "name")
        .Static(
            "GetSceneAt", [](int32_t i) { return ScriptScene::Of(SceneManager::GetSceneAt(i)); }, "index")
        .StaticProperty("sceneCount", &SceneManager::sceneCount);
    // Gives scripts the values for the second argument of LoadScene.
    lua::Enum<Mode>("LoadSceneMode", {{"Single", Mode::Single}, {"Additive", Mode::Additive}});
}

void BindInput() {
    // These are plain fields, so unlike a Scene's name and handle they can be written by scripts.
    lua::Class<engine::Touch>("Touch")
        .Field("fingerId", &engine::Touch::fingerId)
        .Field("position", &engine::Touch::position)
        .Field("deltaPosition", &engine::Touch::deltaPosition)
        .Field("phase", &engine::Touch::phase);
    using TP = engine::TouchPhase;
    lua::Enum<TP>("TouchPhase", {{"Began", TP::Began}, {"Moved", TP::Moved}, {"Stationary", TP::Stationary},
                                 {"Ended", TP::Ended}, {"Canceled", TP::Canceled}});
    using engine::Input;
    // What needs a key, button or index is a function, and what needs nothing is a property:
    // scripts call Input.GetTouch(i) but read Input.touchCount without parentheses.
    lua::Class<Input>("Input")
        .Static("GetKey", &Input::GetKey, "key")
        .Static("GetKeyDown", &Input::GetKeyDown, "key")
        .Static("GetKeyUp", &Input::GetKeyUp, "key")
        .Static("GetMouseButton", &Input::GetMouseButton, "button")
        .Static("GetMouseButtonDown", &Input::GetMouseButtonDown, "button")
        .Static("GetMouseButtonUp", &Input::GetMouseButtonUp, "button")
        .Static("GetTouch", &Input::GetTouch, "index")
        .StaticProperty("anyKeyDown", &Input::anyKeyDown)
        .StaticProperty("touchCount", &Input::touchCount)
        .StaticProperty("mousePosition", &Input::mousePosition);
}

// Every key the engine knows.
void BindKeyCode() {
    using K = KeyCode;
    // The compiler checks the enumerator on the right of each pair but not the string on the left,
    // so a slip in the string shows up only when a script looks for the key.
    lua::Enum<K>("KeyCode", {
        {"None", K::None}, {"Backspace", K::Backspace}, {"Tab", K::Tab}, {"Return", K::Return},
        {"Escape", K::Escape}, {"Space", K::Space}, {"Delete", K::Delete}, {"Menu", K::Menu},
        {"Alpha0", K::Alpha0}, {"Alpha1", K::Alpha1}, {"Alpha2", K::Alpha2}, {"Alpha3", K::Alpha3},
        {"Alpha4", K::Alpha4}, {"Alpha5", K::Alpha5}, {"Alpha6", K::Alpha6}, {"Alpha7", K::Alpha7},
        {"Alpha8", K::Alpha8}, {"Alpha9", K::Alpha9},
        {"A", K::A}, {"B", K::B}, {"C", K::C}, {"D", K::D}, {"E", K::E}, {"F", K::F}, {"G", K::G},
        {"H", K::H}, {"I", K::I}, {"J", K::J}, {"K", K::K}, {"L", K::L}, {"M", K::M}, {"N", K::N},
        {"O", K::O}, {"P", K::P}, {"Q", K::Q}, {"R", K::R}, {"S", K::S}, {"T", K::T}, {"U", K::U},
        {"V", K::V}, {"W", K::W}, {"X", K::X}, {"Y", K::Y}, {"Z", K::Z},
        {"UpArrow", K::UpArrow}, {"DownArrow", K::DownArrow}, {"RightArrow", K::RightArrow},
        {"LeftArrow", K::LeftArrow},
        {"F1", K::F1}, {"F2", K::F2}, {"F3", K::F3}, {"F4", K::F4}, {"F5", K::F5}, {"F6", K::F6},
        {"F7", K::F7}, {"F8", K::F8}, {"F9", K::F9}, {"F10", K::F10}, {"F11", K::F11}, {"F12", K::F12},
        {"Mouse0", K::Mouse0}, {"Mouse1", K::Mouse1}, {"Mouse2", K::Mouse2},
    });
}

}  // namespace

// The five groups register separate types. A group that is not called here does not exist for
// scripts.
SALVO_LUA_MODULE(engine_services) {
    BindTime();
    BindApplication();
    BindScenes();
    BindInput();
    BindKeyCode();
}
