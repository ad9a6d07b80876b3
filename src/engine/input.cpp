/*
 * Turns injected key, touch and mouse events into per-frame input state. Injectors write to queues
 * under the mutex, and BeginFrame moves them into the fields the queries read. Those queries take
 * no lock, since BeginFrame alone changes what they read.
 */
#include "engine/input.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "engine/services.h"

namespace engine {
namespace {
struct KeyEvent {
    KeyCode key;
    bool down;
};
struct State {
    std::mutex mutex;  // injection may come from a host thread once the frame loop built the state
    std::vector<KeyEvent> injected;
    std::vector<KeyCode> held, down, up;
    std::vector<Touch> touches, nextTouches;
    bool touchesInjected = false;
    glm::vec2 mouse{0.0f}, nextMouse{0.0f};
    std::vector<KeyCode> tapRelease;  // keys tapped last frame, released this one
};
State& S() { return Services::Current().Get<State>(); }
bool Has(const std::vector<KeyCode>& v, KeyCode k) { return std::find(v.begin(), v.end(), k) != v.end(); }
}  // namespace

bool Input::GetKey(KeyCode key) { return Has(S().held, key); }
bool Input::GetKeyDown(KeyCode key) { return Has(S().down, key); }
bool Input::GetKeyUp(KeyCode key) { return Has(S().up, key); }
bool Input::anyKeyDown() { return !S().down.empty(); }

void Input::PressKey(KeyCode key) {
    std::lock_guard lock(S().mutex);
    S().injected.push_back({key, true});
}

void Input::ReleaseKey(KeyCode key) {
    std::lock_guard lock(S().mutex);
    S().injected.push_back({key, false});
}

// For a key that is up, the first BeginFrame finds it not held, keeps the release entry and
// applies the press; the second finds it held and releases it.
void Input::TapKey(KeyCode key) {
    std::lock_guard lock(S().mutex);
    S().injected.push_back({key, true});
    S().tapRelease.push_back(key);
}

int32_t Input::touchCount() { return static_cast<int32_t>(S().touches.size()); }

Touch Input::GetTouch(int32_t index) {
    auto& t = S().touches;
    return index >= 0 && index < static_cast<int32_t>(t.size()) ? t[static_cast<size_t>(index)] : Touch{};
}

void Input::SetTouches(std::vector<Touch> touches) {
    std::lock_guard lock(S().mutex);
    S().nextTouches = std::move(touches);
    S().touchesInjected = true;
}

glm::vec2 Input::mousePosition() { return S().mouse; }

void Input::SetMousePosition(glm::vec2 position) {
    std::lock_guard lock(S().mutex);
    S().nextMouse = position;
}

void Input::BeginFrame() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.down.clear();
    s.up.clear();
    // Taps of the last frame end now, before this frame's events.
    std::vector<KeyCode> releasing;
    std::erase_if(s.tapRelease, [&](KeyCode k) {
        if (!Has(s.held, k)) return false;  // not down yet: its press is still queued
        releasing.push_back(k);
        return true;
    });
    // `held` changes only after the scan, so two taps of one key queued together are both dropped
    // here, and neither entry lingers to cut short a later press.
    for (KeyCode k : releasing) {
        std::erase(s.held, k);
        s.up.push_back(k);
    }
    // Events apply in injection order. A press and release queued in the same frame leave the key
    // in both `down` and `up` but not in `held`; a repeated press of a held key adds nothing.
    for (const KeyEvent& e : s.injected) {
        if (e.down) {
            if (Has(s.held, e.key)) continue;
            s.held.push_back(e.key);
            s.down.push_back(e.key);
        } else if (Has(s.held, e.key)) {
            std::erase(s.held, e.key);
            s.up.push_back(e.key);
        }
    }
    s.injected.clear();
    // Without a new injection the old touches persist, so ending them takes a SetTouches call, for
    // instance with an empty list.
    if (s.touchesInjected) {
        s.touches = std::move(s.nextTouches);
        s.nextTouches.clear();
        s.touchesInjected = false;
    }
    s.mouse = s.nextMouse;
}

}  // namespace engine
