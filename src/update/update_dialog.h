#pragma once
// What the update driver needs of the boot's notice dialog: a two-button
// dialog, closing it, and its texts by localisation key. The host installs
// the implementation (Updater::SetDialog); without one no dialog can be shown,
// which the driver treats like a dialog that failed to open.
#include <functional>
#include <string>

class UpdateDialog {
public:
    using Callback = std::function<void()>;
    virtual ~UpdateDialog() = default;

    // Opens the dialog with two buttons; false when none can be shown.
    virtual bool Show(const std::string& title, const std::string& content, const std::string& confirmText,
                      const std::string& cancelText, Callback onConfirm, Callback onCancel) = 0;
    virtual void Close() = 0;
    // The text for a localisation key.
    virtual std::string Text(const std::string& key) = 0;
};
