#pragma once
// Gizmos: wire shapes over the finished picture, drawn only when a run asks
// for them (`--gizmos`), for looking at what a game holds when something looks
// wrong. The engine draws its own (colliders); floors above it add theirs with
// AddGizmoSource from their Register(), so the engine never includes them.
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

struct SDL_Renderer;

namespace engine {
class GameObject;
}

namespace engine::render {

class SceneView;

// What a gizmo source draws on: world shapes through the main camera's view,
// screen rectangles in screen pixels from the lower-left corner (as RectTransform
// corners and pointer positions are).
class GizmoCanvas {
public:
    GizmoCanvas(SDL_Renderer* renderer, const SceneView* view, int width, int height)
        : renderer_(renderer), view_(view), width_(width), height_(height) {}

    void SetColor(const glm::vec4& rgba) { color_ = rgba; }
    void Line(const glm::vec3& a, const glm::vec3& b);
    void Polyline(const std::vector<glm::vec3>& points, bool closed = false);
    void WireBox(const glm::vec3& center, const glm::vec3& size, const glm::quat& rotation = {1, 0, 0, 0});
    // Three circles on the axes' planes.
    void WireSphere(const glm::vec3& center, float radius);
    void Circle(const glm::vec3& center, const glm::vec3& axisA, const glm::vec3& axisB, float radius);
    void ScreenRect(const glm::vec2& min, const glm::vec2& max);
    void ScreenLine(const glm::vec2& a, const glm::vec2& b);
    // Without a camera only screen shapes are drawn.
    bool hasView() const { return view_ != nullptr; }

private:
    void Apply();
    SDL_Renderer* renderer_;
    const SceneView* view_;
    int width_, height_;
    glm::vec4 color_{0.0f, 1.0f, 0.0f, 1.0f};
};

using GizmoSource = std::function<void(GizmoCanvas&)>;
// Adds (or with the same name replaces) a source; they draw in the order first
// added. An empty source takes the name out.
void AddGizmoSource(const std::string& name, GizmoSource source);
std::vector<std::string> GizmoSourceNames();

// The root objects of every loaded scene and of the persistent one, for sources
// that look for their components.
std::vector<GameObject*> SceneRoots();

}  // namespace engine::render
