// Vibration patterns as the Android vibrator receives them (the desktop vibrator
// records every call in sdk-events.jsonl).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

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
    // This answer alone makes the device unsupported; the vibrate overloads below only count, so a
    // call that slips past the check shows up.
    bool hasVibrator() override { return false; }
    bool hasAmplitudeControl() override { return false; }
    void vibrate(int64_t) override { ++calls; }
    void vibrate(std::span<const int64_t>, int32_t) override { ++calls; }
    void vibrateOneShot(int64_t, int32_t) override { ++calls; }
    void vibrateWaveform(std::span<const int64_t>, std::span<const int32_t>, int32_t) override { ++calls; }
    void cancel() override {}
    // Counted apart from the other calls, so the test can tell the plain vibration from a timed
    // one.
    void deviceVibrate() override { ++deviceCalls; }
    // Static because the test hands the object over in a unique_ptr and keeps no pointer to read
    // from. The counts therefore outlive the object and have to be zeroed before use.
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

// Each timing pairs with the amplitude at the same index, and amplitude 0 is a pause. Success
// therefore starts at once, runs 20 ms at 20, pauses 20 ms and runs 80 ms at 255. A repeat of -1
// plays the pattern once.
TEST_F(Vibrate, EveryPatternReachesTheWaveformInterfaceWithItsTimings) {
    struct Case {
        VibrateTypes type;
        std::string expected;
    };
    // Selection is the one type sent as a single shot. Skill has two silent steps, so it waits 20
    // ms before its 40 ms pulse at 120.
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
    // Stops the test on a count mismatch, because the loop below indexes the cases by call number.
    ASSERT_EQ(calls.size(), std::size(cases));
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i], cases[i].expected) << int(cases[i].type);
}

// Amplitudes came to Android with API 26. On an older level the same timings go through the plain
// vibrate calls: Success keeps 0,20,20,80 without strengths, and 0.25 s becomes 250 ms while the
// strength of 0.5 is dropped.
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

// Seconds become milliseconds, 0.25 to 250, and strength is scaled to 255: 0.5 gives 127.5, which
// is cut to 127 and not rounded to 128.
TEST_F(Vibrate, ContinuousVibrateTruncatesDurationAndStrength) {
    VibrateHelper::ContinuousVibrate(0.25f, 0.5f);
    EXPECT_EQ(SdkCalls("vibrator"), std::vector<std::string>{R"(createOneShot {"milliseconds":250,"amplitude":127})"});
    // A strength that maps to 0 is refused by the platform, and the caller hears of it.
    EXPECT_THROW(VibrateHelper::ContinuousVibrate(0.1f, 0.0f), std::invalid_argument);
}

// What the device refuses is refused where it is given, with its true value in the
// text; the values in force stay, so later calls are not the ones that fail.
TEST_F(Vibrate, ValuesTheDeviceRefusesFailWhereTheyAreGiven) {
    struct Params {
        int64_t d[5];
        int32_t a[5];
        const char* error;
    } const refused[] = {
        {{-20, 40, 80, 20, 80}, {20, 120, 255, 255, 40}, "lightDuration must be above 0 ms (lightDuration=-20)"},
        {{20, 40, 0, 20, 80}, {20, 120, 255, 255, 40}, "heavyDuration must be above 0 ms (heavyDuration=0)"},
        {{20, 40, 80, 20, 80}, {0, 120, 255, 255, 40}, "lightAmplitude must be -1 (the default strength) or 1..255"},
        {{20, 40, 80, 20, 80},
         {20, 300, 255, 255, 40},
         "mediumAmplitude must be -1 (the default strength) or 0..255 (mediumAmplitude=300)"},
        {{20, 40, 80, 20, 80}, {20, 120, 255, 255, -2}, "(softAmplitude=-2)"},
    };
    for (const Params& p : refused) {
        try {
            VibrateHelper::SetVibrateParams(p.d[0], p.d[1], p.d[2], p.d[3], p.d[4], p.a[0], p.a[1], p.a[2], p.a[3],
                                            p.a[4]);
            ADD_FAILURE() << "accepted: " << p.error;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(p.error), std::string::npos) << e.what();
        }
    }
    VibrateHelper::SetVibrateParams(20, 40, 80, 20, 80, -1, 0, 255, 255, 40);  // the device's own edges
    VibrateHelper::Vibrate();
    VibrateHelper::VibrateByType(VibrateTypes::Success);
    EXPECT_EQ(
        SdkCalls("vibrator"),
        (std::vector<std::string>{R"(createOneShot {"milliseconds":20,"amplitude":-1})",
                                  R"(createWaveform {"timings":[0,20,20,80],"amplitudes":[0,-1,0,255],"repeat":-1})"}));

    struct Continuous {
        float seconds, amplitude;
        const char* error;
    } const continuous[] = {
        {0.1f, 1e9f, "(amplitude=255000002560)"},
        {0.1f, -1e30f, "E+32)"},
        {-1.0f, 0.5f, "duration must be positive (duration=-1000)"},
        {1e30f, 0.5f, "duration out of range"},
    };
    for (const Continuous& c : continuous) {
        try {
            VibrateHelper::ContinuousVibrate(c.seconds, c.amplitude);
            ADD_FAILURE() << "accepted: " << c.error;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }

    // Scripts setting one tunable meet the same check; a value beyond 32 bits is an argument error.
    lua::LuaEnv env;
    EXPECT_NE(env.DoString("VibrateAndroid.HeavyAmplitude = 256").error.find("(HeavyAmplitude=256)"),
              std::string::npos);
    EXPECT_NE(env.DoString("VibrateAndroid.LightAmplitude = 2^32 + 20").error.find("value 4294967316 is outside"),
              std::string::npos);
    EXPECT_NE(env.DoString("VibrateAndroid.SoftDuration = -5").error.find("(SoftDuration=-5)"), std::string::npos);
    EXPECT_TRUE(env.DoString("VibrateAndroid.SoftDuration = 90 assert(VibrateAndroid.SoftDuration == 90)").ok);
    EXPECT_EQ(VibrateAndroid::HeavyAmplitude(), 255);
}

// The desktop vibrator refuses what VibrationEffect refuses.
TEST(DesktopVibrator, RefusesWhatTheDeviceRefuses) {
    auto vibrator = MakeDesktopAndroidVibrator();
    using Timings = std::vector<int64_t>;
    using Amplitudes = std::vector<int32_t>;
    struct Wave {
        Timings timings;
        Amplitudes amplitudes;
        int32_t repeat;
        const char* error;
    } const waves[] = {
        {{0, -5}, {0, 10}, -1, "timings must all be >= 0 (timing=-5)"}, {{0, 5}, {0, 256}, -1, "(amplitude=256)"},
        {{0, 0}, {0, 10}, -1, "at least one timing must be non-zero"},  {{0, 5}, {0}, -1, "must be of equal length"},
        {{0, 5}, {0, 10}, 2, "repeat index must be within the bounds"},
    };
    for (const Wave& w : waves) {
        try {
            vibrator->vibrateWaveform(w.timings, w.amplitudes, w.repeat);
            ADD_FAILURE() << "accepted: " << w.error;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(w.error), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(vibrator->vibrateOneShot(0, 10), std::invalid_argument);
    EXPECT_THROW(vibrator->vibrateOneShot(-3, 10), std::invalid_argument);
    EXPECT_THROW(vibrator->vibrate(Timings{0, 5}, 2), std::out_of_range);
    EXPECT_NO_THROW(vibrator->vibrateWaveform(Timings{0, 5}, Amplitudes{0, -1}, 1));
}

TEST_F(Vibrate, ParamsRebuildEveryPattern) {
    // Only the first value departs from the numbers in the pattern table: the light duration goes
    // from 20 to 30. Success uses it for both its first pulse and its pause, hence 0,30,30,80, and
    // the plain Vibrate uses it too.
    VibrateHelper::SetVibrateParams(30, 40, 80, 20, 80, 20, 120, 255, 255, 40);
    VibrateHelper::VibrateByType(VibrateTypes::Success);
    VibrateHelper::Vibrate();
    EXPECT_EQ(SdkCalls("vibrator"),
              (std::vector<std::string>{R"(createWaveform {"timings":[0,30,30,80],"amplitudes":[0,20,0,255],"repeat":-1})",
                                        R"(createOneShot {"milliseconds":30,"amplitude":20})"}));
}

// The switch holds back new vibrations only. Cancel ignores it, so a vibration that is already
// running can still be stopped after switching off.
TEST_F(Vibrate, SwitchedOffNothingVibratesButCancelStillCancels) {
    VibrateHelper::SetVibrateEnabled(false);
    VibrateHelper::Vibrate();
    VibrateHelper::VibrateByType(VibrateTypes::HeavyImpact);
    VibrateHelper::ContinuousVibrate(1, 1);
    VibrateHelper::CancelVibrate();
    EXPECT_EQ(SdkCalls("vibrator"), std::vector<std::string>{"cancel {}"});
}

// The values 10 and -1 lie just past either end of the ten types, so both bounds are checked.
TEST_F(Vibrate, OutOfRangeTypesFallBackToThePlainDeviceVibration) {
    VibrateHelper::VibrateByType(static_cast<VibrateTypes>(10));
    VibrateHelper::VibrateByType(static_cast<VibrateTypes>(-1));
    EXPECT_EQ(SdkCalls("vibrator"), (std::vector<std::string>{"Handheld.Vibrate {}", "Handheld.Vibrate {}"}));
}

TEST_F(Vibrate, WithoutAVibratorEveryCallIsThePlainVibration) {
    SdkServices::SetVibrator(std::make_unique<NoVibrator>());
    // The counts are static and may hold values from an earlier run, so they start from zero here.
    NoVibrator::calls = NoVibrator::deviceCalls = 0;
    EXPECT_FALSE(VibrateHelper::IsSupportedVibrate());
    VibrateHelper::Vibrate();
    VibrateHelper::ContinuousVibrate(1, 1);
    VibrateHelper::VibrateByType(VibrateTypes::Success);
    EXPECT_EQ(NoVibrator::calls, 0);
    // One plain vibration for each of the three facade calls above; their durations, strengths and
    // pattern are lost.
    EXPECT_EQ(NoVibrator::deviceCalls, 3);
}

// On another platform even the plain vibration and the cancel are dropped, which is why the whole
// record must be empty.
TEST_F(Vibrate, OffAndroidNothingHappens) {
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
    VibrateHelper::Vibrate();
    VibrateHelper::CancelVibrate();
    EXPECT_FALSE(VibrateHelper::IsSupportedVibrate());
    EXPECT_TRUE(SdkCalls("vibrator").empty());
}

TEST_F(Vibrate, ScriptsReachTheFacade) {
    lua::LuaEnv env;
    // Remap keeps the fraction, so 0.5 gives 127.5 here; the cut to a whole amplitude happens
    // elsewhere. The Vibrate after switching off must add no call, which leaves HeavyImpact alone
    // in the record.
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
    // Vibration has to be switched on again first, or the call would end quietly before the zero
    // strength is refused. The C++ exception reaches the script as an error and not as a crash.
    auto bad = env.DoString("VibrateHelper.SetVibrateEnabled(true) VibrateHelper.ContinuousVibrate(0.1, 0)");
    EXPECT_FALSE(bad.ok);
}

}  // namespace
