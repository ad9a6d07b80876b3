#pragma once
// The scene pass: what the cameras see, drawn with SDL's renderer (a window's or
// the software renderer of an off-screen surface). Nothing here runs unless a
// run asks for pictures; headless steps never reach it.
struct SDL_Renderer;

namespace engine::render {

struct DrawOptions {
    bool gizmos = false;
};

// 3D scene through every enabled camera that draws to the screen, in camera depth order,
// onto the renderer's current target of width x height pixels.
void DrawSceneCameras(SDL_Renderer* renderer, int width, int height, const DrawOptions& options);
// Every enabled camera with a target texture renders into its RenderTexture.
void RenderCameraTargets(SDL_Renderer* renderer, const DrawOptions& options);
// Gizmos drawn last, over the UI, when options.gizmos is set.
void DrawGizmos(SDL_Renderer* renderer, int width, int height, const DrawOptions& options);

}  // namespace engine::render
