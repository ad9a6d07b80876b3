// XLuaHelper, the waits scripts hand to Yieldk, LuaTableDelegate and
// LuaBigFileBufferAsset as scripts see them.
#include "core/glog.h"
#include "core/lua/async_handle.h"
#include "core/lua/lua_frame_task.h"
#include "lua/lua_class.h"
#include "scripting/lua_big_file_buffer_asset.h"
#include "scripting/lua_file_picker.h"
#include "scripting/lua_table_delegate.h"
#include "scripting/xlua_helper.h"
#include "util/log.h"

namespace {

using Callback = std::function<void()>;

// Nil waits one frame; a Lua coroutine (or function) runs as its own frame task, waited
// to its end; a value Yieldk cannot wait on is reported and waits one frame too.
void YieldOther(const lua::LuaRef& y, Callback f) {
    if (lua_task::IsLuaTask(y)) {
        XLuaHelper::Yieldk(lua_task::Run(y), std::move(f));
        return;
    }
    if (!y.IsNil()) util::LogError("[XLuaHelper] Yieldk cannot wait on this value; waiting one frame");
    XLuaHelper::Yieldk(std::monostate{}, std::move(f));
}

// A handle of asynchronous work (a load, a download, a Lua frame task): waits until it is done.
engine::Task<> UntilDone(AsyncHandlePtr h) {
    // A named awaiter: GCC 12 destroys a capturing lambda temporary of a co_await
    // expression twice, which would drop a reference to the handle it does not own.
    engine::WaitUntil done([h] { return h->done(); });
    co_await done;
}

}  // namespace

SALVO_LUA_MODULE(xlua_helper) {
    lua::Class<engine::WaitForSeconds>("WaitForSeconds").Constructor<float>("seconds");
    lua::Class<engine::WaitForSecondsRealtime>("WaitForSecondsRealtime").Constructor<float>("seconds");
    lua::Class<engine::WaitForEndOfFrame>("WaitForEndOfFrame").Constructor<>();

    lua::Class<XLuaHelper>("XLuaHelper")
        // Nil and other values first: a typed wait still wins its own overload by the exact type.
        .Static("Yieldk", &YieldOther, "y, f",
                "y: what to wait for: nil one frame, or a wait, a handle or an operation; f: called when it is over")
        .Static(
            "Yieldk", [](const engine::WaitForSeconds& y, Callback f) { XLuaHelper::Yieldk(y, std::move(f)); }, "y, f")
        .Static(
            "Yieldk", [](const engine::WaitForSecondsRealtime& y, Callback f) { XLuaHelper::Yieldk(y, std::move(f)); },
            "y, f")
        .Static(
            "Yieldk", [](const engine::WaitForEndOfFrame& y, Callback f) { XLuaHelper::Yieldk(y, std::move(f)); },
            "y, f")
        .Static(
            "Yieldk", [](AsyncHandlePtr y, Callback f) { XLuaHelper::Yieldk(UntilDone(std::move(y)), std::move(f)); },
            "y, f")
        .Static(
            "Yieldk",
            [](std::shared_ptr<engine::AsyncOperation> y, Callback f) {
                XLuaHelper::Yieldk(std::move(y), std::move(f));
            },
            "y, f")
        .Static("TraveEnumToLuaTable", &XLuaHelper::TraverseEnumToLuaTable, "enumType, table")
        .Static("RegistOnAndroidBackKey", &XLuaHelper::RegisterOnAndroidBackKey, "callback")
        .Static("ShowBootScreen", &XLuaHelper::ShowBootScreen)
        .Static("CloseBootScreen", &XLuaHelper::CloseBootScreen)
        .Static("UpdateBootingProgress", &XLuaHelper::UpdateBootingProgress, "percent, info");

    using lua::LuaRef;
    lua::Class<LuaTableDelegate>("LuaTableDelegate")
        .Constructor<>()
        .Method(
            "Bind", [](LuaTableDelegate& d, const LuaRef& t) { d.Bind(lua::LuaTable(t)); }, "table")
        .Method("HasFunc", &LuaTableDelegate::HasFunc, "funName")
        .Method(
            "Action", [](LuaTableDelegate& d, const std::string& n) { d.Action(n); }, "funName")
        .Method(
            "Action", [](LuaTableDelegate& d, const std::string& n, const LuaRef& a) { d.Action(n, a); }, "funName, t1")
        .Method(
            "Action",
            [](LuaTableDelegate& d, const std::string& n, const LuaRef& a, const LuaRef& b) { d.Action(n, a, b); },
            "funName, t1, t2")
        .Method(
            "Action",
            [](LuaTableDelegate& d, const std::string& n, const LuaRef& a, const LuaRef& b, const LuaRef& c) {
                d.Action(n, a, b, c);
            },
            "funName, t1, t2, t3")
        .Method(
            "Action",
            [](LuaTableDelegate& d, const std::string& n, const LuaRef& a, const LuaRef& b, const LuaRef& c,
               const LuaRef& e) { d.Action(n, a, b, c, e); },
            "funName, t1, t2, t3, t4")
        .Method(
            "CallLua", [](LuaTableDelegate& d, const std::string& n) { return d.CallLua<LuaRef>(n); }, "funName")
        .Method(
            "CallLua",
            [](LuaTableDelegate& d, const std::string& n, const LuaRef& a) { return d.CallLua<LuaRef>(n, a); },
            "funName, t1")
        .Method(
            "CallLua",
            [](LuaTableDelegate& d, const std::string& n, const LuaRef& a, const LuaRef& b) {
                return d.CallLua<LuaRef>(n, a, b);
            },
            "funName, t1, t2");

    lua::Class<LuaFilePicker>("LuaFilePicker")
        .Static("Load", &LuaFilePicker::Load, "fn")
        .Static("AssetPath", &LuaFilePicker::AssetPath, "fn");

    lua::Class<LuaBigFileBufferAsset::FileSign>("LuaBigFileBufferAsset.FileSign")
        .Field("FileName", &LuaBigFileBufferAsset::FileSign::FileName)
        .Field("Offset", &LuaBigFileBufferAsset::FileSign::Offset)
        .Field("Length", &LuaBigFileBufferAsset::FileSign::Length);
    lua::Class<LuaBigFileBufferAsset>("LuaBigFileBufferAsset")
        .Base<engine::DataAsset>()
        .Property("FileSigns", [](const LuaBigFileBufferAsset& a) { return a.FileSigns(); })
        .Property("BigBytes", [](const LuaBigFileBufferAsset& a) { return a.BigBytes(); })
        .Property("Holder", [](const LuaBigFileBufferAsset& a) { return a.Holder(); });
}
