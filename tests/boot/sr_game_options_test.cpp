// Script-filled debug options: typed entries from value text, the init
// function, and the debug panel changing entries from C++ and from scripts.
#include "boot/sr_game_options.h"

#include <gtest/gtest.h>

#include "engine/debug_panel.h"
#include "engine/engine.h"
#include "lua/lua_env.h"
#include "support/test_env.h"

namespace {

// Debug options travel from Lua to the panel and back in these tests. A script registers an init
// function; asking for the option list runs it, and its AddDebuggerOption calls turn value text
// into typed values. The debug panel builds its page from that list, and changes made there update
// the option record and call the script's callback. Tests therefore install the init function
// first, build the page next and only then change entries. The options and the engine are static
// state, so both are reset before and after each test.
class SRGameOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SRGameOptions::Clear();
        engine::Engine::Reset();
    }
    void TearDown() override {
        // Options go before the environment, since they hold callbacks into it. One test has
        // already disposed the environment by the time this runs, so Dispose has to accept a
        // second call.
        SRGameOptions::Clear();
        engine::Engine::Reset();
        env_.Dispose();
    }
    // Options of every kind; changes land in the global `seen`.
    void InstallInit() {
        // This only registers the function; no option exists until the list or the page is asked
        // for. The last three arguments are minimum, maximum and step. Lives is limited to 0..9,
        // while equal bounds, as for Speed, mean no limit. Gravity has no callback, and Win
        // reports how many arguments it was given.
        auto r = env_.DoString<bool>(R"(
            seen = {}
            local E = SRGameOptions.SRGameOptionsEnum
            SRGameOptions.initAddFunctions(function()
                SRGameOptions.AddDebuggerOption(E.Int, "Battle", "Lives", "7", function(v) seen[#seen + 1] = v end, 0, 9, 1)
                SRGameOptions.AddDebuggerOption(E.Float, "Battle", "Speed", "1.5", function(v) seen[#seen + 1] = v end, 0, 0, 0.5)
                SRGameOptions.AddDebuggerOption(E.Double, "Battle", "Gravity", "-9.81", nil, 0, 0, 0)
                SRGameOptions.AddDebuggerOption(E.Bool, "Cheats", "God", "tRuE", function(v) seen[#seen + 1] = v end, 0, 0, 0)
                SRGameOptions.AddDebuggerOption(E.String, "Cheats", "Map", "desert", function(v) seen[#seen + 1] = v end, 0, 0, 0)
                SRGameOptions.AddDebuggerOption(E.Function, "Cheats", "Win", "", function(...) seen[#seen + 1] = "won" .. select('#', ...) end, 0, 0, 0)
            end)
            return true
        )");
        // ASSERT_TRUE returns from the function it stands in, which is why this helper returns
        // void.
        ASSERT_TRUE(r.ok) << r.error;
    }
    std::string Seen() {
        // Each entry becomes "value:kind". Lua's math.type tells integers from floats and gives
        // nil for anything that is not a number, so 4 reads "4:integer" and false reads
        // "false:nil".
        return env_.DoString<std::string>("local t = {} for i, v in ipairs(seen) do t[i] = tostring(v) .. ':' .. (math.type(v) or 'nil') end return table.concat(t, ' ')").value;
    }
    lua::LuaEnv env_;
    testing_support::LogCapture log_;
};

struct ConvertCase {
    SRGameOptions::SRGameOptionsEnum type;
    const char* text;
    SRGameOptions::Value expected;
};

TEST_F(SRGameOptionsTest, ValueTextConvertsByType) {
    using E = SRGameOptions::SRGameOptionsEnum;
    // Comparing two values also compares the type they hold, so a double 0.25 would not equal the
    // expected float. Spaces around a number are ignored, but those in a string are kept.
    const ConvertCase cases[] = {
        {E::Int, "7", int32_t{7}},           {E::Int, " -12 ", int32_t{-12}},    {E::Int, "+3", int32_t{3}},
        {E::Float, "0.25", 0.25f},           {E::Double, "1e-3", 0.001},         {E::Bool, "True", true},
        {E::Bool, "FALSE", false},           {E::String, " as is ", std::string(" as is ")},
        {E::Function, "ignored", std::monostate{}},
    };
    for (const ConvertCase& c : cases) EXPECT_EQ(SRGameOptions::Convert(c.type, c.text), c.expected) << c.text;
    // The expected field is unused here. 2147483648 is one more than an int32_t can hold, and 1e99
    // is too large for a float though a double could hold it. A decimal comma is refused as well.
    const ConvertCase bad[] = {
        {E::Int, "seven", {}}, {E::Int, "7.5", {}}, {E::Int, "", {}}, {E::Int, "2147483648", {}},
        {E::Float, "1,5", {}}, {E::Float, "1e99", {}}, {E::Double, "nan", {}}, {E::Bool, "yes", {}},
    };
    for (const ConvertCase& c : bad) EXPECT_THROW(SRGameOptions::Convert(c.type, c.text), std::invalid_argument) << c.text;
}

TEST_F(SRGameOptionsTest, ScriptsFillTheListThroughTheInitFunction) {
    EXPECT_TRUE(env_.DoString<bool>("return #SRGameOptions.GetSRGameOptionList() == 0").value)
        << "no init function: an empty list";
    InstallInit();
    // The list is fetched twice on purpose. Each fetch empties it and runs the init function
    // again, so the second has 6 entries, not 12.
    auto r = env_.DoString<std::string>(R"(
        local list = SRGameOptions.GetSRGameOptionList()
        local again = SRGameOptions.GetSRGameOptionList()  -- emptied and refilled, not doubled
        local t = {}
        for i, o in ipairs(again) do
            t[i] = o.category .. "/" .. o.name .. "=" .. tostring(o.value) .. ":" .. (math.type(o.value) or type(o.value)) .. "#" .. o.typeEnum
        end
        return #list .. " " .. table.concat(t, " ")
    )");
    ASSERT_TRUE(r.ok) << r.error;
    // Entries keep the order in which they were added. The number after # is the enum value, so
    // Float is 0 and Int is 2. A function entry carries no value and reads as nil.
    EXPECT_EQ(r.value,
              "6 Battle/Lives=7:integer#2 Battle/Speed=1.5:float#0 Battle/Gravity=-9.81:float#1 "
              "Cheats/God=true:boolean#4 Cheats/Map=desert:string#3 Cheats/Win=nil:nil#5");
    // Clearing the list keeps the init function, so the options could be filled in again; Clear
    // drops both.
    SRGameOptions::ClearSRGameOptionList();
    EXPECT_TRUE(SRGameOptions::options().empty());
    EXPECT_TRUE(SRGameOptions::hasInitFunc());
    SRGameOptions::Clear();
    EXPECT_FALSE(SRGameOptions::hasInitFunc());
    EXPECT_TRUE(SRGameOptions::GetSRGameOptionList().empty());
}

TEST_F(SRGameOptionsTest, TextThatDoesNotConvertIsAnErrorInTheCallingScript) {
    // The failed conversion surfaces as a Lua error, which pcall can catch, instead of leaving the
    // script call as a C++ exception.
    auto r = env_.DoString<std::string>(R"(
        local ok, err = pcall(SRGameOptions.AddDebuggerOption, SRGameOptions.SRGameOptionsEnum.Int, "A", "B", "abc", nil, 0, 0, 0)
        return tostring(ok) .. " " .. tostring(err) .. " " .. #SRGameOptions.GetSRGameOptionList()
    )");
    ASSERT_TRUE(r.ok) << r.error;
    // The parts are searched for separately, so the test does not depend on what else the error
    // text contains.
    EXPECT_NE(r.value.find("false"), std::string::npos) << r.value;
    EXPECT_NE(r.value.find("'abc' is not a Int value"), std::string::npos) << r.value;
}

TEST_F(SRGameOptionsTest, PanelListsTheOptionsAndChangesCallBackIntoLua) {
    InstallInit();
    ASSERT_EQ(engine::DebugPanel::BuildOptionPage(), 6);
    const auto* lives = engine::DebugPanel::Find("Battle", "Lives");
    ASSERT_NE(lives, nullptr);
    EXPECT_EQ(lives->kind, engine::DebugPanel::Kind::Int);
    EXPECT_EQ(lives->value, "7");
    // The script wrote "tRuE"; the panel shows the converted value, not the original text.
    EXPECT_EQ(engine::DebugPanel::Find("Cheats", "God")->value, "True");

    EXPECT_TRUE(engine::DebugPanel::SetValue("Battle", "Lives", "4"));
    // A number out of range is accepted and pulled to the nearest bound, so the callback receives
    // 9, not 12.
    EXPECT_TRUE(engine::DebugPanel::SetValue("Battle", "Lives", "12"));  // kept within 0..9
    EXPECT_TRUE(engine::DebugPanel::Step("Battle", "Speed", 2));        // 1.5 + 2 * 0.5
    EXPECT_TRUE(engine::DebugPanel::SetValue("Cheats", "God", "false"));
    EXPECT_TRUE(engine::DebugPanel::SetValue("Cheats", "Map", "snow"));
    EXPECT_TRUE(engine::DebugPanel::Invoke("Cheats", "Win"));
    // Six accepted changes give six calls, in order and with the adjusted values. Win is called
    // without arguments, hence "won0".
    EXPECT_EQ(Seen(), "4:integer 9:integer 2.5:float false:nil snow:nil won0:nil");
    EXPECT_EQ(engine::DebugPanel::Find("Battle", "Lives")->value, "9");
    // Lives was added first, so it is record 0.
    EXPECT_EQ(std::get<int32_t>(SRGameOptions::options()[0].value), 9) << "the record follows the panel";

    // Refusals keep the shown value and call nothing.
    EXPECT_FALSE(engine::DebugPanel::SetValue("Battle", "Lives", "many"));
    EXPECT_FALSE(engine::DebugPanel::SetValue("Cheats", "God", "maybe"));
    EXPECT_FALSE(engine::DebugPanel::SetValue("Cheats", "Win", "1"));
    EXPECT_FALSE(engine::DebugPanel::Invoke("Battle", "Lives"));
    EXPECT_FALSE(engine::DebugPanel::SetValue("Battle", "Nope", "1"));
    EXPECT_EQ(engine::DebugPanel::Find("Battle", "Lives")->value, "9");
    // One error for each of the five refusals, which also means that the accepted changes before
    // them logged none.
    EXPECT_EQ(log_.Errors().size(), 5u);
    EXPECT_EQ(Seen(), "4:integer 9:integer 2.5:float false:nil snow:nil won0:nil");
}

TEST_F(SRGameOptionsTest, ScriptsDriveThePanel) {
    InstallInit();
    // The same panel calls made from Lua. Names come back as "category/name" in page order, and
    // asking for an unknown entry gives nil instead of raising an error.
    auto r = env_.DoString<std::string>(R"(
        local n = DebugPanel.BuildOptionPage()
        local names = table.concat(DebugPanel.GetOptionNames(), ",")
        DebugPanel.SetValue("Battle", "Speed", "3.25")
        DebugPanel.Invoke("Cheats", "Win")
        return n .. " " .. names .. " " .. DebugPanel.GetValue("Battle", "Speed") .. " " .. tostring(DebugPanel.GetValue("No", "Such"))
    )");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, "6 Battle/Lives,Battle/Speed,Battle/Gravity,Cheats/God,Cheats/Map,Cheats/Win 3.25 nil");
    EXPECT_EQ(Seen(), "3.25:float won0:nil");
}

TEST_F(SRGameOptionsTest, CallbackThatRebuildsThePageLeavesItWhole) {
    // The callback rebuilds the page while SetValue is still handling the entry, so that entry may
    // be replaced in the middle of the call.
    auto r = env_.DoString<bool>(R"(
        local E = SRGameOptions.SRGameOptionsEnum
        SRGameOptions.initAddFunctions(function()
            SRGameOptions.AddDebuggerOption(E.Int, "A", "N", "1", function(v) DebugPanel.BuildOptionPage() end, 0, 0, 0)
        end)
        return true
    )");
    ASSERT_TRUE(r.ok) << r.error;
    engine::DebugPanel::BuildOptionPage();
    EXPECT_TRUE(engine::DebugPanel::SetValue("A", "N", "5"));
    ASSERT_NE(engine::DebugPanel::Find("A", "N"), nullptr);
    // The rebuild adds the option with "1" again, yet the new value must be what the page shows.
    EXPECT_EQ(engine::DebugPanel::Find("A", "N")->value, "5");
}

TEST_F(SRGameOptionsTest, OptionsOutlivingTheirLuaEnvironmentCallNothing) {
    InstallInit();
    ASSERT_EQ(engine::DebugPanel::BuildOptionPage(), 6);
    // The page and its entries remain, but the Lua functions behind them can no longer be called.
    env_.Dispose();  // a restart disposes the environment before the host clears the options
    // The change is still accepted; the missing callback is passed over without an error.
    EXPECT_TRUE(engine::DebugPanel::SetValue("Battle", "Lives", "3"));
    EXPECT_TRUE(engine::DebugPanel::Invoke("Cheats", "Win"));
    EXPECT_EQ(engine::DebugPanel::BuildOptionPage(), 0) << "the init function is gone with its environment";
    EXPECT_TRUE(log_.Errors().empty());
}

TEST_F(SRGameOptionsTest, FailingCallbackIsLoggedAndTheChangeStands) {
    auto r = env_.DoString<bool>(R"(
        SRGameOptions.initAddFunctions(function()
            SRGameOptions.AddDebuggerOption(SRGameOptions.SRGameOptionsEnum.Float, "A", "F", "1", function(v) error("boom") end, 0, 0, 0)
        end)
        return true
    )");
    ASSERT_TRUE(r.ok) << r.error;
    engine::DebugPanel::BuildOptionPage();
    // The callback raises an error, but SetValue reports success and keeps 2.5. The failure
    // reaches the log once and does not undo the change.
    EXPECT_TRUE(engine::DebugPanel::SetValue("A", "F", "2.5"));
    EXPECT_EQ(engine::DebugPanel::Find("A", "F")->value, "2.5");
    EXPECT_EQ(log_.Errors().size(), 1u);
    EXPECT_TRUE(log_.Contains("boom"));
}

}  // namespace
