// Lua tables -> JSON: one walk over the table feeds a SAX-style sink, either the
// JSON writer (encode) or a builder of generic values (ParseTable/ParseValue).
#include <lua.hpp>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cmath>
#include <string_view>
#include <unordered_set>

#include "scripting/lua_json.h"
#include "scripting/lua_json_utf8.h"

namespace {

constexpr double kTwoPow63 = 9223372036854775808.0;

// Values JSON can hold; the rest (functions, userdata, threads) are dropped.
bool IsKept(int type) {
    return type == LUA_TBOOLEAN || type == LUA_TNUMBER || type == LUA_TSTRING || type == LUA_TTABLE;
}

bool IntegralInInt64(double d, int64_t* out) {
    if (!(d >= -kTwoPow63 && d < kTwoPow63)) return false;  // also false for NaN
    const auto i = static_cast<int64_t>(d);
    if (static_cast<double>(i) != d) return false;
    *out = i;
    return true;
}

template <class Sink>
class TableWalker {
public:
    // With requireUtf8, strings that are not UTF-8 are errors: JSON text must be UTF-8.
    TableWalker(lua_State* L, Sink& sink, bool requireUtf8) : L_(L), sink_(sink), requireUtf8_(requireUtf8) {}

    const std::string& error() const { return error_; }

    // Feeds the value at the absolute `index` to the sink; false on a
    // conversion error, leaving values on the stack for the caller to drop.
    bool Value(int index) {
        switch (lua_type(L_, index)) {
        case LUA_TBOOLEAN: return sink_.Bool(lua_toboolean(L_, index) != 0);
        case LUA_TNUMBER: return Number(index);
        case LUA_TSTRING: {
            size_t length = 0;
            const char* s = lua_tolstring(L_, index, &length);
            if (!CheckUtf8(s, length)) return false;
            return sink_.String(s, static_cast<rapidjson::SizeType>(length), true);
        }
        case LUA_TTABLE: return Table(index);
        default: return sink_.Null();
        }
    }

private:
    bool Number(int index) {
        if (lua_isinteger(L_, index)) return sink_.Int64(lua_tointeger(L_, index));
        const double d = lua_tonumber(L_, index);
        int64_t i = 0;
        if (IntegralInInt64(d, &i)) return sink_.Int64(i);
        if (!std::isfinite(d)) return sink_.Null();  // JSON has no NaN or infinity
        return sink_.Double(d);
    }

    bool Table(int index) {
        const void* self = lua_topointer(L_, index);
        if (path_.size() >= static_cast<size_t>(LuaJson::MaxDepth))
            return Fail("can't encode a table nested deeper than 1000 levels");
        for (const void* open : path_)
            if (open == self) return Fail("can't encode a table that contains itself");
        // lua_next's key and value, and one element.
        if (!lua_checkstack(L_, 3)) return Fail("can't encode: out of Lua stack");
        path_.push_back(self);
        const bool ok = IsArray(index) ? Array(index) : Object(index);
        path_.pop_back();
        return ok;
    }

    // A table is an array when its kept keys are exactly 1..n (none at all
    // included). Counting the kept pairs and their largest key decides it
    // without copying anything: n distinct integer keys in [1, n] are 1..n.
    bool IsArray(int index) {
        lua_Integer count = 0;
        lua_Integer maxKey = 0;
        lua_pushnil(L_);
        while (lua_next(L_, index) != 0) {
            if (IsKept(lua_type(L_, -1))) {
                if (!lua_isinteger(L_, -2)) {
                    lua_pop(L_, 2);
                    return false;
                }
                const lua_Integer key = lua_tointeger(L_, -2);
                if (key < 1) {
                    lua_pop(L_, 2);
                    return false;
                }
                if (key > maxKey) maxKey = key;
                ++count;
            }
            lua_pop(L_, 1);
        }
        arrayLength_ = count;
        return maxKey <= count;
    }

    bool Array(int index) {
        const lua_Integer length = arrayLength_;
        if (!sink_.StartArray()) return false;
        const int element = lua_gettop(L_) + 1;
        for (lua_Integer i = 1; i <= length; ++i) {
            lua_rawgeti(L_, index, i);
            if (!Value(element)) return false;
            lua_pop(L_, 1);
        }
        return sink_.EndArray(static_cast<rapidjson::SizeType>(length));
    }

    bool Object(int index) {
        if (!sink_.StartObject()) return false;
        rapidjson::SizeType members = 0;
        const int value = lua_gettop(L_) + 2;
        std::unordered_set<std::string> numberNames;  // the names written for number keys
        lua_pushnil(L_);
        while (lua_next(L_, index) != 0) {
            if (IsKept(lua_type(L_, -1))) {
                if (!Key(value - 1, index, numberNames) || !Value(value)) return false;
                ++members;
            }
            lua_pop(L_, 1);
        }
        return sink_.EndObject(members);
    }

    // Strings as they are; integral numbers must fit 32 bits; other numbers
    // are written as their decimal text. The key is never converted in place,
    // which would confuse lua_next.
    bool Key(int index, int table, std::unordered_set<std::string>& numberNames) {
        char text[64];
        switch (lua_type(L_, index)) {
        case LUA_TSTRING: {
            size_t length = 0;
            const char* s = lua_tolstring(L_, index, &length);
            if (!CheckUtf8(s, length)) return false;
            return sink_.Key(s, static_cast<rapidjson::SizeType>(length), true);
        }
        case LUA_TNUMBER: {
            char* end = nullptr;
            if (lua_isinteger(L_, index)) {
                const lua_Integer key = lua_tointeger(L_, index);
                if (key < INT32_MIN || key > INT32_MAX) return OutOfRange(index);
                end = std::to_chars(text, text + sizeof text, key).ptr;
            } else {
                const double key = lua_tonumber(L_, index);
                // Lua stores integral float keys as integers, so an integral float
                // key here lies beyond 64 bits (or is infinite).
                if (std::floor(key) == key) return OutOfRange(index);
                // As Lua prints it ("%.14g"), whatever the C locale.
                end = std::to_chars(text, text + sizeof text, key, std::chars_format::general, 14).ptr;
            }
            const std::string_view name(text, static_cast<size_t>(end - text));
            if (NameTaken(name, table, numberNames)) return Fail("duplicate member name \"" + std::string(name) + "\"");
            return sink_.Key(text, static_cast<rapidjson::SizeType>(name.size()), true);
        }
        default: return Fail(std::string("can't parse type:") + luaL_typename(L_, index));
        }
    }

    // A number key's name may equal a string key of the same table ({[1]=.., ["1"]=..})
    // or another number key's (floats printed to 14 digits): JSON would hold the
    // name twice and a reader keep only one of the values.
    bool NameTaken(std::string_view name, int table, std::unordered_set<std::string>& numberNames) {
        lua_pushlstring(L_, name.data(), name.size());
        const bool taken = IsKept(lua_rawget(L_, table));
        lua_pop(L_, 1);
        return taken || !numberNames.emplace(name).second;
    }

    bool CheckUtf8(const char* s, size_t length) {
        if (!requireUtf8_ || IsValidUtf8(reinterpret_cast<const unsigned char*>(s), length)) return true;
        return Fail("can't encode a string that is not UTF-8");
    }

    bool OutOfRange(int index) {
        lua_pushvalue(L_, index);
        std::string text = lua_tostring(L_, -1);  // a copy, never the key itself
        lua_pop(L_, 1);
        return Fail("key out of 32-bit integer range: " + text);
    }

    bool Fail(std::string message) {
        error_ = std::move(message);
        return false;
    }

    lua_State* L_;
    Sink& sink_;
    std::vector<const void*> path_;  // the tables being walked, outermost first
    bool requireUtf8_;
    lua_Integer arrayLength_ = 0;
    std::string error_;
};

// Sink that assembles a LuaJson::Value tree.
class ValueBuilder {
public:
    LuaJson::Value& root() { return root_; }

    bool Null() { return Put(nullptr); }
    bool Bool(bool b) { return Put(b); }
    bool Int64(int64_t i) { return Put(i); }
    bool Double(double d) { return Put(d); }
    bool String(const char* s, rapidjson::SizeType length, bool) { return Put(std::string(s, length)); }
    bool Key(const char* s, rapidjson::SizeType length, bool) {
        key_.assign(s, length);
        return true;
    }
    bool StartArray() { return Open(LuaJson::Value::Array{}); }
    bool StartObject() { return Open(LuaJson::Value::Object{}); }
    bool EndArray(rapidjson::SizeType) { return Close(); }
    bool EndObject(rapidjson::SizeType) { return Close(); }

private:
    // The slot the next value goes to. Only the last element of each open
    // container is ever open, so the pointers in open_ stay valid.
    LuaJson::Value& Slot() {
        if (open_.empty()) return root_;
        auto& container = open_.back()->data;
        if (auto* array = std::get_if<LuaJson::Value::Array>(&container)) return array->emplace_back();
        auto& object = std::get<LuaJson::Value::Object>(container);
        return object.emplace_back(LuaJson::Member{std::move(key_), {}}).value;
    }
    template <class T>
    bool Put(T&& value) {
        Slot().data = std::forward<T>(value);
        return true;
    }
    template <class T>
    bool Open(T&& container) {
        LuaJson::Value& slot = Slot();
        slot.data = std::forward<T>(container);
        open_.push_back(&slot);
        return true;
    }
    bool Close() {
        open_.pop_back();
        return true;
    }

    LuaJson::Value root_;
    std::vector<LuaJson::Value*> open_;
    std::string key_;
};

template <class Sink>
bool Walk(lua_State* L, int index, Sink& sink, std::string* error) {
    index = lua_absindex(L, index);
    const int top = lua_gettop(L);
    // Generic values may carry bytes as they are; JSON text is UTF-8.
    TableWalker<Sink> walker(L, sink, !std::is_same_v<Sink, ValueBuilder>);
    const bool ok = walker.Value(index);
    lua_settop(L, top);
    if (!ok && error) *error = walker.error().empty() ? "can't encode this value" : walker.error();
    return ok;
}

// Reused between calls so encoding does not reallocate its output each time.
rapidjson::StringBuffer& SharedBuffer() {
    thread_local rapidjson::StringBuffer buffer;
    buffer.Clear();
    return buffer;
}

constexpr size_t kKeptBufferBytes = 8u << 20;

}  // namespace

std::optional<LuaJson::Value> LuaJson::ParseValue(lua_State* L, int index, std::string* error) {
    ValueBuilder builder;
    if (!Walk(L, index, builder, error)) return std::nullopt;
    return std::move(builder.root());
}

std::optional<LuaJson::Value> LuaJson::ParseTable(lua_State* L, int index, std::string* error) {
    if (lua_type(L, index) != LUA_TTABLE) {
        if (error) *error = std::string("table expected, got ") + luaL_typename(L, index);
        return std::nullopt;
    }
    return ParseValue(L, index, error);
}

bool LuaJson::Encode(lua_State* L, int index, std::string* out, std::string* error) {
    if (lua_type(L, index) != LUA_TTABLE) {
        if (error) *error = std::string("table expected, got ") + luaL_typename(L, index);
        return false;
    }
    rapidjson::StringBuffer& buffer = SharedBuffer();
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    if (!Walk(L, index, writer, error)) return false;
    out->assign(buffer.GetString(), buffer.GetSize());
    return true;
}

int LuaJson::LuaEncode(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    rapidjson::StringBuffer& buffer = SharedBuffer();
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    std::string error;
    if (!Walk(L, 1, writer, &error)) {
        buffer.Clear();
        return luaL_error(L, "%s", error.c_str());
    }
    lua_pushlstring(L, buffer.GetString(), buffer.GetSize());
    if (buffer.GetSize() > kKeptBufferBytes) {
        buffer.Clear();
        buffer.ShrinkToFit();
    }
    return 1;
}
