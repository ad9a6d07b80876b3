#pragma once
// The boot texts: every key with one text per language, a built-in data asset
// ("localization", class "TextLocalization", docs/assets.md). SetLocals
// picks the texts of the language Region selected.
#include <map>
#include <string>
#include <vector>

#include "engine/data_asset.h"

class TextLocalizationObject : public engine::DataAsset {
public:
    static constexpr const char* kAssetTypeName = "TextLocalizationObject";

    struct LocalEntry {
        std::string key;
        std::vector<std::string> text = std::vector<std::string>(2);  // indexed by Region::Language
    };

    std::vector<LocalEntry> entries_;
    std::map<std::string, std::string> texts_;

    // Rebuilds texts_ for Region::GetLocals(): a missing or empty text is the empty
    // string, never another language's. A key that repeats is one error line and
    // keeps its first text.
    void SetLocals();
    // texts_[key], or empty.
    std::string GetText(const std::string& key) const;
};

class TextLocalization final : public TextLocalizationObject {
public:
    static constexpr const char* kAssetTypeName = "TextLocalization";
};
