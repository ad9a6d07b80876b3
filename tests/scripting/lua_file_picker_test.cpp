#include "scripting/lua_file_picker.h"

#include <gtest/gtest.h>

#include "engine/application.h"
#include "support/test_env.h"
#include "util/ghelper.h"

namespace {

using testing_support::TempDir;

std::string Text(const std::optional<std::vector<std::uint8_t>>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
}

class LuaFilePickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::SetPackageRoot((package_ / "pkg").string());
        engine::Application::SetPersistentDataPath(data_.str());
    }
    void TearDown() override {
        engine::Application::SetPackageRoot("");
        engine::Application::SetPersistentDataPath("");
    }
    void Packaged(const std::string& module, const std::string& text) {
        package_.Write("pkg/StreamingAssets/" + LuaFilePicker::AssetPath(module), text);
    }
    void Installed(const std::string& module, const std::string& text) {
        data_.Write(LuaFilePicker::AssetPath(module), text);
    }
    TempDir package_;
    TempDir data_;
};

TEST_F(LuaFilePickerTest, NamesHashTheModuleWithDotsAndSlashesAsPlus) {
    EXPECT_EQ(LuaFilePicker::AssetPath("main"), "files/fad58de7366495db4650cfefac2fcd61");
    EXPECT_EQ(LuaFilePicker::AssetPath("a.b.c"), "files/" + GHelper::Md5Sum("a+b+c"));
    EXPECT_EQ(LuaFilePicker::AssetPath("a.b"), LuaFilePicker::AssetPath("a/b"));
    // Traversal-looking names only ever pick a hashed file.
    EXPECT_EQ(LuaFilePicker::AssetPath("../x").rfind("files/", 0), 0u);
    EXPECT_EQ(LuaFilePicker::AssetPath("../x").size(), 6u + 32u);
}

TEST_F(LuaFilePickerTest, FindsPackagedScriptsAndPrefersInstalledOnes) {
    Packaged("a.b", "return 'packaged'");
    EXPECT_EQ(Text(LuaFilePicker::Load("a.b")), "return 'packaged'");
    EXPECT_EQ(Text(LuaFilePicker::Load("a/b")), "return 'packaged'");

    Installed("a.b", "return 'installed'");
    EXPECT_EQ(Text(LuaFilePicker::Load("a.b")), "return 'installed'");
}

TEST_F(LuaFilePickerTest, MissingModuleGivesNothingAndKeepsBinaryBytes) {
    EXPECT_FALSE(LuaFilePicker::Load("nowhere").has_value());

    const std::string chunk("\x1bLua\x54\0\x19\x93\r\n", 10);  // a precompiled chunk's header
    Packaged("bin", chunk);
    EXPECT_EQ(Text(LuaFilePicker::Load("bin")), chunk);
}

TEST_F(LuaFilePickerTest, WithoutFoldersNothingIsFound) {
    Packaged("m", "x");
    engine::Application::SetPackageRoot("");
    engine::Application::SetStreamingAssetsPath("");
    engine::Application::SetPersistentDataPath("");
    EXPECT_FALSE(LuaFilePicker::Load("m").has_value());
}

}  // namespace
