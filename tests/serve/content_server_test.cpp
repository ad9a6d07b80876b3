#include "serve/content_server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>

#include <thread>

#include "serve/tls_certs.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;

std::string Record(int main, int sub) {
    return "{\"MainVersion\":" + std::to_string(main) + ",\"SubVersion\":" + std::to_string(sub) +
           ",\"ManifestChecksumGroup\":{\"android\":7,\"ios\":0},\"ResRoot\":\"\",\"ApkUrl\":\"\",\"ForceUpgrade\":false}";
}

// A running server over two small releases, and a client that trusts its CA.
class ContentServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.Write("old/version.json", Record(100, 1009));
        dir_.Write("old/android/manifest.7", "old manifest");
        dir_.Write("new/version.json", Record(100, 1010));
        dir_.Write("new/android/manifest.7", "0123456789abcdefghij");
        dir_.Write("outside.txt", "secret");
        std::string error;
        ASSERT_TRUE(catalog_.Add("old=" + (dir_ / "old").string(), error)) << error;
        ASSERT_TRUE(catalog_.Add((dir_ / "new").string(), error)) << error;  // named by its version
        options_.port = 0;
        options_.certDir = dir_ / "certs";
        options_.caOut = dir_ / "out/ca.pem";
        options_.logRequests = false;
        options_.gateway.channels["beta"] = "1.0.1010";
    }
    void TearDown() override { StopServer(); }

    void StartServer() {
        server_ = std::make_unique<serve::ContentServer>(catalog_, faults_, options_);
        std::string error;
        ASSERT_TRUE(server_->Start(error)) << error;
        thread_ = std::thread([this] { server_->Run(); });
        client_ = std::make_unique<httplib::SSLClient>("127.0.0.1", server_->port());
        client_->set_ca_cert_path(server_->caFile().c_str());
        client_->enable_server_certificate_verification(true);
    }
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
    EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 5-19/20");
    auto suffix = Get("/res/1.0.1010/android/manifest.7", {{"Range", "bytes=-3"}});
    EXPECT_EQ(suffix->body, "hij");
    auto beyond = Get("/res/1.0.1010/android/manifest.7", {{"Range", "bytes=20-"}});
    EXPECT_EQ(beyond->status, 416);
    EXPECT_EQ(beyond->get_header_value("Content-Range"), "bytes */20");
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
    ASSERT_TRUE(faults_.Add("*/manifest.7:ignore-range,times=1", error));
    ASSERT_TRUE(faults_.Add("/res/old/*:wrong-bytes", error));
    ASSERT_TRUE(faults_.Add("/api/*:status=502,times=1", error));
    StartServer();
    auto whole = Get("/res/1.0.1010/android/manifest.7", {{"Range", "bytes=5-"}});
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, "0123456789abcdefghij");
    EXPECT_EQ(Get("/res/1.0.1010/android/manifest.7", {{"Range", "bytes=5-"}})->status, 206);  // used up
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
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        server_->Stop();  // must end the held answer, not wait out stall-for
    });
    auto res = Get("/res/1.0.1010/android/manifest.7");
    EXPECT_TRUE(!res || res->body.size() < 20u);
    stopper.join();
}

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
    EXPECT_TRUE(catalog.Add("second=" + (dir / "a").string(), error));
    EXPECT_FALSE(catalog.Add("../x=" + (dir / "a").string(), error));
    EXPECT_FALSE(catalog.Add((dir / "bad").string(), error));
    EXPECT_FALSE(catalog.Add((dir / "missing").string(), error));
    EXPECT_EQ(catalog.Current()->name, "1.0.1");
    EXPECT_EQ(catalog.SelectNext(), "second");
    EXPECT_EQ(catalog.SelectNext(), "1.0.1");

    // Reload picks up a rewritten record and keeps the old one when the new is broken.
    dir.Write("a/version.json", Record(100, 2));
    EXPECT_TRUE(catalog.Reload().empty());
    EXPECT_EQ(catalog.Current()->subVersion, 2);
    dir.Write("a/version.json", "garbage");
    EXPECT_EQ(catalog.Reload().size(), 2u);
    EXPECT_EQ(catalog.Current()->subVersion, 2);
}

}  // namespace
