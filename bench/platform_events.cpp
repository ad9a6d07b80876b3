// The cost of what a session sends: one SDK event log line, a FirebaseTrack with
// JSON parameters end to end, and a rewarded-ad round trip from the simulated
// network's thread to a callback run by the main-thread queue.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_main.h"
#include "core/callback_help.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "platform/ad_mediation.h"
#include "platform/game_sdk.h"
#include "platform/platform_services.h"
#include "platform/reward_ad_max.h"
#include "platform/sdk_event_log.h"
#include "platform/sdk_services.h"
#include "util/log.h"

namespace {

namespace fs = std::filesystem;

struct DataFolder {
    fs::path root = fs::temp_directory_path() / "salvo-bench-platform";
    // A run that was cut short leaves its folder behind, so the folder is emptied before use and
    // old log lines never add to a new run. The engine gets its data path before any benchmark
    // body starts a service.
    DataFolder() {
        fs::remove_all(root);
        fs::create_directories(root);
        engine::Application::SetPersistentDataPath(root.string());
        // Console and verbose output stay off so that printing is not part of the measured time.
        engine::Log::SetConsole(false);
        util::SetVerboseLog(false);
    }
    // Services, engine state and queued callbacks are dropped first, and the folder they were
    // given goes after them. Both log switches end as true, whatever they were before.
    ~DataFolder() {
        PlatformServices::Reset();
        engine::Engine::Reset();
        CallbackHelp::Clear();
        fs::remove_all(root);
        engine::Log::SetConsole(true);
        util::SetVerboseLog(true);
    }
};

void BM_EventLogAppend(benchmark::State& state) {
    DataFolder folder;
    for (auto _ : state)
        SdkEventLog::Append("analytics", "LogEvent", {{"name", "level_up"}, {"parameters", SdkObject{{"level", 5.0}}}});
}
BENCHMARK(BM_EventLogAppend);

void BM_FirebaseTrackWithJson(benchmark::State& state) {
    DataFolder folder;
    // Nothing steps the engine here, so the loop below runs the callback queue itself until
    // analytics is ready. The wait ends before timing starts.
    GameSDK::Init(nullptr);
    while (!GameSDK::IsAnalyticsReady()) CallbackHelp::DoAction();
    for (auto _ : state) GameSDK::FirebaseTrack("level_up", R"({"level":5,"mode":"hard","time":73.5})");
}
BENCHMARK(BM_FirebaseTrackWithJson);

void BM_RewardedLoadRoundTrip(benchmark::State& state) {
    DataFolder folder;
    auto go = engine::GameObject::Create("ads");
    auto* ad = go->AddComponent<RewardAdMax>();
    ad->adUnitId = "bench";
    bool loaded = false;
    ad->onAdLoaded = [&] { loaded = true; };
    for (auto _ : state) {
        // Without this the flag from the previous pass would still be set, and the wait would end
        // before the new load had been answered.
        loaded = false;
        ad->Create();
        while (!loaded) CallbackHelp::DoAction();
    }
}
BENCHMARK(BM_RewardedLoadRoundTrip);

}  // namespace

SALVO_BENCHMARK_MAIN();
