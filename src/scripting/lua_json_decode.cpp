// JSON text -> Lua tables, straight from the SAX reader onto the Lua stack.
#include <lua.hpp>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <vector>

#include "boot/glog.h"
#include "scripting/lua_json.h"

namespace {

constexpr double kTwoPow63 = 9223372036854775808.0;

// Builds the tables of the text on the Lua stack. Each open container is a
// table on the stack; an open object may have its pending key above it.
class LuaTableBuilder {
public:
    explicit LuaTableBuilder(lua_State* L) : L_(L) { frames_.reserve(16); }

    bool rootIsTable() const { return rootIsTable_; }
    bool tooDeep() const { return tooDeep_; }

    bool Null() {
        if (frames_.empty()) return true;
        Frame& frame = frames_.back();
        if (frame.isArray) ++frame.count;  // the element's key stays absent
        else lua_pop(L_, 1);               // drop the pending member name
        return true;
    }
    bool Bool(bool b) {
        if (frames_.empty()) return true;
        lua_pushboolean(L_, b);
        return Place();
    }
    bool Int(int i) { return Integer(i); }
    bool Uint(unsigned u) { return Integer(u); }
    bool Int64(int64_t i) { return Integer(i); }
    bool Uint64(uint64_t u) {
        // Beyond the 64-bit signed range an integer would wrap; keep it a float.
        if (u > static_cast<uint64_t>(INT64_MAX)) return Float(static_cast<double>(u));
        return Integer(static_cast<lua_Integer>(u));
    }
    bool Double(double d) {
        // The reader hands "3.0" and "1e2" over as doubles: integral values become integers.
        if (d >= -kTwoPow63 && d < kTwoPow63) {
            auto i = static_cast<lua_Integer>(d);
            if (static_cast<double>(i) == d) return Integer(i);
        }
        return Float(d);
    }
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }  // not enabled
    bool String(const char* s, rapidjson::SizeType length, bool) {
        if (frames_.empty()) return true;
        lua_pushlstring(L_, s, length);
        return Place();
    }
    bool Key(const char* s, rapidjson::SizeType length, bool) {
        lua_pushlstring(L_, s, length);
        return true;
    }
    bool StartObject() { return Open(false); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool StartArray() { return Open(true); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

private:
    struct Frame {
        bool isArray;
        lua_Integer count;
    };

    bool Integer(lua_Integer i) {
        if (frames_.empty()) return true;
        lua_pushinteger(L_, i);
        return Place();
    }
    bool Float(double d) {
        if (frames_.empty()) return true;
        lua_pushnumber(L_, d);
        return Place();
    }
    bool Open(bool isArray) {
        if (frames_.size() >= static_cast<size_t>(LuaJson::MaxDepth)) {
            tooDeep_ = true;
            return false;
        }
        // The table, a pending key and a value.
        if (!lua_checkstack(L_, 3)) return false;
        lua_createtable(L_, 0, 0);
        frames_.push_back({isArray, 0});
        return true;
    }
    bool Close() {
        frames_.pop_back();
        if (frames_.empty()) {
            rootIsTable_ = true;
            return true;
        }
        return Place();
    }
    // Stores the value on top into the enclosing container.
    bool Place() {
        Frame& frame = frames_.back();
        if (frame.isArray) lua_rawseti(L_, -2, ++frame.count);
        else lua_rawset(L_, -3);
        return true;
    }

    lua_State* L_;
    std::vector<Frame> frames_;
    bool rootIsTable_ = false;
    bool tooDeep_ = false;
};

}  // namespace

void LuaJson::PushDecoded(lua_State* L, const char* json, size_t length) {
    const int base = lua_gettop(L);
    LuaTableBuilder builder(L);
    rapidjson::StringStream stream(json);
    rapidjson::Reader reader;
    constexpr unsigned kFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag;
    const rapidjson::ParseResult result = reader.Parse<kFlags>(stream, builder);
    // A NUL byte ends the reader's input early; whatever follows it is not JSON.
    const bool consumedAll = stream.Tell() == length;
    if (result && consumedAll && builder.rootIsTable()) return;  // the table is on top

    lua_settop(L, base);
    lua_pushnil(L);
    if (builder.tooDeep()) {
        GLog::LogError("[LuaJson] decode: nesting deeper than {0} levels", MaxDepth);
    } else if (!result) {
        GLog::LogError("[LuaJson] decode: {0} (offset {1})", rapidjson::GetParseError_En(result.Code()),
                       static_cast<uint64_t>(result.Offset()));
    } else if (!consumedAll) {
        GLog::LogError("[LuaJson] decode: unexpected NUL byte (offset {0})", static_cast<uint64_t>(stream.Tell()));
    }
    // A valid bare number, string, boolean or null is simply not a table: nil, no complaint.
}
