/*
 * Loads a scene file into a fresh Services, steps it a fixed number of frames and copies the
 * resulting figures into a report. The Services object must be created before the scene loads and
 * outlive the reading of time and statistics.
 */
#include "engine/demo/engine_demo.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "engine/time.h"

namespace engine::demo {

DemoReport RunEngineDemo(const DemoOptions& options) {
    DemoReport report;
    const Services run;  // a run of its own: from nothing, and nothing left behind
    std::ifstream in(options.sceneFile, std::ios::binary);
    if (!in) {
        Log::Error("[demo] cannot read scene file '" + options.sceneFile + "'");
        // A file that cannot be read, like a scene that fails to load, returns the report with
        // loaded false and zero figures.
        return report;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Two stems strip a double extension: "arena.scene.json" becomes "arena".
    const std::string name = std::filesystem::path(options.sceneFile).stem().stem().string();
    if (!SceneManager::LoadSceneFromText(name, text.str())) return report;
    report.loaded = true;
    report.frames = Engine::RunFixed(options.fixedDt, options.frames);
    report.time = Time::time();
    const auto stats = Engine::stats();
    report.objectsCreated = stats.objectsCreated;
    report.objectsDestroyed = stats.objectsDestroyed;
    report.liveObjects = stats.liveObjects;
    return report;
}

}  // namespace engine::demo
