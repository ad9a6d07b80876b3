#pragma once
// The boot panel's face before any script runs: a title, a progress value with
// an information line, and the version line. Attached by the host to
// "UI/Canvas/booting". Headless, it keeps what it shows so tools and tests can
// read it.
#include <string>

#include "engine/component.h"

class BootScreen : public engine::Component {
public:
    void SetTitle(const std::string& title) { title_ = title; }
    // value = percent x 100 with one decimal ("42.5%").
    void OnProgress(float percent, const std::string& info);
    void SetVersion(const std::string& ver) { version_ = ver; }

    void Awake() override;

    const std::string& title() const { return title_; }
    const std::string& value() const { return value_; }
    const std::string& info() const { return info_; }
    const std::string& version() const { return version_; }
    float percent() const { return percent_; }

private:
    std::string title_;
    std::string value_;
    std::string info_;
    std::string version_;
    float percent_ = 0.0f;
};
