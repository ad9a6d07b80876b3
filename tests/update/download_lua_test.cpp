// The download service from scripts.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "core/coroutine_helper.h"
#include "engine/engine.h"
#include "engine/net/net_test_util.h"
#include "lua/lua_env.h"
#include "support/https_server.h"
#include "support/test_env.h"
#include "update/download_file_handler.h"
#include "update/download_helper.h"
#include "update/download_test_util.h"

using download_test::StepUntil;
using engine::net::HttpClient;
using testing_support::HttpsServer;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

// Lua scripts start real downloads from a loopback HTTPS server here, and C++ steps the engine
// until the scripts' own variables show the outcome. The server's certificate file has to be
// registered before a script asks for a URL, or the TLS connection would not be accepted. Each
// test then compares the saved file byte for byte with the pattern the server holds. Both end with
// the same teardown order: downloads, Lua environment, coroutines, engine, server, HTTP client.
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
    // Before the first callback `got` is empty, so `got[#got]` is nil and `or 0` keeps the wait
    // going. It ends when the latest reported progress is exactly 1.
    ASSERT_TRUE(StepUntil([&] { return env->DoString<double>("return got[#got] or 0").value == 1.0; }));
    EXPECT_TRUE(ReadFile(saves / "lua/mod.lua") == net_test::Pattern(5000));
    auto stopped = env->DoString("DownloadHelper.StopDownload()");
    EXPECT_TRUE(stopped.ok) << stopped.error;

    // The progress callback is a Lua function, so downloads are stopped while the environment that
    // owns it still exists.
    DownloadHelper::StopDownload();
    env.reset();
    CoroutineHelper::Destroy();
    engine::Engine::Reset();
    server.Stop();
    HttpClient::Reset();
}

// The handle Download hands back: progress, done, result; and the downloader classes.
TEST(DownloadLuaTest, DownloadHandleAndDownloaderClasses) {
    testing_support::LogCapture log;
    TempDir site;
    TempDir saves;
    site.Write("big.bin", net_test::Pattern(300000));
    HttpsServer server(site.path());
    ASSERT_TRUE(HttpClient::SetExtraCaFile(server.caFile()));
    auto env = std::make_unique<lua::LuaEnv>();
    env->SetGlobal("url", server.Url("big.bin"));
    env->SetGlobal("missing", server.Url("none.bin"));
    env->SetGlobal("folder", saves.str());
    // Both downloads start in one script run, and the coroutine samples `h.progress` once per
    // resume until `h.done`. The samples therefore all come from before completion, which is why
    // the later check demands values from 0 up to but not including 1.
    auto started = env->DoString(R"(
        progress = {}
        h = DownloadHelper.Download(url, folder)
        bad = DownloadHelper.Download(missing, folder)
        h:Stop()  -- refused: downloads stop all together
        CoroutineHelper.Run(function()
            while not h.done do progress[#progress + 1] = h.progress; coroutine.yield() end
        end)
    )");
    ASSERT_TRUE(started.ok) << started.error;
    ASSERT_TRUE(StepUntil([&] { return env->DoString<bool>("return h.done and bad.done").value; }));
    EXPECT_TRUE(env->DoString<bool>("return h.result == true and h.progress == 1 and bad.result == false").value);
    EXPECT_FALSE(env->DoString<bool>("return h.stopped").value);
    EXPECT_TRUE(log.Contains("[DownloadHelper] a download stops with DownloadHelper.StopDownload()"));
    EXPECT_TRUE(env->DoString<bool>(R"(
        for _, p in ipairs(progress) do if p < 0 or p >= 1 then return false end end
        return #progress > 0)").value);
    EXPECT_TRUE(ReadFile(saves / "big.bin") == net_test::Pattern(300000));

    {
        // The handler itself supplies the path, so the five bytes land where a handler for
        // `part.bin` looks. The inner block closes the stream, which flushes them before the
        // script reads the length.
        std::ofstream partial(DownloadFileHandler(saves.str(), "part.bin").pathName(), std::ios::binary);
        partial << "12345";
    }
    // Seven values are joined into one string for a single comparison: the 300000 bytes of the
    // finished download, the 5 bytes already present in the partial file, and then the state of a
    // handler and a downloader that have not been started.
    auto classes = env->DoString<std::string>(R"(
        local handler = DownloadFileHandler.New(folder, 'part.bin')
        local w = WebDownloader.New()
        return tostring(DownloadFileHandler.GetFileLength(folder .. '/big.bin')) .. ' ' .. tostring(handler.nowLength)
            .. ' ' .. tostring(handler:IsDone()) .. ' ' .. tostring(w.notifyDelta) .. ' ' .. tostring(w.Downloading)
            .. ' ' .. tostring(w.Finish) .. ' ' .. tostring(w.Progress)
    )");
    ASSERT_TRUE(classes.ok) << classes.error;
    EXPECT_EQ("300000 5 false 10 false false 0", classes.value);

    DownloadHelper::StopDownload();
    env.reset();
    CoroutineHelper::Destroy();
    engine::Engine::Reset();
    server.Stop();
    HttpClient::Reset();
}

}  // namespace
