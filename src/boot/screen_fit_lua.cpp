// Screen fitting as scripts see it: NotchFit and BGBestfit with the canvas
// reference resolution it assumes.
#include "boot/bg_bestfit.h"
#include "boot/notch_fit.h"
#include "lua/lua_class.h"

SALVO_LUA_MODULE(screen_fit) {
    lua::Class<NotchFit>("NotchFit").Base<engine::Component>();
    lua::Class<BGBestfit>("BGBestfit")
        .Base<engine::Component>()
        .StaticField("canvasResolutionX", &BGBestfit::canvasResolutionX)
        .StaticField("canvasResolutionY", &BGBestfit::canvasResolutionY);
}
