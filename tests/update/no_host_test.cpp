// The update floor linked without the game host: nothing installed its dialog or
// its expansion-file screen, so the update runs on its own fallbacks.
#include <gtest/gtest.h>

#include "core/game_host.h"
#include "engine/component_registry.h"
#include "update/download_obb.h"
#include "update/updater.h"

namespace {

TEST(UpdateWithoutHost, NoHookOfTheHostIsInstalled) {
    EXPECT_FALSE(Updater::makeDefaultDialog);
    EXPECT_FALSE(DownloadObb::showBreakingWindow);
    EXPECT_FALSE(GameHost::showBootScreen);
    EXPECT_FALSE(engine::ComponentRegistry::Contains("Game"));
    EXPECT_TRUE(engine::ComponentRegistry::Contains("DownloadObb"));  // its own types are there
    GameHost::ShowBootScreen();                                       // harmless without the host
}

}  // namespace
