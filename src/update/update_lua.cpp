// The update driver as scripts see it: its outcome, constants and enumerations.
#include "core/lua/async_handle.h"
#include "lua/lua_class.h"
#include "update/updater.h"

namespace {

// Binds the update driver's static functions, constants and enumerations to the script class
// Updater. Plain calls are bound directly, while those returning a frame task go through a lambda
// that starts the task and returns its handle, so a script gets something to wait on and not an
// answer. The success, flag_ and _newVersion properties read the state on each access, so a script
// sees what the driver last left there. The enumeration names are script-facing and may differ
// from the C++ ones, as "Unknow" does for Unknown.
void BindUpdater() {
    using S = Updater::UpdateStage;
    using F = Updater::UpdateFlag;
    // The driver's frame tasks stay with the host; scripts read its outcome.
    lua::Class<Updater>("Updater")
        .StaticProperty("success", [] { return Updater::success(); })
        .StaticProperty("flag_", [] { return Updater::flag_(); })
        .StaticProperty("_newVersion",
                        []() -> const std::optional<GameConfig::VersionInfo>& { return Updater::_newVersion(); })
        .ReadOnlyStaticField("HTTPTIMEOUT", &Updater::HTTPTIMEOUT)
        .ReadOnlyStaticField("MAX_RETRY_ENTRY_COUNT", &Updater::MAX_RETRY_ENTRY_COUNT)
        .Static("GetResourceFullPath", &Updater::GetResourceFullPath, "entry")
        .Static("ConfirmRelease", &Updater::ConfirmRelease)
        // Operations whose result is a frame task start it and hand back its handle.
        .Static(
            "DoUpdate", [](Updater::ProgressCallback cb) { return StartTask(Updater::DoUpdate(std::move(cb))); },
            "callback")
        .Static("FetchLocalVersion", &Updater::FetchLocalVersion)
        .Static("SaveLocalVersion", &Updater::SaveLocalVersion, "versionCode")
        .Static(
            "CheckUpdate",
            [](std::string url, Updater::ProgressCallback cb) {
                // The address and callback are moved into the coroutine's own by-value parameters,
                // since this lambda returns while the task may still be waiting for the gateway.
                return StartTask(Updater::CheckUpdate(std::move(url), std::move(cb)));
            },
            "url, callback")
        .Static("CompareVersion", &Updater::CompareVersion, "newVersion")
        .Static("UpdateGame", &Updater::UpdateGame, "progressCallback")
        .Static("IsUpgradeIgnored", &Updater::IsUpgradeIgnored)
        .Static("DownloadApk", &Updater::DownloadApk)
        .Static("UpdateIpa", &Updater::UpdateIpa)
        .Static(
            "UpdateResource",
            [](Updater::ProgressCallback cb) { return StartTask(Updater::UpdateResource(std::move(cb))); }, "callback")
        .Static("getNewVersionFatChecksum", &Updater::getNewVersionFatChecksum)
        .Static("decodeRemoteFat", &Updater::decodeRemoteFat, "bytes")
        .Static(
            "DealDownloadSize",
            [](float megabytes, std::function<void(bool)> result) {
                // The answer reaches the script through the result callback; the returned handle
                // stands for the task and does not carry the player's choice.
                return StartTask(Updater::DealDownloadSize(megabytes, std::move(result)));
            },
            "megabytes, result")
        .Static("CheckStraightDownloadSize", &Updater::CheckStraightDownloadSize, "megabytes, callback")
        // The speed list is updated in place: scripts get the average and the list.
        .Static(
            "CalDownloadAverage",
            [](int32_t currentCount, int32_t maxCount, std::vector<float> list, float currentSpeed) {
                // CalDownloadAverage takes the list by reference and changes it, but this list is
                // the lambda's own copy, so the change would be lost to the script unless it is
                // handed back.
                float average = Updater::CalDownloadAverage(currentCount, maxCount, list, currentSpeed);
                // Two results in this order, average first; a script that keeps a running list
                // must store the second one for its next call.
                return std::make_tuple(average, list);
            },
            "currentCount, maxCount, list, currentSpeed")
        .Enum<S>("UpdateStage", {{"None", S::None},
                                 {"LocalVersion", S::LocalVersion},
                                 {"FetchVersion", S::FetchVersion},
                                 {"FetchFat", S::FetchFat},
                                 {"CheckChange", S::CheckChange},
                                 {"DownloadRes", S::DownloadRes},
                                 {"DownloadApk", S::DownloadApk},
                                 {"ExternalRes", S::ExternalRes},
                                 {"FetchNews", S::FetchNews},
                                 {"CheckDataIntegrity", S::CheckDataIntegrity},
                                 {"Finish", S::Finish},
                                 {"DiskFull", S::DiskFull},
                                 {"LagNet", S::LagNet},
                                 {"Unknow", S::Unknown}})
        .Enum<F>("UpdateFlag", {{"None", F::None}, {"Game", F::Game}, {"Resource", F::Resource}});
}

}  // namespace

// The binding sits in a function of its own because the module macro takes just a body; the name
// in the parentheses identifies the module.
SALVO_LUA_MODULE(update) { BindUpdater(); }
