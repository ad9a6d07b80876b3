#pragma once
// On a stretched UI panel: moves the panel's top edge down by the display
// notch's height (PhoneHelper::GetNotchHeight, canvas units) when created, so
// nothing is drawn behind the notch.
#include "engine/component.h"

class NotchFit : public engine::Cloneable<NotchFit> {
public:
    void Awake() override;
};
