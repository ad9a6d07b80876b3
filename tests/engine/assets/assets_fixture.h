#pragma once
// Engine state and folders for asset tests: a fresh engine, the built-in
// resources in a temporary folder, and frame stepping that lets the loader
// thread finish before each frame so frame counts are deterministic.
#include <gtest/gtest.h>

#include <functional>

#include "engine/application.h"
#include "engine/data_asset.h"
#include "engine/engine.h"
#include "engine/json_fields.h"
#include "engine/resources.h"
#include "support/bundle_builder.h"
#include "support/engine_fixture.h"
#include "support/test_env.h"

namespace assets_test {

// A data asset class of the tests.
class TestConfig final : public engine::DataAsset {
public:
    static constexpr const char* kAssetTypeName = "TestConfig";
    int32_t power = 0;
    std::string label;
};

inline void RegisterTestConfig() {
    if (engine::DataAssetRegistry::Contains("TestConfig")) return;
    engine::DataAssetRegistry::Register<TestConfig>("TestConfig", [](TestConfig& c, const rapidjson::Value& f) {
        c.power = engine::json::Int(f, "power", c.power);
        c.label = engine::json::String(f, "label", c.label);
    });
}

class AssetsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        RegisterTestConfig();
        engine::Application::SetBuiltinResourcesPath((dir / "res").string());
    }
    void TearDown() override {
        engine::Assets::Reset();
        EngineTest::TearDown();
    }

    // One frame, after the loader thread has handed over what it finished.
    static void Frame() {
        engine::Assets::WaitForLoaderIdle();
        engine::Engine::Step(1.0f / 60);
    }
    // Frames until `done` holds (at most `maxFrames`); returns the frames run.
    static int StepUntil(const std::function<bool()>& done, int maxFrames = 60) {
        int frames = 0;
        while (!done() && frames < maxFrames) {
            Frame();
            ++frames;
        }
        return frames;
    }

    std::string BundlePath(const std::string& name) const { return (dir / "bundles" / name).string(); }
    std::string WriteBundle(const std::string& name, const testing_support::BundleFiles& files) const {
        testing_support::WriteBundle(dir / "bundles" / name, files);
        return BundlePath(name);
    }

    testing_support::TempDir dir;
    testing_support::LogCapture log;
};

}  // namespace assets_test
