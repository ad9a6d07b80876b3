/*
 * Builds small object trees and checks placement, parenting, lookup and messages. Transform tests
 * set local or world values on one object and read the others back, with expected numbers that can
 * be worked out by hand. Lookup tests share a three-level tree whose deepest object is inactive,
 * and search it by name, by path and from a given transform. Message tests send text to an object
 * by name and check which components took it and when an error is logged.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine_fixture.h"
#include "support/test_env.h"

namespace {

using engine::GameObject;
using engine::Transform;

class HierarchyTest : public engine_test::EngineTest {};

// Compares each component within 1e-4, because rotations leave small float errors that an exact
// comparison would reject.
void ExpectNear(const glm::vec3& expected, const glm::vec3& actual) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(expected, actual, 1e-4f)))
        << "expected (" << expected.x << ", " << expected.y << ", " << expected.z << ") got (" << actual.x << ", "
        << actual.y << ", " << actual.z << ")";
}

TEST_F(HierarchyTest, WorldPlacementComposesParentTranslationRotationAndScale) {
    auto parent = GameObject::Create("P");
    parent->transform().SetLocalPosition({10, 0, 0});
    parent->transform().SetLocalEulerAngles({0, 90, 0});  // forward turns to +X
    parent->transform().SetLocalScale({2, 2, 2});
    auto child = GameObject::Create("C", &parent->transform());
    child->transform().SetLocalPosition({0, 0, 1});
    // The child's (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and then moved by (10, 0,
    // 0).
    ExpectNear({12, 0, 0}, child->transform().position());
    ExpectNear({1, 0, 0}, child->transform().forward());
    ExpectNear({2, 2, 2}, child->transform().lossyScale());
    ExpectNear({0, 0, 1}, parent->transform().InverseTransformPoint(child->transform().position()));
    // Setting a world position runs the same steps backwards: the offset from the parent is (0, 4,
    // 0), the turn about Y leaves it alone, and dividing by the scale 2 gives (0, 2, 0).
    child->transform().SetPosition({10, 4, 0});
    ExpectNear({0, 2, 0}, child->transform().localPosition());
}

TEST_F(HierarchyTest, SetParentKeepsWorldOrLocalPlacementAsAsked) {
    auto a = GameObject::Create("A");
    a->transform().SetLocalPosition({5, 0, 0});
    a->transform().SetLocalEulerAngles({0, 0, 90});
    auto b = GameObject::Create("B");
    b->transform().SetLocalPosition({1, 2, 3});
    b->transform().SetParent(&a->transform(), true);
    ExpectNear({1, 2, 3}, b->transform().position());
    auto c = GameObject::Create("C");
    c->transform().SetLocalPosition({1, 0, 0});
    c->transform().SetParent(&a->transform(), false);
    ExpectNear({1, 0, 0}, c->transform().localPosition());
    // Kept as a local value, (1, 0, 0) is turned 90 degrees about Z to (0, 1, 0) and added to the
    // parent's (5, 0, 0).
    ExpectNear({5, 1, 0}, c->transform().position());
    // Back to the scene root, keeping the world placement.
    c->transform().SetParent(nullptr);
    // Without the second argument SetParent keeps the world placement. At the root, local and
    // world positions are the same.
    ExpectNear({5, 1, 0}, c->transform().localPosition());
    EXPECT_EQ(nullptr, c->transform().parent());
}

TEST_F(HierarchyTest, SetParentRefusesCycles) {
    testing_support::LogCapture log;
    auto a = GameObject::Create("A");
    auto b = GameObject::Create("B", &a->transform());
    // Both a descendant and the object itself are refused as parent. Each attempt logs one error
    // and leaves the object at the root.
    a->transform().SetParent(&b->transform());
    a->transform().SetParent(&a->transform());
    EXPECT_EQ(nullptr, a->transform().parent());
    EXPECT_EQ(2u, log.Errors().size());
}

TEST_F(HierarchyTest, ReparentingUnderAnInactiveParentDeactivates) {
    auto off = GameObject::Create("Off");
    off->SetActive(false);
    auto x = GameObject::Create("X");
    x->transform().SetParent(&off->transform());
    EXPECT_FALSE(x->activeInHierarchy());
    // The object's own active flag was never changed, only its parent's, so leaving that parent
    // makes it active again.
    x->transform().SetParent(nullptr);
    EXPECT_TRUE(x->activeInHierarchy());
}

TEST_F(HierarchyTest, EulerAnglesRoundTrip) {
    // The angles lie in 0 to 360, so the way back must give 350 and not -10. The pitch stops at 80
    // because at 90 yaw and roll can no longer be told apart.
    const glm::vec3 cases[] = {{0, 0, 0}, {30, 45, 60}, {0, 270, 0}, {350, 10, 5}, {80, 0, 0}};
    for (const auto& e : cases) {
        auto q = Transform::EulerToQuat(e);
        ExpectNear(e, Transform::QuatToEuler(q));
    }
}

TEST_F(HierarchyTest, LookAtPointsForwardAtTheTarget) {
    auto go = GameObject::Create("Cam");
    go->transform().SetPosition({0, 0, 0});
    go->transform().LookAt({0, 10, 10});
    ExpectNear(glm::normalize(glm::vec3(0, 1, 1)), go->transform().forward());
    // The direction alone would allow any roll; a right vector along +X shows that the object
    // stays upright.
    ExpectNear({1, 0, 0}, go->transform().right());
}

// Sets up UI/Canvas/booting with the last object inactive. The fixture holds shared pointers, so
// the objects stay valid for the whole test.
class FindTest : public engine_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ui = GameObject::Create("UI");
        canvas = GameObject::Create("Canvas", &ui->transform());
        booting = GameObject::Create("booting", &canvas->transform());
        booting->SetActive(false);
    }
    std::shared_ptr<GameObject> ui, canvas, booting;
};

TEST_F(FindTest, ByPathAndByNameIncludingInactiveObjects) {
    // A query without a slash matches a name at any depth. With a slash it is a full path from a
    // root, and a leading slash changes nothing.
    struct Case {
        const char* query;
        GameObject* expected;
    } cases[] = {
        {"UI/Canvas/booting", booting.get()},
        {"/UI/Canvas", canvas.get()},
        {"booting", booting.get()},
        {"UI", ui.get()},
        {"Canvas/booting", nullptr},  // paths start at a root
        {"UI/Missing", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, GameObject::Find(c.query)) << c.query;
    EXPECT_EQ(&booting->transform(), ui->transform().Find("Canvas/booting"));
    // Unlike GameObject::Find, a search from a transform does not look for a bare name deeper in
    // the tree.
    EXPECT_EQ(nullptr, ui->transform().Find("booting"));  // direct children only
    EXPECT_EQ("UI/Canvas/booting", booting->transform().GetPath());
}

TEST_F(FindTest, FindsInThePersistentSceneToo) {
    engine::DontDestroyOnLoad(canvas.get());  // moves its root
    // Only the canvas was passed, yet its child is found in the persistent scene: the whole tree
    // moves and its paths stay the same.
    EXPECT_EQ(engine::SceneManager::PersistentScene(), booting->scene());
    EXPECT_EQ(booting.get(), GameObject::Find("UI/Canvas/booting"));
}

TEST_F(FindTest, SiblingOrder) {
    auto a = GameObject::Create("A", &canvas->transform());
    auto b = GameObject::Create("B", &canvas->transform());
    // "booting" has index 0 and A has 1. Moving B to the front shifts both up by one, and moving
    // it back restores the order without changing the number of children.
    EXPECT_EQ(2, b->transform().GetSiblingIndex());
    b->transform().SetAsFirstSibling();
    EXPECT_EQ(b.get(), canvas->transform().GetChild(0)->gameObject());
    b->transform().SetAsLastSibling();
    EXPECT_EQ(2, b->transform().GetSiblingIndex());
    EXPECT_EQ(3, canvas->transform().childCount());
}

class Listener : public engine::Component {
public:
    std::vector<std::string> got;
    bool OnMessage(const std::string& method, const std::string& arg) override {
        // Returning false tells the sender that the method was not handled here, which is how an
        // unknown name can be reported.
        if (method != "Callback") return false;
        got.push_back(arg);
        return true;
    }
};

TEST_F(FindTest, SendMessageReachesHandlersOfTheNamedObject) {
    testing_support::LogCapture log;
    auto sdk = GameObject::Create("UMPSDK");
    auto* l = sdk->AddComponent<Listener>();
    std::string viaHandler;
    auto* other = sdk->AddComponent<Listener>();
    // A registered handler works beside OnMessage: this component answers to "Consent" as well as
    // "Callback".
    other->RegisterMessage("Consent", [&](const std::string& arg) { viaHandler = arg; });
    EXPECT_TRUE(engine::SendMessage("UMPSDK", "Callback", "{\"code\":0}"));
    EXPECT_EQ((std::vector<std::string>{"{\"code\":0}"}), l->got);
    EXPECT_EQ(1u, other->got.size());  // both Listeners handle "Callback"
    EXPECT_TRUE(engine::SendMessage("UMPSDK", "Consent", "yes"));
    EXPECT_EQ("yes", viaHandler);
    // An object without a matching handler gives false but logs nothing. Only a missing object, as
    // below, is an error.
    EXPECT_FALSE(engine::SendMessage("UMPSDK", "Unknown", ""));
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_FALSE(engine::SendMessage("Nobody", "Callback", ""));
    EXPECT_EQ(1u, log.Errors().size());
}

}  // namespace
