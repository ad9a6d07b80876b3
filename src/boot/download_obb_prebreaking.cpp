// The expansion-file screen's dialogs through the boot's notice window.
#include <memory>

#include "boot/pre_breaking_window.h"
#include "engine/ref.h"
#include "update/download_obb.h"

namespace {

// Each call looks the window up again through the Ref. Once that yields null, IsOpen is false and
// the other methods do nothing, so callbacks passed to a late show call are dropped without being
// run.
class PreBreakingObbDialog final : public DownloadObb::Dialog {
public:
    explicit PreBreakingObbDialog(PreBreakingWindow* window) : window_(window) {}
    bool IsOpen() const override { return window_.get() != nullptr; }
    void ShowTwoButtons(const std::string& title, const std::string& content, const std::string& confirm,
                        const std::string& cancel, Callback onConfirm, Callback onCancel) override {
        if (auto* w = window_.get()) {
            // Clearing comes before ShowBreakingInfo, which receives the new callbacks; in the
            // reverse order it could take those away too.
            w->ClearWindowOnClick();
            w->ShowBreakingInfo(title, content, confirm, cancel, std::move(onConfirm), std::move(onCancel));
        }
    }
    void ShowOneButton(const std::string& title, const std::string& content, const std::string& button,
                       Callback onConfirm, bool centreContent) override {
        if (auto* w = window_.get()) {
            w->ClearWindowOnClick();
            w->ShowBreakingInfo(title, content, button, std::move(onConfirm));
            if (centreContent) w->SetContentTextAlign(kMiddleCenter);
        }
    }
    void Close() override {
        if (auto* w = window_.get()) w->CloseMe();
    }

private:
    static constexpr int32_t kMiddleCenter = 4;
    engine::Ref<PreBreakingWindow> window_;
};

}  // namespace

namespace boot {
// Installs the factory that DownloadObb uses to get a dialog. It returns null when no window could
// be shown, so a caller must test the pointer before asking IsOpen. The shared_ptr owns just the
// adapter: dropping it does not call Close.
void RegisterDownloadObbPrebreaking() {
    DownloadObb::showBreakingWindow = []() -> std::shared_ptr<DownloadObb::Dialog> {
        PreBreakingWindow* window = PreBreakingWindow::ShowBreakingWindow();
        if (!window) return nullptr;
        return std::make_shared<PreBreakingObbDialog>(window);
    };
}
}  // namespace boot
