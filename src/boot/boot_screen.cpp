#include "boot/boot_screen.h"

#include "util/format.h"

void BootScreen::Awake() {
    title_.clear();
    OnProgress(0.0f, "");
}

void BootScreen::OnProgress(float percent, const std::string& info) {
    percent_ = percent;
    info_ = info;
    value_ = Format("{0:0.0}%", percent * 100.0f);
}
