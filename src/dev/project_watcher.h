#pragma once
// Watches a project folder with Linux inotify, every folder below it too, and
// hands out what changed as one batch once the folder has been quiet for the
// settle time: an editor's temporary file, its rename over the real one and the
// real one's attributes all land in the same batch. The batch is a hint (project
// paths that saw an event); what really changed is for the caller to find out.
// Polled from the main thread; nothing here blocks or starts a thread.
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "util/result.h"

namespace dev {

struct WatchBatch {
    std::vector<std::string> paths;  // project-relative, "/"-separated, sorted, once each
    bool everything = false;         // the kernel's queue overflowed: look at every file
    bool rootGone = false;           // the project folder was deleted or moved away
    bool rootBack = false;           // it is there again after being gone
};

class ProjectWatcher {
public:
    using Clock = std::chrono::steady_clock;

    explicit ProjectWatcher(std::filesystem::path root,
                            std::chrono::milliseconds settle = std::chrono::milliseconds(15));
    ~ProjectWatcher();
    ProjectWatcher(const ProjectWatcher&) = delete;
    ProjectWatcher& operator=(const ProjectWatcher&) = delete;

    // A failure naming the folder when it cannot be watched.
    util::Status Start();

    // Reads what the kernel queued. A batch once events stopped arriving for the
    // settle time (or have kept arriving for ten times as long); nothing otherwise.
    // While the folder is gone it is looked for every half second.
    std::optional<WatchBatch> Poll(Clock::time_point now = Clock::now());

    bool rootPresent() const { return !gone_; }
    size_t folderCount() const { return folders_.size(); }

private:
    // With a time, the files found are noted as changed then (a folder moved in).
    void AddTree(const std::string& relative, std::optional<Clock::time_point> noteFilesAt);
    void DropTree(const std::string& relative);
    void Note(const std::string& relative, Clock::time_point now);
    void ReadEvents(Clock::time_point now);

    std::filesystem::path root_;
    std::chrono::milliseconds settle_;
    int fd_ = -1;
    std::map<int, std::string> folders_;  // watch -> folder relative to the root ("" is the root)
    std::set<std::string> pending_;
    bool everything_ = false;
    bool gone_ = false;
    bool goneReported_ = false;
    bool back_ = false;
    std::optional<Clock::time_point> first_, last_;
    Clock::time_point lastLook_{};
};

}  // namespace dev
