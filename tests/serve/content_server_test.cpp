#include "serve/content_server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <chrono>
#include <thread>

#include "serve/tls_certs.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;

// Builds the text of a version.json. Main 100 and sub 1010 make the release name 1.0.1010, and
// android 7 goes with the file android/manifest.7. ResRoot stays empty because the gateway is
// expected to fill in its own address.
std::string Record(int main, int sub) {
    return "{\"MainVersion\":" + std::to_string(main) + ",\"SubVersion\":" + std::to_string(sub) +
           ",\"ManifestChecksumGroup\":{\"android\":7,\"ios\":0},\"ResRoot\":\"\",\"ApkUrl\":\"\",\"ForceUpgrade\":false}";
}

// Sends raw bytes over TLS and reads until the server closes; the answer and
// how long the close took.
struct RawAnswer {
    std::string text;
    std::chrono::milliseconds closedAfter{0};
};
// Blocks until the server closes the connection, so the time it measures is the server's delay in
// closing, counted from the end of the write and without the handshake.
RawAnswer SendRaw(int port, const std::string& request) {
    RawAnswer answer;
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    BIO* bio = BIO_new_ssl_connect(ctx);
    BIO_set_conn_hostname(bio, ("127.0.0.1:" + std::to_string(port)).c_str());
    // ADD_FAILURE and not an ASSERT, because the ASSERT macros return without a value, which this
    // function cannot do, and would skip the frees below.
    if (BIO_do_connect(bio) <= 0 || BIO_do_handshake(bio) <= 0) {
        ADD_FAILURE() << "no TLS connection";
    } else {
        BIO_write(bio, request.data(), static_cast<int>(request.size()));
        const auto start = std::chrono::steady_clock::now();
        char buf[4096];
        for (int got; (got = BIO_read(bio, buf, sizeof buf)) > 0;) answer.text.append(buf, static_cast<size_t>(got));
        answer.closedAfter =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    }
    BIO_free_all(bio);
    SSL_CTX_free(ctx);
    return answer;
}

// A running server over two small releases, and a client that trusts its CA.
class ContentServerTest : public ::testing::Test {
protected:
    // The file outside.txt lies beside the two release directories and not in them; the traversal
    // test tries to reach it.
    void SetUp() override {
        dir_.Write("old/version.json", Record(100, 1009));
        dir_.Write("old/android/manifest.7", "old manifest");
        dir_.Write("new/version.json", Record(100, 1010));
        dir_.Write("new/android/manifest.7", "0123456789abcdefghij");
        dir_.Write("outside.txt", "secret");
        std::string error;
        // The release added first becomes the current one, so old answers for the default channel
        // until another is selected.
        ASSERT_TRUE(catalog_.Add("old=" + (dir_ / "old").string(), error)) << error;
        ASSERT_TRUE(catalog_.Add((dir_ / "new").string(), error)) << error;  // named by its version
        // Port 0 lets the system pick a free port; the real one is read from server_->port() after
        // Start.
        options_.port = 0;
        options_.certDir = dir_ / "certs";
        options_.caOut = dir_ / "out/ca.pem";
        options_.logRequests = false;
        options_.gateway.channels["beta"] = "1.0.1010";
    }
    void TearDown() override { StopServer(); }

    // Not part of SetUp, so that a test can add faults first. Start must come before the client is
    // made, because the port and the CA file are read from the started server. Run gets its own
    // thread because it occupies its caller until Stop.
    void StartServer() {
        server_ = std::make_unique<serve::ContentServer>(catalog_, faults_, options_);
        std::string error;
        ASSERT_TRUE(server_->Start(error)) << error;
        thread_ = std::thread([this] { server_->Run(); });
        client_ = std::make_unique<httplib::SSLClient>("127.0.0.1", server_->port());
        client_->set_ca_cert_path(server_->caFile().c_str());
        client_->enable_server_certificate_verification(true);
    }
    // Stop makes Run return and the join waits for that; the server is destroyed last because the
    // thread uses it until then. The null and joinable checks let a test call this itself and
    // TearDown call it again.
    void StopServer() {
        client_.reset();
        if (server_) server_->Stop();
        if (thread_.joinable()) thread_.join();
        server_.reset();
    }
    httplib::Result Get(const std::string& path, httplib::Headers headers = {}) { return client_->Get(path.c_str(), headers); }

    TempDir dir_;
    serve::ReleaseCatalog catalog_;
    serve::FaultRules faults_;
    serve::ServerOptions options_;
    std::unique_ptr<serve::ContentServer> server_;
    std::thread thread_;
    std::unique_ptr<httplib::SSLClient> client_;
};

TEST_F(ContentServerTest, GatewayAnswerPointsAtThisServersTreeOfTheCurrentRelease) {
    StartServer();
    auto res = Get("/api/ver/get2?ver=1.0.1009&os=android");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    rapidjson::Document doc;
    doc.Parse(res->body);
    ASSERT_TRUE(doc.IsObject());
    EXPECT_EQ(std::string(doc["data"]["locale"].GetString()), "en");
    rapidjson::Document record;
    // The default entry is JSON text inside a JSON string, so it needs a second parse.
    record.Parse(doc["data"]["ver"]["default"].GetString());
    EXPECT_EQ(record["SubVersion"].GetInt(), 1009);
    std::string root = record["ResRoot"].GetString();
    EXPECT_EQ(root, "https://127.0.0.1:" + std::to_string(server_->port()) + "/res/old/");
    rapidjson::Document beta;
    beta.Parse(doc["data"]["ver"]["beta"].GetString());
    EXPECT_EQ(beta["SubVersion"].GetInt(), 1010);

    // The record's tree is what the server serves.
    auto manifest = Get("/res/old/android/manifest.7");
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->body, "old manifest");

    // Switching through the admin interface changes the answer at once.
    auto switched = client_->Post("/admin/release?name=1.0.1010");
    ASSERT_TRUE(switched);
    EXPECT_EQ(switched->status, 200);
    res = Get("/api/ver/get2");
    // The temporary document lives until the end of this statement, long enough for record to
    // parse the string it owns.
    record.Parse(rapidjson::Document().Parse(res->body)["data"]["ver"]["default"].GetString());
    EXPECT_EQ(record["SubVersion"].GetInt(), 1010);
    EXPECT_EQ(client_->Post("/admin/release?name=nope")->status, 404);
}

TEST_F(ContentServerTest, RangesAnswer206Or416AndTraversalIsRefused) {
    StartServer();
    auto part = Get("/res/1.0.1010/android/manifest.7", {{"Range", "bytes=5-"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, "56789abcdefghij");
    // The 20 bytes have the offsets 0 to 19, so bytes=5- sends 15 bytes and ends at 19.
    EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 5-19/20");
    auto suffix = Get("/res/1.0.1010/android/manifest.7", {{"Range", "bytes=-3"}});
    EXPECT_EQ(suffix->body, "hij");
    auto beyond = Get("/res/1.0.1010/android/manifest.7", {{"Range", "bytes=20-"}});
    EXPECT_EQ(beyond->status, 416);
    EXPECT_EQ(beyond->get_header_value("Content-Range"), "bytes */20");
    // Covers plain and percent-encoded parent steps, a directory, an unknown release and a path
    // outside /res; %2e%2e becomes .. once decoded.
    for (const char* path : {"/res/1.0.1010/../outside.txt", "/res/1.0.1010/%2e%2e/outside.txt", "/res/../outside.txt",
                             "/res/1.0.1010/android", "/res/unknown/android/manifest.7", "/outside.txt"}) {
        auto res = Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 404) << path;
        EXPECT_EQ(res->body.find("secret"), std::string::npos) << path;
    }
}

TEST_F(ContentServerTest, FaultsSpoilTheMatchingPathsOnly) {
    std::string error;
    // This rule runs out after one request, so the same ranged request gets the whole file once
    // and a proper 206 the next time.
    ASSERT_TRUE(faults_.Add("*/manifest.7:ignore-range,times=1", error));
    ASSERT_TRUE(faults_.Add("/res/old/*:wrong-bytes", error));
    ASSERT_TRUE(faults_.Add("/api/*:status=502,times=1", error));
    StartServer();
    auto whole = Get("/res/1.0.1010/android/manifest.7", {{"Range", "bytes=5-"}});
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, "0123456789abcdefghij");
    EXPECT_EQ(Get("/res/1.0.1010/android/manifest.7", {{"Range", "bytes=5-"}})->status, 206);  // used up
    // This must follow the first ranged request: the counted rule matches this path too and, being
    // first, would win over wrong-bytes while unused. The spoiled body keeps its 12 bytes, so its
    // length alone does not give it away.
    auto wrong = Get("/res/old/android/manifest.7");
    EXPECT_EQ(wrong->body.size(), 12u);
    EXPECT_NE(wrong->body, "old manifest");
    EXPECT_EQ(Get("/api/ver/get2")->status, 502);
    EXPECT_EQ(Get("/api/ver/get2")->status, 200);

    // Added while running; a dropped body arrives short (or as an error).
    ASSERT_EQ(client_->Post("/admin/fault", "/res/1.0.1010/*:drop=4", "text/plain")->status, 200);
    auto dropped = Get("/res/1.0.1010/android/manifest.7");
    EXPECT_TRUE(!dropped || dropped->body.size() < 20u);
    ASSERT_EQ(client_->Post("/admin/faults/clear")->status, 200);
    EXPECT_EQ(Get("/res/1.0.1010/android/manifest.7")->body.size(), 20u);
}

TEST_F(ContentServerTest, StallHoldsUntilStopped) {
    std::string error;
    ASSERT_TRUE(faults_.Add("*/manifest.7:stall=3", error));
    StartServer();
    // Get blocks the test's thread while the answer is held, so the stop has to come from another
    // one.
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        server_->Stop();  // must end the held answer, not wait out stall-for
    });
    auto res = Get("/res/1.0.1010/android/manifest.7");
    EXPECT_TRUE(!res || res->body.size() < 20u);
    // The stopper uses server_, so it is joined before TearDown destroys the server. TearDown then
    // calls Stop a second time on the same server.
    stopper.join();
}

// RFC 9110 14.2: a Range header the server cannot use is ignored; the unit is
// case-insensitive. The HTTP library refuses such headers itself before any
// handler runs, so these reach the server through the library's error path.
TEST_F(ContentServerTest, MalformedRangesAreIgnoredAndTheUnitIsCaseInsensitive) {
    StartServer();
    // The entry bytes=0-1,5-6 is well formed, but several ranges are answered with the whole file
    // just like the malformed ones.
    const char* malformed[] = {"bytes=5-2",  "bytes=x-",   "bytes=--1",   "bytes=1-2-3", "bytes=",     "bytes=-",
                               "bytes=0-1,", "bytes=,0-1", "bytes=0-1,5-6", "bytes=a-b", "bytes=1--2", "bytes= 1-2x",
                               "bytes=-1-2", "bytes=0x1-2", "bytes=99999999999999999999-", "items=0-1", "bytes"};
    for (const char* header : malformed) {
        auto res = Get("/res/1.0.1010/android/manifest.7", {{"Range", header}});
        ASSERT_TRUE(res) << header;
        EXPECT_EQ(res->status, 200) << header;
        EXPECT_EQ(res->body, "0123456789abcdefghij") << header;
        EXPECT_FALSE(res->has_header("Content-Range")) << header;
    }
    for (const auto& [header, body] : {std::pair{"Bytes=0-1", "01"}, std::pair{"BYTES=-3", "hij"}}) {
        auto res = Get("/res/1.0.1010/android/manifest.7", {{"Range", header}});
        ASSERT_TRUE(res) << header;
        EXPECT_EQ(res->status, 206) << header;
        EXPECT_EQ(res->body, body) << header;
    }
    // A range past the end is still our 416 with the size.
    auto beyond = Get("/res/1.0.1010/android/manifest.7", {{"Range", "Bytes=20-"}});
    EXPECT_EQ(beyond->status, 416);
    EXPECT_EQ(beyond->get_header_value("Content-Range"), "bytes */20");
}

// A request that cannot be read is answered and the connection closed at once,
// not held for the keep-alive time.
TEST_F(ContentServerTest, UnreadableRequestsCloseTheConnection) {
    StartServer();
    // The 9000 characters exceed the HTTP library's limit for a request target, which gives 414;
    // BREW is no method it knows, which gives 400.
    const std::string longLine = "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nConnection: close\r\n\r\n";
    const std::string badLine = "BREW /pot HTTP/1.1\r\nConnection: close\r\n\r\n";
    for (const auto& [request, status] : {std::pair{longLine, " 414 "}, std::pair{badLine, " 400 "}}) {
        const RawAnswer answer = SendRaw(server_->port(), request);
        EXPECT_NE(answer.text.find(status), std::string::npos) << answer.text;
        EXPECT_NE(answer.text.find("Connection: close"), std::string::npos) << answer.text;
        EXPECT_LT(answer.closedAfter.count(), 2000) << status;
    }
}

// The second start finds the certificates in certDir and reuses them. Without that, clients that
// trust the exported ca.pem would refuse the server after a restart.
TEST_F(ContentServerTest, GeneratedCertificateIsKeptAcrossStarts) {
    StartServer();
    std::string ca = ReadFile(dir_ / "out/ca.pem");
    EXPECT_EQ(ca, ReadFile(dir_ / "certs/ca.pem"));
    StopServer();
    StartServer();
    EXPECT_EQ(ReadFile(dir_ / "out/ca.pem"), ca);
    ASSERT_TRUE(Get("/api/ver/get2"));

    // A client trusting another CA refuses the server.
    serve::CertificateRequest other;
    ASSERT_TRUE(serve::MakeCertificates(dir_ / "other", other));
    httplib::SSLClient stranger("127.0.0.1", server_->port());
    stranger.set_ca_cert_path((dir_ / "other/ca.pem").c_str());
    stranger.enable_server_certificate_verification(true);
    EXPECT_FALSE(stranger.Get("/api/ver/get2"));
}

TEST(ReleaseCatalogTest, RefusesDuplicateAndBadNamesAndMissingRecords) {
    TempDir dir;
    dir.Write("a/version.json", Record(100, 1));
    dir.Write("bad/version.json", "{\"nope\":1}");
    serve::ReleaseCatalog catalog;
    std::string error;
    EXPECT_TRUE(catalog.Add((dir / "a").string(), error));
    EXPECT_FALSE(catalog.Add((dir / "a").string(), error));  // same name 1.0.1
    // The same directory is accepted under a second name: names have to be unique, directories do
    // not.
    EXPECT_TRUE(catalog.Add("second=" + (dir / "a").string(), error));
    // A name becomes a path segment under /res/, so one containing ../ is refused.
    EXPECT_FALSE(catalog.Add("../x=" + (dir / "a").string(), error));
    EXPECT_FALSE(catalog.Add((dir / "bad").string(), error));
    EXPECT_FALSE(catalog.Add((dir / "missing").string(), error));
    EXPECT_EQ(catalog.Current()->name, "1.0.1");
    // With two releases, the second step wraps round to the first.
    EXPECT_EQ(catalog.SelectNext(), "second");
    EXPECT_EQ(catalog.SelectNext(), "1.0.1");

    // Reload picks up a rewritten record and keeps the old one when the new is broken.
    dir.Write("a/version.json", Record(100, 2));
    EXPECT_TRUE(catalog.Reload().empty());
    EXPECT_EQ(catalog.Current()->subVersion, 2);
    dir.Write("a/version.json", "garbage");
    // Both releases read their record from directory a, so the one broken file is reported twice.
    EXPECT_EQ(catalog.Reload().size(), 2u);
    EXPECT_EQ(catalog.Current()->subVersion, 2);
}

// A release the catalogue takes is served as UTF-8, whatever its folder is called.
TEST(ReleaseCatalogTest, RefusesARecordThatIsNotUtf8) {
    struct Case {
        const char* name;
        std::string release;  // "NAME=" or empty
        std::string folder;
        std::string record;
        bool taken;
    };
    const std::string latin1Record = R"({"MainVersion":100,"SubVersion":1,"Env":"caf)"
                                     "\xe9"
                                     R"("})";
    const std::string latin1Key =
        "{\"MainVersion\":100,\"SubVersion\":1,\"Man\xda"
        "est\":0}";
    const Case cases[] = {
        {"plain", "", "release", Record(100, 1), true},
        {"folder not UTF-8", "", "caf\xe9", Record(100, 1), true},
        {"value not UTF-8", "", "release", latin1Record, false},
        {"key not UTF-8", "", "release", latin1Key, false},
        {"name not UTF-8", "caf\xe9=", "release", Record(100, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.Write(c.folder + "/version.json", c.record);
        serve::ReleaseCatalog catalog;
        std::string error;
        EXPECT_EQ(catalog.Add(c.release + (dir / c.folder).string(), error), c.taken) << error;
        if (!c.taken) {
            EXPECT_NE(error.find(c.release.empty() ? (dir / c.folder).string() : c.release.substr(0, 4)),
                      std::string::npos)
                << error;
            continue;
        }
        rapidjson::Document answer;
        const std::string body = catalog.GatewayAnswer({});
        EXPECT_FALSE(answer.Parse<rapidjson::kParseValidateEncodingFlag>(body.c_str(), body.size()).HasParseError())
            << body;
    }
}

}  // namespace

// Attack mode: the old release's record, files and signatures as built, its
// version claimed to be newer, served over the old release's own tree.
TEST_F(ContentServerTest, ClaimedVersionReplaysAnOlderReleaseUnderANewerVersion) {
    options_.gateway.claimVersion = serve::ParseClaimedVersion("1.0.1012");
    ASSERT_TRUE(options_.gateway.claimVersion);
    StartServer();
    auto res = Get("/api/ver/get2");
    ASSERT_TRUE(res);
    rapidjson::Document record;
    record.Parse(rapidjson::Document().Parse(res->body)["data"]["ver"]["default"].GetString());
    EXPECT_EQ(record["MainVersion"].GetInt(), 100);
    EXPECT_EQ(record["SubVersion"].GetInt(), 1012);
    EXPECT_EQ(record["ManifestChecksumGroup"]["android"].GetUint(), 7u);
    EXPECT_EQ(std::string(record["ResRoot"].GetString()),
              "https://127.0.0.1:" + std::to_string(server_->port()) + "/res/old/");
    EXPECT_EQ(Get("/res/old/android/manifest.7")->body, "old manifest");

    for (const char* bad : {"", "1.0", "1.0.1012x", "1.100.1", "1.0.10000", "-1.0.1", "a.b.c"}) {
        EXPECT_FALSE(serve::ParseClaimedVersion(bad)) << bad;
    }
    EXPECT_EQ(serve::ParseClaimedVersion("1.5.3"), (std::pair{105, 3}));
}
