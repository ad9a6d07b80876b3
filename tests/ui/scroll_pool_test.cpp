// The scroll pools: 1-based cards, just enough to cover the view plus a line,
// moved first in first out as the content scrolls.
#include <functional>

#include "engine/scene.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/scrollbar.h"
#include "ui/page_view.h"
#include "ui/scroll_pool_kinds.h"
#include "ui_fixture.h"

namespace {

using namespace ui_test;
using engine::ui::CanvasGroup;
using engine::ui::ScrollRect;

// Builds a pool with its view, content and template on the fixture's canvas and records what the
// pool asks for. `scroll_` is the scroll view MakePool added last, so with two pools in a test it
// moves the newer one. `calls_` and `cardOf_` keep growing over all pools of a test until the test
// clears them.
class ScrollPoolTest : public UiTest {
protected:
    // A view of `view` with a scroll view, its content (anchored top left) and a card template.
    template <class Pool>
    Pool* MakePool(glm::vec2 view, glm::vec2 cardSize, bool withScrollView = true) {
        GameObject* viewObject = Element(canvas_.get(), "View", view);
        // Starts without a height; the pool sizes the content along its scroll axis from the
        // number of entries.
        GameObject* content = Element(viewObject, "Content", {view.x, 0.0f});
        auto* contentRect = content->GetComponent<RectTransform>();
        // With the content pinned to the view's top left corner, a positive y scrolls down a list
        // and a negative x scrolls along a row.
        contentRect->anchorMin = contentRect->anchorMax = {0.0f, 1.0f};
        contentRect->pivot = {0.0f, 1.0f};
        if (withScrollView) {
            scroll_ = viewObject->AddComponent<ScrollRect>();
            scroll_->content = contentRect;
            // Tests put the content at exact positions, some of them beyond its ends, so nothing
            // may pull it back or let it coast on.
            scroll_->movementType = ScrollRect::MovementType::Unrestricted;
            scroll_->inertia = false;
        }
        GameObject* card = Element(canvas_.get(), "Card", cardSize);
        auto host = GameObject::Create("Pool", &canvas_->transform());
        // Inactive while the fields are filled in, so that start-up tied to activation finds the
        // view, list and template already set.
        host->SetActive(false);
        auto* pool = host->AddComponent<Pool>();
        pool->scrollRect = viewObject;
        pool->scrollList = content;
        pool->prefab = card;
        host->SetActive(true);
        return pool;
    }

    // Fills each card with its index and journals the calls.
    ScrollPool::InitFunc Journaling() {
        // An index that scrolled out keeps its entry in `cardOf_`, so two indexes can name the
        // same reused card. Ask `curCards` which ones are in use.
        return [this](int32_t index, GameObject* card) {
            calls_.push_back(index);
            cardOf_[index] = card;
        };
    }

    // The indexes in the order of `curCards`; comparing them with Range therefore checks ascending
    // order too.
    static std::vector<int32_t> Live(const ScrollPool& pool) {
        std::vector<int32_t> out;
        for (const auto& [index, card] : pool.curCards) out.push_back(index);
        return out;
    }
    // Both ends are included: Range(4, 9) holds six values.
    static std::vector<int32_t> Range(int32_t from, int32_t to) {
        std::vector<int32_t> out;
        for (int32_t i = from; i <= to; ++i) out.push_back(i);
        return out;
    }
    static glm::vec2 At(GameObject* card) { return card->GetComponent<RectTransform>()->anchoredPosition; }

    ScrollRect* scroll_ = nullptr;
    std::vector<int32_t> calls_;
    std::map<int32_t, GameObject*> cardOf_;
};

TEST_F(ScrollPoolTest, VerticalPoolCoversTheViewAndMovesCardsFirstInFirstOut) {
    auto* pool = MakePool<VerticalScrollPool>({400.0f, 500.0f}, {100.0f, 100.0f});
    pool->spacing = 10.0f;
    int finished = 0;
    // Registered before InitPool, and counted so that a second call would show.
    pool->OnInitFinish([&] { ++finished; });
    pool->InitPool(100, Journaling());
    EXPECT_TRUE(calls_.empty());  // start-up waits for the frame's layout
    Frames(1, 1.0f / 60.0f);
    // 500 / 110 = 4 remainder 60 > 10: 4 + 1 + 1 cards.
    EXPECT_EQ(pool->poolSize, 6);
    EXPECT_EQ(calls_, Range(1, 6));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(cardOf_[1]->name(), "obj[1]");
    // Card 3 lies two steps of 100 + 10 below the top, and y grows upwards, hence -220.
    EXPECT_EQ(At(cardOf_[3]), glm::vec2(0.0f, -220.0f));
    // One card and 99 steps of 110: 10990. There is no spacing after the last card.
    EXPECT_FLOAT_EQ(pool->scrollList->GetComponent<RectTransform>()->size().y, 100.0f + 110.0f * 99.0f);
    EXPECT_FLOAT_EQ(pool->prefab->GetComponent<CanvasGroup>()->alpha, 0.0f);  // the template stays out of sight

    GameObject* first = cardOf_[1];
    calls_.clear();
    // Card 3 ends at 2 * 110 + 100 = 320, above the view's top at 330, so card 4 is the first one
    // still showing. The window of six becomes 4 to 9, and only 7, 8 and 9 need filling.
    scroll_->SetContentAnchoredPosition({0.0f, 330.0f});  // start index 4
    EXPECT_EQ(pool->curStartIndex, 4);
    EXPECT_EQ(calls_, (std::vector<int32_t>{7, 8, 9}));
    EXPECT_EQ(cardOf_[7], first);  // the card that left first is reused first
    EXPECT_EQ(first->name(), "obj[7]");
    // Siblings follow the index order: card 7 is fourth in the window 4 to 9, so its zero-based
    // place is 3 although it was the first child before.
    EXPECT_EQ(first->transform().GetSiblingIndex(), 3);
    EXPECT_EQ(Live(*pool), Range(4, 9));
    EXPECT_EQ(pool->GetCurView(), Range(4, 9));

    // Through the whole list and back: no card is made after the first window.
    const int64_t created = engine::Engine::stats().objectsCreated;
    // Steps of 70 are shorter than a line of 110, so the window moves by at most one line at a
    // time. The last positions lie beyond the point where the final window is reached, and the
    // start index must stay put there.
    for (float y = 330.0f; y <= 10990.0f; y += 70.0f) scroll_->SetContentAnchoredPosition({0.0f, y});
    EXPECT_EQ(pool->curStartIndex, 95);  // the last window: 100 - 6 + 1
    EXPECT_EQ(Live(*pool), Range(95, 100));
    // The way back runs on to negative positions, above the first card, where the window must hold
    // at 1.
    for (float y = 10990.0f; y >= -100.0f; y -= 70.0f) scroll_->SetContentAnchoredPosition({0.0f, y});
    EXPECT_EQ(Live(*pool), Range(1, 6));
    EXPECT_EQ(engine::Engine::stats().objectsCreated, created);
    // Reused cards must be visible and clickable again, unlike the template with its alpha of 0.
    for (const auto& [index, card] : pool->curCards) {
        EXPECT_FLOAT_EQ(card->alpha, 1.0f);
        EXPECT_TRUE(card->blocksRaycasts);
    }
    EXPECT_TRUE(log_.Errors().empty());
}

TEST_F(ScrollPoolTest, FewEntriesArePlacedOnceAndNeverMove) {
    auto* pool = MakePool<VerticalScrollPool>({400.0f, 500.0f}, {100.0f, 100.0f});
    pool->InitPool(3, Journaling());
    Frames(1, 1.0f / 60.0f);
    EXPECT_EQ(calls_, Range(1, 3));
    // Far enough to push the first card out of the view, yet all three entries already have a
    // card, so no call may follow.
    scroll_->SetContentAnchoredPosition({0.0f, 200.0f});
    EXPECT_EQ(calls_, Range(1, 3));
    EXPECT_EQ(pool->GetCurView(), Range(1, 3));
}

TEST_F(ScrollPoolTest, TargetIndexShowsTheCardAtTheTopWithinTheContent) {
    auto* pool = MakePool<VerticalScrollPool>({400.0f, 500.0f}, {100.0f, 100.0f});
    pool->spacing = 10.0f;
    pool->InitPool(100, Journaling(), 20);
    Frames(1, 1.0f / 60.0f);
    auto* content = pool->scrollList->GetComponent<RectTransform>();
    // Card 20 has 19 lines of 110 above it, so the content moves by 2090.
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 110.0f * 19.0f);
    EXPECT_EQ(pool->curStartIndex, 20);
    EXPECT_EQ(calls_, Range(20, 25));

    // A second InitPool on a ready pool: every card is released and the new window placed at once.
    std::vector<GameObject*> before;
    // Kept as objects, because the next InitPool gives the same cards other indexes and names.
    for (const auto& [index, card] : pool->curCards) before.push_back(card->gameObject());
    calls_.clear();
    pool->InitPool(100, Journaling(), 98);
    // Card 98 at the top would need 97 * 110 = 10670, more than the content can scroll. At 10490
    // the first card showing is 96, but a window of six has to end at 100, so it starts at 95.
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 10990.0f - 500.0f);  // stops at the end
    EXPECT_EQ(pool->curStartIndex, 95);
    EXPECT_EQ(calls_, Range(95, 100));
    int cached = 0;
    for (GameObject* card : before) cached += card->name() == "objCached";
    EXPECT_EQ(cached, 0);  // all six were reused for the new window
    // Two entries need two of the six cards. The other four are renamed and wait in the pool's
    // cache; `cached` was still 0, so the sum counts just them.
    pool->InitPool(2, Journaling());
    for (GameObject* card : before) cached += card->name() == "objCached";
    EXPECT_EQ(cached, 4);
    EXPECT_EQ(pool->pool.size(), 4u);
}

TEST_F(ScrollPoolTest, HorizontalPoolScrollsSideways) {
    auto* pool = MakePool<HorizontalScrollPool>({500.0f, 100.0f}, {100.0f, 100.0f});
    pool->spacing = 10.0f;
    pool->SetPadding(5, 5, 0, 0);
    pool->InitPool(50, Journaling());
    Frames(1, 1.0f / 60.0f);
    EXPECT_EQ(pool->poolSize, 6);
    // The left padding of 5 plus one step of 110.
    EXPECT_EQ(At(cardOf_[2]), glm::vec2(115.0f, 0.0f));
    scroll_->SetContentAnchoredPosition({-400.0f, 0.0f});  // (400 - 5 - 100) / 110 = 2 -> index 4
    EXPECT_EQ(pool->curStartIndex, 4);
    EXPECT_EQ(Live(*pool), Range(4, 9));
    pool->SetListAtIndex(10);
    // Card 10 starts at 5 + 9 * 110 = 995. The padding is part of the distance, so the card's left
    // edge meets the view's.
    EXPECT_FLOAT_EQ(pool->scrollList->GetComponent<RectTransform>()->anchoredPosition.x, -(110.0f * 9.0f + 5.0f));
}

TEST_F(ScrollPoolTest, GridPoolsCountFromOneAlongTheirAxis) {
    auto* rows = MakePool<GridScrollPool>({330.0f, 500.0f}, {100.0f, 100.0f});
    rows->spacing = {10.0f, 10.0f};
    rows->InitPool(50, Journaling());
    Frames(1, 1.0f / 60.0f);
    // Three cards and two gaps take 320 of the 330; a fourth column would need 430.
    EXPECT_EQ(rows->column, 3);
    EXPECT_EQ(rows->poolSize, 18);  // 3 columns x (4 + 1 + 1) rows
    EXPECT_EQ(calls_, Range(1, 18));
    EXPECT_EQ(cardOf_[1]->name(), "obj[1][1]");
    // Names are row first, then column: index 6 closes the second row of three.
    EXPECT_EQ(cardOf_[6]->name(), "obj[2][3]");
    EXPECT_EQ(At(cardOf_[6]), glm::vec2(220.0f, -110.0f));
    // 50 entries in rows of three fill 17 rows, the last one partly, with 16 gaps between them.
    EXPECT_FLOAT_EQ(rows->scrollList->GetComponent<RectTransform>()->size().y, 17 * 100.0f + 16 * 10.0f);
    calls_.clear();
    // Row 2 ends at 210 and row 3 at 320, so row 3 is the first showing, and it starts with index
    // 2 * 3 + 1 = 7. The window moves by whole rows: six indexes leave and 19 to 24 come in.
    scroll_->SetContentAnchoredPosition({0.0f, 250.0f});  // two rows up: index 7 first
    EXPECT_EQ(rows->curStartIndex, 7);
    EXPECT_EQ(calls_, Range(19, 24));
    EXPECT_EQ(rows->GetCurView(), Range(7, 24));
    // The second pool counts from 1 again, so the first pool's entries must not answer for it.
    calls_.clear();
    cardOf_.clear();

    auto* columns = MakePool<GridScrollPool>({500.0f, 330.0f}, {100.0f, 100.0f});
    columns->spacing = {10.0f, 10.0f};
    // Now the indexes run down a column before going on to the next, and the view's height decides
    // how many fit: three again.
    columns->startAxis = GridScrollPool::Axis::Vertical;
    columns->InitPool(50, Journaling());
    Frames(1, 1.0f / 60.0f);
    EXPECT_EQ(columns->row, 3);
    EXPECT_EQ(columns->poolSize, 18);
    EXPECT_EQ(cardOf_[4]->name(), "obj[2][1]");  // column 2, row 1
    EXPECT_EQ(At(cardOf_[4]), glm::vec2(110.0f, 0.0f));
    columns->SetListAtIndex(10);  // column 4
    // Index 10 opens column 4, which has three columns of 110 before it.
    EXPECT_FLOAT_EQ(columns->scrollList->GetComponent<RectTransform>()->anchoredPosition.x, -330.0f);
}

TEST_F(ScrollPoolTest, ScriptPlacedContentIsFollowedByTheCards) {
    // SetListAtIndex writes the content position itself: the cards follow by the next frame.
    struct Case {
        const char* name;
        // A function rather than a pool, so that each pool is built when its turn comes and is
        // destroyed before the next one.
        std::function<ScrollPool*()> make;
        int32_t dataNum, index;
        std::vector<int32_t> live;
    };
    const Case cases[] = {
        {"vertical",
         [&] {
             auto* p = MakePool<VerticalScrollPool>({400.0f, 500.0f}, {100.0f, 100.0f});
             p->spacing = 10.0f;
             return p;
         },
         100, 50, Range(50, 55)},
        {"horizontal",
         [&] {
             auto* p = MakePool<HorizontalScrollPool>({500.0f, 400.0f}, {100.0f, 100.0f});
             p->spacing = 10.0f;
             return p;
         },
         100, 50, Range(50, 55)},
        {"grid",
         [&] {
             // Three columns fit into 400, and 100 = 33 * 3 + 1 opens row 34. The window therefore
             // starts exactly at 100 and its 18 cards end at 117.
             auto* p = MakePool<GridScrollPool>({400.0f, 500.0f}, {100.0f, 100.0f});
             p->spacing = {10.0f, 10.0f};
             return p;
         },
         300, 100, Range(100, 117)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollPool* pool = c.make();
        pool->InitPool(c.dataNum, Journaling());
        Frames(1, 1.0f / 60.0f);
        // The window has to start at 1, or the check after the move would prove nothing.
        ASSERT_EQ(pool->curStartIndex, 1);
        pool->SetListAtIndex(c.index);
        Frames(1, 1.0f / 60.0f);
        EXPECT_EQ(pool->curStartIndex, c.live.front());
        EXPECT_EQ(Live(*pool), c.live);
        EXPECT_EQ(pool->GetCurView(), c.live);
        // The frame after it lets the destruction finish before the next case builds its pool.
        engine::Destroy(pool->gameObject());
        Frames(1, 1.0f / 60.0f);
    }
}

TEST_F(ScrollPoolTest, WithoutAScrollViewCardsArePlacedButDoNotFollow) {
    // Without a ScrollRect there is nothing to report movement. The first window is still filled,
    // and the pool logs the problem instead of giving up.
    auto* pool = MakePool<VerticalScrollPool>({400.0f, 500.0f}, {100.0f, 100.0f}, false);
    pool->InitPool(20, Journaling());
    Frames(1, 1.0f / 60.0f);
    EXPECT_EQ(calls_.size(), 6u);
    EXPECT_TRUE(log_.Contains("Can not find componenet <ScrollRect> in gameObject 'scrollRect'"));
}

TEST_F(ScrollPoolTest, CardsWithoutASizeCoverTheViewWithOneLine) {
    // A template not laid out yet has no size: no line count may divide by it.
    auto* pool = MakePool<GridScrollPool>({330.0f, 500.0f}, {0.0f, 0.0f});
    // With 50 entries there is plenty to show, so the counts of one below come from the missing
    // size and not from a short list.
    pool->InitPool(50, Journaling());
    Frames(1, 1.0f / 60.0f);
    EXPECT_EQ(pool->column, 1);
    EXPECT_EQ(pool->poolSize, 1);
    scroll_->SetContentAnchoredPosition({0.0f, 400.0f});
    EXPECT_EQ(pool->curStartIndex, 2);  // past the first line of no height
    // The same check for a pool that is not a grid. `scroll_` now belongs to this second view, so
    // the scrolling below leaves the first pool alone.
    auto* column = MakePool<VerticalScrollPool>({400.0f, 500.0f}, {0.0f, 0.0f});
    column->InitPool(50, Journaling());
    Frames(1, 1.0f / 60.0f);
    scroll_->SetContentAnchoredPosition({0.0f, 400.0f});
    EXPECT_EQ(column->curStartIndex, 2);
}

TEST_F(ScrollPoolTest, TheTemplateCanBeTheFirstCard) {
    auto* pool = MakePool<VerticalScrollPool>({400.0f, 500.0f}, {100.0f, 100.0f});
    pool->keepPrefab = false;
    // Taken before InitPool puts the template to use as a card.
    GameObject* card = pool->prefab.get();
    pool->InitPool(10, Journaling());
    Frames(1, 1.0f / 60.0f);
    EXPECT_EQ(cardOf_[1], card);
    // MakePool hangs the template under the canvas; as a card it has to move into the content.
    EXPECT_EQ(card->transform().parent(), &pool->scrollList->transform());
}

TEST_F(ScrollPoolTest, ScriptsGetOneBasedIndexes) {
    auto* pool = MakePool<GridScrollPool>({330.0f, 500.0f}, {100.0f, 100.0f});
    // Handed over as the base class, while the script sets `spacing` to a Vector2 as the grid pool
    // has it: the script must reach the members of the actual class.
    env().SetGlobal("pool", static_cast<ScrollPool*>(pool));
    // `seen` is global because the callback runs in the next frame, after this chunk has returned,
    // and a later chunk reads the table.
    auto r = env().DoString(R"(
        seen = {}
        pool.spacing = Vector2(10, 10)
        pool:InitPool(40, function(index, card) seen[#seen + 1] = index .. "=" .. card.name end)
    )");
    ASSERT_TRUE(r.ok) << r.error;
    Frames(1, 1.0f / 60.0f);
    auto seen = env().DoString<std::vector<std::string>>("return seen");
    ASSERT_TRUE(seen.ok) << seen.error;
    // Three columns and six rows, so the last card is index 18 in row 6, column 3.
    ASSERT_EQ(seen.value.size(), 18u);
    EXPECT_EQ(seen.value.front(), "1=obj[1][1]");
    EXPECT_EQ(seen.value.back(), "18=obj[6][3]");
    auto view = env().DoString<std::vector<int32_t>>("return pool:GetCurView()");
    EXPECT_EQ(view.value, Range(1, 18));
}

}  // namespace

namespace {

// Pools and page views as scene files describe them.
TEST_F(ScrollPoolTest, SceneFilesCarryPoolsAndPageViews) {
    // Components refer to objects by their path from the root, also to ones that come later in the
    // text: the Bag names its own child, and Pages names the Bar.
    const char* scene = R"({"objects": [{"name": "UI", "children": [{"name": "Canvas",
      "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
        {"name": "Bag", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [330, 500]}},
          {"type": "ScrollRect", "fields": {"content": "UI/Canvas/Bag/Content", "horizontal": false}}], "children": [
          {"name": "Content", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [330, 0]}}]}]},
        {"name": "Card", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [100, 100]}}]},
        {"name": "Pool", "components": [{"type": "GridScrollPool", "fields": {"scrollRect": "UI/Canvas/Bag",
          "scrollList": "UI/Canvas/Bag/Content", "prefab": "UI/Canvas/Card", "spacing": [10, 10], "paddingTop": 5}}]},
        {"name": "Bar", "components": [{"type": "Scrollbar"}]},
        {"name": "Pages", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [1000, 500]}},
          {"type": "ScrollRect", "fields": {"content": "UI/Canvas/Pages/Content", "vertical": false}},
          {"type": "PageView", "fields": {"smooting": 8, "sensitivity": 0.5, "m_Scrollbar": "UI/Canvas/Bar"}}], "children": [
          {"name": "Content", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [2000, 500]}}], "children": [
            {"name": "A"}, {"name": "B"}]}]}]}]}]})";
    // The fixture's own canvas goes first and the engine is reset after it, so that the paths
    // below lead to the loaded scene's UI/Canvas.
    ui_.reset();
    canvas_.reset();
    engine::Engine::Reset();
    ASSERT_NE(engine::SceneManager::LoadSceneFromText("Bag", scene), nullptr);
    auto* pool = GameObject::Find("UI/Canvas/Pool")->GetComponent<GridScrollPool>();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->spacing, glm::vec2(10.0f, 10.0f));
    EXPECT_EQ(pool->padding.top, 5);
    pool->InitPool(30, Journaling());
    Frames(1, 1.0f / 60.0f);
    EXPECT_EQ(pool->poolSize, 18);
    // Card 4 opens the second row: the top padding of 5 plus one step of 110. This shows that
    // padding and spacing from the file both reach the layout.
    EXPECT_EQ(At(cardOf_[4]), glm::vec2(0.0f, -115.0f));
    auto* pages = GameObject::Find("UI/Canvas/Pages")->GetComponent<PageView>();
    ASSERT_NE(pages, nullptr);
    EXPECT_FLOAT_EQ(pages->smooting, 8.0f);
    EXPECT_FLOAT_EQ(pages->sensitivity, 0.5f);
    EXPECT_NE(pages->m_Scrollbar.get(), nullptr);
    // Two pages of 1000 in a view of 1000 leave one page to scroll, so their normalized positions
    // are 0 and 1.
    EXPECT_EQ(pages->posList, (std::vector<float>{0.0f, 1.0f}));
    // The streamed part runs only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(log_.Errors().empty()) << log_.Errors().front();
}

}  // namespace
