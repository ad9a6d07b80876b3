// The Lua bridges driven by scripted touches, application events and animator
// states: each kind forwards its events to the bound functions with the entity
// first, and only those.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/application.h"
#include "engine/data_asset.h"
#include "engine/engine.h"
#include "engine/events/scripted_touches.h"
#include "engine/game_object.h"
#include "engine/object_template.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "lua/lua_env.h"
#include "scripting/lua_bridge_animator_event.h"
#include "scripting/lua_bridge_dragable_3d.h"
#include "scripting/lua_bridge_press_ui.h"
#include "scripting/refer_game_objects.h"
#include "support/engine_fixture.h"
#include "support/lua_test.h"
#include "support/test_env.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Gives each test its own Lua state with a journal in it. Bound functions call note(self, text),
// joined() returns the notes in order with commas between them, and a script empties the journal
// with "journal = {}" before it starts a new part.
class BridgesTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        env = std::make_unique<lua::LuaEnv>();
        // Every bound function notes its event and whether the entity came first.
        Run(testing_support::kEntityJournalLua);
    }
    void TearDown() override {
        // The presentation hooks are shared by all bridges, and tests fill them with lambdas that
        // capture local variables by reference. Clearing them keeps a later test from calling into
        // one that has ended.
        LuaBridgeAnimatorEvent::Presentation() = {};
        env.reset();
        EngineTest::TearDown();
    }
    template <class R = void>
    R Run(const std::string& code) {
        return testing_support::RunLua<R>(*env, code);
    }
    std::string Journal() { return Run<std::string>("return joined()"); }
    // A 200 x 100 element in the middle of a 1920 x 1080 canvas.
    static engine::GameObject* MakeButton() {
        auto canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::ui::Canvas>();
        canvas->AddComponent<engine::ui::RectTransform>();
        auto button = engine::GameObject::Create("Button", &canvas->transform());
        // Centred on (960, 540), it covers x 860 to 1060 and y 490 to 590. The touches below are
        // placed to hit or miss that area.
        button->AddComponent<engine::ui::RectTransform>()->sizeDelta = {200, 100};
        button->AddComponent<engine::ui::Image>();
        return button.get();
    }
    testing_support::LogCapture log;
    std::unique_ptr<lua::LuaEnv> env;
};

TEST_F(BridgesTest, ApplicationBridgeForwardsOnlyTheBoundSlots) {
    Run(R"(
        go = GameObject('App')
        bridge = LuaBridgeBase.Bind(LuaBridgeType.Application, go, entity, {
            [BehaviourFunc.Tick] = function(self, dt) note(self, string.format('Tick %.2f', dt)) end })
    )");
    Frames(2, 0.1f);
    // These values are the opposite of the ones set in the second half, so each later call there
    // is a real change.
    engine::Application::SetFocus(false);
    engine::Application::SetPause(true);
    EXPECT_EQ(Journal(), "Tick 0.10,Tick 0.10") << "focus and pause have no function, so nothing is called";

    // The first bridge is destroyed before the journal is emptied, so no Tick of it can slip into
    // the new one. The second binds by plain event numbers and leaves out 2, the tick, which is
    // why the expected journal holds no Tick although frames go by.
    Run(R"(
        Object.DestroyImmediate(go)
        journal = {}
        all = LuaBridgeBase.Bind(LuaBridgeType.Application, GameObject('App2'), entity, {
            [0] = function(self) note(self, 'Begin') end,
            [1] = function(self) note(self, 'Destroyed') end,
            [3] = function(self, f) note(self, 'Focus ' .. tostring(f)) end,
            [4] = function(self, p) note(self, 'Pause ' .. tostring(p)) end,
            [5] = function(self) note(self, 'Quit') end })
    )");
    Frames(1, 0.1f);
    engine::Application::SetFocus(true);
    engine::Application::SetPause(false);
    engine::Application::Quit();
    // Unlike DestroyImmediate above, Destroy is followed by a frame before the journal is read,
    // and Destroyed comes after everything else.
    Run("Object.Destroy(all.gameObject)");
    Frames(1, 0.1f);
    EXPECT_EQ(Journal(), "Begin,Focus true,Pause false,Quit,Destroyed");
}

TEST_F(BridgesTest, BindChecksKindAndEntity) {
    Run(R"(
        base = LuaBridgeBase.Bind(LuaBridgeType.Base, GameObject('B'), entity, {
            [0] = function(self) note(self, 'Begin') end, [2] = function(self) note(self, 'Tick') end,
            [1] = function(self) note(self, 'Destroyed') end })
    )");
    // Two frames would note Tick twice if this kind forwarded it; binding a function to an event
    // the kind doesn't forward is accepted and has no effect.
    Frames(2, 0.1f);
    Run("Object.Destroy(base.gameObject)");
    Frames(1, 0.1f);
    EXPECT_EQ(Journal(), "Begin,Destroyed") << "a base bridge forwards only Begin and Destroyed";

    // DoString() hands the error back as a result, so the test can look at its text. An unknown
    // kind stops the calling script, while the mistakes in the next part are only logged.
    auto bad = env->DoString("LuaBridgeBase.Bind(7, GameObject('C'), entity, {})");
    EXPECT_FALSE(bad.ok);
    EXPECT_THAT(bad.error, HasSubstr("unknown bridge type 7"));

    // Without an entity there is nothing to pass first, so that bridge forwards no event at all,
    // not even Begin. The second Bind has keys outside the event numbers; 17 is one past the
    // highest number bound in these tests.
    Run(R"(
        journal = {}
        silent = LuaBridgeBase.Bind(LuaBridgeType.Application, GameObject('D'), nil, {
            [0] = function(self) note(self, 'Begin') end, [2] = function(self) note(self, 'Tick') end })
        LuaBridgeBase.Bind(LuaBridgeType.Base, GameObject('E'), entity, { [17] = function() end, [-1] = print })
    )");
    Frames(2, 0.1f);
    EXPECT_EQ(Journal(), "");
    EXPECT_TRUE(log.Contains("LuaComponent.Initilize: initilize with nil lua table"));
    EXPECT_TRUE(log.Contains("no event number 17"));
}

TEST_F(BridgesTest, LuaErrorIsReportedAndBridgeKeepsItsBindings) {
    Run(R"(
        n = 0
        LuaBridgeBase.Bind(LuaBridgeType.Application, GameObject('App'), entity, {
            [2] = function(self) n = n + 1; error('boom') end })
    )");
    Frames(3, 0.1f);
    // The counter goes up before the error is raised, so 3 means that the function was called
    // again on each of the three frames after failing.
    EXPECT_EQ(Run<int>("return n"), 3);
    EXPECT_TRUE(log.Contains("boom"));
}

// A script calling a bound function through the bridge gets its error as its own,
// at its calling line; the bridge keeps its functions and the stack stays balanced.
TEST_F(BridgesTest, ErrorOfAFunctionCalledByAScriptReachesThatScript) {
    // A base bridge doesn't forward ticks, so slot 2 is called only when a script asks for it and
    // the count of calls below is exact.
    Run(R"(
        calls = 0
        bridge = LuaBridgeBase.Bind(LuaBridgeType.Base, GameObject('B'), entity, {
            [2] = function(self, a, b) calls = calls + 1; if a == 'fail' then error('boom ' .. tostring(b)) end end })
    )");
    // The same failure without and with a further argument, since the values passed on also have
    // to leave the Lua stack when the function raises an error.
    const char* failing[] = {
        "bridge:CallLuaBindFunc(2, 'fail')",
        "bridge:CallLuaBindFunc(2, 'fail', 7)",
    };
    for (const char* code : failing) {
        const std::size_t errorsBefore = log.Errors().size();
        auto r = env->DoString(code, "caller");
        EXPECT_FALSE(r.ok) << code;
        EXPECT_THAT(r.error, HasSubstr("boom")) << code;
        // Lua shows a chunk named caller as [string "caller"], and the 1 after it is the line of
        // the call. The position has to be that of the calling script, not of the bound function.
        EXPECT_THAT(r.error, HasSubstr("\"caller\"]:1: LuaBridgeBase.CallLuaBindFunc: "))
            << "raised at the calling line: " << r.error;
        // Exactly one more error: the bridge passes the failure on without logging it, or the same
        // error would be reported twice.
        EXPECT_EQ(errorsBefore + 1, log.Errors().size()) << "one report, by the chunk's caller";
    }
    // pcall takes the function by itself, so the bridge is passed again as its first argument. The
    // match picks "boom 3" out of the message, whose start holds source positions.
    EXPECT_EQ("caught boom 3", Run<std::string>(R"(
        local ok, e = pcall(bridge.CallLuaBindFunc, bridge, 2, 'fail', 3)
        return (ok and 'returned' or 'caught') .. ' ' .. string.match(e, 'boom %d'))"));
    EXPECT_TRUE(Run<bool>("return bridge:CallLuaBindFunc(2, 'fine')")) << "the bridge keeps its function";
    EXPECT_FALSE(Run<bool>("return bridge:CallLuaBindFunc(3)")) << "an empty slot";
    // Two failing chunks, the one caught by pcall and the fine one make four; the call to the
    // empty slot adds none.
    EXPECT_EQ(4, Run<int>("return calls"));
    // An empty stack shows that the failing calls left nothing behind either.
    EXPECT_EQ(0, lua_gettop(env->State()));
}

TEST_F(BridgesTest, DragableUIFollowsAScriptedDrag) {
    MakeButton();
    Run(R"(
        LuaBridgeBase.Bind(LuaBridgeType.DragableUI, GameObject.Find('Canvas/Button'), entity, {
            [6] = function(self, d) note(self, 'BeginDrag ' .. d.position.x) end,
            [7] = function(self, d) note(self, 'Drag ' .. d.position.x .. ' ' .. d.delta.x) end,
            [8] = function(self, d) note(self, 'EndDrag ' .. d.position.x .. ' ' .. tostring(d.dragging)) end })
        ScriptedTouches.Queue([[ [
            {"time": 0.0, "phase": "down", "x": 960, "y": 540},
            {"time": 0.1, "phase": "move", "x": 965, "y": 540},
            {"time": 0.2, "phase": "move", "x": 1000, "y": 540},
            {"time": 0.3, "phase": "move", "x": 1100, "y": 540},
            {"time": 0.4, "phase": "up", "x": 1100, "y": 540} ] ]])
    )");
    // The list ends at 0.4 s, so seven frames of 0.1 s play it to the end with some to spare. The
    // drag starts at the first move beyond the threshold, and that same move also gives a Drag.
    // Its delta is counted from the previous position, 1000 - 965 = 35, not from the press at 960,
    // which would give 40.
    Frames(7, 0.1f);
    EXPECT_EQ(Journal(), "BeginDrag 1000.0,Drag 1000.0 35.0,Drag 1100.0 100.0,EndDrag 1100.0 false")
        << "the 5 px move stays under the drag threshold";
    EXPECT_EQ(engine::ScriptedTouches::pending(), 0);

    // The error names the damaged touch by its index from 0 and the first field it lacks.
    auto damaged = env->DoString("ScriptedTouches.Queue('[{\"time\": 0}]')");
    EXPECT_FALSE(damaged.ok);
    EXPECT_THAT(damaged.error, HasSubstr("ScriptedTouches.Queue: touch 0: no \"x\""));
    EXPECT_EQ(engine::ScriptedTouches::pending(), 0) << "a damaged list queues nothing";
}

TEST_F(BridgesTest, PressUIForwardsDownAndUpAndDropsTheLongPressFlag) {
    engine::GameObject* button = MakeButton();
    // Two fingers go down in the same frame. Only pointer 1 is on the element, so neither the down
    // nor the up of pointer 2 may appear in the journal.
    Run(R"(
        press = LuaBridgeBase.Bind(LuaBridgeType.PressUI, GameObject.Find('Canvas/Button'), entity, {
            [9] = function(self, d) note(self, 'Down ' .. d.pointerId) end,
            [10] = function(self, d) note(self, 'Up ' .. d.pointerId) end })
        ScriptedTouches.Down(2, 10, 10)   -- outside the element
        ScriptedTouches.Down(1, 1000, 560)
    )");
    Frames(1, 0.1f);
    // Pointer 1 is lifted at (0, 0), far off the element. LongPress(true) sets bStart, which is
    // then watched over the following frames.
    Run("ScriptedTouches.Up(2) ScriptedTouches.Up(1, 0, 0) press:LongPress(true)");
    Frames(1, 0.1f);
    EXPECT_EQ(Journal(), "Down 1,Up 1") << "up reaches the pressed element even off it";
    auto* bridge = button->GetComponent<LuaBridgePressUI>();
    ASSERT_NE(bridge, nullptr);
    EXPECT_TRUE(bridge->bStart);
    // The flag is still set after five frames in all and gone after seven, without any script
    // calling LongPress(false).
    Frames(4, 0.1f);
    EXPECT_TRUE(bridge->bStart) << "0.4 s after LongPress";
    Frames(2, 0.1f);
    // Read through Lua this time, so the script's view of the field is covered as well as the C++
    // one.
    EXPECT_FALSE(Run<bool>("return press.bStart"));
}

TEST_F(BridgesTest, Dragable3DDragsFromDownToUpThroughTheCamera) {
    auto cam = engine::GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    cam->transform().SetPosition({0, 0, -10});
    auto box = engine::GameObject::Create("Crate");
    // The crate is centred on the origin, so its near face lies at z = -1, 9 units from the
    // camera. The distance of 8.7 in the journal fits a ray that starts on a near plane 0.3 ahead
    // of the camera.
    box->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 2});
    // Begin is given the hit, with its distance, while Drag is given a plain screen point.
    Run(R"(
        drag = LuaBridgeBase.Bind(LuaBridgeType.Dragable3D, GameObject.Find('Crate'), entity, {
            [6] = function(self, d) note(self, string.format('Begin %.1f', d.distance)) end,
            [7] = function(self, p) note(self, string.format('Drag %d,%d', p.x, p.y)) end,
            [8] = function(self, d) note(self, 'End') end })
        ScriptedTouches.Down(0, 100, 100)   -- misses the crate
    )");
    Frames(1, 0.1f);
    // The finger lifts in the first frame and comes down on the crate in the second.
    Run("ScriptedTouches.Up(0) ScriptedTouches.Down(0, 960, 540)");
    Frames(2, 0.1f);
    EXPECT_TRUE(Run<bool>("return drag.isDraging"));
    Run("ScriptedTouches.Move(0, 980, 500)");
    Frames(1, 0.1f);
    Run("ScriptedTouches.Up(0)");
    Frames(2, 0.1f);
    // The first Drag has the point of the press itself: unlike the UI drag, this one needs no
    // movement to start. The touch that missed the crate leaves no entry, neither for its press
    // nor for its lift.
    EXPECT_EQ(Journal(), "Begin 8.7,Drag 960,540,Drag 980,500,End");

    // Screen centre at the depth of the origin is the origin; a corner lies on the same plane.
    const glm::vec3 centre = LuaBridgeDragable3D::ScreenPointToWorldPoint({960, 540}, {0, 0, 0});
    EXPECT_NEAR(glm::length(centre), 0.0f, 1e-4f);
    // The third argument gives only the depth: (3, 1, 0) lies on the plane z = 0, 10 units in
    // front of the camera. The top edge of the screen is there 10 * tan(30 degrees), about 5.77,
    // above the centre, which is a vertical field of view of 60 degrees.
    const glm::vec3 corner = Run<glm::vec3>("return LuaBridgeDragable3D.ScreenPointToWorldPoint(Vector2(1920, 1080), Vector3(3, 1, 0))");
    EXPECT_NEAR(corner.z, 0.0f, 1e-4f);
    EXPECT_NEAR(corner.y, 10.0f * std::tan(glm::radians(30.0f)), 1e-3f);
}

// Idle (looping 1 s clip, an event at 0.5) goes to Attack (0.5 s clip with an
// effect at 0.2 and a vibrating shake at 0.4) on the trigger "attack", and back
// at the end of the clip. Both states carry a StateMachineBridge.
std::shared_ptr<engine::AnimatorController> FightController() {
    auto idleClip = std::make_shared<engine::AnimationClip>();
    idleClip->length = 1.0f;
    idleClip->loop = true;
    // functionName picks the bridge method that receives the event, and stringParameter is what
    // that method works with: a text for the script here, the name of a reference for an effect.
    idleClip->AddEvent({.time = 0.5f, .functionName = "OnAnimationEvent", .stringParameter = "step"});
    auto attackClip = std::make_shared<engine::AnimationClip>();
    attackClip->length = 0.5f;
    attackClip->AddEvent({.time = 0.2f, .functionName = "OnAnimationEffect", .stringParameter = "muzzle"});
    // The 1 is what makes this shake vibrate as well.
    attackClip->AddEvent({.time = 0.4f, .functionName = "OnPlayCameraShake", .intParameter = 1});
    auto c = std::make_shared<engine::AnimatorController>();
    c->AddParameter("attack", engine::AnimatorControllerParameterType::Trigger);
    // One behaviour object serves both states, so it can't hold anything that belongs to just one
    // of them.
    auto bridge = std::make_shared<StateMachineBridge>();
    auto& idle = c->AddState("Idle", idleClip);
    idle.behaviours.push_back(bridge);
    // States are named by text, so this transition can point to Attack before that state is added.
    // Idle is also filled in completely first, so its reference isn't used after another
    // AddState().
    idle.transitions.push_back({.destination = "Attack", .conditions = {{.parameter = "attack"}}});
    auto& attack = c->AddState("Attack", attackClip);
    attack.behaviours.push_back(bridge);
    // With no condition, the exit time alone ends the state. It is a fraction of the clip, so 1.0
    // means after the full 0.5 s.
    attack.transitions.push_back({.destination = "Idle", .hasExitTime = true, .exitTime = 1.0f});
    return c;
}

TEST_F(BridgesTest, AnimatorStatesAndEventsReachTheAnimationBridge) {
    auto hero = engine::GameObject::Create("Hero");
    auto muzzle = engine::GameObject::Create("Muzzle", &hero->transform());
    hero->AddComponent<engine::Animator>()->SetController(FightController());
    // The name must match the stringParameter of the clip's effect event, or the effect won't find
    // its parent.
    hero->AddComponent<ReferGameObjects>()->Add("muzzle", &muzzle->transform());
    engine::GameObject* effectParent = nullptr;
    int vibrations = 0;
    auto& presentation = LuaBridgeAnimatorEvent::Presentation();
    // Plays the part of the game's effect code: it remembers the parent it was given, then reports
    // a component on that object back through the bridge. That call, not the animation event
    // itself, is what puts "Effect Muzzle" into the journal.
    presentation.makeEffect = [&](engine::Ref<LuaBridgeAnimatorEvent> bridge, const std::shared_ptr<engine::Object>&,
                                  engine::GameObject* parent) {
        effectParent = parent;
        bridge->CallLuaBindFunc(BehaviourFunc::OnAnimationEffect, static_cast<engine::Component*>(
                                                                      parent->AddComponent<engine::ui::Image>()));
    };
    presentation.vibrateSkill = [&] { ++vibrations; };
    // The script binds before the first frame, early enough to note the entry into the starting
    // state.
    Run(R"(
        anim = GameObject.Find('Hero'):GetComponent('Animator')
        LuaBridgeBase.Bind(LuaBridgeType.AnimatorEvent, GameObject.Find('Hero'), entity, {
            [11] = function(self, s) note(self, 'Enter ' .. s.name) end,
            [12] = function(self, s) note(self, string.format('Exit %s %.1f', s.name, s.normalizedTime)) end,
            [13] = function(self, e) note(self, 'Event ' .. e.stringParameter) end,
            [14] = function(self, fx) note(self, 'Effect ' .. fx.gameObject.name) end })
    )");
    Frames(6, 0.1f);  // Idle to 0.6 s: the step at 0.5
    Run("anim:SetTrigger('attack')");
    Frames(1, 0.1f);  // 0.7 s, then the trigger takes the transition
    EXPECT_FALSE(Run<bool>("return anim:GetBool('attack')")) << "the transition used the trigger";
    Frames(6, 0.1f);  // Attack: effect at 0.2, shake at 0.4, leaves at 0.5
    // Idle is left at 0.7 of its 1 s clip. Attack then runs five frames to 0.5 s, which is 1.0 of
    // its clip, and the sixth frame is already in Idle again. The shake has no bound function and
    // shows only in the vibration count.
    EXPECT_EQ(Journal(), "Enter Idle,Event step,Exit Idle 0.7,Enter Attack,Effect Muzzle,Exit Attack 1.0,Enter Idle");
    EXPECT_EQ(effectParent, muzzle.get()) << "the reference named by the event is a transform";
    EXPECT_EQ(vibrations, 1);

    // Double speed: the idle step comes after 0.3 s instead of 0.5 s.
    Run("journal = {} anim.speed = 2 anim:Play('Idle')");
    // Three frames at double speed move the clip by 0.6 s, past the step at 0.5. Play() restarts
    // Idle even though it is the current state, so an exit and an entry are noted. The exit at 0.1
    // is where the last of the six frames above had left it.
    Frames(3, 0.1f);
    EXPECT_EQ(Journal(), "Exit Idle 0.1,Enter Idle,Event step");
}

TEST_F(BridgesTest, AnimationEffectParentAndCameraShake) {
    auto cam = engine::GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    // A position away from the origin, so that a shake which put the camera back to zero would be
    // noticed.
    cam->transform().SetPosition({0, 5, -10});
    auto hero = engine::GameObject::Create("Hero");
    auto target = engine::GameObject::Create("Target");
    auto* refer = hero->AddComponent<ReferGameObjects>();
    refer->Add("target", target.get());  // an object, not a transform
    engine::GameObject* effectParent = nullptr;
    LuaBridgeAnimatorEvent::Presentation().makeEffect = [&](engine::Ref<LuaBridgeAnimatorEvent>,
                                                             const std::shared_ptr<engine::Object>&,
                                                             engine::GameObject* parent) {
        effectParent = parent;  // no effect comes: nothing is forwarded
    };
    // The script calls the event methods directly, without an animator. An empty AnimationEvent is
    // enough to start a shake.
    Run(R"(
        bridge = LuaBridgeBase.Bind(LuaBridgeType.AnimatorEvent, GameObject.Find('Hero'), entity, {
            [14] = function(self) note(self, 'Effect') end, [16] = function(self) note(self, 'Shake') end })
        local e = AnimationEvent() e.stringParameter = 'target'
        bridge:OnAnimationEffect(e)
        bridge:OnPlayCameraShake(AnimationEvent())
    )");
    // The reference exists but is not a transform, so the effect falls back to the object that
    // carries the bridge.
    EXPECT_EQ(effectParent, hero.get());
    auto* bridge = hero->GetComponent<LuaBridgeAnimatorEvent>();
    ASSERT_TRUE(bridge->shaking());
    // A single short step lands in the middle of the shake. The offset must be large enough to see
    // and no longer than the strength, with a small allowance for rounding.
    engine::Engine::Step(0.05f);
    const glm::vec3 moved = cam->transform().position();
    EXPECT_GT(glm::length(moved - glm::vec3(0, 5, -10)), 0.01f);
    EXPECT_LE(glm::length(moved - glm::vec3(0, 5, -10)), LuaBridgeAnimatorEvent::kShakeStrength + 1e-5f);
    Frames(3, 0.05f);
    EXPECT_FALSE(bridge->shaking());
    // Compared exactly, because the camera has to return to the position it had before, without a
    // remainder of the shake.
    EXPECT_EQ(cam->transform().position(), glm::vec3(0, 5, -10));
    EXPECT_EQ(Journal(), "") << "camera shakes and missing effects forward nothing";
}

TEST_F(BridgesTest, ReferGameObjectsNamesAndCache) {
    auto holder = engine::GameObject::Create("Holder");
    auto a = engine::GameObject::Create("A");
    auto b = engine::GameObject::Create("B");
    auto* refer = holder->AddComponent<ReferGameObjects>();
    refer->Add("gun", a.get());
    // A second entry under the same name is kept and counts towards the length, which is 3 below,
    // but Get() returns the first one. The script also checks that a missing name gives nil and
    // that saving to the cache twice keeps the later value, even of another type.
    refer->Add("gun", b.get());
    refer->Add("head", &b->transform());
    EXPECT_TRUE(Run<bool>(R"(
        local r = GameObject.Find('Holder'):GetComponent('ReferGameObjects')
        local t = {}
        r:ExportToLuaTable(t)
        local first = r:Get('gun') == GameObject.Find('A') and r:Get('missing') == nil
        local keys = r:HasKey('head') and not r:HasKey('feet') and r:Length() == 3
        local none = r:GetCache('never') == nil
        r:SaveCache('hp', 10) r:SaveCache('hp', { 20 })
        return first and keys and none and r:GetCache('hp')[1] == 20 and t.head == GameObject.Find('B').transform
    )"));
    // Copies keep their references, remapped into the copy.
    auto copyHolder = engine::GameObject::Create("Root");
    auto part = engine::GameObject::Create("Part", &copyHolder->transform());
    auto* inner = copyHolder->AddComponent<ReferGameObjects>();
    inner->Add("part", part.get());
    // One reference points into the tree that is copied and one out of it. The first has to lead
    // to the child of the copy, while the second keeps pointing to the same object as before.
    inner->Add("outside", a.get());
    auto copy = engine::Instantiate(copyHolder.get());
    auto* copied = copy->GetComponent<ReferGameObjects>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Get("part"), copy->transform().GetChild(0)->gameObject());
    EXPECT_EQ(copied->Get("outside"), a.get());

    // Names and objects are parallel lists matched by position. Export logs a name without a
    // partner and carries on.
    refer->names.push_back("dangling");  // a name past the end of monos
    Run("GameObject.Find('Holder'):GetComponent('ReferGameObjects'):ExportToLuaTable({})");
    EXPECT_TRUE(log.Contains("no object for dangling"));
}

}  // namespace

namespace {

TEST_F(BridgesTest, ReferencesOfASceneNameObjectsOrTheirComponentsAndScriptsWriteThem) {
    // An entry of monos is a path for the object itself, or a path with a component for one of its
    // parts, and the paths begin at the root's name. The last two entries fail on purpose: one has
    // no such object, the other has the object but no Camera on it.
    auto tree = engine::ObjectTemplate::Parse(R"({"name": "Hero", "components": [
        {"type": "ReferGameObjects", "fields": {"names": ["hand", "body", "lost", "odd"],
          "monos": [{"path": "Hero/Body/Hand", "component": "Transform"}, "Hero/Body", "Hero/Nowhere",
                    {"path": "Hero/Body", "component": "Camera"}]}}],
      "children": [{"name": "Body", "children": [{"name": "Hand"}]}]})",
                                              "hero");
    ASSERT_TRUE(tree);
    auto hero = tree->Instantiate(nullptr);
    auto* refer = hero->GetComponent<ReferGameObjects>();
    ASSERT_TRUE(refer);
    engine::GameObject* body = hero->transform().GetChild(0)->gameObject();
    engine::Transform* hand = body->transform().GetChild(0);
    EXPECT_EQ(refer->Get("hand"), hand) << "a bone's transform, as animation effects want";
    EXPECT_EQ(refer->Get("body"), body);
    EXPECT_EQ(refer->Get("lost"), nullptr);
    EXPECT_EQ(refer->Get("odd"), nullptr);
    // References that can't be resolved keep their place as null; dropping them would shift later
    // objects to the wrong names.
    EXPECT_EQ(refer->Length(), 4);
    EXPECT_TRUE(log.Contains("[ReferGameObjects] no object at 'Hero/Nowhere'"));
    EXPECT_TRUE(log.Contains("[ReferGameObjects] no Camera on the object at 'Hero/Body'"));

    env->SetGlobal("refer", refer);
    // Assigning the lists replaces the four loaded entries, and Add() then appends to both, which
    // gives three. The body is fetched first, since its old name is gone after the assignment.
    EXPECT_TRUE(Run<bool>(R"(
        local body = refer:Get('body')
        refer.names = {'first', 'second'}
        refer.monos = {body.transform, body}
        refer:Add('third', refer:Get('first'))
        return refer:Length() == 3 and refer:Get('second') == body and refer:Get('third') == body.transform
    )"));
}

}  // namespace

namespace {

// FightController() as content writes it.
const char* kFightFields = R"({
  "parameters": [{"name": "attack", "type": 9}],
  "states": [
    {"name": "Idle", "behaviours": ["StateMachineBridge"],
     "clip": {"length": 1, "loop": true, "events": [{"time": 0.5, "functionName": "OnAnimationEvent", "stringParameter": "step"}]},
     "transitions": [{"destination": "Attack", "conditions": [{"mode": 1, "parameter": "attack"}]}]},
    {"name": "Attack", "behaviours": ["StateMachineBridge"],
     "clip": {"length": 0.5, "events": [{"time": 0.2, "functionName": "OnAnimationEffect", "stringParameter": "muzzle"}]},
     "transitions": [{"destination": "Idle", "hasExitTime": true, "exitTime": 1}]}]})";

TEST_F(BridgesTest, AnimatorsOfContentPlayTheirStatesAndEvents) {
    // Both ways of giving the controller must lead to the same journal, so the rest of the loop is
    // shared by them.
    struct Case {
        const char* what;
        bool fromScript;  // the controller as a data asset given by a script, else inline in the scene
    } cases[] = {{"inline in the scene", false}, {"a data asset given by a script", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run("journal = {}");
        // For the script case the Animator is created without a controller and gets one later;
        // otherwise the fields are placed directly into the component.
        const std::string animator =
            c.fromScript ? R"({"type": "Animator"})"
                         : std::string(R"({"type": "Animator", "fields": {"controller": )") + kFightFields + "}}";
        auto tree = engine::ObjectTemplate::Parse(R"({"name": "Hero", "components": [)" + animator + R"(,
            {"type": "ReferGameObjects", "fields": {"names": ["muzzle"], "monos": [{"path": "Hero/Muzzle", "component": "Transform"}]}}],
            "children": [{"name": "Muzzle"}]})",
                                                  "hero");
        ASSERT_TRUE(tree);
        auto hero = tree->Instantiate(nullptr);
        engine::GameObject* effectParent = nullptr;
        // Set anew in each round, because the lambda refers to this round's effectParent.
        LuaBridgeAnimatorEvent::Presentation().makeEffect = [&](engine::Ref<LuaBridgeAnimatorEvent>,
                                                                const std::shared_ptr<engine::Object>&,
                                                                engine::GameObject* parent) { effectParent = parent; };
        env->SetGlobal("hero", hero.get());
        if (c.fromScript) {
            auto asset = engine::DataAssetRegistry::Read(
                std::string(R"({"class": "AnimatorController", "fields": )") + kFightFields + "}", "fight",
                "fight.asset");
            // Read() returns a general asset; the cast makes sure the class named in the text
            // became a real controller before a script assigns it.
            ASSERT_TRUE(std::dynamic_pointer_cast<engine::AnimatorController>(asset));
            env->SetGlobal("fight", asset);
            Run("hero:GetComponent('Animator').runtimeAnimatorController = fight");
            EXPECT_TRUE(Run<bool>("return hero:GetComponent('Animator').runtimeAnimatorController.stateCount == 2"));
        }
        // Effects have no function bound here, so they show only through effectParent and not in
        // the journal.
        Run(R"(
            anim = hero:GetComponent('Animator')
            LuaBridgeBase.Bind(LuaBridgeType.AnimatorEvent, hero, entity, {
                [11] = function(self, s) note(self, 'Enter ' .. s.name) end,
                [13] = function(self, e) note(self, 'Event ' .. e.stringParameter) end })
        )");
        Frames(6, 0.1f);
        Run("anim:SetTrigger('attack')");
        // The first of these frames leaves Idle at 0.7 s, and the other three bring Attack to 0.3
        // s. That is past the effect at 0.2 and before the end at 0.5, so no second entry into
        // Idle appears.
        Frames(4, 0.1f);
        EXPECT_EQ(Journal(), "Enter Idle,Event step,Enter Attack");
        EXPECT_EQ(effectParent, hero->transform().GetChild(0)->gameObject()) << "the effect spawns at the named bone";
        // The object goes before the round ends and a frame carries that out, so its animator
        // can't call the hook once effectParent is gone, and the next round finds no second Hero.
        engine::Destroy(hero.get());
        Frames(1, 0.1f);
    }
}

}  // namespace
