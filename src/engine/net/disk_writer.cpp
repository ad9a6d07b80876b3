#include "engine/net/disk_writer.h"

#include <libdeflate.h>

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cstdio>

namespace engine::net {

namespace {
thread_local bool onDiskThread = false;

// A file that grew by this much since its last writeback has the kernel start
// writing it out, so a big download reaches its end mostly on disk already
// instead of leaving hundreds of MiB dirty for the install's first fsync on the
// main thread (a frame of a second).
constexpr int64_t kWritebackStep = 8 << 20;

// Starts writing out what the file holds so far (does not wait for it).
bool StartWriteback(Transfer& t) {
    if (std::fflush(t.out) != 0) return false;
#ifdef __linux__
    ::sync_file_range(::fileno(t.out), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    t.writebackBytes = 0;
    return true;
}
}  // namespace

bool DiskWriter::FinishFile(Transfer& t, bool complete) {
    if (!t.out) return false;
    bool written = !t.writeFailed.load();
    if (written && complete && t.bytesOnDisk >= kWritebackStep) {
        // A big complete file is on disk before its end is published.
        written = std::fflush(t.out) == 0;
#ifdef __linux__
        if (written)
            ::sync_file_range(::fileno(t.out), 0, 0,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
#endif
    }
    written = std::fclose(t.out) == 0 && written;
    t.out = nullptr;
    return written;
}

bool DiskWriter::OnDiskThread() { return onDiskThread; }

DiskWriter& DiskWriter::Instance() {
    static DiskWriter writer;
    return writer;
}

DiskWriter::~DiskWriter() {
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) return;
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void DiskWriter::Write(std::shared_ptr<Transfer> transfer, const char* data, size_t length) {
    Push({std::move(transfer), std::string(data, length), nullptr});
}

void DiskWriter::Then(std::function<void()> work) { Push({nullptr, std::string(), std::move(work)}); }

void DiskWriter::Push(Job job) {
    if (OnDiskThread()) {  // queued from a job: nothing may wait behind it
        if (job.work) job.work();
        else WriteNow(*job.transfer, job.bytes);
        return;
    }
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return queuedBytes_ < kMaxQueuedBytes; });
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    queuedBytes_ += job.bytes.size();
    jobs_.push_back(std::move(job));
    lock.unlock();
    wake_.notify_one();
}

void DiskWriter::Drain() {
    if (OnDiskThread()) return;
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return jobs_.empty() && !busy_; });
}

void DiskWriter::WriteNow(Transfer& t, const std::string& bytes) {
    if (t.writeFailed.load() || !t.out) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), t.out) != bytes.size()) {
        t.writeFailed.store(true);
        return;
    }
    if (t.options.fileCrc32) t.fileCrc = libdeflate_crc32(t.fileCrc, bytes.data(), bytes.size());
    t.bytesOnDisk += static_cast<int64_t>(bytes.size());
    t.writebackBytes += static_cast<int64_t>(bytes.size());
    if (t.writebackBytes >= kWritebackStep && !StartWriteback(t)) t.writeFailed.store(true);
}

void DiskWriter::Run() {
    onDiskThread = true;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, with everything done
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        const size_t bytes = job.bytes.size();
        lock.unlock();
        if (job.work) job.work();
        else WriteNow(*job.transfer, job.bytes);
        job = {};  // drop the transfer before the lock: its last owner may be here
        lock.lock();
        busy_ = false;
        queuedBytes_ -= std::min(queuedBytes_, bytes);
        room_.notify_all();
    }
}

}  // namespace engine::net
