#pragma once
// Keyboard and touch input. Nothing reads a device here: the host or a test
// injects events, which take effect at the start of the next frame.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class KeyCode : int32_t {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,  // the Android back key
    Space = 32,
    Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127,
    UpArrow = 273, DownArrow = 274, RightArrow = 275, LeftArrow = 276,
    F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Mouse0 = 323, Mouse1 = 324, Mouse2 = 325,
    Menu = 319,
};

enum class TouchPhase : int32_t { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int32_t fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

class Input final {
public:
    static bool GetKey(KeyCode key);
    // True during the one frame in which the key went down / up.
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKeyDown();

    // Injection: the key goes down / up at the start of the next frame.
    static void PressKey(KeyCode key);
    static void ReleaseKey(KeyCode key);
    // Down in the next frame, up in the one after.
    static void TapKey(KeyCode key);

    // Touches of the current frame, as injected for the next one.
    static int32_t touchCount();
    static Touch GetTouch(int32_t index);
    static void SetTouches(std::vector<Touch> touches);
    // Buttons 0..2; any other number (scripts pass any) is a button never held.
    static bool GetMouseButton(int32_t button) { return IsMouseButton(button) && GetKey(MouseKey(button)); }
    static bool GetMouseButtonDown(int32_t button) { return IsMouseButton(button) && GetKeyDown(MouseKey(button)); }
    static bool GetMouseButtonUp(int32_t button) { return IsMouseButton(button) && GetKeyUp(MouseKey(button)); }
    static constexpr bool IsMouseButton(int32_t button) {
        return button >= 0 && button <= int32_t(KeyCode::Mouse2) - int32_t(KeyCode::Mouse0);
    }
    static constexpr KeyCode MouseKey(int32_t button) { return KeyCode(int32_t(KeyCode::Mouse0) + button); }
    static glm::vec2 mousePosition();
    static void SetMousePosition(glm::vec2 position);
    // Engine: applies the injected events for the frame that begins.
    static void BeginFrame();
};

}  // namespace engine
