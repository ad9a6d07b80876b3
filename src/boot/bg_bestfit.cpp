/*
 * Sizes a background picture once, in Start. SourceSize supplies the picture's pixels, CoverSize
 * turns them into canvas units with the reference resolution, and UnderNotchFit decides whether
 * the top edge is raised by the notch height. A script that changes the reference resolution must
 * do so before Start, since nothing here resizes the picture later.
 */
#include "boot/bg_bestfit.h"

#include <algorithm>
#include <optional>

#include "boot/notch_fit.h"
#include "engine/component_registry.h"
#include "engine/services.h"
#include "engine/settings.h"
#include "engine/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "platform/phone_helper.h"

namespace {

struct CanvasResolution {
    int32_t x = 750;
    int32_t y = 1334;
};

CanvasResolution& Canvas() { return engine::Services::Current().Get<CanvasResolution>(); }

}  // namespace

int32_t& BGBestfit::canvasResolutionX() { return Canvas().x; }
int32_t& BGBestfit::canvasResolutionY() { return Canvas().y; }

namespace {
// Pixels of the sprite of an Image, else of the texture of a RawImage.
std::optional<glm::vec2> SourceSize(const engine::Component& c) {
    // An Image without a sprite does not end the search: the RawImage is still tried.
    if (auto* image = c.GetComponent<engine::ui::Image>(); image && image->sprite)
        return glm::vec2(image->sprite->rect().width, image->sprite->rect().height);
    if (auto* raw = c.GetComponent<engine::ui::RawImage>(); raw && raw->texture)
        return glm::vec2(raw->texture->width(), raw->texture->height());
    return std::nullopt;
}

// On the parent, else on the grandparent.
bool UnderNotchFit(const engine::Component& c) {
    engine::Transform* parent = c.transform()->parent();
    if (!parent) return false;
    if (parent->GetComponent<NotchFit>()) return true;
    engine::Transform* grandparent = parent->parent();
    return grandparent && grandparent->GetComponent<NotchFit>();
}

}  // namespace

namespace boot {
void RegisterBgBestfit() { engine::ComponentRegistry::Register<BGBestfit>("BGBestfit"); }
}  // namespace boot

glm::vec2 BGBestfit::CoverSize(glm::vec2 source, glm::vec2 screen) {
    // The larger ratio fills both directions, the smaller one below is the canvas scale in pixels
    // per unit. A 1000x1000 picture on a 1500x2668 screen with the 750x1334 reference gives cover
    // 2.668 and canvas 2, so s is 1.334 and the result 1334x1334 units. Both source sides must be
    // above zero, which Start checks.
    const double cover = std::max(double(screen.x) / source.x, double(screen.y) / source.y);
    const double canvas = std::min(double(screen.x) / canvasResolutionX(), double(screen.y) / canvasResolutionY());
    const double s = cover / canvas;
    return {static_cast<float>(source.x * s), static_cast<float>(source.y * s)};
}

void BGBestfit::Start() {
    auto* rect = GetComponent<engine::ui::RectTransform>();
    const std::optional<glm::vec2> source = SourceSize(*this);
    // A picture without pixels has nothing to fit (and would divide by zero).
    if (!rect || !source || source->x <= 0 || source->y <= 0) return;
    const float notch = UnderNotchFit(*this) ? static_cast<float>(PhoneHelper::GetNotchHeight()) : 0.0f;
    // The offsets come before the sizes because they also determine the rectangle's extent; set
    // last, they would undo the fitted size.
    rect->SetOffsetMax({0.0f, notch});
    rect->SetOffsetMin({0.0f, 0.0f});
    const glm::vec2 size = CoverSize(*source, {engine::Screen::width(), engine::Screen::height()});
    rect->SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Horizontal, size.x);
    rect->SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Vertical, size.y);
}
