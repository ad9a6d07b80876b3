/*
 * Keeps the language, its short code and the loaded boot texts in one object of the process
 * services. Init fills it and the getters only read it; before Init the language is English and
 * text lookups return an empty string.
 */
#include "boot/region.h"

#include "boot/text_localization.h"
#include "core/prefs_helper.h"
#include "engine/resources.h"
#include "engine/services.h"

namespace {

// The process root holds the language: each boot's Init reads it again.
struct Selected {
    Region::Language locals = Region::Language::English;
    std::string localName = "EN";
    std::shared_ptr<TextLocalizationObject> texts;
};

Selected& State() { return engine::Services::Current().Get<Selected>(); }

}  // namespace

void Region::Init() {
    Selected& s = State();
    const std::string code = PrefsHelper::GetString("Locale", defaultLang_);
    // Only the exact code "CN" selects Chinese; "cn" or "FR" gives English. The name is derived
    // back from the result, so it is "CN" or "EN" whatever was stored.
    s.locals = GetRegion(code);
    s.localName = GetRegionName(s.locals);
    s.texts = engine::Resources::Load<TextLocalizationObject>("localization");
    // Called after locals is set, since the language is not passed along.
    if (s.texts) s.texts->SetLocals();
}

Region::Language Region::GetLocals() { return State().locals; }
const std::string& Region::GetLocalName() { return State().localName; }
const std::shared_ptr<TextLocalizationObject>& Region::textLocalization() { return State().texts; }

Region::Language Region::GetRegion(const std::string& code) {
    return code == "CN" ? Language::Chinese : Language::English;
}

std::string Region::GetRegionName(Language language) { return language == Language::Chinese ? "CN" : "EN"; }

const char* Region::LanguageName(Language language) {
    switch (language) {
        case Language::Chinese: return "Chinese";
        case Language::English: return "English";
        case Language::Max: break;
    }
    return "Max";
}

std::string Region::GetTextLocalization(const std::string& key) {
    const auto& texts = State().texts;
    return texts ? texts->GetText(key) : std::string();
}
