// The engine's debug panel for scripts and tools: build the option page, read
// and change its entries by category and name.
#include <optional>
#include <string>
#include <vector>

#include "engine/debug_panel.h"
#include "lua/lua_class.h"

SALVO_LUA_MODULE(debug_panel) {
    using engine::DebugPanel;
    using S = const std::string&;
    lua::Class<DebugPanel>("DebugPanel")
        .Static("BuildOptionPage", &DebugPanel::BuildOptionPage)
        // "category/name" of every entry, in page order.
        .Static("GetOptionNames",
                [] {
                    std::vector<std::string> names;
                    for (const auto& o : DebugPanel::options()) names.push_back(o.category + "/" + o.name);
                    return names;
                })
        .Static(
            "GetValue",
            [](S category, S name) -> std::optional<std::string> {
                const DebugPanel::Option* o = DebugPanel::Find(category, name);
                if (!o) return std::nullopt;
                return o->value;
            },
            "category, name")
        .Static("SetValue", &DebugPanel::SetValue, "category, name, text")
        .Static("Step", &DebugPanel::Step, "category, name, steps")
        .Static("Invoke", &DebugPanel::Invoke, "category, name");
}
