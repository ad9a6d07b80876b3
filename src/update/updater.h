#pragma once
// The update driver: brings the installed game up to date before the scripts
// start. The host runs DoUpdate as a frame task and starts the scripts only
// when `success` is true once it ends.
//
// This build has no version gateway exchange yet: DoUpdate reports the local
// version, then Finish, and succeeds, as a build without a configured gateway does.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/task.h"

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
        Unknow = 13,
    };

    enum class UpdateFlag : int32_t { None = 0, Game = 1, Resource = 2 };

    // (stage, progress 0..1, info text)
    using ProgressCallback = std::function<void(UpdateStage stage, float progress, const std::string& info)>;

    // Set by DoUpdate: true when the scripts may start.
    static inline bool success = false;

    // The update as a frame task. The callback may be empty.
    static engine::Task DoUpdate(ProgressCallback progressCallback);

    static void Reset() { success = false; }
};
