#pragma once
// What stands in for a picture that is missing: a magenta and black checker
// with a magenta frame, which no real picture looks like.
struct SDL_Renderer;
struct SDL_Rect;

namespace engine::render {

void DrawPlaceholder(SDL_Renderer* renderer, const SDL_Rect& rect, float alpha = 1.0f);

}  // namespace engine::render
