#pragma once
// The scripts' resumable download service. Each URL is fetched once into the
// folder it is asked for; asking again for a URL joins the first download
// (until StopDownload). Progress goes to the callback at the end of every
// frame: a fraction below 1 while running, exactly 1 once the file is in
// place, -1 once when the download failed (its partial file stays for a
// later resume).
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/net/http_client.h"
#include "engine/task.h"
#include "update/download_file_handler.h"

class DownloadHelper final {
public:
    using Callback = std::function<void(double)>;

    static engine::Coroutine Download(const std::string& downPath, const std::string& savePath,
                                      Callback callback = nullptr);
    // Stops every download of this service; partial files stay on disk. Also
    // at quit; the end of a run does the same.
    static void StopDownload();

private:
    struct Request {
        engine::net::HttpRequestPtr request;
        std::shared_ptr<DownloadFileHandler> handler;
    };

    static engine::Task<> DownloadTask(std::string downPath, std::string savePath, Callback callback);
    static bool PartialFileInUse(const std::string& pathName);
    static void Forget(const std::string& downPath, const engine::net::HttpRequestPtr& request);

    // The run holds the downloads: a restart stops them.
    struct State {
        std::map<std::string, Request> requests;
        std::map<std::string, engine::Coroutine> coroutines;
        ~State();
        void Stop();
    };
    static State& Downloads();
};
