/*
 * Holds a page of typed options and changes them through text. BuildOptionPage takes the entries
 * from the installed provider; SetValue and Step turn their input into a normalised text, and
 * Apply offers that text to the option's onChange before it is stored. The page belongs to the
 * current Services, while the provider is a static that outlives them. A callback may rebuild the
 * page, so a pointer to an Option holds only until a callback runs.
 */
#include "engine/debug_panel.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/log.h"
#include "engine/services.h"

namespace engine {
namespace {

// The page of the run; the provider belongs to whoever installed it and stays.
struct PanelState {
    std::vector<DebugPanel::Option> options;
};
PanelState& State() { return Services::Current().Get<PanelState>(); }
DebugPanel::Provider& InstalledProvider() {
    static DebugPanel::Provider provider;
    return provider;
}

// The first entry with this category and name wins. The pointer leads into the page's vector and
// dangles once the page is replaced.
DebugPanel::Option* FindMutable(const std::string& category, const std::string& name) {
    for (auto& o : State().options)
        if (o.category == category && o.name == name) return &o;
    return nullptr;
}

bool IsNumber(DebugPanel::Kind kind) {
    return kind == DebugPanel::Kind::Float || kind == DebugPanel::Kind::Double || kind == DebugPanel::Kind::Int;
}

// Spaces and tabs around the number are allowed, but the rest must be consumed whole: "12px" gives
// nullopt, and so does "1.5" when integer is set.
std::optional<double> ParseNumber(const std::string& text, bool integer) {
    size_t begin = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t");
    if (begin == std::string::npos) return std::nullopt;
    const char* first = text.data() + begin;
    const char* last = text.data() + end + 1;
    // std::from_chars accepts a minus sign but no plus, so a leading plus is stepped over here.
    if (*first == '+') ++first;
    double value = 0;
    if (integer) {
        long long i = 0;
        auto [p, ec] = std::from_chars(first, last, i);
        if (ec != std::errc() || p != last) return std::nullopt;
        value = static_cast<double>(i);
    } else {
        auto [p, ec] = std::from_chars(first, last, value);
        // std::from_chars also reads "inf" and "nan", which the finiteness test turns away.
        if (ec != std::errc() || p != last || !std::isfinite(value)) return std::nullopt;
    }
    return value;
}

// Nine significant digits for a float and seventeen for a double are enough to read the same value
// back. An Int comes from KeepInRange already within 32 bits, so the cast cannot overflow.
std::string FormatNumber(double value, DebugPanel::Kind kind) {
    char buf[64];
    if (kind == DebugPanel::Kind::Int) std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
    else std::snprintf(buf, sizeof buf, "%.*g", kind == DebugPanel::Kind::Float ? 9 : 17, value);
    return buf;
}

double KeepInRange(const DebugPanel::Option& o, double value) {
    // Equal or reversed bounds, such as the default 0 and 0, mean no limit. The test also keeps
    // std::clamp from getting reversed bounds, which is undefined behaviour.
    if (o.maxValue > o.minValue) value = std::clamp(value, o.minValue, o.maxValue);
    if (o.kind == DebugPanel::Kind::Int) {
        // Halves round away from zero: an Int at 2 that is stepped up by 0.5 becomes 3.
        value = std::round(value);
        value = std::clamp(value, -2147483648.0, 2147483647.0);
    }
    return value;
}

bool Fail(const std::string& message) {
    Log::Error("[DebugPanel] " + message);
    return false;
}

// The handler may rebuild the page (script code): call a copy, then find the entry again.
bool Apply(const DebugPanel::Option& o, std::string shown) {
    // The reference may point into the page and dangle after onChange, so the key is copied first
    // for the error message and the second lookup.
    const std::string category = o.category, name = o.name;
    if (auto onChange = o.onChange; onChange && !onChange(shown))
        return Fail("the option " + category + "/" + name + " refused '" + shown + "'");
    // An option without onChange accepts every text. If the rebuilt page no longer has the entry,
    // nothing is stored and the change still counts as done.
    if (DebugPanel::Option* now = FindMutable(category, name)) now->value = std::move(shown);
    return true;
}

}  // namespace

void DebugPanel::SetOptionProvider(Provider provider) { InstalledProvider() = std::move(provider); }
bool DebugPanel::HasOptionProvider() { return static_cast<bool>(InstalledProvider()); }

int32_t DebugPanel::BuildOptionPage() {
    auto& s = State();
    // The provider may run script code that rebuilds the page itself: build aside.
    std::vector<Option> page;
    if (InstalledProvider()) page = InstalledProvider()();
    // Swapping in the new page invalidates pointers that Find returned earlier.
    s.options = std::move(page);
    return static_cast<int32_t>(s.options.size());
}

const std::vector<DebugPanel::Option>& DebugPanel::options() { return State().options; }

const DebugPanel::Option* DebugPanel::Find(const std::string& category, const std::string& name) {
    return FindMutable(category, name);
}

bool DebugPanel::SetValue(const std::string& category, const std::string& name, const std::string& text) {
    Option* o = FindMutable(category, name);
    if (!o) return Fail("no option " + category + "/" + name);
    switch (o->kind) {
    case Kind::Function:
        return Fail("the option " + category + "/" + name + " is a button: use Invoke");
    case Kind::String:
        return Apply(*o, text);
    case Kind::Bool: {
        std::string lower = text;
        // The unsigned char parameter matters, because std::tolower is undefined for negative char
        // values.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower != "true" && lower != "false")
            return Fail("the option " + category + "/" + name + " takes true or false, not '" + text + "'");
        return Apply(*o, lower == "true" ? "True" : "False");
    }
    default: {
        auto value = ParseNumber(text, o->kind == Kind::Int);
        if (!value) return Fail("the option " + category + "/" + name + " takes a number, not '" + text + "'");
        // For a Float with the range 0 to 1, the text "1.5" is clamped and passed on as "1".
        return Apply(*o, FormatNumber(KeepInRange(*o, *value), o->kind));
    }
    }
}

bool DebugPanel::Step(const std::string& category, const std::string& name, int32_t steps) {
    Option* o = FindMutable(category, name);
    if (!o) return Fail("no option " + category + "/" + name);
    if (!IsNumber(o->kind)) return Fail("the option " + category + "/" + name + " is not a number");
    // The provider's text need not be a number; if it does not parse, stepping starts from 0.
    // Parsing it as a non-integer lets an Int shown as "2.0" work too.
    const double current = ParseNumber(o->value, false).value_or(0);
    // An increment of 0, the default, counts as 1. With an increment of 0.5, a Float at "3" moved
    // by -2 steps becomes "2".
    const double increment = o->increment != 0 ? o->increment : 1;
    return Apply(*o, FormatNumber(KeepInRange(*o, current + steps * increment), o->kind));
}

bool DebugPanel::Invoke(const std::string& category, const std::string& name) {
    Option* o = FindMutable(category, name);
    if (!o) return Fail("no option " + category + "/" + name);
    if (o->kind != Kind::Function) return Fail("the option " + category + "/" + name + " is not a button");
    // A copy is called, so the function survives if the press rebuilds the page and destroys the
    // option.
    if (auto onChange = o->onChange) onChange(std::string());
    return true;
}

}  // namespace engine
