#pragma once
// An open-addressing index from string keys to 32-bit ids for the manifest's large
// maps. The keys are not copied: they live in the records the ids name, and every
// operation takes a function giving the key of an id. This keeps building an index
// of a few hundred thousand paths free of per-key allocations.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class FlatKeyIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    size_t size() const { return size_; }

    void clear() {
        slots_.clear();
        size_ = used_ = 0;
    }

    void reserve(size_t n) {
        if (n * 2 > slots_.size()) Rehash(n);
    }

    // The hash every operation files a key under; callers that hash ahead (to shard
    // keys, or on other threads) pass it to the overloads taking one.
    static uint32_t Hash(std::string_view key) {
        const size_t h = std::hash<std::string_view>{}(key);
        return static_cast<uint32_t>(h ^ (h >> 32));
    }

    template <class KeyOf>
    uint32_t find(std::string_view key, KeyOf&& keyOf) const {
        return find(key, Hash(key), keyOf);
    }
    template <class KeyOf>
    uint32_t find(std::string_view key, uint32_t h, KeyOf&& keyOf) const {
        if (slots_.empty()) return kNone;
        for (size_t i = h & Mask();; i = (i + 1) & Mask()) {
            const Slot& s = slots_[i];
            if (s.id == kEmpty) return kNone;
            if (s.id != kTomb && s.hash == h && keyOf(s.id) == key) return s.id;
        }
    }

    // Stores id (below kNone - 1) under key unless the key is present; returns the id now stored.
    template <class KeyOf>
    uint32_t insert(std::string_view key, uint32_t id, KeyOf&& keyOf) {
        return insert(key, Hash(key), id, keyOf);
    }
    template <class KeyOf>
    uint32_t insert(std::string_view key, uint32_t h, uint32_t id, KeyOf&& keyOf) {
        if ((used_ + 1) * 2 > slots_.size()) Rehash(size_ * 4 < slots_.size() ? size_ + 1 : slots_.size());
        size_t reuse = SIZE_MAX;
        for (size_t i = h & Mask();; i = (i + 1) & Mask()) {
            Slot& s = slots_[i];
            if (s.id == kEmpty) {
                if (reuse == SIZE_MAX) {
                    reuse = i;
                    ++used_;
                }
                slots_[reuse] = {h, id};
                ++size_;
                return id;
            }
            if (s.id == kTomb) {
                if (reuse == SIZE_MAX) reuse = i;
            } else if (s.hash == h && keyOf(s.id) == key) {
                return s.id;
            }
        }
    }

    // Removes key; returns the id it held, or kNone.
    template <class KeyOf>
    uint32_t erase(std::string_view key, KeyOf&& keyOf) {
        if (slots_.empty()) return kNone;
        const uint32_t h = Hash(key);
        for (size_t i = h & Mask();; i = (i + 1) & Mask()) {
            Slot& s = slots_[i];
            if (s.id == kEmpty) return kNone;
            if (s.id != kTomb && s.hash == h && keyOf(s.id) == key) {
                const uint32_t id = s.id;
                s.id = kTomb;
                --size_;
                return id;
            }
        }
    }

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    static constexpr uint32_t kTomb = UINT32_MAX - 1;
    struct Slot {
        uint32_t hash = 0;
        uint32_t id = kEmpty;
    };

    size_t Mask() const { return slots_.size() - 1; }

    // Grows to a power of two at most half full; tombstones are dropped on the way.
    void Rehash(size_t n) {
        size_t capacity = 16;
        while (capacity < n * 2) capacity *= 2;
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(capacity, Slot{});
        used_ = size_;
        for (const Slot& s : old) {
            if (s.id == kEmpty || s.id == kTomb) continue;
            size_t i = s.hash & Mask();
            while (slots_[i].id != kEmpty) i = (i + 1) & Mask();
            slots_[i] = s;
        }
    }

    std::vector<Slot> slots_;
    size_t size_ = 0;  // live keys
    size_t used_ = 0;  // live keys and tombstones
};
