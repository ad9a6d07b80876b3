/*
 * Loads small JSON scenes from a temporary package, or straight from text, and checks which
 * objects and scenes the engine then holds. SceneTest writes the scene files and sets the package
 * root, after which a name such as "Loader" is read from Scenes/Loader.scene.json. Probe carries
 * the evidence for load order: its registered reader fills the fields, then Awake notes what
 * already exists. Immediate loads are checked right after the call, while async jobs and the
 * release of unloaded scenes need a frame to be stepped first.
 */
#include <gtest/gtest.h>

#include "engine/application.h"
#include "engine/canvas_scaler.h"
#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/json_fields.h"
#include "engine/object_template.h"
#include "engine/scene.h"
#include "engine/task.h"
#include "engine_fixture.h"
#include "support/test_env.h"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::LoadSceneMode;
using engine::SceneManager;

// Records what it saw in Awake: fields are read and every object exists by then.
class Probe : public engine::Component {
public:
    std::string target;
    GameObject* resolved = nullptr;
    bool sawTargetInAwake = false;
    // Counts calls, so a test can tell that an object kept across a load is not woken a second
    // time.
    int awakes = 0;
    void Awake() override {
        ++awakes;
        sawTargetInAwake = !target.empty() && GameObject::Find(target) != nullptr;
    }
};

// The variable exists for its initializer, which registers the reader during static
// initialization, before any test runs. Scenes refer to the type as "TestProbe", not by the class
// name.
const bool probeRegistered = engine::ComponentRegistry::Register<Probe>(
    "TestProbe", [](Probe& p, const rapidjson::Value& f, engine::SceneReadContext& ctx) {
        p.target = engine::json::String(f, "target");
        // The path is resolved while fields are read, and it may name an object that stands later
        // in the file: "Game" comes before "UI", yet finds "UI/Canvas".
        p.resolved = ctx.FindObject(p.target);
    });

class SceneTest : public engine_test::EngineTest {
protected:
    // The base fixture is set up before the package root is set, and the files are in place before
    // a test asks for a scene.
    void SetUp() override {
        EngineTest::SetUp();
        engine::Application::SetPackageRoot(package.str());
        package.Write("Scenes/Loader.scene.json", R"({
          "objects": [
            {"name": "Game", "components": [{"type": "TestProbe", "fields": {"target": "UI/Canvas"}}]},
            {"name": "UI", "layer": 5, "children": [
              {"name": "Canvas", "components": [{"type": "CanvasScaler", "fields": {"referenceResolution": [1280, 720]}}],
               "children": [{"name": "booting", "active": false, "transform": {"position": [1, 2, 3]}}]}]}
          ]})");
        package.Write("Scenes/ReLoader.scene.json", R"({"objects": []})");
        package.Write("Scenes/Extra.scene.json", R"({"objects": [{"name": "ExtraRoot"}]})");
    }
    void TearDown() override {
        EngineTest::TearDown();
        // The temporary directory belongs to this fixture and goes with it, so the package root
        // must stop naming it here.
        engine::Application::SetPackageRoot("");
    }
    testing_support::TempDir package;
};

TEST_F(SceneTest, LoadsObjectsComponentsAndFieldsBeforeAwake) {
    auto* scene = SceneManager::LoadScene("Loader");
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ("Loader", scene->name());
    EXPECT_EQ(scene, SceneManager::GetActiveScene());
    // Only "Game" and "UI" count as roots; "Canvas" and "booting" are children.
    EXPECT_EQ(2, scene->rootCount());
    auto* probe = GameObject::Find("Game")->GetComponent<Probe>();
    ASSERT_NE(nullptr, probe);
    EXPECT_EQ(GameObject::Find("UI/Canvas"), probe->resolved);
    EXPECT_TRUE(probe->sawTargetInAwake);
    auto* scaler = GameObject::Find("UI/Canvas")->GetComponent<engine::CanvasScaler>();
    ASSERT_NE(nullptr, scaler);
    EXPECT_EQ(glm::vec2(1280, 720), scaler->referenceResolution);
    // Looking up a full path also finds an inactive object.
    auto* booting = GameObject::Find("UI/Canvas/booting");
    ASSERT_NE(nullptr, booting);
    EXPECT_FALSE(booting->activeSelf());
    EXPECT_EQ(glm::vec3(1, 2, 3), booting->transform().localPosition());
    EXPECT_EQ(5, GameObject::Find("UI")->layer());
}

TEST_F(SceneTest, SingleLoadReplacesScenesButKeepsDontDestroyOnLoadObjects) {
    SceneManager::LoadScene("Loader");
    engine::Ref<GameObject> game(GameObject::Find("Game"));
    engine::Ref<GameObject> ui(GameObject::Find("UI"));
    engine::DontDestroyOnLoad(game.get());
    SceneManager::LoadScene("Extra", LoadSceneMode::Additive);
    // "Game" has been made persistent by now, yet the count is 2: the scene that holds persistent
    // objects is not included.
    EXPECT_EQ(2, SceneManager::sceneCount());
    SceneManager::LoadScene("ReLoader");
    Engine::Step(0.1f);
    EXPECT_EQ(1, SceneManager::sceneCount());
    EXPECT_EQ("ReLoader", SceneManager::GetActiveScene()->name());
    // The Ref turns false once its object is destroyed, so the two handles can be tested after the
    // load without touching a dead object.
    EXPECT_TRUE(game);
    EXPECT_FALSE(ui);
    EXPECT_EQ(nullptr, GameObject::Find("ExtraRoot"));
    EXPECT_EQ(game.get(), GameObject::Find("Game"));
    EXPECT_EQ(1, game->GetComponent<Probe>()->awakes);
}

TEST_F(SceneTest, AdditiveLoadKeepsTheActiveScene) {
    auto* loader = SceneManager::LoadScene("Loader");
    auto* extra = SceneManager::LoadScene("Extra", LoadSceneMode::Additive);
    ASSERT_NE(nullptr, extra);
    EXPECT_EQ(loader, SceneManager::GetActiveScene());
    EXPECT_NE(nullptr, GameObject::Find("Game"));
    EXPECT_NE(nullptr, GameObject::Find("ExtraRoot"));
    EXPECT_EQ(extra, GameObject::Find("ExtraRoot")->scene());
    // New objects go to the active scene, so the switch decides where "New" lands.
    EXPECT_TRUE(SceneManager::SetActiveScene(extra));
    EXPECT_EQ(extra, GameObject::Create("New")->scene());
}

// The journal is taken by reference and written after the suspension, so it must outlive the
// coroutine.
engine::Task<> LoadAndRecord(std::vector<std::string>& j) {
    auto op = SceneManager::LoadSceneAsync("Extra", LoadSceneMode::Additive);
    j.push_back(GameObject::Find("ExtraRoot") ? "loaded at once" : "not yet");
    co_await op;
    j.push_back(GameObject::Find("ExtraRoot") ? "loaded" : "missing");
}

TEST_F(SceneTest, AsyncLoadCompletesOnALaterFrame) {
    SceneManager::LoadScene("Loader");
    auto* host = GameObject::Find("Game")->GetComponent<Probe>();
    // The coroutine runs up to its first wait inside this call, which is why "not yet" is there
    // before any frame. The load is additive, so the scene with the hosting Probe stays and the
    // coroutine can resume.
    host->StartCoroutine(LoadAndRecord(j));
    EXPECT_EQ((std::vector<std::string>{"not yet"}), j);
    Engine::Step(0.1f);
    EXPECT_EQ((std::vector<std::string>{"not yet", "loaded"}), j);
}

TEST_F(SceneTest, AsyncLoadWaitsForSceneActivation) {
    auto op = SceneManager::LoadSceneAsync("Extra");
    op->SetAllowSceneActivation(false);
    Frames(3, 0.1f);
    EXPECT_FALSE(op->isDone());
    // A load that is held back stops at 0.9 however many frames pass; the rest comes with
    // activation, one frame after it is allowed.
    EXPECT_FLOAT_EQ(0.9f, op->progress());
    op->SetAllowSceneActivation(true);
    Frames(1, 0.1f);
    EXPECT_TRUE(op->isDone());
    EXPECT_NE(nullptr, GameObject::Find("ExtraRoot"));
}

TEST_F(SceneTest, UnloadSceneAsyncAndUnusedAssetHooks) {
    SceneManager::LoadScene("Loader");
    SceneManager::LoadScene("Extra", LoadSceneMode::Additive);
    int freed = 0;
    const int id = SceneManager::AddUnloadUnusedAssetsHook([&] { ++freed; });
    // Both requests only queue work: nothing is unloaded and no hook runs until the next frame.
    auto unload = SceneManager::UnloadSceneAsync("Extra");
    auto assets = SceneManager::UnloadUnusedAssets();
    EXPECT_FALSE(unload->isDone());
    EXPECT_EQ(0, freed);
    Frames(1, 0.1f);
    EXPECT_TRUE(unload->isDone());
    EXPECT_TRUE(assets->isDone());
    EXPECT_EQ(1, freed);
    EXPECT_EQ(nullptr, GameObject::Find("ExtraRoot"));
    EXPECT_EQ(1, SceneManager::sceneCount());
    // The hook captures the local counter by reference, so it has to be removed before the test
    // returns.
    SceneManager::RemoveUnloadUnusedAssetsHook(id);
}

TEST_F(SceneTest, BadScenesFailWithOneErrorAndUnloadNothing) {
    SceneManager::LoadScene("Loader");
    package.Write("Scenes/Broken.scene.json", R"({"objects": [{"name": 5}]})");
    package.Write("Scenes/NotJson.scene.json", "{objects");
    // "../Scenes/Extra" would lead back to a file that exists, so its failure comes from the name
    // itself. A fresh capture for each name keeps the error counts apart.
    for (const char* name : {"Missing", "Broken", "NotJson", "../Scenes/Extra"}) {
        testing_support::LogCapture log;
        EXPECT_EQ(nullptr, SceneManager::LoadScene(name)) << name;
        EXPECT_EQ(1u, log.Errors().size()) << name;
    }
    // These were single loads, which replace the loaded scenes on success; "Game" is still there
    // because a failed load leaves them alone.
    EXPECT_NE(nullptr, GameObject::Find("Game"));
}

TEST_F(SceneTest, UnknownComponentTypeIsSkippedWithOneError) {
    testing_support::LogCapture log;
    // The known component stands after the unknown one, which shows that reading goes on past the
    // skipped entry.
    auto* scene = SceneManager::LoadSceneFromText(
        "T", R"({"objects": [{"name": "A", "components": [{"type": "NoSuchType"}, {"type": "TestProbe"}]}]})");
    ASSERT_NE(nullptr, scene);
    EXPECT_NE(nullptr, GameObject::Find("A")->GetComponent<Probe>());
    EXPECT_EQ(1, log.Count("NoSuchType"));
}

TEST_F(SceneTest, PluggableSceneSource) {
    SceneManager::SetSceneSource([](const std::string& name) -> std::optional<std::string> {
        // An empty optional means that the source has no scene of that name. "FromBundle" has no
        // file in the package, so its text can only come from here.
        if (name != "FromBundle") return std::nullopt;
        return R"({"objects": [{"name": "BundleRoot"}]})";
    });
    EXPECT_NE(nullptr, SceneManager::LoadScene("FromBundle"));
    EXPECT_NE(nullptr, GameObject::Find("BundleRoot"));
}

TEST_F(SceneTest, ObjectTemplateMakesIndependentInstances) {
    auto tpl = engine::ObjectTemplate::Parse(
        R"({"name": "Bullet", "transform": {"position": [0, 0, 1]},
            "components": [{"type": "TestProbe", "fields": {"target": "Bullet/Trail"}}],
            "children": [{"name": "Trail"}]})",
        "bullet.json");
    ASSERT_NE(nullptr, tpl);
    auto parent = GameObject::Create("Effects");
    parent->transform().SetPosition({10, 0, 0});
    auto a = tpl->Instantiate(&parent->transform());
    auto b = tpl->Instantiate();
    EXPECT_NE(a.get(), b.get());
    // The template's position is local to the parent: (10, 0, 0) plus (0, 0, 1) gives (10, 0, 1).
    EXPECT_EQ(glm::vec3(10, 0, 1), a->transform().position());
    EXPECT_EQ(nullptr, b->transform().parent());
    auto* probe = a->GetComponent<Probe>();
    EXPECT_EQ(1, probe->awakes);
    // The target path starts at the instance's own root, although this one sits under "Effects",
    // and it leads to this instance's "Trail" even with a second instance alive.
    EXPECT_EQ(a->transform().Find("Trail")->gameObject(), probe->resolved);
    testing_support::LogCapture log;
    EXPECT_EQ(nullptr, engine::ObjectTemplate::Parse("[1]", "bad.json"));
    EXPECT_EQ(1, log.Count("bad.json"));
}

// `levels` objects, each the only child of the one before.
std::string NestedChildren(int levels) {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < levels; ++i) text += R"({"name": "n", "children": [)";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text + "]}";
}

TEST_F(SceneTest, DescriptionsNestAtMostAHundredLevels) {
    // Each object costs two JSON levels, itself and its "children" array, on top of two for the
    // wrapper. 100 objects make 202 levels and 101 make 204, both under the reader's bound of 256,
    // so the second load fails on the object limit alone.
    ASSERT_NE(nullptr, SceneManager::LoadSceneFromText("Deep", NestedChildren(100)));
    testing_support::LogCapture log;
    EXPECT_EQ(nullptr, SceneManager::LoadSceneFromText("TooDeep", NestedChildren(101)));
    EXPECT_TRUE(log.Contains("nest deeper than 100 levels"));
    // JSON that breaks the reader's bound is refused before any object exists.
    EXPECT_EQ(nullptr, SceneManager::LoadSceneFromText("Deeper", NestedChildren(15000)));
    EXPECT_EQ(nullptr, SceneManager::LoadSceneFromText(
                           "Arrays", testing_support::NestedJson(testing_support::kDeepNesting, R"({"objects":)", "}")));
    // Dropping the first 13 characters, {"objects": [, makes the text start at the outermost
    // object, as a template does.
    EXPECT_EQ(nullptr, engine::ObjectTemplate::Parse(NestedChildren(15000).substr(13), "deep.json"));
    // One error for each of the four refused texts.
    EXPECT_EQ(4u, log.Errors().size());
    EXPECT_TRUE(log.Contains("nesting deeper than 256 levels"));
}

}  // namespace

// A game that loads scene after scene must not keep them all: an unloaded scene
// goes at the end of its frame.
TEST_F(SceneTest, UnloadedScenesAreReleasedAtTheEndOfTheFrame) {
    SceneManager::LoadScene("Loader");
    engine::DontDestroyOnLoad(GameObject::Find("Game"));
    // With the first load this makes 101 scenes. The last round has i = 49, which is odd, so
    // "Loader" and "Extra" are the pair left loaded.
    for (int i = 0; i < 50; ++i) {
        SceneManager::LoadScene(i % 2 ? "Loader" : "ReLoader");
        SceneManager::LoadScene("Extra", LoadSceneMode::Additive);
        Frames(1, 0.1f);
    }
    // The loaded pair and the persistent scene.
    EXPECT_EQ(3, Engine::stats().scenesHeld);
    auto unload = SceneManager::UnloadSceneAsync("Extra");
    SceneManager::LoadScene("Loader");  // unloads "Extra" before the job runs
    Frames(1, 0.1f);
    // The job finds its scene already gone and still completes, so code waiting on it is not left
    // hanging.
    EXPECT_TRUE(unload->isDone());
    EXPECT_EQ(2, Engine::stats().scenesHeld);
    EXPECT_EQ("Loader", SceneManager::GetActiveScene()->name());
}

// Makes an object while its scene unloads; the test keeps it.
class Spawner : public engine::Component {
public:
    // Static, because the component itself is gone when the test looks. The shared pointer keeps
    // the object's memory valid after its destruction, so it can still be asked about its state.
    static inline std::shared_ptr<GameObject> spawned;
    void OnDestroy() override { spawned = GameObject::Create("Spawned"); }
};

TEST_F(SceneTest, ObjectMadeWhileItsSceneUnloadsDoesNotOutliveIt) {
    SceneManager::LoadScene("Extra");
    GameObject::Find("ExtraRoot")->AddComponent<Spawner>();
    SceneManager::LoadScene("Loader");
    Frames(2, 0.1f);
    ASSERT_TRUE(Spawner::spawned);
    EXPECT_TRUE(Spawner::spawned->IsDestroyed());
    EXPECT_EQ(nullptr, Spawner::spawned->scene());
    // A static would otherwise carry the object past this test's engine and into later tests.
    Spawner::spawned.reset();
}
