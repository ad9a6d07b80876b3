// The engine floor's entry point: the test main has called it; calling it again
// (as a program that registers its floors twice would) changes nothing.
#include "engine/register.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/component_registry.h"
#include "engine/data_asset.h"
#include "support/test_env.h"

namespace {

TEST(EngineRegister, AddsItsTypesOnceHoweverOftenItIsCalled) {
    const std::vector<std::string> components = engine::ComponentRegistry::TypeNames();
    const std::vector<std::string> assets = engine::DataAssetRegistry::ClassNames();
    for (const char* type : {"Canvas", "RectTransform", "Image", "Camera", "Rigidbody", "BoxCollider", "ParticleSystem",
                             "AudioSource", "Animator", "LineRenderer", "CanvasScaler"})
        EXPECT_NE(std::find(components.begin(), components.end(), type), components.end()) << type;
    EXPECT_NE(std::find(assets.begin(), assets.end(), "SkeletonDataAsset"), assets.end());

    testing_support::LogCapture log;
    engine::Register();
    engine::Register();
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();  // no "already registered"
    EXPECT_EQ(components, engine::ComponentRegistry::TypeNames());
    EXPECT_EQ(assets, engine::DataAssetRegistry::ClassNames());
}

// Only what the engine floor registers: a program of the engine alone has no game types.
TEST(EngineRegister, HoldsNoTypeOfTheFloorsAbove) {
    for (const char* type : {"Game", "VirtualList", "BattleCamera", "GameSound", "ReferGameObjects"})
        EXPECT_FALSE(engine::ComponentRegistry::Contains(type)) << type;
}

}  // namespace
