#pragma once
// Entries of one kind by name, enumerated in insertion order. A removed entry's
// slot is reused by the next insertion (latest freed first), so an entry that is
// removed and re-added during an update keeps its place in the saved manifest.
// The index keys are the entries' own names: an entry's name must not change
// while it is in the table.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "manifest/flat_key_index.h"

template <class T>
class EntryTable {
public:
    using Ptr = std::shared_ptr<T>;

    class Iterator {
    public:
        using value_type = Ptr;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(const std::vector<Ptr>* slots, size_t i) : slots_(slots), i_(i) { Skip(); }
        const Ptr& operator*() const { return (*slots_)[i_]; }
        Iterator& operator++() {
            ++i_;
            Skip();
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const Iterator& o) const { return i_ == o.i_; }

    private:
        void Skip() {
            while (i_ < slots_->size() && !(*slots_)[i_]) ++i_;
        }
        const std::vector<Ptr>* slots_ = nullptr;
        size_t i_ = 0;
    };

    Iterator begin() const { return Iterator(&slots_, 0); }
    Iterator end() const { return Iterator(&slots_, slots_.size()); }
    size_t size() const { return index_.size(); }
    bool empty() const { return index_.size() == 0; }

    void reserve(size_t n) {
        slots_.reserve(n);
        index_.reserve(n);
    }

    // False (and `entry` left untouched) when the name is taken: the first entry stays.
    bool insert(Ptr&& entry) {
        const uint32_t hash = FlatKeyIndex::Hash(entry->name);
        return insert(std::move(entry), hash);
    }
    // The same with the name's FlatKeyIndex::Hash computed beforehand.
    bool insert(Ptr&& entry, uint32_t hash) {
        const bool fresh = free_.empty();
        const uint32_t slot = fresh ? static_cast<uint32_t>(slots_.size()) : free_.back();
        if (fresh) slots_.emplace_back();
        slots_[slot] = std::move(entry);
        if (index_.insert(slots_[slot]->name, hash, slot, KeyOf()) != slot) {
            entry = std::move(slots_[slot]);
            if (fresh) slots_.pop_back();
            return false;
        }
        if (!fresh) free_.pop_back();
        return true;
    }

    // The removed entry, or null when there is none of that name.
    Ptr erase(std::string_view name) {
        const uint32_t slot = index_.erase(name, KeyOf());
        if (slot == FlatKeyIndex::kNone) return nullptr;
        free_.push_back(slot);
        return std::move(slots_[slot]);
    }

    Ptr find(std::string_view name) const {
        const uint32_t slot = index_.find(name, KeyOf());
        return slot == FlatKeyIndex::kNone ? nullptr : slots_[slot];
    }

    void clear() {
        index_.clear();
        slots_.clear();
        free_.clear();
    }

    std::vector<Ptr> ToVector() const { return std::vector<Ptr>(begin(), end()); }

private:
    auto KeyOf() const {
        return [this](uint32_t slot) -> std::string_view { return slots_[slot]->name; };
    }

    std::vector<Ptr> slots_;
    std::vector<uint32_t> free_;
    FlatKeyIndex index_;
};
