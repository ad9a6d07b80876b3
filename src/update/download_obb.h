#pragma once
// The expansion-file download screen (Android builds that ship their bulk data
// as a separate file the app's native side downloads). It takes over the boot
// panel "UI/Canvas/booting", asks the native side to start, and then only
// shows what the native side reports through messages to this component's
// object (setObbDownloadState, setObbDownloadPausedByWifi,
// onObbDownloadProgress, onObbDownloadFinish); its button and dialogs only
// forward requests back. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

class DownloadObb : public engine::Component {
public:
    // The boot's notice dialog as this screen uses it; the host installs it.
    class Dialog {
    public:
        using Callback = std::function<void()>;
        virtual ~Dialog() = default;
        // False once the dialog is gone (closed or destroyed).
        virtual bool IsOpen() const = 0;
        virtual void ShowTwoButtons(const std::string& title, const std::string& content, const std::string& confirm,
                                    const std::string& cancel, Callback onConfirm, Callback onCancel) = 0;
        // One button; the content text centred in both directions when asked.
        virtual void ShowOneButton(const std::string& title, const std::string& content, const std::string& button,
                                   Callback onConfirm, bool centreContent) = 0;
        virtual void Close() = 0;
    };
    // A new dialog, or null when none can be shown (PreBreakingWindow.ShowBreakingWindow).
    static inline std::function<std::shared_ptr<Dialog>()> showBreakingWindow;

    // The progress report the native side sends as JSON.
    struct DownloadProgressInfo {
        int64_t mOverallTotal = 0;
        int64_t mOverallProgress = 0;
        int64_t mTimeRemaining = 0;
        double mCurrentSpeed = 0;  // kilobytes per second
        // Nothing (and one log line) when the text is not such an object.
        static std::optional<DownloadProgressInfo> Parse(const std::string& json);
    };

    // Native-side messages.
    void setObbDownloadState(const std::string& text);
    void setObbDownloadPausedByWifi(const std::string& code);
    void onObbDownloadProgress(const std::string& json);
    void onObbDownloadFinish(const std::string& ignored);

    // The pause/resume button's action.
    void OnButton();

    void Start() override;
    bool OnMessage(const std::string& method, const std::string& arg) override;

    // Pause codes: -1 running, 1 paused until the player allows the mobile network.
    static constexpr int32_t kRunning = -1;
    static constexpr int32_t kNeedsCellularConsent = 1;
    int32_t state = 0;
    bool isDownloadFinish() const { return isDownloadFinish_; }

    engine::GameObject* booting() const { return booting_.get(); }
    engine::ui::TextLabel* title() const { return title_.get(); }
    engine::ui::TextLabel* value() const { return value_.get(); }
    engine::ui::TextLabel* info() const { return info_.get(); }
    engine::ui::TextLabel* buttonText() const { return btn_txt_.get(); }
    engine::ui::Button* button() const { return btn_.get(); }

private:
    void ShowProgress(float p);
    // The stored dialog while it is open, else a new one (null when none can be shown).
    Dialog* TakeDialog();

    engine::Ref<engine::GameObject> booting_;
    engine::Ref<engine::ui::RectTransform> progress_;
    glm::vec2 progressSize_{0.0f, 0.0f};
    engine::Ref<engine::ui::TextLabel> version_;
    engine::Ref<engine::ui::TextLabel> title_;
    engine::Ref<engine::ui::TextLabel> value_;
    engine::Ref<engine::ui::TextLabel> info_;
    engine::Ref<engine::ui::Button> btn_;
    engine::Ref<engine::ui::TextLabel> btn_txt_;
    std::shared_ptr<Dialog> _window;
    bool isDownloadFinish_ = false;
};
