/*
 * Lets a test stage both sides of an update, run the driver and inspect what it left on disk. The
 * publishing helpers write bodies into `site` under checksum-based names and return entries, which
 * the test adds to a remote manifest before PublishRelease serialises it and points the gateway
 * answer at it. The installing helpers do the same for the player's side, through `local` and the
 * data folder. RunUpdate then steps the driver's coroutine and collects its reports, and the
 * reading helpers go back to the disk rather than to memory.
 */
#pragma once
// A content server and version gateway on loopback (the HTTPS test server),
// a writable data folder with an installed version, and the update driver run
// frame by frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/app_settings.h"
#include "core/coroutine_helper.h"
#include "core/defines.h"
#include "core/game_config.h"
#include "core/prefs_helper.h"
#include "core/run.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/net/http_client.h"
#include "engine/services.h"
#include "engine/time.h"
#include "loading/xloader.h"
#include "manifest/xmanifest.h"
#include "support/https_server.h"
#include "support/json_writer.h"
#include "support/test_env.h"
#include "update/updater.h"
#include "util/ghelper.h"
#include "util/zip_archive.h"

namespace updater_test {

namespace fs = std::filesystem;
using M = XManifest;
using Stage = Updater::UpdateStage;
using testing_support::HttpsFault;
using testing_support::HttpsServer;
using testing_support::ReadFile;
using testing_support::TempDir;

// Frames are short in game time and paced in wall time, so loopback answers
// come well inside the driver's game-time limits (5 s gateway, 10 s stall).
constexpr float kFrame = 1.0f / 600.0f;
// The sleep gives the server threads wall time between steps. At the default dt, 5 game seconds
// take 3000 frames and so at least 0.9 s of wall time.
inline void Frame(float dt = kFrame) {
    engine::Engine::Step(dt);
    std::this_thread::sleep_for(std::chrono::microseconds(300));
}

// The build number packs both parts: 1050020 would give main 105 and sub 20.
constexpr int32_t kMain = GameVersion::code / 10000;
constexpr int32_t kSub = GameVersion::code % 10000;

// Goes through the application's own hash, so checksums in published manifests and file names
// agree with what the application computes for the same bytes.
inline uint32_t Crc(const std::string& s) {
    return GHelper::CrcHash(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
}

// Repeatable filler of exactly `size` bytes. The running number keeps the blocks distinct:
// Content("ab", 7) builds "ab0;ab1;" and cuts it to "ab0;ab1". Size 0 gives an empty string.
inline std::string Content(const std::string& seed, size_t size) {
    std::string s;
    s.reserve(size);
    for (size_t i = 0; s.size() < size; ++i) s += seed + std::to_string(i) + ";";
    s.resize(size);
    return s;
}

// A scripted dialog that answers as told.
class FakeDialog : public UpdateDialog {
public:
    // None leaves the dialog open, and the test then calls `confirm` or `cancel` itself.
    enum class Answer { None, Confirm, Cancel };
    Answer answer = Answer::None;
    bool canShow = true;
    int shown = 0;
    int closed = 0;
    std::vector<std::string> texts;  // title, content, confirm, cancel of the last dialog
    Callback confirm, cancel;

    bool Show(const std::string& title, const std::string& content, const std::string& confirmText,
              const std::string& cancelText, Callback onConfirm, Callback onCancel) override {
        // A refusal leaves the count, texts and callbacks of an earlier dialog as they were.
        if (!canShow) return false;
        ++shown;
        texts = {title, content, confirmText, cancelText};
        confirm = std::move(onConfirm);
        cancel = std::move(onCancel);
        // A scripted answer arrives inside Show, before the caller has its return value. Both
        // callbacks are stored first, so they stay callable after that, as the forced upgrade test
        // needs.
        if (answer == Answer::Confirm) confirm();
        if (answer == Answer::Cancel) cancel();
        return true;
    }
    void Close() override { ++closed; }
    // Returning the key lets tests compare texts without a language table. The one exception
    // carries a {0} placeholder, so a test can see the value filled into it.
    std::string Text(const std::string& key) override { return key == "overweightcontent" ? "size {0}" : key; }
};

class UpdaterTest : public ::testing::Test {
protected:
    // The server has to run before its CA file and address can be handed out. The recorded version
    // equals the build's, so the driver sees an unchanged build and keeps whatever manifest a test
    // installs.
    void SetUp() override {
        engine::Engine::Reset();
        engine::Application::SetPersistentDataPath(data.str());
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        server = std::make_unique<HttpsServer>(site.path());
        ASSERT_TRUE(engine::net::HttpClient::SetExtraCaFile(server->caFile()));
        GameConfig::versionRequestUrl() = server->Url("api/ver/get2");
        PrefsHelper::Clear();
        PrefsHelper::SetInt("Version", GameVersion::code);
        // RecordedVersion and NextStart reload the settings, so a value that was only set in
        // memory would be lost to them.
        PrefsHelper::Save();
        local = M::XManifestInfo::Init();
    }

    void TearDown() override {
        // Coroutines go first, while the server and the HTTP client they may be using still exist.
        CoroutineHelper::Destroy();
        engine::Engine::Reset();
        server.reset();
        engine::net::HttpClient::Reset();
        PrefsHelper::Clear();  // the store is the process's (worker threads write it)
        GHelper::Reset();
        engine::Application::SetPersistentDataPath("");
        engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    }

    // The checksum is part of the name: a file a.txt with checksum 42 is served as
    // res/android/a.txt.42, and a pack ui with the same checksum as res/android/bundle/ui.42.
    std::string ServerPath(const M::Entry& e) const {
        return "res/android/" + std::string(e.Type() == M::EntryType::Pack ? "bundle/" : "") + e.name + "." +
               std::to_string(e.checksum);
    }

    // A loose file on the content server.
    std::shared_ptr<M::File> PublishFile(const std::string& name, const std::string& content, bool zip = false) {
        // Publishing only writes the body. The test must still add the returned entry to a
        // manifest for the driver to learn of it.
        auto f = std::make_shared<M::File>();
        Describe(*f, name, content, zip);
        return f;
    }
    std::shared_ptr<M::Pack> PublishPack(const std::string& name, const std::string& content, bool zip = false) {
        auto p = std::make_shared<M::Pack>();
        Describe(*p, name, content, zip);
        return p;
    }
    // The checksum is taken from the plain content but the size from the bytes served, so the two
    // describe different data for a zipped entry. The write comes last because the path is built
    // from the name and checksum.
    void Describe(M::Entry& e, const std::string& name, const std::string& content, bool zip) {
        e.name = name;
        e.checksum = Crc(content);
        e.location = M::Location::Data;
        std::string body = content;
        if (zip) {
            // The archive's single entry is called "payload" whatever the file's name, so
            // unpacking cannot rely on a matching entry name.
            auto bytes = ZipSingleEntry(
                "payload", std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(content.data()), content.size()));
            body.assign(bytes->begin(), bytes->end());
            e.compressionType = M::CompressionType::Zip;
        }
        e.size = static_cast<uint32_t>(body.size());
        site.Write(ServerPath(e), body);
    }

    // The remote manifest and the gateway's answer naming it.
    void PublishRelease(const M::XManifestInfo& info, int32_t sub = kSub + 1, int32_t main = kMain,
                        const std::string& extra = "", bool checksummed = true) {
        // Serialised once, so the checksum covers exactly the bytes that are written.
        const std::string text = info.ToJson();
        const uint32_t crc = checksummed ? Crc(text) : 0;
        // A checksum of 0 means none: the manifest is then plain "manifest", while 5 would make it
        // "manifest.5". The gateway record gets the same number, which keeps the two in step.
        site.Write("res/android/manifest" + (crc ? "." + std::to_string(crc) : std::string()), text);
        PublishGateway(main, sub, crc, extra);
    }
    // resRoot: the content server's root; empty = the loopback server's "res/".
    void PublishGateway(int32_t main, int32_t sub, uint32_t fatCrc, const std::string& extra = "",
                        const std::string& resRoot = "") {
        using testing_support::Json;
        // The record's own members, then those of `extra` (JSON text that starts with a comma).
        const std::string record = Json()
                                       .Object()
                                       .Key("MainVersion")
                                       .Int(main)
                                       .Key("SubVersion")
                                       .Int(sub)
                                       .Key("ManifestChecksumGroup")
                                       .Object()
                                       .Key("android")
                                       .Int(fatCrc)
                                       .Key("ios")
                                       .Int(7)
                                       .End()
                                       .Field("ResRoot", resRoot.empty() ? server->Url("res/") : resRoot)
                                       .str() +
                                   extra + "}";
        // The gateway hands the record over as a string.
        site.Write("api/ver/get2", Json()
                                       .Object()
                                       .Key("code")
                                       .Int(0)
                                       .Field("message", "ok")
                                       .Key("data")
                                       .Object()
                                       .Key("ver")
                                       .Object()
                                       .Field("default", record)
                                       .End()
                                       .Field("locale", "en")
                                       .Key("channel")
                                       .Object()
                                       .Field("cid", "c1")
                                       .Key("status")
                                       .Int(1)
                                       .End()
                                       .End()
                                       .End()
                                       .str());
    }

    // The installed version: its manifest and files in the data folder.
    void InstallLocal(const std::string& name, const std::string& content, bool pack = false) {
        if (pack) {
            auto p = std::make_shared<M::Pack>();
            p->name = name;
            p->checksum = Crc(content);
            p->location = M::Location::Data;
            local.packs.push_back(p);
            // Installed names carry no checksum suffix, unlike those on the server. Packs have
            // their own subfolder on both sides.
            data.Write("bundle/" + name, content);
        } else {
            auto f = std::make_shared<M::File>();
            f->name = name;
            f->checksum = Crc(content);
            f->location = M::Location::Data;
            local.files.push_back(f);
            data.Write(name, content);
        }
        // The manifest is saved on each call, so installs add up. Nothing looks for an earlier
        // entry, so installing a name twice lists it twice.
        SaveLocal();
    }
    // Needed after a test edits `local` directly, since the driver reads the manifest from disk.
    void SaveLocal() { data.Write("manifest", local.ToJson()); }

    // Makes `folder` the data folder, holding an installed version with one
    // file, lua/main.lua = `main`, and that version recorded.
    void InstallInFreshFolder(const TempDir& folder, const std::string& main) {
        // Only the application moves to the new folder. `data` stays where it was, so
        // SavedManifest and SavedChecksum still read the old one, and a test has to look into
        // `folder` itself.
        engine::Application::SetPersistentDataPath(folder.str());
        PrefsHelper::Clear();
        PrefsHelper::SetInt("Version", GameVersion::code);
        PrefsHelper::Save();
        // Starts from an empty manifest so that files installed earlier in `data` are not listed
        // for the new folder.
        local = M::XManifestInfo::Init();
        auto file = std::make_shared<M::File>();
        file->name = "lua/main.lua";
        file->checksum = Crc(main);
        local.files.push_back(file);
        folder.Write("manifest", local.ToJson());
        folder.Write("lua/main.lua", main);
    }
    // As the next start of a killed process finds things: memory is gone, the
    // disk is what the process left.
    void NextStart() {
        // Clears the state a real process would lose and leaves both folders alone, so whatever
        // the update wrote is what the next run finds.
        core::EndRun();
        Updater::_newVersion().reset();
        Updater::_releaseStatement().reset();
        XManifest::Instance().Reset();
        XLoader::Clear();
        GameConfig::Reset();
        // The reset also drops the gateway address, which must point at the test server again
        // before another update runs.
        GameConfig::versionRequestUrl() = server->Url("api/ver/get2");
        PrefsHelper::Clear();
        // Loading after the clear brings back only what was saved; values set but never saved are
        // gone, as after a kill.
        PrefsHelper::Load();
    }

    // Runs DoUpdate to its end (frames of dt game seconds).
    bool RunUpdate(float dt = kFrame) {
        // Reported and stages.back() therefore speak of the latest run only.
        stages.clear();
        engine::Coroutine task = CoroutineHelper::Run(Updater::DoUpdate([this](Stage s, float p, const std::string& info) {
            stages.push_back({s, p, info});
            // Called after the report is stored, so a hook can also look at `stages` and find the
            // current report last. It runs inside the update, which lets a test step in at a
            // chosen stage.
            if (onReport) onReport(stages.back());
        }));
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (task.IsRunning()) {
            // The limit is wall time, because game time advances even when the update is stuck. On
            // false the coroutine has not finished, and TearDown destroys it.
            if (std::chrono::steady_clock::now() > deadline) return false;
            Frame(dt);
        }
        return true;
    }

    bool Reported(Stage stage) const {
        for (const auto& s : stages)
            if (s.stage == stage) return true;
        return false;
    }
    int32_t RecordedVersion() const {
        // Dropping the memory copy first proves that the number reached the disk. It also discards
        // unsaved settings, although the method is const. With nothing stored the result is 0.
        PrefsHelper::Clear();
        PrefsHelper::Load();
        return PrefsHelper::GetInt("Version", 0);
    }
    std::optional<M::XManifestInfo> SavedManifest() const {
        if (!fs::exists(data / "manifest")) return std::nullopt;
        return M::XManifestInfo::Parse(ReadFile(data / "manifest"));
    }
    // Files are searched before packs and the first match wins. No value can mean a missing or
    // unreadable manifest as well as a name it does not list.
    std::optional<uint32_t> SavedChecksum(const std::string& name) const {
        auto m = SavedManifest();
        if (!m) return std::nullopt;
        for (const auto& f : m->files)
            if (f->name == name) return f->checksum;
        for (const auto& p : m->packs)
            if (p->name == name) return p->checksum;
        return std::nullopt;
    }
    // Every regular file below the folder (relative names).
    static std::vector<std::string> FilesUnder(const fs::path& root) {
        std::vector<std::string> out;
        std::error_code ec;
        // With an error code passed in, a missing folder yields an end iterator and so an empty
        // list instead of an exception.
        for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it)
            if (it->is_regular_file()) out.push_back(fs::relative(it->path(), root).generic_string());
        // Directory order is unspecified, so lists are sorted to be comparable with a fixed
        // expectation.
        std::sort(out.begin(), out.end());
        return out;
    }

    struct Report {
        Stage stage;
        float progress;
        std::string info;
    };

    // Declared before the server that serves from it, so the folder outlives the server on
    // destruction.
    TempDir site;
    TempDir data;
    std::unique_ptr<HttpsServer> server;
    // The copy in memory of the installed manifest; changes reach the disk only when a helper
    // writes it.
    M::XManifestInfo local;
    std::vector<Report> stages;
    std::function<void(const Report&)> onReport;  // sees each report as it is made
    testing_support::LogCapture log;
    // The configuration, settings and update state of a fresh process.
    engine::Services services_;
};

}  // namespace updater_test
