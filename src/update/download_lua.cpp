// DownloadHelper as scripts see it: DownloadHelper.Download(url, folder[, callback])
// hands back an AsyncHandle (progress 0..1, done, result true/false), and
// DownloadHelper.StopDownload().
#include "core/glog.h"
#include "core/lua/async_handle.h"
#include "lua/lua_class.h"
#include "update/download_file_handler.h"
#include "update/download_helper.h"
#include "update/web_downloader.h"
#include "util/log.h"

namespace {

AsyncHandlePtr Download(const std::string& downPath, const std::string& savePath, DownloadHelper::Callback callback) {
    auto handle = std::make_shared<AsyncHandle>();
    std::weak_ptr<AsyncHandle> weak = handle;
    // The service reports a fraction below 1 while running, 1 once in place, -1 on failure.
    auto report = [weak, callback = std::move(callback)](double p) {
        if (auto h = weak.lock()) {
            if (p >= 1.0) h->SetResult(true);
            else if (p < 0) h->SetResult(false);
            else h->SetProgress(static_cast<float>(p));
        }
        if (callback) callback(p);
    };
    // A download shared by every caller of its URL stops only with all of them: stopping
    // its task alone would leave its request registered and a later call joining a dead task.
    handle->SetStopper([] { util::LogError("[DownloadHelper] a download stops with DownloadHelper.StopDownload()"); });
    handle->SetTask(DownloadHelper::Download(downPath, savePath, report));
    return handle;
}

}  // namespace

SALVO_LUA_MODULE(update_download) {
    lua::Class<DownloadHelper>("DownloadHelper")
        .Static("Download", &Download, "downPath, savePath, callback")
        .Static(
            "Download",
            [](const std::string& downPath, const std::string& savePath) { return Download(downPath, savePath, {}); },
            "downPath, savePath")
        .Static("StopDownload", &DownloadHelper::StopDownload);

    // WebDownloader: scripts read its state fields while a transfer runs.
    using WD = WebDownloader;
    lua::Class<WD>("WebDownloader")
        .Factory([] { return std::make_shared<WD>(); })
        .Factory(
            [](WD::ProgressCallback progress, WD::CompleteCallback complete) {
                return std::make_shared<WD>(std::move(progress), std::move(complete));
            },
            "progress, complete")
        .Method(
            "Download", [](WD& d, const std::string& url, const std::string& path) { d.Download(url, path); },
            "url, path")
        .Method("Cancel", &WD::Cancel)
        .Property("BytesReceived", &WD::BytesReceived)
        .ReadOnlyField("Progress", &WD::Progress)
        .ReadOnlyField("Finish", &WD::Finish)
        .ReadOnlyField("Downloading", &WD::Downloading)
        .Field("notifyDelta", &WD::notifyDelta)
        .ReadOnlyField("lastProgress", &WD::lastProgress)
        .Property("ExceptionError", [](const WD& d) -> std::optional<std::string> {
            if (!d.ExceptionError) return std::nullopt;
            return d.ExceptionError->message;
        });

    using DFH = DownloadFileHandler;
    lua::Class<DFH>("DownloadFileHandler")
        .Factory(
            [](std::string saveFilePath, std::string fileName) {
                return std::make_shared<DFH>(std::move(saveFilePath), std::move(fileName));
            },
            "saveFilePath, fileName")
        .Static("GetFileLength", &DFH::GetFileLength, "path")
        .Property("sumLength", &DFH::sumLength)
        .Property("nowLength", &DFH::nowLength)
        .Property("downloadProgress", &DFH::downloadProgress)
        .Property("pathName", [](const DFH& h) { return h.pathName(); })
        .Property("finalPath", &DFH::finalPath)
        .Method("IsDone", &DFH::IsDone)
        .Method("ReceiveContentLength", &DFH::ReceiveContentLength, "contentLength")
        .Method(
            "ReceiveData",
            [](DFH& h, std::span<const std::uint8_t> data) { return h.ReceiveData(data.data(), data.size()); }, "data")
        .Method("CompleteContent", &DFH::CompleteContent);
}
