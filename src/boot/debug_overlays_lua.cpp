// The debug overlays as scripts see them: FPSDisplay, SRGameOptions (with
// SRGameOptionsEnum) and the SRGameOptionStruct records it returns.
#include <vector>
#include <variant>

#include "boot/fps_display.h"
#include "boot/sr_game_options.h"
#include "lua/lua_class.h"

namespace lua {

// An option's value as the Lua value of its type; nil for Function entries.
template <>
struct Stack<SRGameOptions::Value> {
    // Each alternative pushes exactly one Lua value, with nil for the empty one, so the stack
    // grows by one whatever the option holds. The `if constexpr` matters: an ordinary `if` would
    // also compile the Stack<std::monostate> branch for the empty alternative.
    static void Push(lua_State* L, const SRGameOptions::Value& v) {
        std::visit(
            [L](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::monostate>) detail::PushNil(L);
                else Stack<T>::Push(L, x);
            },
            v);
    }
    // Read-only for scripts: values come in as value text through AddDebuggerOption.
    static SRGameOptions::Value Get(lua_State*, int, bool& ok) {
        // Reading always fails, whatever Lua value is given, and the returned empty variant only
        // satisfies the signature; callers must look at `ok`.
        ok = false;
        return {};
    }
    // Reports zero for every argument, in line with Get, which accepts none.
    static int Match(lua_State*, int) { return 0; }
};

}  // namespace lua

SALVO_LUA_MODULE(debug_overlays) {
    // The accumulators and settings are bound as fields, but `startRect`, `color` and `_instance`
    // have getters only. GenerateFpsFilePath is static in C++ and bound here as a method, so
    // scripts call it on an instance, which the lambda ignores.
    lua::Class<FPSDisplay>("FPSDisplay")
        .Base<engine::Component>()
        // Rectangles and colours read as sequences: {x, y, width, height}, {r, g, b, a}.
        .Property("startRect",
                  [](const FPSDisplay& f) {
                      // The sequence is a new copy on each read: changing its elements in a script
                      // does not move the display, which takes SetStartRect.
                      return std::vector<float>{f.startRect.x, f.startRect.y, f.startRect.width, f.startRect.height};
                  })
        .Method(
            "SetStartRect",
            [](FPSDisplay& f, float x, float y, float w, float h) {
                // Replaces all four numbers together, so a script that wants to change one must
                // pass the other three as well.
                f.startRect = {x, y, w, h};
            },
            "x, y, width, height")
        .Field("updateColor", &FPSDisplay::updateColor)
        .Field("allowDrag", &FPSDisplay::allowDrag)
        .Field("frequency", &FPSDisplay::frequency)
        .Field("nbDecimal", &FPSDisplay::nbDecimal)
        .Field("accum", &FPSDisplay::accum)
        .Field("frames", &FPSDisplay::frames)
        .Property("color",
                  [](const FPSDisplay& f) {
                      // A copy in r, g, b, a order; with no setter beside it, scripts can read the
                      // colour but not assign it.
                      return std::vector<float>{f.color.r, f.color.g, f.color.b, f.color.a};
                  })
        .Field("sFPS", &FPSDisplay::sFPS)
        .StaticProperty("_instance", [] { return FPSDisplay::instance(); })
        .Method("GenerateFpsFilePath", [](const FPSDisplay&) { return FPSDisplay::GenerateFpsFilePath(); })
        .Method("OpenFpsFile", &FPSDisplay::OpenFpsFile)
        .Method("WriteToFile", &FPSDisplay::WriteToFile, "fps, frameCount")
        .Method("SaveToStringBuilder", &FPSDisplay::SaveToStringBuilder, "fps, frameCount")
        .Method("SwitchWithScene", &FPSDisplay::SwitchWithScene, "sceneName")
        .Method("EndRecord", &FPSDisplay::EndRecord);

    using Type = SRGameOptions::SRGameOptionsEnum;
    // Used through static functions alone. The enum tells AddDebuggerOption which type the option
    // has, as the value itself is handed over as text. The script name initAddFunctions starts
    // with a small letter, unlike the C++ method.
    lua::Class<SRGameOptions>("SRGameOptions")
        .Static("initAddFunctions", &SRGameOptions::InitAddFunctions, "initFunc")
        .Static("AddDebuggerOption", &SRGameOptions::AddDebuggerOption,
                "optionEnum, category, name, valueText, callback, minValue, maxValue, increment")
        .Static("GetSRGameOptionList", [] { return SRGameOptions::GetSRGameOptionList(); })
        .Static("ClearSRGameOptionList", &SRGameOptions::ClearSRGameOptionList)
        .Static("Clear", &SRGameOptions::Clear)
        .Enum<Type>("SRGameOptionsEnum", {{"Float", Type::Float},
                                          {"Double", Type::Double},
                                          {"Int", Type::Int},
                                          {"String", Type::String},
                                          {"Bool", Type::Bool},
                                          {"Function", Type::Function}});

    // `value` is a getter without a setter and returns a copy of the variant, which the Stack
    // specialisation above turns into a number, string, boolean or nil. That specialisation has to
    // stay ahead of this binding, because C++ requires it to be declared before the first use that
    // would instantiate the general template.
    lua::Class<SRGameOptionStruct>("SRGameOptionStruct")
        .Field("category", &SRGameOptionStruct::category)
        .Field("name", &SRGameOptionStruct::name)
        .Property("value", [](const SRGameOptionStruct& o) { return o.value; })
        .Field("minValue", &SRGameOptionStruct::minValue)
        .Field("maxValue", &SRGameOptionStruct::maxValue)
        .Field("increment", &SRGameOptionStruct::increment)
        .Field("typeEnum", &SRGameOptionStruct::typeEnum)
        .Field("callback", &SRGameOptionStruct::callback);
}
