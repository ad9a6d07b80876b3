// The expansion-file screen on the sample's boot panel and notice window, fed
// by the desktop bridge's simulated download or by native messages directly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "boot/boot_ui_fixture.h"
#include "core/app_settings.h"
#include "core/coroutine_helper.h"
#include "engine/application.h"
#include "engine/ui/button.h"
#include "platform/platform_services.h"
#include "platform/sdk_event_log.h"
#include "update/download_obb.h"

namespace {

using engine::NetworkReachability;

// Runs the screen on the boot UI as an Android player on wifi, with a simulated download of known
// size and speed. Tests start the component through StartScreen, step frames, then read labels,
// open windows and the log of bridge calls.
class DownloadObbTest : public boot_ui_test::BootUiTest {
protected:
    void SetUp() override {
        BootUiTest::SetUp();
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        engine::Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        // 8388608 bytes at 4194304 bytes per second take 2 seconds, or 120 frames at 60 per
        // second. The frame counts in the tests build on these two numbers.
        AppSettings::Override("platform.desktop.obb.totalBytes", "8388608");
        AppSettings::Override("platform.desktop.obb.bytesPerSecond", "4194304");
        // The services are reset after the overrides, so that a bridge created from here on finds
        // the settings in place.
        PlatformServices::Reset();
        holder_ = engine::GameObject::Create("DownloadObb", nullptr);
    }
    void TearDown() override {
        // Coroutines are stopped before the object that carries the screen is released. Settings,
        // services, reachability and platform are global, so each is put back for the next test.
        CoroutineHelper::Destroy();
        holder_.reset();
        AppSettings::Clear();
        PlatformServices::Reset();
        engine::Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        engine::Application::ResetState();
        BootUiTest::TearDown();
    }

    // Platform and reachability must be chosen before this call, since the frame it runs lets the
    // component's Start act on them.
    DownloadObb* StartScreen() {
        auto* obb = holder_->AddComponent<DownloadObb>();
        Frames(1, 1.0f / 60.0f);  // Start
        return obb;
    }
    // A missing object or label yields a marker string in place of a null access, so a wrong path
    // shows up as a readable mismatch. A plain Text component wins over a TextMeshProUGUI on the
    // same object.
    std::string Text(const std::string& path) const {
        auto* go = Find(path);
        if (!go) return "<none>";
        if (auto* t = go->GetComponent<engine::ui::Text>()) return t->text;
        if (auto* t = go->GetComponent<engine::ui::TextMeshProUGUI>()) return t->text;
        return "<no label>";
    }
    // The notice windows shown (the template carries none).
    static std::vector<PreBreakingWindow*> Dialogs() {
        // Only direct children of the canvas are examined, in sibling order, so index 0 is the
        // first open window.
        std::vector<PreBreakingWindow*> open;
        const engine::Transform& canvas = Find("UI/Canvas")->transform();
        for (int32_t i = 0; i < canvas.childCount(); ++i)
            if (auto* w = canvas.GetChild(i)->gameObject()->GetComponent<PreBreakingWindow>()) open.push_back(w);
        return open;
    }
    static int OpenDialogs() { return static_cast<int>(Dialogs().size()); }
    static std::string DialogText() {
        auto open = Dialogs();
        return open.empty() || !open[0]->content() ? "<none>" : open[0]->content()->text;
    }
    static std::string DialogTitle() {
        auto open = Dialogs();
        return open.empty() || !open[0]->title() ? "<none>" : open[0]->title()->text;
    }
    // The event log is read afresh from disk and keeps earlier calls, so tests look for a
    // substring and not for the whole text.
    std::string BridgeCalls() const { return testing_support::ReadFile(SdkEventLog::Path()); }

    std::shared_ptr<engine::GameObject> holder_;
};

TEST_F(DownloadObbTest, SimulatedDownloadRunsPausesOffWifiAndFinishesWithTheRestartDialog) {
    DownloadObb* obb = StartScreen();
    EXPECT_TRUE(Find("UI/Canvas/booting")->activeSelf());
    EXPECT_TRUE(Find("UI/Canvas/booting/btn")->activeSelf());
    EXPECT_EQ("Pause", Text("UI/Canvas/booting/btn/Text"));
    EXPECT_EQ("0.0%", Text("UI/Canvas/booting/progress/value"));
    EXPECT_THAT(BridgeCalls(), testing::HasSubstr("\"call\":\"startDownloadObb\""));

    Frames(30, 1.0f / 60.0f);  // half a second of the simulated 2 s download
    EXPECT_EQ("Downloading", Text("UI/Canvas/booting/progress/title"));
    EXPECT_EQ("downloading 4.0MB/S", Text("UI/Canvas/booting/progress/info"));
    // The exact percentage depends on how many frames counted towards the download, so the test
    // only asks that it has moved from zero.
    const std::string before = Text("UI/Canvas/booting/progress/value");
    EXPECT_NE("0.0%", before);

    // Only a mobile network: paused with the consent dialog, the button offers to resume.
    engine::Application::SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    // The screen has to notice the changed network by itself: no message is sent here, only frames
    // are stepped.
    Frames(2, 1.0f / 60.0f);
    EXPECT_EQ(DownloadObb::kNeedsCellularConsent, obb->state);
    EXPECT_EQ("Resume", Text("UI/Canvas/booting/btn/Text"));
    ASSERT_EQ(1, OpenDialogs());
    EXPECT_TRUE(log_.Contains("setObbDownloadPausedByWifi:1"));
    const std::string paused = Text("UI/Canvas/booting/progress/value");
    // Sixty frames are a full second, which would add about 50% if the download were still
    // running.
    Frames(60, 1.0f / 60.0f);
    EXPECT_EQ(paused, Text("UI/Canvas/booting/progress/value")) << "no progress while paused";

    // The player allows the mobile network: the dialog closes and the download goes on.
    ASSERT_TRUE(engine::ui::Click("UI/Canvas/prebreaking/Buttons/Confirm"));
    Frames(2, 1.0f / 60.0f);
    EXPECT_THAT(BridgeCalls(), testing::HasSubstr("onObbResumeDownloadOnCell"));
    EXPECT_EQ(DownloadObb::kRunning, obb->state);
    EXPECT_EQ("Pause", Text("UI/Canvas/booting/btn/Text"));
    EXPECT_EQ(0, OpenDialogs());

    // 200 frames are about 3.3 seconds, well beyond the roughly 1.5 seconds of download that
    // remain.
    Frames(200, 1.0f / 60.0f);
    EXPECT_EQ("100.0%", Text("UI/Canvas/booting/progress/value"));
    EXPECT_FALSE(Find("UI/Canvas/booting/btn")->activeSelf()) << "hidden at the end";
    ASSERT_EQ(1, OpenDialogs());
    EXPECT_EQ("download finish, please restart application!", DialogText());
    EXPECT_EQ(engine::ui::ToTextAnchor(4), Dialogs()[0]->content()->alignment) << "centred";
    EXPECT_TRUE(log_.Contains("onObbDownloadFinish!"));
    // The end of the download alone does not set the flag. It turns true with the click on
    // Confirm, which also asks the bridge to quit.
    EXPECT_FALSE(obb->isDownloadFinish());
    ASSERT_TRUE(engine::ui::Click("UI/Canvas/prebreaking/Buttons/Confirm"));
    EXPECT_TRUE(obb->isDownloadFinish());
    EXPECT_THAT(BridgeCalls(), testing::HasSubstr("\"call\":\"forceQuit\""));
    EXPECT_TRUE(engine::Application::isQuitting());
}

// Nobody clicks here: the return of wifi alone must close the window and resume, so a player is
// not left with a question that no longer matters.
TEST_F(DownloadObbTest, WifiComingBackClosesTheConsentDialog) {
    DownloadObb* obb = StartScreen();
    engine::Application::SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    Frames(2, 1.0f / 60.0f);
    ASSERT_EQ(1, OpenDialogs());
    engine::Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    Frames(2, 1.0f / 60.0f);
    EXPECT_EQ(DownloadObb::kRunning, obb->state);
    EXPECT_EQ(0, OpenDialogs());
    EXPECT_EQ("Pause", Text("UI/Canvas/booting/btn/Text"));
}

TEST_F(DownloadObbTest, ButtonPausesAndContinuesThroughTheBridge) {
    DownloadObb* obb = StartScreen();
    Frames(5, 1.0f / 60.0f);
    ASSERT_TRUE(engine::ui::Click("UI/Canvas/booting/btn"));
    Frames(1, 1.0f / 60.0f);
    EXPECT_THAT(BridgeCalls(), testing::HasSubstr("onObbContinueDownload"));
    // This pause has a state of its own, apart from kNeedsCellularConsent, and so opens no window
    // although the button shows the same "Resume" label.
    EXPECT_EQ(2, obb->state) << "paused at the player's request";
    EXPECT_EQ("Resume", Text("UI/Canvas/booting/btn/Text"));
    EXPECT_EQ(0, OpenDialogs()) << "no consent needed";
    const std::string paused = Text("UI/Canvas/booting/progress/value");
    // Half a second would add about 25% if the pause did not hold.
    Frames(30, 1.0f / 60.0f);
    EXPECT_EQ(paused, Text("UI/Canvas/booting/progress/value"));
    ASSERT_TRUE(engine::ui::Click("UI/Canvas/booting/btn"));
    // The same button now resumes, and the same half second must change the percentage.
    Frames(30, 1.0f / 60.0f);
    EXPECT_EQ(DownloadObb::kRunning, obb->state);
    EXPECT_NE(paused, Text("UI/Canvas/booting/progress/value"));
}

TEST_F(DownloadObbTest, NativeMessagesByName) {
    // This replaces the Android platform chosen in SetUp and has to happen before StartScreen, so
    // the messages sent below are the only source of progress.
    engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);  // no bridge, no simulation
    DownloadObb* obb = StartScreen();
    struct SpeedCase {
        std::string json;
        std::string value, info;
    };
    // The percentage is progress over total: 250 of 1000 gives 25.0%. Speeds arrive in KB and
    // change unit at steps of 1024: 512 stays in KB, 2048 / 1024 gives 2.0MB, and 3145728 /
    // 1048576 gives 3.0GB.
    const std::vector<SpeedCase> cases = {
        {R"({"mOverallTotal":1000,"mOverallProgress":250,"mTimeRemaining":9,"mCurrentSpeed":512})", "25.0%",
         "downloading 512.0KB/S"},
        {R"({"mOverallTotal":1000,"mOverallProgress":500,"mTimeRemaining":9,"mCurrentSpeed":2048})", "50.0%",
         "downloading 2.0MB/S"},
        {R"({"mOverallTotal":8,"mOverallProgress":8,"mTimeRemaining":0,"mCurrentSpeed":3145728})", "100.0%",
         "downloading 3.0GB/S"},
    };
    for (const auto& c : cases) {
        // Messages are delivered by method name, as native code sends them. The assertion catches
        // a handler that was renamed and no longer receives them.
        ASSERT_TRUE(holder_->SendMessage("onObbDownloadProgress", c.json));
        EXPECT_EQ(c.value, Text("UI/Canvas/booting/progress/value"));
        EXPECT_EQ(c.info, Text("UI/Canvas/booting/progress/info"));
    }
    // A damaged report changes nothing.
    ASSERT_TRUE(holder_->SendMessage("onObbDownloadProgress", "{\"mOverallTotal\":"));
    // The cut-off JSON must leave the last good values on screen and log exactly one error.
    EXPECT_EQ("100.0%", Text("UI/Canvas/booting/progress/value"));
    EXPECT_EQ(1u, log_.Errors().size());

    ASSERT_TRUE(holder_->SendMessage("setObbDownloadState", "Connecting"));
    EXPECT_EQ("Connecting", Text("UI/Canvas/booting/progress/title"));
    EXPECT_TRUE(log_.Contains("setObbDownloadState: Connecting"));

    // 1 asks for consent and opens the window; -1 withdraws the pause and closes it. The label
    // follows each time.
    ASSERT_TRUE(holder_->SendMessage("setObbDownloadPausedByWifi", "1"));
    EXPECT_EQ(1, OpenDialogs());
    EXPECT_EQ("Whether to download in non-wifi environment?", DialogText());
    EXPECT_EQ("download", DialogTitle());
    ASSERT_TRUE(holder_->SendMessage("setObbDownloadPausedByWifi", "-1"));
    // The window is counted only after a frame has passed, which gives the close time to take
    // effect.
    Frames(1, 1.0f / 60.0f);
    EXPECT_EQ(0, OpenDialogs()) << "1 then -1 closes the consent dialog";
    EXPECT_EQ("Pause", Text("UI/Canvas/booting/btn/Text"));
    // Another positive code also turns the label to "Resume", which sets up the next check: text
    // that is no number must leave that label alone.
    ASSERT_TRUE(holder_->SendMessage("setObbDownloadPausedByWifi", "3"));
    EXPECT_EQ("Resume", Text("UI/Canvas/booting/btn/Text"));
    ASSERT_TRUE(holder_->SendMessage("setObbDownloadPausedByWifi", "paused"));
    EXPECT_EQ(0, obb->state) << "not a number: 0";
    EXPECT_EQ("Resume", Text("UI/Canvas/booting/btn/Text")) << "and nothing else changes";
}

TEST_F(DownloadObbTest, WithoutADialogTheButtonStaysUsable) {
    engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
    // The factory is static and shared by all instances, so it is saved here and restored at the
    // end, or later tests would get no windows.
    auto saved = DownloadObb::showBreakingWindow;
    // The factory now returns an empty pointer. Both messages that would open a window, the
    // consent question and the finish notice, must cope with that.
    DownloadObb::showBreakingWindow = [] { return std::shared_ptr<DownloadObb::Dialog>(); };
    DownloadObb* obb = StartScreen();
    ASSERT_TRUE(holder_->SendMessage("setObbDownloadPausedByWifi", "1"));
    ASSERT_TRUE(holder_->SendMessage("onObbDownloadFinish", ""));
    EXPECT_EQ(0, OpenDialogs());
    // With no window there is no Confirm to click, so the finished flag stays false.
    EXPECT_FALSE(obb->isDownloadFinish());
    DownloadObb::showBreakingWindow = saved;
}

}  // namespace
