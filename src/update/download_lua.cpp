// DownloadHelper as scripts see it: DownloadHelper.Download(url, folder[, callback])
// and DownloadHelper.StopDownload().
#include "lua/lua_class.h"
#include "update/download_helper.h"

SALVO_LUA_MODULE(update_download) {
    lua::Class<DownloadHelper>("DownloadHelper")
        .Static("Download",
                [](const std::string& downPath, const std::string& savePath, DownloadHelper::Callback callback) {
                    DownloadHelper::Download(downPath, savePath, std::move(callback));
                })
        .Static("Download",
                [](const std::string& downPath, const std::string& savePath) {
                    DownloadHelper::Download(downPath, savePath);
                })
        .Static("StopDownload", &DownloadHelper::StopDownload);
}
