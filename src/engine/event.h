#pragma once
// A multicast callback: handlers run in registration order. Adding or removing
// handlers while the event runs affects the next invocation only.
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    // Returns an id for Remove().
    int32_t Add(Handler handler) {
        handlers_.emplace_back(++lastId_, std::move(handler));
        return lastId_;
    }
    void Remove(int32_t id) {
        std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
    }
    void Clear() { handlers_.clear(); }
    bool empty() const { return handlers_.empty(); }
    size_t size() const { return handlers_.size(); }

    void Invoke(Args... args) const {
        if (handlers_.empty()) return;
        auto snapshot = handlers_;
        for (auto& h : snapshot)
            if (h.second) h.second(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

    // Invoke, with an exception of one handler reported to `onError` (which
    // gets its what()) instead of leaving; the other handlers still run.
    template <class OnError>
    void InvokeGuarded(OnError onError, Args... args) const {
        if (handlers_.empty()) return;
        auto snapshot = handlers_;
        for (auto& h : snapshot) {
            if (!h.second) continue;
            try {
                h.second(args...);
            } catch (const std::exception& e) {
                onError(e.what());
            } catch (...) {
                onError("unknown exception");
            }
        }
    }

private:
    std::vector<std::pair<int32_t, Handler>> handlers_;
    int32_t lastId_ = 0;
};

}  // namespace engine
