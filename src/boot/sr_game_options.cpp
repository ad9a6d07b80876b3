/*
 * Keeps typed option entries and their Lua callbacks in the state of the current run and turns
 * them into debug panel entries on request. When the panel asks, PanelOptions has the list emptied
 * and the scripts' init function run, whose AddDebuggerOption calls fill it again, then builds one
 * panel entry from each option. A change comes back as text: it is converted by the option's type,
 * stored in the matching entry and handed to the callback.
 */
#include "boot/sr_game_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "core/glog.h"
#include "core/run.h"
#include "util/log.h"

namespace {

using Type = SRGameOptions::SRGameOptionsEnum;

// The run holds the options: their callbacks are functions of its environment.
struct OptionsState {
    std::vector<SRGameOptionStruct> options;
    lua::LuaFunction initFunc;
};

OptionsState& State() { return core::Run().Get<OptionsState>(); }

const char* TypeName(Type type) {
    switch (type) {
    case Type::Float: return "Float";
    case Type::Double: return "Double";
    case Type::Int: return "Int";
    case Type::String: return "String";
    case Type::Bool: return "Bool";
    case Type::Function: return "Function";
    }
    return "?";
}

// Being noreturn, it lets ParseBool end in a call to it without a return value.
[[noreturn]] void Reject(Type type, const std::string& text) {
    throw std::invalid_argument("[SRGameOptions] '" + text + "' is not a " + TypeName(type) + " value");
}

// Leading and trailing white space is allowed, a leading '+' too.
template <class T>
T ParseNumber(Type type, const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) Reject(type, text);
    const size_t end = text.find_last_not_of(" \t\r\n") + 1;
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    // std::from_chars does not accept a leading '+', so it is skipped: " +12 " gives 12. A lone
    // "+" and "+-5" keep theirs and are rejected below.
    if (*first == '+' && last - first > 1 && first[1] != '-') ++first;
    T value{};
    auto [p, ec] = std::from_chars(first, last, value);
    // The whole text must be used up: as an Int, "12abc" and "1.5" stop early and fail. Numbers
    // out of range, such as 3000000000 for an Int, set ec.
    if (ec != std::errc() || p != last) Reject(type, text);
    return value;
}

bool ParseBool(const std::string& text) {
    std::string lower = text;
    // Taken as unsigned char, because std::tolower is undefined for negative values other than
    // EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "true") return true;
    if (lower == "false") return false;
    Reject(Type::Bool, text);
}

template <class T>
std::string Shortest(T value) {
    char buf[64];
    // Without a format or precision, to_chars writes the shortest text that reads back as the same
    // value: 0.1f becomes "0.1", not a long expansion.
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, p) : std::string();
}

engine::DebugPanel::Option ToPanel(const SRGameOptionStruct& o) {
    engine::DebugPanel::Option p;
    p.category = o.category;
    p.name = o.name;
    // The cast relies on both enums using the same numbers; a change to one must be made in the
    // other.
    p.kind = static_cast<engine::DebugPanel::Kind>(o.typeEnum);
    p.value = SRGameOptions::ToText(o.value);
    p.minValue = o.minValue;
    p.maxValue = o.maxValue;
    p.increment = o.increment;
    // Captures copies, not a reference to the entry: the list is emptied and refilled at each
    // request, so the entry may be gone when the player changes it.
    p.onChange = [category = o.category, name = o.name, type = o.typeEnum,
                  callback = o.callback](const std::string& text) {
        SRGameOptions::Value value;
        // Function entries carry no value, so their text is ignored and only the callback runs.
        if (type != Type::Function) {
            try {
                value = SRGameOptions::Convert(type, text);
            } catch (const std::invalid_argument& e) {
                util::LogError("{0}", e.what());
                // Text that does not convert changes nothing: no value is stored and no callback
                // runs.
                return false;
            }
            // The entry is looked up again by category and name; entries sharing both all take the
            // new value.
            for (auto& kept : State().options)
                if (kept.category == category && kept.name == name) kept.value = value;
        }
        // A failing callback is logged by the Lua call; the change itself stands.
        if (!callback.IsFunction()) return true;
        // Convert returned the alternative that belongs to this type, so the std::get calls match
        // it.
        switch (type) {
        case Type::Function: callback.Call<void>(); break;
        case Type::Float: callback.Call<void>(std::get<float>(value)); break;
        case Type::Double: callback.Call<void>(std::get<double>(value)); break;
        case Type::Int: callback.Call<void>(std::get<int32_t>(value)); break;
        case Type::Bool: callback.Call<void>(std::get<bool>(value)); break;
        case Type::String: callback.Call<void>(std::get<std::string>(value)); break;
        }
        return true;
    };
    return p;
}

}  // namespace

namespace boot {
// The panel calls PanelOptions itself, so each page it builds runs the init function afresh.
void RegisterSrGameOptions() { engine::DebugPanel::SetOptionProvider(&SRGameOptions::PanelOptions); }
}  // namespace boot

void SRGameOptions::InitAddFunctions(lua::LuaFunction initFunc) { State().initFunc = std::move(initFunc); }

SRGameOptions::Value SRGameOptions::Convert(SRGameOptionsEnum type, const std::string& text) {
    switch (type) {
    case Type::Float: {
        const float v = ParseNumber<float>(type, text);
        // std::from_chars reads "inf" and "nan" as numbers; they are refused here.
        if (!std::isfinite(v)) Reject(type, text);
        return v;
    }
    case Type::Double: {
        const double v = ParseNumber<double>(type, text);
        if (!std::isfinite(v)) Reject(type, text);
        return v;
    }
    case Type::Int: return ParseNumber<int32_t>(type, text);
    case Type::Bool: return ParseBool(text);
    case Type::String: return text;
    case Type::Function: return std::monostate{};
    }
    // Reached only by a number outside the enum, for example 9 cast to it.
    throw std::invalid_argument("[SRGameOptions] unknown option type " + std::to_string(static_cast<int32_t>(type)));
}

std::string SRGameOptions::ToText(const Value& value) {
    struct {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(float v) const { return Shortest(v); }
        std::string operator()(double v) const { return Shortest(v); }
        std::string operator()(int32_t v) const { return std::to_string(v); }
        std::string operator()(const std::string& v) const { return v; }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
    } text;
    return std::visit(text, value);
}

void SRGameOptions::AddDebuggerOption(SRGameOptionsEnum optionEnum, const std::string& category, const std::string& name,
                                      const std::string& valueText, lua::LuaFunction callback, double minValue,
                                      double maxValue, double increment) {
    SRGameOptionStruct o;
    o.category = category;
    o.name = name;
    o.value = Convert(optionEnum, valueText);  // throws before anything is added
    o.minValue = minValue;
    o.maxValue = maxValue;
    o.increment = increment;
    o.typeEnum = optionEnum;
    o.callback = std::move(callback);
    State().options.push_back(std::move(o));
}

const std::vector<SRGameOptionStruct>& SRGameOptions::GetSRGameOptionList() {
    auto& s = State();
    // Emptied first, or each request would add the same entries again. Without an init function
    // the list therefore comes back empty, even if entries had been added directly.
    s.options.clear();
    // A copy: the init function may replace itself while it runs.
    if (lua::LuaFunction init = s.initFunc; init.IsFunction()) init.Call<void>();
    // This is the live list, not a copy: the next request or clear empties it under the caller.
    return s.options;
}

void SRGameOptions::ClearSRGameOptionList() { State().options.clear(); }

void SRGameOptions::Clear() {
    State().initFunc.Reset();
    State().options.clear();
}

const std::vector<SRGameOptionStruct>& SRGameOptions::options() { return State().options; }
bool SRGameOptions::hasInitFunc() { return State().initFunc.IsFunction(); }

std::vector<engine::DebugPanel::Option> SRGameOptions::PanelOptions() {
    std::vector<engine::DebugPanel::Option> page;
    for (const auto& o : GetSRGameOptionList()) page.push_back(ToPanel(o));
    return page;
}
