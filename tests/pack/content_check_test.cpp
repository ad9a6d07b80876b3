// The content check of every pack: a broken file gives one line naming its file,
// line and column, and fails the pack; an unknown field is a warning unless the
// check is strict. The classes are those every game floor registers.
#include <gtest/gtest.h>

#include <sstream>

#include "boot/register.h"  // links the game floors, as salvo-pack does: the check reads against their classes
#include "pack_fixture.h"

namespace pack_test {
namespace {

// Puts one faulty file into a test project, packs it and compares the printed lines with the exact
// text expected. Broken files must fail both the check alone and a real pack, while unknown fields
// only warn until the check is strict. Both groups are tables of cases that run the salvo-pack
// program and read its exit status and output. The last two tests build in-process instead and
// look at the result and the captured log. Write replaces a file that is already there, so a case
// can spoil one that the project came with.
void Write(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

// The status starts at -1, so a run that was never filled in cannot pass for success or for the
// failure status 1.
struct ProgramRun {
    int status = -1;
    std::vector<std::string> lines;  // standard output and error together
    // Compares whole lines: a message with extra text before or after it does not count.
    bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
};

ProgramRun SalvoPack(const std::string& arguments) {
    const testing_support::CommandRun ran = testing_support::RunProgram("salvo-pack", arguments);
    ProgramRun run;
    run.status = ran.status;
    std::istringstream in(ran.output);
    // getline adds no empty entry for the final newline, so the number of entries is the number of
    // lines printed.
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
}

// Relative to the project, as the check prints them, so the same prefix serves for writing a file
// and for the line expected about it.
const std::string kScenes = "Assets/Linked/Scenes/";
const std::string kBundled = "Assets/Linked/BundledRes/";

// A scene with one Text component whose fields are `fields`, on line 3.
std::string SceneWithText(const std::string& fields) {
    return "{\"objects\": [\n  {\"name\": \"Title\", \"components\": [\n    {\"type\": \"Text\", \"fields\": {" +
           fields + "}}]}\n]}\n";
}

// One case: the file to write and the complete line, position included, that it must produce.
struct BrokenFile {
    const char* name;
    std::string file;  // project path
    std::string content;
    std::string line;  // the whole line the check prints
};

class BrokenFiles : public PackTest, public ::testing::WithParamInterface<BrokenFile> {};

// The quotes around the paths keep a directory with spaces as one argument.
TEST_P(BrokenFiles, OneLineWithFileLineColumnAndAFailedPack) {
    const BrokenFile& c = GetParam();
    Write(project() / c.file, c.content);
    const std::string projectArg = "--project '" + project().string() + "'";

    ProgramRun run = SalvoPack("--check " + projectArg);
    EXPECT_EQ(run.status, 1);
    // Exactly two lines, the finding and the summary: one fault must not set off further messages.
    ASSERT_EQ(run.lines.size(), 2u) << ::testing::PrintToString(run.lines);
    EXPECT_EQ(run.lines[0], c.line);
    EXPECT_EQ(run.lines[1], "salvo-pack: the content check found 1 error in " + project().string());

    // A real pack fails the same way and writes nothing.
    run = SalvoPack(projectArg + " --out '" + out().string() + "'");
    EXPECT_EQ(run.status, 1);
    // Looks for the line anywhere in the output, since here the number of lines printed is left
    // open.
    EXPECT_TRUE(run.Has(c.line)) << ::testing::PrintToString(run.lines);
    EXPECT_TRUE(OutEntries().empty());
}

// A syntax error is placed where parsing stopped: the second comma at 2:16 in MalformedScene, or
// the end of the text at 4:1 in MalformedSettings, whose outer brace is never closed. A fault in
// well-formed JSON is placed at the key concerned, such as "children" at 1:28. Lua errors carry a
// line but no column. The name of each case becomes part of the test's name, so it must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    , BrokenFiles,
    ::testing::Values(
        BrokenFile{"LuaSyntaxError", "Assets/Code/Lua/demo/gun.lua",
                   "local gun = {}\nfunction gun.fire(\n  return 1\nend\n",
                   "Assets/Code/Lua/demo/gun.lua:3: error: <name> or '...' expected near 'return'"},
        BrokenFile{"MalformedScene", kScenes + "Loader.scene.json", "{\"objects\": [\n  {\"name\": \"A\",, }\n]}\n",
                   kScenes + "Loader.scene.json:2:16: error: Missing a name for object member."},
        BrokenFile{"SceneStructure", kScenes + "Loader.scene.json",
                   "{\"objects\": [{\"name\": \"A\", \"children\": 5}]}",
                   kScenes + "Loader.scene.json:1:28: error: /A: \"children\" must be an array"},
        BrokenFile{"WrongFieldType", kScenes + "Loader.scene.json", SceneWithText("\"fontSize\": \"big\""),
                   kScenes + "Loader.scene.json:3:33: error: field \"fontSize\" of Text is a string, not a number "
                             "on 'Title'"},
        BrokenFile{"UnknownComponent", kScenes + "Loader.scene.json",
                   "{\"objects\": [\n  {\"name\": \"Title\", \"components\": [{\"type\": \"Txt\"}]}\n]}",
                   kScenes + "Loader.scene.json:2:37: error: unknown component type 'Txt' on 'Title'"},
        BrokenFile{"MalformedDataAsset", kBundled + "config/demo.asset",
                   "{\"class\": \"BufferAsset\",\n \"fields\": {]}",
                   kBundled + "config/demo.asset:2:13: error: Missing a name for object member."},
        BrokenFile{"UnknownDataClass", kBundled + "config/demo.asset", "{\"class\": \"EffectConfg\", \"fields\": {}}",
                   kBundled + "config/demo.asset:1:2: error: unknown data class \"EffectConfg\" (did you mean "
                              "\"EffectConfig\"?)"},
        BrokenFile{
            "DataFieldType", kBundled + "config/demo.asset",
            "{\"class\": \"BufferAsset\",\n \"fields\": {\"text\": 5}}",
            kBundled + "config/demo.asset:2:13: error: field \"text\" of BufferAsset is an integer, not a string"},
        BrokenFile{"ClipThatNamesNothing", kBundled + "config/shot.asset",
                   "{\"class\": \"AudioConfig\", \"fields\": {\"clip\": \"config/shot_clip.wav\"}}",
                   kBundled + "config/shot.asset:1:37: error: \"config/shot_clip.wav\" names no asset of the project "
                              "(field of AudioConfig)"},
        BrokenFile{
            "PrefabFieldType", kBundled + "config/button.prefab",
            "{\"name\": \"Button\", \"components\": [\n  {\"type\": \"Image\", \"fields\": {\"color\": [1, 1]}}]}",
            kBundled + "config/button.prefab:2:32: error: field \"color\" of Image is an array, not an array of "
                       "4 numbers on 'Button'"},
        BrokenFile{"AtlasSpriteRect", kBundled + "config/icons.spriteatlas",
                   "{\"tag\": \"icons\", \"sprites\": [\n  {\"name\": \"gun\", \"rect\": \"x\"}]}",
                   kBundled +
                       "config/icons.spriteatlas:2:19: error: field \"rect\" of a sprite is a string, not an array "
                       "of 4 numbers"},
        BrokenFile{"MalformedSettings", "settings.json", "{\n  \"gateway\": {\"host\": \"a\"\n}\n",
                   "settings.json:4:1: error: Missing a comma or '}' after an object member."}),
    [](const ::testing::TestParamInfo<BrokenFile>& info) { return std::string(info.param.name); });

// The severity word is left out because the same finding is expected twice, once as a warning and
// once as an error.
struct Typo {
    const char* name;
    std::string file;
    std::string content;
    std::string warning;  // the line without its "warning: " / "error: " word
};

class UnknownFields : public PackTest, public ::testing::WithParamInterface<Typo> {};

// An unknown field alone lets the pack succeed and write its package; with --strict the same
// finding, at the same position, makes the check fail.
TEST_P(UnknownFields, WarnAndPackUnlessStrict) {
    const Typo& c = GetParam();
    Write(project() / c.file, c.content);
    // Splits after the first colon followed by a space, which ends the position:
    // "settings.json:2:3: " and then "unknown setting...". The severity word goes between the two
    // parts. The colons inside the position have no space after them, so they do not match.
    const std::string at = c.warning.substr(0, c.warning.find(": ") + 2);
    const std::string what = c.warning.substr(at.size());
    const std::string projectArg = "--project '" + project().string() + "'";

    ProgramRun run = SalvoPack(projectArg + " --out '" + out().string() + "'");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.Has(at + "warning: " + what)) << ::testing::PrintToString(run.lines);
    EXPECT_TRUE(fs::exists(out() / "package"));

    // Uses the check alone, so the package left by the run before does not matter.
    run = SalvoPack("--check --strict " + projectArg);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.Has(at + "error: " + what)) << ::testing::PrintToString(run.lines);
}

// Each case misspells one name at a different level: a field, an object or component member, a
// setting, a data field or an atlas key. A nested setting is reported by its full path,
// "gateway.hots", but placed at the inner key, 1:14.
INSTANTIATE_TEST_SUITE_P(
    , UnknownFields,
    ::testing::Values(
        Typo{"SceneField", kScenes + "Loader.scene.json", SceneWithText("\"txet\": \"hello\""),
             kScenes + "Loader.scene.json:3:33: unknown field \"txet\" of Text on 'Title'"},
        Typo{"ObjectMember", kScenes + "Loader.scene.json", "{\"objects\": [{\"name\": \"A\", \"chidren\": []}]}",
             kScenes + "Loader.scene.json:1:28: unknown member \"chidren\" of object 'A'"},
        Typo{"ComponentMember", kScenes + "Loader.scene.json",
             "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Text\", \"feilds\": {}}]}]}",
             kScenes + "Loader.scene.json:1:60: unknown member \"feilds\" of component Text on 'A'"},
        Typo{"SettingsKey", "settings.json", "{\n  \"gatewy\": {\"host\": \"gateway.salvo.example\"}\n}\n",
             "settings.json:2:3: unknown setting \"gatewy\""},
        Typo{"SettingsKeyBelowAKnownOne", "settings.json", "{\"gateway\": {\"hots\": \"x\"}}",
             "settings.json:1:14: unknown setting \"gateway.hots\""},
        Typo{"DataField", kBundled + "config/demo.asset", "{\"class\": \"BufferAsset\", \"fields\": {\"txt\": \"a\"}}",
             kBundled + "config/demo.asset:1:37: unknown field \"txt\" of BufferAsset"},
        Typo{"AtlasKey", kBundled + "config/icons.spriteatlas", "{\"tga\": \"icons\"}",
             kBundled + "config/icons.spriteatlas:1:2: unknown field \"tga\" of the sprite atlas"}),
    [](const ::testing::TestParamInfo<Typo>& info) { return std::string(info.param.name); });

TEST_F(PackTest, CheckOnlyWritesNothingAndNeedsNoOutput) {
    auto options = Options();
    options.checkOnly = true;
    // An empty output path is accepted here because checkOnly stops the build before it has
    // anything to write.
    options.out.clear();
    auto checked = pack::SalvoPack::Build(options);
    ASSERT_TRUE(checked) << checked.error();
    // The count covers the project as the fixture sets it up; adding or removing a checked file
    // there changes it.
    EXPECT_EQ(checked->checkedFiles, 12u);  // 4 Lua files, 3 scenes, 4 data assets, the settings
    EXPECT_EQ(checked->warnings, 0u);
    EXPECT_TRUE(log.Errors().empty()) << ::testing::PrintToString(log.All());
    EXPECT_FALSE(fs::exists(out()));
}

TEST_F(PackTest, EveryFindingOfAFileInTextOrder) {
    Write(project() / (kScenes + "Loader.scene.json"),
          SceneWithText("\"txet\": \"a\",\n \"fontSize\": \"big\",\n \"colr\": [1, 1, 1, 1]"));
    EXPECT_FALSE(Build());
    const std::string file = kScenes + "Loader.scene.json";
    // Warnings arrive in the same captured list as errors, but the summary counts errors only:
    // three findings, 1 error.
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{
                                file + ":3:33: warning: unknown field \"txet\" of Text on 'Title'",
                                file + ":4:2: error: field \"fontSize\" of Text is a string, not a number on 'Title'",
                                file + ":5:2: warning: unknown field \"colr\" of Text on 'Title'",
                                "salvo-pack: the content check found 1 error in " + project().string()}));
}

}  // namespace
}  // namespace pack_test
