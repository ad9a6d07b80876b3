/*
 * Settles the boot language from a stored preference and keeps it in static state, together with
 * the text asset that GetTextLocalization reads.
 */
#include "boot/region.h"

#include "core/prefs_helper.h"
#include "boot/text_localization.h"
#include "engine/resources.h"

void Region::Init() {
    const std::string code = PrefsHelper::GetString("Locale", defaultLang_);
    locals_ = GetRegion(code);
    // Derived from the language, not from the stored code: a stored "FR" selects English and gives
    // the name "EN".
    localName_ = GetRegionName(locals_);
    textLocalization_ = engine::Resources::Load<TextLocalizationObject>("localization");
    if (textLocalization_) textLocalization_->SetLocals();
}

Region::Language Region::GetRegion(const std::string& code) {
    // The comparison is exact, so "cn" also means English.
    return code == "CN" ? Language::Chinese : Language::English;
}

std::string Region::GetRegionName(Language language) { return language == Language::Chinese ? "CN" : "EN"; }

const char* Region::LanguageName(Language language) {
    switch (language) {
        case Language::Chinese: return "Chinese";
        case Language::English: return "English";
        // Max is no language; it shares the final return with values outside the enum.
        case Language::Max: break;
    }
    return "Max";
}

std::string Region::GetTextLocalization(const std::string& key) {
    return textLocalization_ ? textLocalization_->GetText(key) : std::string();
}

void Region::Reset() {
    locals_ = Language::English;
    localName_ = "EN";
    textLocalization_.reset();
}
