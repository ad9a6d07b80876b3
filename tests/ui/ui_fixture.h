#pragma once
// A canvas the size of the screen (1920 x 1080, scale 1, centred pivot) and
// builders for the lists and pools on it, with a Lua environment for delegates.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/events/scripted_touches.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "lua/lua_env.h"
#include "support/engine_fixture.h"
#include "support/test_env.h"
#include "ui/virtual_list.h"

namespace ui_test {

using engine::GameObject;
using engine::ui::RectTransform;

struct Template {
    std::string name;
    glm::vec2 size;
};

struct ListSetup {
    VirtualListLayoutType layout = VirtualListLayoutType::Vertical;
    glm::vec2 view{400.0f, 1000.0f};
    std::vector<Template> templates{{"Row", {400.0f, 100.0f}}};
    int32_t cellCount = 1;
    float spacing = 0.0f;
    float padingHead = 0.0f;
    float padingTail = 0.0f;
};

class UiTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        ui_ = GameObject::Create("UI");
        canvas_ = GameObject::Create("Canvas", &ui_->transform());
        canvas_->AddComponent<engine::ui::Canvas>();
        canvas_->AddComponent<RectTransform>();
    }
    void TearDown() override {
        env_.reset();
        ui_.reset();
        canvas_.reset();
        EngineTest::TearDown();
    }

    // A UI element under `parent` of `size`, centred on the parent.
    static GameObject* Element(GameObject* parent, const std::string& name, glm::vec2 size) {
        auto go = GameObject::Create(name, &parent->transform());
        go->AddComponent<RectTransform>()->sizeDelta = size;
        return go.get();
    }

    // A list centred on the canvas, created (Awake) with the given settings.
    VirtualList* MakeList(const ListSetup& setup) {
        auto go = GameObject::Create("List", &canvas_->transform());
        go->SetActive(false);
        go->AddComponent<RectTransform>()->sizeDelta = setup.view;
        auto* scroll = go->AddComponent<engine::ui::ScrollRect>();
        scroll->movementType = engine::ui::ScrollRect::MovementType::Clamped;
        auto* list = go->AddComponent<VirtualList>();
        list->layoutType = setup.layout;
        list->cellCount = setup.cellCount;
        list->spacing = setup.spacing;
        list->padingHead = setup.padingHead;
        list->padingTail = setup.padingTail;
        for (const Template& t : setup.templates) list->modelList.push_back(PrefabInfo{0.0f, Element(go.get(), t.name, t.size)});
        go->SetActive(true);
        return list;
    }

    lua::LuaEnv& env() {
        if (!env_) env_ = std::make_unique<lua::LuaEnv>();
        return *env_;
    }
    lua::LuaTable Table(const std::string& code) {
        auto r = env().DoString<lua::LuaTable>(code);
        EXPECT_TRUE(r.ok) << r.error;
        return r.value;
    }

    // A drag of the first finger from `from` by `by` in `steps` moves, one a frame.
    static void Drag(glm::vec2 from, glm::vec2 by, int steps = 10) {
        engine::ScriptedTouches::Down(0, from);
        Frames(1, 1.0f / 60.0f);
        for (int i = 1; i <= steps; ++i) {
            engine::ScriptedTouches::Move(0, from + by * (float(i) / float(steps)));
            Frames(1, 1.0f / 60.0f);
        }
        engine::ScriptedTouches::Up(0);
        Frames(1, 1.0f / 60.0f);
    }

    std::shared_ptr<GameObject> ui_, canvas_;
    std::unique_ptr<lua::LuaEnv> env_;
    testing_support::LogCapture log_;
};

}  // namespace ui_test
