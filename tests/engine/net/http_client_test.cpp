/*
 * Runs the HTTP client against a local HTTPS server that serves files from a temporary directory
 * and can be told to misbehave. A test starts a request, waits until it is done, then checks the
 * error kind, the status and the bytes that arrived in the body, the file or the receiver.
 * Downloads are also checked for what remains on disk after a failure, a cancel or a resume. The
 * client is used through static calls, so the trusted authority file set for one server stays in
 * force until it is changed or the client is reset. Faults are set on the server before the
 * request that should meet them.
 */
#include "engine/net/http_client.h"

#include <gtest/gtest.h>

#include <httplib.h>
#include <zlib.h>
#include <filesystem>
#include <memory>
#include <thread>

#include "engine/net/net_test_util.h"
#include "support/https_server.h"
#include "support/test_env.h"

using namespace engine::net;
using net_test::Pattern;
using net_test::WaitDone;
using net_test::WaitFor;
using testing_support::HttpsFault;
using testing_support::HttpsServer;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

// Options for a transfer starting at the given byte that also ask for the file's checksum.
// FromByte(-1) is used below for a download of the whole file.
RequestOptions FromByte(int64_t first) {
    RequestOptions options;
    options.rangeFrom = first;
    options.fileCrc32 = true;
    return options;
}

uint32_t CrcOf(const std::string& bytes) {
    // Zero is the starting value zlib defines for a CRC-32. The narrowing to uInt is harmless
    // here, as the largest input is 20 MiB.
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// The site directory holds what the server offers and the out directory takes the downloads, so a
// file a test wrote cannot be mistaken for a served one.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Many expected numbers below derive from this size, such as 299000 bytes left after a
        // resume at 1000.
        big = Pattern(300000);
        site.Write("small.txt", "hello");
        site.Write("big.bin", big);
        server = std::make_unique<HttpsServer>(site.path());
        // The server's certificate comes from its own authority, so without this each request
        // would fail with a certificate error.
        ASSERT_TRUE(HttpClient::SetExtraCaFile(server->caFile()));
    }
    void TearDown() override {
        server.reset();
        // Clears the client between tests, as its state is shared by the whole process.
        HttpClient::Reset();
    }

    TempDir site;
    TempDir out;
    std::string big;
    std::unique_ptr<HttpsServer> server;
};

TEST_F(HttpClientTest, GetReturnsTheBody) {
    // The second argument is the time limit in seconds.
    auto req = HttpClient::Get(server->Url("big.bin"), 10);
    ASSERT_TRUE(WaitDone(req));
    EXPECT_EQ(req->error(), HttpError::None) << req->errorText();
    EXPECT_EQ(req->errorText(), "");
    EXPECT_EQ(req->responseCode(), 200);
    EXPECT_EQ(req->body(), big);
    EXPECT_EQ(req->downloadedBytes(), static_cast<int64_t>(big.size()));
    EXPECT_EQ(req->contentLength(), static_cast<int64_t>(big.size()));
    EXPECT_FLOAT_EQ(req->progress(), 1.0f);
}

TEST_F(HttpClientTest, ExtraHeadersAreSent) {
    RequestOptions options;
    // Each entry is a whole header line, name and value together; the server sees them split at
    // the colon.
    options.headers = {"If-Range: \"v1\"", "X-Salvo: yes"};
    auto req = HttpClient::Get(server->Url("small.txt"), options);
    ASSERT_TRUE(WaitDone(req));
    ASSERT_EQ(req->error(), HttpError::None);
    auto headers = server->Requests().back().headers;
    EXPECT_EQ(headers.find("If-Range")->second, "\"v1\"");
    EXPECT_EQ(headers.find("X-Salvo")->second, "yes");
}

TEST_F(HttpClientTest, ErrorStatusesAreStatusErrorsWithTheirCode) {
    server->SetFault("teapot.txt", HttpsFault::Status(418));
    server->SetFault("broken.txt", HttpsFault::Status(503));
    struct Case {
        std::string path;
        int code;
        std::string bodyPart;
    } cases[] = {{"missing.txt", 404, "not found"}, {"teapot.txt", 418, "status 418"}, {"broken.txt", 503, "status 503"}};
    for (const auto& c : cases) {
        auto req = HttpClient::Get(server->Url(c.path), 10);
        ASSERT_TRUE(WaitDone(req));
        // The exchange itself worked, so the code and the body the server sent with the error stay
        // readable, while progress stays below 1.
        EXPECT_EQ(req->error(), HttpError::Status) << c.path;
        EXPECT_EQ(req->responseCode(), c.code) << c.path;
        EXPECT_EQ(req->errorText(), "HTTP " + std::to_string(c.code));
        EXPECT_NE(req->body().find(c.bodyPart), std::string::npos) << req->body();
        EXPECT_LT(req->progress(), 1.0f);
    }
}

TEST_F(HttpClientTest, SlowAnswerEndsInTimeout) {
    server->SetFault("small.txt", HttpsFault::Delay(std::chrono::seconds(20)));
    // The limit of 0.3 s is far below the 20 s delay, so only the time limit can end the request.
    auto req = HttpClient::Get(server->Url("small.txt"), 0.3);
    ASSERT_TRUE(WaitDone(req));
    EXPECT_EQ(req->error(), HttpError::Timeout);
    EXPECT_FALSE(req->errorText().empty());
}

TEST_F(HttpClientTest, RedirectsAreFollowed) {
    server->SetFault("old.txt", HttpsFault::Redirect("/small.txt"));
    // Another host name for the same server: the certificate must verify for it too.
    server->SetFault("elsewhere.txt", HttpsFault::Redirect(server->UrlFor("localhost", "old.txt")));
    // Two hops: elsewhere.txt leads to old.txt under the name localhost, and that leads to
    // small.txt, which is fetched once.
    auto req = HttpClient::Get(server->Url("elsewhere.txt"), 10);
    ASSERT_TRUE(WaitDone(req));
    EXPECT_EQ(req->error(), HttpError::None) << req->errorText();
    EXPECT_EQ(req->responseCode(), 200);
    EXPECT_EQ(req->body(), "hello");
    EXPECT_EQ(server->RequestCount("small.txt"), 1);
}

TEST_F(HttpClientTest, RedirectToAnotherSchemeIsRefused) {
    // If this were followed, the answer would be a file of the local machine; the body must stay
    // empty.
    server->SetFault("old.txt", HttpsFault::Redirect("file:///etc/passwd"));
    auto req = HttpClient::Get(server->Url("old.txt"), 10);
    ASSERT_TRUE(WaitDone(req));
    EXPECT_EQ(req->error(), HttpError::Network);
    EXPECT_EQ(req->body(), "");
}

// What a request may bring is bounded: an announced length over the limit
// stops at once, an answer without end at the limit, and a file never grows
// past it (the kept part of a continued download counts).
TEST_F(HttpClientTest, AnAnswerLongerThanItsLimitStops) {
    // The fault gives an answer without an end, so the limit has to be enforced while bytes
    // arrive. For big.bin the announced 300000 bytes already exceed the 100000.
    server->SetFault("endless.bin", HttpsFault::Endless());
    site.Write("endless.bin", "head");
    RequestOptions limit;
    limit.maxBytes = 100000;
    for (const char* path : {"big.bin", "endless.bin"}) {
        SCOPED_TRACE(path);
        auto get = HttpClient::Get(server->Url(path), limit);
        ASSERT_TRUE(WaitDone(get));
        EXPECT_EQ(get->error(), HttpError::TooLarge);
        EXPECT_NE(get->errorText().find("answer longer than its limit of 100000 bytes"), std::string::npos);
        EXPECT_LE(get->body().size(), 100000u);
        auto download = HttpClient::Download(server->Url(path), out / "cut.bin", limit);
        ASSERT_TRUE(WaitDone(download));
        EXPECT_EQ(download->error(), HttpError::TooLarge);
        // The transfer may stop before any file is created, and file_size throws for a missing
        // path, so existence is checked first.
        EXPECT_LE(std::filesystem::exists(out / "cut.bin") ? std::filesystem::file_size(out / "cut.bin") : 0u, 100000u);
    }
    // Exactly the limit passes, also continuing a partial file.
    RequestOptions exact = FromByte(1000);
    // The 1000 bytes kept on disk and the 299000 still to come add up to exactly 300000, which
    // must not count as over the limit.
    exact.maxBytes = static_cast<int64_t>(big.size());
    out.Write("part.bin", big.substr(0, 1000));
    auto resumed = HttpClient::Download(server->Url("big.bin"), out / "part.bin", exact);
    ASSERT_TRUE(WaitDone(resumed));
    EXPECT_EQ(resumed->error(), HttpError::None) << resumed->errorText();
    EXPECT_EQ(ReadFile(out / "part.bin"), big);
    // A Get without a limit of its own still has one.
    EXPECT_GT(kDefaultMaxBodyBytes, 0);
}

// What was asked over HTTPS stays on HTTPS: a redirect to plain http is
// refused though the http server would answer.
TEST_F(HttpClientTest, ARedirectFromHttpsToPlainHttpIsRefused) {
    httplib::Server plain;
    plain.Get(".*",
              [](const httplib::Request&, httplib::Response& res) { res.set_content("in the clear", "text/plain"); });
    // Binding first gives the port number that the redirect needs, before the thread starts to
    // serve.
    const int port = plain.bind_to_any_port("127.0.0.1");
    std::thread serving([&plain] { plain.listen_after_bind(); });
    server->SetFault("old.txt", HttpsFault::Redirect("http://127.0.0.1:" + std::to_string(port) + "/small.txt"));
    auto req = HttpClient::Get(server->Url("old.txt"), 10);
    ASSERT_TRUE(WaitDone(req));
    // listen_after_bind returns only once the server is stopped, so a join without this would wait
    // forever.
    plain.stop();
    serving.join();
    EXPECT_EQ(req->error(), HttpError::Insecure);
    EXPECT_NE(req->errorText().find("redirect from HTTPS to plain HTTP refused"), std::string::npos);
    EXPECT_EQ(req->body(), "");
}

TEST_F(HttpClientTest, DownloadWritesTheFile) {
    auto file = out / "big.bin";
    // The existing file is there to be replaced: without a resume point its content must not
    // survive, and no range is sent.
    out.Write("big.bin", "old content that is longer than nothing");
    RequestOptions withCrc;
    withCrc.fileCrc32 = true;
    auto req = HttpClient::Download(server->Url("big.bin"), file, withCrc);
    ASSERT_TRUE(WaitDone(req));
    EXPECT_EQ(req->error(), HttpError::None) << req->errorText();
    EXPECT_EQ(ReadFile(file), big);
    EXPECT_EQ(server->Requests().back().range, "");
    EXPECT_EQ(req->fileCrc32(), CrcOf(big));

    auto plain = HttpClient::Download(server->Url("big.bin"), file);
    ASSERT_TRUE(WaitDone(plain));
    EXPECT_EQ(plain->fileCrc32(), std::nullopt);  // not asked for
}

// The file is prepared off the network thread; a destination that cannot be
// written still ends the download as a file error naming it, big or small.
TEST_F(HttpClientTest, AnUnwritableDestinationIsAFileError) {
    // A directory under the target's name cannot be opened as a file. The other target lies in
    // directories that do not exist, and the client does not create them.
    std::filesystem::create_directories(out / "folder.bin");
    for (const char* name : {"small.txt", "big.bin"}) {
        SCOPED_TRACE(name);
        for (const auto& target : {out / "folder.bin", out / "no" / "such" / "dir.bin"}) {
            auto req = HttpClient::Download(server->Url(name), target, FromByte(-1));
            ASSERT_TRUE(WaitDone(req));
            EXPECT_EQ(req->error(), HttpError::File);
            EXPECT_EQ(req->errorText(), "cannot write " + target.string());
            // The checksum was asked for, but a download that failed reports none.
            EXPECT_EQ(req->fileCrc32(), std::nullopt);
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(out / "folder.bin"));
    // A resumed download whose partial file cannot be cut back to the resume point.
    auto req = HttpClient::Download(server->Url("big.bin"), out / "folder.bin", FromByte(10));
    // This failure arises while preparing the partial file, so only the name in the message is
    // checked, not its exact wording.
    ASSERT_TRUE(WaitDone(req));
    EXPECT_EQ(req->error(), HttpError::File);
    EXPECT_NE(req->errorText().find("folder.bin"), std::string::npos) << req->errorText();
}

// Files past the writeback step are flushed as they grow and written out
// before their end is published; what lands on disk is still exactly the body.
TEST_F(HttpClientTest, ABigDownloadIsWrittenOutWhole) {
    // 20 MiB, well beyond the 300000 bytes of the other downloads.
    const std::string huge = Pattern(20u << 20);
    site.Write("huge.bin", huge);
    auto file = out / "huge.bin";
    auto req = HttpClient::Download(server->Url("huge.bin"), file, FromByte(-1));
    ASSERT_TRUE(WaitDone(req));
    ASSERT_EQ(req->error(), HttpError::None) << req->errorText();
    EXPECT_EQ(req->fileCrc32(), CrcOf(huge));
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 20 MiB strings on a mismatch.
    EXPECT_TRUE(ReadFile(file) == huge);

    // Resumed past the step: the file continues where it was cut.
    std::filesystem::resize_file(file, 9u << 20);
    // The file was cut to 9 MiB, so this request brings the remaining 11 MiB, and status 206
    // confirms that it did not start over.
    auto resumed = HttpClient::Download(server->Url("huge.bin"), file, FromByte(9 << 20));
    ASSERT_TRUE(WaitDone(resumed));
    ASSERT_EQ(resumed->error(), HttpError::None) << resumed->errorText();
    EXPECT_EQ(resumed->responseCode(), 206);
    EXPECT_TRUE(ReadFile(file) == huge);
}

TEST_F(HttpClientTest, ErrorStatusLeavesTheFileAlone) {
    auto file = out.Write("keep.bin", "partial");
    // The resume point 7 is the length of "partial", so a 404 body appended or written by mistake
    // would change the file.
    auto req = HttpClient::Download(server->Url("missing.bin"), file, FromByte(7));
    ASSERT_TRUE(WaitDone(req));
    EXPECT_EQ(req->error(), HttpError::Status);
    EXPECT_EQ(ReadFile(file), "partial");
    EXPECT_FALSE(std::filesystem::exists(out / "missing.bin"));
}

// The three answers to a resumed download: a partial answer continues the
// file, a whole answer (range ignored) rewrites it; stray bytes past the resume
// point never survive.
TEST_F(HttpClientTest, ResumedDownloadContinuesOrRestartsTheFile) {
    // Each case gives what is on disk before the resume and how the server answers; the final file
    // must equal the served one in all of them.
    struct Case {
        const char* name;
        std::string existing;
        int64_t rangeFrom;
        bool ignoreRange;
        int code;
        // Bytes this request transferred, not the size of the file: 300000 - 1000 = 299000 for a
        // partial answer, the full 300000 when the range is ignored.
        int64_t transferred;
        bool crcKnown;  // only a file written from its first byte has one
    } cases[] = {
        {"partial answer", big.substr(0, 1000), 1000, false, 206, 299000, false},
        {"longer file than the resume point", big.substr(0, 1000) + "garbage", 1000, false, 206, 299000, false},
        {"range ignored", std::string(1000, 'x'), 1000, true, 200, 300000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = out.Write("resume.bin", c.existing);
        // Limited to one request, so the fault is used up by the download below.
        if (c.ignoreRange) server->SetFault("big.bin", HttpsFault::IgnoreRange().Times(1));
        auto req = HttpClient::Download(server->Url("big.bin"), file, FromByte(c.rangeFrom));
        ASSERT_TRUE(WaitDone(req));
        EXPECT_EQ(req->error(), HttpError::None) << req->errorText();
        EXPECT_EQ(req->responseCode(), c.code);
        EXPECT_EQ(req->downloadedBytes(), c.transferred);
        // The range is asked for in each case; in the last one it is the server that disregards
        // it, and the client learns so from the 200.
        EXPECT_EQ(server->Requests().back().range, "bytes=1000-");
        EXPECT_TRUE(ReadFile(file) == big);
        // After a partial answer the client has seen only the bytes from 1000 on, so it reports no
        // checksum for the whole file.
        EXPECT_EQ(req->fileCrc32(), c.crcKnown ? std::optional(CrcOf(big)) : std::nullopt);
    }
}

TEST_F(HttpClientTest, DroppedConnectionFailsAndKeepsWhatArrived) {
    // The connection drops once, after 50000 of the 300000 bytes, so that the resume further down
    // gets a healthy answer.
    server->SetFault("big.bin", HttpsFault::DropAfter(50000).Times(1));
    auto file = out / "big.bin";
    auto req = HttpClient::Download(server->Url("big.bin"), file);
    ASSERT_TRUE(WaitDone(req));
    EXPECT_EQ(req->error(), HttpError::Network);
    EXPECT_EQ(req->downloadedBytes(), 50000);
    // What arrived before the drop must be on disk in full, as the length of the file is what a
    // resume builds on.
    EXPECT_EQ(ReadFile(file), big.substr(0, 50000));

    // Resuming from what arrived completes it.
    auto resumed = HttpClient::Download(server->Url("big.bin"), file, FromByte(50000));
    ASSERT_TRUE(WaitDone(resumed));
    EXPECT_EQ(resumed->error(), HttpError::None) << resumed->errorText();
    EXPECT_TRUE(ReadFile(file) == big);
}

TEST_F(HttpClientTest, CancelStopsAStalledTransfer) {
    // The server goes silent after 20000 bytes instead of closing, so the request has no end of
    // its own and must be cancelled.
    server->SetFault("big.bin", HttpsFault::StallAfter(20000));
    auto file = out / "big.bin";
    auto req = HttpClient::Download(server->Url("big.bin"), file);
    // Waiting for the bytes makes sure the cancel meets a transfer in progress, not one that has
    // yet to start.
    ASSERT_TRUE(WaitFor([&] { return req->downloadedBytes() >= 20000; }));
    EXPECT_FALSE(req->isDone());
    EXPECT_GT(req->progress(), 0.0f);
    EXPECT_LT(req->progress(), 1.0f);
    req->Cancel();
    EXPECT_TRUE(req->isDone());  // Cancel returns once the network thread let go
    EXPECT_EQ(req->error(), HttpError::Cancelled);
    // Cancelling keeps the part already received, just as a dropped connection does.
    EXPECT_EQ(ReadFile(file), big.substr(0, 20000));
    req->Cancel();  // again: nothing happens
    EXPECT_EQ(req->error(), HttpError::Cancelled);
}

TEST_F(HttpClientTest, DroppingTheLastHandleCancels) {
    server->SetFault("big.bin", HttpsFault::StallAfter(20000));
    auto file = out / "big.bin";
    {
        // This is the only handle, and leaving the block releases it while the server still
        // stalls.
        auto req = HttpClient::Download(server->Url("big.bin"), file);
        ASSERT_TRUE(WaitFor([&] { return req->downloadedBytes() >= 20000; }));
    }
    // The file is no longer written to once the handle is gone.
    EXPECT_EQ(ReadFile(file), big.substr(0, 20000));
}

TEST_F(HttpClientTest, ShutdownCancelsAndTheClientStartsAgain) {
    server->SetFault("big.bin", HttpsFault::StallAfter(1000));
    auto req = HttpClient::Get(server->Url("big.bin"));
    ASSERT_TRUE(WaitFor([&] { return req->downloadedBytes() >= 1000; }));
    // Ends the running request as Cancelled, so nobody is left waiting on it. The next Get needs
    // no separate call to start the client.
    HttpClient::Shutdown();
    EXPECT_TRUE(req->isDone());
    EXPECT_EQ(req->error(), HttpError::Cancelled);

    auto again = HttpClient::Get(server->Url("small.txt"), 10);
    ASSERT_TRUE(WaitDone(again));
    EXPECT_EQ(again->body(), "hello");
}

TEST_F(HttpClientTest, CertificateFromAnUnknownAuthorityFails) {
    // After this call the fixture's authority no longer counts, so the handshake fails and no body
    // arrives. Setting it again below makes the same request succeed, which shows that only the
    // authority made the difference.
    ASSERT_TRUE(HttpClient::SetExtraCaFile(""));
    auto req = HttpClient::Get(server->Url("small.txt"), 10);
    ASSERT_TRUE(WaitDone(req));
    EXPECT_EQ(req->error(), HttpError::Network);
    EXPECT_NE(req->errorText().find("certificate"), std::string::npos) << req->errorText();
    EXPECT_EQ(req->body(), "");

    ASSERT_TRUE(HttpClient::SetExtraCaFile(server->caFile()));
    auto trusted = HttpClient::Get(server->Url("small.txt"), 10);
    ASSERT_TRUE(WaitDone(trusted));
    EXPECT_EQ(trusted->error(), HttpError::None) << trusted->errorText();
    EXPECT_EQ(trusted->body(), "hello");
}

// A kept-alive connection was verified under the old authorities: a request
// made after they change must not ride on it.
TEST_F(HttpClientTest, ChangedAuthoritiesApplyToKeptAliveConnections) {
    TempDir otherSite;
    // This server receives no requests; it only supplies an authority that did not issue the
    // fixture server's certificate.
    HttpsServer other(otherSite.path());
    // The second round shows that trust can be restored after a refusal, and that the connection
    // opened then is not reused after the next change either.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(HttpClient::SetExtraCaFile(server->caFile()));
        auto trusted = HttpClient::Get(server->Url("small.txt"), 10);
        ASSERT_TRUE(WaitDone(trusted));
        EXPECT_EQ(trusted->error(), HttpError::None) << trusted->errorText();

        ASSERT_TRUE(HttpClient::SetExtraCaFile(other.caFile()));
        auto untrusted = HttpClient::Get(server->Url("small.txt"), 10);
        ASSERT_TRUE(WaitDone(untrusted));
        EXPECT_EQ(untrusted->error(), HttpError::Network) << "round " << round;
    }
}

TEST_F(HttpClientTest, UnreadableCaFileIsReportedAndNotTrusted) {
    testing_support::LogCapture log;
    // A failed call does not leave the earlier setting in place: the authority from SetUp is gone
    // too, so the request below fails.
    EXPECT_FALSE(HttpClient::SetExtraCaFile(out / "absent.pem"));
    EXPECT_EQ(log.Errors().size(), 1u);
    auto req = HttpClient::Get(server->Url("small.txt"), 10);
    ASSERT_TRUE(WaitDone(req));
    EXPECT_EQ(req->error(), HttpError::Network);
}

// Does without the fixture because it needs a certificate that names neither localhost nor the
// loopback address. It therefore stops the server and resets the client itself.
TEST(HttpClientCertificate, NameMismatchFailsEvenWithTheAuthority) {
    TempDir site;
    site.Write("small.txt", "hello");
    HttpsServer server(site.path(), {.dnsNames = {"other.example"}, .loopbackIp = false});
    // With the authority accepted, the wrong name is the only reason left for the request to fail.
    ASSERT_TRUE(HttpClient::SetExtraCaFile(server.caFile()));
    auto req = HttpClient::Get(server.Url("small.txt"), 10);
    ASSERT_TRUE(WaitDone(req));
    EXPECT_EQ(req->error(), HttpError::Network);
    server.Stop();
    HttpClient::Reset();
}

TEST_F(HttpClientTest, RequestsToOneHostShareAConnection) {
    auto file = out / "big.bin";
    for (int i = 0; i < 4; ++i) {
        auto get = HttpClient::Get(server->Url("small.txt"), 10);
        // Each request is finished before the next begins; requests running side by side could
        // need more than one connection.
        ASSERT_TRUE(WaitDone(get));
        EXPECT_EQ(get->body(), "hello");
        auto download = HttpClient::Download(server->Url("big.bin"), file);
        ASSERT_TRUE(WaitDone(download));
        EXPECT_EQ(download->error(), HttpError::None);
    }
    // Four rounds of one Get and one Download make eight requests, all carried by a single
    // connection.
    EXPECT_EQ(server->Requests().size(), 8u);
    EXPECT_EQ(server->ConnectionCount(), 1);
}

// --- streaming receiver ------------------------------------------------------------

struct RecordingReceiver : StreamReceiver {
    // Counts the answers and keeps the last one. Returning false ends the transfer before any data
    // is delivered.
    bool ReceiveResponse(const ResponseInfo& i) override {
        ++responses;
        info = i;
        return acceptResponse;
    }
    bool ReceiveData(const uint8_t* d, size_t n) override {
        // The bytes are stored before the verdict is returned, so a refused piece still shows up
        // in data.
        data.append(reinterpret_cast<const char*>(d), n);
        return acceptData;
    }
    // Expected once after a complete body, and not at all after an error status or a refusal.
    void CompleteContent() override { ++completions; }

    // The tests set both switches before the stream starts and read the recordings after WaitDone,
    // so the fields are not touched while the callbacks run.
    bool acceptResponse = true;
    bool acceptData = true;
    int responses = 0;
    int completions = 0;
    ResponseInfo info;
    std::string data;
};

TEST_F(HttpClientTest, StreamDeliversARangeInOrder) {
    auto receiver = std::make_shared<RecordingReceiver>();
    auto req = HttpClient::Stream(server->Url("big.bin"), receiver, FromByte(1000));
    ASSERT_TRUE(WaitDone(req));
    EXPECT_EQ(req->error(), HttpError::None) << req->errorText();
    EXPECT_EQ(receiver->responses, 1);
    EXPECT_EQ(receiver->info.status, 206);
    // The length of this answer, 300000 - 1000, while totalLength is the size of the whole file.
    EXPECT_EQ(receiver->info.contentLength, 299000);
    EXPECT_EQ(receiver->info.rangeStart, 1000);
    EXPECT_EQ(receiver->info.totalLength, 300000);
    EXPECT_TRUE(receiver->data == big.substr(1000));
    EXPECT_EQ(receiver->completions, 1);
}

TEST_F(HttpClientTest, StreamOfAnErrorStatusDeliversNoData) {
    // The request gets two answers, the redirect and then the 404, and the receiver may see only
    // the last.
    server->SetFault("big.bin", HttpsFault::Redirect("/missing.bin"));
    auto receiver = std::make_shared<RecordingReceiver>();
    auto req = HttpClient::Stream(server->Url("big.bin"), receiver);
    ASSERT_TRUE(WaitDone(req));
    EXPECT_EQ(req->error(), HttpError::Status);
    EXPECT_EQ(receiver->responses, 1);  // the redirect itself is not shown
    EXPECT_EQ(receiver->info.status, 404);
    EXPECT_EQ(receiver->data, "");
    EXPECT_EQ(receiver->completions, 0);
}

TEST_F(HttpClientTest, ReceiverCanStopTheTransfer) {
    // The first round refuses the answer itself, the second accepts it and refuses the first piece
    // of data. Both end with the same error.
    for (bool refuseResponse : {true, false}) {
        auto receiver = std::make_shared<RecordingReceiver>();
        receiver->acceptResponse = !refuseResponse;
        receiver->acceptData = false;
        auto req = HttpClient::Stream(server->Url("big.bin"), receiver);
        ASSERT_TRUE(WaitDone(req));
        EXPECT_EQ(req->error(), HttpError::Receiver);
        EXPECT_EQ(receiver->completions, 0);
        // After a refused answer there must be no bytes at all. After refused data some have
        // arrived, but fewer than the full 300000.
        EXPECT_LE(receiver->data.size(), refuseResponse ? 0u : big.size() - 1);
    }
}

TEST_F(HttpClientTest, UnsatisfiableRangeIsAStatusError) {
    // A range the file cannot satisfy: "bytes */size", nothing is delivered.
    auto receiver = std::make_shared<RecordingReceiver>();
    // The last byte of the file has index 299999, so a range from 300000 starts just past the end.
    auto req = HttpClient::Stream(server->Url("big.bin"), receiver, FromByte(300000));
    ASSERT_TRUE(WaitDone(req));
    EXPECT_EQ(req->error(), HttpError::Status);
    EXPECT_EQ(req->responseCode(), 416);
    // The file size is known even from a 416, although none of the content was sent.
    EXPECT_EQ(receiver->info.totalLength, 300000);
    EXPECT_EQ(receiver->data, "");
}

}  // namespace
