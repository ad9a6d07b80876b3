// The debug panel's option page with a provider of its own: building the page,
// values kept in range, stepping, refusals.
#include "engine/debug_panel.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "support/engine_fixture.h"
#include "support/test_env.h"

namespace {

using engine::DebugPanel;

class DebugPanelTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        DebugPanel::SetOptionProvider([this] {
            ++builds_;
            auto change = [this](const std::string& v) {
                changes_.push_back(v);
                return v != "13";  // the provider may refuse a value
            };
            return std::vector<DebugPanel::Option>{
                {"Net", "Latency", DebugPanel::Kind::Int, "100", 0, 500, 50, change},
                {"Net", "Loss", DebugPanel::Kind::Float, "0.5", 0, 1, 0.25, change},
                {"Net", "Host", DebugPanel::Kind::String, "a", 0, 0, 0, change},
                {"Net", "Free", DebugPanel::Kind::Double, "1", 0, 0, 0, change},
            };
        });
    }
    void TearDown() override {
        DebugPanel::SetOptionProvider({});
        EngineTest::TearDown();
    }
    int builds_ = 0;
    std::vector<std::string> changes_;
    testing_support::LogCapture log_;
};

struct SetCase {
    const char* name;
    const char* text;
    bool accepted;
    const char* shown;
};

TEST_F(DebugPanelTest, ValuesAreParsedAndKeptInTheirRange) {
    ASSERT_EQ(DebugPanel::BuildOptionPage(), 4);
    // The rows run in order on one page, and a refused row shows what the row before it left:
    // "4.5" is no integer, so Latency stays at 42. Values out of range are accepted but clamped,
    // as 900 becomes 500.
    const SetCase cases[] = {
        {"Latency", "250", true, "250"},   {"Latency", "900", true, "500"},  {"Latency", "-3", true, "0"},
        {"Latency", " 42 ", true, "42"},   {"Latency", "4.5", false, "42"},  {"Latency", "13", false, "42"},
        {"Loss", "0.75", true, "0.75"},    {"Loss", "2", true, "1"},         {"Loss", "abc", false, "1"},
        {"Free", "-1e6", true, "-1000000"}, {"Host", "b c", true, "b c"},
    };
    for (const SetCase& c : cases) {
        EXPECT_EQ(DebugPanel::SetValue("Net", c.name, c.text), c.accepted) << c.name << " " << c.text;
        EXPECT_EQ(DebugPanel::Find("Net", c.name)->value, c.shown) << c.name << " " << c.text;
    }
    // Steps count from the current value and do not snap to multiples of the step: 42 + 3 * 50 =
    // 192.
    EXPECT_TRUE(DebugPanel::Step("Net", "Latency", 3));
    EXPECT_EQ(DebugPanel::Find("Net", "Latency")->value, "192");
    // 1 - 9 * 0.25 would be -1.25. The step succeeds and stops at the minimum of 0.
    EXPECT_TRUE(DebugPanel::Step("Net", "Loss", -9));
    EXPECT_EQ(DebugPanel::Find("Net", "Loss")->value, "0");
    // A string option has no step to take.
    EXPECT_FALSE(DebugPanel::Step("Net", "Host", 1));
}

TEST_F(DebugPanelTest, PageIsBuiltAnewAndEmptiedByReset) {
    DebugPanel::BuildOptionPage();
    DebugPanel::SetValue("Net", "Latency", "300");
    EXPECT_EQ(DebugPanel::BuildOptionPage(), 4);
    EXPECT_EQ(builds_, 2);
    EXPECT_EQ(DebugPanel::Find("Net", "Latency")->value, "100") << "the provider's values, not the old page's";
    // Reset drops the built options but not the provider, so a page could be built again
    // afterwards.
    engine::Engine::Reset();
    EXPECT_TRUE(DebugPanel::options().empty());
    EXPECT_TRUE(DebugPanel::HasOptionProvider());
    // With an empty provider the page has no options, so setting a value fails and logs the group
    // and name that were asked for.
    DebugPanel::SetOptionProvider({});
    EXPECT_EQ(DebugPanel::BuildOptionPage(), 0);
    EXPECT_FALSE(DebugPanel::SetValue("Net", "Latency", "1"));
    EXPECT_TRUE(log_.Contains("[DebugPanel] no option Net/Latency"));
}

}  // namespace
