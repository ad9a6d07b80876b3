// Soak: the sample game for 30 minutes of game time at fixed steps, resident
// memory sampled every game minute; after the first minutes it must stay flat.
//   soak PACKAGE_DIR DATA_DIR [MINUTES] [WARMUP_MINUTES] [ALLOWED_GROWTH_KB]
// PACKAGE_DIR is salvo-pack's package of sample/project; the program adds an
// object with a sampler to a copy of its start scene. The sample restarts
// itself on its first boot and quits on its second: the sampler keeps it on
// its first, so the game boots, loads its scenes, throws its Lua environment
// away and restarts for the whole run. Exit 1 when memory grew.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "boot/player.h"
#include "core/prefs_helper.h"
#include "engine/component.h"
#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "register_floors.h"
#include "soak_fire.h"

namespace fs = std::filesystem;

namespace {

long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::vector<long>& Samples() {
    static std::vector<long> samples;
    return samples;
}

// Lives across scene loads and notes the resident size once per game minute.
class SoakSampler final : public engine::Component {
public:
    // Each restart loads the start scene again, and with it another sampler: the first one stays.
    void Awake() override {
        static bool kept = false;
        if (kept) {
            engine::Destroy(gameObject());
            return;
        }
        kept = true;
        engine::DontDestroyOnLoad(gameObject());
    }
    void Update() override {
        PrefsHelper::SetInt("DemoBoots", 0);  // every boot is the sample's first
        soak::FireStep();
        const double minutes = engine::Time::time() / 60.0;
        if (minutes < static_cast<double>(Samples().size())) return;
        Samples().push_back(ResidentKb());
        const auto stats = engine::Engine::stats();
        const auto heap = mallinfo2();
        const auto& fired = soak::Fired();
        std::printf("soak: minute %zu, resident %ld KiB, heap in use %zu KiB, %d objects, %d updating components, "
                    "%d scenes; effects %lld/%lld, bullets %lld/%lld/%lld (asked/spawned/landed)\n",
                    Samples().size() - 1, Samples().back(), heap.uordblks / 1024, stats.liveObjects,
                    stats.updatingComponents, stats.scenesHeld, static_cast<long long>(fired.effectsAsked),
                    static_cast<long long>(fired.effectsSpawned), static_cast<long long>(fired.bulletsAsked),
                    static_cast<long long>(fired.bulletsFired), static_cast<long long>(fired.bulletsLanded));
        std::fflush(stdout);
    }
};

bool AddSampler(const fs::path& package) {
    const fs::path scene = package / "Scenes/Loader.scene.json";
    std::ifstream in(scene);
    std::stringstream text;
    text << in.rdbuf();
    std::string json = text.str();
    const auto objects = json.find("\"objects\"");
    const auto open = objects == std::string::npos ? std::string::npos : json.find('[', objects);
    if (open == std::string::npos) return false;
    json.insert(open + 1, R"({"name": "SoakSampler", "components": [{"type": "SoakSampler"}]},)");
    std::ofstream(scene, std::ios::trunc) << json;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    salvo::RegisterFloors();
    if (argc < 3) {
        std::fprintf(stderr, "usage: soak PACKAGE_DIR DATA_DIR [MINUTES] [WARMUP_MINUTES] [ALLOWED_GROWTH_KB]\n");
        return 2;
    }
    const fs::path package = fs::absolute(fs::path(argv[2]).parent_path() / "soak-package");
    const int minutes = argc > 3 ? std::stoi(argv[3]) : 30;
    const int warmup = argc > 4 ? std::stoi(argv[4]) : 5;
    const long allowedKb = argc > 5 ? std::stol(argv[5]) : 1024;
    std::error_code ec;
    fs::remove_all(package, ec);
    fs::copy(argv[1], package, fs::copy_options::recursive, ec);
    if (ec || !AddSampler(package)) {
        std::fprintf(stderr, "soak: cannot prepare a copy of %s\n", argv[1]);
        return 2;
    }
    engine::ComponentRegistry::Register<SoakSampler>("SoakSampler");

    Player::Options options;
    options.packageDir = package.string();
    options.dataDir = argv[2];
    options.fixedDt = 1.0f / 60.0f;
    options.seconds = minutes * 60.0 + 1.0;
    options.network = engine::NetworkReachability::NotReachable;  // no gateway: the update step fails fast
    if (Player::Run(options) != 0) return 2;

    const auto& samples = Samples();
    if (static_cast<int>(samples.size()) <= warmup + 1) {
        std::fprintf(stderr, "soak: only %zu samples\n", samples.size());
        return 2;
    }
    long least = samples[warmup], most = samples[warmup];
    for (size_t i = warmup; i < samples.size(); ++i) {
        least = std::min(least, samples[i]);
        most = std::max(most, samples[i]);
    }
    std::printf("soak: after minute %d resident %ld..%ld KiB (growth %ld KiB, allowed %ld)\n", warmup, least, most,
                samples.back() - samples[warmup], allowedKb);
    return samples.back() - samples[warmup] > allowedKb ? 1 : 0;
}
