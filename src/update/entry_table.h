#pragma once
// Entries of one kind by name, enumerated in insertion order. A removed entry's
// slot is reused by the next insertion (latest freed first), so an entry that is
// removed and re-added during an update keeps its place in the saved manifest.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct TransparentStringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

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
        Iterator& operator++() { ++i_; Skip(); return *this; }
        Iterator operator++(int) { Iterator old = *this; ++*this; return old; }
        bool operator==(const Iterator& o) const { return i_ == o.i_; }

    private:
        void Skip() { while (i_ < slots_->size() && !(*slots_)[i_]) ++i_; }
        const std::vector<Ptr>* slots_ = nullptr;
        size_t i_ = 0;
    };

    Iterator begin() const { return Iterator(&slots_, 0); }
    Iterator end() const { return Iterator(&slots_, slots_.size()); }
    size_t size() const { return index_.size(); }
    bool empty() const { return index_.empty(); }

    void reserve(size_t n) {
        slots_.reserve(n);
        index_.reserve(n);
    }

    // False (and `entry` left untouched) when the name is taken: the first entry stays.
    bool insert(Ptr&& entry) {
        uint32_t slot = free_.empty() ? static_cast<uint32_t>(slots_.size()) : free_.back();
        auto [it, added] = index_.try_emplace(entry->name, slot);
        if (!added) return false;
        if (free_.empty()) slots_.push_back(std::move(entry));
        else {
            free_.pop_back();
            slots_[slot] = std::move(entry);
        }
        return true;
    }

    bool erase(std::string_view name) {
        auto it = index_.find(name);
        if (it == index_.end()) return false;
        slots_[it->second].reset();
        free_.push_back(it->second);
        index_.erase(it);
        return true;
    }

    Ptr find(std::string_view name) const {
        auto it = index_.find(name);
        return it == index_.end() ? nullptr : slots_[it->second];
    }

    void clear() {
        slots_.clear();
        free_.clear();
        index_.clear();
    }

    std::vector<Ptr> ToVector() const { return std::vector<Ptr>(begin(), end()); }

private:
    std::vector<Ptr> slots_;
    std::vector<uint32_t> free_;
    std::unordered_map<std::string, uint32_t, TransparentStringHash, std::equal_to<>> index_;
};
