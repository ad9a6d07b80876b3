// The engine core from scripts: building and changing the scene graph, watched
// handles of destroyed objects, time, scenes and input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/application.h"
#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "lua/lua_api_writer.h"
#include "lua/lua_class.h"
#include "lua/lua_env.h"
#include "support/engine_fixture.h"
#include "support/lua_test.h"
#include "support/test_env.h"

namespace {

using ::testing::HasSubstr;

// A component scripts add by its registered name.
class LuaProbe : public engine::Component {
public:
    // Counts the calls, so a test can tell a single Awake from a repeated one.
    int awakes = 0;
    void Awake() override { ++awakes; }
    // Returning true marks the message as handled, and SendMessage hands that back to the script.
    // A message sent without an argument arrives with an empty one, so 'Ping' is kept as "Ping:".
    bool OnMessage(const std::string& method, const std::string& arg) override {
        last = method + ":" + arg;
        return true;
    }
    std::string last;
};

}  // namespace

// Bound under its registry name, so the class table can stand for the type.
SALVO_LUA_MODULE(engine_lua_test) {
    // The Base link gives scripts the inherited members, such as gameObject, transform and
    // enabled; only the probe's own field is listed here.
    lua::Class<LuaProbe>("LuaProbe").Base<engine::Component>().Field("last", &LuaProbe::last);
}

namespace {

// Keeps one Lua environment for the whole test, so globals set by one Run are there for the next
// and scripts and C++ can take turns on the same scene.
class EngineLuaTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        engine::ComponentRegistry::Register<LuaProbe>("LuaProbe");
        // The registry name and the binding module are in place before the environment is built,
        // so its chunks find both the component and its class table.
        SALVO_LUA_ADD_MODULE(engine_lua_test);
        env = std::make_unique<lua::LuaEnv>();
    }
    void TearDown() override {
        // The environment goes first, while the probe is still registered and the engine is still
        // up, so script handles are released before the things they refer to.
        env.reset();
        engine::ComponentRegistry::Unregister("LuaProbe");
        engine::SceneManager::ResetSceneSource();
        // These settings are static and would outlive the test, so the ones that tests here change
        // are put back by hand.
        engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        engine::Application::SetPersistentDataPath("");
        engine::Application::SetTargetFrameRate(-1);
        EngineTest::TearDown();
    }
    // Runs a chunk that must succeed.
    template <class R = void>
    R Run(const std::string& code) {
        // For chunks that are expected to fail, the tests call env->DoString instead and inspect
        // its error.
        return testing_support::RunLua<R>(*env, code);
    }
    testing_support::LogCapture log;
    std::unique_ptr<lua::LuaEnv> env;
};

TEST_F(EngineLuaTest, ScriptBuildsMovesFindsAndDestroysObjects) {
    // Both spellings of the constructor are used, GameObject.New and a call on the class table.
    // The results are globals because the later chunks compare against them.
    Run(R"(
        root = GameObject.New('Root')
        child = GameObject('Child')
        child.transform:SetParent(root.transform, false)
        root.transform.position = Vector3(1, 2, 3)
        child.transform.localPosition = Vector3(0, 1, 0)
        child.transform:Translate(Vector3(0, 0, 2))
        probe = child:AddComponent('LuaProbe')
        child.layer = 5
        child.tag = 'Player'
    )");
    auto* child = engine::GameObject::Find("Root/Child");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->transform().parent()->gameObject()->name(), "Root");
    // The local position (0, 1, 0) moved by (0, 0, 2) is (0, 1, 2); added to the root's (1, 2, 3)
    // it gives (1, 3, 5).
    EXPECT_EQ(child->transform().position(), glm::vec3(1, 3, 5));
    auto* probe = child->GetComponent<LuaProbe>();
    ASSERT_NE(probe, nullptr);
    // No frame has been stepped yet, so Awake ran inside AddComponent, and only once.
    EXPECT_EQ(probe->awakes, 1);
    EXPECT_EQ(child->layer(), 5);
    EXPECT_TRUE(child->CompareTag("Player"));

    // The same object reached by different routes must compare equal in Lua, whether by path, tag,
    // parent, child index or component. Child indexes count from 0.
    EXPECT_TRUE(Run<bool>(R"(
        local found = GameObject.Find('Root/Child')
        return found == child and found:GetComponent('LuaProbe') == probe and probe.gameObject == child
            and probe.transform == child.transform and root.transform:Find('Child') == child.transform
            and root.transform.childCount == 1 and root.transform:GetChild(0) == child.transform
            and child.transform.parent == root.transform and child.activeInHierarchy
            and GameObject.FindWithTag('Player') == child
    )"));
    EXPECT_TRUE(Run<bool>("return child:SendMessage('Hit', 'head')"));
    EXPECT_EQ(probe->last, "Hit:head");

    // Destroying the root takes the child and its probe along, but only when the frame ends: until
    // then the handles still read as live.
    Run("Object.Destroy(root)");
    EXPECT_FALSE(Run<bool>("return child:IsNull()")) << "destroyed only at the end of the frame";
    engine::Engine::Step(0.1f);
    // From here on only script handles are asked, because the C++ pointers taken above belong to
    // destroyed objects.
    EXPECT_TRUE(Run<bool>("return child:IsNull() and IsNull(probe) and root:IsNull() and GameObject.Find('Root') == nil"));
    // IsNull may be called on a handle whose object is gone; reading another member such as name
    // raises an error instead of giving nil.
    auto used = env->DoString("return child.name");
    EXPECT_FALSE(used.ok);
    EXPECT_THAT(used.error, HasSubstr("attempt to use a destroyed object"));
}

TEST_F(EngineLuaTest, ClassTablesNameComponentTypes) {
    // LuaProbe without quotes is the class table, and it must work wherever the name string does.
    // A type name nobody registered gives nil from GetComponent, not an error.
    EXPECT_TRUE(Run<bool>(R"(
        local go = GameObject('Typed')
        local probe = go:AddComponent(LuaProbe)
        go:SendMessage('Ping')
        return go:GetComponent(LuaProbe) == probe and probe.last == 'Ping:' and probe.gameObject == go
            and go:GetComponent('Missing') == nil
    )"));
}

TEST_F(EngineLuaTest, ActivationEnabledFlagsAndDelayedDestroy) {
    // The probe is disabled and its object sits under an inactive parent when the delayed destroy
    // is set, so the timer has to run regardless of both.
    Run(R"(
        parent = GameObject('Parent')
        child = GameObject('Kid')
        child.transform.parent = parent.transform
        probe = child:AddComponent('LuaProbe')
        parent:SetActive(false)
        probe.enabled = false
        Object.Destroy(probe, 0.25)
    )");
    // activeSelf is the object's own flag and stays true; activeInHierarchy also depends on the
    // parent, which is off.
    EXPECT_TRUE(Run<bool>("return child.activeSelf and not child.activeInHierarchy and not probe.enabled"));
    engine::Engine::Step(0.1f);
    EXPECT_FALSE(Run<bool>("return probe:IsNull()"));
    engine::Engine::Step(0.1f);
    // The elapsed time goes 0.1, 0.2, 0.3, so the 0.25 s delay runs out only in this third step.
    engine::Engine::Step(0.1f);
    // Destroying a component leaves its object in place, and GetComponent no longer finds the
    // probe there.
    EXPECT_TRUE(Run<bool>("return probe:IsNull() and not child:IsNull() and child:GetComponent('LuaProbe') == nil"));
}

TEST_F(EngineLuaTest, RotationsTravelAsEulerAngles) {
    // A rotation is assigned as a Vector3 of degrees, not as a quaternion.
    Run(R"(
        go = GameObject('Turret')
        go.transform.rotation = Vector3(0, 90, 0)
        ahead = go.transform:TransformPoint(Vector3(0, 0, 1))
        look = GameObject('Look')
        look.transform:LookAt(Vector3(0, 0, -5))
    )");
    auto* go = engine::GameObject::Find("Turret");
    EXPECT_NEAR(go->transform().eulerAngles().y, 90.0f, 1e-3f);
    // A turn of 90 degrees about y carries +z onto +x, and the object stands at the origin, so (0,
    // 0, 1) comes out as (1, 0, 0).
    EXPECT_NEAR(Run<float>("return ahead.x"), 1.0f, 1e-5f);
    EXPECT_NEAR(Run<float>("return ahead.z"), 0.0f, 1e-5f);
    // The object is at the origin and looks at z -5, so its forward axis is -z.
    EXPECT_NEAR(Run<float>("return look.transform.forward.z"), -1.0f, 1e-5f);
    // Both turns are about y, so they simply add: 90 + 45 = 135.
    EXPECT_NEAR(Run<float>("go.transform:Rotate(0, 45, 0) return go.transform.eulerAngles.y"), 135.0f, 1e-3f);
}

TEST_F(EngineLuaTest, InstantiateCopiesAndPersistentObjectsSurviveSceneLoads) {
    // The source knows one scene; for any other name it returns nullopt, which the script sees as
    // nil from LoadScene.
    engine::SceneManager::SetSceneSource([](const std::string& name) -> std::optional<std::string> {
        if (name != "Battle") return std::nullopt;
        return R"({"objects": [{"name": "Arena"}]})";
    });
    // The copy is parented to the keeper, so it survives the load through its parent, while the
    // original stays an ordinary object of the old scene.
    Run(R"(
        keeper = GameObject('Keeper')
        Object.DontDestroyOnLoad(keeper)
        original = GameObject('Enemy')
        GameObject('Gun').transform:SetParent(original.transform)
        copy = Object.Instantiate(original, keeper.transform)
    )");
    // The copy brings its children along and keeps the plain name, with no "(Clone)" added.
    EXPECT_TRUE(Run<bool>("return copy ~= original and copy.name == 'Enemy' and copy.transform:Find('Gun') ~= nil"));
    // The new scene is active as soon as LoadScene returns; what became of the old objects is
    // checked only after a step.
    EXPECT_EQ(Run<std::string>("return SceneManager.LoadScene('Battle').name"), "Battle");
    EXPECT_EQ(Run<std::string>("return SceneManager.GetActiveScene().name"), "Battle");
    engine::Engine::Step(0.1f);
    // rootCount is 1 because only Arena belongs to the new scene; the persistent keeper is not
    // counted in it.
    EXPECT_TRUE(Run<bool>(R"(
        return original:IsNull() and not keeper:IsNull() and not copy:IsNull()
            and GameObject.Find('Arena') ~= nil and SceneManager.GetActiveScene().rootCount == 1
    )"));
    EXPECT_TRUE(Run<bool>("return SceneManager.LoadScene('Missing') == nil"));
    // A nil original is an argument error that names the function, not a nil result.
    auto bad = env->DoString("return Object.Instantiate(nil)");
    EXPECT_FALSE(bad.ok);
    EXPECT_THAT(bad.error, HasSubstr("bad argument #1 to 'Object.Instantiate'"));
}

TEST_F(EngineLuaTest, ScaledTimeFollowsTheScriptsTimeScale) {
    Run("Time.timeScale = 0.5");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
    // Four steps of 0.1 s at half scale make scaled frames of 0.05 s and 0.2 s in total, while the
    // unscaled clock reaches 0.4 s.
    for (int i = 0; i < 4; ++i) engine::Engine::Step(0.1f);
    EXPECT_NEAR(Run<double>("return Time.deltaTime"), 0.05, 1e-6);
    EXPECT_NEAR(Run<double>("return Time.time"), 0.2, 1e-6);
    EXPECT_NEAR(Run<double>("return Time.unscaledTime"), 0.4, 1e-6);
    EXPECT_NEAR(Run<double>("return Time.unscaledDeltaTime"), 0.1, 1e-6);
    EXPECT_NEAR(Run<double>("return Time.realtimeSinceStartup"), 0.4, 1e-6);
    EXPECT_EQ(Run<int>("return Time.frameCount"), 4);
    Run("Time.timeScale = 0");
    engine::Engine::Step(0.1f);
    // At scale 0 a step adds nothing to scaled time, so it stays at 0.2.
    EXPECT_NEAR(Run<double>("return Time.time"), 0.2, 1e-6);
}

TEST_F(EngineLuaTest, ApplicationFactsAndInput) {
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    engine::Application::SetPersistentDataPath("/data/game");
    EXPECT_TRUE(Run<bool>(R"(
        return Application.platform == RuntimePlatform.Android
            and Application.internetReachability == NetworkReachability.ReachableViaCarrierDataNetwork
            and Application.persistentDataPath == '/data/game'
    )"));
    Run("Application.targetFrameRate = 30");
    // The script's write is read back in C++, which shows that both sides share one setting.
    EXPECT_EQ(engine::Application::targetFrameRate(), 30);

    // A tap queued between frames shows in the next step, and GetKeyDown holds for that one frame:
    // the second step clears it.
    engine::Input::TapKey(engine::KeyCode::Escape);
    engine::Engine::Step(0.1f);
    EXPECT_TRUE(Run<bool>("return Input.GetKeyDown(KeyCode.Escape) and not Input.GetKeyDown(KeyCode.Space)"));
    engine::Engine::Step(0.1f);
    EXPECT_FALSE(Run<bool>("return Input.GetKeyDown(KeyCode.Escape)"));
    // Key codes reach Lua as plain integers, and the letters lie next to each other, so the
    // difference is 25.
    EXPECT_EQ(Run<int>("return KeyCode.Z - KeyCode.A"), 25);
}

// Mouse buttons are 0..2: any other number a script passes is a button never held
// (no key code computed past the enumeration, no overflow).
TEST_F(EngineLuaTest, MouseButtonsOutsideTheirRangeAreNeverHeld) {
    // A button is really held during the whole test, so a bad number that wrapped round or landed
    // on another button's code could show up as true.
    engine::Input::PressKey(engine::KeyCode::Mouse0);
    engine::Engine::Step(0.1f);
    EXPECT_TRUE(Run<bool>("return Input.GetMouseButtonDown(0) and Input.GetMouseButton(0)"));
    // 3 and -1 sit just outside the range on either side; the two extremes would overflow a 32-bit
    // sum if they were added to a key code.
    for (const char* button : {"2^31 - 1", "-2^31", "3", "-1", "-323"}) {
        // A std::string is needed here, since a literal and a char pointer cannot be joined with
        // +.
        const std::string b = button;
        EXPECT_FALSE(Run<bool>("return Input.GetMouseButtonDown(" + b + ") or Input.GetMouseButton(" + b +
                               ") or Input.GetMouseButtonUp(" + b + ")"))
            << button;
    }
}

}  // namespace

// Framework components reach scripts with the members every component has.
TEST_F(EngineLuaTest, FrameworkComponentsExposeComponentMembers) {
    const char* types[] = {"Button",          "Image",         "RawImage", "Text",
                           "TextMeshProUGUI", "RectTransform", "Canvas",   "ReferGameObjects"};
    for (const char* type : types) {
        // A missing type is reported and skipped, so one gap does not hide the results of the
        // types after it.
        if (!engine::ComponentRegistry::Contains(type)) {
            ADD_FAILURE() << type << " is not a registered component";
            continue;
        }
        // The type name goes in as a global, so the same chunk serves each type without pasting
        // text into it.
        env->SetGlobal("typeName", std::string(type));
        // The answer is worked out before Destroy is called, and the object is not kept for the
        // next round.
        EXPECT_TRUE(Run<bool>(R"(
            local go = GameObject.New('holder')
            local c = go:AddComponent(typeName)
            local ok = c ~= nil and c.gameObject == go and c.transform == go.transform and c.enabled == true
            Object.Destroy(go)
            return ok
        )")) << type;
    }
}

namespace {

TEST_F(EngineLuaTest, RectanglesAndSizesReachScriptsWhole) {
    // uv is read before uvRect is assigned again and printed afterwards, so the old numbers in the
    // output show that the script holds a copy and not a view of the component. The fractions are
    // exact in binary, so comparing the text is reliable.
    EXPECT_EQ(Run<std::string>(R"(
        local go = GameObject.New('picture')
        local rect = go:AddComponent('RectTransform')
        rect.sizeDelta = Vector2(400, 300)
        local raw = go:AddComponent('RawImage')
        raw:SetUVRect(0.25, 0.5, 0.75, 1)
        local uv = raw.uvRect
        local size = rect.size
        raw.uvRect = Rect(0, 0.125, 0.5, 0.25)
        raw.texture = Texture2D(8, 4)
        assert(raw.texture.width == 8 and raw.texture.height == 4)
        local again = raw.uvRect
        local out = string.format('%g %g %g %g | %g %g | %g %g %g %g', uv.x, uv.y, uv.width, uv.height, size.x, size.y,
            again.x, again.y, again.width, again.height)
        Object.Destroy(go)
        return out
    )"),
              "0.25 0.5 0.75 1 | 400 300 | 0 0.125 0.5 0.25");
    // Looking up a file name that is absent gives an empty text, so the search fails as an
    // ordinary expectation and prints what it found.
    auto files = lua::LuaAnnotationFiles();
    EXPECT_NE(files["RawImage.lua"].find("---@field uvRect Rect"), std::string::npos) << files["RawImage.lua"];
    EXPECT_NE(files["RectTransform.lua"].find("---@field size Vector2"), std::string::npos)
        << files["RectTransform.lua"];
}

}  // namespace
