/*
 * Runs the index against std::map with random keys, comparing the result of each operation and the
 * size after it. The index is given ids and a callback that turns an id back into its key, so the
 * test owns the key strings. The seed is fixed, which makes a failing step repeatable.
 */
#include "manifest/flat_key_index.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace {

// Random inserts and erases over a small key space (so tombstones pile up and
// slots are reused) must agree with std::map at every step.
TEST(FlatKeyIndex, AgreesWithAMapThroughInsertsErasesAndGrowth) {
    std::vector<std::string> keys;  // id -> key, ids never reused
    FlatKeyIndex index;
    std::map<std::string, uint32_t> reference;
    // Erased ids may still be asked for, so keys only grows and keeps every string at its id.
    auto keyOf = [&](uint32_t id) -> std::string_view { return keys[id]; };
    std::mt19937 rng(7);
    for (int step = 0; step < 20000; ++step) {
        const std::string key = "k" + std::to_string(rng() % 700);
        switch (rng() % 3) {
            case 0:
            case 1: {
                const uint32_t id = static_cast<uint32_t>(keys.size());
                keys.push_back(key);
                // Inserting a key that is already present keeps and returns the old id, as
                // try_emplace does; the new id then goes unused.
                const uint32_t stored = index.insert(key, id, keyOf);
                auto [it, added] = reference.try_emplace(key, id);
                ASSERT_EQ(it->second, stored) << step;
                break;
            }
            default: {
                auto it = reference.find(key);
                const uint32_t removed = index.erase(key, keyOf);
                ASSERT_EQ(it == reference.end() ? FlatKeyIndex::kNone : it->second, removed) << step;
                if (it != reference.end()) reference.erase(it);
            }
        }
        ASSERT_EQ(reference.size(), index.size());
        const std::string probe = "k" + std::to_string(rng() % 700);
        auto it = reference.find(probe);
        ASSERT_EQ(it == reference.end() ? FlatKeyIndex::kNone : it->second, index.find(probe, keyOf)) << step;
    }
    // Growing the table on request must keep the surviving entries findable.
    index.reserve(5000);
    for (const auto& [key, id] : reference) ASSERT_EQ(id, index.find(key, keyOf));
    index.clear();
    EXPECT_EQ(FlatKeyIndex::kNone, index.find(reference.begin()->first, keyOf));
}

}  // namespace
