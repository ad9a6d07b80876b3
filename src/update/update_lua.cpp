// The update driver as scripts see it: its outcome, constants and enumerations.
#include "lua/lua_class.h"
#include "update/updater.h"

namespace {

void BindUpdater() {
    using S = Updater::UpdateStage;
    using F = Updater::UpdateFlag;
    // The driver's frame tasks stay with the host; scripts read its outcome.
    lua::Class<Updater>("Updater")
        .ReadOnlyStaticField("success", &Updater::success)
        .ReadOnlyStaticField("flag_", &Updater::flag_)
        .ReadOnlyStaticField("_newVersion", &Updater::_newVersion)
        .ReadOnlyStaticField("HTTPTIMEOUT", &Updater::HTTPTIMEOUT)
        .ReadOnlyStaticField("MAX_RETRY_ENTRY_COUNT", &Updater::MAX_RETRY_ENTRY_COUNT)
        .Static("GetResourceFullPath", &Updater::GetResourceFullPath)
        .Enum<S>("UpdateStage", {{"None", S::None}, {"LocalVersion", S::LocalVersion}, {"FetchVersion", S::FetchVersion},
                                 {"FetchFat", S::FetchFat}, {"CheckChange", S::CheckChange},
                                 {"DownloadRes", S::DownloadRes}, {"DownloadApk", S::DownloadApk},
                                 {"ExternalRes", S::ExternalRes}, {"FetchNews", S::FetchNews},
                                 {"CheckDataIntegrity", S::CheckDataIntegrity}, {"Finish", S::Finish},
                                 {"DiskFull", S::DiskFull}, {"LagNet", S::LagNet}, {"Unknow", S::Unknown}})
        .Enum<F>("UpdateFlag", {{"None", F::None}, {"Game", F::Game}, {"Resource", F::Resource}});
}

}  // namespace

SALVO_LUA_MODULE(update) { BindUpdater(); }
