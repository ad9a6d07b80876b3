#pragma once
// Whether this run draws pictures of its scene. Off by default: a headless run
// that asks for no pictures does no drawing work and a camera rendering into a
// target only fills it with its clear colour. It turns on by itself with the
// first frame drawn through the scene pass (a window, pictures of a run).
namespace engine {
class Camera;
class RenderTexture;
}  // namespace engine

namespace engine::render {

void SetSceneDrawing(bool on);
bool SceneDrawingOn();

// Draws what the camera sees into the target with a software renderer of its
// own (Camera::Render while drawing is on).
void DrawCameraOffscreen(const Camera& camera, RenderTexture& target);

}  // namespace engine::render
