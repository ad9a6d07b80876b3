#pragma once
// Static operations scripts call to wait, to read enumerations and to talk to
// the host. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "engine/async_operation.h"
#include "engine/task.h"
#include "lua/lua_ref.h"

class XLuaHelper final {
public:
    // What Yieldk waits on: nothing (one frame), scaled or unscaled seconds, the
    // end of the frame, an engine operation, or a frame task run on its own.
    using Wait = std::variant<std::monostate, engine::WaitForSeconds, engine::WaitForSecondsRealtime,
                              engine::WaitForEndOfFrame, std::shared_ptr<engine::AsyncOperation>, engine::Task<>>;

    // Runs a frame task (CoroutineHelper::Run) that waits on y, then calls f.
    static engine::Coroutine Yieldk(Wait y, std::function<void()> f);
    // table[value name] = value for every value of the enumeration, in declaration
    // order; returns the same table. Not an enumeration: one error line, table unchanged.
    static lua::LuaTable TraverseEnumToLuaTable(const lua::TypeRef& enumType, lua::LuaTable table);

    // Appends a handler of the Android back key (Game::onAndroidBackKey).
    static void RegisterOnAndroidBackKey(std::function<void()> callback);
    // The host's operations of the same names, when a host exists.
    static void ShowBootScreen();
    static void CloseBootScreen();
    // The boot screen's progress display, when a boot screen is shown.
    static void UpdateBootingProgress(float percent, const std::string& info);
};
