#pragma once
// A small draggable on-screen window showing the frame rate, tinted green,
// yellow or red by thresholds, plus a frame-rate log file for whoever wants one.
// Headless: each frame's LateUpdate stands in for the GUI pass and keeps what
// the window would draw in lastWindow().
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "boot/window_drag.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/settings.h"
#include "engine/ui/text_anchor.h"
#include "util/date_time.h"

class FPSDisplay : public engine::Component {
public:
    struct LabelStyle {
        glm::vec4 textColor{1.0f};
        engine::ui::TextAnchor alignment = engine::ui::TextAnchor::MiddleCenter;
    };
    // What one GUI pass draws: window 0 with an empty title and a label filling it.
    struct Window {
        int32_t id = 0;
        engine::Rect rect;
        glm::vec4 tint{1.0f};
        engine::Rect labelRect;
        std::string label;
    };

    static constexpr glm::vec4 kGreen{0.0f, 1.0f, 0.0f, 0.6f};
    static constexpr glm::vec4 kYellow{1.0f, 0.92156863f, 0.015686275f, 0.6f};
    static constexpr glm::vec4 kRed{1.0f, 0.0f, 0.0f, 0.6f};

    engine::Rect startRect{10, 10, 75, 50};
    bool updateColor = true;
    bool allowDrag = true;
    float frequency = 0.5f;
    int32_t nbDecimal = 0;
    float accum = 0;
    int32_t frames = 0;
    glm::vec4 color{1.0f};
    std::string sFPS;
    std::optional<LabelStyle> style;

    // The last component that started; null when none or it is gone.
    static FPSDisplay* instance();

    void Start() override;
    void Update() override;
    void LateUpdate() override { lastWindow_ = OnGUI(); }

    // One GUI pass: makes the style on first use, follows a drag, and returns the window.
    Window OnGUI();
    const Window& lastWindow() const { return lastWindow_; }

    // Green above 24, yellow above 15, red otherwise (NaN too); alpha 0.6.
    static glm::vec4 ColorFor(float fps);
    // Fixed-point with `decimals` (clamped to 0..10); "NaN" for NaN.
    static std::string FormatFps(float fps, int32_t decimals);

    // <writable data folder>/FPS_<month>_<day>_<hour>_<minute>.txt, local time, no leading zeros.
    static std::string GenerateFpsFilePath();
    static std::string GenerateFpsFilePath(const DateTime& local);
    // Creates or truncates that file; on failure one error line and no file.
    void OpenFpsFile();
    // One line "{0:0.0}" of fps to the file (one error line when none is open).
    void WriteToFile(float fps, int32_t frameCount);
    void SaveToStringBuilder(float fps, int32_t frameCount);
    void SwitchWithScene(const std::string&) {}
    void EndRecord() {}
    bool hasFile() const { return fileWriter_ != nullptr; }
    const std::string& savedLines() const { return sb_; }

private:
    engine::Task<> Fps();
    static std::string FpsLine(float fps);

    WindowDrag drag_;
    Window lastWindow_;
    std::unique_ptr<std::ofstream> fileWriter_;
    std::string sb_;
};
