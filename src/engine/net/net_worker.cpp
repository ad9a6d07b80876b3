/*
 * Runs the transfers on a thread of their own. Submit queues a transfer in pending_ under mutex_
 * and wakes Run, which swaps the queue out, gives each transfer an easy handle and keeps both in a
 * local map until curl reports the end, a cancel is seen or a stop is asked for. After Shutdown
 * has joined the thread and reset the fields, the next Submit starts a new one.
 */
#include "engine/net/net_worker.h"

#include <curl/curl.h>

#include <map>

#include "engine/log.h"
#include "engine/net/disk_writer.h"
#include "engine/net/transfer_io.h"

namespace engine::net {
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) Log::Error("[net] curl initialisation failed");
    });
}

namespace {

// The network thread only, so the share needs no locks.
CURLSH* CreateShare() {
    CURLSH* share = curl_share_init();
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    return share;
}

}  // namespace

NetWorker& NetWorker::Instance() {
    static NetWorker worker;
    return worker;
}

// The disk thread is made first, so it outlives this at exit.
NetWorker::NetWorker() { DiskWriter::Instance(); }

NetWorker::~NetWorker() { Shutdown(); }

// A wakeup sent while Run is not polling is kept by curl and ends the next poll at once.
void NetWorker::Wake() {
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void NetWorker::Submit(std::shared_ptr<Transfer> transfer) {
    HttpError refusal = HttpError::None;
    const char* reason = "";
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            refusal = HttpError::Cancelled;  // shutting down: the thread would never see it
            reason = "Cancelled";
        } else if (!thread_.joinable()) {
            InitCurlOnce();
            // Made before the thread, because Run reads multi_ first. If this fails, thread_ stays
            // unjoinable and the next Submit tries again.
            multi_ = curl_multi_init();
            if (multi_) {
                curl_multi_setopt(static_cast<CURLM*>(multi_), CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
                thread_ = std::thread([this] { Run(); });
                workerId_ = thread_.get_id();
            } else {
                refusal = HttpError::Network;
                reason = "cannot start the network thread";
            }
        }
        // Queued under the same lock as the stopping_ test, so a transfer accepted here is still
        // picked up by a later pass of Run.
        if (refusal == HttpError::None) {
            pending_.push_back(std::move(transfer));
            Wake();
            return;
        }
    }
    // Outside the lock: the request's completion callback may submit again.
    FinishTransfer(*transfer, refusal, reason);
}

void NetWorker::Cancel(Transfer& transfer) {
    transfer.cancelRequested.store(true);
    {
        std::lock_guard lock(mutex_);
        Wake();
    }
    // A callback: the loop ends it next, and the disk thread may have to publish it.
    if (std::this_thread::get_id() == workerId_ || DiskWriter::OnDiskThread()) return;
    // PublishNow sets done under doneMutex, so the signal cannot slip in between the test and the
    // wait. A transfer already done returns at once.
    std::unique_lock lock(transfer.doneMutex);
    transfer.doneSignal.wait(lock, [&] { return transfer.done.load(); });
}

void NetWorker::CloseIdleConnections() {
    std::lock_guard lock(mutex_);
    closeIdle_ = true;
    Wake();
}

void NetWorker::Shutdown() {
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) return;
        stopping_ = true;
        Wake();
    }
    // Joined without mutex_, which Run needs on each pass to see stopping_.
    thread_.join();
    // stopping_ stays set while the disk thread drains, so a request started from a completion
    // callback is refused instead of queued for a thread that has ended.
    DiskWriter::Instance().Drain();
    std::lock_guard lock(mutex_);
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
    multi_ = nullptr;
    workerId_ = {};
    stopping_ = false;
    closeIdle_ = false;
}

void NetWorker::Run() {
    auto* multi = static_cast<CURLM*>(multi_);
    CURLSH* share = CreateShare();
    std::map<CURL*, std::shared_ptr<Transfer>> active;

    // Takes one transfer out of curl and the map, then publishes it. The local pointer keeps it
    // alive after the erase. If onReceived submits again, that fills pending_ and not active, so
    // the iterators held by the loops stay valid.
    auto end = [&](std::map<CURL*, std::shared_ptr<Transfer>>::iterator it, auto&& finish) {
        curl_multi_remove_handle(multi, it->first);
        auto transfer = std::move(it->second);
        DestroyEasyHandle(*transfer, it->first);  // before publishing: curl lets go of the transfer
        active.erase(it);
        if (transfer->options.onReceived) transfer->options.onReceived();
        finish(*transfer);
    };

    for (;;) {
        std::vector<std::shared_ptr<Transfer>> incoming;
        bool stop = false;
        bool closeIdle = false;
        {
            std::lock_guard lock(mutex_);
            // Swapped out so that callbacks run without the lock, which Submit takes again.
            incoming.swap(pending_);
            stop = stopping_;
            closeIdle = closeIdle_;
            closeIdle_ = false;
        }
        if (stop) {
            for (auto& t : incoming) FinishTransfer(*t, HttpError::Cancelled, "Cancelled");
            break;
        }
        for (auto& t : incoming) {
            if (t->cancelRequested.load()) {
                FinishTransfer(*t, HttpError::Cancelled, "Cancelled");
                continue;
            }
            CURL* easy = CreateEasyHandle(*t, share);
            // CreateEasyHandle has already published the failure.
            if (!easy) continue;
            if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
                DestroyEasyHandle(*t, easy);
                FinishTransfer(*t, HttpError::Network, "cannot start the transfer");
                continue;
            }
            active.emplace(easy, t);
        }
        for (auto it = active.begin(); it != active.end();) {
            auto next = std::next(it);
            if (it->second->cancelRequested.load())
                end(it, [](Transfer& t) { FinishTransfer(t, HttpError::Cancelled, "Cancelled"); });
            it = next;
        }
        if (closeIdle && active.empty()) {
            curl_share_cleanup(share);  // closes the kept-alive connections
            share = CreateShare();
        }

        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = active.find(msg->easy_handle);
            if (it == active.end()) continue;
            // Copied first: curl's message is no longer valid once end removes the handle.
            CURLcode result = msg->data.result;
            end(it, [result](Transfer& t) { FinishTransfer(t, result); });
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }

    // Handles go before the share they use. Callbacks that submit here are refused, as stopping_
    // is still set.
    while (!active.empty())
        end(active.begin(), [](Transfer& t) { FinishTransfer(t, HttpError::Cancelled, "Cancelled"); });
    curl_share_cleanup(share);
}

}  // namespace engine::net
