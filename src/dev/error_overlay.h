#pragma once
// The last reload's error on the screen until the next good save: a canvas of its
// own above everything, with one text label over the whole screen. It survives
// scene loads and the in-process restart, like the watcher that owns it.
#include <string>

namespace dev {

class ErrorOverlay {
public:
    ~ErrorOverlay();
    void Show(const std::string& text);
    void Hide();
    // The text shown, or empty.
    std::string shown() const;
};

}  // namespace dev
