// Module loading through the asset loader: names to asset paths, the
// manifest's locations, and falling through to Lua's other searchers.
#include "scripting/lua_file_picker.h"

#include <gtest/gtest.h>

#include "core/coroutine_helper.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/resources.h"
#include "loading/xloader.h"
#include "lua/lua_env.h"
#include "support/test_env.h"
#include "manifest/xmanifest.h"
#include "util/ghelper.h"

namespace {

using testing_support::TempDir;

// The marker keeps a module that was not found distinct from one whose file is empty.
std::string Text(const std::optional<std::vector<std::uint8_t>>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
}

// Sets up a small game on disk: pkg holds the built-in files, data the writable ones. A test
// writes module files and then calls Ship, since a file alone does not tell the loader where to
// look.
class LuaFilePickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        engine::Application::SetPackageRoot((dir_ / "pkg").string());
        engine::Application::SetPersistentDataPath((dir_ / "data").string());
    }
    void TearDown() override {
        Reset();
        engine::Application::SetPackageRoot("");
        engine::Application::SetPersistentDataPath("");
    }
    // The loader, assets, manifest and engine are shared by the whole process, so they are cleared
    // both before and after a test.
    static void Reset() {
        XLoader::Clear();
        engine::Assets::Reset();
        XManifest::Instance().Reset();
        engine::Engine::Reset();
    }
    // Modules and where the manifest says they are (0 built-in, 1 writable data folder).
    void Ship(const std::vector<std::pair<std::string, int>>& modules) {
        // The comma goes before each entry except the first, so the list is valid JSON for any
        // number of modules, none included.
        std::string files;
        for (const auto& [module, location] : modules)
            files += std::string(files.empty() ? "" : ",") + R"({"checksum": 0, "name": ")" +
                     LuaFilePicker::AssetPath(module) + R"(", "location": )" + std::to_string(location) +
                     R"(, "cacheType": 0, "packageType": 0, "compressionType": 0, "size": 0})";
        dir_.Write("pkg/StreamingAssets/manifest",
                   R"({"packs": [], "files": [)" + files + R"(], "scenes": [], "spritePacks": [], "bundleRules": null})");
        // Runs after the write because it takes up the file just written. A second Ship in the
        // same test replaces the whole file, so it must list each module still wanted.
        XManifest::Instance().Initialize();
    }
    void BuiltIn(const std::string& module, const std::string& text) {
        dir_.Write("pkg/Resources/" + LuaFilePicker::AssetPath(module), text);
    }
    void Installed(const std::string& module, const std::string& text) {
        dir_.Write("data/" + LuaFilePicker::AssetPath(module), text);
    }
    TempDir dir_;
    testing_support::LogCapture log_;
};

TEST_F(LuaFilePickerTest, NamesHashTheModuleWithDotsAndSlashesAsPlus) {
    // The written-out hash pins the algorithm itself; the next line computes its expectation with
    // Md5Sum and would follow a change there.
    EXPECT_EQ(LuaFilePicker::AssetPath("main"), "files/fad58de7366495db4650cfefac2fcd61");
    EXPECT_EQ(LuaFilePicker::AssetPath("a.b.c"), "files/" + GHelper::Md5Sum("a+b+c"));
    // Dots, slashes and plus signs all hash alike, so two modules cannot differ only in these.
    EXPECT_EQ(LuaFilePicker::AssetPath("a.b"), LuaFilePicker::AssetPath("a/b"));
    EXPECT_EQ(LuaFilePicker::AssetPath("a.b"), LuaFilePicker::AssetPath("a+b"));
    // Traversal-looking names only ever pick a hashed file.
    EXPECT_EQ(LuaFilePicker::AssetPath("../x").rfind("files/", 0), 0u);
    // "files/" is 6 characters and an MD5 in hex is 32, however long the module name is.
    EXPECT_EQ(LuaFilePicker::AssetPath("../x").size(), 6u + 32u);
}

TEST_F(LuaFilePickerTest, TheManifestDecidesWhereAModuleComesFrom) {
    BuiltIn("a.b", "return 'built-in'");
    // c exists in both places with different text, so the result shows which one the manifest's
    // location picked.
    BuiltIn("c", "return 'built-in c'");
    Installed("c", "return 'installed c'");
    // The length is given because the fifth byte is followed by a zero: built from the pointer
    // alone, the string would stop after 5 of its 10 bytes.
    const std::string chunk("\x1bLua\x54\0\x19\x93\r\n", 10);  // a precompiled chunk's header: bytes pass unchanged
    Installed("bin", chunk);
    Ship({{"a.b", 0}, {"c", 1}, {"bin", 1}});

    EXPECT_EQ(Text(LuaFilePicker::Load("a.b")), "return 'built-in'");
    EXPECT_EQ(Text(LuaFilePicker::Load("a/b")), "return 'built-in'");
    EXPECT_EQ(Text(LuaFilePicker::Load("c")), "return 'installed c'");  // the hot update's copy
    EXPECT_EQ(Text(LuaFilePicker::Load("bin")), chunk);
}

TEST_F(LuaFilePickerTest, MissingModulesFallThroughToLuasOtherSearchers) {
    // Two ways to be missing: listed in the manifest without a file behind it, and not listed at
    // all. Both give an empty optional and not an error, which lets require go on.
    Ship({{"listed.but.absent", 0}});
    EXPECT_FALSE(LuaFilePicker::Load("listed.but.absent").has_value());
    EXPECT_FALSE(LuaFilePicker::Load("unlisted").has_value());

    dir_.Write("lua/other.lua", "return 'from package.path'");
    BuiltIn("mine", "return 'from the picker'");
    Ship({{"mine", 0}});
    lua::LuaEnv env;
    env.AddLoader([](std::string_view name) { return LuaFilePicker::Load(name); });
    // Replaces the whole search path, so 'other' can only come from the temporary folder.
    env.DoString("package.path = '" + (dir_ / "lua/?.lua").string() + "'");
    EXPECT_EQ(env.DoString<std::string>("return require 'mine'").value, "from the picker");
    EXPECT_EQ(env.DoString<std::string>("return require 'other'").value, "from package.path");
    auto missing = env.DoString("require 'nowhere'");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("module 'nowhere' not found"), std::string::npos) << missing.error;
}

// The chunk of a module carries the project file it was packed from, so a failure names the
// file to open; a missing module names that file and the game's places, never the machine's.
TEST_F(LuaFilePickerTest, ModulesAreNamedAfterTheirProjectFiles) {
    EXPECT_EQ(LuaFilePicker::SourceFile("game.gun"), "Assets/Code/Lua/game/gun.lua");
    EXPECT_EQ(LuaFilePicker::SourceFile("game/gun"), "Assets/Code/Lua/game/gun.lua");
    EXPECT_EQ(LuaFilePicker::SourceFile("main"), "Assets/Code/Lua/main.lua");
    // The module loads without trouble; the fault sits on its third line and is raised only when
    // Fire is called, which is why the error below must say gun.lua:3.
    BuiltIn("game.gun", "local M = {}\nfunction M.Fire()\n  return nil + 1\nend\nreturn M");
    Ship({{"game.gun", 0}});
    lua::LuaEnv env;
    // The second argument adds the naming: a function from module name to project file, and the
    // text listing the places searched, which ends up in the error for a missing module.
    env.AddLoader([](std::string_view name) { return LuaFilePicker::Load(name); },
                  {&LuaFilePicker::SourceFile, LuaFilePicker::Searched()});
    auto fire = env.DoString("require('game.gun').Fire()");
    EXPECT_NE(fire.error.find("Assets/Code/Lua/game/gun.lua:3: attempt to perform arithmetic"), std::string::npos)
        << fire.error;
    auto missing = env.DoString("require 'game.gunn'");
    EXPECT_NE(missing.error.find("no file 'Assets/Code/Lua/game/gunn.lua' in the game's scripts (the writable data "
                                 "folder, the built-in resources and the bundles)"),
              std::string::npos)
        << missing.error;
    // Lua's default search path on Unix-like systems usually holds folders under /usr/, so their
    // absence shows that the machine's own paths were left out.
    EXPECT_EQ(missing.error.find("/usr/"), std::string::npos) << missing.error;
}

}  // namespace
