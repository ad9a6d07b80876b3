#pragma once
// The boot panel's face before any script runs ("UI/Canvas/booting"): a title,
// a progress bar with its percentage, an information line and the version; a
// special decoration when the last update asked for one (preference
// "BootSpecial"). Attached by the host. Each change of title or progress is
// also one log line, so a headless run shows the boot's progress.
#include <string>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/ref.h"

#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

class BootScreen : public engine::Component {
public:
    void SetTitle(const std::string& title);
    // value = percent x 100 with one decimal ("42.5%"); bar width = full width x percent.
    void OnProgress(float percent, const std::string& info);
    void SetVersion(const std::string& ver);

    void Awake() override;

    // What the panel shows (also without labels, for panels that lack them).
    const std::string& title() const { return title_; }
    const std::string& value() const { return value_; }
    const std::string& info() const { return info_; }
    const std::string& version() const { return version_; }
    float percent() const { return percent_; }
    // The bar's full size, taken when the screen was set up.
    glm::vec2 progressSize() const { return progressSize_; }

private:
    engine::Ref<engine::ui::RectTransform> progress_;
    glm::vec2 progressSize_{0.0f, 0.0f};
    engine::Ref<engine::ui::TextLabel> version_label_;
    engine::Ref<engine::ui::TextLabel> title_label_;
    engine::Ref<engine::ui::TextLabel> value_label_;
    engine::Ref<engine::ui::TextLabel> info_label_;
    engine::Ref<engine::GameObject> btn_go_;

    std::string title_;
    std::string value_;
    std::string info_;
    std::string version_;
    float percent_ = 0.0f;
};
