// Scripts call some operations by their historical spellings while the C++ is
// spelt right: the bindings must keep the script names, and only those.
#include <string>
#include <vector>

#include "boot_ui_fixture.h"
#include "core/game_host.h"
#include "lua/lua_env.h"
#include "manifest/xmanifest.h"

namespace boot_ui_test {
namespace {

struct ScriptName {
    std::string owner;     // a global class table, or "w" for a notice dialog instance
    std::string name;      // as scripts call it
    std::string type;      // what Lua's type() gives
    std::string cppName;   // the C++ spelling, which scripts must not see
};

const std::vector<ScriptName> kScriptNames = {
    {"PreBreakingWindow", "CloseBreakingWidnow", "function", "CloseBreakingWindow"},
    {"w", "ShowBreackingInfo", "function", "ShowBreakingInfo"},
    {"XLuaHelper", "TraveEnumToLuaTable", "function", "TraverseEnumToLuaTable"},
    {"XLuaHelper", "RegistOnAndroidBackKey", "function", "RegisterOnAndroidBackKey"},
    {"GHelper", "GameIndentify", "function", "GameIdentify"},
    {"PhoneHelper", "NeedRequestTrackinggAuthorization", "function", "NeedRequestTrackingAuthorization"},
    {"PhoneHelper", "RequestTrackinggAuthorization", "function", "RequestTrackingAuthorization"},
    {"Defines", "AssetBoundleSuffix", "string", "AssetBundleSuffix"},
    {"Defines", "SpriteAltasSourceImagePath", "string", "SpriteAtlasSourceImagePath"},
    {"Defines", "SpriteAltasPath", "string", "SpriteAtlasPath"},
};

using ScriptNamesTest = BootUiTest;

TEST_F(ScriptNamesTest, HistoricalSpellingsResolveAndTheCppSpellingsDoNot) {
    lua::LuaEnv env;
    ASSERT_TRUE(env.DoString<bool>("w = PreBreakingWindow.ShowBreakingWindow() return w ~= nil").value);
    // Reading a member a class lacks may raise instead of giving nil; both mean "not bound".
    ASSERT_TRUE(env.DoString<bool>(R"(
        function TypeOf(owner, name)
            local ok, v = pcall(function() return _G[owner][name] end)
            return ok and type(v) or "nil"
        end
        return true)")
                    .value);
    for (const ScriptName& n : kScriptNames) {
        const std::string call = "return TypeOf('" + n.owner + "', '";
        auto bound = env.DoString<std::string>(call + n.name + "')");
        ASSERT_TRUE(bound.ok) << bound.error;
        EXPECT_EQ(bound.value, n.type) << n.owner << "." << n.name;
        auto hidden = env.DoString<std::string>(call + n.cppName + "')");
        ASSERT_TRUE(hidden.ok) << hidden.error;
        EXPECT_EQ(hidden.value, "nil") << n.owner << "." << n.cppName << " is visible to scripts";
    }
}

TEST_F(ScriptNamesTest, HistoricalSpellingsDoTheirWork) {
    lua::LuaEnv env;
    auto r = env.DoString<std::string>(R"(
        local t = XLuaHelper.TraveEnumToLuaTable(XManifest.CacheType, {})
        presses = 0
        XLuaHelper.RegistOnAndroidBackKey(function() presses = presses + 1 end)
        return tostring(t.AllTime) .. " " .. type(GHelper.GameIndentify())
    )");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, std::to_string(static_cast<int>(XManifest::CacheType::AllTime)) + " string");
    GameHost::onAndroidBackKey().Invoke();
    GameHost::onAndroidBackKey().Clear();  // the handler must not outlive its environment
    EXPECT_EQ(env.DoString<int>("return presses").value, 1);
}

}  // namespace
}  // namespace boot_ui_test
