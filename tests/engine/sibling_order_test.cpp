// Sibling order under destruction: a parent's children and a scene's roots must
// read (GetChild, childCount, GetSiblingIndex, the root list) exactly as if each
// destroyed object had been erased from its list on the spot, whatever the order
// of the destroys and whatever reads or re-parents happen between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine_fixture.h"

namespace {

using engine::GameObject;
using engine::Transform;
using Objects = std::vector<GameObject*>;

enum class Level { Children, Roots };
void PrintTo(Level level, std::ostream* out) { *out << (level == Level::Children ? "children" : "roots"); }

// The list under test: the children of one parent, or the roots of the active scene.
class SiblingOrderTest : public engine_test::EngineTest, public ::testing::WithParamInterface<Level> {
protected:
    void SetUp() override { Restart(); }
    // From an empty engine, for tests that try several cases in turn.
    void Restart() {
        root_.Clear();
        parent = GetParam() == Level::Children ? GameObject::Create("Parent").get() : nullptr;
        scene = nullptr;
        model.clear();
    }

    GameObject* Make(const std::string& name) {
        return GameObject::Create(name, parent ? &parent->transform() : nullptr).get();
    }
    // Objects made in order; the model starts as that order.
    Objects MakeMany(int count) {
        Objects out;
        for (int i = 0; i < count; ++i) out.push_back(Make("O" + std::to_string(i)));
        model = out;
        return out;
    }
    Objects Listed() const {
        Objects out;
        if (parent) {
            for (int32_t i = 0; i < parent->transform().childCount(); ++i)
                out.push_back(parent->transform().GetChild(i)->gameObject());
        } else if (scene) {
            for (GameObject* root : scene->GetRootGameObjects())
                if (root != parent) out.push_back(root);
        }
        return out;
    }
    int32_t Count() const { return parent ? parent->transform().childCount() : scene->rootCount(); }
    void Erase(GameObject* go) { std::erase(model, go); }

    // Order, count and every member's sibling index match the model.
    void ExpectModel(const std::string& when) const {
        EXPECT_EQ(model, Listed()) << when;
        EXPECT_EQ(static_cast<int32_t>(model.size()), Count()) << when;
        for (size_t i = 0; i < model.size(); ++i)
            EXPECT_EQ(static_cast<int32_t>(i), model[i]->transform().GetSiblingIndex()) << when << ", member " << i;
    }

    GameObject* parent = nullptr;
    engine::Scene* scene = nullptr;
    Objects model;

    void RememberScene(const Objects& made) { scene = made.front()->scene(); }
};

INSTANTIATE_TEST_SUITE_P(Lists, SiblingOrderTest, ::testing::Values(Level::Children, Level::Roots),
                         [](const auto& info) { return info.param == Level::Children ? "Children" : "Roots"; });

// Positions (into the original order) in which the members are destroyed.
std::vector<int> DestroyOrder(const std::string& kind, int count) {
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
    if (kind == "backToFront") std::reverse(order.begin(), order.end());
    if (kind == "evensThenOdds") std::stable_partition(order.begin(), order.end(), [](int i) { return i % 2 == 0; });
    if (kind == "shuffled") std::shuffle(order.begin(), order.end(), std::mt19937(7));
    if (kind == "middleOut")
        std::sort(order.begin(), order.end(),
                  [count](int a, int b) { return std::abs(2 * a - count) < std::abs(2 * b - count); });
    return order;
}

const char* const kOrders[] = {"frontToBack", "backToFront", "evensThenOdds", "shuffled", "middleOut"};

TEST_P(SiblingOrderTest, ImmediateDestroysInAnyOrderReadAsErases) {
    // With reads after each destroy, and with reads only once most are gone (holes pile up unseen).
    for (const bool readEachStep : {true, false}) {
        for (const char* kind : kOrders) {
            Restart();
            const Objects made = MakeMany(40);
            RememberScene(made);
            const std::vector<int> order = DestroyOrder(kind, 40);
            for (size_t step = 0; step < order.size(); ++step) {
                GameObject* go = made[static_cast<size_t>(order[step])];
                engine::DestroyImmediate(go);
                Erase(go);
                if (readEachStep || step == 29) ExpectModel(std::string(kind) + " step " + std::to_string(step));
            }
            ExpectModel(kind);
            // The emptied list takes new members at the end as before.
            GameObject* late = Make("late");
            model.push_back(late);
            ExpectModel(std::string(kind) + " after refill");
        }
    }
}

TEST_P(SiblingOrderTest, DeferredDestroysKeepTheOrderUntilTheEndOfTheFrame) {
    for (const char* kind : kOrders) {
        Restart();
        const Objects made = MakeMany(25);
        RememberScene(made);
        const std::vector<int> order = DestroyOrder(kind, 25);
        Objects destroyed;
        for (size_t step = 0; step < 15; ++step) {
            destroyed.push_back(made[static_cast<size_t>(order[step])]);
            engine::Destroy(destroyed.back());
        }
        ExpectModel(std::string(kind) + " before the frame ends");
        Frames(1, 0.1f);
        for (GameObject* go : destroyed) Erase(go);
        ExpectModel(std::string(kind) + " after the frame");
    }
}

// Runs `f` from Update, once.
class OnUpdate : public engine::Component {
public:
    explicit OnUpdate(std::function<void()> f) : f_(std::move(f)) {}
    void Update() override {
        if (auto f = std::exchange(f_, nullptr)) f();
    }

private:
    std::function<void()> f_;
};

TEST_P(SiblingOrderTest, DestroysWhileWalkingTheListDuringUpdate) {
    const Objects made = MakeMany(12);
    RememberScene(made);
    // O0 walks by index and destroys every member it finds at an odd index: with
    // erase semantics each destroy pulls the next member into the current index.
    Objects seen;
    made[0]->AddComponent<OnUpdate>([&] {
        for (size_t i = 0; i < static_cast<size_t>(Count()); ++i) {
            GameObject* go = Listed()[i];
            seen.push_back(go);
            if (i % 2 == 1) engine::DestroyImmediate(go);
        }
    });
    Objects expectSeen;
    for (size_t i = 0; i < model.size(); ++i) {
        expectSeen.push_back(model[i]);
        if (i % 2 == 1) model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
    }
    Frames(1, 0.1f);
    EXPECT_EQ(expectSeen, seen);
    ExpectModel("after the walk");
}

TEST_P(SiblingOrderTest, MembersDestroyedInUpdateOfEachOtherSeeTheListShrink) {
    const Objects made = MakeMany(6);
    RememberScene(made);
    // Each of O1..O4 destroys its left neighbour when it updates and reads its own index.
    std::vector<int32_t> indices;
    for (size_t i = 1; i <= 4; ++i) {
        made[i]->AddComponent<OnUpdate>([&, i] {
            GameObject* left = made[i - 1];
            if (!left->IsDestroyed()) engine::DestroyImmediate(left);
            indices.push_back(made[i]->transform().GetSiblingIndex());
        });
    }
    Frames(1, 0.1f);
    // Update order is creation order; O1 removes O0, O2 removes O1, ... O4 removes O3.
    for (size_t i = 0; i < 4; ++i) Erase(made[i]);
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0}), indices);
    ExpectModel("after the frame");
}

TEST_P(SiblingOrderTest, ReparentingAfterASiblingWasDestroyedInTheSameFrame) {
    const Objects made = MakeMany(8);
    RememberScene(made);
    auto other = GameObject::Create("Other");
    if (!parent) model.push_back(other.get());
    engine::DestroyImmediate(made[2]);
    Erase(made[2]);
    engine::DestroyImmediate(made[6]);
    Erase(made[6]);

    // Out to another parent, then back: it comes back last.
    made[4]->transform().SetParent(&other->transform());
    Erase(made[4]);
    ExpectModel("after moving O4 out");
    EXPECT_EQ(made[4], other->transform().GetChild(0)->gameObject());
    EXPECT_EQ(0, made[4]->transform().GetSiblingIndex());
    made[4]->transform().SetParent(parent ? &parent->transform() : nullptr);
    model.push_back(made[4]);
    ExpectModel("after moving O4 back");
    EXPECT_EQ(0, other->transform().childCount());

    // Sibling index moves after the destroys count the remaining members only.
    made[7]->transform().SetSiblingIndex(1);
    Erase(made[7]);
    model.insert(model.begin() + 1, made[7]);
    ExpectModel("after moving O7 to index 1");
    made[0]->transform().SetAsLastSibling();
    Erase(made[0]);
    model.push_back(made[0]);
    ExpectModel("after moving O0 last");

    // Destroying the moved ones and a deferred destroy of a neighbour, then a frame.
    engine::DestroyImmediate(made[7]);
    Erase(made[7]);
    engine::Destroy(made[3]);
    ExpectModel("with O3 pending");
    Frames(1, 0.1f);
    Erase(made[3]);
    ExpectModel("after the frame");
}

// Reads the list from OnDestroy, while the end of the frame destroys members one by one.
class ReadOnDestroy : public engine::Component {
public:
    ReadOnDestroy(std::function<int32_t()> count, std::vector<int32_t>* out) : count_(std::move(count)), out_(out) {}
    void OnDestroy() override {
        out_->push_back(count_());
        out_->push_back(transform()->GetSiblingIndex());
    }

private:
    std::function<int32_t()> count_;
    std::vector<int32_t>* out_;
};

TEST_P(SiblingOrderTest, OnDestroyDuringTheDestroyPhaseSeesEarlierDestroysGone) {
    const Objects made = MakeMany(5);
    RememberScene(made);
    std::vector<int32_t> reads;
    for (GameObject* go : made) go->AddComponent<ReadOnDestroy>([this] { return Count(); }, &reads);
    for (size_t i : {3u, 0u, 4u, 1u, 2u}) engine::Destroy(made[i]);
    Frames(1, 0.1f);
    // Count before the member itself leaves, then its index among those left.
    const std::vector<int32_t> expected = {5, 3, 4, 0, 3, 2, 2, 0, 1, 0};
    EXPECT_EQ(expected, reads);
    model.clear();
    ExpectModel("after the frame");
}

class BulkDestroyTest : public engine_test::EngineTest {};

TEST_F(BulkDestroyTest, DestroyingTheParentTakesAllChildrenAndLeavesSiblingsInOrder) {
    auto a = GameObject::Create("A");
    auto b = GameObject::Create("B");
    auto c = GameObject::Create("C");
    for (int i = 0; i < 1000; ++i) GameObject::Create("child", &b->transform());
    engine::Ref<GameObject> someChild(b->transform().GetChild(500)->gameObject());
    engine::Destroy(b.get());
    Frames(1, 0.1f);
    EXPECT_FALSE(someChild);
    std::vector<GameObject*> roots = a->scene()->GetRootGameObjects();
    EXPECT_EQ((std::vector<GameObject*>{a.get(), c.get()}), roots);
    EXPECT_EQ(1, c->transform().GetSiblingIndex());
}

}  // namespace
