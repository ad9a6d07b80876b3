/*
 * Registers the two label components with one shared field reader and works out the text a reader
 * sees. Fields absent from the scene fall back to what the label's constructor set, which is how
 * the two kinds keep different richText defaults.
 */
#include "engine/ui/text.h"

#include "engine/component_registry.h"
#include "engine/json_fields.h"

namespace engine::ui {
namespace {

void ReadLabel(TextLabel& t, const rapidjson::Value& f) {
    t.text = json::String(f, "text", t.text);
    t.fontSize = json::Float(f, "fontSize", t.fontSize);
    t.alignment = ToTextAnchor(json::Int(f, "alignment", int32_t(t.alignment)));
    t.richText = json::Bool(f, "richText", t.richText);
    t.color = json::Vec4(f, "color", t.color);
    t.raycastTarget = json::Bool(f, "raycastTarget", t.raycastTarget);
}

}  // namespace

void RegisterText() {
    ComponentRegistry::Register<Text>("Text",
                                      [](Text& t, const rapidjson::Value& f, SceneReadContext&) { ReadLabel(t, f); });
    ComponentRegistry::Register<TextMeshProUGUI>(
        "TextMeshProUGUI", [](TextMeshProUGUI& t, const rapidjson::Value& f, SceneReadContext&) { ReadLabel(t, f); });
}

std::string StripRichTextTags(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i + 1);
            // The first '>' after a '<' ends the tag, whatever lies between: "a < b <i>c" gives "a
            // c". Setting i to it lets the loop's ++i step past.
            if (close != std::string::npos) {
                i = close;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string TextLabel::parsedText() const { return richText ? StripRichTextTags(text) : text; }

}  // namespace engine::ui
