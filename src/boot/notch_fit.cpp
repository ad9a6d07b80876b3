/*
 * Rewrites the panel's top offset once, on Awake, and leaves objects without a RectTransform
 * alone.
 */
#include "boot/notch_fit.h"

#include "engine/component_registry.h"
#include "engine/ui/rect_transform.h"
#include "platform/phone_helper.h"

namespace boot {
void RegisterNotchFit() { engine::ComponentRegistry::Register<NotchFit>("NotchFit"); }
}  // namespace boot

void NotchFit::Awake() {
    auto* rect = GetComponent<engine::ui::RectTransform>();
    if (!rect) return;
    const float notch = static_cast<float>(PhoneHelper::GetNotchHeight());
    // The offset is counted upwards from the anchor, so down is negative: a notch of 80 gives -80.
    rect->SetOffsetMax({rect->offsetMax().x, -notch});
}
