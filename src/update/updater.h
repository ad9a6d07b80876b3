#pragma once
// The update driver: brings the installed game up to date before the scripts
// start. The host runs DoUpdate as a frame task and starts the scripts only
// when `success` is true once it ends. Interface and file layout: docs/update.md.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/game_config.h"
#include "engine/task.h"
#include "manifest/xmanifest.h"
#include "update/update_dialog.h"
#include "util/release_statement.h"
#include "util/result.h"

class Updater final {
public:
    enum class UpdateStage : int32_t {
        None = 0,
        LocalVersion = 1,
        FetchVersion = 2,
        FetchFat = 3,
        CheckChange = 4,
        DownloadRes = 5,
        DownloadApk = 6,
        ExternalRes = 7,
        FetchNews = 8,
        CheckDataIntegrity = 9,
        Finish = 10,
        DiskFull = 11,
        LagNet = 12,
        Unknown = 13,  // scripts: "Unknow"
    };

    enum class UpdateFlag : int32_t { None = 0, Game = 1, Resource = 2 };

    // (stage, progress 0..1, info text)
    using ProgressCallback = std::function<void(UpdateStage stage, float progress, const std::string& info)>;

    static constexpr float HTTPTIMEOUT = 5.0f;
    static constexpr int32_t MAX_RETRY_ENTRY_COUNT = 2;
    static constexpr float kStallSeconds = 10.0f;
    static constexpr float kSizeConfirmMegabytes = 8.0f;
    // The remote manifest's fetch gives up after this long without a byte
    // (setting "update.manifestStallSeconds") or this long in all
    // ("update.manifestTimeoutSeconds"), in game seconds: a content server that
    // accepts and never answers must not hold the boot.
    static constexpr float kManifestStallSeconds = 10.0f;
    static constexpr float kManifestTimeoutSeconds = 60.0f;
    // Unpacking bound of a compressed entry: the ratio x its download size,
    // never above the maximum. Settings "update.unpackRatio" and
    // "update.unpackMaxBytes" replace these defaults when UpdateResource starts.
    static constexpr uint64_t kUnpackRatio = 64;
    static constexpr uint64_t kUnpackMaxBytes = uint64_t(2) << 30;
    // Entry downloads in flight at once; setting "update.parallelDownloads".
    static constexpr int32_t kParallelDownloads = 8;
    // What an answer read into memory may hold at most: the gateway's record
    // (setting "update.gatewayMaxBytes") and the remote manifest when no signed
    // statement declares its size ("update.manifestMaxBytes").
    static constexpr int64_t kGatewayMaxBytes = 64 * 1024;
    static constexpr int64_t kManifestMaxBytes = 64ll * 1024 * 1024;
    // A slow link must not hold the boot: an entry's download may take the
    // stall time plus its size at this rate ("update.minBytesPerSecond"), and
    // the downloads all together this long ("update.totalSeconds"), in game
    // seconds; past either the update is abandoned. "update.stallSeconds"
    // replaces kStallSeconds.
    static constexpr int64_t kMinBytesPerSecond = 512;
    static constexpr float kTotalSeconds = 900.0f;

    // What one boot's update works with and leaves behind (below the class),
    // held by the run: a restarted boot's update starts afresh.
    struct State;
    static State& state();
    // The state's fields under the names scripts read.
    static bool& success();
    static UpdateFlag& flag_();
    static float& _timeoutTimer();
    // The gateway's last record: null until one came. The process root holds
    // it, not the run: the background download of a restarted game still
    // reads its ResRoot.
    static std::optional<GameConfig::VersionInfo>& _newVersion();
    // The statement that vouched for that record, in a package that trusts
    // keys (update/release_trust.h); held beside it.
    static std::optional<release_statement::Statement>& _releaseStatement();

    // Opens an app store or download page; the host installs it when it is
    // linked in (like makeDefaultDialog). Empty: logged only.
    static inline std::function<void(const std::string& url)> openUrl;

    // The update as a frame task. The callback may be empty.
    static engine::Task<> DoUpdate(ProgressCallback progressCallback);

    static bool FetchLocalVersion();
    static void SaveLocalVersion(int32_t versionCode);
    static engine::Task<> CheckUpdate(std::string url, ProgressCallback progressCallback);
    static UpdateFlag CompareVersion(const GameConfig::VersionInfo& newVersion);
    static void UpdateGame(ProgressCallback progressCallback);
    static bool IsUpgradeIgnored();
    static void DownloadApk();
    static void UpdateIpa();

    // The resource update.
    static engine::Task<> UpdateResource(ProgressCallback progressCallback);
    // Where an entry lives in the writable data folder (a scene: its bare name).
    static std::string GetResourceFullPath(const XManifest::Entry& entry);
    static uint32_t getNewVersionFatChecksum();
    // Writes the bytes to <data>/"manifest.tmp"; their text when its CRC-32 is the expected one.
    static std::optional<std::string> decodeRemoteFat(const std::string& bytes);
    static engine::Task<> DealDownloadSize(float megabytes, std::function<void(bool)> result);
    static bool CheckStraightDownloadSize(float megabytes, std::function<void(bool confirm, bool cancel)> callback);
    static float CalDownloadAverage(int32_t currentCount, int32_t maxCount, std::vector<float>& list,
                                    float currentSpeed);

    // Finishes an install that a crash interrupted (see update/install_journal.h).
    // DoUpdate does it first, before anything reads the manifest.
    static bool FinishInterruptedInstall();
    // An install stopped after its journal (a full disk, a kill) leaves parts
    // of two releases, which the scripts must never run: it is finished now
    // (renames only), or the kept release comes back; with neither, success
    // becomes false and the scripts do not start. Each outcome is one line.
    enum class Settled { Nothing, Finished, Returned, Held };
    static Settled SettleStoppedInstall();

    // The scripts of the installed release are up: it is kept, and what its
    // install replaced goes (update/release_guard.h). Until then two boots in
    // a row whose entry module raises return the game to the previous version.
    static bool ConfirmRelease();

    // The dialogs and their texts. The host hands in its default (the boot's
    // notice window and boot texts); SetDialog chooses another for the run,
    // and null means no dialog can be shown.
    static inline std::function<std::shared_ptr<UpdateDialog>()> makeDefaultDialog;
    static void SetDialog(std::shared_ptr<UpdateDialog> dialog);
    static UpdateDialog* dialog() { return Dialog().get(); }

private:
    friend class ResourceUpdate;
    static std::string Text(const std::string& key);
    static std::shared_ptr<UpdateDialog>& Dialog();
};

struct Updater::State {
    bool success = false;  // set by DoUpdate: true when the scripts may start
    UpdateFlag flag = UpdateFlag::None;
    float timeoutTimer = 0;  // game seconds spent waiting for the gateway
    // How the last resource update ended; its text says why it failed.
    util::Status resourceUpdate;
    // Unset: the host's default dialog, made on first use; SetDialog chooses another.
    std::optional<std::shared_ptr<UpdateDialog>> dialog;
    // Tests: the install stops as a killed process would after this many of
    // its steps (InstallJournal::Install); -1 = never.
    int32_t stopInstallAfterStep = -1;
};

inline bool& Updater::success() { return state().success; }
inline Updater::UpdateFlag& Updater::flag_() { return state().flag; }
inline float& Updater::_timeoutTimer() { return state().timeoutTimer; }
