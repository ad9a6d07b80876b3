// Screen fitting as scripts see it: NotchFit and BGBestfit with the canvas
// reference resolution it assumes.
#include "boot/bg_bestfit.h"
#include "boot/notch_fit.h"
#include "lua/lua_class.h"
#include "lua/state_field.h"

SALVO_LUA_MODULE(screen_fit) {
    lua::Class<NotchFit>("NotchFit").Base<engine::Component>();
    lua::Class<BGBestfit>("BGBestfit")
        .Base<engine::Component>()
        .StaticProperty("canvasResolutionX", StateField<&BGBestfit::canvasResolutionX>::Get,
                        StateField<&BGBestfit::canvasResolutionX>::Set)
        .StaticProperty("canvasResolutionY", StateField<&BGBestfit::canvasResolutionY>::Get,
                        StateField<&BGBestfit::canvasResolutionY>::Set);
}
