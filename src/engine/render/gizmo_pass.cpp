/*
 * Keeps a process-wide list of named gizmo sources and runs them in turn over a frame when the
 * options ask for gizmos. Sources are registered first and share one canvas per call to
 * DrawGizmos, which holds the main camera's view if there is one. SceneRoots gives sources a flat
 * list of root objects to search for components.
 */
#include <algorithm>
#include <optional>
#include <utility>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/render/gizmos.h"
#include "engine/render/scene_pass.h"
#include "engine/render/scene_view.h"
#include "engine/scene.h"

namespace engine::render {

namespace {
// Filled by the floors' Register() calls, once per process, before any run draws.
std::vector<std::pair<std::string, GizmoSource>>& Sources() {
    // Built on the first call, so registration does not depend on the order in which other statics
    // are set up.
    static std::vector<std::pair<std::string, GizmoSource>> sources;
    return sources;
}
}  // namespace

void AddGizmoSource(const std::string& name, GizmoSource source) {
    auto& all = Sources();
    // Replacing in place keeps the source's position in the drawing order; only a new name goes to
    // the end.
    auto it = std::find_if(all.begin(), all.end(), [&](const auto& s) { return s.first == name; });
    if (it != all.end()) it->second = std::move(source);
    else
        all.emplace_back(name, std::move(source));
}

std::vector<std::string> GizmoSourceNames() {
    std::vector<std::string> names;
    for (const auto& s : Sources()) names.push_back(s.first);
    return names;
}

std::vector<GameObject*> SceneRoots() {
    std::vector<GameObject*> roots;
    auto add = [&roots](const Scene* scene) {
        if (!scene) return;
        // Null roots are dropped here, so callers can use each pointer without a check.
        for (const auto& root : scene->roots())
            if (root) roots.push_back(root.get());
    };
    for (int32_t i = 0, n = SceneManager::sceneCount(); i < n; ++i) add(SceneManager::GetSceneAt(i));
    add(SceneManager::PersistentScene());
    return roots;
}

void DrawGizmos(SDL_Renderer* renderer, int width, int height, const DrawOptions& options) {
    if (!options.gizmos) return;
    // Declared before the canvas, which keeps a bare pointer to it and so must not outlive it.
    std::optional<SceneView> view;
    if (const Camera* camera = Camera::main()) view.emplace(*camera, width, height);
    GizmoCanvas canvas(renderer, view ? &*view : nullptr, width, height);
    for (const auto& [name, source] : Sources()) {
        // Each source starts from green, whatever colour the one before it left on the shared
        // canvas.
        canvas.SetColor({0.0f, 1.0f, 0.0f, 1.0f});
        // A source that throws a standard exception costs only the rest of its own shapes; the
        // loop goes on to the next one.
        try {
            source(canvas);
        } catch (const std::exception& e) {
            Log::Error("[Gizmos] the source '" + name + "' failed: " + e.what());
        }
    }
}

}  // namespace engine::render
