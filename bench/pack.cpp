// A content build of a project with 1000 Lua modules and 2000 bundled assets in
// 50 bundles (about 6 MB): the whole salvo-pack run, package and release.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench_main.h"
#include "pack/salvo_pack.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

struct Project {
    fs::path root = fs::temp_directory_path() / "salvo-bench-pack";
    Project() {
        fs::remove_all(root);
        const fs::path assets = root / "project" / "Assets";
        Write(assets / "Code/Lua/main.lua", "print('main')\n");
        for (int i = 0; i < 1000; ++i) {
            std::string source;
            for (int line = 0; line < 50; ++line)
                source += "local v" + std::to_string(line) + " = " + std::to_string(i) + "\n";
            Write(assets / ("Code/Lua/game/m" + std::to_string(i % 20) + "/mod" + std::to_string(i) + ".lua"), source);
        }
        for (int i = 0; i < 2000; ++i) {
            const std::string name = "ui/panel" + std::to_string(i % 50) + "/item" + std::to_string(i) + ".asset";
            Write(assets / "Linked/BundledRes" / name,
                  R"({"class": "BufferAsset", "fields": {"text": ")" + std::string(2000 + i % 1000, 'x') + "\"}}");
        }
        Write(assets / "Linked/Scenes/Loader.scene.json", R"({"objects": []})");
    }
    ~Project() { fs::remove_all(root); }
};

void BM_PackProject(benchmark::State& state) {
    Project project;
    pack::PackOptions options;
    options.project = (project.root / "project").string();
    options.out = (project.root / "out").string();
    for (auto _ : state) {
        auto summary = pack::SalvoPack::Build(options);
        if (!summary) state.SkipWithError("build failed");
        benchmark::DoNotOptimize(summary);
    }
}
BENCHMARK(BM_PackProject)->Unit(benchmark::kMillisecond);

}  // namespace

SALVO_BENCHMARK_MAIN();
