#include "util/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <random>

namespace {

std::string Describe(const char* what, const std::string& path, int err) {
    return std::string(what) + " " + path + ": " + std::strerror(err);
}

constexpr std::string_view kSuffix = ".atomic";

// Unique within the process (counter) and across processes (pid + random), so
// two writers never share a temporary. Hidden and suffixed so it never looks
// like one of the data files it stands in for.
std::string TemporaryName(const std::string& fileName) {
    static std::atomic<unsigned> counter{0};
    // Each thread has its own generator, as mt19937 has no locking; the counter is shared and so
    // atomic.
    thread_local std::mt19937 rng{std::random_device{}()};
    return "." + fileName + "." + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + "-" +
           std::to_string(rng() % 1000000u) + std::string(kSuffix);
}

// The writer's pid when name is a temporary of fileName, else 0.
pid_t OwnerOf(std::string_view name, const std::string& fileName) {
    const std::string prefix = "." + fileName + ".";
    // The size test leaves at least one character before the suffix. Number parsing then stops at
    // the suffix's dot at the latest, so reading *end below stays inside the name.
    if (name.size() <= prefix.size() + kSuffix.size() || !name.starts_with(prefix) || !name.ends_with(kSuffix))
        return 0;
    const std::string_view rest = name.substr(prefix.size());
    pid_t pid = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    // For "save", the name ".save.12-0-7.atomic" gives 12, while ".save.json.12-0-7.atomic"
    // belongs to "save.json" and gives 0, because "json" is no number.
    if (ec != std::errc() || end == rest.data() || *end != '-') return 0;
    return pid;
}

// Signal 0 sends nothing and only tests that the process exists; EPERM means it does but belongs
// to another user. The pid must be positive, as kill gives 0 and negative values a group meaning.
bool IsRunning(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

bool WriteAll(int fd, std::string_view content) {
    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
        // write may take only part of the content, so the loop goes on from where it stopped. On
        // failure errno is left for the caller's message.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

int OpenExclusive(const std::filesystem::path& folder, const std::string& fileName, std::string& tempPath) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        tempPath = (folder / TemporaryName(fileName)).string();
        int fd;
        do {
            fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        // Only a name already in use is worth another attempt; other errors go back to the caller
        // in errno.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Makes the rename itself durable. Some file systems refuse fsync on a folder;
// the new content is in place by then, so that is not a failure of the write.
void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

util::Status AtomicFile::Write(const std::string& path, std::string_view content) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string fileName = target.filename().string();
    if (fileName.empty()) return util::Failure{"no file name in path \"" + path + "\""};
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();

    std::string tempPath;
    int fd = OpenExclusive(folder, fileName, tempPath);
    if (fd < 0) return util::Failure{Describe("cannot create temporary for", path, errno)};

    auto abandon = [&](const char* what) -> util::Status {
        int err = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(tempPath.c_str());
        return util::Failure{Describe(what, path, err)};
    };
    if (!WriteAll(fd, content)) return abandon("cannot write");
    if (::fsync(fd) != 0) return abandon("cannot flush");
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return abandon("cannot close");
    if (::rename(tempPath.c_str(), path.c_str()) != 0) return abandon("cannot replace");
    SyncFolder(folder);
    return util::Status();
}

int AtomicFile::RemoveLeftovers(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string fileName = target.filename().string();
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (fileName.empty()) return 0;
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t owner = OwnerOf(it->path().filename().string(), fileName);
        // This process's own temporaries stay, since another thread may be writing one. A pid that
        // the system has reused also counts as running, and its file stays.
        if (owner <= 0 || owner == ::getpid() || IsRunning(owner)) continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) ++removed;
    }
    return removed;
}
