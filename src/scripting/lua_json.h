#pragma once
// JSON text <-> Lua tables for the scripts, plus a generic value tree for C++
// callers that need a Lua table as plain data.
//
// Numbers: a JSON number without a fractional part becomes a Lua integer (when
// it fits 64 bits; larger ones stay floats), others stay floats. A table whose
// kept keys are exactly 1..n (or no keys) is a JSON array, any other an object.
// Values that JSON cannot hold (functions, userdata, threads) are dropped;
// NaN and infinities are written as null.
//
// Nesting is limited to `MaxDepth` tables: deeper text decodes to nil with one
// log line; deeper tables, tables that contain themselves and unconvertible
// keys are errors raised to the calling script by `encode`.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct lua_State;

class LuaJson final {
public:
    static constexpr int MaxDepth = 1000;

    struct Member;
    // The generic value tree: null, boolean, integer, float, string, array, object.
    struct Value {
        using Array = std::vector<Value>;
        using Object = std::vector<Member>;  // in table traversal order
        std::variant<std::nullptr_t, bool, int64_t, double, std::string, Array, Object> data;

        bool IsNull() const { return std::holds_alternative<std::nullptr_t>(data); }
        bool operator==(const Value&) const = default;
    };
    struct Member {
        std::string key;  // numeric keys as their decimal text
        Value value;
        bool operator==(const Member&) const = default;
    };

    // Converts the table at `index` (conversion step of encode). nullopt, with
    // the reason in *error, when the table cannot be converted. Never raises a
    // Lua error of its own (only the runtime's out-of-memory error).
    static std::optional<Value> ParseTable(lua_State* L, int index, std::string* error = nullptr);
    // One Lua value: tables as ParseTable, functions/userdata -> null.
    static std::optional<Value> ParseValue(lua_State* L, int index, std::string* error = nullptr);

    // Decodes backslash escapes (\n \r \t \f \v \a \e \b \xHH \uHHHH \cX, octal).
    static std::string UnEscape(std::string_view text);

    // Pushes the decoded table, or nil for invalid text or a non-table root.
    // json[length] must be '\0' (as in Lua strings and std::string).
    static void PushDecoded(lua_State* L, const char* json, size_t length);
    // Encodes the table at `index` into *out; false with the reason in *error.
    static bool Encode(lua_State* L, int index, std::string* out, std::string* error);

    // Sets the global table "LuaJson" with decode, encode and UnEscape in a bare
    // state; every lua::LuaEnv gets them through its module registration.
    static void Register(lua_State* L);

    // The script-facing functions (lua_CFunction).
    static int LuaDecode(lua_State* L);
    static int LuaEncode(lua_State* L);
    static int LuaUnEscape(lua_State* L);
};
