#include "update/updater.h"

#include "loading/xloader.h"

engine::Task Updater::DoUpdate(ProgressCallback progressCallback) {
    auto report = [&progressCallback](UpdateStage stage, float progress, const std::string& info) {
        if (progressCallback) progressCallback(stage, progress, info);
    };
    success = false;
    report(UpdateStage::LocalVersion, 0.0f, "");
    // The loader serves from the shipped (or installed) manifest, scripts included.
    co_await XLoader::Initialize();
    success = true;
    report(UpdateStage::Finish, 0.0f, "");
}
