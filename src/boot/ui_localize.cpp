/*
 * Fills a label or an image through lookup functions kept in the current run's storage. The
 * registered reader sets key and is_sprite from the scene, and Refresh then chooses the label or
 * the image path by is_sprite. While the matching lookup is unset, Refresh leaves the label or
 * image as it is.
 */
#include "boot/ui_localize.h"

#include "core/run.h"
#include "engine/component_registry.h"
#include "engine/json_fields.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace {

void ReadUILocalize(UILocalize& c, const rapidjson::Value& f, engine::SceneReadContext&) {
    c.key = engine::json::String(f, "key", c.key);
    c.is_sprite = engine::json::Bool(f, "is_sprite", c.is_sprite);
}

struct Lookups {
    UILocalize::TextLocalizeFunc text;
    UILocalize::SpriteLocalizeFunc sprite;
};

Lookups& TheLookups() { return core::Run().Get<Lookups>(); }

}  // namespace

UILocalize::TextLocalizeFunc& UILocalize::textLocalizeFunc_() { return TheLookups().text; }
UILocalize::SpriteLocalizeFunc& UILocalize::spriteLocalizeFunc_() { return TheLookups().sprite; }
namespace boot {
void RegisterUiLocalize() { engine::ComponentRegistry::Register<UILocalize>("UILocalize", ReadUILocalize); }
}  // namespace boot

void UILocalize::Refresh() {
    if (!is_sprite) {
        // The plain label first, then the rich one.
        engine::ui::TextLabel* label = GetComponent<engine::ui::Text>();
        if (!label) label = GetComponent<engine::ui::TextMeshProUGUI>();
        // A copy: the lookup may replace itself (or end the run) while it runs.
        if (TextLocalizeFunc lookup = textLocalizeFunc_(); label && lookup && !key.empty()) label->text = lookup(key);
        return;
    }
    engine::ui::Image* image = GetComponent<engine::ui::Image>();
    if (!image) return;
    // The current picture's name replaces key, so a key read from the scene reaches the lookup
    // only while the image has no sprite. After a swap, the next Refresh passes the new picture's
    // name.
    if (image->sprite) key = image->sprite->GetName();
    if (SpriteLocalizeFunc lookup = spriteLocalizeFunc_()) lookup(key, image);
}

// Assigning an empty pair also destroys whatever the two functions captured.
void UILocalize::Clear() { TheLookups() = {}; }
