// What editors and file managers do to a project while it runs: writes through a
// temporary file, bursts of saves, saves without a change, deletes, re-creates,
// renames and a folder that goes away. Clear lines, no crash, nothing twice.
#include "dev_fixture.h"

namespace dev_test {
namespace {

class FileEventsTest : public DevTest {
protected:
    // Counts what the session said apart from its build messages. Tests use it to show silence (0)
    // or that each event was told once, whatever the wording.
    int DevLines() const {
        int n = 0;
        for (const std::string& line : log_.All())
            if (line.find("[dev] ") != std::string::npos && line.find("[dev] built ") == std::string::npos) ++n;
        return n;
    }
};

TEST_F(FileEventsTest, TemporaryFileRenamedOverTheModuleReloadsItOnce) {
    Start(std::chrono::milliseconds(200));  // the whole pattern lands in one batch
    const fs::path lua = project() / kLua;
    // The swap file comes and goes within the batch and the .tmp file ends up as counter.lua, so
    // the module is the only thing left to reload.
    Write(std::string(kLua) + ".counter.lua.swp", "swap");
    Write(std::string(kLua) + "counter.lua.tmp", Counter(2));
    fs::rename(lua / "counter.lua.tmp", lua / "counter.lua");
    fs::remove(lua / ".counter.lua.swp");
    ASSERT_TRUE(StepUntil([] { return Global<int>("version") == 2; }));
    // Half a second is well beyond the settle time of 200 ms, so a second batch from the same save
    // would show up before the counts are checked.
    StepFor(0.5);
    EXPECT_EQ(DevLines(), 1);
    EXPECT_EQ(session_->reloads(), 1);
}

TEST_F(FileEventsTest, BurstOfSavesIsOneReloadOfTheLastContent) {
    Start(std::chrono::milliseconds(200));
    // Five saves, versions 2 to 6, with no frame between them. Only the last content is still
    // there when the batch is handled, so one reload must lead straight to 6.
    for (int version = 2; version <= 6; ++version) Write(std::string(kLua) + "counter.lua", Counter(version));
    ASSERT_TRUE(StepUntil([] { return Global<int>("version") == 6; }));
    StepFor(0.5);
    EXPECT_EQ(Lines("counter.lua changed: reloaded module counter"), 1);
    EXPECT_EQ(session_->reloads(), 1);
}

TEST_F(FileEventsTest, SaveWithoutAChangeReloadsNothing) {
    Start();
    Write(std::string(kLua) + "counter.lua", Counter(1));
    Write("Assets/Linked/BundledRes/config/note.txt", "first note");
    // Only the write time moves here, while the two files above are written again with their old
    // content.
    fs::last_write_time(project() / "settings.json", fs::file_time_type::clock::now());
    StepFor(0.4);
    EXPECT_EQ(DevLines(), 0);
    EXPECT_EQ(session_->reloads(), 0);
}

TEST_F(FileEventsTest, DeletedRecreatedAndRenamedFilesRebuildOnceEach) {
    // Written before Start so that it belongs to the first build, and deleting it counts as a
    // removal.
    Write(std::string(kLua) + "extra.lua", "return {}");
    Start();
    const fs::path lua = project() / kLua;
    // One thing done to the project and the log line it must lead to; the first field only names
    // the step in failure messages.
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* line;
    };
    const Step steps[] = {
        {"delete", [&] { fs::remove(lua / "extra.lua"); }, "package built anew (removed Assets/Code/Lua/extra.lua)"},
        {"re-create", [&] { Write(std::string(kLua) + "extra.lua", "return {}"); },
         "package built anew (added Assets/Code/Lua/extra.lua)"},
        {"rename", [&] { fs::rename(lua / "extra.lua", lua / "other.lua"); },
         "package built anew (added Assets/Code/Lua/other.lua; removed Assets/Code/Lua/extra.lua)"},
        {"folder removed", [&] { fs::remove_all(project() / "Assets/Linked/BundledRes/ui"); },
         "package built anew (removed Assets/Linked/BundledRes/ui/icons.spriteatlas)"},
    };
    int restarts = 0;
    for (const Step& step : steps) {
        step.act();
        // The four lines differ, and none is part of another, so a count of 1 belongs to this step
        // alone.
        ASSERT_TRUE(StepUntil([&] { return Lines(step.line) == 1; })) << step.what;
        EXPECT_EQ(session_->restarts(), ++restarts) << step.what;
        // main.lua sets frames to 0 when it starts, so passing 2 again shows the scripts running
        // after the restart. In the last step they must do so without the atlas their picture
        // uses.
        ASSERT_TRUE(StepUntil([] { return Global<int>("frames") > 2; })) << step.what << ": the game stopped";
    }
    StepFor(0.3);
    EXPECT_EQ(DevLines(), 4);
}

TEST_F(FileEventsTest, ProjectFolderThatGoesAwayAndComesBack) {
    Start();
    const fs::path away = dir_ / "moved-away";
    fs::rename(project(), away);
    ASSERT_TRUE(StepUntil([this] { return Lines("the project folder is gone") == 1; }));
    // The package lies outside the project folder, so the scripts can go on. More than ten further
    // frames prove it, and also give a repeated message time to appear.
    const int frames = Global<int>("frames");
    ASSERT_TRUE(StepUntil([frames] { return Global<int>("frames") > frames + 10; })) << "the game stopped";
    EXPECT_EQ(Lines("the project folder is gone"), 1);

    fs::rename(away, project());
    ASSERT_TRUE(StepUntil([this] { return Lines("the project folder is back") == 1; }));
    ASSERT_TRUE(StepUntil([] { return Global<int>("frames") > 2; }));
    // Watched again, folders below included.
    Write(std::string(kLua) + "counter.lua", Counter(7));
    // Counter(7) sets the global version to 7 on its next tick, so the wait ends only once the new
    // module runs.
    ASSERT_TRUE(StepUntil([] { return Global<int>("version") == 7; }));
}

TEST_F(FileEventsTest, ProjectThatStopsBuildingKeepsTheGameRunning) {
    Start();
    Write("project.json", "{ not json");
    ASSERT_TRUE(StepUntil([this] { return Lines("(the game keeps running what it had)") == 1; }));
    EXPECT_TRUE(log_.Contains("project.json"));
    Write(std::string(kLua) + "counter.lua", Counter(3));  // still broken: nothing is reloaded
    StepFor(0.3);
    // The script itself is fine, but it is not taken over while the project as a whole does not
    // build.
    EXPECT_EQ(Global<int>("version"), 1);
    // The same rules as at the start. counter.lua is not saved again, so version 3 can only come
    // from the save made while the project was broken.
    Write("project.json", R"({"bundleRules": [
            {"directory": "config/", "rule": "PackToRootFolder"},
            {"directory": "ui/", "rule": "PackToRootFolder"}]})");
    ASSERT_TRUE(StepUntil([] { return Global<int>("version") == 3; }));
}

}  // namespace
}  // namespace dev_test
