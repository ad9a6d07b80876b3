// Sprite atlases: sprites by name and the late binding of atlases by tag.
#include "engine/sprite_atlas.h"
#include "engine/assets/assets_fixture.h"
#include "engine/game_object.h"
#include "engine/object_template.h"
#include "engine/render/camera.h"
#include "engine/transform.h"
#include "engine/ui/image.h"
#include "util/base64.h"

namespace assets_test {
namespace {

using engine::SpriteAtlas;
using engine::SpriteAtlasManager;

// Builds an atlas with a single sprite "a". The tag is pasted into the JSON unescaped, so it must
// not contain quotes or backslashes.
std::shared_ptr<SpriteAtlas> MakeAtlas(const std::string& tag) {
    return SpriteAtlas::Parse(R"({"tag": ")" + tag + R"(", "sprites": [{"name": "a", "rect": [1, 2, 3, 4], "pivot": [0, 1]}]})",
                              tag, "test");
}

using SpriteAtlasTest = AssetsTest;

TEST_F(SpriteAtlasTest, SpritesAreFoundByNameWithOrWithoutExtension) {
    auto atlas = MakeAtlas("ui");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->tag(), "ui");
    ASSERT_TRUE(atlas->GetSprite("a"));
    EXPECT_EQ(atlas->GetSprite("a.png"), atlas->GetSprite("a"));
    // The pivot is [0, 1] in the JSON, so its second number is the y value.
    EXPECT_EQ(atlas->GetSprite("a")->pivotY(), 1.0f);
    EXPECT_EQ(atlas->GetSprite("a")->atlasTag(), "ui");
    EXPECT_FALSE(atlas->GetSprite("b"));
    // Rejected in turn: a sprite without a name and with an empty rect, a root that is not an
    // object, and nesting that is too deep.
    EXPECT_FALSE(SpriteAtlas::Parse(R"({"sprites": [{"rect": []}]})", "x", "inline"));
    EXPECT_FALSE(SpriteAtlas::Parse("[]", "x", "inline"));
    EXPECT_FALSE(SpriteAtlas::Parse(testing_support::NestedJson(testing_support::kDeepNesting, R"({"tag":"t","sprites":)", "}"), "x", "inline"));
}

TEST_F(SpriteAtlasTest, ARequestedAtlasBindsWhenTheHandlerDeliversIt) {
    std::vector<std::string> asked;
    SpriteAtlasManager::Deliver later;
    // The handler only stores `deliver`, which keeps the requests pending until the test calls it.
    SpriteAtlasManager::atlasRequested.Add([&](std::string tag, SpriteAtlasManager::Deliver deliver) {
        asked.push_back(tag);
        later = deliver;
    });
    int bound = 0;
    // An atlas adds 1 and a null adds 100, so a total of 2 proves that both callbacks ran and that
    // neither got null.
    SpriteAtlasManager::RequestAtlas("ui", [&](std::shared_ptr<SpriteAtlas> a) { bound += a ? 1 : 100; });
    SpriteAtlasManager::RequestAtlas("ui", [&](std::shared_ptr<SpriteAtlas> a) { bound += a ? 1 : 100; });
    EXPECT_EQ(asked, (std::vector<std::string>{"ui", "ui"}));
    EXPECT_TRUE(SpriteAtlasManager::IsPending("ui"));
    EXPECT_EQ(bound, 0);

    auto atlas = MakeAtlas("ui");
    // `later` holds the Deliver of the second request only, yet one call serves both waiting
    // callbacks: `bound` goes from 0 to 2.
    later(atlas);
    EXPECT_EQ(bound, 2);
    EXPECT_FALSE(SpriteAtlasManager::IsPending("ui"));
    EXPECT_EQ(SpriteAtlasManager::GetBoundAtlas("ui"), atlas);
    // The tag is bound by now, so the callback runs inside RequestAtlas itself and `bound` is 3 on
    // the next line.
    SpriteAtlasManager::RequestAtlas("ui", [&](std::shared_ptr<SpriteAtlas> a) { bound += a == atlas ? 1 : 100; });
    EXPECT_EQ(bound, 3);
    EXPECT_EQ(asked.size(), 2u);  // bound: no new request

    // The callbacks took their shared_ptr by value and dropped it on return, and the last lambda
    // captures `atlas` by reference, so this reset releases the last owner.
    atlas.reset();  // bound weakly: gone once nothing holds it
    EXPECT_FALSE(SpriteAtlasManager::GetBoundAtlas("ui"));
}

TEST_F(SpriteAtlasTest, ARawImageOfASceneShowsTheWholeAtlas) {
    auto atlas =
        SpriteAtlas::Parse(R"({"tag": "bg", "width": 64, "height": 32, "sprites": [{"name": "back"}]})", "bg", "test");
    ASSERT_TRUE(atlas);
    SpriteAtlasManager::atlasRequested.Add([&](const std::string& tag, const SpriteAtlasManager::Deliver& deliver) {
        if (tag == "bg") deliver(atlas);
    });
    auto tree = engine::ObjectTemplate::Parse(R"({"name": "pictures", "children": [
        {"name": "a", "components": [{"type": "RawImage", "fields": {"texture": "bg", "uvRect": [0, 0, 0.5, 1]}}]},
        {"name": "b", "components": [{"type": "RawImage", "fields": {"texture": "bg"}}]}]})",
                                              "pictures");
    ASSERT_TRUE(tree);
    auto go = tree->Instantiate(nullptr);
    auto* a = go->transform().GetChild(0)->GetComponent<engine::ui::RawImage>();
    auto* b = go->transform().GetChild(1)->GetComponent<engine::ui::RawImage>();
    ASSERT_TRUE(a && b && a->texture);
    EXPECT_EQ(a->texture->width(), 64);
    EXPECT_EQ(a->texture->height(), 32);
    EXPECT_EQ(a->texture, b->texture) << "one picture for the atlas";
    EXPECT_EQ(a->texture, atlas->texture());
}

TEST_F(SpriteAtlasTest, WithoutAHandlerARequestIsAnErrorLine) {
    bool called = false;
    SpriteAtlasManager::RequestAtlas("ui", [&](std::shared_ptr<SpriteAtlas>) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.Contains("no handler for the atlas request: ui"));
}

// A 2 x 2 PNG: red, green on the bottom row; blue, clear on the top.
std::string PictureUri() {
    engine::Texture2D t(2, 2);
    t.SetPixel(0, 0, {255, 0, 0, 255});
    t.SetPixel(1, 0, {0, 255, 0, 255});
    t.SetPixel(0, 1, {0, 0, 255, 255});
    t.SetPixel(1, 1, {0, 0, 0, 0});
    return "data:image/png;base64," + util::EncodeBase64(engine::ImageConversion::EncodeToPNG(t));
}

TEST_F(SpriteAtlasTest, TheImageFieldCarriesThePixels) {
    const std::string sprites = R"("sprites": [{"name": "a", "rect": [1, 0, 1, 1]}])";
    auto atlas = SpriteAtlas::Parse("{" + sprites + R"(, "image": ")" + PictureUri() + R"("})", "ui", "ui.spriteatlas");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->width(), 2) << "the picture's size when the description gives none";
    EXPECT_EQ(atlas->height(), 2);
    EXPECT_EQ(atlas->texture()->GetPixel(0, 0), (engine::Color32{255, 0, 0, 255})) << "bottom row first";
    EXPECT_EQ(atlas->texture()->GetPixel(1, 0), (engine::Color32{0, 255, 0, 255}));
    EXPECT_EQ(atlas->texture()->GetPixel(0, 1), (engine::Color32{0, 0, 255, 255}));
    EXPECT_EQ(atlas->texture()->GetPixel(1, 1).a, 0);
    EXPECT_TRUE(SpriteAtlas::Parse(R"({"width": 2, "height": 2, "image": ")" + PictureUri() + R"("})", "ui", "x"));

    const struct {
        std::string text, error;
    } bad[] = {
        {R"({"width": 4, "height": 2, "image": ")" + PictureUri() + R"("})", "\"image\" is 2x2, the atlas 4x2"},
        {R"({"image": "ui.png"})", "\"image\" is not a data:image/"},
        {R"({"image": "data:image/png;base64,@@@@"})", "\"image\" is not valid Base64"},
        {R"({"image": "data:image/png;base64,QUJDRA=="})", "\"image\" is not a PNG or JPEG picture"},
    };
    for (const auto& c : bad) {
        log.Clear();
        EXPECT_FALSE(SpriteAtlas::Parse(c.text, "ui", "bad.spriteatlas")) << c.text;
        EXPECT_TRUE(log.Contains("bad.spriteatlas: " + c.error)) << c.text;
    }
}

}  // namespace
}  // namespace assets_test
