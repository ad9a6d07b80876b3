#include "scripting/lua_json.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <utility>

#include "lua/lua_env.h"
#include "support/test_env.h"

namespace {

// dump(v): a canonical text of a Lua value (sorted keys, integers "3" vs floats "3.0").
constexpr const char* kDump = R"lua(
function dump(v)
  if type(v) == "string" then return string.format("%q", v) end
  if type(v) ~= "table" then return tostring(v) end
  local keys = {}
  for k in pairs(v) do keys[#keys + 1] = k end
  table.sort(keys, function(a, b)
    if type(a) ~= type(b) then return type(a) < type(b) end
    return a < b
  end)
  local parts = {}
  for _, k in ipairs(keys) do
    parts[#parts + 1] = "[" .. dump(k) .. "]=" .. dump(v[k])
  end
  return "{" .. table.concat(parts, ",") .. "}"
end
function roundtrip(t) return dump(LuaJson.decode(LuaJson.encode(t))) end
)lua";

// Gives each test its own Lua state with the standard libraries, the codec and the dump helpers.
// Globals set by one Run stay visible to later ones in the same test, and the log collects lines
// over the whole test, so counts add up across calls.
class LuaJsonTest : public ::testing::Test {
protected:
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        LuaJson::Register(L);
        // The helpers name LuaJson only inside a function body, but roundtrip needs the registered
        // table by the time it is called.
        ASSERT_EQ(LUA_OK, luaL_dostring(L, kDump));
    }
    void TearDown() override { lua_close(L); }

    // Runs a chunk returning one value: its text, or "error: <message>".
    std::string Run(const std::string& chunk) {
        // The height is saved so that one settop at the end clears whatever was pushed, be it a
        // result, an error message or the extra string made by luaL_tolstring. Tests that expect
        // an empty stack rely on this.
        const int top = lua_gettop(L);
        std::string result;
        // One result is asked for, so a chunk that returns nothing reads as "nil" and extra
        // results are dropped.
        if (luaL_loadstring(L, chunk.c_str()) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
            // Errors carry the calling line ("[string ...]:1: "); the tests compare the message.
            const std::string message = lua_tostring(L, -1);
            const size_t position = message.find("]:1: ");
            result = "error: " + (position == std::string::npos ? message : message.substr(position + 5));
        } else {
            size_t length = 0;
            // Turns any value into text, not just strings, and reports the length so that zero
            // bytes inside the result are kept.
            const char* s = luaL_tolstring(L, -1, &length);
            result.assign(s, length);
        }
        lua_settop(L, top);
        return result;
    }

    // Owned by the fixture: opened in SetUp and closed in TearDown, so nothing taken from its
    // stack may outlive the test.
    lua_State* L = nullptr;
    testing_support::LogCapture log;
};

// Holds plain pointers and owns no text, so strings passed through c_str() must live as long as
// the table. The number test puts a JSON number in chunk and the expected math.type in expected.
struct Case {
    const char* chunk;
    const char* expected;
};

TEST_F(LuaJsonTest, DecodeFollowsTheNumberNullAndRootRules) {
    // A root must be an array or object; a bare scalar gives nil. A null is an absent value, yet
    // it still takes its position, so [1,null,3] fills indexes 1 and 3. A number with a whole
    // value becomes an integer when it fits 64 bits, so 3.0 gives 3 and 1e2 gives 100. Of two
    // equal member names the last one wins.
    const Case cases[] = {
        {R"(return dump(LuaJson.decode("5")))", "nil"},
        {R"(return dump(LuaJson.decode('"text"')))", "nil"},
        {R"(return dump(LuaJson.decode("true")))", "nil"},
        {R"(return dump(LuaJson.decode("null")))", "nil"},
        {R"(return dump(LuaJson.decode("[]")))", "{}"},
        {R"(return dump(LuaJson.decode("{}")))", "{}"},
        {R"(return dump(LuaJson.decode('{"a":3.0,"b":2.5}')))", R"({["a"]=3,["b"]=2.5})"},
        {R"(return math.type(LuaJson.decode('{"a":3.0}').a))", "integer"},
        {R"(return dump(LuaJson.decode("[1,null,3]")))", "{[1]=1,[3]=3}"},
        {R"(return dump(LuaJson.decode('{"a":null,"b":1}')))", R"({["b"]=1})"},
        {R"(return dump(LuaJson.decode("[1e2,-0,-0.0,1.5e300,0.1]")))", "{[1]=100,[2]=0,[3]=0,[4]=1.5e+300,[5]=0.1}"},
        {R"(return dump(LuaJson.decode("[9007199254740993,9223372036854775807,-9223372036854775808]")))",
         "{[1]=9007199254740993,[2]=9223372036854775807,[3]=-9223372036854775808}"},
        // Beyond 64 bits an integer cannot be one: it stays a float rather than wrapping.
        {R"(local v = LuaJson.decode("[18446744073709551615]")[1] return math.type(v) .. " " .. tostring(v > 0))",
         "float true"},
        {R"(return dump(LuaJson.decode('{"n":{"m":[true,false,"x"]},"s":"\\u00e9\\n"}')))",
         "{[\"n\"]={[\"m\"]={[1]=true,[2]=false,[3]=\"x\"}},[\"s\"]=\"\xC3\xA9\\\n\"}"},
        {R"(return dump(LuaJson.decode('{"a":1,"a":2}')))", R"({["a"]=2})"},
        {R"(return #LuaJson.decode('["a\\u0000b"]')[1])", "3"},
        {"return LuaJson.decode('[\"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\"]')[1]", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
        // Decoding a non-string is not JSON: nil.
        {R"(return dump(LuaJson.decode(nil)))", "nil"},
        {R"(return dump(LuaJson.decode(5)))", "nil"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, Run(c.chunk)) << c.chunk;
}

TEST_F(LuaJsonTest, DecodeGivesNilForBrokenText) {
    const Case cases[] = {
        {R"(return dump(LuaJson.decode("")))", "nil"},
        {R"(return dump(LuaJson.decode("   ")))", "nil"},
        {R"(return dump(LuaJson.decode("{")))", "nil"},
        {R"(return dump(LuaJson.decode("[1,")))", "nil"},
        {R"(return dump(LuaJson.decode('{"a":}')))", "nil"},
        {R"(return dump(LuaJson.decode("[1] [2]")))", "nil"},
        {R"(return dump(LuaJson.decode("[NaN]")))", "nil"},
        {R"(return dump(LuaJson.decode('["\255"]')))", "nil"},          // invalid UTF-8
        {R"(return dump(LuaJson.decode('["\237\160\128"]')))", "nil"},  // encoded surrogate
        {R"(return dump(LuaJson.decode('{"\192\128":1}')))", "nil"},    // overlong key
        {R"(return dump(LuaJson.decode('["\244\144\128\128"]')))", "nil"},  // beyond U+10FFFF
        {R"(return dump(LuaJson.decode('["\228\184"]')))", "nil"},          // cut sequence
        {R"(return dump(LuaJson.decode("[1]\0[2]")))", "nil"},          // NUL ends the text early
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, Run(c.chunk)) << c.chunk;
    // Each broken text must log exactly one error, so the number of cases equals the number of
    // lines. A decoder that reported the same failure twice would fail here even though it
    // returned nil.
    EXPECT_EQ(static_cast<int>(std::size(cases)), static_cast<int>(log.Errors().size()));
    EXPECT_EQ("nil", Run("return tostring(LuaJson.decode('[1] x'))"));
    EXPECT_TRUE(log.Contains("[LuaJson] decode: ")) << log.All().front();
}

TEST_F(LuaJsonTest, DecodeOfEveryTruncationOfAValidTextIsNil) {
    // The text is an object whose closing brace is its last character, so no shorter prefix can be
    // valid. The cuts run from the empty string upwards and also fall inside a name, a number, an
    // escape and a literal.
    const std::string chunk = R"(
      local text = '{"name":"gun","stats":{"dmg":12.5,"ids":[1,2,3e1,null]},"ok":[true,false],"u":"\\u00e9x"}'
      assert(LuaJson.decode(text) ~= nil)
      for n = 0, #text - 1 do
        if LuaJson.decode(text:sub(1, n)) ~= nil then return "decoded prefix " .. n end
      end
      return "ok")";
    EXPECT_EQ("ok", Run(chunk));
}

// Long containers exceed what the decoder keeps waiting on the Lua stack.
TEST_F(LuaJsonTest, DecodeKeepsPositionsAndLastValuesInLongContainers) {
    // The names use i % 50000, so 60000 members give 50000 distinct keys, and with list that makes
    // 50001. Keys k1 to k10000 are written twice: k1 at 1 and 50001, k9999 at 9999 and 59999,
    // k10000 at 10000 and 60000. k0 is written once, at 50000. Every seventh list item is null and
    // must leave a hole without shifting its neighbours.
    const char* chunk = R"(
      local items = {}
      for i = 1, 110000 do items[i] = (i % 7 == 0) and "null" or tostring(i) end
      local members = {}
      for i = 1, 60000 do members[i] = string.format('"k%d":%d', i % 50000, i) end
      local t = LuaJson.decode('{"list":[' .. table.concat(items, ",") .. '],' .. table.concat(members, ",") .. '}')
      local list = t.list
      for i = 1, 110000 do
        local want = (i % 7 ~= 0) and i or nil
        if list[i] ~= want then return "list[" .. i .. "] = " .. tostring(list[i]) end
      end
      local count = 0
      for k, v in pairs(t) do count = count + 1 end
      return table.concat({count, t.k1, t.k9999, t.k10000, t.k0}, " "))";
    EXPECT_EQ("50001 50001 59999 60000 50000", Run(chunk));
}

TEST_F(LuaJsonTest, EncodeFollowsTheArrayKeyAndValueRules) {
    // A table is written as an array only if the keys left after dropping functions, userdata and
    // threads are exactly 1..n; an empty one gives []. So {1, 2, nil, print} is [1,2], while a
    // lone key 2147483647 makes an object instead of a huge array. Float keys keep 14 significant
    // digits, and infinities and NaN become null as values but are errors as keys.
    const Case cases[] = {
        {"return LuaJson.encode({1, 2, 3})", "[1,2,3]"},
        {"return LuaJson.encode({})", "[]"},
        {"return LuaJson.encode({a = 1, f = print})", R"({"a":1})"},
        {"return roundtrip({[1] = 1, [3] = 3})", R"({["1"]=1,["3"]=3})"},
        // A dropped value does not count, so the keys are no longer 1..n.
        {"return roundtrip({1, print, 3})", R"({["1"]=1,["3"]=3})"},
        {"return LuaJson.encode({print, io.stdout, coroutine.create(print)})", "[]"},
        {"return LuaJson.encode({1, 2, nil, print})", "[1,2]"},
        {"return LuaJson.encode({x = 3.0})", R"({"x":3})"},
        {"return LuaJson.encode({2.5, -0.0, 1e308, 1e15})", "[2.5,0,1e308,1000000000000000]"},
        {"return LuaJson.encode({math.huge, -math.huge, 0/0})", "[null,null,null]"},
        {"return LuaJson.encode({9007199254740993, math.maxinteger, math.mininteger})",
         "[9007199254740993,9223372036854775807,-9223372036854775808]"},
        {"return LuaJson.encode({[2.5] = 'a'})", R"({"2.5":"a"})"},
        {"return LuaJson.encode({[1/3] = 'a'})", R"({"0.33333333333333":"a"})"},
        {"return LuaJson.encode({[0] = 'z'})", R"({"0":"z"})"},
        {"return LuaJson.encode({[-1] = 'm'})", R"({"-1":"m"})"},
        {"return LuaJson.encode({['1'] = 5})", R"({"1":5})"},
        {"return LuaJson.encode({[2147483647] = 1})", R"({"2147483647":1})"},
        {R"(return LuaJson.encode({'a"b\\\n\1'}))", R"(["a\"b\\\n\u0001"])"},
        {"return LuaJson.encode({a = {1, {b = true}}})", R"({"a":[1,{"b":true}]})"},
        {"return LuaJson.encode({a = {1, {b = false}}})", R"({"a":[1,{"b":false}]})"},
        {"local s = {1} return LuaJson.encode({s, s})", "[[1],[1]]"},
        // Key errors reach the script; a pair whose value is dropped is never looked at.
        {"return LuaJson.encode({[2^40] = 1})", "error: key out of 32-bit integer range: 1099511627776"},
        {"return LuaJson.encode({[-2147483649] = 1})", "error: key out of 32-bit integer range: -2147483649"},
        {"return LuaJson.encode({[math.huge] = 1})", "error: key out of 32-bit integer range: inf"},
        {"return LuaJson.encode({[true] = 1})", "error: can't parse type:boolean"},
        {"return LuaJson.encode({x = {[{}] = 1}})", "error: can't parse type:table"},
        {"return LuaJson.encode({[true] = print})", "[]"},
        {"return select(2, pcall(LuaJson.encode, 5))", "bad argument #1 to '?' (table expected, got number)"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, Run(c.chunk)) << c.chunk;
}

TEST_F(LuaJsonTest, RoundTripKeepsValuesAndLargeIntegers) {
    // The floats here all have a fraction, because a whole one such as 3.0 would come back as the
    // integer 3 and dump differently. The empty tables survive because [] decodes to an empty
    // table again.
    const char* chunk = R"(
      local t = {name = "gun", dmg = 12.5, big = 9007199254740993, max = math.maxinteger,
                 list = {1, 2.25, "x", true, {deep = {}}}, empty = {}}
      return roundtrip(t) == dump(t) and "same" or roundtrip(t))";
    EXPECT_EQ("same", Run(chunk));
}

TEST_F(LuaJsonTest, EncodeRefusesTablesThatContainThemselves) {
    // The loops close at the root, through an array slot, after three levels, and at a table below
    // the root. Only a table found again inside itself is refused; the same table used twice side
    // by side is written twice, as the {s, s} case above shows.
    const Case cases[] = {
        {"local t = {} t.self = t return LuaJson.encode(t)", "error: can't encode a table that contains itself"},
        {"local t = {1} t[2] = t return LuaJson.encode(t)", "error: can't encode a table that contains itself"},
        {"local a = {b = {c = {}}} a.b.c.back = a return LuaJson.encode(a)",
         "error: can't encode a table that contains itself"},
        {"local a = {} local b = {a} a[1] = b return LuaJson.encode({x = a})",
         "error: can't encode a table that contains itself"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, Run(c.chunk)) << c.chunk;
    // The failed walks leave nothing behind.
    EXPECT_EQ(0, lua_gettop(L));
    // Encoding still works after the failures, so no table stays marked as being visited.
    EXPECT_EQ(R"([{"a":1}])", Run("return LuaJson.encode({{a = 1}})"));
}

TEST_F(LuaJsonTest, NestingIsLimitedToAThousandLevelsBothWays) {
    // The loop starts at 2 because the root is already level one, so nest(1000) is exactly 1000
    // tables and prints as 1000 opening and 1000 closing brackets.
    const char* nest = R"(
      function nest(levels)
        local root = {} local t = root
        for _ = 2, levels do t[1] = {} t = t[1] end
        return root
      end)";
    // Stores nest as a global in this state, where the later Run calls find it; the added return
    // gives Run a known result.
    ASSERT_EQ("nil", Run(std::string(nest) + " return nil"));
    EXPECT_EQ(std::string(1000, '[') + std::string(1000, ']'), Run("return LuaJson.encode(nest(1000))"));
    EXPECT_EQ("error: can't encode a table nested deeper than 1000 levels", Run("return LuaJson.encode(nest(1001))"));

    EXPECT_EQ("table", Run("return type(LuaJson.decode(string.rep('[', 1000) .. string.rep(']', 1000)))"));
    // Exactly 1000 levels must pass in silence. This check has to come before the refusals below,
    // which do write to the log.
    EXPECT_EQ(0, static_cast<int>(log.All().size()));
    EXPECT_EQ("nil", Run("return tostring(LuaJson.decode(string.rep('[', 1001) .. string.rep(']', 1001)))"));
    // This text is also cut short, but it must be refused for its depth. The count of 2 shows that
    // the limit is reached before the missing end is noticed, and that it holds for objects as
    // well as arrays.
    EXPECT_EQ("nil", Run("return tostring(LuaJson.decode(string.rep('{\"a\":', 100000)))"));
    EXPECT_EQ(2, log.Count("[LuaJson] decode: nesting deeper than 1000 levels"));
}

TEST_F(LuaJsonTest, UnEscapeIsReachableFromScripts) {
    // Lua reads the doubled backslash as one, so UnEscape receives a backslash and a t, not a
    // ready-made tab.
    EXPECT_EQ("a\tb", Run(R"(return LuaJson.UnEscape("a\\tb"))"));
}

TEST(LuaJsonUnEscape, DecodesEveryEscape) {
    const std::pair<std::string, std::string> cases[] = {
        {R"(plain)", "plain"},
        {R"(a\nb\rc\td)", "a\nb\rc\td"},
        {R"(\f\v\a\e\b)", "\f\v\a\x1B\b"},
        {R"(\x41\x7a)", "Az"},
        {R"(\xe9)", "\xC3\xA9"},
        {R"(\u00e9\u4E2D)", "\xC3\xA9\xE4\xB8\xAD"},
        {R"(\uD83D\uDE00)", "\xF0\x9F\x98\x80"},
        {R"(\uD83Dx)", "\xEF\xBF\xBDx"},
        {R"(\cA\cz\c[)", "\x01\x1A\x1B"},
        {R"(\101\60\0)", std::string("A0\0", 3)},
        {R"(\1011)", "A1"},
        {R"(\\ \" \q \.)", R"(\ " q .)"},
        // Malformed escapes keep the letter; a final backslash stays.
        {R"(\x4)", "x4"},
        {R"(\u12g4)", "u12g4"},
        {R"(\c1)", "c1"},
        {R"(end\)", R"(end\)"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(expected, LuaJson::UnEscape(text)) << text;
}

class LuaJsonValueTest : public LuaJsonTest {};

TEST_F(LuaJsonValueTest, ParseTableBuildsGenericValues) {
    using Value = LuaJson::Value;
    ASSERT_EQ(LUA_OK, luaL_dostring(L, "return {1, 'a', {x = true}, 2.5, {}}"));
    std::optional<Value> value = LuaJson::ParseTable(L, -1);
    ASSERT_TRUE(value.has_value());
    // The comparison covers the kind of value as well as its size: 1 must be an int64_t and 2.5 a
    // double, and the empty table must be an array, not an object.
    const Value expected{Value::Array{
        Value{int64_t{1}}, Value{std::string("a")}, Value{Value::Object{LuaJson::Member{"x", Value{true}}}},
        Value{2.5}, Value{Value::Array{}}}};
    EXPECT_EQ(expected, *value);
    lua_pop(L, 1);

    lua_getglobal(L, "print");
    // ParseValue accepts a function and gives a null value, whereas ParseTable fails on anything
    // but a table and says why in error.
    ASSERT_TRUE(LuaJson::ParseValue(L, -1).has_value());
    EXPECT_TRUE(LuaJson::ParseValue(L, -1)->IsNull());
    std::string error;
    EXPECT_FALSE(LuaJson::ParseTable(L, -1, &error).has_value());
    EXPECT_EQ("table expected, got function", error);
    lua_pop(L, 1);

    // The loop passes through an inner table, so the check must follow the whole path down and not
    // just compare a table with its direct parent.
    ASSERT_EQ(LUA_OK, luaL_dostring(L, "local t = {} t[1] = {t} return t"));
    EXPECT_FALSE(LuaJson::ParseTable(L, -1, &error).has_value());
    EXPECT_EQ("can't encode a table that contains itself", error);
    std::string text;
    EXPECT_FALSE(LuaJson::Encode(L, -1, &text, &error));
    lua_pop(L, 1);
    // One value was popped for each one pushed, so an empty stack shows that the parse and encode
    // calls, failed ones included, left nothing of their own.
    EXPECT_EQ(0, lua_gettop(L));
}

TEST_F(LuaJsonValueTest, CppDecodeAndEncodeMatchTheScriptFunctions) {
    const std::string json = R"({"a":[1,2,{"b":"c"}]})";
    // Leaves the decoded value on top of the stack, where Encode reads it at -1 without removing
    // it; the pop at the end does that. Each object has a single member, so the text can be
    // compared directly without depending on key order.
    LuaJson::PushDecoded(L, json.c_str(), json.size());
    std::string text, error;
    ASSERT_TRUE(LuaJson::Encode(L, -1, &text, &error)) << error;
    EXPECT_EQ(json, text);
    lua_pop(L, 1);
}

}  // namespace

namespace {

TEST(LuaJsonEnv, EveryEnvironmentHasTheCodec) {
    testing_support::LogCapture log;
    lua::LuaEnv env;
    // No Register call is made here, so LuaJson must come with the environment. Two layers of
    // escaping leave a backslash and a t for UnEscape, which gives the tab at the end.
    auto text = env.DoString<std::string>(
        "local t = LuaJson.decode('{\"a\":[1,2.5,\"x\"]}') return LuaJson.encode(t) .. LuaJson.UnEscape('\\\\t')");
    ASSERT_TRUE(text.ok) << text.error;
    EXPECT_EQ("{\"a\":[1,2.5,\"x\"]}\t", text.value);

    auto cycle = env.DoString<std::string>("local t = {} t[1] = t return LuaJson.encode(t)");
    EXPECT_FALSE(cycle.ok);
    // Searches for the message instead of comparing it whole, since Lua puts the chunk's position
    // in front of it.
    EXPECT_NE(std::string::npos, cycle.error.find("can't encode a table that contains itself")) << cycle.error;
}

// Numbers are converted from their exact text: Lua's own reader (correctly
// rounded strtod) gives the expected value of each.
TEST_F(LuaJsonTest, DecodedNumbersAreTheNearestValues) {
    const std::string tiny = "0." + std::string(400, '0') + "1";
    const std::string small = "0." + std::string(300, '0') + "1";
    const std::string negativeTiny = "-" + tiny;
    const Case cases[] = {
        {"0.1", "float"},
        {"2.2250738585072011e-308", "float"},
        {"2.2250738585072014e-308", "float"},
        {"4.9e-324", "float"},
        {"2.4703282292062328e-324", "float"},
        {"1.7976931348623157e308", "float"},
        {"-1.7976931348623157e308", "float"},
        {small.c_str(), "float"},
        // Below the smallest subnormal: zero, and zero has no fractional part.
        {tiny.c_str(), "integer"},
        {negativeTiny.c_str(), "integer"},
        {"1e-400", "integer"},
        {"123e-10000000", "integer"},
        {"123.456e-789", "integer"},
        {"-2e-324", "integer"},
        {"3e-324", "float"},  // rounds up to the smallest subnormal
        {"0e100", "integer"},
        {"0.0e-999999999999", "integer"},
        {"1.00000000000000011102230246251565404236316680908203125", "integer"},  // halfway: to even
        {"1.00000000000000011102230246251565404236316680908203126", "float"},
        {"9007199254740993", "integer"},
        {"-9223372036854775808", "integer"},
        {"-9223372036854775809", "float"},  // just below the 64-bit minimum
        {"9223372036854775808", "float"},
        {"123456789012345678901234567890", "float"},
        {"1e2", "integer"},
    };
    for (const Case& c : cases) {
        const std::string chunk = std::string("local text = '") + c.chunk +
                                  "' local v = LuaJson.decode('[' .. text .. ']')[1] "
                                  "assert(v == tonumber(text), string.format('%.17g', v)) return math.type(v)";
        EXPECT_EQ(c.expected, Run(chunk)) << c.chunk;
    }
    // Decoding what encoding wrote gives the same types again.
    EXPECT_EQ("integer integer",
              Run("local v = LuaJson.decode('[123e-10000000]')[1] "
                  "return math.type(v) .. ' ' .. math.type(LuaJson.decode(LuaJson.encode({v}))[1])"));
    EXPECT_TRUE(log.Errors().empty());
    // Beyond the largest double: nil and one error line.
    EXPECT_EQ("nil", Run("return dump(LuaJson.decode('[1.8e308]'))"));
    EXPECT_EQ("nil", Run("return dump(LuaJson.decode('[-1e309]'))"));
    EXPECT_EQ(2u, log.Errors().size());
}

TEST_F(LuaJsonTest, UnpairedSurrogatesAreRefusedAndEncodingWritesOnlyUtf8) {
    const Case cases[] = {
        {R"(return dump(LuaJson.decode('["\\ud800"]')))", "nil"},
        {R"(return dump(LuaJson.decode('["\\udc00"]')))", "nil"},
        {R"(return dump(LuaJson.decode('["a\\udfffb"]')))", "nil"},
        {R"(return dump(LuaJson.decode('{"\\udc00":1}')))", "nil"},
        {R"(return dump(LuaJson.decode('["\\ude00\\ud83d"]')))", "nil"},  // a pair the wrong way round
        {R"(return LuaJson.encode({"\237\176\128"}))", "error: can't encode a string that is not UTF-8"},
        {R"(return LuaJson.encode({["\255"] = 1}))", "error: can't encode a string that is not UTF-8"},
        {R"(return LuaJson.encode({"\192\128"}))", "error: can't encode a string that is not UTF-8"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, Run(c.chunk)) << c.chunk;
    // Only the five decode cases reach the log. The three encode cases raise their error in the
    // script instead.
    EXPECT_EQ(5u, log.Errors().size());
    // The pair joins as 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, written as four bytes. The next
    // check takes U+D7FF, the last code point before the surrogates, which must not be refused
    // with them.
    EXPECT_EQ("\xF0\x9F\x98\x80", Run(R"(return LuaJson.decode('["\\ud83d\\ude00"]')[1])"));
    EXPECT_EQ("\xED\x9F\xBF", Run(R"(return LuaJson.decode('["\\ud7ff"]')[1])"));
}

// A number key and a string key (or two float keys) that would give the same
// member name are an error: a reader of the text would keep only one value.
TEST_F(LuaJsonTest, EncodeRefusesMemberNamesWrittenTwice) {
    // Lua keeps 1 and "1" as separate keys, but both are written as "1". The float cases meet
    // through rounding: 1/3 and the next double above it agree in their first 14 digits, and
    // 1.0000000000000002 shortens to 1.
    const Case cases[] = {
        {R"(return LuaJson.encode({[1] = "a", ["1"] = "b"}))", R"(error: duplicate member name "1")"},
        {R"(return LuaJson.encode({x = {[2.5] = 1, ["2.5"] = 2}}))", R"(error: duplicate member name "2.5")"},
        {"return LuaJson.encode({[1/3] = 1, [1/3 + 2^-54] = 2})", R"(error: duplicate member name "0.33333333333333")"},
        {"return LuaJson.encode({[1.0000000000000002] = 1, [1] = 2})", R"(error: duplicate member name "1")"},
        {R"(return LuaJson.encode({[1] = "a", ["1"] = print}))", R"(["a"])"},  // a dropped value names nothing
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, Run(c.chunk)) << c.chunk;
    // Names are compared as text, so 1 and "01" may stand side by side.
    EXPECT_EQ(R"({["01"]="b",["1"]="a",["3"]="c"})", Run(R"(return roundtrip({[1] = "a", ["01"] = "b", [3] = "c"}))"));
}

}  // namespace
