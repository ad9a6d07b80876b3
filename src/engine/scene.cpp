/*
 * Turns scene text into object trees and keeps the runtime's list of loaded scenes in step with
 * them. Text is looked for in loaded bundles, then in a replaceable source; it is parsed,
 * validated and built into trees before old scenes are unloaded, and only afterwards are the trees
 * linked, filled and activated. The asynchronous calls queue jobs in the shared runtime and hand
 * back an operation that the job completes. The scene source and the unload hooks belong to a
 * state object of the current service root, so they last as long as that root keeps it.
 */
#include "engine/scene.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/application.h"
#include "engine/asset_bundle.h"
#include "engine/detail/runtime.h"
#include "engine/detail/scene_builder.h"
#include "engine/json_check.h"
#include "engine/log.h"
#include "engine/services.h"

namespace engine {

using detail::Lifecycle;
using detail::RT;

namespace {

Scene* LoadedByHandle(int32_t handle) {
    for (Scene* s : RT().loadedScenes)
        if (s->handle() == handle) return s;
    return nullptr;
}

// Scene names are looked up below the package's Scenes folder only.
bool IsPlainSceneName(const std::string& name) {
    // Whole path components are checked, not substrings: "ui/menu" and "a..b" pass, "../x" and
    // "a/../b" do not.
    if (name.empty()) return false;
    std::filesystem::path p(name);
    // Joining paths with operator/ drops the left side when the right one is absolute, so such a
    // name would leave the Scenes folder.
    if (p.is_absolute() || p.has_root_name()) return false;
    for (auto& part : p)
        if (part == "..") return false;
    return true;
}

std::optional<std::string> ReadPackageScene(const std::string& name) {
    namespace fs = std::filesystem;
    if (!IsPlainSceneName(name)) return std::nullopt;
    const fs::path file = fs::path(Application::DataPath()) / "Scenes" / (name + ".scene.json");
    // With the error_code overload a failed file query counts as "no such scene" instead of
    // throwing.
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

// Where scene text comes from during a run and what UnloadUnusedAssets runs;
// the scene events' handlers go with it.
struct detail::SceneRun {
    SceneManager::SceneSource source = ReadPackageScene;
    std::vector<std::pair<int32_t, std::function<void()>>> unloadHooks;
    int32_t lastHookId = 0;
    SceneRun() = default;
    SceneRun(const SceneRun&) = delete;
    SceneRun& operator=(const SceneRun&) = delete;
    // The events are static members and outlive this object; without the clearing, handlers of one
    // run would still be called in the next.
    ~SceneRun() {
        SceneManager::sceneLoaded.Clear();
        SceneManager::sceneUnloaded.Clear();
    }
};
// Looked up on every call, so the state follows whichever service root is current.
detail::SceneRun& detail::Scenes() { return Services::Current().Get<SceneRun>(); }

namespace {
SceneManager::SceneSource& Source() { return detail::Scenes().source; }
std::vector<std::pair<int32_t, std::function<void()>>>& UnloadHooks() { return detail::Scenes().unloadHooks; }

void ReportListener(const char* what) { Log::Error(std::string("[SceneManager] A scene event listener failed: ") + what); }

}  // namespace

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(roots_.size());
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

// A bundled scene hides one of the same name in the source. An exception from either place is
// logged and becomes an empty result, which LoadScene then reports as a missing scene.
std::optional<std::string> SceneManager::ReadSceneText(const std::string& name) {
    try {
        // Scenes of loaded bundles come first, as in the host engine.
        if (auto bundled = AssetBundle::FindLoadedSceneText(name)) return bundled;
        // An empty std::function throws when called, so a source set to nothing is treated as one
        // without scenes.
        return Source() ? Source()(name) : std::nullopt;
    } catch (const std::exception& e) {
        Log::Error("[SceneManager] Reading scene '" + name + "' failed: " + e.what());
        return std::nullopt;
    }
}

void SceneManager::SetSceneSource(SceneSource source) { Source() = std::move(source); }
void SceneManager::ResetSceneSource() { Source() = ReadPackageScene; }

Scene* SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    auto text = ReadSceneText(name);
    if (!text) {
        Log::Error("[SceneManager] Scene '" + name + "' was not found");
        return nullptr;
    }
    return LoadSceneFromText(name, *text, mode);
}

// The new trees are built while the old scenes are still loaded, so text that fails parsing or
// validation returns before anything has changed.
Scene* SceneManager::LoadSceneFromText(const std::string& name, const std::string& text, LoadSceneMode mode) {
    rapidjson::Document doc;
    std::string error;
    std::vector<size_t> keyEnds;
    if (!detail::ParseJson(text, doc, "scene '" + name + "'", error, &keyEnds)) {
        Log::Error("[SceneManager] " + error);
        return nullptr;
    }
    const json::KeyLocator locator(text, doc, keyEnds);
    // Validation may point this at the offending value; only then can a line and column be added
    // to the message.
    const rapidjson::Value* near = nullptr;
    if (error = detail::ValidateScene(doc, "scene '" + name + "'", &near); !error.empty()) {
        if (near) {
            const json::Finding at = locator.At(*near, "");
            error += " (line " + std::to_string(at.line) + ", column " + std::to_string(at.column) + ")";
        }
        Log::Error("[SceneManager] " + error);
        return nullptr;
    }
    auto& rt = RT();
    detail::TreeBuilder builder("scene '" + name + "'");
    // A misspelt field or one of the wrong kind is one line naming the file, line and field.
    const std::string file = name + ".scene.json";
    builder.CheckFields({[&](const rapidjson::Value& at, std::string message, bool) {
                             Log::Error("[Scene] " + locator.At(at, std::move(message)).Format(file));
                         },
                         {}});
    if (auto it = doc.FindMember("objects"); it != doc.MemberEnd())
        for (auto& o : it->value.GetArray()) builder.Build(o);

    if (mode == LoadSceneMode::Single) {
        // A copy is walked because unloading, or a listener reacting to it, may change the loaded
        // list during the loop. The persistent scene is not in that list and so stays.
        std::vector<Scene*> old = rt.loadedScenes;
        for (Scene* s : old) {
            Lifecycle::Unload(*s);
            sceneUnloaded.InvokeGuarded(ReportListener, s);
        }
    }
    Scene* scene = rt.NewScene(name);
    rt.loadedScenes.push_back(scene);
    // An additive load takes the active place only when no scene holds it.
    if (mode == LoadSceneMode::Single || !rt.activeScene) rt.activeScene = scene;
    // Every object exists before the first Awake, so Awake may look others up.
    for (auto& top : builder.tops()) Lifecycle::LinkRoot(*scene, top);
    // Fields are filled after linking and before activation, so their values are in place when
    // RefreshActive wakes the objects.
    builder.ReadFields();
    for (auto& top : builder.tops()) Lifecycle::RefreshActive(*top, true);
    sceneLoaded.InvokeGuarded(ReportListener, scene, mode);
    return scene;
}

// The job owns copies of the operation and the name, since the caller's may be gone when it runs.
// While activation is held back it reports 0.9 and returns false to stay queued; true ends it.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    RT().frameJobs.push_back([op, name, mode]() -> bool {
        if (!op->allowSceneActivation()) {
            op->SetProgress(0.9f);
            return false;
        }
        LoadScene(name, mode);
        op->Complete();
        return true;
    });
    return op;
}

// The name is resolved now, not when the job runs: of two scenes sharing a name, the one loaded
// first is unloaded. An unknown name gives an operation that is already complete.
std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
    Scene* scene = GetSceneByName(name);
    if (!scene) {
        Log::Error("[SceneManager] UnloadSceneAsync: scene '" + name + "' is not loaded");
        return CompletedOperation();
    }
    auto op = std::make_shared<AsyncOperation>();
    // By handle: the scene may be unloaded and released before the job runs.
    RT().frameJobs.push_back([op, handle = scene->handle()]() -> bool {
        Scene* scene = LoadedByHandle(handle);
        // When the scene has gone in the meantime the operation still completes, but sceneUnloaded
        // is not raised again.
        if (scene) {
            Lifecycle::Unload(*scene);
            sceneUnloaded.InvokeGuarded(ReportListener, scene);
        }
        op->Complete();
        return true;
    });
    return op;
}

// Unlike a load, this raises no sceneLoaded event and leaves an existing active scene in place.
Scene* SceneManager::CreateScene(const std::string& name) {
    auto& rt = RT();
    Scene* scene = rt.NewScene(name);
    rt.loadedScenes.push_back(scene);
    if (!rt.activeScene) rt.activeScene = scene;
    return scene;
}

Scene* SceneManager::GetActiveScene() { return RT().EnsureActiveScene(); }

// The pointer is read to test isLoaded, so it must still refer to a living Scene.
bool SceneManager::SetActiveScene(Scene* scene) {
    auto& rt = RT();
    if (!scene || !scene->isLoaded() || scene == rt.persistentScene) return false;
    rt.activeScene = scene;
    return true;
}

Scene* SceneManager::GetSceneByName(const std::string& name) {
    for (Scene* s : RT().loadedScenes)
        if (s->name() == name) return s;
    return nullptr;
}

int32_t SceneManager::sceneCount() { return static_cast<int32_t>(RT().loadedScenes.size()); }

Scene* SceneManager::GetSceneAt(int32_t index) {
    auto& scenes = RT().loadedScenes;
    return index >= 0 && index < static_cast<int32_t>(scenes.size()) ? scenes[static_cast<size_t>(index)] : nullptr;
}

// Kept out of loadedScenes, which is why sceneCount does not count it and a single load does not
// unload it.
Scene* SceneManager::PersistentScene() {
    auto& rt = RT();
    if (!rt.persistentScene) rt.persistentScene = rt.NewScene("DontDestroyOnLoad");
    return rt.persistentScene;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadUnusedAssets() {
    auto op = std::make_shared<AsyncOperation>();
    RT().frameJobs.push_back([op]() -> bool {
        // Running from a copy lets hooks add or remove hooks: one added now waits for the next
        // pass, one removed now still runs in this pass.
        auto hooks = UnloadHooks();
        for (auto& [id, hook] : hooks) {
            try {
                if (hook) hook();
            } catch (const std::exception& e) {
                Log::Error(std::string("[SceneManager] An unused-asset hook failed: ") + e.what());
            }
        }
        op->Complete();
        return true;
    });
    return op;
}

// Ids count up from 1 within a run, so 0 can stand for "no hook".
int32_t SceneManager::AddUnloadUnusedAssetsHook(std::function<void()> hook) {
    auto& run = detail::Scenes();
    run.unloadHooks.emplace_back(++run.lastHookId, std::move(hook));
    return run.lastHookId;
}

void SceneManager::RemoveUnloadUnusedAssetsHook(int32_t id) {
    std::erase_if(UnloadHooks(), [id](const auto& h) { return h.first == id; });
}

}  // namespace engine
