/*
 * Shows finished frames in a desktop window and feeds the window's input to the engine. Open
 * either returns a host with a working renderer or sets the error text and returns null. Show
 * copies a frame into a streaming texture and stretches it over the window, while PumpEvents turns
 * the left mouse button into finger 0, Escape into key presses and resizes into a new screen
 * resolution. scale_ links the two sizes: window pixels are screen points times scale_.
 */
#include "engine/render/window_host.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <SDL.h>

#include "engine/application.h"
#include "engine/events/scripted_touches.h"
#include "engine/input.h"
#include "engine/settings.h"

namespace engine::render {

std::unique_ptr<WindowHost> WindowHost::Open(int width, int height, float scale, std::string* error) {
    // SDL falls back to drivers that show nothing (offscreen); only one asked for by name is taken.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!asked && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        *error = "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *error = std::string("no display to open a window on (") + SDL_GetError() + ")";
        return nullptr;
    }
    // Copied into a string because SDL's own name for the driver is not to be relied on after the
    // subsystem quits, and the message below still needs it.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!asked && (driver == "offscreen" || driver == "dummy")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        *error = "no display to open a window on (only SDL's " + driver + " driver is there)";
        return nullptr;
    }
    // From here on the host's destructor balances the SDL_InitSubSystem call, also on the failing
    // return below.
    std::unique_ptr<WindowHost> host(new WindowHost());
    host->scale_ = scale > 0 ? scale : 1.0f;
    // A 1080 x 1920 screen at scale 0.5 opens as 540 x 960; at least one pixel is kept each way.
    const int w = std::max(1, int(std::lround(float(width) * host->scale_)));
    const int h = std::max(1, int(std::lround(float(height) * host->scale_)));
    host->window_ = SDL_CreateWindow("Salvo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (host->window_) host->renderer_ = SDL_CreateRenderer(host->window_, -1, 0);
    // If SDL's default choice of renderer fails, the software one is tried before giving up.
    if (host->window_ && !host->renderer_)
        host->renderer_ = SDL_CreateRenderer(host->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!host->renderer_) {
        *error = std::string("cannot open a window (") + SDL_GetError() + ")";
        return nullptr;
    }
    return host;
}

WindowHost::~WindowHost() {
    // Children go before their parents: the texture belongs to the renderer, the renderer to the
    // window, and the window to the video subsystem.
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowHost::Show(SDL_Surface* frame) {
    if (!frame) return;
    if (!texture_ || textureW_ != frame->w || textureH_ != frame->h) {
        if (texture_) SDL_DestroyTexture(texture_);
        // SDL reads this hint when a texture is created, so it has to be set before the call
        // below.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // whole-pixel scaling: the window shows the frame's pixels
        texture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, frame->w, frame->h);
        textureW_ = frame->w;
        textureH_ = frame->h;
    }
    if (!texture_) return;
    // The surface's own pitch is passed because its rows may be padded. The pixels are taken as
    // RGBA32 without conversion, so frames must come in that format.
    SDL_UpdateTexture(texture_, nullptr, frame->pixels, frame->pitch);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

void WindowHost::PumpEvents() {
    // Window pixels to screen points: from the lower-left corner, at the screen's size.
    const auto point = [this](int x, int y) {
        int w = 1, h = 1;
        SDL_GetWindowSize(window_, &w, &h);
        const float sx = float(Screen::width()) / float(std::max(1, w));
        const float sy = float(Screen::height()) / float(std::max(1, h));
        // The half pixel aims at the pixel's centre, and y is turned over. In a 540 x 960 window
        // for a 1080 x 1920 screen, the top-left pixel (0, 0) becomes (1, 1919).
        return glm::vec2((float(x) + 0.5f) * sx, float(Screen::height()) - (float(y) + 0.5f) * sy);
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                // Closing the last window makes SDL send SDL_QUIT as well as the close event, so
                // both places check before calling Quit.
                if (!Application::isQuitting()) Application::Quit();
                break;
            case SDL_KEYDOWN:
                // A held key sends repeated key-down events; only the first counts as a press.
                if (e.key.keysym.sym == SDLK_ESCAPE && !e.key.repeat) Input::PressKey(KeyCode::Escape);
                break;
            case SDL_KEYUP:
                if (e.key.keysym.sym == SDLK_ESCAPE) Input::ReleaseKey(KeyCode::Escape);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    ScriptedTouches::Down(0, point(e.button.x, e.button.y));
                    fingerDown_ = true;
                }
                break;
            case SDL_MOUSEMOTION:
                // Motion without a held button is ignored, since a finger has no position until it
                // touches.
                if (fingerDown_) ScriptedTouches::Move(0, point(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                // A release counts only after a press seen here, so every Up follows a Down.
                if (e.button.button == SDL_BUTTON_LEFT && fingerDown_) {
                    ScriptedTouches::Up(0, point(e.button.x, e.button.y));
                    fingerDown_ = false;
                }
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // Undoes the scaling done in Open: at scale 0.5, a window 540 wide gives a
                    // screen 1080 wide.
                    const int w = std::max(1, int(std::lround(float(e.window.data1) / scale_)));
                    const int h = std::max(1, int(std::lround(float(e.window.data2) / scale_)));
                    // Skipped when rounding leads back to the current size, so the resolution is
                    // set only for a real change.
                    if (w != Screen::width() || h != Screen::height()) Screen::SetResolution(w, h);
                } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    if (!Application::isQuitting()) Application::Quit();
                }
                break;
            default: break;
        }
    }
}

}  // namespace engine::render
