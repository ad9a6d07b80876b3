// The download service from scripts.
#include <gtest/gtest.h>

#include <memory>

#include "core/coroutine_helper.h"
#include "engine/engine.h"
#include "engine/net/net_test_util.h"
#include "lua/lua_env.h"
#include "support/https_server.h"
#include "support/test_env.h"
#include "update/download_helper.h"
#include "update/download_test_util.h"

using download_test::StepUntil;
using engine::net::HttpClient;
using testing_support::HttpsServer;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

TEST(DownloadLuaTest, ScriptsDownloadWithAProgressCallback) {
    TempDir site;
    TempDir saves;
    site.Write("lua/mod.lua", net_test::Pattern(5000));
    HttpsServer server(site.path());
    ASSERT_TRUE(HttpClient::SetExtraCaFile(server.caFile()));
    auto env = std::make_unique<lua::LuaEnv>();
    auto started = env->DoString("got = {} DownloadHelper.Download('" + server.Url("lua/mod.lua") + "', '" +
                                 saves.str() + "/lua', function(p) got[#got + 1] = p end)");
    ASSERT_TRUE(started.ok) << started.error;
    ASSERT_TRUE(StepUntil([&] { return env->DoString<double>("return got[#got] or 0").value == 1.0; }));
    EXPECT_TRUE(ReadFile(saves / "lua/mod.lua") == net_test::Pattern(5000));
    auto stopped = env->DoString("DownloadHelper.StopDownload()");
    EXPECT_TRUE(stopped.ok) << stopped.error;

    DownloadHelper::StopDownload();
    env.reset();
    CoroutineHelper::Destroy();
    engine::Engine::Reset();
    server.Stop();
    HttpClient::Reset();
}

}  // namespace
