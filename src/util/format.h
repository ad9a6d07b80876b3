#pragma once
// Composite formatting: "{0}", "{1,-8}", "{0:0.00}", "{{" and "}}".
// Numbers follow the invariant "en-US" conventions whatever the C locale is.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

// Names enumeration values in formatted text: the name of value in type's
// enumeration, or null for a plain number. Set once by the layer that registers the
// names scripts see (the Lua binding), so logs and scripts agree.
using EnumNamer = const std::string* (*)(std::type_index type, std::int64_t value);
void SetEnumNamer(EnumNamer namer);

class FormatArg {
public:
    using Value = std::variant<std::int64_t, std::uint64_t, double, float, bool, std::string>;

    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
    FormatArg(T v) : value_(FromIntegral(v)) {}  // NOLINT(google-explicit-constructor)
    // An enumeration value formats as its name ("Google"), a value without one as its number.
    template <class T>
        requires std::is_enum_v<T>
    FormatArg(T v) : FormatArg(static_cast<std::underlying_type_t<T>>(v)) {  // NOLINT
        if (const std::string* name = EnumName(typeid(T), static_cast<std::int64_t>(v))) value_ = *name;
    }
    FormatArg(double v) : value_(v) {}                                      // NOLINT
    FormatArg(float v) : value_(v) {}                                       // NOLINT
    FormatArg(bool v) : value_(v) {}                                        // NOLINT
    FormatArg(char c) : value_(std::string(1, c)) {}                        // NOLINT
    FormatArg(const char* s) : value_(std::string(s ? s : "")) {}           // NOLINT
    FormatArg(std::string_view s) : value_(std::string(s)) {}               // NOLINT
    FormatArg(const std::string& s) : value_(s) {}                          // NOLINT
    FormatArg(const std::optional<std::string>& s) : value_(s.value_or("")) {}  // NOLINT

    const Value& value() const { return value_; }

    // The argument rendered with an optional format specifier ("0.00", "F2", "X8"...).
    std::string Render(std::string_view specifier) const;

private:
    static const std::string* EnumName(std::type_index type, std::int64_t value);
    template <class T>
    static Value FromIntegral(T v) {
        if constexpr (std::is_signed_v<T>) return Value(std::in_place_index<0>, static_cast<std::int64_t>(v));
        else return Value(std::in_place_index<1>, static_cast<std::uint64_t>(v));
    }

    Value value_;
};

// Formats with arguments given as a list; a malformed item is copied as it stands.
std::string FormatList(std::string_view format, const std::vector<FormatArg>& args);

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
    return FormatList(format, std::vector<FormatArg>{FormatArg(args)...});
}
