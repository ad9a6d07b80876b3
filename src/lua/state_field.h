#pragma once
// A static field scripts read and write whose value a state holds: Ref() is the
// facade that reaches it in the root in force.
//   .StaticProperty("AppID", StateField<&Defines::AppID>::Get, StateField<&Defines::AppID>::Set)
#include <type_traits>

#include "lua/lua_class.h"

template <auto Ref>
struct StateField {
    using V = std::remove_reference_t<decltype(Ref())>;
    using Arg = std::conditional_t<lua::detail::kIsObject<V>, const V&, V>;
    static V& Get() { return Ref(); }
    static void Set(Arg v) { Ref() = v; }
};
