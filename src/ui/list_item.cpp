/*
 * Passes the references of an entry's current object on to a Lua table.
 */
#include "ui/list_item.h"

#include "scripting/refer_game_objects.h"
#include "util/log.h"

bool ListItem::Export(const lua::LuaRef& table) const {
    engine::GameObject* go = gameObject.get();
    if (!go) {
        util::LogError("[ListItem] Export: the record {0} has no object", index);
        return false;
    }
    // An object without ReferGameObjects still counts as success and leaves the table as it was.
    if (auto* refs = go->GetComponent<ReferGameObjects>()) refs->ExportToLuaTable(table);
    return true;
}
