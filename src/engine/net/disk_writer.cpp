#include "engine/net/disk_writer.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdio>

namespace engine::net {

namespace {
thread_local bool onDiskThread = false;
}  // namespace

// Nothing is pushed out to the device here, however big the file: the kernel
// writes the page cache back on its own time. Forcing it as the file grows
// made the install's first fsync wait for the device to take the whole file
// (half a second for 512 MiB), longer than the download itself could save.
bool DiskWriter::FinishFile(Transfer& t) {
    if (!t.out) return false;
    const bool written = !t.writeFailed.load();
    const bool closed = std::fclose(t.out) == 0;
    t.out = nullptr;
    return written && closed;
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
