// XLoader and BufferAsset from scripts: class tables as type arguments,
// callbacks, and the assets handed out.
#include <filesystem>

#include "lua/lua_env.h"
#include "loading/loading_fixture.h"

namespace loading_test {
namespace {

// Gives scripts both kinds of source: a pack with a text and a sprite atlas, and a loose file that
// lies outside any bundle. The tests run script text in one environment and read the results back
// through its globals.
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
        // Comes last because the cache only knows the packs that are in the manifest by now.
        Cache().Initialize();
    }
    void TearDown() override {
        // The environment goes first: its globals and callbacks may still hold assets and load
        // handles, which have to be let go before the loader and the engine are reset.
        env.reset();
        LoadingTest::TearDown();
    }
    std::unique_ptr<lua::LuaEnv> env = std::make_unique<lua::LuaEnv>();
};

// The class table picks the asset type, so the loose file is read as a BufferAsset and the packed
// one as a TextAsset. Without a type the asset is found by path alone, and its name is the file
// name without folder or extension.
TEST_F(LoadingLuaTest, ScriptsLoadByClassTable) {
    EXPECT_EQ(env->DoString<std::string>("return XLoader.Load('files/abc', BufferAsset).bytes").value, "return 42");
    EXPECT_EQ(env->DoString<std::string>("return XLoader.Load('config/items.bytes', TextAsset).text").value, "items");
    EXPECT_EQ(env->DoString<std::string>("return XLoader.Load('config/items.bytes').name").value, "items");
    // An asset of another type gives nil, not an error. XLoader in the next line is a class table
    // too but no asset class, so it gives nil as well and is logged.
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

    // A length from a script is bounded: over it, one line and the buffer as it was.
    auto bounded = env->DoString<std::string>(R"(
        local b = BufferAsset.New()
        b:init(2^31 - 1)
        local out = tostring(b.bytes)
        b:init(4)
        b:init(256 * 1024 * 1024 + 1)
        return out .. ' ' .. #b.bytes
    )");
    ASSERT_TRUE(bounded.ok) << bounded.error;
    EXPECT_EQ(bounded.value, "nil 4");
}

// The bundle manager's own asynchronous steps take records a script may pass as
// nil: one line, a finished handle, no crash.
TEST_F(LoadingLuaTest, BundleStepsOfANilRecordFinishAtOnce) {
    auto r = env->DoString<bool>(R"(
        local m = AssetBundleManager.Instance
        handles = {m:_LoadAssetBundleAsync(nil, true), m:_LoadDependenciesAsync(nil)}
        return handles[1] ~= nil and handles[2] ~= nil
    )");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.value);
    StepUntil([&] { return env->DoString<bool>("return handles[1].done and handles[2].done").value; });
    EXPECT_TRUE(log.Contains("_LoadAssetBundleAsync: no bundle record"));
}

TEST_F(LoadingLuaTest, AsynchronousLoadsCallTheScriptBack) {
    // The results go into a global table because the callbacks run in later frames, after this
    // chunk has returned. The sprite path has no extension here, unlike in the synchronous load.
    auto started = env->DoString(R"(
        got = {}
        XLoader.LoadAsync('config/items.bytes', TextAsset, function(a) got.one = a and a.text end)
        XLoader.LoadMultiAsync({'config/items.bytes', 'files/abc'}, function(list) got.count = #list end)
        XLoader.LoadSpriteAsync('spriteatlas/icons', function(a) got.atlas = a and a.tag end)
    )");
    ASSERT_TRUE(started.ok) << started.error;
    // If a callback never comes, this loop runs out of frames and the comparisons below report
    // which value is missing.
    StepUntil([&] { return env->DoString<bool>("return got.one ~= nil and got.count ~= nil and got.atlas ~= nil").value; });
    EXPECT_EQ(env->DoString<std::string>("return got.one").value, "items");
    EXPECT_EQ(env->DoString<int>("return got.count").value, 2);
    EXPECT_EQ(env->DoString<std::string>("return got.atlas").value, "icons");
}

// A script loads a bundle asynchronously, reads the progress while it waits with
// Yieldk, and cancels a second load, whose callback then never runs.
TEST_F(LoadingLuaTest, AsyncLoadHandlesProgressWaitAndCancel) {
    AddPack("common", CacheType::None, {}, {{"shared/base.bytes", "base"}});
    AddPack("weapons", CacheType::None, {"common"}, {{"guns/rifle.bytes", "rifle"}});
    AddPack("sounds", CacheType::None, {}, {{"audio/boom.bytes", "boom"}});
    Cache().Initialize();
    auto started = env->DoString(R"(
        seen = {}
        first = XLoader.LoadAsync('guns/rifle.bytes', TextAsset, function(a) seen.callback = a.text end)
        second = XLoader.LoadAsync('audio/boom.bytes', TextAsset, function(a) seen.second = true end)
        second:Cancel()
        progress = {}
        CoroutineHelper.Run(function()
            while not first.done do
                progress[#progress + 1] = first.progress
                coroutine.yield()
            end
        end)
        -- A frame task waits on the handle it yields.
        CoroutineHelper.Run(function()
            coroutine.yield(first)
            seen.waited = first.result.text
            seen.final = first.progress
        end)
    )");
    ASSERT_TRUE(started.ok) << started.error;
    StepUntil([&] { return env->DoString<bool>("return seen.waited ~= nil").value; });
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ("rifle", env->DoString<std::string>("return seen.waited").value);
    EXPECT_EQ("rifle", env->DoString<std::string>("return seen.callback").value);
    EXPECT_EQ(1.0, env->DoString<double>("return seen.final").value);
    EXPECT_TRUE(env->DoString<bool>(R"(
        if #progress == 0 then return false end
        for i, p in ipairs(progress) do
            if p < 0 or p >= 1 or (i > 1 and p < progress[i - 1]) then return false end
        end
        return true)").value) << "progress below 1 and rising while the load runs";
    EXPECT_TRUE(env->DoString<bool>("return second.done and second.stopped and second.result == nil").value);
    EXPECT_TRUE(env->DoString<bool>("return seen.second == nil").value) << "a cancelled load calls nobody back";
}

// The typed form without a type argument, and the other handles.
TEST_F(LoadingLuaTest, OtherAsyncFormsHandBackHandles) {
    // The handle carries the same result the callback gets, and _LoadAsync passes its last
    // argument, 7, through to the callback as a second parameter.
    auto started = env->DoString(R"(
        got = {}
        plain = XLoader.LoadAsync('config/items.bytes', function(a) got.plain = a.name end)
        multi = XLoader.LoadMultiAsync({'config/items.bytes', 'files/abc'}, function(list) got.count = #list end)
        param = XLoader._LoadAsync('config/items.bytes', TextAsset, function(a, p) got.param = p end, 7)
        unload = XLoader.UnloadUnusedAssets()
    )");
    ASSERT_TRUE(started.ok) << started.error;
    StepUntil([&] { return env->DoString<bool>("return plain.done and multi.done and param.done").value; });
    EXPECT_EQ("items", env->DoString<std::string>("return got.plain").value);
    EXPECT_EQ("items", env->DoString<std::string>("return plain.result.name").value);
    EXPECT_EQ(2, env->DoString<int>("return #multi.result").value);
    EXPECT_EQ(7, env->DoString<int>("return got.param").value);
    // Waited for separately because unloading hands back another kind of handle, whose flag is
    // isDone and not done.
    StepUntil([&] { return env->DoString<bool>("return unload.isDone").value; });
    EXPECT_TRUE(env->DoString<bool>("return unload.isDone and unload.progress == 1").value);
}

// A missing asset is reported with the path as the script wrote it, where the load looked
// and the script line that asked, for loads now and later alike; C++ callers get no line.
TEST_F(LoadingLuaTest, AMissingAssetNamesThePathTheLocationAndTheScriptLine) {
    std::filesystem::remove(dir / "data" / "files" / "abc");
    auto r = env->DoString(
        "local a = XLoader.Load('game/motd_typo.txt')\n"
        "local b = XLoader.Load('files/abc', BufferAsset)\n"
        "XLoader.LoadAsync('config/none.bytes', function() end)\n",
        "@Assets/Code/Lua/game/motd.lua");
    ASSERT_TRUE(r.ok) << r.error;
    StepUntil([&] { return log.Contains("config/none"); });
    const std::pair<const char*, const char*> cases[] = {
        {"[XLoader] Can't find game/motd_typo in Resources: game/motd_typo.txt is not listed by the manifest, and "
         "the pack its rules name (",
         "; asked at Assets/Code/Lua/game/motd.lua:1"},
        {"[XLoader] Can't find files/abc in Location(Data): files/abc is not in the writable data folder (files/abc)",
         "; asked at Assets/Code/Lua/game/motd.lua:2"},
        {"[XLoader] Can't find config/none in Resources: config/none.bytes is not listed",
         "; asked at Assets/Code/Lua/game/motd.lua:3"},
    };
    for (const auto& [head, site] : cases) {
        std::string line;
        for (const std::string& e : log.Errors())
            if (e.rfind(head, 0) == 0) line = e;
        ASSERT_FALSE(line.empty()) << head << "\n" << testing::PrintToString(log.Errors());
        EXPECT_TRUE(line.ends_with(site)) << line;
    }
    log.Clear();
    EXPECT_FALSE(XLoader::Load("game/motd_typo.txt", engine::AssetType::Of<engine::Object>()));
    ASSERT_FALSE(log.Errors().empty());
    EXPECT_EQ(log.Errors().back().find("asked at"), std::string::npos) << "no script asked: " << log.Errors().back();
}

}  // namespace
}  // namespace loading_test
