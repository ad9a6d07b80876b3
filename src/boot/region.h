#pragma once
// The player's language and the boot texts in it, before any script runs.
// Init reads the preference "Locale" ("CN" selects Chinese, anything else
// English) and loads the built-in data asset "localization".
#include <cstdint>
#include <memory>
#include <string>

class TextLocalizationObject;

class Region final {
public:
    enum class Language : int32_t { Chinese = 0, English = 1, Max = 2 };

    static inline const std::string defaultLang_ = "EN";

    static void Init();
    static Language GetRegion(const std::string& code);
    static std::string GetRegionName(Language language);
    static Language GetLocals();
    static const std::string& GetLocalName();
    // The text of key in the selected language; empty without the asset or the key.
    static std::string GetTextLocalization(const std::string& key);
    // "Chinese", "English" (log lines).
    static const char* LanguageName(Language language);

    static const std::shared_ptr<TextLocalizationObject>& textLocalization();
};
