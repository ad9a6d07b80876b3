#pragma once
// Localises a label or an image through lookups the scripts supply: a label
// takes textLocalizeFunc_(key); an image hands its picture's name and itself
// to spriteLocalizeFunc_, which swaps the picture. Runs when enabled and on
// Refresh.
#include <functional>
#include <string>

#include "engine/component.h"

#include "engine/ui/image.h"

class UILocalize : public engine::Component {
public:
    using TextLocalizeFunc = std::function<std::string(std::string)>;
    using SpriteLocalizeFunc = std::function<void(std::string, engine::ui::Image*)>;

    // The run holds both lookups: they are script functions of its environment.
    static TextLocalizeFunc& textLocalizeFunc_();
    static SpriteLocalizeFunc& spriteLocalizeFunc_();

    std::string key;
    bool is_sprite = false;

    void Refresh();
    // Forgets both lookups.
    static void Clear();

    void OnEnable() override { Refresh(); }
};
