// Reading a manifest in parts on several threads, and building the catalogue in
// shards, must give exactly what one pass gives, whatever the text holds.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "manifest/chunked_parse.h"
#include "manifest_fixture.h"

using namespace manifest_test;
using testing_support::LogCapture;

namespace {

// Writes manifest texts by hand so that they can hold what ToJson never writes:
// unknown keys (with records and ",{" inside), nulls, escapes, repeated sections.
class TextWriter {
public:
    // All choices draw from one generator, so a seed gives the same text on each run of a build.
    // Adding or removing a draw shifts the choices after it and changes the texts of all seeds.
    TextWriter(uint32_t seed, bool pretty) : rng_(seed), pretty_(pretty) {}

    std::string Manifest(int records) {
        // Some texts begin with a UTF-8 byte order mark, which the reader must accept.
        if (Chance(10)) out_ += "\xEF\xBB\xBF";
        Open('{');
        std::vector<std::string> sections = {"packs", "files", "scenes", "spritePacks", "bundleRules"};
        if (Chance(30)) sections.push_back("files");  // a section listed twice adds to the first
        if (Chance(30)) sections.insert(sections.begin() + 2, "unknownTop");
        // The order is shuffled so that no reader can rely on packs coming first or rules last.
        std::shuffle(sections.begin(), sections.end(), rng_);
        for (size_t i = 0; i < sections.size(); ++i) {
            if (i) Comma();
            Key(sections[i]);
            // The depth of 3 bounds how far an unknown value can nest.
            if (sections[i] == "unknownTop") UnknownValue(3);
            else if (Chance(8))
                out_ += "null";
            else
                Section(sections[i], sections[i] == "bundleRules" ? 5 : records);
        }
        Close('}');
        return out_;
    }

private:
    bool Chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(rng_) < percent; }
    // The result runs from 0 to below - 1, so below must be at least 1.
    int Number(int below) { return std::uniform_int_distribution<int>(0, below - 1)(rng_); }
    void Newline() {
        if (!pretty_) return;
        out_ += '\n';
        out_.append(size_t(depth_) * 2, ' ');
    }
    void Open(char c) {
        out_ += c;
        // The depth goes up before the line break, so the first item is already indented. Close
        // lowers it before its break, so the closing bracket lines up with the line that opened
        // it.
        ++depth_;
        Newline();
    }
    void Close(char c) {
        --depth_;
        Newline();
        out_ += c;
    }
    void Comma() {
        out_ += ',';
        Newline();
    }
    void Key(const std::string& k) {
        out_ += '"' + k + "\":";
        if (pretty_) out_ += ' ';
    }
    // A name, now and then with escapes, raw UTF-8, or ending in ",{" (a cut's look-alike).
    std::string Name(const char* kind) {
        std::string name = std::string(kind) + std::to_string(Number(names_));
        // Four of the twelve draws add a special ending. The added text is already in JSON's
        // escaped form, because it goes straight into the output.
        switch (Number(12)) {
            case 0: name += "\\\"q\\\\b\\/s"; break;
            case 1: name += "\\u00e9\\n"; break;
            case 2: name += "\xC3\xA9t\xC3\xA9"; break;
            case 3: name += ",{"; break;
            default: break;
        }
        return '"' + name + '"';
    }
    void UnknownValue(int depth) {
        // At depth 0 only cases 0 to 3 can be drawn, which are plain values. The nested cases pass
        // depth - 1, so the recursion ends.
        switch (depth <= 0 ? Number(4) : Number(7)) {
            case 0: out_ += std::to_string(Number(1000)); break;
            // The comma and brace are inside a string with escaped quotes, so a search for record
            // borders that ignores strings would cut here.
            case 1: out_ += "\"x,{\\\"name\\\":1}\""; break;
            case 2: out_ += Chance(50) ? "true" : "-2.5e3"; break;
            case 3: out_ += "null"; break;
            case 4:
            case 5: {  // records look-alikes: an array of objects
                Open('[');
                const int n = 1 + Number(4);
                for (int i = 0; i < n; ++i) {
                    if (i) Comma();
                    Open('{');
                    // A nested "files" looks like the real section but must be skipped with the
                    // unknown value around it.
                    Key(Chance(50) ? "files" : "name");
                    UnknownValue(depth - 1);
                    Close('}');
                }
                Close(']');
                break;
            }
            default:
                Open('{');
                Key("checksum");
                UnknownValue(depth - 1);
                Close('}');
        }
    }
    void Strings(int n) {
        Open('[');
        for (int i = 0; i < n; ++i) {
            if (i) Comma();
            out_ += Chance(5) ? "null" : Name("Assets/p/");
        }
        Close(']');
    }
    void Section(const std::string& section, int records) {
        Open('[');
        // The count runs from 0 to records, so empty sections occur too.
        const int n = Number(records + 1);
        for (int i = 0; i < n; ++i) {
            if (i) Comma();
            // A null may stand where a record is expected, and reading in parts must treat it as
            // one pass does.
            if (Chance(3)) {
                out_ += "null";
                continue;
            }
            Record(section);
        }
        Close(']');
    }
    void Record(const std::string& section) {
        Open('{');
        // Each field is a closure that writes itself, so the fields can be dropped and shuffled
        // first and the commas placed afterwards. The closures hold references to locals and must
        // run before this function returns.
        std::vector<std::function<void()>> fields;
        if (section == "bundleRules") {
            // The comma operator fixes the order: the key is written before the value is appended.
            fields.push_back([&] { Key("directory"), out_ += Name("Assets/dir"); });
            fields.push_back([&] { Key("rule"), out_ += std::to_string(Number(3)); });
            fields.push_back([&] { Key("_rule"), out_ += Chance(20) ? "null" : "\"r\""; });
        } else {
            // The full 32-bit range is used, so checksums above 2147483647 appear as well.
            fields.push_back([&] { Key("checksum"), out_ += std::to_string(uint32_t(rng_())); });
            fields.push_back([&] { Key("name"), out_ += Name(section.c_str()); });
            fields.push_back([&] { Key("location"), out_ += std::to_string(Number(4)); });
            if (Chance(50)) fields.push_back([&] { Key("size"), out_ += std::to_string(Number(100000)); });
            if (Chance(20)) fields.push_back([&] { Key("sha256"), out_ += "\"ab12\""; });
            if (section == "packs") {
                // Strings returns nothing, so the other branch is cast to void to give both sides
                // of the choice one type.
                fields.push_back([&] { Key("files"), Chance(5) ? void(out_ += "null") : Strings(Number(4)); });
                fields.push_back([&] { Key("dependencies"), Strings(Number(3)); });
            } else if (section == "scenes") {
                fields.push_back([&] { Key("bundle"), out_ += Chance(10) ? "null" : Name("pack"); });
            } else if (section == "spritePacks") {
                fields.push_back([&] { Key("realName"), out_ += Name("atlas"); });
                fields.push_back([&] { Key("packable"), Chance(30) ? void(out_ += "null") : Strings(Number(3)); });
            }
        }
        if (Chance(20)) fields.push_back([&] { Key("unknown"), UnknownValue(2); });
        if (Chance(5)) fields.push_back([&] { Key("name"), out_ += Name(section.c_str()); });  // the later one counts
        // A record may leave out any key, even those telling its kind.
        std::erase_if(fields, [this](const auto&) { return Chance(8); });
        std::shuffle(fields.begin(), fields.end(), rng_);
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i) Comma();
            fields[i]();
        }
        Close('}');
    }

    std::mt19937 rng_;
    bool pretty_;
    int depth_ = 0;
    int names_ = 400;  // few enough that names repeat
    std::string out_;
};

// The text is taken by value because ParseInPlace gets a writable buffer, and the callers use
// their text again. A failed read gives no value. Otherwise the result is written out compactly,
// so two reads can be compared as strings.
std::optional<std::string> Read(std::string text, unsigned threads) {
    auto info = M::XManifestInfo::ParseInPlace(text, threads);
    if (!info) return std::nullopt;
    // The suffix makes sure that rules which were absent or null do not compare equal to an empty
    // rule list.
    return info->ToJson(false) + (info->bundleRules ? "" : "<no rules>");
}

TEST(XManifestParallel, GeneratedTextsReadInPartsAsInOnePass) {
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        for (bool pretty : {false, true}) {
            const std::string text = TextWriter(seed, pretty).Manifest(300);
            SCOPED_TRACE("seed " + std::to_string(seed) + (pretty ? " pretty" : " compact"));
            const std::optional<std::string> once = Read(text, 1);
            // Without this check, two failed reads would compare equal and the test would pass on
            // texts that nobody could read.
            ASSERT_TRUE(once);
            for (unsigned threads : {2u, 3u, 8u, 32u}) EXPECT_EQ(once, Read(text, threads)) << threads << " threads";
        }
    }
}

// Large records of one kind with a few of every other: the cuts land in every section.
M::XManifestInfo Plain(int n) {
    M::XManifestInfo info = M::XManifestInfo::Init();
    for (int i = 0; i < n; ++i) {
        info.packs.push_back(MakePack("p" + std::to_string(i), uint32_t(i), {"a/" + std::to_string(i) + ".png"}));
        // The last seven files reuse earlier names: with n = 2000, i = 1993 gives "f0" again and i
        // = 1999 gives "f6". n must be greater than 7, since n = 7 would divide by zero.
        info.files.push_back(MakeFile("f" + std::to_string(i % (n - 7)), uint32_t(i)));  // some names twice
        info.scenes.push_back(MakeScene("s" + std::to_string(i), "p1"));
        info.spritePacks.push_back(MakeSpritePack("sp" + std::to_string(i), "x.png"));
    }
    return info;
}

TEST(XManifestParallel, AWrittenManifestIsReallyReadInPartsAndLeftAsItWas) {
    for (bool pretty : {false, true}) {
        std::string text = Plain(2000).ToJson(pretty);
        const std::string original = text;
        // ParseInParts is called directly, because a good result from ParseInPlace would not tell
        // which way the text was read.
        auto parts = manifest_detail::ParseInParts({text.data(), text.size()}, 0, 8);
        ASSERT_TRUE(parts);
        // The reader is given the writable buffer itself, so this comparison shows that it left no
        // marks in it.
        EXPECT_EQ(text, original);
        // All 2000 files come back, repeated names included, so reading does not drop repeats.
        EXPECT_EQ(parts->ToJson(pretty), original);
    }
}

TEST(XManifestParallel, DamagedTextsFailWithTheOnePassError) {
    const std::string good = Plain(2000).ToJson(false);
    // The damage goes into a record with neighbours on both sides, away from the ends of the text.
    // The check below matters because insert and replace throw when given npos.
    const size_t middle = good.find("{\"checksum\":1000,", good.find("\"files\":["));
    ASSERT_NE(middle, std::string::npos);
    // The text "name":" with its quotes is 8 characters long, so this is the first character of
    // the name's value.
    const size_t name = good.find("\"name\":\"", middle) + 8;
    auto replaced = [&good](const std::string& from, const std::string& to) {
        // Only the first match is changed, in a copy, so good stays whole for the other cases.
        std::string text = good;
        return text.replace(text.find(from), from.size(), to);
    };
    struct Case {
        const char* what;
        std::string text;
    };
    // In the first case, {"checksum": takes 12 characters, so middle + 12 is the first digit of
    // 1000, and replacing 4 characters turns the number into 1.5. The others break an encoding,
    // the structure, the nesting depth or the end of the text.
    const Case cases[] = {
        {"double checksum", std::string(good).replace(middle + 12, 4, "1.5")},
        {"lone low surrogate", std::string(good).insert(name, "\\udc00")},
        {"lone high surrogate", std::string(good).insert(name, "\\ud800")},
        {"encoded surrogate", std::string(good).insert(name, "\xED\xA0\x80")},
        {"truncated", good.substr(0, good.size() * 2 / 3)},
        {"trailing comma", replaced("}],\"files\"", "},],\"files\"")},
        {"two commas", std::string(good).insert(middle, ",")},
        {"deep unknown",
         std::string(good).insert(middle + 1, "\"x\":" + std::string(300, '[') + std::string(300, ']') + ",")},
        {"text after the root", good + "{}"},
        {"string as a record", std::string(good).insert(middle, "\"r\",")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each reader gets its own copy, since the first may alter the buffer it is given.
        std::string once = c.text, parts = c.text;
        LogCapture log;
        EXPECT_FALSE(M::XManifestInfo::ParseInPlace(once, 1));
        const std::vector<std::string> onceErrors = log.Errors();
        // Cleared between the runs so that the second list holds only the errors of the read with
        // 8 threads.
        log.Clear();
        EXPECT_FALSE(M::XManifestInfo::ParseInPlace(parts, 8));
        EXPECT_EQ(onceErrors, log.Errors());
    }
}

// Entries with repeated names and paths that more than one entry indexes.
M::XManifestInfo Crowded() {
    M::XManifestInfo info = M::XManifestInfo::Init();
    // With 9000 packs and 8800 names, the last 200 repeat earlier ones: i = 8800 is "pack0" again.
    for (int i = 0; i < 9000; ++i) {
        // The .prefab and .png share one lookup key, as the key has no extension. The shared path
        // is listed by two packs for most numbers: i = 0 and i = 5000 both give "shared/0.asset".
        auto pack = MakePack("pack" + std::to_string(i % 8800), uint32_t(i),
                             {"ui/" + std::to_string(i) + ".prefab", "ui/" + std::to_string(i) + ".png",
                              "shared/" + std::to_string(i % 5000) + ".asset"},
                             M::PackageType::None, i % 3 ? M::Location::Streaming : M::Location::Resource);
        info.packs.push_back(pack);
    }
    // Odd files share keys with the packs: "ui/1.txt" meets "ui/1.prefab" and "ui/1.png". Even
    // ones repeat names from 7900 on, so i = 7900 is "files/0" again.
    for (int i = 0; i < 8000; ++i)
        info.files.push_back(MakeFile(i % 2 ? "ui/" + std::to_string(i) + ".txt" : "files/" + std::to_string(i % 7900),
                                      uint32_t(i), M::Location::Data));
    for (int i = 0; i < 300; ++i) info.scenes.push_back(MakeScene("scene" + std::to_string(i % 290), "pack1"));
    // Sprite paths repeat from i = 280 on, so "img/7" is claimed by both sprite7 and sprite287.
    for (int i = 0; i < 300; ++i)
        info.spritePacks.push_back(MakeSpritePack("sprite" + std::to_string(i % 295), "a.png",
                                                  std::vector<std::string>{"img/" + std::to_string(i % 280)}));
    return info;
}

// Turns what a caller can see of a manifest into lines of text: lookups by key, then the entry
// lists in their own order. Two manifests can then be compared in one step, and a difference in
// order shows up as well.
std::vector<std::string> Lookups(M& manifest) {
    std::vector<std::string> out;
    auto found = [&](const std::string& key) {
        auto info = manifest.Find(key);
        out.push_back(
            key + " -> " +
            (info ? std::to_string(int(info->location)) + " " + info->bundle.value_or("-") + " " + info->fullName
                  : "none"));
    };
    for (int i = 0; i < 9000; ++i) found("ui/" + std::to_string(i));
    for (int i = 0; i < 5000; ++i) found("shared/" + std::to_string(i));
    // Only even numbers below 7900 name a file here, so the remaining keys also compare the answer
    // for a missing entry.
    for (int i = 0; i < 8000; ++i) found("files/" + std::to_string(i));
    for (const auto& f : manifest.GetFiles()) out.push_back("file " + f->name + " " + std::to_string(f->checksum));
    for (const auto& p : manifest.GetPacks()) out.push_back("pack " + p->name + " " + std::to_string(p->checksum));
    for (const auto& s : manifest.GetScenes()) out.push_back("scene " + s->name);
    for (const auto& s : manifest.GetSpritePacks()) out.push_back("sprite " + s->name);
    // Two sprite packs claim this path, so the line records which of them the lookup settles on.
    out.push_back(manifest.FindPackBySprite("img/7") ? manifest.FindPackBySprite("img/7")->name : "none");
    return out;
}

TEST_F(ManifestTest, InitializeOfABigManifestMatchesAddingOneByOne) {
    // One entry at a time, as an update adds them: the reference.
    M::XManifestInfo info = Crowded();
    // Written before the loops below, which move the entries out and leave null pointers behind in
    // info.
    const std::string text = info.ToJson(true);
    LogCapture log;
    // The order of kinds is part of the reference, since files and packs compete for keys such as
    // "ui/1". Changing it may change the expected lookups.
    for (auto& f : info.files) manifest().Add(std::move(f));
    for (auto& p : info.packs) manifest().Add(std::move(p));
    for (auto& s : info.scenes) manifest().Add(std::move(s));
    for (auto& s : info.spritePacks) manifest().Add(std::move(s));
    const std::vector<std::string> expected = Lookups(manifest());
    const std::vector<std::string> expectedErrors = log.Errors();
    // The repeated names must have been reported, or the later comparison of errors would only
    // match two empty lists.
    ASSERT_FALSE(expectedErrors.empty());

    manifest().Reset();
    dir_.Write("data/manifest", text);
    // Clears the errors of the one-by-one run, so that the load must report the same ones by
    // itself.
    log.Clear();
    manifest().Initialize();
    EXPECT_EQ(expected, Lookups(manifest()));
    EXPECT_EQ(expectedErrors, log.Errors());
    manifest().AddFastIndex("ui/5.prefab", {M::Location::Data, std::nullopt, "elsewhere"});  // replaces in place
    EXPECT_EQ("elsewhere", manifest().Find("ui/5")->fullName);

    manifest().Initialize();  // a reload replaces the catalogue whole
    // The lookup of "ui/5" is back to its loaded value, so the entry set by hand above did not
    // survive the reload.
    EXPECT_EQ(expected, Lookups(manifest()));
}

TEST_F(ManifestTest, LoadLeavesTheCatalogueAloneUntilAdopted) {
    dir_.Write("data/manifest", Plain(50).ToJson(false));
    LogCapture log;  // its repeated file names are logged
    manifest().Add(MakeFile("before"));
    std::unique_ptr<M> loaded;
    // Load runs on another thread and hands over a separate manifest. The join comes before loaded
    // is read, so the two threads never use the pointer at once.
    std::thread worker([&] { loaded = M::Load(); });
    worker.join();
    EXPECT_TRUE(manifest().GetFile("before"));
    EXPECT_FALSE(manifest().GetPack("p1"));
    // Adopt takes ownership of the loaded manifest and replaces the old content, so "before" is
    // gone and not merged in.
    manifest().Adopt(std::move(loaded));
    EXPECT_FALSE(manifest().GetFile("before"));
    EXPECT_TRUE(manifest().GetPack("p1"));
    // The key leaves the extension out, but fullName keeps it.
    EXPECT_EQ("a/1.png", manifest().Find("a/1")->fullName);
}

}  // namespace
