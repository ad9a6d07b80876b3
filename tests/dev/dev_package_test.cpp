// The package kept in step with the project: a change rewrites only what it
// becomes, with the bytes a full salvo-pack build gives; unchanged saves change
// nothing; a project that stops building leaves the package as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dev/dev_package.h"
#include "pack/pack_names.h"
#include "pack/salvo_pack.h"
#include "support/test_env.h"

namespace dev_test {
namespace {

namespace fs = std::filesystem;

// Works on a copy of the sample project and a package made from it, with no session, watcher or
// game. The tests therefore name the changed paths to Update themselves, relative to the project
// folder.
class DevPackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(fs::path(SALVO_SOURCE_DIR) / "sample" / "project", project(), fs::copy_options::recursive);
        auto package = dev::DevPackage::Create(project(), dir_ / "work");
        ASSERT_TRUE(package) << package.error();
        package_ = std::move(*package);
    }
    fs::path project() const { return dir_ / "project"; }
    // Makes no folders, so the parent of the path must already exist in the sample project.
    void Write(const std::string& relative, const std::string& text) const {
        std::ofstream(project() / relative, std::ios::binary | std::ios::trunc) << text;
    }
    // The package a full build of the project gives now.
    fs::path FullBuild() {
        // Builds into a folder of its own, so the result can be compared with the package under
        // test without touching it. It reads the project as it is at the time of the call, so call
        // it after the writes.
        pack::PackOptions o;
        o.project = project().string();
        o.out = (dir_ / "full").string();
        EXPECT_TRUE(pack::SalvoPack::Build(o));
        return dir_ / "full" / "package";
    }
    testing_support::TempDir dir_;
    testing_support::LogCapture log_;
    std::unique_ptr<dev::DevPackage> package_;
};

TEST_F(DevPackageTest, ChangedSourcesRewriteOnlyWhatTheyBecomeAsAFullBuildWould) {
    const fs::path bundles = package_->packageDir() / "StreamingAssets/bundle";
    // Write times by bundle file name, taken before the update: a file whose time stays the same
    // was not written again.
    std::map<std::string, fs::file_time_type> before;
    for (const auto& e : fs::directory_iterator(bundles)) before[e.path().filename().string()] = e.last_write_time();

    Write("Assets/Linked/BundledRes/config/demo.asset", R"({"class": "BufferAsset", "fields": {"text": "changed"}})");
    Write("Assets/Code/Lua/demo/greeting.lua", "return { Hello = function() return 'changed' end }\n");
    // main.lua is named but was not written, so three paths must give only two changes.
    auto update = package_->Update(
        {"Assets/Linked/BundledRes/config/demo.asset", "Assets/Code/Lua/demo/greeting.lua", "Assets/Code/Lua/main.lua"},
        false);
    ASSERT_TRUE(update) << update.error();
    EXPECT_EQ(update->rebuiltWhy, "");
    ASSERT_EQ(update->changes.size(), 2u);
    // The script comes first although the data asset was named first, so the order of changes is
    // not that of the paths.
    EXPECT_EQ(update->changes[0].kind, dev::ChangeKind::Script);
    EXPECT_EQ(update->changes[0].module, "demo.greeting");
    EXPECT_EQ(update->changes[1].kind, dev::ChangeKind::Bundle);
    EXPECT_EQ(update->changes[1].bundleBase, "config");
    ASSERT_EQ(update->bundles.size(), 1u);

    const fs::path full = FullBuild();
    // A script lies in two places of the package, and both copies must match the full build.
    const std::string script = pack::LuaAssetName("demo.greeting");
    for (const std::string& file :
         {"Resources/" + script, "StreamingAssets/" + script, "StreamingAssets/bundle/" + update->bundles[0]})
        EXPECT_EQ(testing_support::ReadFile(package_->packageDir() / file), testing_support::ReadFile(full / file))
            << file;
    for (const auto& [name, time] : before) {
        // The one bundle that was meant to be rewritten is left out of the comparison of times.
        if (name == update->bundles[0]) continue;
        EXPECT_EQ(fs::last_write_time(bundles / name), time) << name;
    }
}

TEST_F(DevPackageTest, SavesWithoutAChangeAndUnknownPathsChangeNothing) {
    // Writes the same bytes back: the file is saved but its content is not new, so a path being
    // reported is not enough to count as a change.
    Write("Assets/Code/Lua/main.lua", testing_support::ReadFile(project() / "Assets/Code/Lua/main.lua"));
    auto update = package_->Update({"Assets/Code/Lua/main.lua", "notes.txt", "Assets/Code/Lua/.main.lua.swp"}, false);
    ASSERT_TRUE(update);
    EXPECT_TRUE(update->changes.empty());
    EXPECT_EQ(update->rebuiltWhy, "");
    // A call with no paths and the flag set must find nothing either, as the package already
    // matches the project.
    auto everything = package_->Update({}, true);
    ASSERT_TRUE(everything);
    EXPECT_TRUE(everything->changes.empty());
}

TEST_F(DevPackageTest, ProjectThatDoesNotBuildLeavesThePackageAndIsLookedAtAgain) {
    // Kept to show that the failed update below left the package's manifest byte for byte as it
    // was.
    const std::string manifest = testing_support::ReadFile(package_->packageDir() / "StreamingAssets/manifest");
    Write("project.json", "{ broken");
    Write("Assets/Code/Lua/demo/greeting.lua", "return {}\n");
    // Both paths go into one update, so the broken settings hold back the good script as well.
    auto failed = package_->Update({"project.json", "Assets/Code/Lua/demo/greeting.lua"}, false);
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().find("project.json"), std::string::npos);
    EXPECT_EQ(testing_support::ReadFile(package_->packageDir() / "StreamingAssets/manifest"), manifest);

    fs::copy_file(fs::path(SALVO_SOURCE_DIR) / "sample/project/project.json", project() / "project.json",
                  fs::copy_options::overwrite_existing);
    auto mended = package_->Update({"project.json"}, false);  // the script saved meanwhile is not forgotten
    ASSERT_TRUE(mended) << mended.error();
    // Only project.json was named this time, and it is back to its first content. The single
    // change is the script from the failed update, which would be lost if a failure dropped its
    // paths.
    ASSERT_EQ(mended->changes.size(), 1u);
    EXPECT_EQ(mended->changes[0].projectPath, "Assets/Code/Lua/demo/greeting.lua");
}

TEST_F(DevPackageTest, AddedRemovedAndBuildSettingsBuildItAllAnew) {
    Write("Assets/Code/Lua/demo/new_one.lua", "return {}\n");
    // The caller names just a path, here and for the removal below. Whether it was added or
    // removed has to be found out by Update.
    auto added = package_->Update({"Assets/Code/Lua/demo/new_one.lua"}, false);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->rebuiltWhy, "added Assets/Code/Lua/demo/new_one.lua");
    EXPECT_TRUE(fs::exists(package_->packageDir() / "Resources" / pack::LuaAssetName("demo.new_one")));
    fs::remove(project() / "Assets/Code/Lua/demo/new_one.lua");
    auto removed = package_->Update({"Assets/Code/Lua/demo/new_one.lua"}, false);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->rebuiltWhy, "removed Assets/Code/Lua/demo/new_one.lua");
    // The script must leave the package too, or it would remain in it after its source is gone.
    EXPECT_FALSE(fs::exists(package_->packageDir() / "Resources" / pack::LuaAssetName("demo.new_one")));
    // A trailing newline changes the bytes but not the meaning of the JSON, and that already calls
    // for a full build.
    Write("project.json", testing_support::ReadFile(project() / "project.json") + "\n");
    auto settings = package_->Update({"project.json"}, false);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->rebuiltWhy, "project.json changed");
}

}  // namespace
}  // namespace dev_test
