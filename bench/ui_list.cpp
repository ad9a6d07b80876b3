// Scroll events on virtual lists of 1,000 and of 1,000,000 records with the
// same view (400 x 1000, rows 100 high, 11 rows in view): the content moves 32
// units per event, so both lists do the same entering and leaving; only the
// halving search over the records' edges grows with the list. "bare" binds a
// delegate without functions (the list's own cost); "lua" binds one whose
// OnItemEnter and OnListPosChanged run in Lua. Prints the ratio large / small.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "case_times_reporter.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "lua/lua_env.h"
#include "register_floors.h"
#include "ui/virtual_list.h"

namespace {

using engine::GameObject;
using engine::ui::RectTransform;

constexpr float kStep = 32.0f;  // exact in floats also at the middle of the large list
constexpr float kSpan = 96000.0f;  // within the small list's scroll range (99000)

struct ListFixture {
    lua::LuaEnv env;
    std::shared_ptr<GameObject> canvas;
    VirtualList* list = nullptr;
    engine::ui::ScrollRect* scroll = nullptr;
    float base = 0.0f;  // where the events scroll: the middle of the list

    ListFixture(int32_t records, bool luaDelegate) {
        engine::Engine::Reset();
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<engine::ui::Canvas>();
        canvas->AddComponent<RectTransform>();
        auto go = GameObject::Create("List", &canvas->transform());
        go->SetActive(false);
        go->AddComponent<RectTransform>()->sizeDelta = {400.0f, 1000.0f};
        scroll = go->AddComponent<engine::ui::ScrollRect>();
        scroll->movementType = engine::ui::ScrollRect::MovementType::Unrestricted;
        list = go->AddComponent<VirtualList>();
        list->layoutType = VirtualListLayoutType::Vertical;
        auto row = GameObject::Create("Row", &go->transform());
        row->AddComponent<RectTransform>()->sizeDelta = {400.0f, 100.0f};
        list->modelList.push_back(PrefabInfo{0.0f, row.get()});
        go->SetActive(true);
        const char* code = luaDelegate ? R"(
            shown = 0
            return {
                OnItemEnter = function(item) shown = shown + item.index end,
                OnListPosChanged = function(first, last) end,
            })"
                                       : "return {}";
        list->SetDelegate(env.DoString<lua::LuaTable>(code).value);
        list->Fill(records, false);
        base = records > 1000 ? list->totalSize() / 2 : 0.0f;
    }
    ~ListFixture() {
        canvas.reset();
        engine::Engine::Reset();
    }
};

ListFixture& FixtureFor(int32_t records, bool luaDelegate) {
    static std::unique_ptr<ListFixture> current;
    static int64_t key = -1;
    const int64_t wanted = int64_t(records) * 2 + (luaDelegate ? 1 : 0);
    if (key != wanted) {
        current.reset();
        current = std::make_unique<ListFixture>(records, luaDelegate);
        key = wanted;
    }
    return *current;
}

void BM_Scroll(benchmark::State& state, bool luaDelegate) {
    ListFixture& f = FixtureFor(int32_t(state.range(0)), luaDelegate);
    float offset = 0.0f;
    for (auto _ : state) {
        offset += kStep;
        if (offset > kSpan) offset -= kSpan;
        f.scroll->SetContentAnchoredPosition({0.0f, f.base + offset});
    }
    benchmark::DoNotOptimize(f.list->activeItemStartIndex());
    state.SetItemsProcessed(state.iterations());
}

void BM_ScrollBare(benchmark::State& state) { BM_Scroll(state, false); }
void BM_ScrollLua(benchmark::State& state) { BM_Scroll(state, true); }

BENCHMARK(BM_ScrollBare)->Name("bare")->Arg(1000)->Arg(1000000)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ScrollLua)->Name("lua")->Arg(1000)->Arg(1000000)->Unit(benchmark::kNanosecond);

class RatioReporter : public CaseTimesReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\ncost per scroll event, 1,000,000 records against 1,000 (goal: at most 3)\n");
        for (const auto& [name, kinds] : times()) {
            const auto small = kinds.find("1000"), large = kinds.find("1000000");
            if (small == kinds.end() || large == kinds.end()) continue;
            std::printf("  %-6s %8.1f ns  %8.1f ns  ratio %.2f\n", name.c_str(), small->second, large->second,
                        large->second / small->second);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    salvo::RegisterFloors();
    RunBenchmarksReportingWith<RatioReporter>(argc, argv);
    return 0;
}
