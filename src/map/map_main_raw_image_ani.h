#pragma once
// Scrolls the main map picture sideways: moves the x offset of a RawImage's UV
// rectangle by a distance measured on the element, over a given time, on
// unscaled time so it runs while the game is paused.
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/ui/image.h"

class MapMainRawImageAni : public engine::Cloneable<MapMainRawImageAni> {
public:
    bool isPlay = false;
    float moveTime = 0;  // seconds
    float pastTime = 0;  // seconds
    float tartX = 0;     // UV x at the end of the scroll
    float moveX = 0;     // interface units on the element
    float speed = 0;     // UV units per second
    engine::Ref<engine::ui::RawImage> image;

    void Start() override;
    void Update() override;

    void Move(float moveTime, float moveX);
    // Jumps to the end of a running scroll.
    void Refresh();

private:
    void ComputeSpeed();
};
