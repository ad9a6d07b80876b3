#include "util/file_crc32.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include <libdeflate.h>

#include "util/log.h"

namespace util {

namespace {

// A piece is large enough that a read costs far less than the CRC of what it
// brings, small enough that the threads share the work evenly.
constexpr std::size_t kPiece = 1 << 20;
// Below this a single pass is faster than starting threads.
constexpr std::int64_t kParallelFrom = 8 * kPiece;
constexpr unsigned kMaxThreads = 4;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads up to buffer.size() bytes at offset; the count read, or -1 with errno set.
ssize_t ReadAt(int fd, std::vector<std::uint8_t>& buffer, std::int64_t offset) {
    std::size_t got = 0;
    while (got < buffer.size()) {
        const ssize_t n = ::pread(fd, buffer.data() + got, buffer.size() - got, offset + static_cast<off_t>(got));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

struct Piece {
    std::uint32_t crc = 0;
    std::size_t length = 0;
};

// CRCs of the pieces of [0, size), several threads taking the next piece in turn.
bool ChecksumPieces(int fd, std::int64_t size, std::vector<Piece>& pieces, int& error) {
    pieces.assign(static_cast<std::size_t>((size + kPiece - 1) / kPiece), {});
    std::atomic<std::size_t> next{0};
    std::atomic<int> failure{0};
    auto work = [&] {
        std::vector<std::uint8_t> buffer(kPiece);
        for (std::size_t i; failure.load(std::memory_order_relaxed) == 0 && (i = next++) < pieces.size();) {
            const ssize_t got = ReadAt(fd, buffer, static_cast<std::int64_t>(i * kPiece));
            if (got < 0) {
                failure = errno ? errno : EIO;
                return;
            }
            pieces[i] = {static_cast<std::uint32_t>(libdeflate_crc32(0, buffer.data(), static_cast<std::size_t>(got))),
                         static_cast<std::size_t>(got)};
        }
    };
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    for (auto& h : helpers) h.join();
    error = failure;
    return error == 0;
}

}  // namespace

std::optional<std::uint32_t> FileCrc32(const std::string& path, std::string_view context) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0) {
        LogError("[GHelper] {0} {1}: {2}", context, path, std::strerror(errno));
        return std::nullopt;
    }
    ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    std::uint32_t crc = 0;
    std::int64_t offset = 0;
    if (S_ISREG(info.st_mode) && info.st_size >= kParallelFrom) {
        std::vector<Piece> pieces;
        int error = 0;
        if (!ChecksumPieces(file.get(), info.st_size, pieces, error)) {
            LogError("[GHelper] {0} {1}: {2}", context, path, std::strerror(error));
            return std::nullopt;
        }
        for (const Piece& p : pieces) {
            crc = static_cast<std::uint32_t>(crc32_combine(crc, p.crc, static_cast<z_off_t>(p.length)));
            offset += static_cast<std::int64_t>(p.length);
        }
    }
    // The rest in one pass: a small file, or what was appended meanwhile.
    thread_local std::vector<std::uint8_t> buffer(kPiece);
    for (;;) {
        const ssize_t got = ReadAt(file.get(), buffer, offset);
        if (got < 0) {
            LogError("[GHelper] {0} {1}: {2}", context, path, std::strerror(errno));
            return std::nullopt;
        }
        if (got == 0) break;
        crc = static_cast<std::uint32_t>(libdeflate_crc32(crc, buffer.data(), static_cast<std::size_t>(got)));
        offset += got;
    }
    return crc;
}

}  // namespace util
