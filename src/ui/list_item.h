#pragma once
// The records of a virtual list: one ListItem per logical entry (scripts keep
// them), and the templates the entries are shown with.
#include <cstdint>
#include <string>

#include "engine/game_object.h"
#include "engine/ref.h"
#include "lua/lua_ref.h"

enum class VirtualListLayoutType : int32_t { Horizontal = 0, Vertical = 1 };

struct PrefabInfo {
    float defaultSize = 0.0f;  // the template's length along the scroll axis
    engine::Ref<engine::GameObject> model;
};

class ListItem {
public:
    engine::Ref<engine::GameObject> gameObject;  // while the entry is visible
    std::string tag;
    std::string prefabName;
    int32_t index = 0;
    float startPos = 0.0f;  // leading edge along the axis (signed)
    float endPos = 0.0f;    // trailing edge
    float size = 0.0f;

    // Exports the named references of the object's ReferGameObjects into
    // `table` and returns it. False (one error line) when the record has no object.
    bool Export(const lua::LuaRef& table) const;
};
