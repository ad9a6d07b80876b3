// The boot phase's interface as scripts see it: Region, UILocalize, BootScreen
// and PreBreakingWindow.
#include "boot/boot_screen.h"
#include "boot/pre_breaking_window.h"
#include "boot/region.h"
#include "boot/ui_localize.h"
#include "engine/component.h"
#include "lua/lua_class.h"
#include "lua/state_field.h"

// Scripts find everything here by the quoted strings, so changing one breaks its callers even
// though the C++ still compiles.
SALVO_LUA_MODULE(boot_ui) {
    // Region is bound without a component base and with static functions only, so scripts call it
    // on the class and hold no instance. The lambda around GetLocalName fixes the call to one
    // without arguments.
    lua::Class<Region>("Region")
        .Static("Init", &Region::Init)
        .Static("GetRegion", &Region::GetRegion, "code")
        .Static("GetRegionName", &Region::GetRegionName, "language")
        .Static("GetLocals", &Region::GetLocals)
        .Static("GetLocalName", [] { return Region::GetLocalName(); })
        .Static("GetTextLocalization", &Region::GetTextLocalization, "key")
        .Enum<Region::Language>("Language", {{"Chinese", Region::Language::Chinese},
                                             {"English", Region::Language::English},
                                             {"Max", Region::Language::Max}});

    // `key` and `is_sprite` belong to each component, while the two localize functions are static:
    // setting one from a script changes it for every UILocalize at once. They go through
    // StateField accessors because they are class state and not members of an object.
    lua::Class<UILocalize>("UILocalize")
        .Base<engine::Component>()
        .Field("key", &UILocalize::key)
        .Field("is_sprite", &UILocalize::is_sprite)
        .Method("Refresh", &UILocalize::Refresh)
        .StaticProperty("textLocalizeFunc_", StateField<&UILocalize::textLocalizeFunc_>::Get,
                        StateField<&UILocalize::textLocalizeFunc_>::Set)
        .StaticProperty("spriteLocalizeFunc_", StateField<&UILocalize::spriteLocalizeFunc_>::Get,
                        StateField<&UILocalize::spriteLocalizeFunc_>::Set)
        .Static("Clear", &UILocalize::Clear);

    // Only the three setters are bound; the stored title, value and info cannot be read back
    // through this class.
    lua::Class<BootScreen>("BootScreen")
        .Base<engine::Component>()
        .Method("SetTitle", &BootScreen::SetTitle, "title")
        .Method("OnProgress", &BootScreen::OnProgress, "percent, info")
        .Method("SetVersion", &BootScreen::SetVersion, "ver");

    using Callback = PreBreakingWindow::Callback;
    using S = const std::string&;
    // Some script names are spelled differently from the C++ methods they call, and scripts must
    // use the quoted form. ShowBreackingInfo is registered three times, and the argument lists
    // tell the forms apart: three texts and one callback, four texts and two callbacks, or two
    // callbacks alone.
    lua::Class<PreBreakingWindow>("PreBreakingWindow")
        .Base<engine::Component>()
        .Static("ShowBreakingWindow", &PreBreakingWindow::ShowBreakingWindow)
        .Static("CloseBreakingWidnow", &PreBreakingWindow::CloseBreakingWindow)
        .Method("CloseMe", &PreBreakingWindow::CloseMe)
        .Method(
            "ShowBreackingInfo",
            [](PreBreakingWindow& w, S title, S content, S buttonText, Callback confirm) {
                // The callback arrives by value and is moved on, so the window's method receives
                // it without another copy.
                w.ShowBreakingInfo(title, content, buttonText, std::move(confirm));
            },
            "title, content, buttonText, confirm")
        .Method(
            "ShowBreackingInfo",
            [](PreBreakingWindow& w, S title, S content, S confirmText, S cancelText, Callback confirm,
               Callback cancel) {
                w.ShowBreakingInfo(title, content, confirmText, cancelText, std::move(confirm), std::move(cancel));
            },
            "title, content, confirmText, cancelText, confirm, cancel")
        .Method(
            "ShowBreackingInfo",
            [](PreBreakingWindow& w, Callback confirm, Callback cancel) {
                // This form passes no texts, only the two callbacks.
                w.ShowBreakingInfo(std::move(confirm), std::move(cancel));
            },
            "confirm, cancel")
        .Method("RefreshWindowOnClick", &PreBreakingWindow::RefreshWindowOnClick, "confirmCallback, cancelCallBack")
        .Method("ClearWindowOnClick", &PreBreakingWindow::ClearWindowOnClick)
        .Method("SetContentTextAlign", &PreBreakingWindow::SetContentTextAlign, "alignment");
}
