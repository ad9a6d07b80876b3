// Touch lists read from JSON: what is accepted, and damaged lists refused with
// a clear reason instead of a crash.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/events/scripted_touches.h"
#include "engine/input.h"

namespace {

using engine::ScriptedTouches;

TEST(ScriptedTouchesParse, ReadsAValidList) {
    // The first and last entries leave out "finger", so a list without it must still parse. The
    // checks below look at the second entry, which sets a finger and fractional numbers, and at
    // how phase words map to enum values.
    const auto touches = ScriptedTouches::Parse(R"([
        {"time": 0, "phase": "down", "x": 1, "y": 2},
        {"time": 0.5, "finger": 2, "phase": "move", "x": 3.5, "y": 4},
        {"time": 1, "finger": 2, "phase": "cancel", "x": 3.5, "y": 4},
        {"time": 2, "phase": "up", "x": 1, "y": 2}])");
    ASSERT_TRUE(touches);
    ASSERT_EQ(touches->size(), 4u);
    EXPECT_EQ((*touches)[1].fingerId, 2);
    EXPECT_EQ((*touches)[1].phase, engine::TouchPhase::Moved);
    EXPECT_EQ((*touches)[1].position, glm::vec2(3.5f, 4));
    EXPECT_EQ((*touches)[2].phase, engine::TouchPhase::Canceled);
    EXPECT_FLOAT_EQ((*touches)[3].time, 2.0f);
}

// One damaged list: the name becomes the suffix of the generated test, so it must be unique and
// alphanumeric. The JSON is an owning string because some cases build their text at run time.
struct BadList {
    const char* name;
    std::string json;
    const char* reason;
};

class ScriptedTouchesBadList : public ::testing::TestWithParam<BadList> {};

TEST_P(ScriptedTouchesBadList, IsRefusedWithItsReason) {
    std::string error;
    EXPECT_FALSE(ScriptedTouches::Parse(GetParam().json, &error));
    // The reason is matched as a substring, so the message may say more around it. On a mismatch
    // the whole message is printed.
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

std::string Repeat(const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

// Three cases probe limits. DeepNesting opens 200000 arrays, and its first element is an array,
// hence the "not an object" reason. TooMany joins 10000 entries, each with its comma, and a last
// one without, which makes 10001 and stays valid JSON. TooLarge puts kMaxTextBytes spaces between
// two brackets, two bytes over the limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptedTouchesBadList,
    ::testing::Values(
        BadList{"NotJson", "[{", "not valid JSON"},
        BadList{"NotAList", R"({"time": 0})", "not a JSON array"},
        BadList{"NotAnObject", "[1]", "touch 0 is not an object"},
        BadList{"NoTime", R"([{"phase": "down", "x": 1, "y": 1}])", "no \"time\""},
        BadList{"NestedCoordinate", R"([{"time": 0, "phase": "down", "x": [1], "y": 1}])", "\"x\" is not a finite"},
        BadList{"NegativeTime", R"([{"time": -1, "phase": "down", "x": 1, "y": 1}])", "time out of range"},
        BadList{"BadPhase", R"([{"time": 0, "phase": "hover", "x": 1, "y": 1}])", "phase must be"},
        BadList{"FractionalFinger", R"([{"time": 0, "finger": 1.5, "phase": "up", "x": 1, "y": 1}])", "finger must"},
        BadList{"DeepNesting", Repeat("[", 200000) + Repeat("]", 200000), "touch 0 is not an object"},
        BadList{"TooMany", "[" + Repeat(R"({"time":0,"phase":"down","x":0,"y":0},)", 10000) +
                               R"({"time":0,"phase":"down","x":0,"y":0}])",
                "more than 10000"},
        BadList{"TooLarge", "[" + std::string(ScriptedTouches::kMaxTextBytes, ' ') + "]", "larger than 1 MiB"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptedTouchesPlay, HeldFingersAreStationaryAndLiftedOnesLeave) {
    // There is no fixture here, so the test resets the engine itself at both ends. Finger 1 is
    // never lifted and would otherwise still be held afterwards.
    engine::Engine::Reset();
    ScriptedTouches::Queue({{0.0f, 0, engine::TouchPhase::Began, {5, 5}},
                            {0.0f, 1, engine::TouchPhase::Began, {9, 9}},
                            {0.15f, 1, engine::TouchPhase::Moved, {12, 9}},
                            {0.25f, 0, engine::TouchPhase::Ended, {5, 5}}});
    engine::Engine::Step(0.1f);
    ASSERT_EQ(engine::Input::touchCount(), 2);
    EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Began);
    // This frame covers 0.1 to 0.2 s. The move at 0.15 belongs to finger 1, while finger 0 has no
    // event and turns stationary.
    engine::Engine::Step(0.1f);
    EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Stationary);
    EXPECT_EQ(engine::Input::GetTouch(1).phase, engine::TouchPhase::Moved);
    EXPECT_EQ(engine::Input::GetTouch(1).deltaPosition, glm::vec2(3, 0));
    // The lift at 0.25 s falls in this frame. An ended touch is still listed for that one frame.
    engine::Engine::Step(0.1f);
    EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Ended);
    engine::Engine::Step(0.1f);
    ASSERT_EQ(engine::Input::touchCount(), 1);
    // With finger 0 gone, index 0 holds finger 1: the argument of GetTouch is a position in the
    // list, not a finger id.
    EXPECT_EQ(engine::Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(ScriptedTouches::pending(), 0);
    engine::Engine::Reset();
}

}  // namespace
