// Background categories, packaged-resource extraction and the expansion-file
// screen as scripts see them. The extraction operations start their frame
// tasks themselves; results come back through the callbacks.
#include "core/coroutine_helper.h"
#include "engine/component.h"
#include "lua/lua_class.h"
#include "lua/state_field.h"
#include "update/download_obb.h"
#include "update/download_strategy.h"
#include "update/process_pack_res.h"

namespace {

void BindDownloadStrategy() {
    lua::Class<DownloadStrategy>("DownloadStrategy")
        .StaticProperty("IsInWifiOrForceDownload", &DownloadStrategy::IsInWifiOrForceDownload,
                        &DownloadStrategy::SetIsInWifiOrForceDownload)
        .StaticProperty("DownloadTimeout", StateField<&DownloadStrategy::DownloadTimeout>::Get,
                        StateField<&DownloadStrategy::DownloadTimeout>::Set)
        .Static("TotalBytes", &DownloadStrategy::TotalBytes, "strategy")
        .Static("StartDownload", &DownloadStrategy::StartDownload, "strategy, callback")
        .Static("StopDownload", &DownloadStrategy::StopDownload);
}

void BindProcessPackRes() {
    using P = ProcessPackRes;
    using Entry = std::shared_ptr<XManifest::Entry>;
    lua::Class<P>("ProcessPackRes")
        .StaticProperty("Instance", []() -> P& { return P::Instance(); })
        .StaticProperty("OutCachePath", StateField<&P::OutCachePath>::Get, StateField<&P::OutCachePath>::Set)
        .ReadOnlyStaticField("ACT_CACHE", &P::ACT_CACHE)
        .StaticProperty("BundleZipName", StateField<&P::BundleZipName>::Get, StateField<&P::BundleZipName>::Set)
        .StaticProperty("BundleLZMASubfix", StateField<&P::BundleLZMASubfix>::Get,
                        StateField<&P::BundleLZMASubfix>::Set)
        .ReadOnlyStaticField("MAX_LZMA_COUNT", &P::MAX_LZMA_COUNT)
        .Method("CheckFatOut", &P::CheckFatOut)
        .Method(
            "CheckDataIntegrity",
            [](P& self, P::Callback callback) { CoroutineHelper::Run(self.CheckDataIntegrity(std::move(callback))); },
            "callback")
        .Method("MoveResOutOfPack", &P::MoveResOutOfPack)
        .Method(
            "MoveResOutOfPackSync",
            [](P& self, P::Callback callback) { CoroutineHelper::Run(self.MoveResOutOfPackSync(std::move(callback))); },
            "callback")
        .Method(
            "MoveZipResOutOfPack",
            [](P& self, P::Callback callback) { CoroutineHelper::Run(self.MoveZipResOutOfPack(std::move(callback))); },
            "callback")
        .Method(
            "ExternalZipFile",
            [](P& self, Entry entry, bool force) {
                CoroutineHelper::Run(self.ExternalZipFile(std::move(entry), force));
            },
            "entry, force")
        .Method(
            "ExternalZipFile",
            [](P& self, Entry entry, P::FileCallback callback, bool force) {
                CoroutineHelper::Run(self.ExternalZipFile(std::move(entry), std::move(callback), force));
            },
            "entry, callback, force")
        .Method("DeleteAllCache", &P::DeleteAllCache);
}

void BindDownloadObb() {
    lua::Class<DownloadObb>("DownloadObb")
        .Base<engine::Component>()
        .Field("state", &DownloadObb::state)
        .Property("isDownloadFinish", &DownloadObb::isDownloadFinish)
        .Method("setObbDownloadState", &DownloadObb::setObbDownloadState, "text")
        .Method("setObbDownloadPausedByWifi", &DownloadObb::setObbDownloadPausedByWifi, "code")
        .Method("onObbDownloadProgress", &DownloadObb::onObbDownloadProgress, "json")
        .Method("onObbDownloadFinish", &DownloadObb::onObbDownloadFinish, "ignored");
}

}  // namespace

// The binders are local to this source, so a new one takes effect only once it is called here.
SALVO_LUA_MODULE(update_background) {
    BindDownloadStrategy();
    BindProcessPackRes();
    BindDownloadObb();
}
