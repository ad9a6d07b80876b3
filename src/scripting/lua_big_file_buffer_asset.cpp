/*
 * Loads a container asset that packs many files into one byte array. The registered reader
 * ReadBigFile collects the index entries and the bytes from JSON and passes both to Assign, which
 * keeps only entries that fit the bytes. Code that reads a file through its FileSign can therefore
 * rely on Offset and Length staying inside BigBytes.
 */
#include "scripting/lua_big_file_buffer_asset.h"

#include <algorithm>
#include <cstdint>

#include <rapidjson/document.h>

#include "engine/json_check.h"
#include "engine/json_fields.h"
#include "util/base64.h"
#include "util/log.h"

namespace {

// "_bytes" as base64, or "text" as UTF-8 text; nothing else is bytes.
std::vector<uint8_t> ReadBytes(const rapidjson::Value& fields, const std::string& name) {
    engine::json::FieldAudit::Note(fields, "text", engine::json::FieldKind::String);
    auto text = fields.FindMember("text");
    // "text" wins when both fields are present; if it is missing or not a string, "_bytes" is
    // tried.
    if (text != fields.MemberEnd() && text->value.IsString()) {
        const char* s = text->value.GetString();
        // The stored length is used instead of a terminator, so zero bytes inside the text
        // survive.
        return std::vector<uint8_t>(s, s + text->value.GetStringLength());
    }
    engine::json::FieldAudit::Note(fields, "_bytes", engine::json::FieldKind::String);
    auto b64 = fields.FindMember("_bytes");
    if (b64 == fields.MemberEnd() || !b64->value.IsString()) return {};
    auto bytes = util::DecodeBase64(std::string_view(b64->value.GetString(), b64->value.GetStringLength()));
    if (!bytes) {
        util::LogError("[LuaBigFileBufferAsset] {0}: _bytes is not base64", name);
        return {};
    }
    // The value sits inside the optional, so it must be moved explicitly to avoid copying the
    // whole array.
    return std::move(*bytes);
}

// {"_holder": "lua", "_fileSigns": [{"FileName": "a", "Offset": 0, "Length": 3}], "text": "abc"}
void ReadBigFile(LuaBigFileBufferAsset& asset, const rapidjson::Value& fields) {
    std::vector<LuaBigFileBufferAsset::FileSign> signs;
    engine::json::FieldAudit::Note(fields, "_fileSigns", engine::json::FieldKind::Array);
    auto it = fields.FindMember("_fileSigns");
    if (it != fields.MemberEnd() && it->value.IsArray())
        for (const auto& s : it->value.GetArray()) {
            if (!s.IsObject()) continue;
            LuaBigFileBufferAsset::FileSign sign;
            sign.FileName = engine::json::String(s, "FileName");
            // Offsets beyond 32 bits saturate, so they fail the bounds check instead of wrapping.
            const int64_t offset = s.HasMember("Offset") && s["Offset"].IsInt64() ? s["Offset"].GetInt64() : 0;
            // 4294967301 would wrap to 5 in a plain cast; here it becomes 4294967295. Negative
            // values become 0.
            sign.Offset = static_cast<uint32_t>(std::clamp<int64_t>(offset, 0, UINT32_MAX));
            sign.Length = engine::json::Int(s, "Length", 0);
            signs.push_back(std::move(sign));
        }
    asset.Assign(engine::json::String(fields, "_holder"), std::move(signs), ReadBytes(fields, asset.GetName()));
}

}  // namespace

namespace scripting {
// Has to run before an asset of this class is loaded, since it ties the class name to its reader.
void RegisterLuaBigFileBufferAsset() {
    engine::DataAssetRegistry::Register<LuaBigFileBufferAsset>("LuaBigFileBufferAsset", ReadBigFile);
}
}  // namespace scripting

void LuaBigFileBufferAsset::Assign(std::string holder, std::vector<FileSign> signs, std::vector<uint8_t> bytes) {
    _holder = std::move(holder);
    // Set before the loop, because the entries are checked against the new bytes and not the
    // previous ones.
    _bytes = std::move(bytes);
    _fileSigns.clear();
    for (FileSign& sign : signs) {
        // Added in 64 bits: 4294967295 + 10 would wrap to 9 in 32 bits and pass the check. A
        // negative Length counts as 0 here and is rejected by the next line.
        const uint64_t end = uint64_t(sign.Offset) + uint64_t(std::max(sign.Length, 0));
        // An entry may end exactly at the last byte: with 3 bytes, offset 0 and length 3 is kept,
        // length 4 is dropped.
        if (sign.Length < 0 || end > _bytes.size()) {
            util::LogError("[LuaBigFileBufferAsset] {0}: {1} lies outside the bytes", _holder, sign.FileName);
            continue;
        }
        _fileSigns.push_back(std::move(sign));
    }
}
