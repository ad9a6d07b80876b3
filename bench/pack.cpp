// A content build of a project with 1000 Lua modules and 2000 bundled assets in
// 50 bundles (about 6 MB): the whole salvo-pack run, package and release; and of
// an 81 MB, 545-item project with and without the rest of the pack.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench_main.h"
#include "boot/register.h"  // the game floors' classes, which the content check reads against
#include "pack/salvo_pack.h"

namespace {

namespace fs = std::filesystem;

// Generates a synthetic project in the temp folder and times pack::SalvoPack::Build on it. Project
// writes the sources through Write, which creates missing parent folders, and deletes the whole
// tree when it goes out of scope. The benchmark creates it before the timed loop, so only Build is
// measured.
void Write(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

struct Project {
    fs::path root = fs::temp_directory_path() / "salvo-bench-pack";
    Project() {
        // Clears what an interrupted run may have left, so that stale files don't join the build.
        fs::remove_all(root);
        const fs::path assets = root / "project" / "Assets";
        Write(assets / "Code/Lua/main.lua", "print('main')\n");
        for (int i = 0; i < 1000; ++i) {
            std::string source;
            for (int line = 0; line < 50; ++line)
                source += "local v" + std::to_string(line) + " = " + std::to_string(i) + "\n";
            Write(assets / ("Code/Lua/game/m" + std::to_string(i % 20) + "/mod" + std::to_string(i) + ".lua"), source);
        }
        // Spreads 40 assets over each of the 50 panel folders. Text lengths run from 2000 to 2999
        // characters: item 1500 lands in panel0 with 2500.
        for (int i = 0; i < 2000; ++i) {
            const std::string name = "ui/panel" + std::to_string(i % 50) + "/item" + std::to_string(i) + ".asset";
            Write(assets / "Linked/BundledRes" / name,
                  R"({"class": "BufferAsset", "fields": {"text": ")" + std::string(2000 + i % 1000, 'x') + "\"}}");
        }
        Write(assets / "Linked/Scenes/Loader.scene.json", R"({"objects": []})");
    }
    ~Project() { fs::remove_all(root); }
};

// Builds the project as salvo-pack does, once per iteration; checkOnly stops after the content check.
template <class Project>
void Pack(benchmark::State& state, bool checkOnly) {
    Project project;
    pack::PackOptions options;
    options.project = (project.root / "project").string();
    if (checkOnly) options.checkOnly = true;
    else
        options.out = (project.root / "out").string();
    for (auto _ : state) {
        auto summary = pack::SalvoPack::Build(options);
        if (!summary) state.SkipWithError(checkOnly ? "check failed" : "build failed");
        benchmark::DoNotOptimize(summary);
    }
}

void BM_PackProject(benchmark::State& state) { Pack<Project>(state, false); }
BENCHMARK(BM_PackProject)->Unit(benchmark::kMillisecond);

// A project shaped like a game's: 545 items, about 81 MB, most of it in large
// binary assets, with scenes, data assets and Lua files for the content check.
struct LargeProject {
    fs::path root = fs::temp_directory_path() / "salvo-bench-pack-large";
    LargeProject() {
        fs::remove_all(root);
        const fs::path assets = root / "project" / "Assets";
        Write(assets / "Code/Lua/main.lua", "print('main')\n");
        for (int i = 0; i < 199; ++i) {  // 200 Lua files
            std::string source = "local M = {}\n";
            for (int f = 0; f < 40; ++f)
                source += "function M.f" + std::to_string(f) + "(a, b)\n  if a then return a + b end\n  return " +
                          std::to_string(i) + "\nend\n";
            Write(assets / ("Code/Lua/game/m" + std::to_string(i % 10) + "/mod" + std::to_string(i) + ".lua"),
                  source + "return M\n");
        }
        for (int i = 0; i < 250; ++i)  // 250 data assets
            Write(assets /
                      ("Linked/BundledRes/config/c" + std::to_string(i % 10) + "/item" + std::to_string(i) + ".asset"),
                  R"({"class": "BufferAsset", "fields": {"text": ")" + std::string(4000, 'x') + "\"}}");
        for (int i = 0; i < 80; ++i)  // 80 binary assets of 1 MB
            Write(assets / ("Linked/BundledRes/audio/a" + std::to_string(i % 8) + "/clip" + std::to_string(i) + ".bin"),
                  std::string(1 << 20, static_cast<char>('a' + i % 26)));
        std::string text = R"({"type": "Text", "fields": {"text": "label", "fontSize": 24, "alignment": 4}})";
        std::string objects;
        for (int o = 0; o < 300; ++o)
            objects += std::string(o ? "," : "") + R"({"name": "o)" + std::to_string(o) + R"(", "components": [)" +
                       text + "]}";
        Write(assets / "Linked/Scenes/Loader.scene.json", R"({"objects": [)" + objects + "]}");
        for (int i = 0; i < 14; ++i)  // 15 scenes
            Write(assets / ("Linked/Scenes/S" + std::to_string(i) + ".scene.json"),
                  R"({"objects": [)" + objects + "]}");
    }
    ~LargeProject() { fs::remove_all(root); }
};

// The whole pack, the content check included (as every pack runs it).
void BM_PackLargeProject(benchmark::State& state) { Pack<LargeProject>(state, false); }
BENCHMARK(BM_PackLargeProject)->Unit(benchmark::kMillisecond);

// The content check alone (salvo-pack --check): its share of the pack above.
void BM_CheckLargeProject(benchmark::State& state) { Pack<LargeProject>(state, true); }
BENCHMARK(BM_CheckLargeProject)->Unit(benchmark::kMillisecond);

}  // namespace

SALVO_BENCHMARK_MAIN();
