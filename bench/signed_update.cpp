// A whole resource update of 1,000 changed files over HTTPS on loopback, from
// the gateway's answer to the installed release, for a package that trusts
// keys (signed release statement, manifest digest, a SHA-256 per entry) and
// for the same package and release unsigned. The releases are salvo-pack's,
// served by salvo-serve's server; frames follow the wall clock as fast as they
// go, so the figures are the update's own cost. The signed one must stay within
// 1.05x of the unsigned one: the statement comes with the record and adds no
// request and no frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_main.h"
#include "core/coroutine_helper.h"
#include "core/game_config.h"
#include "core/prefs_helper.h"
#include "core/run.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/net/http_client.h"
#include "loading/xloader.h"
#include "manifest/xmanifest.h"
#include "pack/release_keys.h"
#include "pack/salvo_pack.h"
#include "serve/content_server.h"
#include "update/updater.h"
#include "util/ghelper.h"
#include "util/log.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 1000;
constexpr size_t kFileBytes = 2048;

fs::path Root() {
    static const fs::path root = [] {
        fs::path dir = fs::temp_directory_path() / "salvo-bench-signed-update";
        fs::remove_all(dir);
        fs::create_directories(dir);
        return dir;
    }();
    return root;
}

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A project of kFiles Lua modules whose content carries the tag.
fs::path Project(const std::string& tag) {
    const fs::path project = Root() / ("project-" + tag);
    Write(project / "Assets/Code/Lua/main.lua", "print('main " + tag + "')\n");
    for (int i = 0; i < kFiles; ++i) {
        std::string body = "-- module " + std::to_string(i) + " of release " + tag + "\nreturn {\n";
        while (body.size() + 16 < kFileBytes) body += "  " + std::to_string(body.size()) + ",\n";
        Write(project / ("Assets/Code/Lua/bench/m" + std::to_string(i) + ".lua"), body + "}\n");
    }
    Write(project / "Assets/Linked/Scenes/Loader.scene.json", "{\"objects\":[]}");
    return project;
}

// OUT of one build; keys: "" for an unsigned one.
fs::path Build(const fs::path& project, const std::string& version, const std::string& name, bool sign) {
    static const pack::KeyFiles keys = *pack::GenerateKeyFiles((Root() / "keys").string());
    pack::PackOptions options;
    options.project = project.string();
    options.out = (Root() / name).string();
    options.version = version;
    if (sign) {
        options.signKey = keys.privatePath;
        options.trustKeys = {keys.publicPath};
    }
    if (!pack::SalvoPack::Build(options)) std::abort();
    return options.out;
}

struct Setup {
    fs::path installed;  // OUT of the installed build
    fs::path release;    // OUT of the release
};

const Setup& Prepared(bool sign) {
    static const fs::path older = Project("1009");
    static const fs::path newer = Project("1010");
    static const Setup signedSetup{Build(older, "1.0.1009", "installed-signed", true),
                                   Build(newer, "1.0.1010", "release-signed", true)};
    static const Setup unsignedSetup{Build(older, "1.0.1009", "installed-unsigned", false),
                                     Build(newer, "1.0.1010", "release-unsigned", false)};
    return sign ? signedSetup : unsignedSetup;
}

// salvo-serve's server over one release, on its own thread.
class Server {
public:
    explicit Server(const fs::path& release) {
        std::string error;
        if (!catalog_.Add("r=" + (release / "release").string(), error)) std::abort();
        serve::ServerOptions options;
        options.port = 0;
        options.certDir = Root() / "certs";
        options.caOut = Root() / "ca.pem";
        options.logRequests = false;
        server_ = std::make_unique<serve::ContentServer>(catalog_, faults_, options);
        if (!server_->Start(error)) std::abort();
        thread_ = std::thread([this] { server_->Run(); });
    }
    ~Server() {
        server_->Stop();
        thread_.join();
    }
    std::string Gateway() const { return server_->baseUrl() + "/api/ver/get2"; }
    std::string CaFile() const { return server_->caFile().string(); }

private:
    serve::ReleaseCatalog catalog_;
    serve::FaultRules faults_;
    std::unique_ptr<serve::ContentServer> server_;
    std::thread thread_;
};

// One boot's update on a fresh data folder; false when it did not install.
bool UpdateOnce(const Setup& setup, const Server& server) {
    const fs::path data = Root() / "data";
    fs::remove_all(data);
    fs::create_directories(data);
    engine::Engine::Reset();
    engine::Application::SetPackageRoot((setup.installed / "package").string());
    engine::Application::SetPersistentDataPath(data.string());
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    engine::net::HttpClient::SetExtraCaFile(server.CaFile());
    GameConfig::Reset();
    GameConfig::versionRequestUrl() = server.Gateway();
    PrefsHelper::Clear();
    PrefsHelper::SetInt("Version", GameVersion::code);
    XManifest::Instance().Reset();
    XLoader::Clear();
    engine::Coroutine task = CoroutineHelper::Run(Updater::DoUpdate({}));
    // Frames in step with the wall clock, as fast as they go: game-time limits are real time.
    auto last = std::chrono::steady_clock::now();
    while (task.IsRunning()) {
        const auto now = std::chrono::steady_clock::now();
        engine::Engine::Step(std::max(1e-6f, std::chrono::duration<float>(now - last).count()));
        last = now;
    }
    const bool installed = GameConfig::version().GetVersion() == "1.0.1010";
    CoroutineHelper::Destroy();
    core::EndRun();
    Updater::_newVersion().reset();
    Updater::_releaseStatement().reset();
    PrefsHelper::WaitForSaves();
    return installed;
}

void BM_Update1000Files(benchmark::State& state) {
    const bool sign = state.range(0) != 0;
    const Setup& setup = Prepared(sign);
    Server server(setup.release);
    for (auto _ : state)
        if (!UpdateOnce(setup, server)) state.SkipWithError("the release was not installed");
    state.SetLabel(sign ? "signed" : "unsigned");
    engine::Engine::Reset();
    engine::net::HttpClient::Reset();
    PrefsHelper::Clear();
    GHelper::Reset();
}

// Both in turns (order alternating), so a loaded machine weighs on both
// alike: the counter "signed/unsigned" is the median of the pairs' ratios.
void BM_SignedOverUnsigned(benchmark::State& state) {
    const Setup& signedSetup = Prepared(true);
    const Setup& unsignedSetup = Prepared(false);
    Server signedServer(signedSetup.release);
    Server unsignedServer(unsignedSetup.release);
    std::vector<double> ratios;
    bool signedFirst = false;
    for (auto _ : state) {
        signedFirst = !signedFirst;
        double seconds[2] = {0, 0};  // unsigned, signed
        for (bool sign : {signedFirst, !signedFirst}) {
            const auto start = std::chrono::steady_clock::now();
            if (!UpdateOnce(sign ? signedSetup : unsignedSetup, sign ? signedServer : unsignedServer))
                state.SkipWithError("the release was not installed");
            seconds[sign] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        ratios.push_back(seconds[1] / seconds[0]);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["signed/unsigned"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    engine::Engine::Reset();
    engine::net::HttpClient::Reset();
    PrefsHelper::Clear();
    GHelper::Reset();
}

}  // namespace

BENCHMARK(BM_SignedOverUnsigned)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(10.0);
BENCHMARK(BM_Update1000Files)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
SALVO_BENCHMARK_MAIN();
