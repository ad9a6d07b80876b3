/*
 * Checks WebDownloader in two ways: by calling its progress and completion handlers directly, and
 * by downloading from a local HTTPS server while the test steps engine frames. A transfer starts
 * with Download, moves on as frames are stepped, and ends with a completion callback, after which
 * Downloading turns false; the tests wait on that flag before they read the outcome. The fixture
 * records what the callbacks deliver, so a test can also show that nothing was delivered.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "core/coroutine_helper.h"
#include "engine/engine.h"
#include "engine/net/net_test_util.h"
#include "support/https_server.h"
#include "support/test_env.h"
#include "update/download_test_util.h"
#include "update/web_downloader.h"

using download_test::StepFrames;
using download_test::StepUntil;
using engine::net::HttpClient;
using engine::net::HttpError;
using net_test::Pattern;
using testing_support::HttpsFault;
using testing_support::HttpsServer;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

// A percentage is reported when it lies at least notifyDelta above the last one reported, counting
// from 0. With delta 5, 3 is too small, 5 is reported, 9 is just 4 further on, and 10 is reported.
// A jump from 0 to 100 gives one report, not ten.
TEST(WebDownloaderNotify, OnlyStepsOfNotifyDeltaAreReported) {
    struct Case {
        int32_t delta;
        std::vector<int32_t> percentages;
        std::vector<int32_t> notified;
    } cases[] = {
        {5, {3, 5, 9, 10}, {5, 10}},
        {10, {3, 5, 9, 10}, {10}},
        {10, {1, 2, 3, 4}, {}},
        {10, {0, 100}, {100}},
    };
    for (const auto& c : cases) {
        std::vector<int32_t> seen;
        WebDownloader downloader([&](int32_t p) { seen.push_back(p); }, nullptr);
        downloader.notifyDelta = c.delta;
        for (int32_t p : c.percentages) downloader.OnProgressChanged(p);
        EXPECT_EQ(seen, c.notified) << "delta " << c.delta;
        // Progress also takes values that were not reported: the third case ends at 4 with no
        // callback.
        EXPECT_EQ(downloader.Progress, c.percentages.back());
    }
}

TEST(WebDownloaderNotify, StartsIdle) {
    WebDownloader downloader;
    EXPECT_EQ(downloader.notifyDelta, 10);
    EXPECT_FALSE(downloader.Finish);
    EXPECT_FALSE(downloader.Downloading);
    EXPECT_FALSE(downloader.ExceptionError);
    downloader.OnProgressChanged(50);  // no callbacks set: nothing to call
    downloader.OnCompleted(std::nullopt);
    EXPECT_TRUE(downloader.Finish);
}

class WebDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        content = Pattern(300000);
        site.Write("pack.bin", content);
        server = std::make_unique<HttpsServer>(site.path());
        // The server's certificate is accepted because its CA file is registered here, before a
        // test starts a transfer.
        ASSERT_TRUE(HttpClient::SetExtraCaFile(server->caFile()));
        downloader = std::make_unique<WebDownloader>([this](int32_t p) { percents.push_back(p); },
                                                     [this](bool ok) {
                                                         completions.push_back(ok);
                                                         // Read inside the callback, because the flag is
                                                         // false again by the time a waiting test looks at
                                                         // it.
                                                         downloadingAtCompletion = downloader->Downloading;
                                                     });
    }
    // The downloader goes first, because its callbacks write into this fixture and its transfer
    // uses the engine, server and client that are reset after it.
    void TearDown() override {
        downloader.reset();
        CoroutineHelper::Destroy();
        engine::Engine::Reset();
        server.reset();
        HttpClient::Reset();
    }

    TempDir site;
    TempDir saves;
    std::string content;
    std::unique_ptr<HttpsServer> server;
    std::unique_ptr<WebDownloader> downloader;
    std::vector<int32_t> percents;
    std::vector<bool> completions;
    bool downloadingAtCompletion = false;
};

TEST_F(WebDownloaderTest, DownloadsIntoTheFile) {
    auto file = saves / "pack.bin";
    // Old content in the target shows that a download replaces the file and does not append to it.
    saves.Write("pack.bin", "older");
    downloader->Download(server->Url("pack.bin"), file.string());
    EXPECT_TRUE(downloader->Downloading);
    EXPECT_EQ(downloader->Progress, 0);
    ASSERT_TRUE(StepUntil([&] { return !downloader->Downloading; }));
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_TRUE(downloadingAtCompletion);  // cleared after the callback
    EXPECT_TRUE(downloader->Finish);
    EXPECT_FALSE(downloader->ExceptionError);
    EXPECT_EQ(downloader->Progress, 100);
    ASSERT_FALSE(percents.empty());  // steps under notifyDelta are not reported, even the last
    for (size_t i = 1; i < percents.size(); ++i) EXPECT_GE(percents[i] - percents[i - 1], 10);
    EXPECT_TRUE(ReadFile(file) == content);
}

TEST_F(WebDownloaderTest, FailuresCompleteAsFailedWithTheError) {
    server->SetFault("gone.bin", HttpsFault::Status(404));
    downloader->Download(server->Url("gone.bin"), (saves / "gone.bin").string());
    ASSERT_TRUE(StepUntil([&] { return !downloader->Downloading; }));
    EXPECT_EQ(completions, std::vector<bool>{false});
    EXPECT_FALSE(downloader->Finish);
    ASSERT_TRUE(downloader->ExceptionError);
    EXPECT_EQ(downloader->ExceptionError->kind, HttpError::Status);
    EXPECT_EQ(downloader->ExceptionError->status, 404);
    EXPECT_EQ(downloader->ExceptionError->message, "HTTP 404");

    // The next transfer starts clean.
    completions.clear();
    downloader->Download(server->Url("pack.bin"), (saves / "pack.bin").string());
    EXPECT_FALSE(downloader->Finish);
    ASSERT_TRUE(StepUntil([&] { return !downloader->Downloading; }));
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_FALSE(downloader->ExceptionError);
}

TEST_F(WebDownloaderTest, CertificateThatDoesNotVerifyFails) {
    ASSERT_TRUE(HttpClient::SetExtraCaFile(""));
    downloader->Download(server->Url("pack.bin"), (saves / "pack.bin").string());
    ASSERT_TRUE(StepUntil([&] { return !downloader->Downloading; }));
    EXPECT_FALSE(downloader->Finish);
    ASSERT_TRUE(downloader->ExceptionError);
    // A refused certificate counts as a Network error, not a Status one, since no HTTP answer was
    // accepted.
    EXPECT_EQ(downloader->ExceptionError->kind, HttpError::Network);
}

TEST_F(WebDownloaderTest, CancelCompletesAsFailed) {
    // The server stops after 40000 bytes, which keeps the transfer running until the test cancels
    // it.
    server->SetFault("pack.bin", HttpsFault::StallAfter(40000));
    downloader->Download(server->Url("pack.bin"), (saves / "pack.bin").string());
    ASSERT_TRUE(StepUntil([&] { return downloader->BytesReceived() >= 40000; }));
    // BytesReceived may run ahead of Progress, so one more frame lets it catch up: 40000 * 100 /
    // 300000 is 13.3, cut to 13.
    StepFrames(1);
    EXPECT_EQ(downloader->Progress, 13);  // 40000 of 300000
    EXPECT_TRUE(downloader->Downloading);
    downloader->Cancel();
    ASSERT_TRUE(StepUntil([&] { return !downloader->Downloading; }));
    EXPECT_EQ(completions, std::vector<bool>{false});
    ASSERT_TRUE(downloader->ExceptionError);
    EXPECT_EQ(downloader->ExceptionError->kind, HttpError::Cancelled);
}

TEST_F(WebDownloaderTest, DestroyingARunningDownloaderReportsNothing) {
    server->SetFault("pack.bin", HttpsFault::StallAfter(1000));
    downloader->Download(server->Url("pack.bin"), (saves / "pack.bin").string());
    ASSERT_TRUE(StepUntil([&] { return downloader->BytesReceived() >= 1000; }));
    // The callbacks capture the fixture, which outlives the downloader, so a late completion would
    // show up in the list during the next frames.
    downloader.reset();
    StepFrames(3);
    EXPECT_TRUE(completions.empty());
}

}  // namespace
