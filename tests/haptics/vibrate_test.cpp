// Vibration patterns as the Android vibrator receives them (the desktop vibrator
// records every call in sdk-events.jsonl).
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/settings.h"
#include "haptics/vibrate_android.h"
#include "haptics/vibrate_helper.h"
#include "lua/lua_env.h"
#include "platform/android_vibrator.h"
#include "platform/sdk_services.h"
#include "../platform/platform_fixture.h"

namespace {

using platform_test::SdkCalls;

// A device without a vibrator: records the fallback calls the facade makes.
class NoVibrator final : public AndroidVibrator {
public:
    bool hasVibrator() override { return false; }
    bool hasAmplitudeControl() override { return false; }
    void vibrate(int64_t) override { ++calls; }
    void vibrate(std::span<const int64_t>, int32_t) override { ++calls; }
    void vibrateOneShot(int64_t, int32_t) override { ++calls; }
    void vibrateWaveform(std::span<const int64_t>, std::span<const int32_t>, int32_t) override { ++calls; }
    void cancel() override {}
    void deviceVibrate() override { ++deviceCalls; }
    static inline int calls = 0;
    static inline int deviceCalls = 0;
};

class Vibrate : public platform_test::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        SetApiLevel("Android OS 13 / API-33");
    }
    static void SetApiLevel(const std::string& os) {
        engine::DeviceProfile profile;
        profile.operatingSystem = os;
        engine::SystemInfo::SetDeviceProfile(profile);  // read at the first vibration of the test
    }
};

TEST_F(Vibrate, EveryPatternReachesTheWaveformInterfaceWithItsTimings) {
    struct Case {
        VibrateTypes type;
        std::string expected;
    };
    const Case cases[] = {
        {VibrateTypes::Selection, R"(createOneShot {"milliseconds":20,"amplitude":20})"},
        {VibrateTypes::Success, R"(createWaveform {"timings":[0,20,20,80],"amplitudes":[0,20,0,255],"repeat":-1})"},
        {VibrateTypes::Warning, R"(createWaveform {"timings":[0,80,20,40],"amplitudes":[0,255,0,120],"repeat":-1})"},
        {VibrateTypes::Failure,
         R"(createWaveform {"timings":[0,40,20,40,20,80,20,20],"amplitudes":[0,120,0,120,0,255,0,20],"repeat":-1})"},
        {VibrateTypes::Skill, R"(createWaveform {"timings":[0,20,40],"amplitudes":[0,0,120],"repeat":-1})"},
        {VibrateTypes::LightImpact, R"(createWaveform {"timings":[0,20],"amplitudes":[0,20],"repeat":-1})"},
        {VibrateTypes::MediumImpact, R"(createWaveform {"timings":[0,40],"amplitudes":[0,120],"repeat":-1})"},
        {VibrateTypes::HeavyImpact, R"(createWaveform {"timings":[0,80],"amplitudes":[0,255],"repeat":-1})"},
        {VibrateTypes::RigidImpact, R"(createWaveform {"timings":[0,20],"amplitudes":[0,255],"repeat":-1})"},
        {VibrateTypes::SoftImpact, R"(createWaveform {"timings":[0,80],"amplitudes":[0,40],"repeat":-1})"},
    };
    for (const auto& c : cases) VibrateHelper::VibrateByType(c.type);
    auto calls = SdkCalls("vibrator");
    ASSERT_EQ(calls.size(), std::size(cases));
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i], cases[i].expected) << int(cases[i].type);
}

TEST_F(Vibrate, BelowApi26PatternsKeepTheirRhythmButLoseStrength) {
    SetApiLevel("Android OS 7.1 / API-25 (N2G47H)");
    EXPECT_EQ(VibrateAndroid::AndroidSDKVersion(), 25);
    VibrateHelper::VibrateByType(VibrateTypes::Success);
    VibrateHelper::VibrateByType(VibrateTypes::Selection);
    VibrateHelper::ContinuousVibrate(0.25f, 0.5f);
    EXPECT_FALSE(VibrateAndroid::AndroidHasAmplitudeControl());
    EXPECT_EQ(SdkCalls("vibrator"), (std::vector<std::string>{R"(vibrate {"timings":[0,20,20,80],"repeat":-1})",
                                                             R"(vibrate {"milliseconds":20})",
                                                             R"(vibrate {"milliseconds":250})"}));
}

TEST_F(Vibrate, ContinuousVibrateTruncatesDurationAndStrength) {
    VibrateHelper::ContinuousVibrate(0.25f, 0.5f);
    EXPECT_EQ(SdkCalls("vibrator"), std::vector<std::string>{R"(createOneShot {"milliseconds":250,"amplitude":127})"});
    // A strength that maps to 0 is refused by the platform, and the caller hears of it.
    EXPECT_THROW(VibrateHelper::ContinuousVibrate(0.1f, 0.0f), std::invalid_argument);
}

TEST_F(Vibrate, ParamsRebuildEveryPattern) {
    VibrateHelper::SetVibrateParams(30, 40, 80, 20, 80, 20, 120, 255, 255, 40);
    VibrateHelper::VibrateByType(VibrateTypes::Success);
    VibrateHelper::Vibrate();
    EXPECT_EQ(SdkCalls("vibrator"),
              (std::vector<std::string>{R"(createWaveform {"timings":[0,30,30,80],"amplitudes":[0,20,0,255],"repeat":-1})",
                                        R"(createOneShot {"milliseconds":30,"amplitude":20})"}));
}

TEST_F(Vibrate, SwitchedOffNothingVibratesButCancelStillCancels) {
    VibrateHelper::SetVibrateEnabled(false);
    VibrateHelper::Vibrate();
    VibrateHelper::VibrateByType(VibrateTypes::HeavyImpact);
    VibrateHelper::ContinuousVibrate(1, 1);
    VibrateHelper::CancelVibrate();
    EXPECT_EQ(SdkCalls("vibrator"), std::vector<std::string>{"cancel {}"});
}

TEST_F(Vibrate, OutOfRangeTypesFallBackToThePlainDeviceVibration) {
    VibrateHelper::VibrateByType(static_cast<VibrateTypes>(10));
    VibrateHelper::VibrateByType(static_cast<VibrateTypes>(-1));
    EXPECT_EQ(SdkCalls("vibrator"), (std::vector<std::string>{"Handheld.Vibrate {}", "Handheld.Vibrate {}"}));
}

TEST_F(Vibrate, WithoutAVibratorEveryCallIsThePlainVibration) {
    SdkServices::SetVibrator(std::make_unique<NoVibrator>());
    NoVibrator::calls = NoVibrator::deviceCalls = 0;
    EXPECT_FALSE(VibrateHelper::IsSupportedVibrate());
    VibrateHelper::Vibrate();
    VibrateHelper::ContinuousVibrate(1, 1);
    VibrateHelper::VibrateByType(VibrateTypes::Success);
    EXPECT_EQ(NoVibrator::calls, 0);
    EXPECT_EQ(NoVibrator::deviceCalls, 3);
}

TEST_F(Vibrate, OffAndroidNothingHappens) {
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
    VibrateHelper::Vibrate();
    VibrateHelper::CancelVibrate();
    EXPECT_FALSE(VibrateHelper::IsSupportedVibrate());
    EXPECT_TRUE(SdkCalls("vibrator").empty());
}

TEST_F(Vibrate, ScriptsReachTheFacade) {
    lua::LuaEnv env;
    auto r = env.DoString(R"(
        VibrateHelper.VibrateByType(VibrateTypes.HeavyImpact)
        VibrateHelper.SetVibrateEnabled(false)
        VibrateHelper.Vibrate()
        assert(VibrateAndroid.Remap(0.5, 0, 1, 0, 255) == 127.5)
        assert(VibrateAndroid.LightDuration == 20)
    )");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(SdkCalls("vibrator"),
              std::vector<std::string>{R"(createWaveform {"timings":[0,80],"amplitudes":[0,255],"repeat":-1})"});
    auto bad = env.DoString("VibrateHelper.SetVibrateEnabled(true) VibrateHelper.ContinuousVibrate(0.1, 0)");
    EXPECT_FALSE(bad.ok);
}

}  // namespace
