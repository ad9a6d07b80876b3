#include "update/updater.h"

engine::Task Updater::DoUpdate(ProgressCallback progressCallback) {
    auto report = [&progressCallback](UpdateStage stage, float progress, const std::string& info) {
        if (progressCallback) progressCallback(stage, progress, info);
    };
    success = false;
    report(UpdateStage::LocalVersion, 0.0f, "");
    co_await engine::NextFrame{};
    success = true;
    report(UpdateStage::Finish, 0.0f, "");
}
