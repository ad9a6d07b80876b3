// The salvo-pack program: help, exit status, and no progress bar off a terminal.
#include <gtest/gtest.h>

#include "pack_fixture.h"
#include "util/ghelper.h"

namespace pack_test {
namespace {

using ProgramRun = testing_support::CommandRun;

// Runs the built program with a string of arguments and judges it by its exit status and printed
// output, then by the files it leaves in OUT. The tests that build use the fixture's copy of the
// sample project and often run the program more than once on the same OUT, so the order of the
// runs matters. The archive test also unpacks what was made and compares it with the package
// folder.
ProgramRun SalvoPack(const std::string& arguments) { return testing_support::RunProgram("salvo-pack", arguments); }

TEST(SalvoPackCli, HelpExplainsEveryOption) {
    const ProgramRun run = SalvoPack("--help");
    EXPECT_EQ(run.status, 0);
    // The last item is not an option but the document that the help must point to.
    for (const char* option : {"--project", "--out", "--version", "--platform", "--res-root", "--app-archive",
                               "--keygen", "--sign", "--trust", "--expires", "--allow-unsigned", "docs/release.md"})
        EXPECT_NE(run.output.find(option), std::string::npos) << option;
}

TEST_F(PackTest, ProgramBuildsAndFails) {
    // The quotes keep a path with spaces as one argument. The version is left out so that each run
    // can add its own.
    const std::string args = "--project '" + project().string() + "' --out '" + out().string() + "'";
    ProgramRun run = SalvoPack(args + " --version 1.0.1010");
    EXPECT_EQ(run.status, 0) << run.output;
    // No platform was passed, so this also pins android as the default.
    EXPECT_NE(run.output.find("salvo-pack: version 1.0.1010 (android)"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\r'), std::string::npos);  // no progress bar into a pipe
    EXPECT_TRUE(fs::exists(out() / "release" / "version.json"));

    // The same project without its entry module: the second run must report the builder's error
    // and exit with exactly 1.
    fs::remove(project() / "Assets/Code/Lua/main.lua");
    run = SalvoPack(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("Assets/Code/Lua/main.lua: missing"), std::string::npos) << run.output;

    // Leaves out the project; the message must name the missing option.
    run = SalvoPack("--out '" + out().string() + "'");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("--project"), std::string::npos) << run.output;
}

// The app package as one archive: the same bytes on every build, the packaged
// data folder under assets/, the shipped bundles again in assets/bundlezip.
TEST_F(PackTest, AppArchiveIsRepeatableAndHoldsTheInnerBundleArchive) {
    const std::string args = "--project '" + project().string() + "' --out '" + out().string() + "' --app-archive";
    ProgramRun run = SalvoPack(args);
    ASSERT_EQ(run.status, 0) << run.output;
    // Kept in memory because the next run writes to the same path.
    const std::string first = testing_support::ReadFile(out() / "package.apk");
    run = SalvoPack(args);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(first, testing_support::ReadFile(out() / "package.apk"));

    const auto package = ReadTree(out() / "package");
    const std::string apkPath = (dir / "unzipped").string() + "/";
    ASSERT_TRUE(GHelper::UnZipFile(std::span(reinterpret_cast<const uint8_t*>(first.data()), first.size()), apkPath));
    const auto apk = ReadTree(dir / "unzipped");
    size_t bundles = 0;
    for (const auto& [path, content] : package) {
        const bool packaged = path.starts_with("StreamingAssets/");
        // "StreamingAssets/" is 16 characters long, so "StreamingAssets/manifest" becomes
        // "assets/manifest", while "settings.json" keeps its path.
        const std::string inArchive = packaged ? "assets/" + path.substr(16) : path;
        // Fatal, since at() below throws for a missing path. The check goes one way: archive
        // entries with no file in the package, such as assets/bundlezip, are not reported.
        ASSERT_TRUE(apk.count(inArchive)) << inArchive;
        EXPECT_EQ(content, apk.at(inArchive)) << inArchive;
        // Adds 1 for a bundle file and 0 for any other, for the count compared below.
        bundles += path.starts_with("StreamingAssets/bundle/");
    }
    ASSERT_TRUE(apk.count("assets/bundlezip"));
    const std::string& inner = apk.at("assets/bundlezip");
    const std::string innerPath = (dir / "inner").string() + "/";
    ASSERT_TRUE(GHelper::UnZipFile(std::span(reinterpret_cast<const uint8_t*>(inner.data()), inner.size()), innerPath));
    const auto unpacked = ReadTree(dir / "inner");
    // Equal counts, together with the loop below finding each unpacked name in the package, mean
    // that the two sets of bundles are the same.
    EXPECT_EQ(bundles, unpacked.size());
    for (const auto& [name, content] : unpacked) EXPECT_EQ(package.at("StreamingAssets/bundle/" + name), content);

    // Without the flag no archive is made.
    ASSERT_EQ(0, SalvoPack("--project '" + project().string() + "' --out '" + (dir / "plain").string() + "'").status);
    // Built into a fresh folder, because OUT already holds an archive from the runs above.
    EXPECT_FALSE(fs::exists(dir / "plain" / "package.apk"));
}

}  // namespace
}  // namespace pack_test
