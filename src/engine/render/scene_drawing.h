#pragma once
// Whether this run draws pictures of its scene. Off by default: a headless run
// that asks for no pictures does no drawing work and a camera rendering into a
// target only fills it with its clear colour. A run that shows a window or
// writes pictures turns it on before its first frame.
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
