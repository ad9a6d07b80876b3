// The language from the preference "Locale" and the boot texts of the
// built-in asset "localization" (the sample's own asset).
#include "boot/region.h"

#include "boot/text_localization.h"
#include "boot/ui_localize.h"
#include "boot_ui_fixture.h"
#include "engine/ui/image.h"
#include "engine/resources.h"
#include "engine/ui/text.h"
#include "platform/phone_helper.h"

namespace boot_ui_test {
namespace {

class RegionTest : public BootUiTest {
protected:
    // The package root points at an empty temporary folder, so a test has boot texts only if it
    // writes them there itself.
    void SetUp() override {
        BootUiTest::SetUp();
        engine::Application::SetPackageRoot(package_.str());
    }
    void WithSampleTexts() { package_.Write("Resources/localization.asset", SampleFile("Resources/localization.asset")); }
    testing_support::TempDir package_;
};

// Each case starts from cleared preferences, so the nullptr case really has no "Locale" and
// doesn't inherit the previous one. The language is read in Region::Init, which is why every
// change of the preference is followed by another Init.
TEST_F(RegionTest, LocaleSelectsTheLanguage) {
    WithSampleTexts();
    struct Case {
        const char* locale;  // nullptr: no preference
        Region::Language language;
        const char* name;
        const char* boot;
    };
    const Case cases[] = {
        {"CN", Region::Language::Chinese, "CN", "启动游戏"},
        {"cn", Region::Language::English, "EN", "Starting the game"},  // exactly "CN" only
        {"EN", Region::Language::English, "EN", "Starting the game"},
        {"FR", Region::Language::English, "EN", "Starting the game"},
        {nullptr, Region::Language::English, "EN", "Starting the game"},
    };
    for (const Case& c : cases) {
        PrefsHelper::Clear();
        if (c.locale) PrefsHelper::SetString("Locale", c.locale);
        Region::Init();
        EXPECT_EQ(Region::GetLocals(), c.language) << (c.locale ? c.locale : "none");
        EXPECT_EQ(Region::GetLocalName(), c.name);
        EXPECT_EQ(Region::GetTextLocalization("boot"), c.boot);
        // An unknown key gives an empty string, not the key itself.
        EXPECT_EQ(Region::GetTextLocalization("no such key"), "");
    }
    // Every key the framework uses has both texts.
    for (const char* key : {"version", "download", "totalsize", "newvertitle", "integrity", "boot", "newverhint",
                            "newversion", "upgrade", "cancel", "quit", "overweight", "overweightcontent", "confirm"})
        for (const char* locale : {"CN", "EN"}) {
            // Overwriting the preference is enough here, with no Clear, as both passes set it.
            PrefsHelper::SetString("Locale", locale);
            Region::Init();
            EXPECT_FALSE(Region::GetTextLocalization(key).empty()) << key << " " << locale;
        }
}

// Without the asset the language falls back to English and lookups give empty strings, both before
// Init and after an Init that found nothing. Callers therefore need no null check of their own
// around GetTextLocalization.
TEST_F(RegionTest, EmptyBeforeInitAndWithoutTheAsset) {
    EXPECT_EQ(Region::GetLocals(), Region::Language::English);
    EXPECT_EQ(Region::GetTextLocalization("boot"), "");
    Region::Init();  // no asset in the package
    EXPECT_EQ(Region::textLocalization(), nullptr);
    EXPECT_EQ(Region::GetTextLocalization("boot"), "");
}

TEST_F(RegionTest, MissingTextsStayEmptyAndRepeatedKeysKeepTheFirst) {
    // The position in "text" selects the language: slot 0 is Chinese and slot 1 is English.
    // "only-en" has an empty slot 0, "short" has no slot 1 at all, and "twice" appears two times
    // with different texts.
    package_.Write("Resources/localization.asset", R"({"class": "TextLocalization", "fields": {"entrys_": [
        {"key": "only-en", "text": ["", "English"]},
        {"key": "short", "text": ["中文"]},
        {"key": "twice", "text": ["一", "one"]},
        {"key": "twice", "text": ["二", "two"]}
    ]}})");
    PrefsHelper::SetString("Locale", "CN");
    Region::Init();
    EXPECT_EQ(Region::GetTextLocalization("only-en"), "");  // not the English text
    EXPECT_EQ(Region::GetTextLocalization("short"), "中文");
    // The first entry wins, so "twice" gives its slot 0 text and not that of the second entry. The
    // repeat is only logged.
    EXPECT_EQ(Region::GetTextLocalization("twice"), "一");
    EXPECT_TRUE(log_.Contains("[TextLocalization] duplicate key twice"));
    EXPECT_TRUE(log_.Contains("[TextLocalization] SetLocals CN Chinese"));

    PrefsHelper::SetString("Locale", "EN");
    Region::Init();
    // A list shorter than the language's slot counts as a missing text: "short" has one element,
    // so slot 1 gives an empty string instead of reading past the end.
    EXPECT_EQ(Region::GetTextLocalization("short"), "");  // no English slot
}

TEST_F(RegionTest, UILocalizeAsksTheScriptsLookups) {
    auto go = engine::GameObject::Create("label");
    // The object is inactive while it is put together, so the activation below happens with the
    // key already set and shows what enabling does without a lookup.
    go->SetActive(false);
    auto* rich = go->AddComponent<engine::ui::TextMeshProUGUI>();
    rich->text = "before";
    auto* localize = go->AddComponent<UILocalize>();
    localize->key = "greeting";

    go->SetActive(true);  // no lookup yet: the text stays
    EXPECT_EQ(rich->text, "before");

    UILocalize::textLocalizeFunc_() = [](std::string key) { return "<" + key + ">"; };
    // Installing a lookup doesn't touch labels that already exist, so the test calls Refresh to
    // have the text fetched again.
    localize->Refresh();
    EXPECT_EQ(rich->text, "<greeting>");  // the rich label when there is no plain one

    // With both kinds of label on one object, only the plain one is written from here on. The rich
    // label keeps "<greeting>" from the earlier Refresh, which the last check of this part relies
    // on.
    auto* plain = go->AddComponent<engine::ui::Text>();
    localize->key = "";
    plain->text = "kept";
    localize->Refresh();
    EXPECT_EQ(plain->text, "kept");  // an empty key keeps the text
    localize->key = "k";
    localize->Refresh();
    EXPECT_EQ(plain->text, "<k>");  // the plain label first
    EXPECT_EQ(rich->text, "<greeting>");

    // Picture mode: the image's sprite name becomes the key.
    auto pic = engine::GameObject::Create("pic");
    auto* image = pic->AddComponent<engine::ui::Image>();
    image->sprite = std::make_shared<engine::Sprite>("flag_en", engine::Sprite::Rect{}, 0.5f, 0.5f, "icons");
    std::string askedKey;
    engine::ui::Image* askedImage = nullptr;
    // The sprite lookup returns nothing. It is handed the key and the image, and changing the
    // picture is left to it.
    UILocalize::spriteLocalizeFunc_() = [&](std::string key, engine::ui::Image* img) {
        askedKey = key;
        askedImage = img;
    };
    auto* spriteLocalize = pic->AddComponent<UILocalize>();
    spriteLocalize->is_sprite = true;
    // The key was never assigned: Refresh takes "flag_en" from the sprite's name, stores it in key
    // and passes it on with the image.
    spriteLocalize->Refresh();
    EXPECT_EQ(askedKey, "flag_en");
    EXPECT_EQ(askedImage, image);
    EXPECT_EQ(spriteLocalize->key, "flag_en");

    // The lookups are static and outlive the test, while the sprite one captures locals by
    // reference. Clearing them here keeps a later Refresh from calling into a dead stack frame.
    UILocalize::Clear();
    EXPECT_FALSE(UILocalize::textLocalizeFunc_());
    EXPECT_FALSE(UILocalize::spriteLocalizeFunc_());
}

}  // namespace
}  // namespace boot_ui_test

namespace boot_ui_test {
namespace {

// The expansion file is there when the boot texts ("localization.asset") are.
TEST_F(RegionTest, ObbExistsWhenTheBootTextsLoad) {
    const auto platform = engine::Application::Platform();
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    EXPECT_FALSE(PhoneHelper::IsExistObb()) << "no asset yet";
    WithSampleTexts();
    // The check above already looked for the asset and found none. Resetting the assets makes the
    // next look read the package again, now with the file in it.
    engine::Assets::Reset();
    EXPECT_TRUE(PhoneHelper::IsExistObb());
    engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
    EXPECT_FALSE(PhoneHelper::IsExistObb()) << "only Android has an expansion file";
    // The platform is process-wide, so the saved value is put back for the tests that follow. The
    // checks above are EXPECTs, which don't leave the test early.
    engine::Application::SetPlatform(platform);
}

}  // namespace
}  // namespace boot_ui_test
