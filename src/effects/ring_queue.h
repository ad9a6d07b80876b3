#pragma once
// A first-in first-out queue on one growing buffer: once it has held n items,
// pushing and popping up to n items allocates nothing (pools cycle in battle).
#include <cstddef>
#include <utility>
#include <vector>

template <class T>
class RingQueue {
public:
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }

    void push(T value) {
        if (count_ == items_.size()) Grow();
        items_[(head_ + count_) % items_.size()] = std::move(value);
        ++count_;
    }
    // The oldest item; the queue must not be empty.
    T pop() {
        T value = std::move(items_[head_]);
        items_[head_] = T{};
        head_ = (head_ + 1) % items_.size();
        --count_;
        return value;
    }
    void clear() {
        while (!empty()) pop();
    }

private:
    void Grow() {
        std::vector<T> bigger(items_.empty() ? 4 : items_.size() * 2);
        for (size_t i = 0; i < count_; ++i) bigger[i] = std::move(items_[(head_ + i) % items_.size()]);
        items_ = std::move(bigger);
        head_ = 0;
    }

    std::vector<T> items_;
    size_t head_ = 0;
    size_t count_ = 0;
};
