#pragma once
// The option page of the in-game debug panel, filled by the scripts: they hand
// in an init function that adds typed entries, each with a Lua callback that
// runs when the player changes the entry. The panel (engine::DebugPanel) asks
// for the entries whenever it builds its page. Main thread only.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/debug_panel.h"
#include "lua/lua_ref.h"

struct SRGameOptionStruct;

class SRGameOptions final {
public:
    enum class SRGameOptionsEnum : int32_t { Float = 0, Double = 1, Int = 2, String = 3, Bool = 4, Function = 5 };
    // Nothing for Function entries.
    using Value = std::variant<std::monostate, float, double, int32_t, std::string, bool>;

    static void InitAddFunctions(lua::LuaFunction initFunc);
    // Appends one entry, its value converted from the text by its type.
    // Throws std::invalid_argument when the text does not convert (the calling script sees the error).
    static void AddDebuggerOption(SRGameOptionsEnum optionEnum, const std::string& category, const std::string& name,
                                  const std::string& valueText, lua::LuaFunction callback, double minValue,
                                  double maxValue, double increment);
    // Empties the list, runs the init function (when set) to fill it anew, returns it.
    static const std::vector<SRGameOptionStruct>& GetSRGameOptionList();
    static void ClearSRGameOptionList();
    // Releases the init function and empties the list (the host's cleanup, restart).
    static void Clear();
    static const std::vector<SRGameOptionStruct>& options();
    static bool hasInitFunc();

    // The value text converted as AddDebuggerOption does; throws std::invalid_argument.
    static Value Convert(SRGameOptionsEnum type, const std::string& text);
    // How the panel shows a value: "True"/"False", numbers shortest, text as it is.
    static std::string ToText(const Value& value);

    // The debug panel's page: one panel entry per option, whose change stores the
    // converted value and calls the option's callback with it.
    static std::vector<engine::DebugPanel::Option> PanelOptions();
};

struct SRGameOptionStruct {
    std::string category;
    std::string name;
    SRGameOptions::Value value;
    double minValue = 0;
    double maxValue = 0;
    double increment = 0;
    SRGameOptions::SRGameOptionsEnum typeEnum = SRGameOptions::SRGameOptionsEnum::String;
    lua::LuaFunction callback;
};
