/*
 * Runs whole downloads through the static DownloadHelper against a local HTTPS server, stepping
 * frames by hand so that its coroutines advance. A callback receives fractions below 1 on the way,
 * then 1 for success or a negative value for failure. Downloads are remembered by URL, so a
 * repeated call joins the earlier one until StopDownload forgets it. Partial files survive a stop
 * or a failure, and the next download continues from their length. Stalls and dropped connections
 * on the server hold a download at a known byte count, which makes the checks exact.
 */
#include "update/download_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "core/coroutine_helper.h"
#include "engine/engine.h"
#include "engine/net/net_test_util.h"
#include "support/https_server.h"
#include "support/test_env.h"
#include "update/download_test_util.h"

using download_test::StepFrames;
using download_test::StepUntil;
using engine::net::HttpClient;
using net_test::Pattern;
using net_test::WaitFor;
using testing_support::HttpsFault;
using testing_support::HttpsServer;
using testing_support::LogCapture;
using testing_support::ReadFile;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// Fixture with a server, a folder to serve and a folder to save into. The helper keeps its state
// in statics, so the teardown has to clear it between tests.
class DownloadHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Large enough that stopping after 100000 bytes leaves a clear third of the file.
        content = Pattern(300000);
        site.Write("lua/pack.zip", content);
        site.Write("lua/data", content);
        // Shares the stem "pack" with pack.zip, so both would use pack.temp as their partial file.
        site.Write("lua/pack.txt", "other");
        server = std::make_unique<HttpsServer>(site.path());
        ASSERT_TRUE(HttpClient::SetExtraCaFile(server->caFile()));
        // This subfolder is not created here, because Download is expected to create it.
        saveDir = (saves / "scripts").string();
    }
    void TearDown() override {
        // Downloads stop first, while the coroutine helper, the engine and the server they use are
        // still there.
        DownloadHelper::StopDownload();
        CoroutineHelper::Destroy();
        engine::Engine::Reset();
        server.reset();
        HttpClient::Reset();
    }

    DownloadHelper::Callback Record(std::vector<double>& into) {
        // The vector is captured by reference and must stay alive as long as the download can
        // still report.
        return [&into](double value) { into.push_back(value); };
    }
    static bool Ended(const std::vector<double>& values) {
        // Comparing with exactly 1.0 is fine because progress stays below 1 until the file is in
        // place. An empty list means nothing has been reported yet.
        return !values.empty() && (values.back() == 1.0 || values.back() < 0.0);
    }

    TempDir site;
    TempDir saves;
    std::string saveDir;
    std::string content;
    std::unique_ptr<HttpsServer> server;
};

TEST_F(DownloadHelperTest, DownloadsIntoTheFolderAndReportsOneFinalOne) {
    std::vector<double> values;
    auto handle = DownloadHelper::Download(server->Url("lua/pack.zip"), saveDir, Record(values));
    EXPECT_TRUE(fs::is_directory(saveDir));  // created
    EXPECT_TRUE(handle.IsRunning());
    ASSERT_TRUE(StepUntil([&] { return Ended(values); }));
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(server->Requests().back().range, "bytes=0-");
    EXPECT_TRUE(ReadFile(saveDir + "/pack.zip") == content);
    EXPECT_FALSE(fs::exists(saveDir + "/pack.temp"));
    // At least one progress value has to come before the final one.
    ASSERT_GE(values.size(), 2u);
    EXPECT_EQ(std::count(values.begin(), values.end(), 1.0), 1);
    // Leaves out the last value, which is the final 1. Writing i + 1 < size keeps the unsigned
    // arithmetic from wrapping on an empty list.
    for (size_t i = 0; i + 1 < values.size(); ++i) {
        EXPECT_GE(values[i], 0.0);
        EXPECT_LT(values[i], 1.0);
    }
}

// A file whose own name ends in the partial suffix, fresh and resumed after a
// stop: it lands under its name and stays there.
TEST_F(DownloadHelperTest, FileNamedLikeAPartialFileIsKept) {
    site.Write("lua/notes.temp", content);
    server->SetFault("lua/notes.temp", HttpsFault::StallAfter(100000).Times(1));
    std::vector<double> first;
    DownloadHelper::Download(server->Url("lua/notes.temp"), saveDir, Record(first));
    // Dropping the extension would make the partial file the target itself, so ".temp" is added
    // once more. Waiting for exactly 100000 bytes fixes the point from which the next download
    // must resume.
    ASSERT_TRUE(StepUntil([&] { return DownloadFileHandler::GetFileLength(saveDir + "/notes.temp.temp") == 100000; }));
    DownloadHelper::StopDownload();

    std::vector<double> values;
    DownloadHelper::Download(server->Url("lua/notes.temp"), saveDir, Record(values));
    ASSERT_TRUE(StepUntil([&] { return Ended(values); }));
    EXPECT_EQ(values.back(), 1.0);
    EXPECT_EQ(server->Requests().back().range, "bytes=100000-");
    EXPECT_TRUE(ReadFile(saveDir + "/notes.temp") == content);
    EXPECT_FALSE(fs::exists(saveDir + "/notes.temp.temp"));
}

TEST_F(DownloadHelperTest, SecondRequestForAUrlJoinsTheFirst) {
    // The stall keeps the first download running while the second call comes in.
    server->SetFault("lua/pack.zip", HttpsFault::StallAfter(1000).Times(1));
    std::vector<double> first;
    std::vector<double> second;
    auto a = DownloadHelper::Download(server->Url("lua/pack.zip"), saveDir, Record(first));
    auto b = DownloadHelper::Download(server->Url("lua/pack.zip"), saveDir, Record(second));
    EXPECT_TRUE(a == b);
    ASSERT_TRUE(WaitFor([&] { return DownloadFileHandler::GetFileLength(saveDir + "/pack.temp") == 1000; }));
    StepFrames(2);
    server->ReleaseStalls();  // the stalled answer ends short; nothing more is asked meanwhile
    ASSERT_TRUE(StepUntil([&] { return Ended(first); }));
    // A joined call gets the running handle, but its own callback is not used: the first caller
    // alone hears of the result.
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(server->RequestCount("lua/pack.zip"), 1);
}

TEST_F(DownloadHelperTest, FinishedDownloadIsJoinedUntilStopDownload) {
    std::vector<double> values;
    auto a = DownloadHelper::Download(server->Url("lua/pack.zip"), saveDir, Record(values));
    ASSERT_TRUE(StepUntil([&] { return Ended(values); }));
    // The task is still known by its URL after it has finished, so this returns the old handle
    // without a new request.
    auto b = DownloadHelper::Download(server->Url("lua/pack.zip"), saveDir, nullptr);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(server->RequestCount("lua/pack.zip"), 1);
    DownloadHelper::StopDownload();
    std::vector<double> again;
    DownloadHelper::Download(server->Url("lua/pack.zip"), saveDir, Record(again));
    ASSERT_TRUE(StepUntil([&] { return Ended(again); }));
    // After StopDownload the file is fetched again, even though pack.zip is already in the folder.
    EXPECT_EQ(server->RequestCount("lua/pack.zip"), 2);
}

TEST_F(DownloadHelperTest, StopDownloadKeepsThePartialFileAndTheNextDownloadResumes) {
    server->SetFault("lua/pack.zip", HttpsFault::StallAfter(100000).Times(1));
    std::vector<double> values;
    DownloadHelper::Download(server->Url("lua/pack.zip"), saveDir, Record(values));
    ASSERT_TRUE(StepUntil([&] { return fs::exists(saveDir + "/pack.temp") && fs::file_size(saveDir + "/pack.temp") == 100000; }));
    // Lets the helper report the bytes that have just reached the disk.
    StepFrames(1);
    ASSERT_FALSE(values.empty());
    // 100000 of 300000 bytes.
    EXPECT_NEAR(values.back(), 1.0 / 3.0, 1e-9);
    DownloadHelper::StopDownload();
    // Remembers the count at the stop, so that a late report would show in the frames that follow.
    size_t reported = values.size();
    StepFrames(3);
    EXPECT_EQ(values.size(), reported);  // the stopped task reports nothing more
    EXPECT_EQ(fs::file_size(saveDir + "/pack.temp"), 100000u);

    std::vector<double> resumed;
    DownloadHelper::Download(server->Url("lua/pack.zip"), saveDir, Record(resumed));
    ASSERT_TRUE(StepUntil([&] { return Ended(resumed); }));
    EXPECT_EQ(resumed.back(), 1.0);
    EXPECT_EQ(server->Requests().back().range, "bytes=100000-");
    EXPECT_TRUE(ReadFile(saveDir + "/pack.zip") == content);
}

TEST_F(DownloadHelperTest, FailureReportsOnceKeepsThePartialFileAndCanBeRetried) {
    server->SetFault("lua/pack.zip", HttpsFault::DropAfter(50000).Times(1));
    LogCapture log;
    std::vector<double> values;
    DownloadHelper::Download(server->Url("lua/pack.zip"), saveDir, Record(values));
    ASSERT_TRUE(StepUntil([&] { return Ended(values); }));
    // The failure value is -1, which Ended accepts as an end.
    EXPECT_EQ(values.back(), -1.0);
    EXPECT_EQ(std::count(values.begin(), values.end(), -1.0), 1);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.Contains(server->Url("lua/pack.zip")));
    EXPECT_EQ(fs::file_size(saveDir + "/pack.temp"), 50000u);

    std::vector<double> retry;
    // No StopDownload is needed here: unlike a finished download, a failed one is not joined, and
    // the same URL starts a new request.
    DownloadHelper::Download(server->Url("lua/pack.zip"), saveDir, Record(retry));
    ASSERT_TRUE(StepUntil([&] { return Ended(retry); }));
    EXPECT_EQ(retry.back(), 1.0);
    EXPECT_EQ(server->Requests().back().range, "bytes=50000-");
    EXPECT_TRUE(ReadFile(saveDir + "/pack.zip") == content);
}

TEST_F(DownloadHelperTest, ErrorStatusIsReported) {
    LogCapture log;
    std::vector<double> values;
    DownloadHelper::Download(server->Url("lua/missing.zip"), saveDir, Record(values));
    ASSERT_TRUE(StepUntil([&] { return Ended(values); }));
    EXPECT_EQ(values.back(), -1.0);
    EXPECT_TRUE(log.Contains("HTTP 404"));
    EXPECT_FALSE(fs::exists(saveDir + "/missing.zip"));
    // The body of the 404 answer must not end up on disk, not even as a partial file.
    EXPECT_FALSE(fs::exists(saveDir + "/missing.temp"));
}

TEST_F(DownloadHelperTest, ServerIgnoringTheRangeRestartsThePartialFile) {
    fs::create_directories(saveDir);
    // The stream is a temporary and closes at the end of the statement, so the 1000 bytes are on
    // disk before the download measures them.
    std::ofstream(saveDir + "/pack.temp") << std::string(1000, 'x');
    server->SetFault("lua/pack.zip", HttpsFault::IgnoreRange());
    std::vector<double> values;
    DownloadHelper::Download(server->Url("lua/pack.zip"), saveDir, Record(values));
    ASSERT_TRUE(StepUntil([&] { return Ended(values); }));
    EXPECT_EQ(values.back(), 1.0);
    // The helper did ask to resume. It is the whole body in the answer that makes it start over,
    // so none of the filler remains.
    EXPECT_EQ(server->Requests().back().range, "bytes=1000-");
    EXPECT_TRUE(ReadFile(saveDir + "/pack.zip") == content);
}

TEST_F(DownloadHelperTest, NameWithoutExtensionGetsATempSuffix) {
    server->SetFault("lua/data", HttpsFault::StallAfter(1000).Times(1));
    std::vector<double> values;
    DownloadHelper::Download(server->Url("lua/data"), saveDir, Record(values));
    ASSERT_TRUE(WaitFor([&] { return DownloadFileHandler::GetFileLength(saveDir + "/data.temp") == 1000; }));
    DownloadHelper::StopDownload();
    // Uses the same vector again. Values left by the stopped download are below 1 and not
    // negative, so they do not count as an end.
    DownloadHelper::Download(server->Url("lua/data"), saveDir, Record(values));
    ASSERT_TRUE(StepUntil([&] { return Ended(values); }));
    EXPECT_TRUE(ReadFile(saveDir + "/data") == content);
    EXPECT_FALSE(fs::exists(saveDir + "/data.temp"));
}

TEST_F(DownloadHelperTest, UrlWithoutAFileNameIsRefused) {
    LogCapture log;
    fs::create_directories(saveDir);
    // A witness that a refused download leaves the folder and its contents alone.
    std::ofstream(saveDir + "/keep.txt") << "keep";
    // The first URL ends in a slash and has no name at all. The last part of the second is "..",
    // which would point at the parent of the save folder.
    for (std::string url : {server->Url("lua/"), server->Url("lua/..")}) {
        std::vector<double> values;
        auto handle = DownloadHelper::Download(url, saveDir, Record(values));
        EXPECT_FALSE(handle.IsRunning());
        // The refusal is reported once and during the call, since no frame is stepped here.
        EXPECT_EQ(values, std::vector<double>{-1.0}) << url;
    }
    EXPECT_EQ(log.Errors().size(), 2u);
    // Both URLs are turned down before anything is sent.
    EXPECT_TRUE(server->Requests().empty());
    EXPECT_TRUE(fs::is_directory(saveDir));
    EXPECT_EQ(ReadFile(saveDir + "/keep.txt"), "keep");
}

TEST_F(DownloadHelperTest, TwoUrlsSharingAPartialFileDoNotRunTogether) {
    // Holds pack.zip in flight, so its partial file is still in use when pack.txt is asked for.
    server->SetFault("lua/pack.zip", HttpsFault::StallAfter(1000).Times(1));
    LogCapture log;
    std::vector<double> zip;
    std::vector<double> txt;
    DownloadHelper::Download(server->Url("lua/pack.zip"), saveDir, Record(zip));
    auto second = DownloadHelper::Download(server->Url("lua/pack.txt"), saveDir, Record(txt));
    // Two downloads writing to one pack.temp would mix their bytes, so the second is refused at
    // once with -1 and does not wait its turn.
    EXPECT_FALSE(second.IsRunning());
    EXPECT_EQ(txt, std::vector<double>{-1.0});
    // The log names the shared partial file, which is what the two URLs have in common.
    EXPECT_TRUE(log.Contains("pack.temp"));
}

}  // namespace
