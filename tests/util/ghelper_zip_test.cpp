/*
 * Packs small archives in memory, unpacks them into a temporary folder, and compares the file
 * tree, the contents and the logged errors. The GHelper tests unpack from bytes or a stream, while
 * the ZipArchive tests open an archive to list and read entries. The failure cases share one rule:
 * unpacking is all or nothing, so a false result must leave the folder as it was. Some archives
 * are edited after packing so that data or sizes no longer agree with the headers. LogCapture
 * counts from where it is created, so its place in a test matters.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_env.h"
#include "support/zip_claims.h"
#include "util/ghelper.h"
#include "util/res_helper.h"
#include "util/zip_archive.h"

namespace {

namespace fs = std::filesystem;
using testing_support::LogCapture;
using testing_support::ReadFile;
using testing_support::TempDir;

using Bytes = std::vector<std::uint8_t>;
Bytes ToBytes(std::string_view s) { return {s.begin(), s.end()}; }

using testing_support::MakeZip;
using testing_support::ZipItem;

// Names are relative to root and use "/", and folders end in "/", so a file cannot pass for a
// folder of the same name. A set is used because directory iteration has no fixed order. root must
// exist, or the iterator throws.
std::set<std::string> TreeOf(const fs::path& root) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        names.insert(fs::relative(e.path(), root).generic_string() + (e.is_directory() ? "/" : ""));
    }
    return names;
}

TEST(GHelperZip, ExtractsFoldersAndFiles) {
    TempDir dir;
    // The archive has an entry for sub/ but none for a/ or a/b/, so unpacking must create missing
    // parent folders itself.
    const Bytes zip = MakeZip({{"sub/", ""}, {"sub/x.lua", "return 1"}, {"top.txt", "top"}, {"a/b/c.txt", "deep"}});
    // With and without the trailing "/" the files land inside outPath.
    for (const std::string& out : {(dir / "out").string() + "/", (dir / "plain").string()}) {
        ASSERT_TRUE(GHelper::UnZipFile(zip, out)) << out;
        EXPECT_EQ(TreeOf(out), (std::set<std::string>{"sub/", "sub/x.lua", "top.txt", "a/", "a/b/", "a/b/c.txt"}));
        EXPECT_EQ(ReadFile(fs::path(out) / "sub/x.lua"), "return 1");
        EXPECT_EQ(ReadFile(fs::path(out) / "a/b/c.txt"), "deep");
    }
    EXPECT_EQ(TreeOf(dir.path()).count("outsub/"), 0u);
}

TEST(GHelperZip, StreamFormGivesTheSameFilesAndOverwrites) {
    TempDir dir;
    const Bytes zip = MakeZip({{"sub/x.lua", "new"}});
    // The older content is longer than the new one, so writing over it without truncation would
    // leave a tail behind.
    dir.Write("out/sub/x.lua", "an older and longer content");
    std::istringstream stream(std::string(zip.begin(), zip.end()));
    ASSERT_TRUE(ResHelper::UnZipFile(stream, (dir / "out").string()));
    EXPECT_EQ(ReadFile(dir / "out/sub/x.lua"), "new");

    // The archive starts where the stream stands.
    std::istringstream shifted("junk" + std::string(zip.begin(), zip.end()));
    shifted.seekg(4);
    ASSERT_TRUE(GHelper::UnZipFile(shifted, (dir / "shifted").string()));
    EXPECT_EQ(ReadFile(dir / "shifted/sub/x.lua"), "new");
}

// A stream that can only be read forward.
class ForwardOnlyBuf : public std::streambuf {
public:
    // The get area covers the whole string and underflow is not overridden, so reading ends after
    // the last byte. The seek functions keep the std::streambuf defaults, which fail.
    explicit ForwardOnlyBuf(std::string data) : data_(std::move(data)) {
        setg(data_.data(), data_.data(), data_.data() + data_.size());
    }

private:
    // setg holds pointers into this string, so it must not change after construction.
    std::string data_;
};

TEST(GHelperZip, StreamThatCannotSeekIsReadWhole) {
    TempDir dir;
    const Bytes zip = MakeZip({{"x.txt", "forward"}});
    // The length cannot be found by seeking to the end and back, so the unpacker has to read until
    // the data runs out.
    ForwardOnlyBuf buf(std::string(zip.begin(), zip.end()));
    std::istream stream(&buf);
    ASSERT_TRUE(GHelper::UnZipFile(stream, (dir / "out").string()));
    EXPECT_EQ(ReadFile(dir / "out/x.txt"), "forward");
}

TEST(GHelperZip, HostileNamesAreSkippedAndNothingLandsOutside) {
    TempDir dir;
    // Absolute paths, parent segments with either kind of slash, and drive letters. "sub/.." would
    // resolve to the folder itself but is refused like the others.
    const std::vector<std::string> hostile{"/abs.txt", "../x", "a/../../x", "..", "sub/..", "a\\..\\..\\x",
                                           "C:x", "c:/x"};
    std::vector<ZipItem> items{{"ok.txt", "ok"}};
    for (const auto& name : hostile) items.push_back({name, "evil"});
    items.push_back({"sub/fine..txt", "fine"});  // ".." inside a name is no parent segment
    const Bytes zip = MakeZip(items);

    LogCapture log;
    ASSERT_TRUE(GHelper::UnZipFile(zip, (dir / "deep/out").string() + "/"));
    // A refused name costs one logged error, and the call as a whole still succeeds with the
    // remaining entries.
    EXPECT_EQ(log.Errors().size(), hostile.size());
    // The tree is read from the temporary folder, two levels above the target, so that "../x"
    // landing in deep/ would be seen.
    EXPECT_EQ(TreeOf(dir.path()),
              (std::set<std::string>{"deep/", "deep/out/", "deep/out/ok.txt", "deep/out/sub/", "deep/out/sub/fine..txt"}));
    // A file of that name may exist on the machine for other reasons, so only its content counts.
    EXPECT_FALSE(fs::exists("/abs.txt") && ReadFile("/abs.txt") == "evil");
}

TEST(GHelperZip, ReadErrorsAreReported) {
    TempDir dir;
    LogCapture log;
    const Bytes garbage = ToBytes("this is not a zip archive");
    EXPECT_FALSE(GHelper::UnZipFile(garbage, (dir / "garbage").string()));
    EXPECT_FALSE(GHelper::UnZipFile(Bytes{}, (dir / "empty").string())) << "zero bytes are no archive";
    std::istringstream emptyStream("");
    EXPECT_FALSE(GHelper::UnZipFile(emptyStream, (dir / "empty").string()));

    // A stored entry with a flipped byte fails its CRC; what came before it is
    // removed again and the earlier version of a file is kept.
    Bytes zip = MakeZip({{"first.txt", "first"}, {"new/inner.txt", "inner"}, {"second.txt", "PAYLOAD-PAYLOAD"}},
                        ZIP_CM_STORE);
    const std::string text(zip.begin(), zip.end());
    // The entries are stored without compression, so the text can be found in the archive bytes.
    // Flipping 0x20 turns the first P into p: the data no longer matches its CRC, while the
    // headers stay intact.
    zip[text.find("PAYLOAD-PAYLOAD")] ^= 0x20;
    // first.txt comes before the damaged entry, so its older version survives only if a
    // replacement is not final until the whole archive has been read. The folder new/ must
    // disappear again as well.
    dir.Write("crc/first.txt", "older");
    EXPECT_FALSE(GHelper::UnZipFile(zip, (dir / "crc").string()));
    EXPECT_EQ(TreeOf(dir / "crc"), (std::set<std::string>{"first.txt"}));
    EXPECT_EQ(ReadFile(dir / "crc/first.txt"), "older");

    // A folder where a file must go is a write error.
    fs::create_directories(dir / "blocked/x.txt");
    EXPECT_FALSE(GHelper::UnZipFile(MakeZip({{"x.txt", "x"}}), (dir / "blocked").string()));
    // One error for each failed call: garbage, no bytes, empty stream, bad CRC, and the folder in
    // the way.
    EXPECT_EQ(log.Errors().size(), 5u);
}

// Entries that clash with each other: one makes a folder where another is a
// file, or one is named as another's staged file. Both are refused before
// anything lands, and the folder keeps what it had.
TEST(GHelperZip, EntriesThatClashAreRefusedAndTheFolderStaysAsItWas) {
    struct Case {
        const char* what;
        std::vector<ZipItem> items;
    } cases[] = {
        {"a file under d/, then d as a file", {{"d/e.txt", "inner"}, {"d", "file"}}},
        {"a name that is the next entry's staged file", {{"x.txt.unzipping", "sneak"}, {"x.txt", "new"}}},
        {"the staged file of an earlier entry", {{"x.txt", "new"}, {"x.txt.unzipping", "sneak"}}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // Made anew for each case, so the count below belongs to one archive.
        LogCapture log;
        dir.Write("out/x.txt", "older");
        EXPECT_FALSE(GHelper::UnZipFile(MakeZip(c.items), (dir / "out").string())) << c.what;
        EXPECT_EQ(TreeOf(dir / "out"), (std::set<std::string>{"x.txt"})) << c.what;
        EXPECT_EQ(ReadFile(dir / "out/x.txt"), "older") << c.what;
        EXPECT_EQ(log.Errors().size(), 1u) << c.what;
    }
}

std::string AsText(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }
Bytes AsBytes(const std::string& text) { return {text.begin(), text.end()}; }

// The sizes in an archive are claims; what really inflates is held to them and
// to a bound on the whole archive, and a failure leaves nothing behind.
TEST(GHelperZip, ClaimsAndTheBoundHoldForTheBytesReallyWritten) {
    TempDir dir;
    LogCapture log;
    std::string lying = AsText(MakeZip({{"ok.txt", "fine"}, {"bomb.bin", std::string(1 << 20, 'z')}}));
    // The headers now claim 100 bytes while 1 MiB inflates, so the claim has to be checked against
    // the bytes as they come out.
    testing_support::SetDeclaredSize(lying, "bomb.bin", 100);
    EXPECT_FALSE(GHelper::UnZipFile(AsBytes(lying), (dir / "lying").string()));
    EXPECT_TRUE(log.Contains("more than its declared size")) << log.All().back();

    std::string shorter = AsText(MakeZip({{"short.bin", std::string(1000, 's')}}));
    // The opposite case: 2000 bytes are claimed and 1000 arrive, and too few is a failure as well.
    testing_support::SetDeclaredSize(shorter, "short.bin", 2000);
    EXPECT_FALSE(GHelper::UnZipFile(AsBytes(shorter), (dir / "shorter").string()));

    // Far more than 64 times its own size, in honest entries.
    std::vector<ZipItem> items;
    // Four parts of 4 MiB make 16 MiB. Their declared sizes are true, so only the bound on the
    // whole archive can stop them.
    for (int i = 0; i < 4; ++i) items.push_back({"part" + std::to_string(i) + ".bin", std::string(4 << 20, '\0')});
    const Bytes bomb = MakeZip(items);
    // Checks the premise: were the archive any larger, 16 MiB would lie within its bound and the
    // next call could rightly succeed.
    ASSERT_LT(bomb.size() * GHelper::kUnZipRatio, 16u << 20);
    EXPECT_FALSE(GHelper::UnZipFile(bomb, (dir / "bomb").string()));
    EXPECT_TRUE(log.Contains("more than its bound"));
    // The folders were made for the archives, so they go as well.
    for (const char* folder : {"lying", "shorter", "bomb"}) EXPECT_FALSE(fs::exists(dir / folder)) << folder;
}

TEST(GHelperZip, NothingIsWrittenThroughALinkInTheFolder) {
    TempDir dir;
    LogCapture log;
    fs::create_directories(dir / "elsewhere");
    fs::create_directories(dir / "out");
    fs::create_directory_symlink(dir / "elsewhere", dir / "out/linked");
    // target.txt does not exist, so this link leads nowhere. A check that follows links would
    // report that no file is there, so the link itself has to be examined.
    fs::create_symlink(dir / "elsewhere/target.txt", dir / "out/file.txt");
    for (const char* name : {"linked/x.txt", "file.txt"}) {
        // before.txt is a good entry placed ahead of the link, and it must be taken back when the
        // link is met.
        EXPECT_FALSE(GHelper::UnZipFile(MakeZip({{"before.txt", "b"}, {name, "evil"}}), (dir / "out").string())) << name;
    }
    EXPECT_EQ(TreeOf(dir / "elsewhere"), std::set<std::string>{});
    EXPECT_FALSE(fs::exists(dir / "out/before.txt"));
    EXPECT_TRUE(log.Contains("symbolic link"));
}

TEST(GHelperZip, CompressBytesIsDeterministicAndRoundTrips) {
    TempDir dir;
    std::string text;
    // The lines repeat after 37 numbers, which gives deflate something to shrink.
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i % 37) + "\n";
    const Bytes input = ToBytes(text);

    Bytes first, second;
    const std::int32_t length = GHelper::CompressBytes("dir/data.txt", input, first);
    ASSERT_GT(length, 0);
    EXPECT_EQ(static_cast<std::size_t>(length), first.size());
    EXPECT_LT(first.size(), input.size()) << "deflated";
    EXPECT_EQ(ResHelper::CompressBytes("dir/data.txt", input, second), length);
    // Equal bytes are possible only if no current time gets into the headers. The date bytes 21 00
    // are 0x0021: day 1, month 1, and year 0 counted from 1980.
    EXPECT_EQ(first, second);
    // Local header: method 8 (deflate), DOS time 00:00:00, DOS date 1980-01-01.
    EXPECT_EQ((Bytes{first.begin() + 8, first.begin() + 14}), (Bytes{0x08, 0x00, 0x00, 0x00, 0x21, 0x00}));

    ASSERT_TRUE(GHelper::UnZipFile(first, dir.str() + "/"));
    EXPECT_EQ(ReadFile(dir / "dir/data.txt"), text);

    Bytes empty;
    // Empty input still makes an archive with one entry; its content is an empty vector and not
    // nullopt.
    ASSERT_GT(GHelper::CompressBytes("nothing.bin", Bytes{}, empty), 0);
    const auto archive = ZipArchive::OpenMemory(empty);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->Read("nothing.bin", 10), std::optional<Bytes>(Bytes{}));
}

TEST(ZipArchive, ListsAndReadsWithinABound) {
    TempDir dir;
    const Bytes zip = MakeZip({{"sub/", ""}, {"sub/a.txt", "alpha"}, {"b.bin", std::string(100, 'b')}});
    const auto path = dir.Write("pack.zip", std::string(zip.begin(), zip.end()));
    LogCapture log;
    // The same archive from memory and from disk must give the same answers.
    for (const auto& archive : {ZipArchive::OpenMemory(zip), ZipArchive::OpenFile(path.string())}) {
        ASSERT_NE(archive, nullptr);
        ASSERT_EQ(archive->Entries().size(), 3u);
        EXPECT_TRUE(archive->Entries()[0].IsFolder());
        EXPECT_EQ(archive->Entries()[1].name, "sub/a.txt");
        EXPECT_EQ(archive->Entries()[2].size, 100u);
        // The limit is inclusive: 5 bytes fit a limit of 5, while 100 bytes do not fit 99.
        EXPECT_EQ(archive->Read("sub/a.txt", 5), std::optional<Bytes>(ToBytes("alpha")));
        EXPECT_EQ(archive->Read("b.bin", 99), std::nullopt);
        EXPECT_EQ(archive->Read("missing", 1000), std::nullopt);
    }
    // Two refused reads in each of the two archives. The failed opens come after this count.
    EXPECT_EQ(log.Errors().size(), 4u);
    EXPECT_EQ(ZipArchive::OpenFile((dir / "missing.zip").string()), nullptr);
    EXPECT_EQ(ZipArchive::OpenFile(dir.Write("empty.zip", "").string()), nullptr);
}

TEST(ZipArchive, ClaimsBeyondWhatTheArchiveHoldsAreRefused) {
    LogCapture log;
    std::string stored = AsText(MakeZip({{"a.bin", std::string(100, 'a')}}, ZIP_CM_STORE));
    // A claim of almost 4 GiB for 100 bytes. A deflated entry may well be larger than its archive,
    // but deflate expands only about 1032 times, so both storage methods have an upper limit.
    testing_support::SetDeclaredSize(stored, "a.bin", 0xFFFFFFF0u);
    std::string deflated = AsText(MakeZip({{"a.bin", std::string(100, 'a')}}));
    testing_support::SetDeclaredSize(deflated, "a.bin", 0xFFFFFFF0u);
    for (const std::string& zip : {stored, deflated}) {
        const Bytes bytes = AsBytes(zip);
        const auto archive = ZipArchive::OpenMemory(bytes);
        // Opening succeeds in spite of the claim; it is judged when the entry is read.
        ASSERT_NE(archive, nullptr);
        // With the largest possible limit the caller's bound cannot be the reason for the refusal,
        // so it must come from the archive's own size.
        EXPECT_EQ(archive->Read("a.bin", UINT64_MAX), std::nullopt);
    }
    EXPECT_EQ(log.Errors().size(), 2u);
    EXPECT_TRUE(log.Contains("more than the archive can hold"));
}

}  // namespace
