// The update driver's dialogs through the boot's notice window and boot texts.
#include <memory>

#include "boot/pre_breaking_window.h"
#include "boot/region.h"
#include "update/update_dialog.h"
#include "update/updater.h"
#include "util/log.h"

namespace {

class PreBreakingDialog final : public UpdateDialog {
public:
    bool Show(const std::string& title, const std::string& content, const std::string& confirmText,
              const std::string& cancelText, Callback onConfirm, Callback onCancel) override {
        PreBreakingWindow* window = PreBreakingWindow::ShowBreakingWindow();
        if (!window) return false;
        // Headless hosts and support logs show what the player was asked.
        util::LogInfo("[Updater] dialog \"{0}\": {1} [{2}] [{3}]", title, content, confirmText, cancelText);
        window->ShowBreakingInfo(title, content, confirmText, cancelText, std::move(onConfirm), std::move(onCancel));
        return true;
    }
    void Close() override { PreBreakingWindow::CloseBreakingWindow(); }
    std::string Text(const std::string& key) override { return Region::GetTextLocalization(key); }
};

}  // namespace

namespace boot {
void RegisterUpdateDialogPrebreaking() {
    // The host's dialog is the update's default wherever the host is linked in.
    Updater::makeDefaultDialog = [] { return std::make_shared<PreBreakingDialog>(); };
}
}  // namespace boot
