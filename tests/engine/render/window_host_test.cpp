// The window's events as the engine's input, on SDL's dummy video driver
// (asked for by name, so no display is needed): the left button is finger 0,
// Escape the back key, a resize the screen size, closing the window the quit.
#include <gtest/gtest.h>

#include <cstdlib>

#include <SDL.h>

#include "engine/application.h"
#include "engine/input.h"
#include "engine/render/window_host.h"
#include "engine/settings.h"
#include "support/engine_fixture.h"

namespace {

using engine::Input;
using engine::TouchPhase;
using engine::render::WindowHost;

class WindowEvents : public testing_support::EngineTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        engine::Screen::SetResolution(100, 50);
        std::string error;
        window_ = WindowHost::Open(100, 50, 2.0f, &error);
        ASSERT_NE(window_, nullptr) << error;
    }
    void TearDown() override {
        window_.reset();
        unsetenv("SDL_VIDEODRIVER");
        testing_support::EngineTest::TearDown();
    }
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static SDL_Event Button(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    // Hands the events over and runs the frame they take effect in.
    void Frame() {
        window_->PumpEvents();
        engine::Engine::Step(0.016f);
    }

    std::unique_ptr<WindowHost> window_;
};

TEST_F(WindowEvents, TheLeftButtonIsFingerZeroInScreenPoints) {
    Push(Button(SDL_MOUSEBUTTONDOWN, 20, 10));
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    // The window is twice the screen: pixel (20, 10) from the top is point (10.25, 44.75) from the bottom.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_NEAR(Input::GetTouch(0).position.x, 10.25f, 1e-4f);
    EXPECT_NEAR(Input::GetTouch(0).position.y, 44.75f, 1e-4f);

    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 60;
    move.motion.y = 10;
    Push(move);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_NEAR(Input::GetTouch(0).position.x, 30.25f, 1e-4f);

    Push(Button(SDL_MOUSEBUTTONUP, 60, 10));
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);

    // Moving with no button held is no touch.
    Push(move);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(WindowEvents, EscapeIsTheBackKeyAResizeTheScreenAndClosingQuits) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    Push(key);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(engine::KeyCode::Escape));
    key.type = SDL_KEYUP;
    Push(key);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(engine::KeyCode::Escape));

    SDL_Event resize{};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resize.window.data1 = 300;
    resize.window.data2 = 120;
    Push(resize);
    window_->PumpEvents();
    EXPECT_EQ(engine::Screen::width(), 150);  // window pixels over the scale
    EXPECT_EQ(engine::Screen::height(), 60);

    EXPECT_FALSE(engine::Application::isQuitting());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    window_->PumpEvents();
    EXPECT_TRUE(engine::Application::isQuitting());
}

}  // namespace
