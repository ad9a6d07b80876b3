#include "boot/ui_localize.h"

#include "engine/component_registry.h"
#include "engine/json_fields.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace {

void ReadUILocalize(UILocalize& c, const rapidjson::Value& f, engine::SceneReadContext&) {
    c.key = engine::json::String(f, "key", c.key);
    c.is_sprite = engine::json::Bool(f, "is_sprite", c.is_sprite);
}

}  // namespace

namespace boot {
void RegisterUiLocalize() {
    engine::ComponentRegistry::Register<UILocalize>("UILocalize", ReadUILocalize);
}
}  // namespace boot

void UILocalize::Refresh() {
    if (!is_sprite) {
        // The plain label first, then the rich one.
        engine::ui::TextLabel* label = GetComponent<engine::ui::Text>();
        if (!label) label = GetComponent<engine::ui::TextMeshProUGUI>();
        if (label && textLocalizeFunc_ && !key.empty()) label->text = textLocalizeFunc_(key);
        return;
    }
    engine::ui::Image* image = GetComponent<engine::ui::Image>();
    if (!image) return;
    if (image->sprite) key = image->sprite->GetName();
    if (spriteLocalizeFunc_) spriteLocalizeFunc_(key, image);
}

void UILocalize::Clear() {
    textLocalizeFunc_ = nullptr;
    spriteLocalizeFunc_ = nullptr;
}
