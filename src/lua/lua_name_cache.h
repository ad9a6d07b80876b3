#pragma once
// Interned Lua strings for the names C++ looks up again and again (the functions it calls
// on tables every frame). Pushing a name through lua_pushlstring hashes and interns it on
// every call; a hit here is a compare of a few words and one registry read.
// Internal to the binding runtime; one per environment.
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

struct lua_State;

namespace lua::detail {

class NameCache {
public:
    // Pushes the Lua string equal to name.
    void Push(lua_State* L, std::string_view name) {
        int ref = Find(name);
        if (ref >= 0) PushRef(L, ref);
        else Intern(L, name);
    }
    // Forgets every slot (their registry references die with the state).
    void Clear() { slots_ = {}; }

private:
    // Longer strings are not interned by Lua (LUAI_MAXSHORTLEN): nothing to gain.
    static constexpr std::size_t kMaxCached = 40;

    struct Slot {
        std::uint64_t head = 0;  // first and last 8 bytes (fewer for short names): together
        std::uint64_t tail = 0;  // they are the whole name up to 16 bytes
        std::uint32_t size = 0;
        int ref = -1;                // registry slot holding the string; -1 while unused
        const char* text = nullptr;  // the Lua string's bytes, alive while ref holds it
    };

    static void Load(std::string_view s, std::uint64_t& head, std::uint64_t& tail) {
        const char* p = s.data();
        std::size_t n = s.size();
        head = tail = 0;
        if (n >= 8) {
            std::memcpy(&head, p, 8);
            std::memcpy(&tail, p + n - 8, 8);
        } else if (n >= 4) {
            std::uint32_t a = 0, b = 0;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, p + n - 4, 4);
            head = a;
            tail = b;
        } else if (n > 0) {
            head = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) << 8 |
                   static_cast<unsigned char>(p[n - 1]) << 16;
        }
    }
    static std::size_t SlotOf(std::uint64_t head, std::uint64_t tail, std::size_t size) {
        return static_cast<std::size_t>(((head ^ (tail >> 7) ^ (tail << 13) ^ size) * 0x9E3779B97F4A7C15ull) >> 58);
    }

    // The registry reference of name's string, or -1 when it is not cached.
    int Find(std::string_view name) const {
        if (name.size() > kMaxCached) return -1;
        std::uint64_t head, tail;
        Load(name, head, tail);
        const Slot& slot = slots_[SlotOf(head, tail, name.size())];
        if (slot.ref < 0 || slot.size != name.size() || slot.head != head || slot.tail != tail) return -1;
        if (name.size() > 16 && std::memcmp(slot.text, name.data(), name.size()) != 0) return -1;
        return slot.ref;
    }
    static void PushRef(lua_State* L, int ref);
    // Pushes the string and, when it is short, keeps it in its slot.
    void Intern(lua_State* L, std::string_view name);

    std::array<Slot, 64> slots_{};
};

}  // namespace lua::detail
