// The version gateway's answer, read here beside the record it fills so every floor
// that holds a GameConfig can parse one (the update's exchange, the fuzz target).
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/game_config.h"
#include "engine/json_document.h"

namespace {

using rapidjson::Value;
using Result = GameConfig::RequestResult;

// A missing key, a null and a wrong type all give an empty string without a log line, unlike the
// readers for version records.
std::string String(const Value& object, const char* key) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsString()) return {};
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

// 0 also stands for a missing or unfit value, so callers can't tell it from a 0 that was sent.
int32_t Int(const Value& object, const char* key) {
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : 0;
}

// The pointer leads into the parsed document and is valid only while that lives.
const Value* Object(const Value& object, const char* key) {
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsObject() ? &it->value : nullptr;
}

// Writes the value out again in compact form, so whitespace from the received text is gone while
// the member order stays.
std::string ToJson(const Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Copies everything out of the document, so the result may outlive it.
Result::ResultData ReadData(const Value& data) {
    Result::ResultData out;
    out.json = ToJson(data);
    out.locale = String(data, "locale");
    if (const Value* ver = Object(data, "ver")) {
        // Created before the loop, so an empty "ver" object gives an empty map, while a missing
        // one leaves the optional unset.
        out.ver.emplace();
        // Entries that are not strings are skipped, and for a repeated name the last one wins.
        for (const auto& m : ver->GetObject())
            if (m.value.IsString())
                (*out.ver)[std::string(m.name.GetString(), m.name.GetStringLength())] =
                    std::string(m.value.GetString(), m.value.GetStringLength());
    }
    // The values are matched to the struct by position, so their order must follow the field
    // declarations; a swap of two strings would still compile.
    if (const Value* c = Object(data, "channel"))
        out.channel = Result::Channel{String(*c, "cid"), String(*c, "cname"), String(*c, "pid"), String(*c, "ext_info"),
                                      Int(*c, "status")};
    if (const Value* p = Object(data, "platform"))
        out.platform =
            Result::Platform{String(*p, "pid"), String(*p, "pname"), String(*p, "ext_info"), Int(*p, "status")};
    if (const Value* c = Object(data, "client"))
        out.client = Result::Client{String(*c, "client_ver"), String(*c, "update_url"), String(*c, "cdn_url"),
                                    String(*c, "down_url"), String(*c, "profile")};
    return out;
}

}  // namespace

std::optional<GameConfig::RequestResult> GameConfig::RequestResult::Parse(std::string_view text) {
    rapidjson::Document doc;
    if (!engine::json::Parse(doc, text) || !doc.IsObject()) return std::nullopt;
    RequestResult result;
    result.code = Int(doc, "code");
    result.message = String(doc, "message");
    // Without a "data" object the answer still counts as parsed, with code and message filled and
    // data unset.
    if (const Value* data = Object(doc, "data")) result.data = ReadData(*data);
    return result;
}
