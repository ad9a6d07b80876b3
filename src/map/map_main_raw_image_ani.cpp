/*
 * Converts a scroll distance on the element into UV units and applies it frame by frame. Start
 * finds the image, ComputeSpeed fixes the rate and the end position, and Update steps toward that
 * end. Update and Refresh both finish by assigning tartX, so rounding in the steps never reaches
 * the final position.
 */
#include "map/map_main_raw_image_ani.h"

#include "engine/component_registry.h"
#include "engine/json_fields.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"
#include "util/log.h"

namespace {

// speed and tartX are not read, since ComputeSpeed derives them.
void ReadFields(MapMainRawImageAni& a, const rapidjson::Value& f, engine::SceneReadContext&) {
    a.isPlay = engine::json::Bool(f, "isPlay", a.isPlay);
    a.moveTime = engine::json::Float(f, "moveTime", a.moveTime);
    a.moveX = engine::json::Float(f, "moveX", a.moveX);
}

}  // namespace

namespace map {
void RegisterMapMainRawImageAni() {
    engine::ComponentRegistry::Register<MapMainRawImageAni>("MapMainRawImageAni", ReadFields);
}
}  // namespace map

void MapMainRawImageAni::Start() {
    image = engine::Ref<engine::ui::RawImage>(GetComponent<engine::ui::RawImage>());
    if (moveX != 0) ComputeSpeed();
}

// One UV unit covers (shown width / UV width) interface units.
void MapMainRawImageAni::ComputeSpeed() {
    engine::ui::RawImage* raw = image.get();
    if (!raw) return;
    auto* rect = GetComponent<engine::ui::RectTransform>();
    const float width = rect ? rect->size().x : 0.0f;
    const float shown = width * transform()->localScale().x;
    if (shown == 0) {
        // No UV distance to a distance on nothing: stay put rather than jump to infinity.
        util::LogError("[MapMainRawImageAni] {0} shows no width; the scroll stays where it is", name());
        speed = 0;
        tartX = raw->uvRect.x;
        return;
    }
    // With moveX 100, a shown width of 400 and a UV width of 0.5, u is 100 / 800 = 0.125; over 2
    // seconds the speed is 0.0625. A moveTime of 0 gives no finite speed, but Update then ends at
    // once without using it.
    const float u = moveX / (shown / raw->uvRect.width);
    speed = u / moveTime;
    tartX = raw->uvRect.x - u;
}

void MapMainRawImageAni::Move(float time, float distance) {
    moveTime = time;
    moveX = distance;
    isPlay = true;
    pastTime = 0;
    // Before Start there is no image yet; Start computes the speed from the stored distance.
    if (image.get()) ComputeSpeed();
}

void MapMainRawImageAni::Update() {
    engine::ui::RawImage* raw = image.get();
    if (!isPlay || !raw) return;
    const float dt = engine::Time::unscaledDeltaTime();
    pastTime += dt;
    float x = 0;
    if (pastTime >= moveTime) {
        x = tartX;
        pastTime = moveTime;
        isPlay = false;
    } else {
        x = raw->uvRect.x - speed * dt;
    }
    raw->uvRect.x = x;
}

void MapMainRawImageAni::Refresh() {
    engine::ui::RawImage* raw = image.get();
    if (!isPlay || !raw) return;
    isPlay = false;
    raw->uvRect.x = tartX;
}
