#pragma once
// Checked numeric conversion of values from outside (scripts, settings files,
// answers of services): the value converted when the target type holds it
// exactly, nullopt otherwise. A float converts to an integer only when it has
// no fractional part and lies within the integer's range (as Lua 5.4's
// math.tointeger decides); NaN never converts. A float target takes any finite
// value within its range (rounded), the infinities and NaN.
//
//   auto n = util::NarrowTo<int32_t>(setting);   // nullopt for 1e30, 2.5, 2^31
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace util {

template <class T, class S>
requires(std::is_arithmetic_v<T>&& std::is_arithmetic_v<S> && !std::is_same_v<T, bool> &&
         !std::is_same_v<S, bool>) std::optional<T> NarrowTo(S value) {
    if constexpr (std::is_floating_point_v<S>) {
        if constexpr (std::is_floating_point_v<T>) {
            if (std::isfinite(value) && std::fabs(static_cast<double>(value)) > std::numeric_limits<T>::max())
                return std::nullopt;
            return static_cast<T>(value);
        } else {
            if (!std::isfinite(value) || value != std::trunc(value)) return std::nullopt;
            // The bounds are powers of two, exact as doubles: 2^digits is one past the top.
            const double past = std::ldexp(1.0, std::numeric_limits<T>::digits);
            const double low = std::is_signed_v<T> ? -past : 0.0;
            const auto v = static_cast<double>(value);
            if (v < low || v >= past) return std::nullopt;
            return static_cast<T>(value);
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(value);
    } else {
        if (!std::in_range<T>(value)) return std::nullopt;
        return static_cast<T>(value);
    }
}

// The range of an integer type as text, for messages ("-2147483648..2147483647").
template <class T>
requires std::is_integral_v<T> std::string RangeText() {
    return std::to_string(std::numeric_limits<T>::min()) + ".." + std::to_string(std::numeric_limits<T>::max());
}

}  // namespace util
