// XLoader and BufferAsset from scripts: class tables as type arguments,
// callbacks, and the assets handed out.
#include "lua/lua_env.h"
#include "loading/loading_fixture.h"

namespace loading_test {
namespace {

class LoadingLuaTest : public LoadingTest {
protected:
    void SetUp() override {
        LoadingTest::SetUp();
        AddPack("ui", CacheType::None, {},
                {{"config/items.bytes", "items"},
                 {"spriteatlas/icons.spriteatlas", R"({"tag": "icons", "sprites": [{"name": "gun"}]})"}});
        auto file = std::make_shared<XManifest::File>();
        file->name = "files/abc";
        file->location = Location::Data;
        XManifest::Instance().Add(file);
        dir.Write("data/files/abc", "return 42");
        Cache().Initialize();
    }
    void TearDown() override {
        env.reset();
        LoadingTest::TearDown();
    }
    std::unique_ptr<lua::LuaEnv> env = std::make_unique<lua::LuaEnv>();
};

TEST_F(LoadingLuaTest, ScriptsLoadByClassTable) {
    EXPECT_EQ(env->DoString<std::string>("return XLoader.Load('files/abc', BufferAsset).bytes").value, "return 42");
    EXPECT_EQ(env->DoString<std::string>("return XLoader.Load('config/items.bytes', TextAsset).text").value, "items");
    EXPECT_EQ(env->DoString<std::string>("return XLoader.Load('config/items.bytes').name").value, "items");
    EXPECT_TRUE(env->DoString<bool>("return XLoader.Load('config/items.bytes', SpriteAtlas) == nil").value);
    EXPECT_TRUE(env->DoString<bool>("return XLoader.Load('config/items.bytes', XLoader) == nil").value);
    EXPECT_TRUE(log.Contains("[XLoader] XLoader is no asset type"));
    auto sprite = env->DoString<std::string>(
        "return XLoader.Load('spriteatlas/icons.spriteatlas', SpriteAtlas):GetSprite('gun.png').name");
    EXPECT_EQ(sprite.value, "gun");
}

TEST_F(LoadingLuaTest, BufferAssetInitForms) {
    auto r = env->DoString<std::string>(R"(
        local b = BufferAsset.New()
        local out = tostring(b.bytes)
        b:init(3)
        out = out .. ' ' .. #b.bytes
        b:init('xyz')
        return out .. ' ' .. b.bytes
    )");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, "nil 3 xyz");
}

TEST_F(LoadingLuaTest, AsynchronousLoadsCallTheScriptBack) {
    auto started = env->DoString(R"(
        got = {}
        XLoader.LoadAsync('config/items.bytes', TextAsset, function(a) got.one = a and a.text end)
        XLoader.LoadMultiAsync({'config/items.bytes', 'files/abc'}, function(list) got.count = #list end)
        XLoader.LoadSpriteAsync('spriteatlas/icons', function(a) got.atlas = a and a.tag end)
    )");
    ASSERT_TRUE(started.ok) << started.error;
    StepUntil([&] { return env->DoString<bool>("return got.one ~= nil and got.count ~= nil and got.atlas ~= nil").value; });
    EXPECT_EQ(env->DoString<std::string>("return got.one").value, "items");
    EXPECT_EQ(env->DoString<int>("return got.count").value, 2);
    EXPECT_EQ(env->DoString<std::string>("return got.atlas").value, "icons");
}

}  // namespace
}  // namespace loading_test
