/*
 * Restarts the game inside the running process. RestartGame ends the run, destroys the listed root
 * objects and creates a carrier that survives scene loads; the carrier's Start launches Reload,
 * which passes through the "ReLoader" scene, closes the Lua environment and loads "Loader" to boot
 * afresh.
 */
#include "boot/game_reloader.h"

#include <algorithm>

#include "boot/game.h"
#include "engine/component_registry.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "util/log.h"

namespace {

struct Reloading {
    engine::Ref<engine::GameObject> carrier;
};

}  // namespace

namespace boot {
void RegisterGameReloader() { engine::ComponentRegistry::Register<GameReloader>("GameReloader"); }
}  // namespace boot

engine::Ref<engine::GameObject>& GameReloader::goReloader() {
    return engine::Services::Current().Get<Reloading>().carrier;
}

void GameReloader::RestartGame(const std::vector<std::string>& destroyList) {
    util::LogInfo("[GameReloader] RestartGame");
    Game::Cleanup();

    // Game and UI are kept across scene loads, so loading a scene would not remove them; they have
    // to be destroyed by name.
    if (engine::GameObject* host = engine::GameObject::Find("Game")) {
        if (engine::Scene* scene = host->scene()) {
            for (engine::GameObject* root : scene->GetRootGameObjects())
                if (std::find(destroyList.begin(), destroyList.end(), root->name()) != destroyList.end())
                    engine::Destroy(root);
        }
    }

    if (goReloader()) return;  // a restart is running: it reloads once for both
    auto go = engine::GameObject::Create("GameReloader");
    go->AddComponent<GameReloader>();
    goReloader() = go;
    engine::DontDestroyOnLoad(go.get());
}

void GameReloader::Start() { StartCoroutine(Reload()); }

engine::Task<> GameReloader::Reload() {
    co_await engine::SceneManager::LoadSceneAsync("ReLoader", engine::LoadSceneMode::Single);
    co_await engine::SceneManager::UnloadUnusedAssets();
    // Must precede loading "Loader": the new Game fills the same slot in initLua, and a later
    // dispose could close the new environment.
    Game::DisposeLuaEnv();
    co_await engine::SceneManager::LoadSceneAsync("Loader", engine::LoadSceneMode::Additive);
    util::LogInfo("[GameReloader] reloaded");
    engine::Destroy(goReloader().get());
    goReloader() = nullptr;
}
