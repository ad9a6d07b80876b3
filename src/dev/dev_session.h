#pragma once
// `salvo dev`: runs a project folder as its package and keeps the running game in
// step with the folder. Each frame it reads the watcher; a settled batch of saves
// rewrites what changed in the package, then reloads it in the running game:
// Lua modules in place, bundles under the bundle cache, and for what cannot be
// swapped (the entry module, the settings, a scene being shown, a change to the
// build's file list) the host's in-process restart. One status line per reload:
// what changed, what was reloaded, how long it took, and the error with its file
// and line; the error also stays on the screen until the next good save.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "boot/player.h"
#include "dev/dev_package.h"
#include "dev/error_overlay.h"
#include "dev/project_watcher.h"
#include "util/result.h"

namespace dev {

struct DevOptions {
    std::chrono::milliseconds settle{15};  // quiet time that ends a burst of saves
};

class DevSession {
public:
    // Builds the package of `project` in `work` (created; the caller removes it) and
    // starts watching. `run` is what the game is started with (its settings file
    // and overrides are applied again when the settings change). A failure naming
    // the file when the project does not build.
    static util::Result<std::unique_ptr<DevSession>> Start(const std::filesystem::path& project,
                                                           const std::filesystem::path& work,
                                                           const Player::Options& run, DevOptions options = {});
    ~DevSession();

    std::filesystem::path packageDir() const { return package_->packageDir(); }

    // Reads the watcher and applies a settled batch. Main thread, outside Lua.
    void Tick();
    // Ticks every frame from a component on an object that survives scene loads
    // and restarts ("SalvoDev"), made now. The next Engine::Reset ends it.
    void AttachToFrames();

    // Reloads applied so far (each settled batch that changed something counts once).
    int32_t reloads() const { return reloads_; }
    int32_t restarts() const { return restarts_; }
    const ErrorOverlay& overlay() const { return overlay_; }

private:
    DevSession(std::unique_ptr<DevPackage> package, const std::filesystem::path& project, const Player::Options& run,
               DevOptions options);
    void Apply(const WatchBatch& batch);
    void RetryBusyBundles();
    void Restart();
    // The status line; an error also goes on the overlay, a good line clears it.
    void Report(const std::string& line, bool error);

    std::unique_ptr<DevPackage> package_;
    ProjectWatcher watcher_;
    Player::Options run_;
    ErrorOverlay overlay_;
    std::shared_ptr<DevSession*> slot_;  // what the frame ticker calls; cleared when the session goes
    std::vector<std::string> busyBundles_;
    int32_t reloads_ = 0;
    int32_t restarts_ = 0;
    bool folderGone_ = false;
};

}  // namespace dev
