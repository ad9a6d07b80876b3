/*
 * Tests the manifest's JSON form and its path to and from disk. One group works on plain values,
 * turning a record set into text and back, and feeding the parser odd or broken input. The other
 * uses the fixture's temporary folder: files are written there first, then Initialize loads them
 * into the shared manifest, which is queried through its getters, and Save writes it out again.
 * Comparing the compact text of two record sets stands in for comparing them field by field. A
 * LogCapture has to exist before the call whose log lines a test checks.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "manifest_fixture.h"

using namespace manifest_test;
using testing_support::LogCapture;
namespace fs = std::filesystem;

namespace {

// A manifest text whose one loose file names where it came from.
std::string ManifestFrom(const std::string& origin) {
    // The origin is spliced into the raw string without escaping, so it must hold no quotes or
    // backslashes. ManifestFrom("local") gives one file entry named local, which GetFile("local")
    // can then find.
    return R"({"packs":[],"files":[{"checksum":1,"name":")" + origin +
           R"(","location":1,"cacheType":0,"packageType":0,"compressionType":0,"size":3}],"scenes":[],"spritePacks":[],"bundleRules":[]})";
}

// Builds one record set that strains the writer: the largest unsigned 32-bit checksum, a path
// holding quotes, a pack with default contents, and optional members both set and unset. Several
// tests compare against its text, so a change here also changes the literals they search for.
M::XManifestInfo SampleInfo() {
    M::XManifestInfo info = M::XManifestInfo::Init();
    auto pack = MakePack("3f2a", 4294967295u, {"ui/a.prefab", "ui/\"quoted\".png"}, M::PackageType::Package2,
                         M::Location::Data);
    pack->dependencies = {"dep"};
    pack->cacheType = M::CacheType::InScene;
    pack->compressionType = M::CompressionType::Zip;
    pack->size = 123;
    info.packs = {pack, MakePack("empty")};
    info.files = {MakeFile("files/0a1b", 7, M::Location::Data)};
    info.scenes = {MakeScene("Battle", "3f2a")};
    // The first pack lists a packable folder and the second leaves it unset, which makes the
    // writer show both an array and a null.
    info.spritePacks = {MakeSpritePack("icons", "spriteatlas/icons.png", std::vector<std::string>{"image/icons"}),
                        MakeSpritePack("bare", "spriteatlas/bare.png")};
    // The directory is given without a closing slash. The rule's constructor adds one, so the JSON
    // shows Assets/raw/ instead.
    info.bundleRules = std::vector<BundlePackRule>{{"Assets/raw", BundlePackRuleDefine::DoNotPack}};
    return info;
}

TEST(XManifestInfo, CompactAndPrettyFormsReadBackToTheSameRecords) {
    const M::XManifestInfo info = SampleInfo();
    const std::string compact = info.ToJson(false);
    const std::string pretty = info.ToJson(true);
    // A newline inside a string would be written as an escape, so a raw one could come only from
    // layout. The pretty form is recognised by a line break followed by a two-space indent.
    EXPECT_EQ(std::string::npos, compact.find('\n'));
    EXPECT_NE(std::string::npos, pretty.find("\n  \"packs\": [\n"));
    for (const std::string* text : {&compact, &pretty}) {
        std::optional<M::XManifestInfo> back = M::XManifestInfo::Parse(*text);
        ASSERT_TRUE(back);
        // Both texts are compared through their compact form, which shows that whitespace is the
        // sole difference between them and that no value is lost in reading.
        EXPECT_EQ(compact, back->ToJson(false));
        // The in-place parse gets its own copy, so the text under test stays intact whatever the
        // parser does to its buffer.
        std::string scratch = *text;
        std::optional<M::XManifestInfo> inPlace = M::XManifestInfo::ParseInPlace(scratch);
        ASSERT_TRUE(inPlace);
        EXPECT_EQ(compact, inPlace->ToJson(false));
    }
    // Every key is written, null included; the kind is never written.
    EXPECT_NE(std::string::npos, compact.find(R"("realName":"spriteatlas/bare.png","packable":null)"));
    // Enums are written as numbers: location 1 is Data, cacheType 1 is InScene, packageType 2 is
    // Package2 and compressionType 1 is Zip, as SampleInfo set them. The checksum must stay
    // unsigned, since 4294967295 held in a signed 32-bit value would print as -1. Key order counts
    // too, because the search is for one unbroken string.
    EXPECT_NE(std::string::npos, compact.find(R"("checksum":4294967295,"name":"3f2a","location":1,"cacheType":1,)"
                                              R"("packageType":2,"compressionType":1,"size":123,)"
                                              R"("files":["ui/a.prefab","ui/\"quoted\".png"],"dependencies":["dep"]})"));
    // The rule is written twice, as number 3 and as the name DoNotPack. The trailing slash shows
    // that the normalised directory is what gets stored.
    EXPECT_NE(std::string::npos, compact.find(R"("bundleRules":[{"directory":"Assets/raw/","rule":3,"_rule":"DoNotPack"}])"));
    EXPECT_EQ(std::string::npos, compact.find("\"type\""));
}

TEST(XManifestInfo, ParseAcceptsNullsUnknownKeysAndABom) {
    std::optional<M::XManifestInfo> info = M::XManifestInfo::Parse(
        "\xEF\xBB\xBF"
        R"({"extra":{"a":[1,{"packs":[2]}]},"packs":[null,{"name":"p","files":null,"dependencies":["d",null]}],)"
        R"("files":[{"name":"f","type":2,"meta":{"k":[1.5,true]}}],"scenes":null,"spritePacks":[{"name":"s","packable":null}]})");
    ASSERT_TRUE(info);
    // The null element in the packs array is dropped and leaves no empty slot behind, so the pack
    // named p is at index 0. The null in its dependencies list goes the same way.
    ASSERT_EQ(1u, info->packs.size());
    EXPECT_EQ("p", info->packs[0]->name);
    EXPECT_TRUE(info->packs[0]->files.empty());
    EXPECT_EQ((std::vector<std::string>{"d"}), info->packs[0]->dependencies);
    ASSERT_EQ(1u, info->files.size());
    EXPECT_EQ("f", info->files[0]->name);
    // An entry read from the files array has to come out as a File. ToJson never writes a kind, so
    // reading cannot depend on finding one.
    EXPECT_EQ(M::EntryType::File, info->files[0]->Type());
    EXPECT_TRUE(info->scenes.empty());
    ASSERT_EQ(1u, info->spritePacks.size());
    EXPECT_FALSE(info->spritePacks[0]->packable.has_value());
    EXPECT_FALSE(info->bundleRules.has_value());  // absent rules stay absent

    // No key is required. An empty object is a valid manifest without entries, unlike empty text,
    // which is rejected.
    std::optional<M::XManifestInfo> empty = M::XManifestInfo::Parse("{}");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->packs.empty());
}

TEST(XManifestInfo, ParseRejectsTextThatIsNoManifest) {
    // The texts fail for different reasons: no object at the top, text cut short or followed by
    // more, a wrong type for a known key, a number out of range, or nesting that is too deep. For
    // the range, 4294967296 is one more than an unsigned 32-bit checksum can hold, and -1 is below
    // zero.
    const std::vector<std::string> texts = {
        "",
        "   ",
        "[]",
        "null",
        "{",
        "{} {}",
        R"({"packs":{}})",
        R"({"packs":[1]})",
        R"({"packs":[{"checksum":-1}]})",
        R"({"packs":[{"checksum":4294967296}]})",
        R"({"packs":[{"size":1.5}]})",
        R"({"files":[{"name":5}]})",
        R"({"files":[{"name":"x","location":"Data"}]})",
        R"({"packs":[{"files":[1]}]})",
        R"({"scenes":[{"bundle":["b"]}]})",
        R"({"bundleRules":[{"rule":true}]})",
        // Unknown keys are skipped whatever they hold, but nesting is bounded there too.
        testing_support::NestedJson(testing_support::kDeepNesting, R"({"packs":[],"unknown":)", "}"),
        testing_support::NestedJson(300, R"({"extra":)", "}"),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // A fresh capture for each text keeps the count separate, so every rejected text must log
        // exactly one error by itself.
        LogCapture log;
        EXPECT_FALSE(M::XManifestInfo::Parse(text).has_value());
        EXPECT_EQ(1u, log.Errors().size());
    }
}

// Where Initialize takes the manifest from: writable folder, packaged folder, built-in.
struct SourceCase {
    std::string name;
    // An unset value means the file does not exist, while an empty string means it exists with no
    // content. Initialize treats the two differently, so they must not be merged.
    std::optional<std::string> writable, packaged, builtin;
    std::string loaded;  // origin of the loaded manifest, "" = empty
    // The expected lines in order, which show the sources tried as well as the one that won.
    std::vector<std::string> logLines;
    bool writableRemains;
};

// Each row sets up the three places, runs Initialize and checks the log, the loaded entry and what
// is left on disk. A writable file that fails is deleted and the built-in manifest comes next,
// even when a packaged one exists. With an empty writable file and a good packaged one, the loaded
// entry is therefore builtin, not packaged.
TEST_F(ManifestTest, InitializeFallsBackFromWritableToPackagedToBuiltIn) {
    // Both paths are also part of the expected log lines, so they have to be spelled just as the
    // manifest builds them.
    const std::string local = (dir_ / "data/manifest").string();
    const std::string packaged = (dir_ / "streaming/manifest").string();
    const std::vector<SourceCase> cases = {
        {"built-in only", {}, {}, ManifestFrom("builtin"), "builtin", {"I: ...Load Manifest in Resources..."}, false},
        {"writable wins", ManifestFrom("local"), ManifestFrom("packaged"), ManifestFrom("builtin"), "local",
         {"I: ...Load Manifest in ext path: " + local + "..."}, true},
        {"packaged next", {}, ManifestFrom("packaged"), ManifestFrom("builtin"), "packaged",
         {"I: ...Load Manifest in ext path: " + packaged + "..."}, false},
        {"empty writable goes straight to built-in", "", ManifestFrom("packaged"), ManifestFrom("builtin"), "builtin",
         {"I: ...Load Manifest in ext path: " + local + "...", "I: ...ext Manifest damaged, delete now: " + local + "...",
          "I: ...Load Manifest in Resources..."},
         false},
        {"damaged writable is dropped too", R"({"packs":[{"na)", {}, ManifestFrom("builtin"), "builtin",
         {"I: ...Load Manifest in ext path: " + local + "...", "E: ...Parse Manifest info failed...",
          "I: ...ext Manifest damaged, delete now: " + local + "...", "I: ...Load Manifest in Resources..."},
         false},
        {"damaged packaged copy is kept", {}, "garbage", ManifestFrom("builtin"), "builtin",
         {"I: ...Load Manifest in ext path: " + packaged + "...", "E: ...Parse Manifest info failed...",
          "I: ...Load Manifest in Resources..."},
         false},
        {"nothing anywhere", {}, {}, {}, "", {"I: ...Manifest not exist..."}, false},
        {"empty built-in", {}, {}, "", "", {"I: ...Load Manifest in Resources...", "I: ...Manifest not exist..."}, false},
        {"damaged built-in", {}, {}, "not json", "", {"I: ...Load Manifest in Resources...", "E: ...Parse Manifest info failed..."},
         false},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one folder, so files from the row before are removed first. Otherwise an
        // unset source would still find an old file.
        for (const char* f : {"data/manifest", "streaming/manifest", "builtin/manifest"}) fs::remove(dir_ / f);
        if (c.writable) dir_.Write("data/manifest", *c.writable);
        if (c.packaged) dir_.Write("streaming/manifest", *c.packaged);
        if (c.builtin) dir_.Write("builtin/manifest", *c.builtin);
        // This entry is in memory before loading. It must be gone afterwards, even in rows where
        // nothing can be loaded, which proves that Initialize starts from an empty manifest.
        manifest().Add(MakeFile("left over"));

        LogCapture log;
        manifest().Initialize();
        std::vector<std::string> lines;
        // Lines tagged by the parser itself are left out, so the expected lists hold just the
        // loading steps and do not depend on the wording of parse errors.
        for (const std::string& line : log.All())
            if (line.find("[XManifestInfo.Parse]") == std::string::npos) lines.push_back(line);
        EXPECT_EQ(c.logLines, lines);
        EXPECT_EQ(nullptr, manifest().GetFile("left over"));
        // Each text from ManifestFrom holds one file, so a successful load gives a count of
        // exactly one, and a failed one gives zero.
        EXPECT_EQ(c.loaded.empty() ? 0u : 1u, manifest().GetFiles().size());
        if (!c.loaded.empty()) {
            EXPECT_NE(nullptr, manifest().GetFile(c.loaded));
        }
        // The expected value is false both when the row wrote no writable file and when Initialize
        // deleted a damaged one.
        EXPECT_EQ(c.writableRemains, fs::exists(local));
        if (c.packaged) {
            EXPECT_TRUE(fs::exists(packaged));  // the shipped copy is never deleted
        }
    }
}

TEST_F(ManifestTest, InitializeKeepsTheFirstOfRepeatedNames) {
    dir_.Write("data/manifest", R"({"packs":[{"name":"p","checksum":1,"files":["a.png"]},{"name":"p","checksum":2,"files":["b.png"]}],)"
                                R"("files":[{"name":"p"},{"name":"f","checksum":1},{"name":"f","checksum":2}],)"
                                R"("scenes":[{"name":"s","bundle":"1"},{"name":"s","bundle":"2"}],)"
                                R"("spritePacks":[{"name":"sp","realName":"1"},{"name":"sp","realName":"2"}]})");
    LogCapture log;
    manifest().Initialize();
    EXPECT_EQ(1u, manifest().GetPack("p")->checksum);
    EXPECT_TRUE(manifest().Find("a"));
    // A refused pack must add nothing to the index either. Its asset b.png would otherwise lead to
    // a pack whose kept record does not list it.
    EXPECT_FALSE(manifest().Find("b"));
    EXPECT_EQ(1u, manifest().GetFile("f")->checksum);
    EXPECT_NE(nullptr, manifest().GetFile("p"));  // another kind may share the name
    EXPECT_EQ("1", manifest().GetScene("s")->bundle);
    EXPECT_EQ("1", manifest().GetSpritePack("sp")->realName);
    // One error for each repeated name: pack p, file f, scene s and sprite pack sp. The file
    // called p causes none, because names have to be unique only within a kind.
    EXPECT_EQ(4u, log.Errors().size());
}

TEST_F(ManifestTest, SaveWritesTheDefaultPathAndReportsFailure) {
    const M::XManifestInfo info = SampleInfo();
    for (const auto& p : info.packs) manifest().Add(p);
    for (const auto& f : info.files) manifest().Add(f);
    for (const auto& s : info.scenes) manifest().Add(s);
    for (const auto& s : info.spritePacks) manifest().Add(s);
    for (const auto& r : *info.bundleRules) manifest().AddBundleRule(r);

    // An empty path selects the default target, the same data/manifest file that Initialize tries
    // first. That is what lets the reload below read this very file.
    ASSERT_TRUE(manifest().Save("", true));
    const std::string pretty = testing_support::ReadFile(DataFile("manifest"));
    EXPECT_NE(std::string::npos, pretty.find('\n'));
    // compare returns zero on a match, so a nonzero result means the text does not start with
    // those three bytes.
    EXPECT_NE(0, pretty.compare(0, 3, "\xEF\xBB\xBF"));  // no byte-order mark
    // Reloading replaces the entries in memory with those from the file, so the next comparison
    // covers the whole round trip and not just the writer.
    manifest().Initialize();
    EXPECT_EQ(info.ToJson(false), manifest().ToInfo().ToJson(false));

    // A target that cannot be replaced: false, one error line, old content and memory untouched.
    const fs::path blocked = dir_ / "data" / "blocked";
    // A folder that is not empty stands where the file should go, so it can be neither opened as a
    // file nor replaced by one.
    fs::create_directories(blocked / "inside");
    LogCapture log;
    EXPECT_FALSE(manifest().Save(blocked.string(), false));
    EXPECT_EQ(1u, log.Errors().size());
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    EXPECT_EQ(info.ToJson(false), manifest().ToInfo().ToJson(false));

    // Without the second argument the text is compact, so the file must match ToJson(false) byte
    // for byte.
    ASSERT_TRUE(manifest().Save((dir_ / "elsewhere/copy").string()));
    EXPECT_EQ(info.ToJson(false), testing_support::ReadFile(dir_ / "elsewhere/copy"));
}

}  // namespace

namespace {

// A signed release's digest is read and written back; without one the key is
// absent, so every other manifest keeps its bytes. A digest of the wrong type
// fails the text like any other key.
TEST(XManifestInfo, Sha256IsWrittenOnlyWhenPresent) {
    M::XManifestInfo info = SampleInfo();
    EXPECT_EQ(std::string::npos, info.ToJson().find("sha256"));
    // The entries are held by pointer, so this changes the record inside info and the next ToJson
    // call sees it.
    info.files[0]->sha256 = std::string(64, 'a');
    const std::string text = info.ToJson();
    // The digest is the last key of its object, right after size, as the closing brace in the
    // search shows.
    EXPECT_NE(std::string::npos, text.find(R"("size":0,"sha256":")" + std::string(64, 'a') + "\"}"));
    auto back = M::XManifestInfo::Parse(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::string(64, 'a'), back->files[0]->sha256);
    // A key that is absent reads back as an empty string, the same state that makes the writer
    // leave it out.
    EXPECT_EQ("", back->packs[0]->sha256);
    std::string wrong = text;
    // The quoted digest is 64 characters plus two quotes, 66 in total. Replacing the quotes as
    // well leaves a bare number 7, so the text is still valid JSON and fails on the type alone.
    wrong.replace(wrong.find("\"" + std::string(64, 'a') + "\""), 66, "7");
    testing_support::LogCapture log;
    EXPECT_FALSE(M::XManifestInfo::Parse(wrong));
}

}  // namespace
