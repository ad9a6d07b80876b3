/*
 * Checks a store of integer and string preferences: setters change memory, Save writes it as one
 * JSON file, and Load replaces memory with the file. The usual path is to fill the store, save or
 * damage the file, load, then compare the whole store and count error lines. The store is static
 * and the file lies under the persistent data path, so the fixture points that path at a temporary
 * directory. Later tests add background saves, a second thread and a child process killed in the
 * middle of saving.
 */
#include "core/prefs_helper.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <thread>

#include "engine/application.h"
#include "support/kill_loop.h"
#include "support/test_env.h"

namespace fs = std::filesystem;
using testing_support::LogCapture;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

class PrefsHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedPath_ = engine::Application::PersistentDataPath();
        engine::Application::SetPersistentDataPath(dir_.str());
        PrefsHelper::Clear();
    }
    void TearDown() override {
        PrefsHelper::Clear();
        engine::Application::SetPersistentDataPath(savedPath_);
    }
    fs::path File() const { return dir_ / "preferences"; }
    void WriteFile(const std::string& text) const { dir_.Write("preferences", text); }

    TempDir dir_;
    std::string savedPath_;
};

// Holds values that a careless writer would lose: both ends of the int range, an empty string,
// characters JSON must escape, non-ASCII keys, and a NUL in the middle of a string, given with its
// length 3 because a plain literal would stop at "a".
PrefsHelper::PrefsData Sample() {
    PrefsHelper::PrefsData d;
    d.IntPrefs = {{"Version", 1001009}, {"ReqNet", 1}, {"Strategy", 0}, {"min", INT_MIN}, {"max", INT_MAX}};
    d.StrPrefs = {{"Locale", "CN"},
                  {"BootSpecial", ""},
                  {"quote\"and\\slash", "line\nbreak\ttab"},
                  {"中文", "语言"},
                  {"nul", std::string("a\0b", 3)}};
    return d;
}

void Fill(const PrefsHelper::PrefsData& d) {
    for (const auto& [k, v] : d.IntPrefs) PrefsHelper::SetInt(k, v);
    for (const auto& [k, v] : d.StrPrefs) PrefsHelper::SetString(k, v);
}

}  // namespace

TEST_F(PrefsHelperTest, SaveThenLoadRoundTripsBothMapsAndLogsThePath) {
    LogCapture log;
    Fill(Sample());
    PrefsHelper::SetInt("Locale", 5);  // the same key in both maps
    ASSERT_TRUE(PrefsHelper::Save());
    PrefsHelper::Clear();
    PrefsHelper::Load();

    PrefsHelper::PrefsData expected = Sample();
    expected.IntPrefs["Locale"] = 5;
    EXPECT_EQ(expected, PrefsHelper::Data());
    EXPECT_EQ(5, PrefsHelper::GetInt("Locale", 0));
    EXPECT_EQ("CN", PrefsHelper::GetString("Locale", ""));
    EXPECT_EQ(1, log.Count("Save gamePrefs path:" + File().string()));
    EXPECT_EQ(1, log.Count("Load gamePrefs path:" + File().string()));
    EXPECT_TRUE(log.Errors().empty());

    // Indented, "IntPrefs" first, no byte-order mark.
    const std::string text = ReadFile(File());
    EXPECT_EQ('{', text.front());
    EXPECT_NE(std::string::npos, text.find("\n  \"IntPrefs\": {\n    \""));
    EXPECT_LT(text.find("\"IntPrefs\""), text.find("\"StrPrefs\""));
}

TEST_F(PrefsHelperTest, GettersDoNotStoreDefaultsAndAnEmptyStoreSavesBothMapsEmpty) {
    EXPECT_EQ(7, PrefsHelper::GetInt("absent", 7));
    EXPECT_EQ("dflt", PrefsHelper::GetString("absent", "dflt"));
    EXPECT_EQ(PrefsHelper::PrefsData(), PrefsHelper::Data());
    ASSERT_TRUE(PrefsHelper::Save());

    rapidjson::Document doc;
    doc.Parse(ReadFile(File()).c_str());
    ASSERT_TRUE(doc.IsObject());
    ASSERT_TRUE(doc["IntPrefs"].IsObject());
    ASSERT_TRUE(doc["StrPrefs"].IsObject());
    EXPECT_EQ(0u, doc["IntPrefs"].MemberCount());
    EXPECT_EQ(0u, doc["StrPrefs"].MemberCount());
}

TEST_F(PrefsHelperTest, LoadReplacesTheWholeStoreAndLosesUnsavedValues) {
    PrefsHelper::SetString("Locale", "CN");
    ASSERT_TRUE(PrefsHelper::Save());
    PrefsHelper::SetString("Locale", "EN");  // not saved
    PrefsHelper::SetInt("ReqNet", 1);        // not saved, not in the file
    PrefsHelper::Load();
    EXPECT_EQ("CN", PrefsHelper::GetString("Locale", ""));
    EXPECT_EQ(-1, PrefsHelper::GetInt("ReqNet", -1));
}

TEST_F(PrefsHelperTest, MissingFileOrJsonNullKeepsTheStore) {
    LogCapture log;
    PrefsHelper::SetInt("kept", 3);
    PrefsHelper::Load();  // no file yet
    EXPECT_EQ(3, PrefsHelper::GetInt("kept", 0));
    // JSON null counts as nothing to load, like a missing file, so the value set above stays and
    // no error is logged.
    WriteFile(" null ");
    PrefsHelper::Load();
    EXPECT_EQ(3, PrefsHelper::GetInt("kept", 0));
    WriteFile(R"({"StrPrefs":{"a":"b"}})");  // an absent member leaves its map empty
    PrefsHelper::Load();
    EXPECT_EQ(-1, PrefsHelper::GetInt("kept", -1));
    EXPECT_EQ("b", PrefsHelper::GetString("a", ""));
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(PrefsHelperTest, DamagedFileStartsEmptyWithOneErrorLine) {
    Fill(Sample());
    ASSERT_TRUE(PrefsHelper::Save());
    const std::string good = ReadFile(File());
    const std::string cases[] = {
        "", "{", "garbage", "[1,2]", "42", "\"text\"", good.substr(0, good.size() / 2), std::string("\0\0\0\0", 4),
        testing_support::NestedJson(testing_support::kDeepNesting, R"({"IntPrefs":)", "}"),
    };
    // The list runs from an empty file through valid JSON with the wrong root to half a good file
    // and one nested too deep. The store is filled again before each load, so an empty result
    // proves that Load dropped the old values instead of keeping them.
    for (const auto& text : cases) {
        Fill(Sample());
        WriteFile(text);
        LogCapture log;
        PrefsHelper::Load();
        EXPECT_EQ(PrefsHelper::PrefsData(), PrefsHelper::Data()) << "file: " << text;
        EXPECT_EQ(1u, log.Errors().size()) << "file: " << text;
    }
}

TEST_F(PrefsHelperTest, UnreadableFileStartsEmptyWithOneErrorLine) {
    // A directory of that name makes the path exist without being readable, so this is an error
    // and not the quiet missing-file case.
    fs::create_directory(File());  // exists, cannot be read as a file
    Fill(Sample());
    LogCapture log;
    PrefsHelper::Load();
    EXPECT_EQ(PrefsHelper::PrefsData(), PrefsHelper::Data());
    EXPECT_EQ(1u, log.Errors().size());
}

TEST_F(PrefsHelperTest, ValuesOfTheWrongTypeOrRangeAreSkippedOneByOne) {
    WriteFile(R"({"IntPrefs": {"ok": -2147483648, "big": 2147483648, "neg": -2147483649, "frac": 1.5,
                               "text": "1", "flag": true, "none": null},
                 "StrPrefs": {"ok": "v", "num": 3, "obj": {}, "none": null}})");
    LogCapture log;
    PrefsHelper::Load();
    PrefsHelper::PrefsData expected;
    expected.IntPrefs = {{"ok", INT_MIN}};
    expected.StrPrefs = {{"ok", "v"}};
    EXPECT_EQ(expected, PrefsHelper::Data());
    // Six of the seven integers fail (two just outside the int range, a fraction, a string, a bool
    // and a null) and three of the four strings, with one error for each.
    EXPECT_EQ(9u, log.Errors().size());
    EXPECT_EQ(1, log.Count("\"big\""));

    // A member that is not an object costs only that map.
    WriteFile(R"({"IntPrefs": [1], "StrPrefs": {"a": "b"}})");
    log.Clear();
    PrefsHelper::Load();
    EXPECT_TRUE(PrefsHelper::Data().IntPrefs.empty());
    EXPECT_EQ("b", PrefsHelper::GetString("a", ""));
    EXPECT_EQ(1u, log.Errors().size());
}

TEST_F(PrefsHelperTest, SaveThatCannotWriteReportsAndKeepsMemory) {
    Fill(Sample());
    engine::Application::SetPersistentDataPath((dir_ / "gone").string());
    LogCapture log;
    EXPECT_FALSE(PrefsHelper::Save());
    EXPECT_EQ(1u, log.Errors().size());
    EXPECT_EQ(Sample(), PrefsHelper::Data());
}

// A child saves big stores in a loop and is killed at many moments: after each
// kill the file must be one complete store the child wrote, never a torn one.
TEST_F(PrefsHelperTest, PreferencesSurviveSigkillDuringSave) {
    // The whole store follows from the round number, so one loaded number is enough to rebuild
    // what the file must hold. A mix of two rounds would differ in the int values, as each is
    // round * 7 + i.
    auto storeOfRound = [](int round) {
        PrefsHelper::PrefsData d;
        d.IntPrefs["round"] = round;
        for (int i = 0; i < 3000; ++i) d.IntPrefs["int" + std::to_string(i)] = round * 7 + i;
        for (int i = 0; i < 600; ++i) d.StrPrefs["str" + std::to_string(i)] = std::string(40 + round % 13, 'a' + i % 26);
        return d;
    };
    Fill(storeOfRound(0));
    ASSERT_TRUE(PrefsHelper::Save());

    // The kill moment moves through a 25 ms window: 0, 2377, 4754 microseconds and so on, and kill
    // 11 wraps from 26147 to 1147.
    for (int kill = 0; kill < 30; ++kill) {
        const int reported = testing_support::WriteRoundsUntilKilled(
            [&](int round) {
                PrefsHelper::Clear();
                Fill(storeOfRound(round));
                PrefsHelper::Save();
            },
            std::chrono::microseconds((kill * 2377) % 25000));
        ASSERT_GE(reported, 1) << "kill " << kill;

        LogCapture log;
        // Load keeps the store when the file is missing, so without Clear a lost file could pass
        // for a good one.
        PrefsHelper::Clear();
        PrefsHelper::Load();
        ASSERT_TRUE(log.Errors().empty()) << "kill " << kill << ": " << log.Errors().front();
        const int round = PrefsHelper::GetInt("round", -1);
        ASSERT_EQ(storeOfRound(round), PrefsHelper::Data()) << "kill " << kill;
        // The child may die after the next round reached the file but before it could report it,
        // so one round beyond the reported number is right. An older round would mean that a
        // finished save was lost.
        EXPECT_TRUE(round == reported || round == reported + 1) << "kill " << kill << ": round " << round
                                                                << ", reported " << reported;
        // Load cleared what the killed save left behind.
        EXPECT_EQ(1, std::distance(fs::directory_iterator(dir_.path()), {})) << "kill " << kill;
    }
}

// Saves in the background finish before the next Load reads the file, and
// whatever order the writes come in, the file ends with the newest store.
TEST_F(PrefsHelperTest, SavesInTheBackgroundLandInOrder) {
    LogCapture log;
    Fill(Sample());
    PrefsHelper::SaveInBackground();
    PrefsHelper::SetInt("Locale", 9);
    PrefsHelper::SaveInBackground();
    // The store is cleared while saves may still be running; the file must hold it as it was when
    // SaveInBackground was called.
    PrefsHelper::Clear();
    PrefsHelper::Load();

    PrefsHelper::PrefsData expected = Sample();
    expected.IntPrefs["Locale"] = 9;
    EXPECT_EQ(expected, PrefsHelper::Data());
    EXPECT_EQ(2, log.Count("Save gamePrefs path:" + File().string()));
    EXPECT_TRUE(log.Errors().empty());

    // A Save after many background ones wins over every one of them.
    for (int round = 0; round < 20; ++round) {
        PrefsHelper::SetInt("round", round);
        PrefsHelper::SaveInBackground();
    }
    // The value 100 lies outside the loop's 0 to 19, so a background save that finished late and
    // overwrote the file would be seen.
    PrefsHelper::SetInt("round", 100);
    ASSERT_TRUE(PrefsHelper::Save());
    PrefsHelper::WaitForSaves();
    PrefsHelper::Clear();
    PrefsHelper::Load();
    EXPECT_EQ(100, PrefsHelper::GetInt("round", 0));
}

TEST_F(PrefsHelperTest, AFailedSaveInTheBackgroundReportsAndKeepsTheStore) {
    Fill(Sample());
    engine::Application::SetPersistentDataPath((dir_ / "gone").string());
    LogCapture log;
    PrefsHelper::SaveInBackground();
    // The failure may come after the call returns, so the wait is needed before the error lines
    // are counted.
    PrefsHelper::WaitForSaves();
    EXPECT_EQ(1u, log.Errors().size());
    EXPECT_EQ(Sample(), PrefsHelper::Data());
}

// A worker saves while the main thread changes the store: each value set on
// either side is in the store, and the file holds one of the stores saved.
TEST_F(PrefsHelperTest, AWorkerMaySaveWhileTheMainThreadSetsValues) {
    std::thread worker([] {
        for (int i = 0; i < 50; ++i) {
            PrefsHelper::SetInt("worker" + std::to_string(i), i);
            PrefsHelper::Save();
        }
    });
    // The two threads use different keys and maps, so 50 and 500 entries are exact counts, and a
    // lower one would mean a lost update.
    for (int i = 0; i < 500; ++i) PrefsHelper::SetString("main" + std::to_string(i), "v");
    worker.join();
    EXPECT_EQ(50u, PrefsHelper::Data().IntPrefs.size());
    EXPECT_EQ(500u, PrefsHelper::Data().StrPrefs.size());
    // Saved once more after the join, because the worker's last save may have run before the main
    // thread's last value was set.
    ASSERT_TRUE(PrefsHelper::Save());
    const PrefsHelper::PrefsData all = PrefsHelper::Data();
    PrefsHelper::Clear();
    PrefsHelper::Load();
    EXPECT_EQ(all, PrefsHelper::Data());
}
