#pragma once
// Number fields for scripts that refuse what is not finite (NaN, infinities)
// with one line naming the field, keeping their value: the path mover, and the
// camera that follows it, would carry such a value on.
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>

#include "lua/lua_class.h"
#include "util/log.h"

namespace map_lua {

inline bool Finite(float v) { return std::isfinite(v); }
inline bool Finite(const glm::vec3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
inline bool Finite(const std::vector<glm::vec3>& list) {
    return std::all_of(list.begin(), list.end(), [](const glm::vec3& v) { return Finite(v); });
}

template <class T, class M>
lua::Class<T>& FiniteField(lua::Class<T>& c, const char* owner, const char* field, M T::*member) {
    using Arg = std::conditional_t<std::is_same_v<M, float>, float, const M&>;
    return c.Property(
        field, [member](const T& self) { return self.*member; },
        [member, owner, field](T& self, Arg value) {
            if (Finite(value)) self.*member = value;
            else
                util::LogError("[{0}] {1}: a value that is not finite is refused; the field keeps its value", owner,
                               field);
        });
}

}  // namespace map_lua
