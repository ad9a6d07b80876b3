#pragma once
// The pressed look of a button: while a finger holds it, its children shift
// by pressYOffset and its label takes pressColor. Only a button with a label
// (a text among its children) shows it.
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/ref.h"

namespace engine::ui {
class Button;
class TextLabel;
}  // namespace engine::ui

class ButtonSpriteSwap : public engine::Component {
public:
    ButtonSpriteSwap() = default;
    ButtonSpriteSwap(const ButtonSpriteSwap& other)
        : engine::Component(other), pressYOffset(other.pressYOffset), pressColor(other.pressColor) {}

    float pressYOffset = 0.0f;
    glm::vec4 pressColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Ref<engine::ui::TextLabel> text;
    glm::vec4 normalColor{1.0f};
    engine::Ref<engine::ui::Button> button;
    bool isPressDown = false;
    std::vector<engine::Ref<engine::Transform>> trans;
    // Rest positions of the children: the layout position of UI children, the local one of others.
    std::vector<glm::vec3> norPos;

    void Awake() override;
    void Start() override;
    void OnEnable() override;

    void OnDown();
    void OnUp();
    void OnEnter();
    void OnExit();

private:
    void Record();
    bool Interactable() const;
    void ShowPressed();
    void ShowNormal();
    void MoveChildren(float yOffset);
    bool recorded_ = false;
};
