// Slot bookkeeping of the sibling lists.
#include "engine/sibling_list.h"

#include <algorithm>

#include "engine/game_object.h"

namespace engine {

// The slot counts holes too: after five entries with two holes the new slot is 5. `go` must not be
// null or a member of another list, whose slot would be overwritten.
void SiblingList::PushBack(std::shared_ptr<GameObject> go) {
    go->slot_ = static_cast<int32_t>(items_.size());
    items_.push_back(std::move(go));
}

// A slot number alone proves nothing, as it may come from another list; the entry there must be
// this very object.
int32_t SiblingList::SlotOf(const GameObject& go) const {
    const int32_t slot = go.slot_;
    if (slot >= 0 && static_cast<size_t>(slot) < items_.size() && items_[static_cast<size_t>(slot)].get() == &go)
        return slot;
    return -1;
}

bool SiblingList::Remove(const GameObject& go) {
    const int32_t slot = SlotOf(go);
    if (slot < 0) return false;
    auto& entry = items_[static_cast<size_t>(slot)];
    // Done before the reset, which may destroy the object.
    entry->slot_ = -1;
    entry.reset();
    if (static_cast<size_t>(slot) + 1 == items_.size()) {
        items_.pop_back();  // the last member leaves no hole
        // Trailing holes go as well, so the last entry is a member: removing C from [A, hole, C]
        // leaves [A].
        while (holes_ > 0 && !items_.back()) {
            items_.pop_back();
            --holes_;
        }
    } else if (++holes_ > items_.size() / 2) {
        Compact();  // bounded memory; amortized O(1) per removal
    }
    return true;
}

int32_t SiblingList::IndexOf(const GameObject& go) const {
    if (holes_ > 0) Compact();
    return SlotOf(go);
}

bool SiblingList::Move(const GameObject& go, int32_t index) {
    if (holes_ > 0) Compact();
    const int32_t from = SlotOf(go);
    if (from < 0) return false;
    const int32_t to = std::clamp<int32_t>(index, 0, static_cast<int32_t>(items_.size()) - 1);
    const auto first = items_.begin() + std::min(from, to);
    const auto last = items_.begin() + std::max(from, to) + 1;
    // Moving A to 2 in [A, B, C, D] gives [B, C, A, D].
    if (from < to) std::rotate(first, first + 1, last);
    else
        std::rotate(first, last - 1, last);
    Renumber(static_cast<size_t>(std::min(from, to)));
    return true;
}

void SiblingList::Clear() {
    for (auto& go : items_)
        if (go) go->slot_ = -1;
    items_.clear();
    holes_ = 0;
}

void SiblingList::Renumber(size_t from) const {
    // Dereferences each entry, so there must be no holes from `from` on.
    for (size_t i = from; i < items_.size(); ++i) items_[i]->slot_ = static_cast<int32_t>(i);
}

void SiblingList::Compact() const {
    // Members before the first hole keep their slots.
    const auto first = std::find(items_.begin(), items_.end(), nullptr);
    const auto from = static_cast<size_t>(first - items_.begin());
    items_.erase(std::remove(first, items_.end(), nullptr), items_.end());
    holes_ = 0;
    Renumber(from);
}

}  // namespace engine
