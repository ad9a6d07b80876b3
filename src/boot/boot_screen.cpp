/*
 * Finds the panel's parts by path in Awake, then mirrors title, progress and version into stored
 * strings and into the labels that exist. The strings are kept even where a label is missing.
 * Awake clears the title and sets progress to zero, so values set before it are lost, except the
 * version string.
 */
#include "boot/boot_screen.h"

#include "boot/ui_lookup.h"
#include "core/prefs_helper.h"
#include "engine/ui/rect_transform.h"
#include "util/format.h"
#include "util/log.h"

using boot_ui::Child;
using boot_ui::Label;

void BootScreen::Awake() {
    engine::GameObject* panel = gameObject();
    if (engine::GameObject* bar = Child(panel, "progress/bar"))
        if (auto* rect = bar->GetComponent<engine::ui::RectTransform>()) {
            progress_ = rect;
            // Must be read before OnProgress(0) below shrinks the bar to no width, as each later
            // width is a share of this one.
            progressSize_ = rect->size();
        }

    boot_ui::SetActive(Child(panel, "logo"), true);
    boot_ui::SetActive(Child(panel, "logo2"), false);
    boot_ui::SetActive(Child(panel, "logo3"), false);

    version_label_ = Label(Child(panel, "version"));
    title_label_ = Label(Child(panel, "progress/title"));
    value_label_ = Label(Child(panel, "progress/value"));
    info_label_ = Label(Child(panel, "progress/info"));
    btn_go_ = Child(panel, "btn");
    boot_ui::SetActive(btn_go_.get(), false);

    title_.clear();
    if (auto* label = title_label_.get()) label->text.clear();
    OnProgress(0.0f, "");

    const std::string special = PrefsHelper::GetString("BootSpecial", "");
    // An empty preference, or one that names no child of the panel, leaves the normal logo and
    // background.
    if (!special.empty() && Child(panel, special)) {
        boot_ui::SetActive(Child(panel, "halloween"), true);
        boot_ui::SetActive(Child(panel, "BG"), false);
        boot_ui::SetActive(Child(panel, "logo"), false);
    }
}

void BootScreen::SetTitle(const std::string& title) {
    if (title != title_) util::LogInfo("[BootScreen] title: {0}", title);
    title_ = title;
    if (auto* label = title_label_.get()) label->text = title;
}

void BootScreen::OnProgress(float percent, const std::string& info) {
    const std::string value = Format("{0:0.0}%", percent * 100.0f);
    // Compares the formatted text, so 0.4251 and 0.4252 both read 42.5% and log once, while the
    // bar still gets the exact fraction. The test has to precede the assignments below.
    if (value != value_ || info != info_) util::LogInfo("[BootScreen] progress: {0} {1}", value, info);
    percent_ = percent;
    info_ = info;
    value_ = value;
    if (auto* label = info_label_.get()) label->text = info;
    if (auto* label = value_label_.get()) label->text = value;
    if (auto* bar = progress_.get()) bar->SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Horizontal,
                                                                    progressSize_.x * percent);
}

void BootScreen::SetVersion(const std::string& ver) {
    if (ver != version_) util::LogInfo("[BootScreen] version: {0}", ver);
    version_ = ver;
    if (auto* label = version_label_.get()) label->text = ver;
}
