// The resource update from nginx, as production serves a release: salvo-serve
// answers the gateway only, its ResRoot pointing at the release tree that
// nginx (started by scripts/test-services, or here when that did not run)
// serves over HTTPS with its own test CA.
#include "e2e/e2e_world.h"
#include "manifest/xmanifest.h"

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

    // Copies a release below nginx's root (under `prefix`, e.g. "norange/"),
    // points the gateway at it, and returns its URL base. A folder of our own:
    // tests may run side by side.
    std::string Publish(const fs::path& release, const std::string& prefix = "") {
        site_ = fs::path(env_["SALVO_NGINX_ROOT"]) / prefix / ("e2e-" + dir_.path().filename().string());
        fs::remove_all(site_);
        tree_ = site_ / "res/r1010";
        fs::create_directories(tree_.parent_path());
        fs::copy(release / "release", tree_, fs::copy_options::recursive);
        const std::string base = "https://127.0.0.1:" + env_["SALVO_NGINX_PORT"] + "/" + prefix + site_.filename().string();
        Serve({"r1010=" + (release / "release").string()}, {"--public-url", base});
        return base;
    }
    // One file trusting both: the gateway's CA (made when it first serves) and nginx's.
    std::string BothCa() {
        fs::path both = dir_ / "both-ca.pem";
        std::ofstream(both) << ReadFile(CaFile()) << ReadFile(env_["SALVO_NGINX_CA"]);
        return both.string();
    }
    // nginx's access log lines that mention `fragment`.
    std::vector<std::string> AccessLines(const std::string& fragment) {
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(env_["SALVO_NGINX_ACCESS_LOG"]));
        for (std::string line; std::getline(in, line);)
            if (line.find(fragment) != std::string::npos) lines.push_back(line);
        return lines;
    }
    // A loose file served as it is (not zipped) that the installed build
    // lacks, so the update fetches it: its path in the tree.
    static fs::path FetchedLooseFile(const fs::path& installed, const fs::path& tree) {
        for (const auto& e : fs::directory_iterator(tree / "android")) {
            if (e.path().filename().string().rfind("manifest.", 0) != 0) continue;
            auto manifest = XManifest::XManifestInfo::Parse(ReadFile(e.path()));
            if (!manifest) return {};
            for (const auto& file : manifest->files) {
                const std::string served = file->name + "." + std::to_string(file->checksum);
                if (file->compressionType == XManifest::CompressionType::None && file->name.rfind("files/", 0) == 0 &&
                    !fs::exists(installed / "release/android" / served))
                    return tree / "android" / served;
            }
        }
        return {};
    }

    std::map<std::string, std::string> env_;
    bool ownServices_ = false;
    fs::path site_, tree_;
};

TEST_F(NginxUpdateTest, FreshInstallFromNginxThenNothingToUpdate) {
    fs::path installed = Pack("1.0.1009");
    fs::path release = Pack("1.0.1010", ContentChanges("1010"));
    const std::string nginxBase = Publish(release);
    const std::string ca = BothCa();

    RunResult first = Run(installed / "package", {}, ca);
    EXPECT_EQ(first.status, 0) << first.log;
    EXPECT_TRUE(first.Has("fetch Manifest " + nginxBase + "/res/r1010/android/manifest.")) << first.log;
    EXPECT_TRUE(first.Has("all update done total:4 ver:1.0.1010")) << first.log;
    EXPECT_EQ(first.GameVersion(), "1.0.1010");
    EXPECT_EQ(RequestCount("/res/"), 0);  // every file came from nginx

    RunResult again = Run(installed / "package", {}, ca);
    EXPECT_TRUE(again.Has("VesrionCompare: cur(100.1010) new(100.1010)")) << again.log;
    EXPECT_EQ(again.GameVersion(), "1.0.1010");
    fs::remove_all(site_);
}

// What goes wrong on a plain static server: a file missing or spoiled in the
// tree, a manifest that does not match the version's checksum.
TEST_F(NginxUpdateTest, ABrokenReleaseTreeIsRetriedThenAbandonedAndTheOldVersionBoots) {
    fs::path installed = Pack("1.0.1009");
    fs::path release = Pack("1.0.1010", ContentChanges("1010"));
    struct Case {
        const char* name;
        std::function<void(const fs::path& tree, const fs::path& loose)> spoil;
        const char* logged;
    } cases[] = {
        {"file missing", [](const fs::path&, const fs::path& loose) { fs::remove(loose); }, "download failed"},
        {"file spoiled", [](const fs::path&, const fs::path& loose) {
             std::string bytes = ReadFile(loose);
             for (char& c : bytes) c = static_cast<char>(c ^ 0x5a);
             std::ofstream(loose, std::ios::binary | std::ios::trunc) << bytes;
         }, "checksum error"},
        {"manifest spoiled", [](const fs::path& tree, const fs::path&) {
             for (const auto& e : fs::directory_iterator(tree / "android"))
                 if (e.path().filename().string().rfind("manifest.", 0) == 0)
                     std::ofstream(e.path(), std::ios::app) << " ";
         }, "decode remote fat failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Data());
        Publish(release);
        const std::string ca = BothCa();
        const fs::path loose = FetchedLooseFile(installed, tree_);
        ASSERT_FALSE(loose.empty());
        c.spoil(tree_, loose);
        RunResult run = Run(installed / "package", {}, ca);
        EXPECT_EQ(run.status, 0) << run.log;
        EXPECT_TRUE(run.Has(c.logged)) << run.log;
        EXPECT_FALSE(run.Has("all update done")) << run.log;
        EXPECT_EQ(run.GameVersion(), "1.0.1009") << run.log;
        serve_.reset();
        fs::remove_all(site_);
    }
}

// nginx's own "Range" handling: a partial ".temp" continues with a 206, and
// where ranges are off the whole answer rewrites it.
TEST_F(NginxUpdateTest, APartialTempResumesFromNginxOrStartsOverWhereRangesAreOff) {
    fs::path installed = Pack("1.0.1009");
    fs::path release = Pack("1.0.1010", ContentChanges("1010"));
    for (const std::string prefix : {"", "norange/"}) {
        SCOPED_TRACE(prefix.empty() ? "ranges on" : "ranges off");
        fs::remove_all(Data());
        Publish(release, prefix);
        const std::string ca = BothCa();
        const fs::path loose = FetchedLooseFile(installed, tree_);
        ASSERT_FALSE(loose.empty());
        const std::string name = loose.filename().string();
        const std::string base = name.substr(0, name.rfind('.'));  // the entry name without ".<crc>"
        const std::string bytes = ReadFile(loose);
        fs::path temp = Data() / "update_staging/files" / (base + ".temp");
        ASSERT_TRUE(fs::exists(tree_ / "android/files" / name));
        fs::create_directories(temp.parent_path());
        std::ofstream(temp, std::ios::binary) << bytes.substr(0, bytes.size() / 2);

        RunResult run = Run(installed / "package", {}, ca);
        EXPECT_EQ(run.GameVersion(), "1.0.1010") << run.log;
        EXPECT_EQ(ReadFile(Data() / "files" / base), bytes);
        const auto lines =
            AccessLines("GET /" + prefix + site_.filename().string() + "/res/r1010/android/files/" + name + " ");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(prefix.empty() ? "\" 206 " : "\" 200 "), std::string::npos) << lines[0];
        serve_.reset();
        fs::remove_all(site_);
    }
}

}  // namespace
}  // namespace e2e
