#pragma once
// The network thread: one curl multi handle driving every transfer, with one
// shared cache of connections, name lookups and TLS sessions.
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/net/transfer.h"

namespace engine::net {

// libcurl's process-wide set-up, once, before any other curl call.
void InitCurlOnce();

class NetWorker final {
public:
    static NetWorker& Instance();
    ~NetWorker();

    // Hands a transfer to the network thread (starting it when needed).
    void Submit(std::shared_ptr<Transfer> transfer);
    // Asks the network thread to stop the transfer and waits until it has
    // (on the network or disk thread, in a completion callback: does not wait).
    void Cancel(Transfer& transfer);
    void CloseIdleConnections();
    // Cancels every transfer, joins the thread and waits for the disk thread
    // to publish what it still holds.
    void Shutdown();

private:
    NetWorker();
    void Run();
    void Wake();  // with mutex_ held

    std::mutex mutex_;
    std::vector<std::shared_ptr<Transfer>> pending_;
    bool stopping_ = false;
    bool closeIdle_ = false;
    void* multi_ = nullptr;  // CURLM*, valid while the thread runs
    std::thread thread_;
    std::thread::id workerId_;
};

}  // namespace engine::net
