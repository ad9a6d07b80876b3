// Extraction from a real app archive: a project of 300 shipped bundles and one
// background bundle built by salvo-pack --app-archive, opened the way Android
// reports its packaged data folder ("jar:file://<apk>!/assets").
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "core/coroutine_helper.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/net/http_client.h"
#include "engine/services.h"
#include "manifest/xmanifest.h"
#include "pack/salvo_pack.h"
#include "support/https_server.h"
#include "support/test_env.h"
#include "support/zip_claims.h"
#include "update/process_pack_res.h"
#include "util/zip_archive.h"

namespace {

namespace fs = std::filesystem;
using M = XManifest;
using Stage = Updater::UpdateStage;
using testing_support::LogCapture;
using testing_support::ReadFile;
using testing_support::TempDir;

constexpr int kLevels = 297;  // with "config", "map" and "scenes": 300 shipped packs; "extra" is a background one

struct Reported {
    Stage stage;
    float progress;
};

// Built once: salvo-pack over the sample project with many small bundles and a large one.
class AppArchive {
public:
    static AppArchive& Get() {
        static AppArchive archive;
        return archive;
    }
    fs::path package() const { return dir_ / "out" / "package"; }
    fs::path apk() const { return dir_ / "out" / "package.apk"; }
    bool ok = false;

private:
    AppArchive() {
        const fs::path project = dir_ / "project";
        fs::copy(fs::path(SALVO_SOURCE_DIR) / "sample" / "project", project, fs::copy_options::recursive);
        for (int i = 0; i < kLevels; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "lvl%03d", i);
            dir_.Write("project/Assets/Linked/BundledRes/" + std::string(name) + "/map.json",
                       "{\"level\":" + std::to_string(i) + "}");
        }
        // Incompressible, so its bundle is larger than two copy buffers.
        std::string big(3 * 1024 * 1024, '\0');
        std::mt19937 rng(7);
        for (auto& c : big) c = static_cast<char>(rng());
        dir_.Write("project/Assets/Linked/BundledRes/lvl000/big.bin", big);
        pack::PackOptions options;
        options.project = project.string();
        options.out = (dir_ / "out").string();
        options.appArchive = true;
        ok = pack::SalvoPack::Build(options).ok();
    }
    TempDir dir_;
};

class ProcessPackResTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AppArchive::Get().ok);
        engine::Engine::Reset();
        engine::Application::SetPersistentDataPath(data.str());
        // The shipped manifest, read where the desktop package keeps it.
        engine::Application::SetPackageRoot(AppArchive::Get().package().string());
        M::Instance().Initialize();
        ASSERT_EQ(kLevels + 4u, M::Instance().GetPacks().size());
        UseArchive(AppArchive::Get().apk().string());
    }
    void TearDown() override {
        CoroutineHelper::Destroy();
        engine::Engine::Reset();
        engine::net::HttpClient::Reset();
        engine::Application::SetPackageRoot("");
        engine::Application::SetPersistentDataPath("");
    }

    static void UseArchive(const std::string& apk) {
        engine::Application::SetDataPath(apk);
        engine::Application::SetStreamingAssetsPath("jar:file://" + apk + "!/assets");
        ProcessPackRes::Reset();
    }

    ProcessPackRes::Callback Recorder() {
        return [this](Stage stage, float progress) { reports.push_back({stage, progress}); };
    }
    // Runs a frame task to its end; the frames it took.
    int RunToEnd(engine::Task<> task) {
        engine::Coroutine running = CoroutineHelper::Run(std::move(task));
        int frames = 0;
        while (running.IsRunning() && frames < 100000) {
            engine::Engine::Step(1.0f / 60.0f);
            ++frames;
        }
        EXPECT_FALSE(running.IsRunning());
        return frames;
    }

    // The same with frames paced in wall time, for answers over the network.
    void RunToEndPaced(engine::Task<> task) {
        engine::Coroutine running = CoroutineHelper::Run(std::move(task));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (running.IsRunning() && std::chrono::steady_clock::now() < deadline) {
            engine::Engine::Step(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(running.IsRunning());
    }

    static std::vector<std::shared_ptr<M::Pack>> ShippedPacks() {
        std::vector<std::shared_ptr<M::Pack>> packs;
        for (const auto& p : M::Instance().GetPacks())
            if (p->packageType == M::PackageType::None) packs.push_back(p);
        return packs;
    }
    fs::path Cached(const std::string& name) const { return data / ("act_cache/" + name); }
    std::string Shipped(const std::string& name) const {
        return ReadFile(AppArchive::Get().package() / ("StreamingAssets/bundle/" + name));
    }
    // Puts `count` shipped packs into the cache with a mark instead of their content.
    std::set<std::string> Preplace(size_t count) {
        std::set<std::string> names;
        for (const auto& p : ShippedPacks()) {
            if (names.size() == count) break;
            data.Write("act_cache/" + p->name, "placed before");
            names.insert(p->name);
        }
        return names;
    }
    std::vector<Reported> Of(Stage stage) const {
        std::vector<Reported> out;
        for (const auto& r : reports)
            if (r.stage == stage) out.push_back(r);
        return out;
    }

    TempDir data;
    std::vector<Reported> reports;
    engine::Services services_;  // the manifest and the extraction from nothing
};

TEST_F(ProcessPackResTest, AppArchiveHoldsThePackagedDataAndTheInnerBundleArchive) {
    auto apk = ZipArchive::OpenFile(AppArchive::Get().apk().string());
    ASSERT_TRUE(apk);
    ASSERT_TRUE(apk->Find("assets/manifest"));
    EXPECT_TRUE(apk->Find("Scenes/Loader.scene.json"));
    const auto* inner = apk->Find("assets/bundlezip");
    ASSERT_TRUE(inner);
    auto bundles = apk->OpenNested(*inner);
    ASSERT_TRUE(bundles);
    EXPECT_EQ(ShippedPacks().size(), bundles->Entries().size());
    for (const auto& p : ShippedPacks()) {
        ASSERT_TRUE(bundles->Find(p->name)) << p->name;
        ASSERT_TRUE(apk->Find("assets/bundle/" + p->name)) << p->name;
    }
    EXPECT_EQ("assets", ProcessPackRes::packPathPrefix());
    EXPECT_EQ(data.str() + "/act_cache", ProcessPackRes::OutCachePath());
    EXPECT_TRUE(fs::is_directory(ProcessPackRes::OutCachePath())) << "created at initialisation";
}

TEST_F(ProcessPackResTest, InnerArchiveExtractionWritesEveryShippedPackWithProgress) {
    auto& res = ProcessPackRes::Instance();
    EXPECT_FALSE(res.CheckFatOut());
    const int frames = RunToEnd(res.MoveZipResOutOfPack(Recorder()));
    EXPECT_TRUE(res.CheckFatOut());
    for (const auto& p : ShippedPacks()) ASSERT_EQ(Shipped(p->name), ReadFile(Cached(p->name))) << p->name;
    for (const auto& p : M::Instance().GetPacks())
        if (p->packageType != M::PackageType::None) {
            EXPECT_FALSE(fs::exists(Cached(p->name))) << "not shipped";
        }
    const auto progress = Of(Stage::ExternalRes);
    ASSERT_EQ(ShippedPacks().size() + 1, progress.size());
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i].progress, progress[i - 1].progress);
    EXPECT_FLOAT_EQ(1.0f, progress.back().progress);
    EXPECT_GE(frames, static_cast<int>(ShippedPacks().size())) << "one inner entry per frame";
    for (const auto& e : fs::directory_iterator(ProcessPackRes::OutCachePath()))
        EXPECT_NE(".temp", e.path().extension()) << e.path();
}

TEST_F(ProcessPackResTest, IntegrityCheckExtractsOnlyTheMissingWhenMoreThanAThirdIsThere) {
    const auto placed = Preplace(120);  // 120 > 300 / 3
    RunToEnd(ProcessPackRes::Instance().CheckDataIntegrity(Recorder()));
    for (const auto& p : ShippedPacks()) {
        if (placed.count(p->name)) EXPECT_EQ("placed before", ReadFile(Cached(p->name))) << "kept";
        else
            EXPECT_EQ(Shipped(p->name), ReadFile(Cached(p->name))) << p->name;
    }
    EXPECT_FALSE(ProcessPackRes::Instance().CheckFatOut()) << "the manifest is not extracted for missing packs";
    const auto progress = Of(Stage::ExternalRes);
    ASSERT_EQ(180u + 1, progress.size());
    EXPECT_FLOAT_EQ(121.0f / 300.0f, progress.front().progress) << "counting starts at the present ones";
    EXPECT_FLOAT_EQ(1.0f, progress.back().progress);
    // The count reports every 50 counted packs, of all 302 packs.
    const auto counting = Of(Stage::CheckDataIntegrity);
    ASSERT_FALSE(counting.empty());
    for (const auto& r : counting) EXPECT_LE(r.progress, 300.0f / (kLevels + 4));
}

TEST_F(ProcessPackResTest, IntegrityCheckExtractsEverythingWhenAThirdOrLessIsThere) {
    Preplace(90);  // 90 <= 100
    RunToEnd(ProcessPackRes::Instance().CheckDataIntegrity(Recorder()));
    for (const auto& p : ShippedPacks()) ASSERT_EQ(Shipped(p->name), ReadFile(Cached(p->name))) << "rewritten";
    EXPECT_TRUE(ProcessPackRes::Instance().CheckFatOut());
    EXPECT_EQ(ShippedPacks().size() + 1, Of(Stage::ExternalRes).size());
}

TEST_F(ProcessPackResTest, IntegrityCheckWithEverythingPresentExtractsNothing) {
    Preplace(300);
    RunToEnd(ProcessPackRes::Instance().CheckDataIntegrity(Recorder()));
    EXPECT_TRUE(Of(Stage::ExternalRes).empty());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(Stage::CheckDataIntegrity, reports.back().stage);
    EXPECT_FLOAT_EQ(1.0f, reports.back().progress);
    EXPECT_FALSE(fs::exists(Cached("extra"))) << "a background pack is neither present nor missing";
}

TEST_F(ProcessPackResTest, OneByOneExtractionKeepsExistingTargetsAndSpreadsLargeCopiesOverFrames) {
    const auto placed = Preplace(5);
    RunToEnd(ProcessPackRes::Instance().MoveResOutOfPackSync(Recorder()));
    EXPECT_TRUE(ProcessPackRes::Instance().CheckFatOut());
    for (const auto& p : ShippedPacks()) {
        if (placed.count(p->name)) EXPECT_EQ("placed before", ReadFile(Cached(p->name)));
        else
            EXPECT_EQ(Shipped(p->name), ReadFile(Cached(p->name))) << p->name;
    }
    const auto progress = Of(Stage::ExternalRes);
    EXPECT_EQ(M::Instance().GetPacks().size() + 1, progress.size()) << "each pack counted, then 1";
    EXPECT_FLOAT_EQ(1.0f, progress.back().progress);

    // The large bundle (over two copy buffers) takes a frame per buffer.
    std::shared_ptr<M::Pack> largest;
    for (const auto& p : ShippedPacks())
        if (!largest || p->size > largest->size) largest = p;
    ASSERT_GT(largest->size, 2 * ProcessPackRes::kCopyBufferSize);
    std::string delivered;
    const int frames = RunToEnd(ProcessPackRes::Instance().ExternalZipFile(
        largest, [&](const std::string& path) { delivered = path; }, true));
    EXPECT_EQ(Cached(largest->name).string(), delivered);
    EXPECT_EQ(Shipped(largest->name), ReadFile(Cached(largest->name)));
    EXPECT_GE(frames, static_cast<int>(largest->size / ProcessPackRes::kCopyBufferSize) + 1);
}

TEST_F(ProcessPackResTest, SingleFileFamilyCases) {
    auto& res = ProcessPackRes::Instance();
    auto pack = ShippedPacks().front();
    std::vector<std::string> delivered;
    auto record = [&](const std::string& path) { delivered.push_back(path); };

    data.Write("act_cache/" + pack->name, "old");
    RunToEnd(res.ExternalZipFile(pack, record, false));
    EXPECT_EQ("old", ReadFile(Cached(pack->name))) << "not forced: kept";
    RunToEnd(res.ExternalZipFile(pack, record, true));
    EXPECT_EQ(Shipped(pack->name), ReadFile(Cached(pack->name))) << "forced: rewritten";

    auto absent = std::make_shared<M::Pack>();
    absent->name = "not_in_the_archive";
    RunToEnd(res.ExternalZipFile(absent, record, false));
    EXPECT_FALSE(fs::exists(Cached("not_in_the_archive")));
    ASSERT_EQ(3u, delivered.size()) << "the callback always gets the target path";
    EXPECT_EQ(Cached("not_in_the_archive").string(), delivered.back());

    // A packaged data folder that is a real folder: nothing to extract, no callback.
    engine::Application::SetStreamingAssetsPath(AppArchive::Get().package().string() + "/StreamingAssets");
    ProcessPackRes::Reset();
    EXPECT_EQ("", ProcessPackRes::packPathPrefix());
    RunToEnd(ProcessPackRes::Instance().ExternalZipFile(pack, record, true));
    EXPECT_EQ(3u, delivered.size());

    ProcessPackRes::Instance().DeleteAllCache();
    EXPECT_FALSE(fs::exists(ProcessPackRes::OutCachePath()));
}

TEST_F(ProcessPackResTest, PrefixFromThePackagedDataPath) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"jar:file:///data/app/game.apk!/assets", "assets"},
        {"jar:file:///data/app/game.apk!\\/assets/sub", "assets/sub"},
        {"/plain/folder", ""},
        {"jar:file:///a.apk!/x!/y", ""},  // three parts
    };
    for (const auto& [root, prefix] : cases) {
        engine::Application::SetStreamingAssetsPath(root);
        ProcessPackRes::Reset();
        EXPECT_EQ(prefix, ProcessPackRes::packPathPrefix()) << root;
    }
}

TEST_F(ProcessPackResTest, WriteFailureOfTheInnerArchiveIsReportedAndStops) {
    const auto packs = ShippedPacks();
    fs::create_directories(Cached(packs[3]->name + ".temp"));  // no file can be made there
    LogCapture log;
    RunToEnd(ProcessPackRes::Instance().MoveZipResOutOfPack(Recorder()));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(Stage::Unknown, reports.back().stage);
    EXPECT_EQ(0.0f, reports.back().progress);
    EXPECT_TRUE(log.Contains("_InternalMoveResOutOfPack  Exception : "));
    EXPECT_FALSE(fs::exists(Cached(packs[3]->name)));
}

// An app archive whose inner archive lies: names that are folders, one that
// would replace the extracted manifest, one far longer than it declares. Each
// is skipped with one line; the rest is extracted and the extraction ends whole.
TEST_F(ProcessPackResTest, InnerArchiveEntriesAreBoundedAndOnlyPlainFileNamesAreWritten) {
    using testing_support::ZipItem;
    const std::string shippedManifest = ReadFile(AppArchive::Get().package() / "StreamingAssets/manifest");
    std::vector<uint8_t> innerBytes = testing_support::MakeZip({{".", "dot"},
                                                                {"sub/..", "parent"},
                                                                {"manifest", "forged manifest"},
                                                                {"liar", std::string(1 << 20, 'x')},
                                                                {"good", "good bundle"}});
    std::string inner(innerBytes.begin(), innerBytes.end());
    testing_support::SetDeclaredSize(inner, "liar", 10);
    const std::vector<uint8_t> apkBytes =
        testing_support::MakeZip({{"assets/manifest", shippedManifest}, {"assets/bundlezip", inner}}, 0);
    TempDir other;
    const auto apk = other.Write("liar.apk", std::string(apkBytes.begin(), apkBytes.end()));
    UseArchive(apk.string());
    LogCapture log;

    RunToEnd(ProcessPackRes::Instance().MoveZipResOutOfPack(Recorder()));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(Stage::ExternalRes, reports.back().stage);
    EXPECT_EQ(1.0f, reports.back().progress);
    EXPECT_EQ(ReadFile(Cached("good")), "good bundle");
    EXPECT_EQ(ReadFile(Cached("manifest")), shippedManifest);
    std::error_code ec;
    EXPECT_LE(fs::exists(Cached("liar")) ? fs::file_size(Cached("liar"), ec) : 0u, 10u);
    EXPECT_TRUE(fs::is_directory(data / "act_cache"));
    EXPECT_EQ(log.Count("[ProcessPackRes] bundlezip skips"), 4) << testing::PrintToString(log.Errors());
}

TEST_F(ProcessPackResTest, InnerArchiveMissingEndsSilently) {
    // An archive with the manifest but no inner archive.
    TempDir other;
    auto bytes = ZipSingleEntry("assets/manifest", std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("{}"), 2));
    ASSERT_TRUE(bytes);
    const auto apk = other.Write("bare.apk", std::string(bytes->begin(), bytes->end()));
    UseArchive(apk.string());
    RunToEnd(ProcessPackRes::Instance().MoveZipResOutOfPack(Recorder()));
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(ProcessPackRes::Instance().CheckFatOut());
}

TEST_F(ProcessPackResTest, PackagedFileOverHttp) {
    TempDir site;
    site.Write("pkg/notes.txt", "packaged text");
    testing_support::HttpsServer server(site.path());
    ASSERT_TRUE(engine::net::HttpClient::SetExtraCaFile(server.caFile()));
    std::vector<std::string> delivered;
    auto record = [&](const std::string& path) { delivered.push_back(path); };
    auto& res = ProcessPackRes::Instance();
    RunToEndPaced(res.ExternalZipFileUseWWW(server.Url("pkg/notes.txt"), "pkg/notes.txt", record));
    EXPECT_EQ("packaged text", ReadFile(Cached("notes.txt")));
    LogCapture log;
    RunToEndPaced(res.ExternalZipFileUseWWW(server.Url("pkg/gone.txt"), "gone.txt", record));
    EXPECT_TRUE(log.Contains("Cannot load zip file " + server.Url("pkg/gone.txt") + "  reason "));
    EXPECT_FALSE(fs::exists(Cached("gone.txt")));
    ASSERT_EQ(2u, delivered.size());
    EXPECT_EQ(Cached("gone.txt").string(), delivered.back());
}

}  // namespace
