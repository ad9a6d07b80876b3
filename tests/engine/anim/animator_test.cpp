// Animator states: clip events at their times on every loop, transitions on
// parameters, triggers and exit time, speeds, and behaviours told of entry and exit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/data_asset.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "support/engine_fixture.h"
#include "support/test_env.h"

namespace {

using engine::AnimationEvent;
using engine::Animator;
using engine::AnimatorCondition;
using P = engine::AnimatorControllerParameterType;

// Checks animators by what they report. Clip events arrive through this component and state
// entries and exits through StateJournal; both append to one list of strings, so a test can
// compare the whole order of events. The fixture's tests build a controller state by state, hand
// it to the animator and run frames of a chosen length. The later tests read controllers from JSON
// instead, first with malformed parts and then inside a scene.
class Journal : public engine::Component, public engine::AnimationEventReceiver {
public:
    explicit Journal(std::vector<std::string>* j) : j_(j) {}
    bool ReceiveAnimationEvent(const AnimationEvent& e) override {
        // Returning false declines the event; when no receiver takes it, the animator logs it as
        // having none.
        if (e.functionName != "Hit") return false;
        j_->push_back("Hit " + e.stringParameter);
        return true;
    }

private:
    // Not owned: the list is the fixture's and has to outlive the component.
    std::vector<std::string>* j_;
};

// Keeps no state of its own beyond the list, so one instance can serve all states of a controller;
// the state's name in each line tells them apart.
class StateJournal : public engine::StateMachineBehaviour {
public:
    explicit StateJournal(std::vector<std::string>* j) : j_(j) {}
    void OnStateEnter(Animator&, const engine::AnimatorStateInfo& s, int32_t) override { j_->push_back("Enter " + s.name); }
    void OnStateExit(Animator&, const engine::AnimatorStateInfo& s, int32_t) override { j_->push_back("Exit " + s.name); }

private:
    std::vector<std::string>* j_;
};

class AnimatorTest : public testing_support::EngineTest {
protected:
    // The Journal sits on the same object as the Animator, where clip events look for a receiver.
    // The controller is not attached yet: each test adds its states first and then calls
    // SetController.
    void SetUp() override {
        go = engine::GameObject::Create("Actor");
        go->AddComponent<Journal>(&j);
        animator = go->AddComponent<Animator>();
        controller = std::make_shared<engine::AnimatorController>();
        journal = std::make_shared<StateJournal>(&j);
    }
    // Returns a reference into the controller for further setup. The tests finish one state before
    // adding the next, so none of them relies on the reference outlasting another AddState.
    engine::AnimatorState& State(const std::string& name, float length, bool loop,
                                 std::vector<AnimationEvent> events = {}) {
        auto clip = std::make_shared<engine::AnimationClip>();
        clip->length = length;
        clip->loop = loop;
        clip->events = std::move(events);
        auto& s = controller->AddState(name, clip);
        // Added first, so a behaviour that a test appends later is told after the journal has
        // written its line.
        s.behaviours.push_back(journal);
        return s;
    }
    // The function name is the one Journal accepts; the tag tells the events apart in the list.
    static AnimationEvent Hit(float time, std::string tag) {
        AnimationEvent e;
        e.time = time;
        e.functionName = "Hit";
        e.stringParameter = std::move(tag);
        return e;
    }
    // Declared before go and journal, so it is destroyed after them; both lead to raw pointers to
    // this list.
    std::vector<std::string> j;
    std::shared_ptr<engine::GameObject> go;
    Animator* animator = nullptr;
    std::shared_ptr<engine::AnimatorController> controller;
    std::shared_ptr<StateJournal> journal;
    testing_support::LogCapture log;
};

TEST_F(AnimatorTest, LoopingClipFiresItsEventsEveryLoop) {
    State("Run", 1.0f, true, {Hit(0.0f, "start"), Hit(0.5f, "mid")});
    animator->SetController(controller);
    // The frame spans the loops starting at 0, 1 and 2 s. "start" is due at 0, 1 and 2 and "mid"
    // at 0.5, 1.5 and 2.5, so six events must come from a single step, in time order.
    Frames(1, 2.6f);  // one long frame: 0 .. 2.6 s
    EXPECT_EQ(j, (std::vector<std::string>{"Enter Run", "Hit start", "Hit mid", "Hit start", "Hit mid", "Hit start",
                                           "Hit mid"}));
    // The normalized time keeps counting across loops: 2.6 s over a 1 s clip is 2.6, not 0.6.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 2.6f, 1e-5f);
}

TEST_F(AnimatorTest, OneShotClipFiresOnceAndSpeedsScaleTime) {
    // The state's speed 2 and the animator's 0.5 multiply to 1. The second event lies exactly on
    // the end of the clip, which a clip that does not loop must still reach.
    State("Shoot", 1.0f, false, {Hit(0.6f, "bang"), Hit(1.0f, "end")}).speed = 2.0f;
    animator->SetController(controller);
    animator->speed = 0.5f;  // together: real time
    // 0.5 s, short of the first event at 0.6.
    Frames(5, 0.1f);
    EXPECT_EQ(j, (std::vector<std::string>{"Enter Shoot"}));
    // 1.1 s in all, past both events, and the clip does not start over.
    Frames(6, 0.1f);
    EXPECT_EQ(j, (std::vector<std::string>{"Enter Shoot", "Hit bang", "Hit end"}));
    animator->speed = 0.0f;
    const float before = animator->GetCurrentAnimatorStateInfo().normalizedTime;
    Frames(3, 0.1f);
    // Exact equality is meant: at speed 0 nothing may be added to the time.
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().normalizedTime, before) << "speed 0 holds the state";
}

TEST_F(AnimatorTest, TransitionsFollowParametersTriggersAndExitTime) {
    controller->AddParameter("speed", P::Float);
    controller->AddParameter("jump", P::Trigger);
    // Starts as true, so only the exit time holds the jump back.
    controller->AddParameter("grounded", P::Bool, 1.0f);
    auto& idle = State("Idle", 1.0f, true);
    idle.transitions.push_back({.destination = "Walk", .conditions = {{AnimatorCondition::Mode::Greater, "speed", 0.1f}}});
    idle.transitions.push_back({.destination = "Jump", .conditions = {{AnimatorCondition::Mode::If, "jump"}}});
    auto& walk = State("Walk", 1.0f, true);
    walk.transitions.push_back({.destination = "Idle", .conditions = {{AnimatorCondition::Mode::Less, "speed", 0.1f}}});
    auto& jump = State("Jump", 0.3f, false);
    // Both must hold: grounded, and one full pass of the 0.3 s clip.
    jump.transitions.push_back({.destination = "Idle",
                                .conditions = {{AnimatorCondition::Mode::If, "grounded"}},
                                .hasExitTime = true,
                                .exitTime = 1.0f});
    // Each of the next three changes is followed by one frame, which is enough for one transition:
    // speed 1 leads to Walk, speed 0 back to Idle, and the trigger to Jump.
    animator->SetController(controller);
    Frames(1, 0.1f);
    animator->SetFloat("speed", 1.0f);
    Frames(1, 0.1f);
    animator->SetFloat("speed", 0.0f);
    Frames(1, 0.1f);
    animator->SetTrigger("jump");
    Frames(1, 0.1f);
    // The caller does not reset a trigger. If it stayed set, the actor would jump again as soon as
    // it came back to Idle.
    EXPECT_FALSE(animator->GetBool("jump")) << "the transition consumed the trigger";
    // 0.2 s more, still inside the 0.3 s clip; the two frames after the comparison bring it to 0.4
    // s and let the exit time pass.
    Frames(2, 0.1f);
    EXPECT_EQ(j, (std::vector<std::string>{"Enter Idle", "Exit Idle", "Enter Walk", "Exit Walk", "Enter Idle",
                                           "Exit Idle", "Enter Jump"}))
        << "the jump waits for the end of its clip";
    Frames(2, 0.1f);
    EXPECT_EQ(j.back(), "Enter Idle");

    animator->SetBool("speed", true);  // wrong kind
    animator->SetTrigger("missing");
    // A parameter of another kind gets the same message as a missing name, although "speed" exists
    // as a float.
    EXPECT_TRUE(log.Contains("SetBool: parameter 'speed' does not exist"));
    EXPECT_TRUE(log.Contains("SetTrigger: parameter 'missing' does not exist"));
    EXPECT_FALSE(animator->Play("Nowhere"));
}

TEST_F(AnimatorTest, EventWithoutReceiverIsLoggedAndDestroyingInsideABehaviourIsSafe) {
    // The actor does have a Journal, but it declines any name other than "Hit", so this event
    // finds no taker. It is due at 0.1 s, within the first two frames.
    AnimationEvent stray;
    stray.time = 0.1f;
    stray.functionName = "Nobody";
    State("Idle", 1.0f, true, {stray});
    // Destroys the actor at once, from inside a callback that its own animator is making.
    class Killer : public engine::StateMachineBehaviour {
    public:
        void OnStateEnter(Animator& a, const engine::AnimatorStateInfo&, int32_t) override {
            engine::DestroyImmediate(a.gameObject());
        }
    };
    auto& boom = State("Boom", 1.0f, false);
    boom.behaviours.push_back(std::make_shared<Killer>());
    animator->SetController(controller);
    Frames(2, 0.1f);
    EXPECT_TRUE(log.Contains("AnimationEvent 'Nobody' has no receiver"));
    EXPECT_TRUE(animator->Play("Boom"));
    // Frames after the destruction, to show that the engine steps on without the actor.
    Frames(2, 0.1f);
    // Asked through the shared pointer, which keeps the object available; the raw animator pointer
    // is not used from here on.
    EXPECT_TRUE(go->IsDestroyed());
    // Nothing follows the entry: the destroyed actor reports neither an exit nor a further event.
    EXPECT_EQ(j.back(), "Enter Boom");
}

TEST(AnimatorHash, StringToHashIsCrc32OfTheName) {
    // The hash is a signed 32-bit number. The top bit of this one is clear, so it stays positive
    // after the cast.
    EXPECT_EQ(engine::Animator::StringToHash("Idle"), int32_t(0x7C161A2Bu));
}

}  // namespace

namespace {

// The controller description: each malformed part is one line naming it, and the rest is read.
TEST(AnimatorControllerFields, APartOfTheWrongKindIsNamedAndLeftOut) {
    // A row holds the inside of "fields", the start of the expected message and the number of
    // states and parameters that survive. A bad parameter is dropped whole, while a fault inside a
    // state costs only that part and the state still counts. The event time 1e39 is valid JSON but
    // beyond a float's range of about 3.4e38, so it is not finite.
    struct Case {
        const char* fields;
        const char* names;
        size_t states, parameters;
    } cases[] = {
        {R"("parameters": [{"name": "a", "type": 2}])", "fields.parameters[0].type is not 1 (float)", 0, 0},
        {R"("parameters": [{"name": "a", "type": 9}, 3])", "fields.parameters[1] is not an object", 0, 1},
        {R"("states": [{"name": "S", "clip": {"length": -1}}])", "fields.states[0].clip.length is not a finite number",
         1, 0},
        {R"("states": [{"name": "S", "clip": {"events": [{"time": 1e39}]}}])",
         "fields.states[0].clip.events[0].time is not a finite", 1, 0},
        {R"("states": [{"name": "S", "behaviours": ["Nope"]}])",
         "fields.states[0].behaviours[0] names no registered behaviour", 1, 0},
        {R"("states": [{"name": "S", "transitions": [{"conditions": [{"mode": 5}]}]}])",
         "fields.states[0].transitions[0].conditions[0].mode is not 1 (if)", 1, 0},
        {R"("states": [{"name": "S"}], "defaultState": "T")", "fields.defaultState names no state", 1, 0},
        {R"("states": {"name": "S"})", "fields.states is not a list", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // Made anew for each row, so the count of one error below covers that row alone.
        testing_support::LogCapture log;
        auto asset = engine::DataAssetRegistry::Read(
            std::string(R"({"class": "AnimatorController", "fields": {)") + c.fields + "}}", "hero", "hero.asset");
        auto controller = std::dynamic_pointer_cast<engine::AnimatorController>(asset);
        ASSERT_TRUE(controller);
        // An assertion, because the next check reads the first entry.
        ASSERT_EQ(log.Errors().size(), 1u);
        // A search, not a comparison, since the row gives only the start of the message after the
        // asset's name.
        EXPECT_NE(log.Errors()[0].find(std::string("[AnimatorController] hero: ") + c.names), std::string::npos)
            << log.Errors()[0];
        EXPECT_EQ(controller->states.size(), c.states);
        EXPECT_EQ(controller->parameters.size(), c.parameters);
    }
}

TEST(AnimatorControllerFields, ASceneAnimatorPlaysItsInlineController) {
    // A plain TEST has no fixture to give it a fresh engine, so it resets here and again at the
    // end, leaving no scene behind for other tests.
    engine::Engine::Reset();
    // The defaultState must win over list order: Idle comes first, but the animator has to begin
    // in Walk.
    engine::SceneManager::LoadSceneFromText("Anim", R"({"objects": [{"name": "Hero", "components": [
        {"type": "Animator", "fields": {"speed": 2, "controller": {"defaultState": "Walk", "parameters": [{"name": "run", "type": 4}],
          "states": [{"name": "Idle"}, {"name": "Walk", "clip": {"length": 1, "loop": true},
                     "transitions": [{"destination": "Idle", "conditions": [{"mode": 2, "parameter": "run"}]}]}]}}}]}]})",
                                            engine::LoadSceneMode::Single);
    auto* animator = engine::GameObject::Find("Hero")->GetComponent<Animator>();
    ASSERT_TRUE(animator && animator->runtimeAnimatorController());
    EXPECT_FLOAT_EQ(animator->speed, 2);
    // Set before the first frame, because Walk's mode 2 condition lets it go to Idle once run is
    // false.
    animator->SetBool("run", true);
    engine::Engine::Step(0.1f);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "Walk");
    // 0.1 s at speed 2 over a 1 s clip gives 0.2.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.2f, 1e-4f);
    animator->SetBool("run", false);
    engine::Engine::Step(0.1f);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "Idle");
    engine::Engine::Reset();
}

}  // namespace
