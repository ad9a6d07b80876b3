/*
 * Checks how object trees are copied and how components are found by registered name. A copy is
 * made from a source tree with one setting of each kind, and then compared part by part: names,
 * tags, placement, active flags, components and references. References between objects need a
 * second step, in which each copied component is given a map from originals to copies. Components
 * that cannot be copied are skipped with an error while the rest of the object is still made.
 */
#include <gtest/gtest.h>

#include "engine/canvas_scaler.h"
#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine_fixture.h"
#include "support/test_env.h"

namespace {

using engine::GameObject;
using engine::Transform;

// Points at another object of its tree; copies follow the remap.
class Pointer : public engine::Cloneable<Pointer> {
public:
    engine::Ref<GameObject> target;
    int awakes = 0;
    void Awake() override { ++awakes; }
    // The map gives the copy for an object inside the copied tree and the same object for one
    // outside it, so the target can be replaced without asking which case it is.
    void RemapReferences(const ObjectRemap& remap) override { target = remap(target.get()); }
};
// Neither cloneable nor registered by name, so a copy has no way to create one.
class NotCopyable : public engine::Component {};

class InstantiateTest : public engine_test::EngineTest {};

TEST_F(InstantiateTest, CopiesTheTreeSettingsAndComponentsAndRemapsInnerReferences) {
    auto item = GameObject::Create("Item");
    item->SetTag("Row");
    item->transform().SetLocalPosition({1, 2, 3});
    auto label = GameObject::Create("Label", &item->transform());
    label->SetActive(false);
    auto outside = GameObject::Create("Outside");
    auto* toLabel = item->AddComponent<Pointer>();
    toLabel->target = label.get();
    auto* toOutside = item->AddComponent<Pointer>();
    toOutside->target = outside.get();
    item->AddComponent<engine::CanvasScaler>()->referenceResolution = {640, 480};  // registered: copied

    auto list = GameObject::Create("List");
    list->transform().SetLocalPosition({100, 0, 0});
    auto copy = engine::Instantiate(item.get(), &list->transform());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ("Item", copy->name());
    EXPECT_EQ("Row", copy->tag());
    // The local (1, 2, 3) is kept under a parent at (100, 0, 0), which gives a world x of 101.
    EXPECT_EQ(glm::vec3(101, 2, 3), copy->transform().position());  // local placement kept
    Transform* copiedLabel = copy->transform().Find("Label");
    ASSERT_NE(nullptr, copiedLabel);
    EXPECT_FALSE(copiedLabel->gameObject()->activeSelf());
    auto pointers = copy->GetComponents<Pointer>();
    ASSERT_EQ(2u, pointers.size());
    // The first pointer must lead to the label of the copy, not of the source. The second still
    // leads to the shared outside object.
    EXPECT_EQ(copiedLabel->gameObject(), pointers[0]->target.get());
    EXPECT_EQ(outside.get(), pointers[1]->target.get());
    EXPECT_TRUE(pointers[0]->awakened());  // the copy gets its own Awake
    EXPECT_EQ(glm::vec2(640, 480), copy->GetComponent<engine::CanvasScaler>()->referenceResolution);
}

TEST_F(InstantiateTest, WithoutAParentTheCopyIsARootAtTheWorldPlacement) {
    auto parent = GameObject::Create("P");
    parent->transform().SetLocalPosition({0, 5, 0});
    auto child = GameObject::Create("C", &parent->transform());
    auto copy = engine::Instantiate(child.get());
    EXPECT_EQ(nullptr, copy->transform().parent());
    // The child's local position is zero. Keeping it would put the copy at the origin, so the
    // world position is used instead.
    EXPECT_EQ(glm::vec3(0, 5, 0), copy->transform().position());
    EXPECT_EQ(nullptr, engine::Instantiate(nullptr));
}

TEST_F(InstantiateTest, ComponentsThatCannotBeCopiedAreLeftOutWithOneError) {
    testing_support::LogCapture log;
    auto go = GameObject::Create("G");
    go->AddComponent<NotCopyable>();
    auto copy = engine::Instantiate(go.get());
    EXPECT_EQ(nullptr, copy->GetComponent<NotCopyable>());
    // The copy itself succeeds; only the component is missing from it.
    EXPECT_EQ(1u, log.Errors().size());
}

TEST_F(InstantiateTest, ComponentsByRegisteredName) {
    testing_support::LogCapture log;
    auto go = GameObject::Create("G");
    auto* scaler = go->AddComponent("CanvasScaler");
    ASSERT_NE(nullptr, scaler);
    EXPECT_EQ(scaler, go->GetComponent("CanvasScaler"));
    EXPECT_EQ("CanvasScaler", engine::ComponentRegistry::NameOf(*scaler));
    EXPECT_EQ(nullptr, go->GetComponent("NoSuch"));
    EXPECT_EQ(nullptr, go->AddComponent("NoSuch"));
    // Both requests for an unknown name give null, but together they log a single error.
    EXPECT_EQ(1u, log.Errors().size());
}

}  // namespace
