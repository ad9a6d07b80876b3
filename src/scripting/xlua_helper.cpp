/*
 * Runs waits followed by a callback, copies enumerations into Lua tables and passes boot screen
 * and back key calls on to GameHost. Yieldk hands its wait and callback to yieldReturn, which
 * picks what to await by the type the variant holds.
 */
#include "scripting/xlua_helper.h"

#include "core/coroutine_helper.h"
#include "core/game_host.h"
#include "lua/lua_class.h"
#include "util/log.h"

namespace {

// The frame task behind Yieldk: the wait, then the callback.
engine::Task<> yieldReturn(XLuaHelper::Wait y, std::function<void()> f) {
    if (auto* task = std::get_if<engine::Task<>>(&y)) {
        engine::Coroutine nested = CoroutineHelper::Run(std::move(*task));
        co_await nested;
    } else if (auto* seconds = std::get_if<engine::WaitForSeconds>(&y)) {
        co_await engine::WaitForSeconds(seconds->seconds);
    } else if (auto* realtime = std::get_if<engine::WaitForSecondsRealtime>(&y)) {
        co_await engine::WaitForSecondsRealtime(realtime->seconds);
    } else if (std::holds_alternative<engine::WaitForEndOfFrame>(y)) {
        co_await engine::WaitForEndOfFrame{};
    } else if (auto* op = std::get_if<std::shared_ptr<engine::AsyncOperation>>(&y); op && *op) {
        co_await *op;
    } else {
        // Reached by monostate, and also by a null operation, which fails the test above.
        co_await engine::NextFrame{};
    }
    if (f) f();
}

}  // namespace

engine::Coroutine XLuaHelper::Yieldk(Wait y, std::function<void()> f) {
    // Both are moved into by-value parameters, so the coroutine owns them after Yieldk has
    // returned.
    return CoroutineHelper::Run(yieldReturn(std::move(y), std::move(f)));
}

lua::LuaTable XLuaHelper::TraverseEnumToLuaTable(const lua::TypeRef& enumType, lua::LuaTable table) {
    if (!enumType.enumeration) {
        util::LogError("[XLuaHelper] TraveEnumToLuaTable: not an enumeration");
        return table;
    }
    for (const auto& [name, value] : enumType.enumeration->values) table.Set(name, value);
    return table;
}

void XLuaHelper::RegisterOnAndroidBackKey(std::function<void()> callback) {
    // An empty callback is dropped here, so the handler list never gets one from scripts.
    if (callback) GameHost::onAndroidBackKey().Add(std::move(callback));
}

void XLuaHelper::ShowBootScreen() {
    GameHost::ShowBootScreen();
}

void XLuaHelper::CloseBootScreen() {
    GameHost::CloseBootScreen();
}

void XLuaHelper::UpdateBootingProgress(float percent, const std::string& info) {
    GameHost::UpdateBootingProgress(percent, info);
}
