#pragma once
// A subscription list for events an outside SDK may raise on any thread.
// Raise runs the handlers under the list's lock, so once Unsubscribe returns
// the handler is not running and will not run again (a handler may still
// subscribe or unsubscribe on its own thread: the lock is recursive).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

template <class... Args>
class SdkEvent {
public:
    using Handler = std::function<void(Args...)>;
    using Token = uint64_t;

    Token Subscribe(Handler handler) {
        std::lock_guard lock(mutex_);
        handlers_.emplace_back(++lastToken_, std::move(handler));
        return lastToken_;
    }

    void Unsubscribe(Token token) {
        std::lock_guard lock(mutex_);
        std::erase_if(handlers_, [token](const auto& h) { return h.first == token; });
    }

    void Raise(Args... args) {
        std::lock_guard lock(mutex_);
        auto snapshot = handlers_;  // handlers may change the list while they run
        for (auto& [token, handler] : snapshot)
            if (IsSubscribed(token)) handler(args...);
    }

    size_t Count() const {
        std::lock_guard lock(mutex_);
        return handlers_.size();
    }

private:
    bool IsSubscribed(Token token) const {
        for (auto& h : handlers_) if (h.first == token) return true;
        return false;
    }

    mutable std::recursive_mutex mutex_;
    std::vector<std::pair<Token, Handler>> handlers_;
    Token lastToken_ = 0;
};

// Subscribes to an event of `owner` and returns the matching unsubscribe, which
// does nothing once the owner is gone (so a subscriber may outlive its SDK).
template <class Owner, class Event, class Handler>
std::function<void()> SubscribeWhileAlive(const std::shared_ptr<Owner>& owner, Event& event, Handler handler) {
    auto token = event.Subscribe(std::move(handler));
    return [weak = std::weak_ptr<Owner>(owner), &event, token] {
        if (auto alive = weak.lock()) event.Unsubscribe(token);
    };
}
