// The manifest at full size: 100,000 entries (40,000 packs of three assets each,
// 50,000 loose files, 5,000 scenes, 5,000 sprite packs), read, diffed, saved and
// looked up, beside a bare RapidJSON document parse of the same text.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#if SALVO_BENCH_SIMDJSON
#include <simdjson.h>
#endif

#include "bench_main.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "manifest/xmanifest.h"
#include "util/ghelper.h"

namespace fs = std::filesystem;
using M = XManifest;

namespace {

// Generates a synthetic manifest in memory, turns it into JSON and times the parsers, the diff,
// the saves and the lookups on it. A fixture built on the first call of F() writes that text to a
// temporary folder, points the application paths there and loads the process-wide M::Instance()
// from it. The parse cases read the fixture's text directly, while the others work through that
// instance. Because the instance is shared, the case that resets it also loads it again within the
// same iteration, so the cases after it still find a loaded catalogue.
constexpr int kPacks = 40000, kFiles = 50000, kScenes = 5000, kSprites = 5000;

// The asset number indexes a table of three extensions, so it must be 0 to 2: AssetPath(5, 1)
// gives Assets/Linked/BundledRes/ui/panel_5/item_1.png. BM_Find derives its keys from the same
// function, which keeps them in step with the packs' file lists.
std::string AssetPath(int pack, int asset) {
    static const char* const kExt[] = {".prefab", ".png", ".asset"};
    return "Assets/Linked/BundledRes/ui/panel_" + std::to_string(pack) + "/item_" + std::to_string(asset) + kExt[asset];
}

// Uses running numbers and no random source, and only the checksums depend on the seed. Two calls
// with one seed therefore describe the same content, held in separate entry objects.
M::XManifestInfo Generate(uint32_t checksumSeed) {
    M::XManifestInfo info = M::XManifestInfo::Init();
    for (int i = 0; i < kPacks; ++i) {
        auto p = std::make_shared<M::Pack>();
        p->name = GHelper::Md5Sum("pack" + std::to_string(i));
        p->checksum = checksumSeed + i;
        p->location = M::Location::Streaming;
        p->cacheType = M::CacheType::AllTime;
        p->size = 20000 + i;
        for (int a = 0; a < 3; ++a) p->files.push_back(AssetPath(i, a));
        // The modulo wraps the last packs round to the first, so both names belong to generated
        // packs: pack 39999 depends on packs 0 and 6.
        p->dependencies = {GHelper::Md5Sum("pack" + std::to_string((i + 1) % kPacks)),
                           GHelper::Md5Sum("pack" + std::to_string((i + 7) % kPacks))};
        info.packs.push_back(std::move(p));
    }
    for (int i = 0; i < kFiles; ++i) {
        auto f = std::make_shared<M::File>();
        f->name = "files/" + GHelper::Md5Sum("file" + std::to_string(i));
        f->checksum = checksumSeed * 3 + i;
        f->location = M::Location::Data;
        f->size = 3000 + i;
        info.files.push_back(std::move(f));
    }
    for (int i = 0; i < kScenes; ++i) {
        auto s = std::make_shared<M::Scene>();
        s->name = "Assets/Linked/Scenes/level_" + std::to_string(i);
        // Indexes the packs by scene number, so the packs must be filled in first and kScenes must
        // not exceed kPacks.
        s->bundle = info.packs[i]->name;
        info.scenes.push_back(std::move(s));
    }
    for (int i = 0; i < kSprites; ++i) {
        auto s = std::make_shared<M::SpritePack>();
        s->name = "atlas_" + std::to_string(i);
        s->realName = "Assets/Linked/BundledRes/spriteatlas/atlas_" + std::to_string(i) + ".png";
        s->packable = std::vector<std::string>{"Assets/Linked/Images/set_" + std::to_string(i),
                                               "Assets/Linked/Images/single_" + std::to_string(i) + ".png"};
        info.spritePacks.push_back(std::move(s));
    }
    info.bundleRules = std::vector<BundlePackRule>{{"Assets/Linked/BundledRes/raw", BundlePackRuleDefine::DoNotPack},
                                                   {"Assets/Linked/BundledRes/lua", BundlePackRuleDefine::PackToRootFolder}};
    return info;
}

// One fixture for all benchmarks: the text, a folder holding it as the local manifest.
struct Fixture {
    fs::path folder = fs::temp_directory_path() / ("salvo-bench-manifest-" + std::to_string(getpid()));
    std::string text;
    M::XManifestInfo changed;  // a newer manifest: every 10th pack and file changed, 1,000 new files

    // The order matters: the paths must be set and the manifest file written before Initialize
    // reads them at the end. The unnamed stream closes at the end of its statement, so the whole
    // text has left its buffer by then.
    Fixture() {
        engine::Log::SetConsole(false);
        fs::create_directories(folder);
        engine::Application::SetPersistentDataPath(folder.string());
        engine::Application::SetStreamingAssetsPath((folder / "streaming").string());
        text = Generate(1).ToJson(false);
        std::ofstream(folder / "manifest", std::ios::binary) << text;
        changed = Generate(1);
        // With seed 1, pack 10 has checksum 11 and becomes 12 here, while pack 11 keeps 12 and so
        // still matches the loaded manifest.
        for (int i = 0; i < kPacks; i += 10) changed.packs[i]->checksum += 1;
        for (int i = 0; i < kFiles; i += 10) changed.files[i]->checksum += 1;
        // These names occur only in the newer manifest. With 4,000 changed packs and 5,000 changed
        // files they make 10,000 entries that differ from the loaded one.
        for (int i = 0; i < 1000; ++i) {
            auto f = std::make_shared<M::File>();
            f->name = "files/new_" + std::to_string(i);
            changed.files.push_back(std::move(f));
        }
        M::Instance().Initialize();
    }
    ~Fixture() {
        // The error code overload reports a failed removal through ec instead of throwing out of a
        // destructor.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

// The static is built on the first call, which is slow. Each benchmark therefore calls F() before
// its timed loop, even where it ignores the result.
Fixture& F() {
    static Fixture fixture;
    return fixture;
}

// The CPU time of every thread of the process per iteration, from the start of the loop.
class ProcessCpu {
public:
    // Runs when the benchmark function returns, while the state can still take counters. Two CPU
    // seconds over 100 iterations give 20 ms; a run without iterations reports 0 instead of
    // dividing by zero.
    ~ProcessCpu() {
        const double seconds = double(std::clock() - start_) / CLOCKS_PER_SEC;
        state_.counters["cpu_all_threads_ms"] = state_.iterations() ? seconds * 1e3 / double(state_.iterations()) : 0;
    }
    explicit ProcessCpu(benchmark::State& state) : state_(state) {}

private:
    benchmark::State& state_;
    // Read at construction, so the object has to be declared after the setup and right before the
    // loop, or the setup's CPU time would be counted.
    std::clock_t start_ = std::clock();
};

void BM_RapidJsonDocumentParse(benchmark::State& state) {
    const std::string& text = F().text;
    ProcessCpu cpu(state);
    for (auto _ : state) {
        // Declared inside the loop, so building and freeing the document are part of the time.
        rapidjson::Document doc;
        doc.Parse(text.c_str());
        benchmark::DoNotOptimize(doc.HasParseError());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["MB"] = double(text.size()) / 1e6;
}

#if SALVO_BENCH_SIMDJSON
// A DOM parse with a fresh parser each time (as the RapidJSON case builds a fresh
// document), and with one parser kept (its buffers already touched).
void BM_SimdjsonDomParse(benchmark::State& state) {
    // simdjson reads a little past the end of its input, so the text is copied once into a buffer
    // with the padding it needs.
    const simdjson::padded_string text(F().text);
    std::optional<simdjson::dom::parser> kept;
    if (state.range(0)) kept.emplace();
    ProcessCpu cpu(state);
    for (auto _ : state) {
        std::optional<simdjson::dom::parser> fresh;
        // With argument 0 the optional is filled anew in each iteration and its parser is freed at
        // the end of it; with 1 it stays empty and the kept parser's buffers are reused.
        simdjson::dom::parser& parser = kept ? *kept : fresh.emplace();
        simdjson::dom::element root;
        benchmark::DoNotOptimize(parser.parse(text).get(root));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_SimdjsonDomParse)->ArgName("kept")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

void BM_XManifestInfoParse(benchmark::State& state) {
    const std::string& text = F().text;
    // The parsed result is a temporary that dies at the end of the statement, so freeing it is
    // timed as well.
    for (auto _ : state) benchmark::DoNotOptimize(M::XManifestInfo::Parse(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// The text read in parts on up to range(0) threads (1: the one pass), into a copy.
void BM_XManifestInfoParseInPlace(benchmark::State& state) {
    std::string text = F().text;
    std::optional<M::XManifestInfo> info;
    for (auto _ : state) {
        state.PauseTiming();
        text = F().text;
        info.reset();  // freeing a hundred thousand entries is not the reading
        state.ResumeTiming();
        info = M::XManifestInfo::ParseInPlace(text, unsigned(state.range(0)));
        benchmark::DoNotOptimize(info);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// A reload: the catalogue read before is replaced (and freed on a worker).
void BM_Initialize(benchmark::State& state) {
    F();
    ProcessCpu cpu(state);
    for (auto _ : state) M::Instance().Initialize();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(F().text.size()));
}

// The boot: nothing read before.
void BM_InitializeEmpty(benchmark::State& state) {
    F();
    // Summed by hand because ProcessCpu would also count the Reset, which pausing the benchmark's
    // timer does not hide from std::clock.
    std::clock_t cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        M::Instance().Reset();
        state.ResumeTiming();
        const std::clock_t start = std::clock();
        M::Instance().Initialize();
        cpu += std::clock() - start;
    }
    state.counters["cpu_all_threads_ms"] = double(cpu) * 1e3 / CLOCKS_PER_SEC / double(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(F().text.size()));
}

void BM_GenerateManifestDiff(benchmark::State& state) {
    const M::XManifestInfo& newer = F().changed;
    size_t queued = 0;
    // Compares against the catalogue loaded in the instance; the size of the last result is
    // reported as a counter.
    for (auto _ : state) queued = M::Instance().GenerateManifestDiff(newer).size();
    state.counters["queued"] = double(queued);
}

void BM_SaveCompact(benchmark::State& state) {
    // A name other than "manifest" keeps the saves from overwriting the file that Initialize
    // loads. The fixture's destructor removes it with the folder.
    const std::string target = (F().folder / "saved").string();
    for (auto _ : state) M::Instance().Save(target, false);
}

void BM_SavePretty(benchmark::State& state) {
    const std::string target = (F().folder / "saved_pretty").string();
    for (auto _ : state) M::Instance().Save(target, true);
}

// The main thread's part of a background save of the pretty form: the request and
// the frame that copies the catalogue (the worker's text and write are not timed).
void BM_SavePrettyInBackgroundMainThread(benchmark::State& state) {
    const std::string target = (F().folder / "saved_background").string();
    for (auto _ : state) {
        M::Instance().SaveInBackground(target, true);
        engine::Engine::Step(1.0f / 60);
        state.PauseTiming();
        // Waits out the save while the timer is paused, so one iteration's background work does
        // not run into the next.
        M::Instance().FlushSaves();
        state.ResumeTiming();
    }
}

void BM_Find(benchmark::State& state) {
    F();
    std::vector<std::string> keys;
    for (int i = 0; i < 4096; ++i) {
        // 7919 shares no factor with 40,000, so the 4,096 keys fall in different packs, spread
        // over the whole range: i = 6 gives 47514 % 40000 = pack 7514.
        std::string path = AssetPath((i * 7919) % kPacks, i % 3);
        // Cuts the extension off, so the lookup key is for example
        // Assets/Linked/BundledRes/ui/panel_7919/item_1.
        keys.push_back(path.substr(0, path.rfind('.')));
    }
    size_t i = 0;
    // 4,096 is a power of two, so the mask wraps the index like a modulo but more cheaply: 4096 &
    // 4095 is 0.
    for (auto _ : state) benchmark::DoNotOptimize(M::Instance().Find(keys[i++ & 4095]));
}

void BM_GetABNameByPathRemembered(benchmark::State& state) {
    F();
    std::vector<std::string> paths;
    for (int i = 0; i < 4096; ++i) paths.push_back("Assets/Linked/BundledRes/fx/set_" + std::to_string(i) + "/a.png");
    // Asks for each path once before the timed loop, which then sees only paths that were asked
    // for before.
    for (const std::string& p : paths) M::Instance().GetABNameByPath(p);
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(M::Instance().GetABNameByPath(paths[i++ & 4095]));
}

void BM_GetABNameByPathFirstTime(benchmark::State& state) {
    F();
    uint64_t n = 0;
    for (auto _ : state) {
        // The path is put together inside the loop, so the figure includes building the string.
        benchmark::DoNotOptimize(
            M::Instance().GetABNameByPath("Assets/Linked/BundledRes/cold/set_" + std::to_string(n++) + "/a.png"));
    }
}

}  // namespace

BENCHMARK(BM_RapidJsonDocumentParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XManifestInfoParse)->Unit(benchmark::kMillisecond);
// Real time is used because the work may be spread over several threads, and the main thread's CPU
// time would leave the others out.
BENCHMARK(BM_XManifestInfoParseInPlace)->Arg(1)->Arg(4)->Arg(8)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Initialize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InitializeEmpty)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GenerateManifestDiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePretty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePrettyInBackgroundMainThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Find);
BENCHMARK(BM_GetABNameByPathRemembered);
BENCHMARK(BM_GetABNameByPathFirstTime);

SALVO_BENCHMARK_MAIN();
