#pragma once
// A scripted touch source for tests and headless runs: touches with times, or
// immediate calls (from Lua or a test). Each frame, before input is read, the
// touches that are due become the frame's touches (Input::SetTouches); a held
// finger reports Stationary. A finger changes phase at most once per frame, so
// a down and an up due in the same frame reach the event system one frame apart.
// While no scripted finger is down and nothing is queued, Input is left alone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input.h"

namespace engine {

struct ScriptedTouch {
    float time = 0.0f;  // seconds of unscaled time after the list was queued
    int32_t fingerId = 0;
    TouchPhase phase = TouchPhase::Began;  // Began, Moved, Ended or Canceled
    glm::vec2 position{0.0f};              // screen pixels from the lower-left corner
};

class ScriptedTouches final {
public:
    // Bounds of a touch list read from JSON.
    static constexpr size_t kMaxTextBytes = 1 << 20;
    static constexpr size_t kMaxTouches = 10000;
    static constexpr float kMaxTime = 86400.0f;

    // Queues the touches, timed from now. Stationary entries are refused (one
    // error line each); the rest are kept.
    static void Queue(const std::vector<ScriptedTouch>& touches);
    // Immediate touches, taking effect in the next frame.
    static void Down(int32_t fingerId, const glm::vec2& position);
    static void Move(int32_t fingerId, const glm::vec2& position);
    static void Up(int32_t fingerId, const glm::vec2& position);
    static void Up(int32_t fingerId);  // where the finger is

    // A JSON list: [{"time": 0.5, "finger": 0, "phase": "down", "x": 10, "y": 20}, ...]
    // with phases "down", "move", "up", "cancel" ("finger" defaults to 0). Null
    // with `error` set when the text is not such a list or passes the bounds.
    static std::optional<std::vector<ScriptedTouch>> Parse(std::string_view json, std::string* error = nullptr);
    // Reads, parses and queues a file; false with one error line on failure (nothing queued).
    static bool QueueFile(const std::string& path);

    // Touches queued and not yet delivered.
    static int32_t pending();
    // Fingers down now.
    static int32_t fingersDown();

    // Engine: sets the touches of the frame that begins.
    static void Advance();
};

}  // namespace engine
