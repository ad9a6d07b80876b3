#pragma once
// Live instances by id: open addressing with linear probing on one array, so
// adding and removing ids allocates nothing once the table has grown to the
// number of instances alive at once.
#include <cstdint>
#include <vector>

template <class T>
class IdMap {
public:
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    // id > 0. Replaces the value of an id already present.
    void insert(int32_t id, T value) {
        if ((count_ + 1) * 2 > slots_.size()) Rehash(slots_.empty() ? 16 : slots_.size() * 2);
        size_t i = Find(id);
        if (slots_[i].id != id) ++count_;
        slots_[i] = {id, value};
    }
    // The value, or T{} when the id is absent.
    T get(int32_t id) const {
        if (slots_.empty() || id <= 0) return T{};
        const Slot& s = slots_[Find(id)];
        return s.id == id ? s.value : T{};
    }
    bool erase(int32_t id) {
        if (slots_.empty() || id <= 0) return false;
        size_t i = Find(id);
        if (slots_[i].id != id) return false;
        // Backward-shift deletion: no tombstones, lookups stay short.
        const size_t mask = slots_.size() - 1;
        for (size_t j = (i + 1) & mask; slots_[j].id != 0; j = (j + 1) & mask) {
            size_t home = Home(slots_[j].id);
            if (((j - home) & mask) >= ((j - i) & mask)) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = {};
        --count_;
        return true;
    }
    void clear() {
        for (auto& s : slots_) s = {};
        count_ = 0;
    }
    // Calls fn(id, value) for every entry; the map must not change meanwhile.
    template <class Fn>
    void each(Fn&& fn) const {
        for (const auto& s : slots_)
            if (s.id != 0) fn(s.id, s.value);
    }

private:
    struct Slot {
        int32_t id = 0;
        T value{};
    };
    size_t Home(int32_t id) const { return (static_cast<uint32_t>(id) * 2654435761u) & (slots_.size() - 1); }
    size_t Find(int32_t id) const {
        const size_t mask = slots_.size() - 1;
        size_t i = Home(id);
        while (slots_[i].id != 0 && slots_[i].id != id) i = (i + 1) & mask;
        return i;
    }
    void Rehash(size_t capacity) {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(capacity, Slot{});
        count_ = 0;
        for (const auto& s : old)
            if (s.id != 0) insert(s.id, s.value);
    }

    std::vector<Slot> slots_;
    size_t count_ = 0;
};
