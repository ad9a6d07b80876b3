#pragma once
// The ordered children of an object, or the roots of a scene. Each member knows
// its slot, so removing one is O(1): the slot becomes a hole, and the holes are
// closed (in order) before anything reads the list, or once they outnumber the
// members. Readers therefore see exactly the order an erase would have left.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class GameObject;

class SiblingList {
public:
    using Items = std::vector<std::shared_ptr<GameObject>>;

    SiblingList() = default;
    SiblingList(const SiblingList&) = delete;
    SiblingList& operator=(const SiblingList&) = delete;

    // The members in order, without holes.
    const Items& items() const {
        if (holes_ > 0) Compact();
        return items_;
    }
    size_t size() const { return items_.size() - holes_; }
    bool empty() const { return size() == 0; }
    const std::shared_ptr<GameObject>& operator[](size_t i) const { return items()[i]; }
    Items::const_iterator begin() const { return items().begin(); }
    Items::const_iterator end() const { return items().end(); }

    void PushBack(std::shared_ptr<GameObject> go);
    // False when `go` is not a member. The caller keeps `go` alive if it needs it.
    bool Remove(const GameObject& go);
    // Position of a member among the others, or -1.
    int32_t IndexOf(const GameObject& go) const;
    // Moves a member to `index` (clamped to the list); false when not a member.
    bool Move(const GameObject& go, int32_t index);
    void Clear();

private:
    // Slot of `go` in items_ when it is a member here, else -1.
    int32_t SlotOf(const GameObject& go) const;
    void Renumber(size_t from) const;
    void Compact() const;

    // Compaction rewrites the slots of the members, which reading must allow.
    mutable Items items_;
    mutable size_t holes_ = 0;
};

}  // namespace engine
