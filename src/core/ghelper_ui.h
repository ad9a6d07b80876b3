#pragma once
// GHelper's UI hit test, on the engine's UI raycast. Scripts see it on GHelper
// (core_lua.cpp adds it to the table util/ binds).

struct GHelperUI final {
    GHelperUI() = delete;
    // Whether the screen point (pixels, lower-left origin) touches an element of
    // the canvas "UI/Canvas" whose topmost element there is not named "...Template...".
    // False without that canvas.
    static bool RayCastUI(float x, float y);
};
