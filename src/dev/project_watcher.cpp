/*
 * Turns raw inotify events into settled batches of project paths. Start must succeed first; then
 * each Poll drains the descriptor through ReadEvents, which maps a watch id to its folder in
 * folders_ and collects paths with Note. The times first_ and last_ bound the current burst and
 * decide when Poll hands it out. Once the root is lost, Poll stops reading events and looks for
 * the folder itself until AddTree can watch it again.
 */
#include "dev/project_watcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace dev {

namespace fs = std::filesystem;

namespace {

// IN_ONLYDIR is no event: it makes inotify_add_watch refuse anything but a folder, so AddTree
// stops there when a path has become a file.
constexpr uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                   IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

std::string Join(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

bool Below(const std::string& path, const std::string& folder) {
    // The slash test keeps siblings apart: "src2/a" starts with "src", but its character at index
    // 3 is '2', so it is not below it.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

ProjectWatcher::ProjectWatcher(fs::path root, std::chrono::milliseconds settle)
    : root_(std::move(root)), settle_(settle) {}

ProjectWatcher::~ProjectWatcher() {
    if (fd_ >= 0) ::close(fd_);
}

util::Status ProjectWatcher::Start() {
    std::error_code ec;
    if (!fs::is_directory(root_, ec)) return util::Failure{root_.string() + ": no such folder to watch"};
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return util::Failure{root_.string() + ": cannot watch it: " + std::strerror(errno)};
    AddTree("", std::nullopt);
    // AddTree reports nothing itself; an empty map means that even the root got no watch.
    if (folders_.empty()) return util::Failure{root_.string() + ": cannot watch it: " + std::strerror(errno)};
    return {};
}

// The folder and every folder below it; a folder made while this runs is seen by its
// own creation event, so nothing between the walk and the watch is lost for good.
void ProjectWatcher::AddTree(const std::string& relative, std::optional<Clock::time_point> noteFilesAt) {
    const fs::path folder = relative.empty() ? root_ : root_ / relative;
    // The watch comes before the listing, so a file made in between shows up in the listing, as an
    // event, or both; pending_ holds it once either way.
    const int wd = ::inotify_add_watch(fd_, folder.c_str(), kFolderEvents);
    if (wd < 0) return;  // gone again already, or not a folder
    folders_[wd] = relative;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string child = Join(relative, it->path().filename().string());
        std::error_code typeError;
        // A link to a folder is not followed, so a link back to a parent cannot make the walk
        // endless; it is treated like a file.
        if (it->is_directory(typeError) && !it->is_symlink(typeError)) {
            if (it->path().filename() != ".git") AddTree(child, noteFilesAt);  // no build reads it
        } else if (noteFilesAt) {
            Note(child, *noteFilesAt);
        }
    }
}

void ProjectWatcher::DropTree(const std::string& relative) {
    for (auto it = folders_.begin(); it != folders_.end();) {
        if (it->second == relative || Below(it->second, relative)) {
            ::inotify_rm_watch(fd_, it->first);
            it = folders_.erase(it);
        } else {
            ++it;
        }
    }
}

void ProjectWatcher::Note(const std::string& relative, Clock::time_point now) {
    pending_.insert(relative);
    if (!first_) first_ = now;
    last_ = now;
}

void ProjectWatcher::ReadEvents(Clock::time_point now) {
    alignas(inotify_event) std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n <= 0) return;  // EAGAIN: nothing more queued
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            // An overflow event belongs to no watch, so it must be handled before the lookup below
            // would skip it. It starts the burst times too, since a batch is due even with no path
            // noted.
            if (e->mask & IN_Q_OVERFLOW) {
                everything_ = true;
                if (!first_) first_ = now;
                last_ = now;
                continue;
            }
            auto folder = folders_.find(e->wd);
            if (folder == folders_.end()) continue;
            const std::string base = folder->second;
            // For a subfolder the parent's event already tells the story, so only the map entry is
            // tidied here. The root has no watched parent: its own event is the one sign that it
            // went.
            if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                if (base.empty()) {
                    gone_ = true;
                    DropTree("");
                    folders_.clear();
                    pending_.clear();
                    first_.reset();
                    last_.reset();
                    return;
                }
                if (e->mask & IN_IGNORED) folders_.erase(e->wd);
                continue;
            }
            if (e->len == 0) continue;
            const std::string path = Join(base, e->name);
            if (e->mask & IN_ISDIR) {
                // The files of a folder made or moved in are noted as it is walked.
                if ((e->mask & (IN_CREATE | IN_MOVED_TO)) && std::string_view(e->name) != ".git") AddTree(path, now);
                // A rename inside the project comes as moved-from, then moved-to: the old paths
                // are dropped here, and the second event walks the folder under its new name.
                if (e->mask & (IN_DELETE | IN_MOVED_FROM)) DropTree(path);
            }
            Note(path, now);
        }
    }
}

std::optional<WatchBatch> ProjectWatcher::Poll(Clock::time_point now) {
    if (fd_ < 0) return std::nullopt;
    if (gone_) {
        if (!goneReported_) {
            goneReported_ = true;
            WatchBatch batch;
            batch.rootGone = true;
            return batch;
        }
        if (now - lastLook_ < std::chrono::milliseconds(500)) return std::nullopt;
        lastLook_ = now;
        std::error_code ec;
        if (!fs::is_directory(root_, ec)) return std::nullopt;
        gone_ = goneReported_ = false;
        back_ = true;
        AddTree("", now);  // its contents settle, as after any burst
        // Set even when the walk noted no file, so that an empty folder still yields a batch with
        // rootBack.
        first_ = last_ = now;
        return std::nullopt;
    }
    ReadEvents(now);
    // Goes one level deep: goneReported_ is still false, so the inner call returns the rootGone
    // batch at once.
    if (gone_) return Poll(now);
    if (!first_) return std::nullopt;
    // Both limits must still be open to wait. With a settle of 15 ms, saves arriving every 10 ms
    // never leave a quiet gap, but the batch goes out once the burst is 150 ms old.
    if (now - *last_ < settle_ && now - *first_ < settle_ * 10) return std::nullopt;
    WatchBatch batch;
    batch.paths.assign(pending_.begin(), pending_.end());
    batch.everything = everything_;
    batch.rootBack = back_;
    pending_.clear();
    everything_ = back_ = false;
    first_.reset();
    last_.reset();
    return batch;
}

}  // namespace dev
