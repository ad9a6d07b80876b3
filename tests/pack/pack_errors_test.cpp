// Bad input: one clear error line naming the file, a failed build, and OUT
// exactly as it was before (no new trees, no staging folder).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "pack_fixture.h"
#include "util/release_signature.h"

namespace pack_test {
namespace {

// Spoils a copy of the sample project or its build options, runs the builder, and checks both what
// it reports and what it leaves on disk. The parameterized test takes its rows from the table
// further down: a row's spoil function runs after the options are made and before the build, and
// its message is then looked up in the error. Each test gets a fixture object of its own, so
// damage done for one does not reach the next. A few inputs that need other set-up or other checks
// have separate tests at the end.
void Write(const fs::path& file, const std::string& content) {
    // An output stream does not create folders, so missing parents are made first; folders that
    // already exist are left as they are.
    fs::create_directories(file.parent_path());
    // The stream is a temporary destroyed at the end of this statement, so the content is flushed
    // and the file closed before a build reads it. Binary mode keeps the bytes unchanged, and an
    // existing file is truncated.
    std::ofstream(file, std::ios::binary) << content;
}

// One row of the table: how to break a good project and which error to expect. It is an aggregate,
// so the rows give their values in the order of the fields.
struct BadInput {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    // May change files below the project, the options, or both. Options are passed by reference so
    // that the build sees the change.
    std::function<void(const fs::path& project, pack::PackOptions& options)> spoil;
    const char* message;  // a fragment of the error line
};

// PackTest already derives from testing::Test, so just the parameter interface is added here;
// TestWithParam would bring in a second Test base.
class PackErrors : public PackTest, public ::testing::WithParamInterface<BadInput> {};

// Runs once per row. A new row needs no code here as long as its failure logs a single error line.
TEST_P(PackErrors, FailsCleanlyNamingTheCause) {
    const BadInput& c = GetParam();
    // OUT starts out holding a package, so the checks below can tell an untouched folder from one
    // that was emptied or replaced.
    Write(out() / "package" / "keep.txt", "an earlier build");  // must survive a failed build
    auto options = Options();
    c.spoil(project(), options);

    // Calls the builder directly: the fixture's Build() makes fresh options and would lose what
    // spoil changed.
    auto built = pack::SalvoPack::Build(options);
    EXPECT_FALSE(built);
    EXPECT_NE(built.error().find(c.message), std::string::npos) << built.error();
    // Fatal on a mismatch, because the next check indexes the first error. The whole log is
    // printed to show what was logged instead.
    ASSERT_EQ(log.Errors().size(), 1u) << ::testing::PrintToString(log.All());
    EXPECT_EQ(log.Errors()[0], "salvo-pack: " + built.error()) << "the result carries the logged text";
    // OutEntries gives the sorted top-level names, so a release tree or a staging folder left
    // behind would show up as an extra entry.
    EXPECT_EQ(OutEntries(), std::vector<std::string>{"package"});
    // The folder's name alone would not reveal a rewritten package, so the content of the earlier
    // file is compared too.
    EXPECT_EQ(testing_support::ReadFile(out() / "package" / "keep.txt"), "an earlier build");
}

// Ends in a slash because the rows append the rest of the path directly. It is a std::string so
// that adding a literal concatenates, and the lambdas can use it without a capture because it has
// static storage.
const std::string kBundled = "Assets/Linked/BundledRes/";

// A fresh key pair beside the project: its private key file and its public key file.
std::pair<std::string, std::string> KeyFiles(const fs::path& project, const std::string& name) {
    const auto pair = release_signature::Generate();
    // The project's parent is the test's temporary folder, so the keys lie outside both the
    // project and OUT: they are not packed and do not disturb the check of OUT's entries.
    Write(project.parent_path() / (name + ".key"), pair->privatePem);
    Write(project.parent_path() / (name + ".pub"), pair->publicKey + "\n");
    // First is the private key's path, for signKey; second is the public key's path, for
    // trustKeys.
    return {(project.parent_path() / (name + ".key")).string(), (project.parent_path() / (name + ".pub")).string()};
}

INSTANTIATE_TEST_SUITE_P(
    , PackErrors,
    ::testing::Values(
        BadInput{"MissingProject", [](const fs::path& p, pack::PackOptions& o) { o.project = (p / "nope").string(); },
                 "nope: no such project folder"},
        BadInput{"MissingLuaFolder", [](const fs::path& p, auto&) { fs::remove_all(p / "Assets/Code/Lua"); },
                 "Assets/Code/Lua: missing folder"},
        BadInput{"MissingEntryModule", [](const fs::path& p, auto&) { fs::remove(p / "Assets/Code/Lua/main.lua"); },
                 "Assets/Code/Lua/main.lua: missing"},
        BadInput{"MissingScenesFolder", [](const fs::path& p, auto&) { fs::remove_all(p / "Assets/Linked/Scenes"); },
                 "Assets/Linked/Scenes: missing folder"},
        BadInput{"MissingStartScene",
                 [](const fs::path& p, auto&) { fs::remove(p / "Assets/Linked/Scenes/Loader.scene.json"); },
                 "Loader.scene.json: missing"},
        BadInput{
            "TwoAtlasesOneTag",
            [](const fs::path& p, auto&) {
                // Each atlas is well formed on its own; the shared tag is what must fail.
                Write(p / (kBundled + "config/a.spriteatlas"), R"({"tag": "icons"})");
                // The expected message blames b and refers back to a, so it also fixes which of
                // the two files counts as the duplicate.
                Write(p / (kBundled + "config/b.spriteatlas"), R"({"tag": "icons"})");
            },
            "config/b.spriteatlas: sprite atlas tag \"icons\" is also Assets/Linked/BundledRes/config/a.spriteatlas"},
        BadInput{"NotAnAtlas", [](const fs::path& p, auto&) { Write(p / (kBundled + "config/a.spriteatlas"), "[1"); },
                 "config/a.spriteatlas:1:3: not a sprite atlas description"},
        BadInput{"NotASceneFile", [](const fs::path& p, auto&) { Write(p / "Assets/Linked/Scenes/notes.txt", "x"); },
                 "Assets/Linked/Scenes/notes.txt: not a scene file"},
        BadInput{"TwoExtensionsOneKey",
                 [](const fs::path& p, auto&) { Write(p / (kBundled + "config/demo.json"), "{}"); },
                 "Assets/Linked/BundledRes/config/demo.json: shares the manifest key \"config/demo\" with "
                 "Assets/Linked/BundledRes/config/demo.asset"},
        BadInput{"ResourceAndBundledAssetOneKey",
                 [](const fs::path& p, auto&) { Write(p / (kBundled + "data/welcome.asset"), "{}"); },
                 "Assets/Linked/BundledRes/data/welcome.asset: shares the manifest key \"data/welcome\" with "
                 "Assets/Linked/Resources/data/welcome.txt"},
        BadInput{"TwoSourcesOneModule",
                 [](const fs::path& p, auto&) { Write(p / "Assets/Code/Lua/demo.greeting.lua", "return {}"); },
                 "Assets/Code/Lua/demo/greeting.lua: shares the manifest key"},
        BadInput{"TwoAssetsDifferingInCase",
                 [](const fs::path& p, auto&) { Write(p / (kBundled + "config/DEMO.asset"), "{}"); },
                 "Assets/Linked/BundledRes/config/demo.asset: differs only in case from "
                 "Assets/Linked/BundledRes/config/DEMO.asset in one bundle"},
        // Phones' file systems may not tell them apart.
        BadInput{"ResourcesDifferingInCase",
                 [](const fs::path& p, auto&) { Write(p / "Assets/Linked/Resources/data/Welcome.txt", "x"); },
                 "Assets/Linked/Resources/data/welcome.txt: its name differs only in case from "
                 "Assets/Linked/Resources/data/Welcome.txt"},
        BadInput{"ScenesDifferingInCase",
                 [](const fs::path& p, auto&) { Write(p / "Assets/Linked/Scenes/loader.scene.json", "{}"); },
                 "scene \"loader\" differs only in case from Assets/Linked/Scenes/Loader.scene.json"},
        // A package that trusts keys would refuse a release not signed by one of them.
        BadInput{"TrustWithoutSigning",
                 [](const fs::path& p, pack::PackOptions& o) { o.trustKeys = {KeyFiles(p, "studio").second}; },
                 "the package trusts keys but its release is not signed"},
        BadInput{"SignedWithAKeyNotTrusted",
                 [](const fs::path& p, pack::PackOptions& o) {
                     // Two separate pairs under different file names: the release is signed with
                     // studio while the package trusts other. Using one name for both would
                     // overwrite the first pair's files.
                     o.signKey = KeyFiles(p, "studio").first;
                     o.trustKeys = {KeyFiles(p, "other").second};
                 },
                 "studio.key: the package does not trust this key"},
        BadInput{"TrustedKeyFileNotAKey",
                 [](const fs::path& p, pack::PackOptions& o) {
                     // The file exists and can be read, so the failure has to come from its
                     // content.
                     Write(p.parent_path() / "bad.pub", "not a key\n");
                     o.trustKeys = {(p.parent_path() / "bad.pub").string()};
                 },
                 "bad.pub: not an Ed25519 public key"},
        BadInput{"ExpiryWithoutSigning", [](const fs::path&, pack::PackOptions& o) { o.expiresDays = 3; },
                 "--expires needs --sign"},
        BadInput{"ResourceNamedManifest",
                 [](const fs::path& p, auto&) { Write(p / "Assets/Linked/Resources/manifest", "x"); },
                 "Assets/Linked/Resources/manifest: \"manifest\" is the build's own built-in resource"},
        BadInput{"ResourceNamedLikeTheGamesFile",
                 [](const fs::path& p, auto&) { Write(p / "Assets/Linked/Resources/preferences", "x"); },
                 "Assets/Linked/Resources/preferences: \"preferences\" is a file the game writes"},
        BadInput{"ResourceThatCannotBeServed",
                 [](const fs::path& p, auto&) { Write(p / "Assets/Linked/Resources/data/a#b.txt", "x"); },
                 "Assets/Linked/Resources/data/a#b.txt: the name holds a character a URL"},
        BadInput{"BackslashInName",
                 [](const fs::path& p, auto&) { Write(p / "Assets/Linked/Resources/a\\b.txt", "x"); },
                 "Assets/Linked/Resources/a\\b.txt: the name is not a safe relative path"},
        BadInput{"ControlCharacterInName",
                 [](const fs::path& p, auto&) { Write(p / (kBundled + "config/a\tb.asset"), "x"); },
                 "config/a\tb.asset: the name is not a safe relative path"},
        BadInput{
            "SymbolicLink",
            [](const fs::path& p, auto&) { fs::create_symlink("/etc/hostname", p / (kBundled + "config/host.txt")); },
            "Assets/Linked/BundledRes/config/host.txt: symbolic links are not packed"},
        BadInput{"EscapingRuleDirectory",
                 [](const fs::path& p, auto&) {
                     // The rule name is the accepted one, which leaves the directory that climbs
                     // out with ".." as the error.
                     Write(p / "project.json", R"({"bundleRules": [{"directory": "../x/", "rule": "PackOneByOne"}]})");
                 },
                 "bundle rule directory \"../x/\" is not a safe relative path"},
        BadInput{
            "UnknownRule",
            [](const fs::path& p,
               auto&) { Write(p / "project.json", R"({"bundleRules": [{"directory": "a/", "rule": "PackAll"}]})"); },
            "project.json: bundle rule of \"a/\" is not PackOneByOne"},
        BadInput{"MisspeltProjectKey",
                 [](const fs::path& p, auto&) { Write(p / "project.json", R"({"zipFile": []})"); },
                 "project.json: unknown key \"zipFile\""},
        BadInput{"MalformedProjectFile", [](const fs::path& p, auto&) { Write(p / "project.json", "{"); },
                 "project.json: "},
        BadInput{"AssetAtTheBundleRoot", [](const fs::path& p, auto&) { Write(p / (kBundled + "loose.asset"), "{}"); },
                 "Assets/Linked/BundledRes/loose.asset: the bundle rules give it no bundle name"},
        BadInput{"OutputInsideTheAssets",
                 [](const fs::path& p, pack::PackOptions& o) { o.out = (p / "Assets/Linked/BundledRes/out").string(); },
                 "the output folder lies inside the project's Assets folder"},
        BadInput{"BadVersion", [](const fs::path&, pack::PackOptions& o) { o.version = "1.0"; },
                 "version \"1.0\" is not MAJOR.MINOR.SUB"},
        BadInput{"UnknownPlatform", [](const fs::path&, pack::PackOptions& o) { o.platform = "../android"; },
                 "platform \"../android\" is not"}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

// The malformed extra-info text gives its parser's line and then ours.
TEST_F(PackTest, MalformedExtraInfoNamesTheFile) {
    // Valid JSON, but an object where a list is expected, so this covers a wrong shape and not a
    // syntax error.
    Write(project() / "Assets/Linked/Script/Editor/Bundle/BundleExtraInfo.txt", R"({"NotCache": "config"})");
    EXPECT_FALSE(Build());
    // Searches the log instead of counting its errors, since this failure logs more than one line.
    EXPECT_TRUE(log.Contains("Assets/Linked/Script/Editor/Bundle/BundleExtraInfo.txt: not a list"));
    // Nothing was placed in OUT beforehand. OutEntries is also empty when the folder does not
    // exist, so either outcome passes.
    EXPECT_TRUE(OutEntries().empty());
}

TEST_F(PackTest, UnreadableFileNamesIt) {
    // Permission bits do not stop root, so the build would succeed and the test would fail for the
    // wrong reason. The effective user is asked because that is the one file access goes by.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const fs::path file = project() / "Assets/Linked/Resources/data/welcome.txt";
    fs::permissions(file, fs::perms::none);
    EXPECT_FALSE(Build());
    // Restored straight after the build, ahead of the checks, so the project copy is readable
    // again whatever they find.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(log.Contains("Assets/Linked/Resources/data/welcome.txt: cannot open the file"));
    EXPECT_TRUE(OutEntries().empty());
}

TEST_F(PackTest, SpecialFileIsRefused) {
    // Opening a pipe for reading normally waits for a writer, and there is none here, so the
    // builder has to refuse it by its type before opening it. The assertion is fatal because
    // without the pipe the build would have nothing to refuse.
    ASSERT_EQ(::mkfifo((project() / "Assets/Linked/Resources/data/pipe").c_str(), 0600), 0);
    EXPECT_FALSE(Build());
    EXPECT_TRUE(log.Contains("Assets/Linked/Resources/data/pipe: not a plain file"));
    EXPECT_TRUE(OutEntries().empty());
}

TEST_F(PackTest, FileVanishingAfterListingNamesIt) {
    // The file was never created, which gives the reader the same situation as one deleted between
    // listing and reading. The first argument is the path to open, the second the name to report.
    auto read = pack::ReadSourceFile(project() / "gone.lua", "Assets/Code/Lua/gone.lua");
    EXPECT_FALSE(read);
    // Compared in full: the error must carry the given project name, not the temporary path.
    EXPECT_EQ(read.error(), "Assets/Code/Lua/gone.lua: cannot open the file");
}

}  // namespace
}  // namespace pack_test
