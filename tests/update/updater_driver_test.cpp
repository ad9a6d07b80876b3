// The driver's own decisions: recorded version, version comparison, the
// gateway exchange and the app-upgrade dialog.
#include "updater_fixture.h"

namespace updater_test {
namespace {

using Flag = Updater::UpdateFlag;

// Each case stores a number packed as main * 10000 + sub and a manifest, then lets
// FetchLocalVersion judge them. The same main with a sub at or above the build's counts as
// unchanged, so kSub + 194 keeps its manifest and number. A 0, a different main or a lower sub
// counts as changed: the manifest goes, and the stored number becomes GameVersion::code.
TEST_F(UpdaterTest, RecordedVersionDecidesWhetherTheBuildChanged) {
    struct Case {
        int32_t recorded;
        bool changed;
        int32_t sub;  // GameConfig::version() afterwards
    } cases[] = {
        {0, true, kSub},                                // first install
        {kMain * 10000 + kSub, false, kSub},            // same build
        {kMain * 10000 + kSub + 194, false, kSub + 194}, // resource updates installed earlier
        {(kMain + 1) * 10000 + 1, true, kSub},          // another main version: a changed build
        {kMain * 10000 + kSub - 1, true, kSub},         // older than the build
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recorded);
        // The version is global state, so without the reset a sub left by the case before could
        // decide the check below.
        GameConfig::Reset();
        // Written again on each pass because a changed build removes it, and the existence check
        // needs a file to start from.
        data.Write("manifest", M::XManifestInfo::Init().ToJson());
        PrefsHelper::SetInt("Version", c.recorded);
        EXPECT_EQ(Updater::FetchLocalVersion(), c.changed);
        EXPECT_EQ(fs::exists(data / "manifest"), !c.changed);
        EXPECT_EQ(GameConfig::version().SubVersion, c.sub);
        EXPECT_EQ(PrefsHelper::GetInt("Version", 0), c.changed ? GameVersion::code : c.recorded);
    }
}

// The main number decides first: against 105.20, version 106.0 is a Game upgrade despite its lower
// sub, and 104.99 is nothing despite its higher one. Only with equal mains does the sub count, and
// older versions are not offered as downgrades.
TEST_F(UpdaterTest, CompareVersionOnMainThenSub) {
    GameConfig::version() = GameConfig::VersionInfo(105, 20);
    EXPECT_EQ(Updater::CompareVersion(GameConfig::VersionInfo(106, 0)), Flag::Game);
    EXPECT_EQ(Updater::CompareVersion(GameConfig::VersionInfo(105, 21)), Flag::Resource);
    EXPECT_EQ(Updater::CompareVersion(GameConfig::VersionInfo(105, 20)), Flag::None);
    EXPECT_EQ(Updater::CompareVersion(GameConfig::VersionInfo(104, 99)), Flag::None);
    // Subs compare as whole numbers, not as decimals: 3 is below 20, so 105.3 is older than
    // 105.20.
    EXPECT_EQ(Updater::CompareVersion(GameConfig::VersionInfo(105, 3)), Flag::None);
    EXPECT_TRUE(log.Contains("VesrionCompare: cur(105.20) new(105.3)"));
}

// Runs the gateway exchange alone.
class GatewayTest : public UpdaterTest {
protected:
    // The frame cap keeps a stuck exchange from hanging the test. At the default dt, 20000 frames
    // are about 33 game seconds, well past the 5 second gateway limit. Reaching the cap raises no
    // failure here, so the caller's checks have to show it.
    void Exchange(float dt = kFrame) {
        engine::Coroutine task = CoroutineHelper::Run(Updater::CheckUpdate(GameConfig::MakeVersionRequestUrl(), nullptr));
        for (int i = 0; i < 20000 && task.IsRunning(); ++i) Frame(dt);
    }
    // `ver` is pasted in as raw JSON, an object whose values are records encoded as strings, hence
    // the escaped quotes in the callers. The other members are fixed, so tests can check that they
    // arrive whatever the version part holds.
    void Gateway(const std::string& ver) {
        site.Write("api/ver/get2", "{\"code\":0,\"data\":{\"ver\":" + ver +
                                       ",\"locale\":\"de\",\"client\":{\"cdn_url\":\"cdn\"},"
                                       "\"platform\":{\"pname\":\"android\",\"status\":2}}}");
    }
};

// The channel's own record wins, giving 1500 in the first case. An empty record or an empty
// channel name falls back to "default", giving 1600 and 1700. With neither a matching record nor a
// default, the exchange fails and names the channel in the log.
TEST_F(GatewayTest, ChannelRecordThenDefault) {
    struct Case {
        std::string channel;
        std::string ver;
        int32_t sub;  // 0: no record
    } cases[] = {
        {"c9", R"({"c9":"{\"MainVersion\":100,\"SubVersion\":1500}","default":"{\"SubVersion\":1}"})", 1500},
        {"c9", R"({"c9":"","default":"{\"MainVersion\":100,\"SubVersion\":1600}"})", 1600},
        {"", R"({"c9":"{\"SubVersion\":5}","default":"{\"MainVersion\":100,\"SubVersion\":1700}"})", 1700},
        {"c9", R"({"c1":"{\"SubVersion\":5}"})", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ver);
        // A version left by the previous case would hide the failure expected in the last one.
        // flag_ is not reset here, so that last case also shows that the exchange itself puts it
        // back to None.
        Updater::_newVersion().reset();
        log.Clear();
        GameConfig::channel() = c.channel;
        Gateway(c.ver);
        Exchange();
        if (c.sub) {
            ASSERT_TRUE(Updater::_newVersion());
            EXPECT_EQ(Updater::_newVersion()->SubVersion, c.sub);
            EXPECT_EQ(Updater::flag_(), Flag::Resource);
            // These records carry no checksum group, and the missing values read as 0.
            EXPECT_TRUE(log.Contains("FatSumGroup [android(0), ios(0)]"));
        } else {
            EXPECT_FALSE(Updater::_newVersion());
            EXPECT_TRUE(log.Contains("Updater can't get ver for channel(c9)"));
            EXPECT_TRUE(log.Contains("Updater.CheckUpdate failed. {"));
            EXPECT_EQ(Updater::flag_(), Flag::None);
        }
        // The rest of the answer is kept for the scripts either way.
        EXPECT_EQ(GameConfig::locale(), "de");
        ASSERT_TRUE(GameConfig::versionData());
        EXPECT_EQ(GameConfig::versionData()->client->cdn_url, "cdn");
        EXPECT_EQ(GameConfig::versionData()->platform->status, 2);
    }
}

TEST_F(GatewayTest, UnusableAnswersAreLoggedAndChangeNothing) {
    struct Case {
        std::string body;
        std::string error;
    } cases[] = {
        {"not json", "Updater.CheckUpdate failed. not json"},
        {R"({"code":1})", "Updater.CheckUpdate failed. {\"code\":1}"},
    };
    for (const Case& c : cases) {
        log.Clear();
        site.Write("api/ver/get2", c.body);
        Exchange();
        EXPECT_TRUE(log.Contains(c.error)) << c.body;
        EXPECT_EQ(Updater::flag_(), Flag::None);
    }
    // The site still holds the {"code":1} body, so the status is what differs now. Only the
    // message prefix is checked.
    server->SetFault("api/ver/get2", HttpsFault::Status(500));
    log.Clear();
    Exchange();
    EXPECT_TRUE(log.Contains("Updater.CheckUpdate failed. ")) << log.All().size();
}

// The limit runs on game time: at 0.5 s a frame, 5 s pass in about ten frames, which take only
// milliseconds of wall time. The server's 3 s wall delay therefore outlasts the limit without
// slowing the loop.
TEST_F(GatewayTest, SilentGatewayEndsAfterFiveSecondsOfGameTime) {
    Gateway(R"({"default":"{\"MainVersion\":100,\"SubVersion\":1500}"})");
    server->SetFault("api/ver/get2", HttpsFault::Delay(std::chrono::seconds(3)));
    const float start = engine::Time::time();
    Exchange(0.5f);
    EXPECT_GE(engine::Time::time() - start, Updater::HTTPTIMEOUT);
    // One extra second leaves room for two frames of overshoot, since the limit can only be
    // noticed on a frame boundary.
    EXPECT_LE(engine::Time::time() - start, Updater::HTTPTIMEOUT + 1.0f);
    EXPECT_FALSE(Updater::_newVersion());
    EXPECT_EQ(Updater::flag_(), Flag::None);
    // A timeout is logged as information about the boot, not as an error.
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(log.Contains("no answer from the version gateway in 5 s; the game boots on its local content"));
}

// App upgrades: the dialog's answers and what the boot does with them.
class UpgradeTest : public UpdaterTest {
protected:
    void SetUp() override {
        UpdaterTest::SetUp();
        dialog = std::make_shared<FakeDialog>();
        Updater::SetDialog(dialog);
        // Records the address instead of opening it, so tests can count how often the download
        // page was requested.
        Updater::openUrl = [this](const std::string& url) { opened.push_back(url); };
        InstallLocal("lua/main.lua", "installed");
    }
    // A main number one above the build's makes the comparison yield Game. The extra members start
    // with a comma because they are appended inside the record.
    void Offer(bool forced, const std::string& apk = "https://store.example/app") {
        PublishGateway(kMain + 1, 0, 0,
                       ",\"ApkUrl\":\"" + apk + "\",\"ForceUpgrade\":" + (forced ? "true" : "false"));
    }
    std::shared_ptr<FakeDialog> dialog;
    std::vector<std::string> opened;
};

// Both answers close the dialog once and let the boot finish on the installed files. They differ
// only in whether the download page opens. The expected texts are keys, because FakeDialog returns
// the key as its text.
TEST_F(UpgradeTest, OptionalUpgradeEitherAnswerGoesOnIntoTheGame) {
    for (auto answer : {FakeDialog::Answer::Confirm, FakeDialog::Answer::Cancel}) {
        dialog->answer = answer;
        // The same dialog object serves both passes, so its count has to start over.
        dialog->closed = 0;
        opened.clear();
        Offer(false);
        ASSERT_TRUE(RunUpdate());
        EXPECT_EQ(Updater::flag_(), Flag::Game);
        EXPECT_TRUE(Updater::success());
        EXPECT_EQ(dialog->texts, (std::vector<std::string>{"newvertitle", "newverhint", "upgrade", "cancel"}));
        EXPECT_EQ(dialog->closed, 1);
        EXPECT_EQ(opened.size(), answer == FakeDialog::Answer::Confirm ? 1u : 0u);
        EXPECT_TRUE(Reported(Stage::DownloadApk));
        EXPECT_EQ(stages.back().stage, Stage::Finish);
        EXPECT_EQ(ReadFile(data / "lua/main.lua"), "installed");
    }
}

TEST_F(UpgradeTest, OptionalUpgradeWaitsForTheAnswer) {
    Offer(false);
    engine::Coroutine task = CoroutineHelper::Run(Updater::DoUpdate(nullptr));
    // The dialog appears only after the gateway exchange, so frames run until Show has been
    // called.
    for (int i = 0; i < 20000 && dialog->shown == 0; ++i) Frame();
    ASSERT_EQ(dialog->shown, 1);
    for (int i = 0; i < 10; ++i) engine::Engine::Step(1.0f / 60);
    EXPECT_TRUE(task.IsRunning());
    EXPECT_FALSE(Updater::success());
    // The test plays the player here: with Answer::None the dialog only stores its callbacks. The
    // two steps that follow give the coroutine time to see the answer and end.
    dialog->cancel();
    engine::Engine::Step(1.0f / 60);
    engine::Engine::Step(1.0f / 60);
    EXPECT_FALSE(task.IsRunning());
    EXPECT_TRUE(Updater::success());
}

// The update coroutine ends here too, which is why RunUpdate returns true, but success() stays
// false and the dialog is left open. Confirm opens the page without closing it.
TEST_F(UpgradeTest, ForcedUpgradeKeepsTheDialogAndStopsTheBoot) {
    dialog->answer = FakeDialog::Answer::Confirm;
    Offer(true);
    ASSERT_TRUE(RunUpdate());
    EXPECT_FALSE(Updater::success());
    EXPECT_EQ(stages.back().stage, Stage::Finish);
    EXPECT_EQ(dialog->texts, (std::vector<std::string>{"newvertitle", "newversion", "upgrade", "quit"}));
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/app"});
    EXPECT_EQ(dialog->closed, 0);

    // Its cancel button quits.
    engine::Application::SetPlatform(engine::RuntimePlatform::OSXPlayer);
    // The callback runs after the update coroutine has ended, so it must not depend on anything
    // that lived only in that coroutine.
    dialog->cancel();
    EXPECT_TRUE(engine::Application::isQuitting());
}

TEST_F(UpgradeTest, UpgradeWithoutDownloadPageOrDialogGoesOn) {
    Offer(false, "");
    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(dialog->shown, 0);
    EXPECT_TRUE(Updater::success());

    // Show now returns false before it counts or stores anything. Even a forced upgrade must not
    // block a player who has no dialog to answer.
    dialog->canShow = false;
    Offer(true);
    ASSERT_TRUE(RunUpdate());
    EXPECT_TRUE(Updater::success());  // nothing could be shown: the boot goes on
}

TEST_F(UpdaterTest, UntrustedServersFailTheUpdateAndTheBootGoesOn) {
    InstallLocal("lua/main.lua", "installed");
    M::XManifestInfo remote = M::XManifestInfo::Init();
    // Different content under the installed name, so a download that got through would show in the
    // file read back at the end.
    remote.files.push_back(PublishFile("lua/main.lua", "new"));
    PublishRelease(remote);

    // The gateway's certificate does not verify.
    ASSERT_TRUE(engine::net::HttpClient::SetExtraCaFile(""));
    ASSERT_TRUE(RunUpdate());
    EXPECT_TRUE(Updater::success());
    EXPECT_EQ(Updater::flag_(), Flag::None);
    EXPECT_TRUE(log.Contains("Updater.CheckUpdate failed. "));

    // The gateway verifies, the content server does not.
    TempDir otherSite;
    // A second server whose CA file is never handed to the client, so only the gateway's
    // certificate verifies.
    HttpsServer content(otherSite.path());
    // The manifest has no checksum suffix because the record below gives no checksum group.
    otherSite.Write("res/android/manifest", remote.ToJson());
    ASSERT_TRUE(engine::net::HttpClient::SetExtraCaFile(server->caFile()));
    site.Write("api/ver/get2",
               "{\"data\":{\"ver\":{\"default\":\"{\\\"MainVersion\\\":" + std::to_string(kMain) +
                   ",\\\"SubVersion\\\":" + std::to_string(kSub + 1) + ",\\\"ResRoot\\\":\\\"" + content.Url("res/") +
                   "\\\"}\"}}}");
    log.Clear();
    ASSERT_TRUE(RunUpdate());
    EXPECT_TRUE(Updater::success());
    EXPECT_TRUE(log.Contains("UpdaterResource: fetch FAT failed."));
    EXPECT_EQ(ReadFile(data / "lua/main.lua"), "installed");
    // The offered kSub + 1 must not be recorded, or the next start would take the old files for
    // the new version.
    EXPECT_EQ(RecordedVersion(), GameVersion::code);
    EXPECT_TRUE(XLoader::hasInit());
}

}  // namespace
}  // namespace updater_test
