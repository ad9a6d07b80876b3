#pragma once
// A subscription list for events an outside SDK may raise on any thread.
// Raise runs the handlers under the list's lock, so once Unsubscribe returns
// the handler is not running and will not run again (a handler may still
// subscribe or unsubscribe on its own thread: the lock is recursive).
#include <cstdint>
#include <functional>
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
