#pragma once
// The two kinds of text label. `Text` draws its string as it is (rich-text tags
// only when richText is on); `TextMeshProUGUI` is the rich label: tags such as
// <color=#f00> or <b> are markup by default, and parsedText() is what shows.
#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/text_anchor.h"

namespace engine::ui {

class TextLabel : public Graphic {
public:
    std::string text;
    float fontSize = 14.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;

    // The characters a reader sees: the text without its markup when richText is on.
    std::string parsedText() const;

protected:
    TextLabel() = default;
    TextLabel(const TextLabel&) = default;
};

class Text : public TextLabel {
public:
    Text() { richText = false; }
};

class TextMeshProUGUI : public TextLabel {};

// "<b>x</b>" -> "x": removes every <...> tag; a '<' without a closing '>' stays.
std::string StripRichTextTags(const std::string& text);

}  // namespace engine::ui
