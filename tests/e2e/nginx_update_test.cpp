// The resource update from nginx, as production serves a release: salvo-serve
// answers the gateway only, its ResRoot pointing at the release tree that
// nginx (started by scripts/test-services, or here when that did not run)
// serves over HTTPS with its own test CA.
#include "e2e/e2e_world.h"

namespace e2e {
namespace {

// KEY=VALUE lines of an env file.
std::map<std::string, std::string> ReadEnv(const fs::path& file) {
    std::map<std::string, std::string> env;
    std::istringstream in(ReadFile(file));
    for (std::string line; std::getline(in, line);)
        if (size_t eq = line.find('='); eq != std::string::npos) env[line.substr(0, eq)] = line.substr(eq + 1);
    return env;
}

class NginxUpdateTest : public World {
protected:
    void SetUp() override {
        fs::path shared = fs::path(SALVO_SOURCE_DIR) / "build/test-services.env";
        if (fs::exists(shared)) env_ = ReadEnv(shared);
        if (env_["SALVO_NGINX_PORT"].empty() && env_["SALVO_NGINX_MISSING"].empty()) StartOwnNginx();
        if (!env_["SALVO_NGINX_MISSING"].empty()) GTEST_SKIP() << "nginx tests skipped: " << env_["SALVO_NGINX_MISSING"];
        ASSERT_FALSE(env_["SALVO_NGINX_PORT"].empty()) << "scripts/test-services did not start nginx";
    }
    void TearDown() override {
        if (ownServices_) Script("stop");
    }
    void StartOwnNginx() {
        ownServices_ = true;
        ASSERT_EQ(Script("start"), 0);
        env_ = ReadEnv(dir_ / "services.env");
    }
    int Script(const std::string& verb) {
        std::string command = "SALVO_TEST_SERVICES_DIR='" + (dir_ / "services").string() + "' SALVO_TEST_SERVICES_ENV='" +
                              (dir_ / "services.env").string() + "' '" + SALVO_SOURCE_DIR + "/scripts/test-services' " +
                              verb + " >/dev/null";
        return std::system(command.c_str());
    }

    std::map<std::string, std::string> env_;
    bool ownServices_ = false;
};

TEST_F(NginxUpdateTest, FreshInstallFromNginxThenNothingToUpdate) {
    fs::path installed = Pack("1.0.1009");
    fs::path release = Pack("1.0.1010", ContentChanges("1010"));
    // A folder of our own below the shared root: tests may run side by side.
    std::string site = "e2e-" + dir_.path().filename().string();
    fs::path tree = fs::path(env_["SALVO_NGINX_ROOT"]) / site / "res/r1010";
    fs::create_directories(tree.parent_path());
    fs::copy(release / "release", tree, fs::copy_options::recursive);
    std::string nginxBase = "https://127.0.0.1:" + env_["SALVO_NGINX_PORT"] + "/" + site;
    Serve({"r1010=" + (release / "release").string()}, {"--public-url", nginxBase});
    // One file trusting both: the gateway's CA and nginx's.
    fs::path both = dir_ / "both-ca.pem";
    std::ofstream(both) << ReadFile(CaFile()) << ReadFile(env_["SALVO_NGINX_CA"]);

    RunResult first = Run(installed / "package", {}, both.string());
    EXPECT_EQ(first.status, 0) << first.log;
    EXPECT_TRUE(first.Has("fetch Manifest " + nginxBase + "/res/r1010/android/manifest.")) << first.log;
    EXPECT_TRUE(first.Has("all update done total:4 ver:1.0.1010")) << first.log;
    EXPECT_EQ(first.GameVersion(), "1.0.1010");
    EXPECT_EQ(RequestCount("/res/"), 0);  // every file came from nginx

    RunResult again = Run(installed / "package", {}, both.string());
    EXPECT_TRUE(again.Has("VesrionCompare: cur(100.1010) new(100.1010)")) << again.log;
    EXPECT_EQ(again.GameVersion(), "1.0.1010");
    fs::remove_all(fs::path(env_["SALVO_NGINX_ROOT"]) / site);
}

}  // namespace
}  // namespace e2e
