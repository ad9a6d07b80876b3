// DownloadStrategy, ProcessPackRes and DownloadObb as scripts see them.
#include <gtest/gtest.h>

#include "core/coroutine_helper.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/services.h"
#include "manifest/xmanifest.h"
#include "support/lua_test.h"
#include "update/download_obb.h"
#include "update/download_strategy.h"
#include "update/process_pack_res.h"

namespace {

// The engine, the pack processor and the download run are process-wide, so SetUp and TearDown
// reset them around each test, and every test works in a temporary data folder of its own.
class BackgroundLua : public testing_support::LuaTest {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::Application::SetPersistentDataPath(data.str());
        ProcessPackRes::Reset();  // made from this data folder
    }
    void TearDown() override {
        // The run is stopped first, so it cannot call a script while the coroutine helper and the
        // engine are being taken down.
        DownloadStrategy::StopDownload();
        CoroutineHelper::Destroy();
        engine::Engine::Reset();
        engine::Application::SetPersistentDataPath("");
    }
    testing_support::TempDir data;
    engine::Services services_;  // the scripts' download choices as built
};

TEST_F(BackgroundLua, DownloadStrategySettingsSizesAndAnEmptyCategory) {
    auto pack = std::make_shared<XManifest::Pack>();
    pack->name = "p";
    pack->size = 1234;
    pack->packageType = XManifest::PackageType::Package2;
    XManifest::Instance().Add(pack);
    Run("DownloadStrategy.IsInWifiOrForceDownload = true; DownloadStrategy.DownloadTimeout = 5");
    // On a mobile network the Wi-Fi half of the property is false, so the true read next comes
    // from the forced flag that the script set.
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_TRUE(Eval<bool>("DownloadStrategy.IsInWifiOrForceDownload"));
    EXPECT_FLOAT_EQ(5.0f, DownloadStrategy::DownloadTimeout());
    EXPECT_EQ(1234, Eval<int>("DownloadStrategy.TotalBytes(2)"));
    // Category 1 holds nothing, so the final report arrives inside the call: no frame runs before
    // the result is read. -10 is the code for a finished run, and the total is 0.
    Run("result = nil; DownloadStrategy.StartDownload(1, function(p, total) result = {p, total} end)");
    EXPECT_EQ(-10, Eval<int>("result[1]"));
    EXPECT_EQ(0, Eval<int>("result[2]"));
    Run("DownloadStrategy.StopDownload()");
    // TearDown does not restore the reachability, so the test puts it back for those that follow.
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
}

TEST_F(BackgroundLua, ProcessPackResConstantsAndOperations) {
    EXPECT_EQ("act_cache", Eval<std::string>("ProcessPackRes.ACT_CACHE"));
    EXPECT_EQ(50, Eval<int>("ProcessPackRes.MAX_LZMA_COUNT"));
    EXPECT_EQ("bundlezip", Eval<std::string>("ProcessPackRes.BundleZipName"));
    EXPECT_EQ("_boom", Eval<std::string>("ProcessPackRes.BundleLZMASubfix"));
    EXPECT_EQ(data.str() + "/act_cache", Eval<std::string>("ProcessPackRes.OutCachePath"));
    data.Write("act_cache/manifest", "{}");
    // The check goes by the manifest in act_cache, written just above; once DeleteAllCache has
    // run, the same check turns false.
    EXPECT_TRUE(Eval<bool>("ProcessPackRes.Instance:CheckFatOut()"));
    // Everything present (no packs at all): the check reports 1 at once.
    Run("reports = {}; ProcessPackRes.Instance:CheckDataIntegrity(function(stage, p) reports[#reports + 1] = {stage, p} end)");
    EXPECT_EQ(static_cast<int>(Updater::UpdateStage::CheckDataIntegrity), Eval<int>("reports[#reports][1]"));
    EXPECT_EQ(1, Eval<int>("reports[#reports][2]"));
    Run("ProcessPackRes.Instance:DeleteAllCache()");
    EXPECT_FALSE(Eval<bool>("ProcessPackRes.Instance:CheckFatOut()"));
}

TEST_F(BackgroundLua, DownloadObbMethodsByName) {
    auto go = engine::GameObject::Create("DownloadObb", nullptr);
    auto* obb = go->AddComponent<DownloadObb>();
    env.SetGlobal("obb", obb);
    // The state arrives as text and is read back as a number.
    Run("obb:setObbDownloadPausedByWifi('3')");
    EXPECT_EQ(3, Eval<int>("obb.state"));
    Run("obb:onObbDownloadProgress('{\"mOverallTotal\":10,\"mOverallProgress\":5,\"mTimeRemaining\":1,\"mCurrentSpeed\":1}')");
    // A state that is not a number and an empty finish message must not mark the download as
    // finished.
    Run("obb:setObbDownloadState('x'); obb:onObbDownloadFinish('')");
    EXPECT_FALSE(Eval<bool>("obb.isDownloadFinish"));
}

}  // namespace
