#pragma once
// The notice dialog of the boot phase: a copy of the inactive template
// "UI/Canvas/prebreaking" with a title, a text, a confirm button and an
// optional cancel button. Listeners accumulate: every ShowBreakingInfo and
// RefreshWindowOnClick adds to those present, so a caller reusing a dialog
// calls ClearWindowOnClick first. Clicking never closes the dialog; the
// callback decides (CloseMe or CloseBreakingWindow).
#include <cstdint>
#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/ref.h"

#include "engine/ui/button.h"
#include "engine/ui/text.h"

class PreBreakingWindow : public engine::Component {
public:
    using Callback = std::function<void()>;

    // A new dialog under "UI/Canvas", active; null when the template is gone.
    static PreBreakingWindow* ShowBreakingWindow();
    // Destroys every dialog that exists.
    static void CloseBreakingWindow();
    void CloseMe();

    // One button: hides cancel.
    void ShowBreakingInfo(const std::string& title, const std::string& content, const std::string& buttonText,
                           Callback confirmCallback);
    // Two buttons (a cancel hidden before stays hidden).
    void ShowBreakingInfo(const std::string& title, const std::string& content, const std::string& confirmText,
                           const std::string& cancelText, Callback confirmCallback, Callback cancelCallBack);
    // Listeners only; the texts stay.
    void ShowBreakingInfo(Callback confirmCallback, Callback cancelCallBack);
    void RefreshWindowOnClick(Callback confirmCallback, Callback cancelCallBack);
    void ClearWindowOnClick();
    // 0..8: upper left .. lower right, the engine's order.
    void SetContentTextAlign(int32_t alignment);

    void Start() override { Init(); }

    // Parts found in the dialog (null where the template lacks them).
    engine::ui::TextLabel* title() const { return _title.get(); }
    engine::ui::TextLabel* content() const { return _content.get(); }
    engine::ui::Button* confirm() const { return _confirm.get(); }
    engine::ui::Button* cancel() const { return _cancel.get(); }

private:
    // Finds the labels and buttons once.
    void Init();
    void AddListeners(Callback confirmCallback, Callback cancelCallBack);

    engine::Ref<engine::ui::TextLabel> _title;
    engine::Ref<engine::ui::TextLabel> _content;
    engine::Ref<engine::ui::TextLabel> _confirmText;
    engine::Ref<engine::ui::TextLabel> _cancelText;
    engine::Ref<engine::ui::Button> _confirm;
    engine::Ref<engine::ui::Button> _cancel;
    engine::Ref<engine::GameObject> _cancelObject;
    bool _isInited = false;
};
