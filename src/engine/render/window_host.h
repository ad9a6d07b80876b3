#pragma once
// A desktop window showing the composed frames, scaled by `scale` (tall phone
// screens on a desktop monitor). Its events become the engine's input: the
// left mouse button is finger 0 (down, drag, up through the scripted touch
// source and so the pointer events), Escape is the Android back key, closing
// the window quits the application, and a resize changes the screen size.
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace engine::render {

class WindowHost final {
public:
    // Null with `error` set when there is no display or no window could open.
    static std::unique_ptr<WindowHost> Open(int width, int height, float scale, std::string* error);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Shows the frame (RGBA, the screen's size) stretched over the window.
    void Show(SDL_Surface* frame);
    // Hands the events since the last call to the engine.
    void PumpEvents();
    float scale() const { return scale_; }

private:
    WindowHost() = default;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureW_ = 0, textureH_ = 0;
    float scale_ = 1.0f;
    bool fingerDown_ = false;
};

}  // namespace engine::render
