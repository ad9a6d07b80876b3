// The map's components as scripts see them.
#include "lua/lua_class.h"
#include "map/map_main_raw_image_ani.h"

SALVO_LUA_MODULE(map) {
    lua::Class<MapMainRawImageAni>("MapMainRawImageAni")
        .Base<engine::Component>()
        .Field("isPlay", &MapMainRawImageAni::isPlay)
        .Field("moveTime", &MapMainRawImageAni::moveTime)
        .Field("pastTime", &MapMainRawImageAni::pastTime)
        .Field("tartX", &MapMainRawImageAni::tartX)
        .Field("moveX", &MapMainRawImageAni::moveX)
        .Field("speed", &MapMainRawImageAni::speed)
        .Property("image", [](const MapMainRawImageAni& a) { return a.image.get(); })
        .Method("Move", &MapMainRawImageAni::Move)
        .Method("Refesh", &MapMainRawImageAni::Refresh);
}
