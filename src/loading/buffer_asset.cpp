/*
 * Fills a byte buffer from a length, a text asset or ready bytes, and registers the reader that
 * builds the asset from its JSON fields. The reader ends in the same init overload that takes
 * ready bytes.
 */
#include "loading/buffer_asset.h"

#include <rapidjson/document.h>

#include "engine/json_check.h"
#include "engine/text_asset.h"
#include "util/base64.h"
#include "util/log.h"

void BufferAsset::init(int32_t length) {
    // Checked before the cast to size_t, which would turn -1 into a huge size. A refused length
    // leaves the present buffer as it was.
    if (length < 0) {
        util::LogError("[BufferAsset] init with the negative length {0}", length);
        return;
    }
    if (length > kMaxLength) {
        util::LogError("[BufferAsset] init with the length {0}, over the bound {1}", length, kMaxLength);
        return;
    }
    _buffer = Bytes(static_cast<size_t>(length), 0);
}

void BufferAsset::init(const engine::TextAsset* textAsset) {
    // A null text asset changes nothing.
    if (textAsset) _buffer = textAsset->bytes();
}

void BufferAsset::init(std::optional<Bytes> buffer) { _buffer = std::move(buffer); }

namespace {
using util::DecodeBase64;
}  // namespace

namespace loading {
void RegisterBufferAsset() {
    // Fields: "_buffer" as base64 text or null; or "text", the bytes as UTF-8 text.
    engine::DataAssetRegistry::Register<BufferAsset>(
        "BufferAsset", [](BufferAsset& asset, const rapidjson::Value& fields) {
            engine::json::FieldAudit::Note(fields, "text", engine::json::FieldKind::String);
            auto text = fields.FindMember("text");
            // A string here wins over "_buffer"; any other kind falls through to it.
            if (text != fields.MemberEnd() && text->value.IsString()) {
                const char* s = text->value.GetString();
                // Uses the stored length, so zero bytes inside the text are kept.
                asset.init(BufferAsset::Bytes(s, s + text->value.GetStringLength()));
                return;
            }
            engine::json::FieldAudit::Note(fields, "_buffer", engine::json::FieldKind::String);
            auto buffer = fields.FindMember("_buffer");
            if (buffer == fields.MemberEnd() || !buffer->value.IsString()) return;
            auto bytes = DecodeBase64(std::string(buffer->value.GetString(), buffer->value.GetStringLength()));
            if (!bytes) util::LogError("[BufferAsset] {0}: _buffer is not base64", asset.GetName());
            // Runs after a failed decode too, leaving the asset with no buffer; "AQI=" gives the
            // bytes 1 and 2.
            asset.init(std::move(bytes));
        });
}
}  // namespace loading
