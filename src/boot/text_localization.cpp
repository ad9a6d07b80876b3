/*
 * Turns the asset's JSON into per-language entries and then into a flat map from key to text for
 * one language. The registered reader fills entries_, SetLocals builds texts_ from them, and
 * GetText looks only in texts_. SetLocals therefore has to run after the reader, and again
 * whenever the language or the entries change.
 */
#include "boot/text_localization.h"

#include <rapidjson/document.h>

#include "boot/region.h"
#include "engine/json_check.h"
#include "util/log.h"

namespace {

// {"entrys_": [{"key": "boot", "text": ["启动", "Booting"]}]}
void ReadTextLocalization(TextLocalization& asset, const rapidjson::Value& fields) {
    asset.entries_.clear();
    engine::json::FieldAudit::Note(fields, "entrys_", engine::json::FieldKind::Array);
    if (!fields.IsObject() || !fields.HasMember("entrys_") || !fields["entrys_"].IsArray()) return;
    for (const auto& e : fields["entrys_"].GetArray()) {
        if (!e.IsObject() || !e.HasMember("key") || !e["key"].IsString()) continue;
        TextLocalizationObject::LocalEntry entry;
        entry.key = e["key"].GetString();
        if (e.HasMember("text") && e["text"].IsArray()) {
            entry.text.clear();
            // A non-string element still takes a slot, as an empty text, so the texts after it
            // keep their language index: ["a", 5, "c"] becomes "a", "", "c".
            for (const auto& t : e["text"].GetArray()) entry.text.emplace_back(t.IsString() ? t.GetString() : "");
        }
        asset.entries_.push_back(std::move(entry));
    }
}

}  // namespace

namespace boot {
void RegisterTextLocalization() {
    engine::DataAssetRegistry::Register<TextLocalization>("TextLocalization", ReadTextLocalization);
}
}  // namespace boot

void TextLocalizationObject::SetLocals() {
    const Region::Language language = Region::GetLocals();
    util::LogInfo("[TextLocalization] SetLocals {0} {1}", Region::GetRegionName(language),
                  Region::LanguageName(language));
    texts_.clear();
    const auto index = static_cast<size_t>(language);
    for (const LocalEntry& entry : entries_) {
        // The bounds check covers arrays shorter than the language index: one text and index 1
        // give an empty string instead of a read past the end.
        const std::string text = index < entry.text.size() ? entry.text[index] : std::string();
        if (!texts_.emplace(entry.key, text).second) util::LogError("[TextLocalization] duplicate key {0}", entry.key);
    }
}

std::string TextLocalizationObject::GetText(const std::string& key) const {
    auto it = texts_.find(key);
    return it != texts_.end() ? it->second : std::string();
}
