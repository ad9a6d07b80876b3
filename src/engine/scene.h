#pragma once
// Scenes: sets of root objects loaded from scene description files (see
// docs/scene-format.md). A single load replaces every loaded scene except the
// persistent one ("DontDestroyOnLoad"); an additive load adds to them.
// An unloaded Scene is released at the end of the frame that unloaded it: a
// Scene* is for the moment; keep handle() to find a loaded scene again later.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async_operation.h"
#include "engine/event.h"
#include "engine/sibling_list.h"

namespace engine {

class GameObject;
class Transform;
namespace detail {
struct Runtime;
struct Lifecycle;
}

enum class LoadSceneMode : int32_t { Single = 0, Additive = 1 };

class Scene {
public:
    explicit Scene(std::string name, int32_t handle) : name_(std::move(name)), handle_(handle) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int32_t handle() const { return handle_; }
    bool isLoaded() const { return loaded_; }
    int32_t rootCount() const { return static_cast<int32_t>(roots_.size()); }
    std::vector<GameObject*> GetRootGameObjects() const;
    const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_.items(); }

private:
    friend struct detail::Runtime;
    friend struct detail::Lifecycle;
    friend class GameObject;
    friend class Transform;
    std::string name_;
    int32_t handle_;
    bool loaded_ = true;
    SiblingList roots_;
};

class SceneManager final {
public:
    // The scene text by name, or nothing when there is no such scene.
    using SceneSource = std::function<std::optional<std::string>(const std::string& name)>;

    // Loads now. Null, with one error line, when the scene is missing or malformed
    // (then nothing is unloaded). The loaded scene becomes active on a single load.
    static Scene* LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads at the start of a later frame (the next one while scene activation is
    // allowed); the operation completes then, also when the load failed.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    // Unloads the loaded scene of that name at the start of the next frame.
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
    // Builds a scene from description text (for tools and tests).
    static Scene* LoadSceneFromText(const std::string& name, const std::string& text,
                                    LoadSceneMode mode = LoadSceneMode::Single);
    // An empty loaded scene.
    static Scene* CreateScene(const std::string& name);

    static Scene* GetActiveScene();
    static bool SetActiveScene(Scene* scene);
    static Scene* GetSceneByName(const std::string& name);
    // Loaded scenes without the persistent one, in load order.
    static int32_t sceneCount();
    static Scene* GetSceneAt(int32_t index);
    // The scene of objects marked to survive scene loads (created on first use).
    static Scene* PersistentScene();

    // Where scene text comes from. Default: "<Application::DataPath()>/Scenes/<name>.scene.json".
    static void SetSceneSource(SceneSource source);
    static void ResetSceneSource();
    static std::optional<std::string> ReadSceneText(const std::string& name);

    // Runs the registered hooks at the start of the next frame (the asset layer
    // frees what nothing holds), then completes.
    static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
    static int32_t AddUnloadUnusedAssetsHook(std::function<void()> hook);
    static void RemoveUnloadUnusedAssetsHook(int32_t id);

    static inline Event<Scene*, LoadSceneMode> sceneLoaded;
    static inline Event<Scene*> sceneUnloaded;
};

}  // namespace engine
