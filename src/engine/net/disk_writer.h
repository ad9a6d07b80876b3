#pragma once
// The disk thread: downloads' bytes are written to their files here, so the
// network thread only receives and decrypts. Jobs run in the order they were
// queued, so a transfer's end (queued after its last bytes) runs once its
// file holds everything.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/net/transfer.h"

namespace engine::net {

class DiskWriter final {
public:
    static DiskWriter& Instance();
    ~DiskWriter();  // finishes what is queued

    // Queues a copy of the bytes for transfer.out, keeping its CRC-32 when
    // asked (Transfer::fileCrc). A failed write sets transfer.writeFailed and
    // drops the transfer's later bytes. Blocks while much is queued: the
    // network must not outrun the disk without bound.
    void Write(std::shared_ptr<Transfer> transfer, const char* data, size_t length);
    // Queues work to run after everything queued so far.
    void Then(std::function<void()> work);
    // Waits until everything queued so far has run.
    void Drain();
    // Disk thread: closes transfer.out. false when a write failed or the file
    // did not close cleanly.
    static bool FinishFile(Transfer& transfer);
    static bool OnDiskThread();

private:
    struct Job {
        std::shared_ptr<Transfer> transfer;
        std::string bytes;
        std::function<void()> work;
    };

    DiskWriter() = default;
    void Push(Job job);
    void Run();
    static void WriteNow(Transfer& transfer, const std::string& bytes);

    static constexpr size_t kMaxQueuedBytes = 16u << 20;

    std::mutex mutex_;
    std::condition_variable wake_;  // jobs arrived, or stopping
    std::condition_variable room_;  // bytes were written, or the queue emptied
    std::deque<Job> jobs_;
    size_t queuedBytes_ = 0;
    bool busy_ = false;  // a job is running
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace engine::net
