/*
 * Downloads one small file from a local HTTPS server and checks how the handler stores it, resumes
 * it and moves it into place. A handler measures the partial file when it is built, that length
 * becomes the start of the requested range, and the client then streams the answer into the
 * handler. A finished file gets its final name, while an interrupted one stays behind for the next
 * handler. The partial file on disk is thus the state that passes from one handler to the next,
 * and server faults produce the awkward answers.
 */
#include "update/download_file_handler.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/net/net_test_util.h"
#include "support/https_server.h"
#include "support/test_env.h"

using engine::net::HttpClient;
using engine::net::HttpError;
using engine::net::RequestOptions;
using net_test::Pattern;
using net_test::WaitDone;
using testing_support::HttpsFault;
using testing_support::HttpsServer;
using testing_support::ReadFile;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// Builds handlers without a request to check the name rule. The text from the last dot on is
// replaced, so "a.b.zip" keeps "a.b" and "x.zip?r=1" loses its query too. A name without a dot
// gets the suffix added, and the final path keeps the name as given.
TEST(DownloadFileHandlerNames, PartialFileDropsTheLastExtension) {
    struct Case {
        std::string fileName;
        std::string partial;
    } cases[] = {{"pack.zip", "pack.temp"}, {"a.b.zip", "a.b.temp"}, {"data", "data.temp"}, {"x.zip?r=1", "x.temp"},
                 // A name ending in the partial suffix must not be its own partial file.
                 {"notes.temp", "notes.temp.temp"}, {"a.b.temp", "a.b.temp.temp"}};
    for (const auto& c : cases) {
        DownloadFileHandler handler("/saves", c.fileName);
        EXPECT_EQ(handler.pathName(), "/saves/" + c.partial) << c.fileName;
        EXPECT_EQ(handler.finalPath(), "/saves/" + c.fileName);
        // There is no partial file under this path, so the length is 0, and the progress is 0
        // while the total is still unknown.
        EXPECT_EQ(handler.nowLength(), 0);
        EXPECT_EQ(handler.downloadProgress(), 0.0);
    }
}

TEST(DownloadFileHandlerNames, FileLengthOfAMissingFileIsZero) {
    TempDir dir;
    EXPECT_EQ(DownloadFileHandler::GetFileLength((dir / "none").string()), 0);
    // A folder exists but counts as length 0, just like a missing file.
    EXPECT_EQ(DownloadFileHandler::GetFileLength(dir.str()), 0);
    EXPECT_EQ(DownloadFileHandler::GetFileLength(dir.Write("f", "12345").string()), 5);
}

// Fixture with two folders, one served and one downloaded into, so a file found in saves was put
// there by the test or by the handler.
class DownloadFileHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        content = Pattern(1500);
        site.Write("res/pack.zip", content);
        server = std::make_unique<HttpsServer>(site.path());
        // The client has to accept the test server's certificate before the first request, or the
        // tests would fail for reasons of their own.
        ASSERT_TRUE(HttpClient::SetExtraCaFile(server->caFile()));
    }
    void TearDown() override {
        server.reset();
        HttpClient::Reset();
    }

    // Runs one request the way the download service does: from the partial file's length.
    engine::net::HttpRequestPtr Run(const std::shared_ptr<DownloadFileHandler>& handler) {
        RequestOptions options;
        // Taken from the handler and not passed in, so the requested range and the place where
        // bytes are added agree.
        options.rangeFrom = handler->nowLength();
        options.receiveBufferSize = DownloadFileHandler::kReceiveBufferSize;
        auto request = HttpClient::Stream(server->Url("res/pack.zip"), handler, options);
        // Waits for the end of the request, so that callers can read the handler and the files
        // straight away.
        EXPECT_TRUE(WaitDone(request));
        return request;
    }

    TempDir site;
    TempDir saves;
    std::string content;
    std::unique_ptr<HttpsServer> server;
};

TEST_F(DownloadFileHandlerTest, FreshDownloadAsksFromZeroAndMovesIntoPlace) {
    auto handler = std::make_shared<DownloadFileHandler>(saves.str(), "pack.zip");
    EXPECT_EQ(handler->nowLength(), 0);
    auto request = Run(handler);
    EXPECT_EQ(request->error(), HttpError::None) << request->errorText();
    // A fresh download sends a range as well, starting at 0.
    EXPECT_EQ(server->Requests().back().range, "bytes=0-");
    EXPECT_TRUE(handler->IsDone());
    EXPECT_EQ(handler->sumLength(), 1500);
    EXPECT_EQ(handler->nowLength(), 1500);
    EXPECT_DOUBLE_EQ(handler->downloadProgress(), 1.0);
    EXPECT_TRUE(ReadFile(saves / "pack.zip") == content);
    EXPECT_FALSE(fs::exists(saves / "pack.temp"));
    EXPECT_TRUE(handler->DownloadDatas().empty());  // not kept unless asked
}

TEST_F(DownloadFileHandlerTest, ResumesFromThePartialFile) {
    saves.Write("pack.temp", content.substr(0, 1000));
    // A file already under the final name must be replaced, not block the move.
    saves.Write("pack.zip", "an older version");
    // The last argument asks the handler to keep the received bytes in memory too.
    auto handler = std::make_shared<DownloadFileHandler>(saves.str(), "pack.zip", true);
    EXPECT_EQ(handler->nowLength(), 1000);
    auto request = Run(handler);
    EXPECT_EQ(request->error(), HttpError::None) << request->errorText();
    EXPECT_EQ(server->Requests().back().range, "bytes=1000-");
    EXPECT_EQ(handler->sumLength(), 1500);  // 500 announced + 1000 on disk
    EXPECT_TRUE(handler->IsDone());
    EXPECT_TRUE(ReadFile(saves / "pack.zip") == content);
    auto datas = handler->DownloadDatas();
    // The kept bytes are those of this request, the last 500, without the 1000 that were on disk.
    EXPECT_EQ(std::string(datas.begin(), datas.end()), content.substr(1000));
}

TEST_F(DownloadFileHandlerTest, WholeBodyAnswerRestartsThePartialFile) {
    server->SetFault("res/pack.zip", HttpsFault::IgnoreRange());
    // Filler that differs from the real content, so bytes left over from it would show in the
    // final file.
    saves.Write("pack.temp", std::string(1000, 'x'));
    auto handler = std::make_shared<DownloadFileHandler>(saves.str(), "pack.zip");
    auto request = Run(handler);
    // 200 means the whole body comes, although bytes from 1000 on were asked for. Adding it to the
    // partial file would give 2500 bytes, so the handler starts over and the total stays 1500.
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(handler->sumLength(), 1500);
    EXPECT_TRUE(handler->IsDone());
    EXPECT_TRUE(ReadFile(saves / "pack.zip") == content);
}

TEST_F(DownloadFileHandlerTest, InterruptedDownloadKeepsItsBytesForTheNextHandler) {
    // The fault hits one request, so the second handler gets a normal answer.
    server->SetFault("res/pack.zip", HttpsFault::DropAfter(600).Times(1));
    auto first = std::make_shared<DownloadFileHandler>(saves.str(), "pack.zip");
    auto failed = Run(first);
    EXPECT_EQ(failed->error(), HttpError::Network);
    EXPECT_FALSE(first->IsDone());
    EXPECT_EQ(first->nowLength(), 600);
    EXPECT_EQ(ReadFile(saves / "pack.temp"), content.substr(0, 600));

    // The new handler knows nothing of the first one and finds the 600 bytes by measuring the
    // file.
    auto second = std::make_shared<DownloadFileHandler>(saves.str(), "pack.zip");
    EXPECT_EQ(second->nowLength(), 600);
    Run(second);
    EXPECT_EQ(server->Requests().back().range, "bytes=600-");
    EXPECT_TRUE(second->IsDone());
    EXPECT_TRUE(ReadFile(saves / "pack.zip") == content);
}

TEST_F(DownloadFileHandlerTest, WholePartialFileLeftFromBeforeIsMovedIntoPlace) {
    saves.Write("pack.temp", content);
    auto handler = std::make_shared<DownloadFileHandler>(saves.str(), "pack.zip");
    auto request = Run(handler);
    // The range starts at 1500, just past the last byte at 1499, so the server has nothing to
    // send. As the partial file is exactly as long as the resource, this counts as success.
    EXPECT_EQ(request->responseCode(), 416);
    EXPECT_TRUE(handler->IsDone());
    EXPECT_EQ(handler->failure(), "");
    EXPECT_TRUE(ReadFile(saves / "pack.zip") == content);
}

TEST_F(DownloadFileHandlerTest, PartialFileLongerThanTheResourceIsDiscarded) {
    // 1504 bytes also start past the end, but they cannot be the resource. The handler drops them,
    // so that a later try begins at 0 and does not meet the same refusal again.
    saves.Write("pack.temp", content + "more");
    auto handler = std::make_shared<DownloadFileHandler>(saves.str(), "pack.zip");
    auto request = Run(handler);
    EXPECT_EQ(request->error(), HttpError::Status);
    EXPECT_FALSE(handler->IsDone());
    EXPECT_NE(handler->failure(), "");
    EXPECT_FALSE(fs::exists(saves / "pack.temp"));
    EXPECT_FALSE(fs::exists(saves / "pack.zip"));
}

TEST_F(DownloadFileHandlerTest, ErrorStatusWritesNothing) {
    saves.Write("pack.temp", content.substr(0, 100));
    auto handler = std::make_shared<DownloadFileHandler>(saves.str(), "pack.zip");
    server->SetFault("res/pack.zip", HttpsFault::Status(500));
    auto request = Run(handler);
    EXPECT_EQ(request->error(), HttpError::Status);
    EXPECT_FALSE(handler->IsDone());
    // The body of an error answer must not be added to the partial file, whose 100 bytes stay good
    // for a later resume.
    EXPECT_EQ(ReadFile(saves / "pack.temp"), content.substr(0, 100));
}

}  // namespace
