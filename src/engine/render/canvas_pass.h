#pragma once
// The UI pass: every active root canvas in sorting order, each tree depth-first
// in sibling order (later siblings over earlier ones). Images (simple, sliced,
// filled; sprites from their atlas, tint, alpha), raw images through their UV
// rectangle, text labels, RectMask2D clipping, CanvasGroup alpha, the handle of
// a scrollbar and a toggle's "Checkmark" shown while it is on.
namespace engine::render {

struct FrameResources;

// Draws onto the renderer's current target, whose size is the screen's
// (width x height pixels).
void DrawCanvases(FrameResources& resources, int width, int height);

}  // namespace engine::render
