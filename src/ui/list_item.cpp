/*
 * Hands a visible entry's references to a script table; an object without ReferGameObjects still
 * succeeds and adds nothing.
 */
#include "ui/list_item.h"

#include "core/glog.h"
#include "scripting/refer_game_objects.h"

bool ListItem::Export(const lua::LuaRef& table) const {
    engine::GameObject* go = gameObject.get();
    if (!go) {
        GLog::LogError("[ListItem] Export: the record {0} has no object", index);
        return false;
    }
    if (auto* refs = go->GetComponent<ReferGameObjects>()) refs->ExportToLuaTable(table);
    return true;
}
