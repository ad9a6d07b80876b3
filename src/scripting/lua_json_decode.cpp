// JSON text -> Lua tables, straight from the SAX reader onto the Lua stack.
#include <lua.hpp>

// A private copy of the reader with its SSE2 string scanning (which reads whole
// aligned 16-byte blocks, so not under AddressSanitizer); the namespace keeps it
// apart from the reader other files build.
#define RAPIDJSON_NAMESPACE lua_json_rapidjson
// GCC says __SANITIZE_ADDRESS__, clang __has_feature(address_sanitizer).
#if defined(__SANITIZE_ADDRESS__)
#define LUA_JSON_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUA_JSON_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SSE2__) && !defined(LUA_JSON_ADDRESS_SANITIZER)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "scripting/lua_json.h"
#include "scripting/lua_json_number.h"
#include "scripting/lua_json_utf8.h"
#include "util/log.h"

namespace {

namespace rapidjson = lua_json_rapidjson;

// Builds the tables of the text on the Lua stack. The items of an open
// container wait on the stack until it closes, so each table is created once
// at its final size; past a budget of waiting slots a container gets its table
// early and takes further items directly, which keeps the stack bounded.
class LuaTableBuilder {
public:
    // Leaves its cache of member names on the stack, under the tables it builds.
    explicit LuaTableBuilder(lua_State* L) : L_(L) {
        frames_.reserve(16);
        lua_createtable(L_, kNameSlots, 0);
        names_ = lua_gettop(L_);
        rootBase_ = names_;
    }

    bool rootIsTable() const { return rootIsTable_; }
    bool tooDeep() const { return tooDeep_; }
    bool loneSurrogate() const { return loneSurrogate_; }
    bool numberTooBig() const { return numberTooBig_; }

    bool Null() {
        if (frames_.empty()) return true;
        Frame& frame = frames_.back();
        if (!frame.isArray) {
            lua_pop(L_, 1);  // the member's name: its key stays absent
            return true;
        }
        if (frame.direct) {
            ++frame.count;  // the element's key stays absent
            return true;
        }
        if (!lua_checkstack(L_, 1)) return false;
        lua_pushnil(L_);  // keeps the positions of the elements after it
        return Place();
    }
    bool Bool(bool b) {
        return Push([&] { lua_pushboolean(L_, b); });
    }
    // Not called: numbers arrive as their text.
    bool Int(int) { return false; }
    bool Uint(unsigned) { return false; }
    bool Int64(int64_t) { return false; }
    bool Uint64(uint64_t) { return false; }
    bool Double(double) { return false; }
    // Numbers come as their text (the reader's own conversion of long fractions
    // is unsound) and are converted exactly here.
    bool RawNumber(const char* s, rapidjson::SizeType length, bool) {
        const JsonNumber number = ConvertJsonNumber(std::string_view(s, length));
        switch (number.kind) {
        case JsonNumber::Kind::Integer: return Integer(number.integer);
        case JsonNumber::Kind::Float: return Float(number.real);
        case JsonNumber::Kind::OutOfRange: break;
        }
        numberTooBig_ = true;
        return false;
    }
    bool String(const char* s, rapidjson::SizeType length, bool) {
        if (!CheckSurrogates(s, length)) return false;
        return Push([&] { lua_pushlstring(L_, s, length); });
    }
    bool Key(const char* s, rapidjson::SizeType length, bool) {
        if (!CheckSurrogates(s, length)) return false;
        if (!lua_checkstack(L_, 2)) return false;  // the name and its value
        PushName(s, length);
        return true;
    }
    bool StartObject() { return Open(false); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool StartArray() { return Open(true); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

private:
    // The reader refuses a lone high surrogate escape but writes a lone low one
    // (\udc00) as the bytes of the surrogate itself, which are not UTF-8.
    bool CheckSurrogates(const char* s, size_t length) {
        if (!HasEncodedSurrogate(reinterpret_cast<const unsigned char*>(s), length)) return true;
        loneSurrogate_ = true;
        return false;
    }

    struct Frame {
        bool isArray;
        bool direct;      // the table exists at base + 1 and takes items as they come
        int base;         // stack top before the container's first item
        lua_Integer count;  // elements (arrays, nulls included) or members so far
    };

    static constexpr int kMaxWaitingSlots = 100000;
    static constexpr int kNameSlots = 256;

    // Member names repeat from record to record: a small cache of the Lua
    // strings made for them spares interning the same name again.
    struct Name {
        const char* text = nullptr;  // the cached Lua string's bytes, kept alive by names_
        size_t length = 0;
    };
    void PushName(const char* s, size_t length) {
        if (length == 0 || length > 40) {
            lua_pushlstring(L_, s, length);
            return;
        }
        const unsigned slot = (static_cast<unsigned>(length) * 31u + static_cast<unsigned char>(s[0]) * 7u +
                               static_cast<unsigned char>(s[length - 1]) * 3u +
                               static_cast<unsigned char>(s[length / 2])) % kNameSlots;
        Name& name = nameCache_[slot];
        if (name.length == length && std::memcmp(name.text, s, length) == 0) {
            lua_rawgeti(L_, names_, slot + 1);
            return;
        }
        name.text = lua_pushlstring(L_, s, length);
        name.length = length;
        lua_pushvalue(L_, -1);
        lua_rawseti(L_, names_, slot + 1);
    }

    // Pushes a scalar into the innermost container; a bare root value is not kept.
    template <class PushFn>
    bool Push(PushFn push) {
        if (frames_.empty()) return true;
        if (!lua_checkstack(L_, 1)) return false;
        push();
        return Place();
    }
    bool Integer(lua_Integer i) {
        return Push([&] { lua_pushinteger(L_, i); });
    }
    bool Float(double d) {
        return Push([&] { lua_pushnumber(L_, d); });
    }
    bool Open(bool isArray) {
        if (frames_.size() >= static_cast<size_t>(LuaJson::MaxDepth)) {
            tooDeep_ = true;
            return false;
        }
        frames_.push_back({isArray, false, lua_gettop(L_), 0});
        return true;
    }
    bool Close() {
        Frame& frame = frames_.back();
        if (!frame.direct && !Build(frame)) return false;
        frames_.pop_back();
        if (frames_.empty()) {
            rootIsTable_ = true;
            return true;
        }
        return Place();
    }
    // Takes the value on top into the innermost container.
    bool Place() {
        Frame& frame = frames_.back();
        ++frame.count;
        if (!frame.direct) {
            if (lua_gettop(L_) - rootBase_ < kMaxWaitingSlots) return true;
            if (!Build(frame)) return false;
            frame.direct = true;
            return true;
        }
        if (frame.isArray) lua_rawseti(L_, -2, frame.count);
        else lua_rawset(L_, -3);
        return true;
    }
    // Replaces the waiting items of `frame` by one table of them.
    bool Build(const Frame& frame) {
        if (!lua_checkstack(L_, 3)) return false;
        const int first = frame.base + 1;
        if (frame.isArray) {
            lua_createtable(L_, static_cast<int>(frame.count), 0);
            for (lua_Integer i = 0; i < frame.count; ++i) {
                lua_pushvalue(L_, first + static_cast<int>(i));
                lua_rawseti(L_, -2, i + 1);
            }
        } else {
            lua_createtable(L_, 0, static_cast<int>(frame.count));
            // In text order, so a repeated name keeps its last value.
            for (int key = first; key < first + 2 * static_cast<int>(frame.count); key += 2) {
                lua_pushvalue(L_, key);
                lua_pushvalue(L_, key + 1);
                lua_rawset(L_, -3);
            }
        }
        if (lua_gettop(L_) != first) {  // an empty container's table is already in place
            lua_replace(L_, first);
            lua_settop(L_, first);
        }
        return true;
    }

    lua_State* L_;
    int names_;
    int rootBase_;
    Name nameCache_[kNameSlots];
    std::vector<Frame> frames_;
    bool rootIsTable_ = false;
    bool tooDeep_ = false;
    bool loneSurrogate_ = false;
    bool numberTooBig_ = false;
};

}  // namespace

void LuaJson::PushDecoded(lua_State* L, const char* json, size_t length) {
    if (!IsValidUtf8(reinterpret_cast<const unsigned char*>(json), length)) {
        util::LogError("[LuaJson] decode: invalid UTF-8");
        lua_pushnil(L);
        return;
    }
    const int base = lua_gettop(L);
    if (!lua_checkstack(L, 2)) {
        util::LogError("[LuaJson] decode: out of Lua stack");
        lua_pushnil(L);
        return;
    }
    LuaTableBuilder builder(L);
    rapidjson::StringStream stream(json);
    rapidjson::Reader reader;
    const rapidjson::ParseResult result = reader.Parse<rapidjson::kParseNumbersAsStringsFlag>(stream, builder);
    // A NUL byte ends the reader's input early; whatever follows it is not JSON.
    const bool consumedAll = stream.Tell() == length;
    if (result && consumedAll && builder.rootIsTable()) {
        lua_replace(L, base + 1);  // the table, over the name cache
        return;
    }

    lua_settop(L, base);
    lua_pushnil(L);
    if (builder.tooDeep()) {
        util::LogError("[LuaJson] decode: nesting deeper than {0} levels", MaxDepth);
    } else if (builder.loneSurrogate()) {
        util::LogError("[LuaJson] decode: {0} (offset {1})",
                       rapidjson::GetParseError_En(rapidjson::kParseErrorStringUnicodeSurrogateInvalid),
                       static_cast<uint64_t>(result.Offset()));
    } else if (builder.numberTooBig()) {
        util::LogError("[LuaJson] decode: {0} (offset {1})",
                       rapidjson::GetParseError_En(rapidjson::kParseErrorNumberTooBig),
                       static_cast<uint64_t>(result.Offset()));
    } else if (!result) {
        util::LogError("[LuaJson] decode: {0} (offset {1})", rapidjson::GetParseError_En(result.Code()),
                       static_cast<uint64_t>(result.Offset()));
    } else if (!consumedAll) {
        util::LogError("[LuaJson] decode: unexpected NUL byte (offset {0})", static_cast<uint64_t>(stream.Tell()));
    }
    // A valid bare number, string, boolean or null is simply not a table: nil, no complaint.
}
