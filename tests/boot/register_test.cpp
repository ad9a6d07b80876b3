// What the host's entry point installs into the floors beneath it (the test main
// has called every floor's Register), and what they are without it (tests/update).
#include "boot/register.h"

#include <gtest/gtest.h>

#include "core/game_host.h"
#include "engine/component_registry.h"
#include "engine/debug_panel.h"
#include "support/test_env.h"
#include "update/download_obb.h"
#include "update/updater.h"

namespace {

TEST(BootRegister, InstallsTheHostsHooksOnce) {
    EXPECT_TRUE(GameHost::showBootScreen && GameHost::closeBootScreen && GameHost::updateBootingProgress);
    EXPECT_TRUE(Updater::makeDefaultDialog);
    EXPECT_TRUE(DownloadObb::showBreakingWindow);
    EXPECT_TRUE(engine::DebugPanel::HasOptionProvider());
    for (const char* type : {"Game", "GameReloader", "UILocalize", "NotchFit", "BGBestfit", "FPSDisplay"})
        EXPECT_TRUE(engine::ComponentRegistry::Contains(type)) << type;

    testing_support::LogCapture log;
    boot::Register();
    boot::RegisterLua();
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

}  // namespace
