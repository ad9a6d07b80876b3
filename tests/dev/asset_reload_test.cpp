// Assets reloaded in a running game: a changed text asset, data asset and sprite
// atlas are seen without a restart, through the bundle cache, whose records stay
// balanced.
#include "dev_fixture.h"

#include <cmath>

#include "engine/asset_bundle.h"
#include "engine/audio/audio_source.h"
#include "engine/game_object.h"
#include "engine/ui/image.h"
#include "loading/asset_bundle_manager.h"
#include "loading/buffer_asset.h"
#include "loading/xloader.h"

namespace dev_test {
namespace {

class AssetReloadTest : public DevTest {
protected:
    // Gives -1 while the picture, its image or its sprite is missing, so a wait polling it goes on
    // instead of crashing.
    static float StarWidth() {
        engine::GameObject* picture = engine::GameObject::Find("picture");
        auto* image = picture ? picture->GetComponent<engine::ui::Image>() : nullptr;
        return image && image->sprite ? image->sprite->rect().width : -1.0f;
    }
    // A null asset and one without bytes both read as empty text, which matches none of the values
    // expected below.
    static std::string Text(const std::shared_ptr<BufferAsset>& data) {
        return data && data->bytes() ? std::string(data->bytes()->begin(), data->bytes()->end()) : std::string();
    }
    // The text main.lua last loaded: its coroutine loads config/note.txt again in each frame, so a
    // reload shows up here by itself. Empty while there is no Lua environment.
    static std::string Note() {
        lua::LuaEnv* env = Game::currentLuaEnv();
        return env ? env->GetGlobal<std::string>("noteText") : std::string();
    }
    // The bundle cache's own invariants: nothing in flight, open exactly when a bundle
    // is held, and every open record's bundle one of the engine's loaded bundles.
    static void ExpectBalanced() {
        size_t open = 0;
        for (const auto& r : AssetBundleManager::Instance().records()) {
            EXPECT_EQ(r->Ref(), 0) << r->name();
            EXPECT_FALSE(r->isLoading) << r->name();
            EXPECT_EQ(r->isDone, r->bundle != nullptr) << r->name();
            if (r->bundle) {
                EXPECT_TRUE(r->bundle->isLoaded()) << r->name();
                ++open;
            }
        }
        // The loop shows that each held bundle is loaded. Equal totals add the other direction, as
        // a bundle the engine still has but no record holds would make the left side larger.
        EXPECT_EQ(engine::AssetBundle::GetAllLoadedAssetBundles().size(), open);
    }
};

// Three kinds of asset reach their users in different ways: the script loads the text each frame,
// the test holds the data asset, and an Image holds the sprite. The restart count at the end shows
// that none of them needed a new game.
TEST_F(AssetReloadTest, ChangedTextDataAndSpriteAreSeenWithoutARestart) {
    Start();
    ASSERT_TRUE(StepUntil([] { return Note() == "first note" && StarWidth() == 16.0f; }));
    // Held over the reload on purpose, to see that the same object gets the new value and that a
    // later load returns it again.
    auto data = XLoader::Load<BufferAsset>("config/data.asset");
    ASSERT_TRUE(data);
    ASSERT_EQ(Text(data), "one");
    ExpectBalanced();

    Write("Assets/Linked/BundledRes/config/note.txt", "second note");
    ASSERT_TRUE(StepUntil([] { return Note() == "second note"; }));
    EXPECT_TRUE(log_.Contains("[dev] Assets/Linked/BundledRes/config/note.txt changed: reloaded bundle config ("));
    ExpectBalanced();

    // Held data assets take the new values in place.
    Write("Assets/Linked/BundledRes/config/data.asset", R"({"class": "BufferAsset", "fields": {"text": "two"}})");
    ASSERT_TRUE(StepUntil([&] { return Text(data) == "two"; }));
    EXPECT_FALSE(data->IsDestroyed());
    EXPECT_EQ(XLoader::Load<BufferAsset>("config/data.asset"), data);

    Write("Assets/Linked/BundledRes/ui/icons.spriteatlas", Atlas(32));
    // Atlas(16) gave the star a rect 16 wide and Atlas(32) makes it 32. Nothing calls SetSprite
    // again, so the shown Image itself must have been brought up to date.
    ASSERT_TRUE(StepUntil([] { return StarWidth() == 32.0f; }));
    EXPECT_TRUE(
        log_.Contains("[dev] Assets/Linked/BundledRes/ui/icons.spriteatlas changed: reloaded bundle ui (1 refreshed)"));
    EXPECT_EQ(session_->restarts(), 0);
    ExpectBalanced();
}

TEST_F(AssetReloadTest, AudioSourcesTakeTheNewClip) {
    // Clip and script are written before Start so that they are in the first build. main.lua
    // requires holder before it starts counting frames, so the speaker exists when Start returns.
    Write("Assets/Linked/BundledRes/config/beep.wav", testing_support::SquareWaveWav(0.5f));
    Write(std::string(kLua) + "holder.lua", R"(
        local speaker = GameObject("speaker"):AddComponent("AudioSource")
        speaker.clip = XLoader.Load("config/beep.wav", AudioClip)
        return { api = require("counter").api }
    )");
    Start();
    engine::GameObject* speaker = engine::GameObject::Find("speaker");
    ASSERT_NE(speaker, nullptr);
    auto* source = speaker->GetComponent<engine::AudioSource>();
    ASSERT_TRUE(source && source->clip);
    EXPECT_NEAR(source->clip->length(), 0.5f, 0.01f);
    Write("Assets/Linked/BundledRes/config/beep.wav", testing_support::SquareWaveWav(0.25f));
    // The pointer is kept over many frames, so this counts on the clip being swapped on the same
    // component and not on a restart that builds the scene anew.
    ASSERT_TRUE(StepUntil([source] { return source->clip && std::abs(source->clip->length() - 0.25f) < 0.01f; }));
    ExpectBalanced();
}

TEST_F(AssetReloadTest, BrokenDataAssetKeepsTheOldValuesAndNamesTheFile) {
    Start();
    auto data = XLoader::Load<BufferAsset>("config/data.asset");
    ASSERT_TRUE(data);
    // Well-formed JSON, so it is refused for what it says and not for its syntax.
    Write("Assets/Linked/BundledRes/config/data.asset", R"({"class": "NoSuchClass"})");
    ASSERT_TRUE(
        StepUntil([this] { return Lines("[dev] Assets/Linked/BundledRes/config/data.asset: not a valid") == 1; }));
    // The held asset must not be emptied or half changed by the failed reload.
    EXPECT_EQ(Text(data), "one");
    EXPECT_NE(session_->overlay().shown().find("config/data.asset"), std::string::npos);
    ExpectBalanced();
}

TEST_F(AssetReloadTest, ShownBundledSceneRestartsAndOtherScenesWaitForTheirLoad) {
    Write("Assets/Linked/BundledRes/config/Arena.scene.json", R"({ "objects": [ { "name": "arena" } ] })");
    Start();
    Write("Assets/Linked/BundledRes/config/Arena.scene.json", R"({ "objects": [ { "name": "arena2" } ] })");
    // Waiting for the log line first gives the next check its meaning: the change has been handled
    // by then, and still nothing restarted.
    ASSERT_TRUE(
        StepUntil([this] { return Lines("[dev] Assets/Linked/BundledRes/config/Arena.scene.json changed") == 1; }));
    EXPECT_EQ(session_->restarts(), 0);  // not shown
    XLoader::LoadSceneAsync("Arena", {});
    // The load ends in a later frame, so the object is polled for. Finding arena2, not arena,
    // shows that the scene came from the bundle as it was after the first change.
    ASSERT_TRUE(StepUntil([] { return engine::GameObject::Find("arena2") != nullptr; }));
    Write("Assets/Linked/BundledRes/config/Arena.scene.json", R"({ "objects": [ { "name": "arena3" } ] })");
    // The same kind of change now restarts the game, because Arena is the scene on show.
    ASSERT_TRUE(StepUntil([this] { return Lines("restarting the game in process (scene Arena is shown)") == 1; }));
    EXPECT_EQ(session_->restarts(), 1);
}

}  // namespace
}  // namespace dev_test
