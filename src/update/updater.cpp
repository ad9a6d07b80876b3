// The update driver's orchestration: recorded version, version comparison and
// the app-upgrade dialog. The gateway exchange is in updater_gateway.cpp, the
// resource update in updater_resource.cpp.
#include "update/updater.h"

#include "core/coroutine_helper.h"
#include "core/prefs_helper.h"
#include "core/run.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/services.h"
#include "loading/xloader.h"
#include "platform/phone_helper.h"
#include "update/install_journal.h"
#include "update/release_guard.h"
#include "util/format.h"
#include "util/log.h"

namespace {

// Runs a boot's update in a fixed order: settle a stopped install, read the recorded version, ask
// the gateway, initialise the loader, then update resources or offer an app upgrade. CheckUpdate
// leaves its verdict in flag_ and its record in _newVersion, and DoUpdate branches on both. The
// success flag is the other shared state: it starts true, goes false when no complete release is
// left or while an upgrade dialog is open, and is turned back by the dialog's callbacks. Dialog
// and flags belong to the run, the gateway's record to the process services.
const GameConfig::VersionInfo kBuiltInVersion{GameVersion::code / 10000, GameVersion::code % 10000};

void Report(const Updater::ProgressCallback& callback, Updater::UpdateStage stage, float progress,
            const std::string& info = "") {
    // The callback may be empty, so the steps can report without testing it themselves.
    if (callback) callback(stage, progress, info);
}

void OpenUrl(const std::string& url) {
    if (url.empty()) return;
    util::LogInfo("[Updater] open {0}", url);
    if (Updater::openUrl) Updater::openUrl(url);
}

}  // namespace

engine::Task<> Updater::DoUpdate(ProgressCallback progressCallback) {
    // Set before any step, so a gateway that is missing, silent or refused still lets the boot go
    // on with the installed content; later steps have to clear it to stop the scripts.
    success() = true;
    // Before anything reads the manifest: an install a crash cut short is finished first.
    if (SettleStoppedInstall() == Settled::Held) {
        Report(progressCallback, UpdateStage::Finish, 0);
        co_await engine::NextFrame{};
        co_return;
    }
    // True when the local manifest was dropped in favour of the built-in version; it must run
    // before CheckUpdate, which compares the gateway's record with the version read here.
    const bool appUpgraded = FetchLocalVersion();
    ReleaseGuard::Settle();  // a release that failed to start is taken back first
    Report(progressCallback, UpdateStage::LocalVersion, 0);

    co_await CheckUpdate(GameConfig::MakeVersionRequestUrl(), progressCallback);

    Report(progressCallback, UpdateStage::FetchVersion, 0.7f);
    co_await XLoader::Initialize();
    Report(progressCallback, UpdateStage::FetchVersion, 0.8f);
    if (appUpgraded && !XManifest::Instance().CheckDownloadStrategy())
        util::LogInfo("CheckDownloadStrategy need download");

    // CheckUpdate resets the flag and sets it again after storing the record, so with Resource or
    // Game set here _newVersion holds a value.
    if (flag_() == UpdateFlag::Resource && ReleaseGuard::Refuses(_newVersion()->GetVersionCode())) {
        util::LogInfo("[Updater] version {0} was taken back after failing to start; it is not installed again",
                      _newVersion()->GetVersion());
    } else if (flag_() == UpdateFlag::Resource) {
        co_await UpdateResource(progressCallback);
    } else if (flag_() == UpdateFlag::Game && !IsUpgradeIgnored()) {
        UpdateGame(progressCallback);
        // An optional upgrade holds the task here until a button sets success. If the dialog could
        // not open, success is already true and nothing waits. A forced one does not wait: the
        // task ends with success false, so the scripts stay off while the dialog remains.
        if (!_newVersion()->ForceUpgrade && !success()) {
            while (!success()) co_await engine::NextFrame{};
        }
    }

    Report(progressCallback, UpdateStage::Finish, 0);
    co_await engine::NextFrame{};
}

bool Updater::FinishInterruptedInstall() { return InstallJournal::RollForward(); }

Updater::Settled Updater::SettleStoppedInstall() {
    if (!InstallJournal::Pending()) return Settled::Nothing;
    // Read ahead of the roll-forward so that the version is still at hand for the log line after
    // the install is finished.
    const std::optional<InstallJournal> journal = InstallJournal::Read();
    if (FinishInterruptedInstall()) {
        util::LogInfo("[Updater] the stopped install of version {0} is finished; that version runs", journal->version);
        return Settled::Finished;
    }
    if (!InstallJournal::Pending()) return Settled::Nothing;  // damaged: its install never began
    // The second choice, tried when rolling forward failed and the journal is still pending: go
    // back to the release that was kept.
    if (ReleaseGuard::ReturnFromStoppedInstall().ok()) {
        util::LogInfo("[Updater] the stopped install could not be finished; the kept version {0} runs",
                      GameConfig::version().GetVersion());
        return Settled::Returned;
    }
    // DoUpdate returns early on Held, before the manifest is read or the gateway asked, so this
    // false is what the host finds.
    success() = false;
    util::LogError(
        "[Updater] the data folder holds parts of two releases and neither can be completed; the scripts "
        "do not start");
    return Settled::Held;
}

bool Updater::ConfirmRelease() { return ReleaseGuard::Confirm(); }

bool Updater::FetchLocalVersion() {
    const int32_t recorded = PrefsHelper::GetInt("Version", 0);
    const int32_t builtIn = kBuiltInVersion.GetVersionCode();
    // A version code is main * 10000 + sub. With a built-in code of 30012, a record of 30020 is
    // kept as 3.20. 30005 is older than the package and 40001 has another main version, so both
    // drop the local manifest and record 30012. A missing record reads as 0 and takes the same
    // way.
    if (recorded < builtIn || recorded / 10000 != kBuiltInVersion.MainVersion) {
        XManifest::Instance().DeleteLocal();
        SaveLocalVersion(builtIn);
        return true;
    }
    GameConfig::version().MainVersion = recorded / 10000;
    GameConfig::version().SubVersion = recorded % 10000;
    return false;
}

void Updater::SaveLocalVersion(int32_t versionCode) {
    PrefsHelper::SetInt("Version", versionCode);
    // Saved at once rather than left to a later save, so that the recorded version does not depend
    // on how the game ends.
    PrefsHelper::Save();
}

Updater::UpdateFlag Updater::CompareVersion(const GameConfig::VersionInfo& newVersion) {
    const GameConfig::VersionInfo& current = GameConfig::version();
    util::LogInfo("VesrionCompare: cur({0}.{1}) new({2}.{3})", current.MainVersion, current.SubVersion,
                  newVersion.MainVersion, newVersion.SubVersion);
    // The main version decides first. From 3.12, a record of 4.0 means Game although its sub
    // version is lower, and 3.15 means Resource. 3.12, 3.10 and 2.99 give None, so an older record
    // never downgrades.
    if (current.MainVersion < newVersion.MainVersion) return UpdateFlag::Game;
    if (current.MainVersion == newVersion.MainVersion && current.SubVersion < newVersion.SubVersion)
        return UpdateFlag::Resource;
    return UpdateFlag::None;
}

// Without a download address there is nothing to offer, so DoUpdate skips the dialog and the boot
// goes on.
bool Updater::IsUpgradeIgnored() { return !_newVersion() || _newVersion()->ApkUrl.empty(); }

void Updater::DownloadApk() {
    if (_newVersion()) OpenUrl(_newVersion()->ApkUrl);
}

void Updater::UpdateIpa() {
    if (_newVersion()) OpenUrl(_newVersion()->IpaUrl);
}

// Without a dialog the key itself serves as the text, so callers need no null check.
std::string Updater::Text(const std::string& key) { return Dialog() ? Dialog()->Text(key) : key; }

void Updater::UpdateGame(ProgressCallback progressCallback) {
    util::LogInfo("Updater.UpdateGame");
    Report(progressCallback, UpdateStage::DownloadApk, 1);
    // Leaves success as it was: with no dialog, no button could ever set it back to true.
    if (!Dialog()) return;
    const bool forced = _newVersion() && _newVersion()->ForceUpgrade;
    // Weak: a dialog keeps its button callbacks, which must not keep the dialog.
    std::weak_ptr<UpdateDialog> dialog = Dialog();
    auto close = [](const std::weak_ptr<UpdateDialog>& d) {
        if (auto shown = d.lock()) shown->Close();
    };
    auto onConfirm = [forced, dialog, close] {
        if (engine::Application::Platform() == engine::RuntimePlatform::IPhonePlayer) UpdateIpa();
        else DownloadApk();
        // A forced upgrade leaves the dialog open and success false after opening the page, so a
        // player who comes back without upgrading meets the same dialog and can press again.
        if (!forced) {
            success() = true;
            close(dialog);
        }
    };
    auto onCancel = [forced, dialog, close] {
        if (forced) {
            PhoneHelper::ForceQuit();
            return;
        }
        success() = true;
        close(dialog);
    };
    // Must come before Show: a button callback sets success to true, and clearing it afterwards
    // could overwrite that answer and leave DoUpdate waiting.
    success() = false;
    if (!Dialog()->Show(Text("newvertitle"), Text(forced ? "newversion" : "newverhint"), Text("upgrade"),
                      Text(forced ? "quit" : "cancel"), onConfirm, onCancel))
        success() = true;  // no dialog could be shown: the boot goes on
}

std::shared_ptr<UpdateDialog>& Updater::Dialog() {
    State& s = state();
    // The optional tells "not chosen yet" from "chosen as null". A null default is stored too, so
    // the maker is asked once per run, and a maker installed after that first use has no effect.
    if (!s.dialog) s.dialog = makeDefaultDialog ? makeDefaultDialog() : nullptr;
    return *s.dialog;
}

void Updater::SetDialog(std::shared_ptr<UpdateDialog> dialog) { state().dialog = std::move(dialog); }

// Looked up in the current run on each call, so a reference kept across a restart would not be the
// new run's state.
Updater::State& Updater::state() { return core::Run().Get<State>(); }

namespace {

// Record and statement share one holder so that they have the same lifetime in the process
// services, beyond that of a single run.
struct GatewayRecord {
    std::optional<GameConfig::VersionInfo> record;
    std::optional<release_statement::Statement> statement;
};

}  // namespace

std::optional<GameConfig::VersionInfo>& Updater::_newVersion() {
    return engine::Services::Current().Get<GatewayRecord>().record;
}

std::optional<release_statement::Statement>& Updater::_releaseStatement() {
    return engine::Services::Current().Get<GatewayRecord>().statement;
}
