/*
 * Averages per-frame rates over short intervals and prepares the result for drawing. Update adds
 * one sample per frame, the Fps coroutine begun by Start turns the sums into text and colour and
 * resets them, and OnGUI copies both into a Window that the overlay source reads from the latest
 * started display. The log methods stand apart: they take the rate as an argument, and WriteToFile
 * needs an earlier successful OpenFpsFile.
 */
#include "boot/fps_display.h"

#include <algorithm>
#include <cmath>

#include "engine/application.h"
#include "engine/component_registry.h"
#include "engine/render/debug_overlays.h"
#include "engine/services.h"
#include "engine/time.h"
#include "util/format.h"
#include "util/ghelper.h"
#include "util/log.h"

namespace boot {
void RegisterFpsDisplay() {
    engine::ComponentRegistry::Register<FPSDisplay>("FPSDisplay");
    // A run that draws shows the window the last GUI pass kept.
    engine::render::SetOverlaySource([] {
        std::vector<engine::render::OverlayWindow> windows;
        const FPSDisplay* display = FPSDisplay::instance();
        if (!display || !display->isActiveAndEnabled()) return windows;
        const FPSDisplay::Window& w = display->lastWindow();
        // OnGUI creates the style, so before the first pass these fallbacks apply; they equal the
        // LabelStyle defaults.
        const glm::vec4 text = display->style ? display->style->textColor : glm::vec4(1.0f);
        const auto align = display->style ? display->style->alignment : engine::ui::TextAnchor::MiddleCenter;
        windows.push_back({w.rect, w.tint, w.label, text, align, 16.0f});
        return windows;
    });
}
}  // namespace boot

namespace {

// The last display that started, held by the process root.
struct Latest {
    engine::Ref<FPSDisplay> display;
};

engine::Ref<FPSDisplay>& LatestDisplay() { return engine::Services::Current().Get<Latest>().display; }

}  // namespace

FPSDisplay* FPSDisplay::instance() { return LatestDisplay().get(); }

void FPSDisplay::Start() {
    // Replaces the header's default rectangle, and also one set before Start.
    startRect = {0, 0, 65, 30};
    StartCoroutine(Fps());
    // A later display takes over; when it goes, instance() is null even if an earlier one still
    // runs.
    LatestDisplay() = engine::Ref<FPSDisplay>(this);
}

void FPSDisplay::Update() {
    const float scale = engine::Time::timeScale();
    const float step = engine::Time::deltaTime();
    // Sums rates, not times: at scale 1, steps of 0.02 and 0.04 s add 50 and 25, a mean of 37.5. A
    // zero scale or step counts as 30, which avoids dividing by zero.
    accum += scale == 0 || step == 0 ? 30.0f : scale / step;
    ++frames;
}

engine::Task<> FPSDisplay::Fps() {
    for (;;) {
        // Before any frame was counted this is 0 / 0: NaN, shown in red.
        const float fps = accum / static_cast<float>(frames);
        sFPS = FormatFps(fps, nbDecimal);
        color = ColorFor(fps);
        accum = 0;
        frames = 0;
        // Read again on each pass, so a changed frequency applies from the next wait.
        co_await engine::WaitForSeconds(frequency);
    }
}

// Compares the unrounded rate: with no decimals 24.3 and 24.0 both read "24", but the first is
// green and the second yellow.
glm::vec4 FPSDisplay::ColorFor(float fps) {
    if (fps > 24) return kGreen;
    if (fps > 15) return kYellow;
    return kRed;
}

std::string FPSDisplay::FormatFps(float fps, int32_t decimals) {
    return FormatArg(fps).Render("F" + std::to_string(std::clamp(decimals, 0, 10)));
}

FPSDisplay::Window FPSDisplay::OnGUI() {
    if (!style) style = LabelStyle{};
    if (allowDrag) startRect = drag_.FollowInput(startRect);
    else drag_.PointerUp();
    Window w;
    w.rect = startRect;
    w.tint = updateColor ? color : glm::vec4(1.0f);
    w.labelRect = {0, 0, startRect.width, startRect.height};
    w.label = sFPS + " FPS";
    return w;
}

std::string FPSDisplay::GenerateFpsFilePath() { return GenerateFpsFilePath(GHelper::LocalNow()); }

// 7 March, 13:05 gives FPS_3_7_13_5.txt. With no seconds in the name, opening twice within a
// minute truncates the first file.
std::string FPSDisplay::GenerateFpsFilePath(const DateTime& local) {
    return engine::Application::PersistentDataPath() + "/" +
           Format("FPS_{0}_{1}_{2}_{3}.txt", local.month, local.day, local.hour, local.minute);
}

void FPSDisplay::OpenFpsFile() {
    const std::string path = GenerateFpsFilePath();
    auto file = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc);
    if (!*file) {
        util::LogError("[FPSDisplay] cannot open the frame-rate file {0}", path);
        // Drops a file opened earlier as well, so hasFile() turns false.
        fileWriter_.reset();
        return;
    }
    fileWriter_ = std::move(file);
}

// One decimal whatever nbDecimal says: 59.94 becomes "59.9".
std::string FPSDisplay::FpsLine(float fps) { return Format("{0:0.0}", fps) + "\n"; }

void FPSDisplay::WriteToFile(float fps, int32_t /*frameCount*/) {
    if (!fileWriter_) {
        util::LogError("[FPSDisplay] WriteToFile without an open frame-rate file");
        return;
    }
    // Flushed per line: the log is for runs that may end any moment.
    *fileWriter_ << FpsLine(fps) << std::flush;
}

void FPSDisplay::SaveToStringBuilder(float fps, int32_t /*frameCount*/) { sb_ += FpsLine(fps); }
