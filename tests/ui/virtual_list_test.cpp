// The virtual list: records for every entry, objects only for the entries in
// view (reused through per-template pools), the delegate's calls in order.
#include <set>

#include "engine/ui/text.h"
#include "ui_fixture.h"

namespace {

using namespace ui_test;

// A delegate that journals every call into the global J.
const char* kJournalingDelegate = R"(
J = {}
local d = {}
function d.OnGetItemName(item) J[#J + 1] = "name " .. item.index; return "Row" end
function d.OnGetItemTag() J[#J + 1] = "tag"; return "tag" .. (#J) end
function d.OnGetItemSize() J[#J + 1] = "size"; return 100 end
function d.OnItemEnter(item) J[#J + 1] = "enter " .. item.index .. (item.gameObject and "" or " without object") end
function d.OnItemLeave(item) J[#J + 1] = "leave " .. item.index .. (item.gameObject == nil and "" or " still held") end
function d.OnListPosChanged(first, last) J[#J + 1] = "pos " .. first .. " " .. last end
return d
)";

// Holds the checks the tests share. Journal() drains what the Lua delegate wrote down, and
// ExpectOnlyVisibleOwnObjects() compares each record with a range that ExpectedRange() works out
// on its own from the records' end positions, so a mistake in the list's own search can't hide
// itself.
class VirtualListTest : public UiTest {
protected:
    // Returns the calls since the last Journal() and starts a new J, so each check sees only what
    // happened in between. J exists only once Table(kJournalingDelegate) has run in the same
    // environment.
    std::vector<std::string> Journal() {
        auto r = env().DoString<std::vector<std::string>>("local j = J; J = {}; return j");
        EXPECT_TRUE(r.ok) << r.error;
        return r.value;
    }

    // The range a linear scan finds, against the list's halving search.
    static std::pair<int32_t, int32_t> ExpectedRange(const VirtualList& list) {
        const int32_t n = list.count();
        const bool vertical = list.layoutType == VirtualListLayoutType::Vertical;
        const float p = list.containerPosition();
        // Vertical records run downward into negative positions, horizontal ones rightward into
        // positive ones, hence the two comparisons. The edge case differs too: a vertical record
        // ending exactly at the position is skipped, a horizontal one is taken.
        auto firstBeyond = [&](float position) {
            for (int32_t i = 0; i < n; ++i) {
                const float end = list.GetItemByIndex(i)->endPos;
                if (vertical ? end < position : end >= position) return i;
            }
            // With no record beyond the position the last one is taken, and 0 for an empty list.
            return std::max(0, n - 1);
        };
        // The container moves against the scroll, so -p is the view's near edge in record
        // coordinates. Vertical rows of 100 in a view of 1000 with p = 250: the near edge is -250
        // and row 2 (end -300) is the first below it; the far edge is -1250 and row 12 (end -1300)
        // is the last.
        int32_t first = firstBeyond(-p);
        int32_t last = firstBeyond((vertical ? -list.viewSize() : list.viewSize()) - p);
        // A grid shows whole lines: the first index is rounded down to its line's start and the
        // last up to its line's end, capped at the last record. With 3 cells and 7 records, a last
        // index of 6 would become 8 and is cut to 6. For an empty grid the cap gives -1, an empty
        // range.
        if (list.cellCount > 1) {
            first = list.cellCount * (first / list.cellCount);
            last = std::min(n - 1, list.cellCount * (last / list.cellCount) + list.cellCount - 1);
        }
        return {first, last};
    }

    // Exactly the records of the visible range own objects, each under the container at its place.
    static void ExpectOnlyVisibleOwnObjects(const VirtualList& list) {
        // The ASSERT macros here leave only this function, so a failed check marks the test as
        // failed but the calling test runs on.
        const auto [first, last] = ExpectedRange(list);
        ASSERT_EQ(list.activeItemStartIndex(), first);
        ASSERT_EQ(list.activeItemEndIndex(), last);
        for (int32_t i = 0; i < list.count(); ++i) {
            const auto item = list.GetItemByIndex(i);
            GameObject* go = item->gameObject.get();
            ASSERT_EQ(go != nullptr, i >= first && i <= last) << "record " << i << " in " << first << ".." << last;
            if (!go) continue;
            ASSERT_EQ(go->transform().parent(), list.listContainer()->transform());
            const glm::vec2 at = go->GetComponent<RectTransform>()->anchoredPosition;
            // A record's object is placed by its middle: a vertical row starting at -300 with size
            // 100 sits at -350, a horizontal one starting at 300 sits at 350.
            if (list.layoutType == VirtualListLayoutType::Vertical) ASSERT_FLOAT_EQ(at.y, item->startPos - item->size / 2);
            else ASSERT_FLOAT_EQ(at.x, item->startPos + item->size / 2);
        }
    }
};

// Drags each orientation to the end, back to the start and to the end again, checking the visible
// range after every frame. The first pass may create objects; the two after it must live on those
// already made.
TEST_F(VirtualListTest, DragsThroughTheWholeListAndBackReusingObjects) {
    struct Case {
        VirtualListLayoutType layout;
        glm::vec2 view, row;
        glm::vec2 forwardFrom, forward;  // a finger drag that scrolls toward later entries
    } cases[] = {
        // The vertical list spans x 760..1160, y 40..1040 on the screen; the horizontal one x 460..1460, y 340..740.
        {VirtualListLayoutType::Vertical, {400.0f, 1000.0f}, {400.0f, 100.0f}, {960.0f, 200.0f}, {0.0f, 600.0f}},
        {VirtualListLayoutType::Horizontal, {1000.0f, 400.0f}, {100.0f, 400.0f}, {1400.0f, 540.0f}, {-600.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout == VirtualListLayoutType::Vertical ? "vertical" : "horizontal");
        ListSetup setup;
        setup.layout = c.layout;
        setup.view = c.view;
        setup.templates = {{"Row", c.row}};
        VirtualList* list = MakeList(setup);
        auto* scroll = list->GetComponent<engine::ui::ScrollRect>();
        scroll->inertia = false;  // no coasting past records between two frames: every record shows once
        list->SetDelegate(Table(kJournalingDelegate));
        ASSERT_TRUE(list->Fill(100, false));
        EXPECT_FLOAT_EQ(list->totalSize(), 10000.0f);
        ExpectOnlyVisibleOwnObjects(*list);

        std::set<int32_t> entered;
        auto note = [&] {
            // rfind with position 0 tests for a prefix, and substr(6) drops "enter " so that stoi
            // reads the index. The set ignores records that enter again.
            for (const std::string& line : Journal())
                if (line.rfind("enter ", 0) == 0) entered.insert(std::stoi(line.substr(6)));
        };
        note();
        // The check runs after each single frame, so a range that is wrong only in the middle of a
        // drag is caught too.
        auto frame = [&] {
            Frames(1, 1.0f / 60.0f);
            ExpectOnlyVisibleOwnObjects(*list);
            note();
        };
        // A backward drag starts 1.1 times the forward distance further on, which keeps the whole
        // path inside the list: vertically from y 860 down to 260, within 40..1040. The finger
        // moves 600 / 8 = 75 pixels a step, less than one record of 100, so no record can be
        // jumped over.
        auto drag = [&](bool forward) {
            const glm::vec2 from = forward ? c.forwardFrom : c.forwardFrom + c.forward * 1.1f;
            const glm::vec2 by = forward ? c.forward : -c.forward;
            engine::ScriptedTouches::Down(0, from);
            frame();
            for (int i = 1; i <= 8; ++i) {
                engine::ScriptedTouches::Move(0, from + by * (float(i) / 8.0f));
                frame();
            }
            engine::ScriptedTouches::Up(0);
            frame();
        };
        // The container's position grows positive in a vertical list and negative in a horizontal
        // one; the absolute value lets both share the loops below.
        auto progress = [&] { return std::abs(list->containerPosition()); };

        // The furthest scroll is 10000 - 1000 = 9000, about 15 drags of 600. The limit of 100
        // drags ends the loop when the list does not move, and the assertion after it then fails.
        const float end = list->totalSize() - list->viewSize();
        for (int i = 0; i < 100 && progress() < end - 0.5f; ++i) drag(true);
        ASSERT_NEAR(progress(), end, 0.5f);
        EXPECT_EQ(list->activeItemEndIndex(), 99);
        EXPECT_EQ(entered.size(), 100u);  // every record was shown on the way

        // Taken after the first full pass, when as many objects exist as the view can ever need at
        // once. The passes back and forth must leave this count unchanged.
        const int64_t createdAfterWarmUp = engine::Engine::stats().objectsCreated;
        for (int i = 0; i < 100 && progress() > 0.5f; ++i) drag(false);
        ASSERT_NEAR(progress(), 0.0f, 0.5f);
        EXPECT_EQ(list->activeItemStartIndex(), 0);
        for (int i = 0; i < 100 && progress() < end - 0.5f; ++i) drag(true);
        EXPECT_EQ(engine::Engine::stats().objectsCreated, createdAfterWarmUp);
        // A view of 1000 over records of 100 touches at most 11 of them, so objects in the
        // container and in the pool together stay within 12, however many records the list has.
        EXPECT_LE(list->listContainer()->transform()->childCount() + list->pooledCount("Row"), 12);
        EXPECT_TRUE(log_.Errors().empty()) << log_.Errors().front();
        // The next case builds its list at the same place on the canvas, so this one has to be
        // gone before the finger goes down again.
        engine::Destroy(list->gameObject());
        Frames(1, 1.0f / 60.0f);
    }
}

TEST_F(VirtualListTest, DelegateCallsArriveInOrder) {
    VirtualList* list = MakeList({});
    auto* scroll = list->GetComponent<engine::ui::ScrollRect>();
    list->SetDelegate(Table(kJournalingDelegate));
    ASSERT_TRUE(list->Fill(20, false));
    std::vector<std::string> expected;
    // Fill asks name, tag and size of one record before going on to the next, and asks all 20
    // records before the first one enters.
    for (int i = 0; i < 20; ++i) expected.insert(expected.end(), {"name " + std::to_string(i), "tag", "size"});
    for (int i = 0; i <= 10; ++i) expected.push_back("enter " + std::to_string(i));
    expected.push_back("pos 0 10");
    EXPECT_EQ(Journal(), expected);
    // Each record writes three lines, and the tag function returns the journal's length after its
    // own line: for record 3 that is 3 * 3 + 2 = 11.
    EXPECT_EQ(list->GetItemByIndex(3)->tag, "tag11");  // the tag asked right after record 3's name

    // Leaving records in descending order before entering ones in ascending order, then the range.
    scroll->SetContentAnchoredPosition({0.0f, 250.0f});
    // No frame passes between the move and this check, so the list must react within the call
    // itself. At 250 the visible range goes from 0..10 to 2..12. Leaving first lets the entering
    // records take the objects just given back.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"leave 1", "leave 0", "enter 11", "enter 12", "pos 2 12"}));
    // Every scroll event reports the range, also when it did not change.
    scroll->SetContentAnchoredPosition({0.0f, 251.0f});
    EXPECT_EQ(Journal(), (std::vector<std::string>{"pos 2 12"}));
    // A jump back re-enters the start.
    list->MoveToItem(0);
    // Going from 2..12 to 0..10, records 12 and 11 leave and two enter; with the range report that
    // makes five lines.
    const auto back = Journal();
    ASSERT_EQ(back.size(), 5u);
    EXPECT_EQ(back.front(), "leave 12");
    EXPECT_EQ(back.back(), "pos 0 10");

    // Refreshing the active records calls the delegate once for each of the 11 in view, with no
    // range report. UpdateItemContent does the same for a single record, as a repeated "enter",
    // and is silent when the record has no object.
    list->UpdateActiveItem();
    EXPECT_EQ(Journal().size(), 11u);
    list->UpdateItemContent(4);
    list->UpdateItemContent(15);  // no object: nothing
    list->UpdateItemContent(99);  // out of range: nothing
    EXPECT_EQ(Journal(), (std::vector<std::string>{"enter 4"}));
}

TEST_F(VirtualListTest, GridRangesCoverWholeLines) {
    ListSetup setup;
    setup.view = {300.0f, 150.0f};
    setup.templates = {{"Cell", {100.0f, 100.0f}}};
    setup.cellCount = 3;
    VirtualList* list = MakeList(setup);
    ASSERT_TRUE(list->Fill(7, false));
    // i / 3 is an integer division giving the line, so records 3, 4 and 5 all start at -100.
    for (int32_t i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(list->GetItemByIndex(i)->startPos, -100.0f * float(i / 3)) << i;
    EXPECT_FLOAT_EQ(list->totalSize(), 300.0f);
    EXPECT_EQ(list->activeItemStartIndex(), 0);
    EXPECT_EQ(list->activeItemEndIndex(), 5);
    // Columns from left to right around the centre line.
    EXPECT_FLOAT_EQ(list->GetItemByIndex(3)->gameObject->GetComponent<RectTransform>()->anchoredPosition.x, -100.0f);
    EXPECT_FLOAT_EQ(list->GetItemByIndex(5)->gameObject->GetComponent<RectTransform>()->anchoredPosition.x, 100.0f);
    list->MoveToPos(150.0f);
    EXPECT_EQ(list->activeItemStartIndex(), 3);
    EXPECT_EQ(list->activeItemEndIndex(), 6);  // never past the last record
    ExpectOnlyVisibleOwnObjects(*list);
}

TEST_F(VirtualListTest, EmptyListShowsTheTipOnce) {
    // One column and a grid report an empty list differently, which the journal check below pins
    // down: "0 0" for one column, and "0 -1" for a grid, where the end of the line is capped at
    // count - 1.
    for (int32_t cells : {1, 2}) {
        ListSetup setup;
        setup.cellCount = cells;
        VirtualList* list = MakeList(setup);
        GameObject* tip = Element(canvas_.get(), "Tip", {200.0f, 50.0f});
        Element(tip, "Text", {200.0f, 50.0f})->AddComponent<engine::ui::Text>();
        list->emptyTipTextPrefeb = tip;
        list->emptyString = "Nothing here";
        list->SetDelegate(Table(kJournalingDelegate));
        ASSERT_TRUE(list->Fill(0, false));
        EXPECT_EQ(Journal(), (std::vector<std::string>{cells == 1 ? "pos 0 0" : "pos 0 -1"}));
        EXPECT_FLOAT_EQ(list->totalSize(), 0.0f);
        GameObject* shown = list->emptyTipTextObject.get();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->activeSelf());
        EXPECT_EQ(shown->transform().Find("Text")->GetComponent<engine::ui::Text>()->text, "Nothing here");
        // The new text must reach the tip already on show, without another Fill. The text expected
        // here is the key itself.
        list->SetEmptyTipStrKey("key_empty", "Text");
        EXPECT_EQ(shown->transform().Find("Text")->GetComponent<engine::ui::Text>()->text, "key_empty");
        ASSERT_TRUE(list->Fill(0, false));
        EXPECT_EQ(list->emptyTipTextObject.get(), shown);  // created once
        // Filling with records only hides the tip; the object stays, so a later empty fill can
        // show it again.
        ASSERT_TRUE(list->Fill(3, false));
        EXPECT_FALSE(shown->activeSelf());
        engine::Destroy(list->gameObject());
        Frames(1, 1.0f / 60.0f);
    }
}

// Removing and inserting shift the index and position of every later record. Records keep their
// identity through this, and objects change hands only at the edges of the visible range.
TEST_F(VirtualListTest, RemoveAndInsertKeepOnlyVisibleRecordsHoldingObjects) {
    VirtualList* list = MakeList({});
    list->SetDelegate(Table(kJournalingDelegate));
    ASSERT_TRUE(list->Fill(30, false));
    Journal();
    // The records are held from before the removal, so that the removed one and the one moving
    // into its place can be looked at afterwards.
    auto old5 = list->GetItemByIndex(5), old6 = list->GetItemByIndex(6);
    list->Remove(5);
    auto j = Journal();
    EXPECT_EQ(std::count(j.begin(), j.end(), "leave 5"), 0);  // the removed record says nothing
    // Ten rows stay in view after the removal, and only the one sliding in at the bottom is
    // reported. It was record 11 and enters under its new index 10. No name, tag or size is asked
    // again.
    EXPECT_EQ(j, (std::vector<std::string>{"enter 10", "pos 0 10"}));
    EXPECT_EQ(old5->gameObject.get(), nullptr);
    EXPECT_EQ(list->GetItemByIndex(5), old6);
    EXPECT_EQ(old6->index, 5);
    EXPECT_FLOAT_EQ(old6->startPos, -500.0f);
    ExpectOnlyVisibleOwnObjects(*list);

    // An inserted visible record pushes the last visible one out of view: it gives its object back.
    ASSERT_TRUE(list->Insert(2));
    ExpectOnlyVisibleOwnObjects(*list);
    j = Journal();
    // The delegate is asked about the new record before the others are reported. The record pushed
    // out was number 10 and leaves under its new index, so the line reads "leave 11".
    EXPECT_EQ(j.front(), "name 2");
    EXPECT_NE(std::find(j.begin(), j.end(), "leave 11"), j.end());
    EXPECT_NE(std::find(j.begin(), j.end(), "enter 2"), j.end());
    // With 30 records these three indexes are out of range and change nothing. The count is 30
    // because one removal and one insertion cancel out.
    list->Insert(-1);
    list->Insert(100);
    list->Remove(31);
    EXPECT_EQ(list->count(), 30);
}

// At 3000 the view shows records 30..40. Each removal of record 0 pulls the rest up by 100 while
// the container stays put: the old record 30 becomes 29, now ends exactly at the view's top edge,
// and has to leave.
TEST_F(VirtualListTest, RemovingAboveAScrolledViewGivesBackTheObjectsThatLeaveIt) {
    VirtualList* list = MakeList({});
    list->SetDelegate(Table(kJournalingDelegate));
    ASSERT_TRUE(list->Fill(200, false));
    list->MoveToPos(3000.0f);
    ExpectOnlyVisibleOwnObjects(*list);
    Journal();
    for (int i = 0; i < 30; ++i) {
        list->Remove(0);
        ExpectOnlyVisibleOwnObjects(*list);
    }
    const auto j = Journal();
    EXPECT_EQ(std::count_if(j.begin(), j.end(), [](const std::string& l) { return l.rfind("leave ", 0) == 0; }), 30);
    EXPECT_EQ(std::count(j.begin(), j.end(), "leave 29"), 30) << "each one that slid above the view";
    // Were the objects of departed records kept, the container would grow by one with each removal
    // and hold 41 here instead of the 11 in view.
    EXPECT_EQ(list->listContainer()->transform()->childCount(), 11);
}

TEST_F(VirtualListTest, AContentPositionWrittenByAScriptUpdatesTheRange) {
    for (const auto layout : {VirtualListLayoutType::Vertical, VirtualListLayoutType::Horizontal}) {
        SCOPED_TRACE(layout == VirtualListLayoutType::Vertical ? "vertical" : "horizontal");
        ListSetup setup;
        setup.layout = layout;
        if (layout == VirtualListLayoutType::Horizontal) {
            setup.view = {1000.0f, 400.0f};
            setup.templates = {{"Row", {100.0f, 400.0f}}};
        }
        VirtualList* list = MakeList(setup);
        list->SetDelegate(Table(kJournalingDelegate));
        ASSERT_TRUE(list->Fill(100, false));
        // Lets the list settle and empties the journal, so that what follows comes from the
        // written position alone.
        Frames(1, 1.0f / 60.0f);
        Journal();
        const bool vertical = layout == VirtualListLayoutType::Vertical;
        // Writes the container's position directly, with no call on the list or the scroll rect;
        // the list picks the change up during the next frame. At 2050 record 19 has ended (2000)
        // and record 20 (end 2100) is the first in view, in both orientations.
        list->listContainer()->anchoredPosition = vertical ? glm::vec2(0.0f, 2050.0f) : glm::vec2(-2050.0f, 0.0f);
        Frames(1, 1.0f / 60.0f);
        EXPECT_EQ(list->activeItemStartIndex(), 20);
        ExpectOnlyVisibleOwnObjects(*list);
        const auto j = Journal();
        EXPECT_NE(std::find(j.begin(), j.end(), "enter 25"), j.end());
        // The list's own moves are not reported back to it.
        list->MoveToPos(vertical ? 3000.0f : -3000.0f);
        // Throws away the calls made by MoveToPos itself. Two further frames must then add none,
        // or the list would be taking its own move for a script's.
        Journal();
        Frames(2, 1.0f / 60.0f);
        EXPECT_EQ(Journal(), std::vector<std::string>{});
        engine::Destroy(list->gameObject());
        Frames(1, 1.0f / 60.0f);
    }
}

// The second argument of Fill decides the position: true keeps it as far as the new content
// allows, false goes back to 0. MoveToPos takes the container's signed position, hence the sign
// for horizontal lists.
TEST_F(VirtualListTest, FillKeepsOrResetsThePositionInBothOrientations) {
    for (auto layout : {VirtualListLayoutType::Vertical, VirtualListLayoutType::Horizontal}) {
        ListSetup setup;
        setup.layout = layout;
        setup.view = {1000.0f, 1000.0f};
        setup.templates = {{"Row", {100.0f, 100.0f}}};
        VirtualList* list = MakeList(setup);
        const float sign = layout == VirtualListLayoutType::Vertical ? 1.0f : -1.0f;
        ASSERT_TRUE(list->Fill(100, false));
        auto first = list->GetItemByIndex(40);
        list->MoveToPos(sign * 4000.0f);
        // A vertical list starts with the first record reaching strictly past the edge, a horizontal one at it.
        EXPECT_EQ(list->activeItemStartIndex(), layout == VirtualListLayoutType::Vertical ? 40 : 39);
        ASSERT_TRUE(list->Fill(100, true));
        EXPECT_FLOAT_EQ(list->containerPosition(), sign * 4000.0f);
        EXPECT_EQ(list->GetItemByIndex(40), first);  // records are reused
        // Thirty records are 3000 long, so the furthest position is 3000 - 1000 = 2000, and the
        // kept 4000 is pulled back to it.
        ASSERT_TRUE(list->Fill(30, true));             // clamped to the new content
        EXPECT_FLOAT_EQ(list->containerPosition(), sign * 2000.0f);
        ExpectOnlyVisibleOwnObjects(*list);
        ASSERT_TRUE(list->Fill(30, false));
        EXPECT_FLOAT_EQ(list->containerPosition(), 0.0f);
        // A content shorter than the view.
        ASSERT_TRUE(list->Fill(5, false));
        // Five records are 500 long in a view of 1000. The vertical list goes to content minus
        // view, 500 - 1000 = -500, while the horizontal one stays at 0.
        list->MoveToItem(3);
        if (layout == VirtualListLayoutType::Vertical) EXPECT_FLOAT_EQ(list->containerPosition(), -500.0f);
        else EXPECT_FLOAT_EQ(list->containerPosition(), 0.0f);
        engine::Destroy(list->gameObject());
        Frames(1, 1.0f / 60.0f);
    }
}

TEST_F(VirtualListTest, TemplatesByNameWithTheLastAsDefault) {
    ListSetup setup;
    setup.templates = {{"Small", {400.0f, 50.0f}}, {"Big", {400.0f, 200.0f}}};
    VirtualList* list = MakeList(setup);
    EXPECT_EQ(list->defaultPrefabName(), "Big");
    ASSERT_TRUE(list->Fill(10, false));  // no delegate: the default template and its size
    EXPECT_EQ(list->GetItemByIndex(0)->prefabName, "Big");
    EXPECT_FLOAT_EQ(list->totalSize(), 2000.0f);
    EXPECT_EQ(list->GetItemByIndex(0)->gameObject->name(), "Big");  // the template itself comes first

    // This delegate has no OnGetItemSize, so each record takes its template's size: five of 50 and
    // five of 200 make 1250. Names are compared by prefix, so copies may carry a suffix after the
    // template's name.
    list->SetDelegate(Table(R"(
        local d = {}
        function d.OnGetItemName(item) return item.index % 2 == 0 and "Small" or "Big" end
        return d)"));
    ASSERT_TRUE(list->Fill(10, false));
    EXPECT_FLOAT_EQ(list->totalSize(), 5 * 50.0f + 5 * 200.0f);
    for (int32_t i = 0; i <= list->activeItemEndIndex(); ++i)
        EXPECT_EQ(list->GetItemByIndex(i)->gameObject->name().rfind(i % 2 == 0 ? "Small" : "Big", 0), 0u);

    list->SetDelegate(Table(R"(
        local d = {}
        function d.OnGetItemName(item) return item.index == 3 and "Nope" or "Big" end
        return d)"));
    // Fill stops at the first record whose template is unknown and returns false; records 0..2
    // remain and the list still works with them.
    EXPECT_FALSE(list->Fill(10, false));
    EXPECT_TRUE(log_.Contains("no template named 'Nope' for entry 3"));
    EXPECT_EQ(list->count(), 3);  // the entries before it stay usable
    ExpectOnlyVisibleOwnObjects(*list);
}

// Counts and indexes from scripts are checked, never wrapped: 2^32 + 3 is not entry 3.
TEST_F(VirtualListTest, ScriptCountsAndIndexesBeyondTheBoundsAreErrors) {
    ListSetup setup;
    setup.templates = {{"Row", {400.0f, 100.0f}}};
    VirtualList* list = MakeList(setup);
    ASSERT_TRUE(list->Fill(10, false));
    env().SetGlobal("list", list);
    // Two different checks are met here. Numbers beyond 32 bits or with a fraction are refused as
    // arguments, before the method runs. 2^31 - 1 fits an int32_t, passes that check and is
    // stopped by Fill's own bound of 1048576.
    struct Case {
        const char* code;
        const char* error;
    } const cases[] = {
        {"list:GetItemByIndex(2^32 + 3)",
         "bad argument #1 to 'VirtualList.GetItemByIndex' (value 4294967299 is outside"},
        {"list:Fill(2^32 + 5, false)", "bad argument #1 to 'VirtualList.Fill' (value 4294967301 is outside"},
        {"list:Fill(1e10, false)", "(value 10000000000 is outside"},
        {"list:Fill(2^31 - 1, false)", "VirtualList.Fill: length 2147483647 is over the bound 1048576"},
        {"list:Fill(2.5, false)", "(number has no integer representation)"},
        {"list:Insert(2^32)", "bad argument #1 to 'VirtualList.Insert' (value 4294967296 is outside"},
    };
    for (const Case& c : cases) {
        auto r = env().DoString(c.code);
        EXPECT_FALSE(r.ok) << c.code;
        // The table holds only the telling part of each message, so it is searched for rather than
        // compared whole.
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.code << ": " << r.error;
    }
    EXPECT_EQ(list->count(), 10) << "nothing refilled";
    // The same call with a valid index still works after all the refused ones.
    auto three = env().DoString<int32_t>("return list:GetItemByIndex(3).index");
    EXPECT_EQ(three.value, 3) << three.error;
}

// The clash is logged and the list is created all the same; the first template of that name wins,
// so records are 50 high and not 80.
TEST_F(VirtualListTest, DuplicateTemplateNamesAreAnErrorAtCreation) {
    ListSetup setup;
    setup.templates = {{"Row", {400.0f, 50.0f}}, {"Row", {400.0f, 80.0f}}};
    VirtualList* list = MakeList(setup);
    EXPECT_TRUE(log_.Contains("two templates are named 'Row'"));
    ASSERT_TRUE(list->Fill(2, false));
    EXPECT_FLOAT_EQ(list->GetItemByIndex(0)->size, 50.0f);
}

TEST_F(VirtualListTest, ClearKeepsThePoolAndClearPoolDestroysIt) {
    VirtualList* list = MakeList({});
    ASSERT_TRUE(list->Fill(20, false));
    // A reference that reads as null once its object is destroyed, which tells pooled objects from
    // destroyed ones below.
    const auto shown = list->GetItemByIndex(0)->gameObject;
    list->Clear(true);
    EXPECT_EQ(list->count(), 0);
    EXPECT_FLOAT_EQ(list->totalSize(), 0.0f);
    EXPECT_FLOAT_EQ(list->listContainer()->size().y, 0.0f);
    EXPECT_EQ(list->pooledCount("Row"), 11);
    // Destruction shows after a frame, so only after one does a live object prove that Clear put
    // it in the pool instead of destroying it.
    Frames(1, 1.0f / 60.0f);
    EXPECT_NE(shown.get(), nullptr);
    // The template itself serves as the first row and went into the pool with the others. Clearing
    // the pool therefore destroys it too, leaving nothing to copy rows from.
    list->ClearPool();
    Frames(1, 1.0f / 60.0f);
    EXPECT_EQ(shown.get(), nullptr);
    EXPECT_EQ(list->pooledCount("Row"), 0);
    ASSERT_TRUE(list->Fill(3, false));  // the templates are gone: the entries show nothing
    EXPECT_EQ(list->GetItemByIndex(0)->gameObject.get(), nullptr);
    EXPECT_TRUE(log_.Contains("the template 'Row' is gone"));
}

// References from the list to objects inside its own tree must point into the copy after
// Instantiate. The test checks them first directly, then by using the copy beside the original,
// and last by using it once the original is destroyed.
TEST_F(VirtualListTest, ACopiedListUsesTheCopiesOfItsTemplates) {
    // A list not yet created, with its templates and empty tip inside its own tree, as a scene keeps it.
    auto original = GameObject::Create("List", &canvas_->transform());
    // Kept inactive so that the list is not created before it is copied; creation comes with
    // SetActive(true) on the copy.
    original->SetActive(false);
    original->AddComponent<RectTransform>()->sizeDelta = {400.0f, 1000.0f};
    original->AddComponent<engine::ui::ScrollRect>()->movementType = engine::ui::ScrollRect::MovementType::Clamped;
    auto* source = original->AddComponent<VirtualList>();
    source->layoutType = VirtualListLayoutType::Vertical;
    for (const Template& t : {Template{"Small", {400.0f, 50.0f}}, Template{"Big", {400.0f, 200.0f}}})
        source->modelList.push_back(PrefabInfo{0.0f, Element(original.get(), t.name, t.size)});
    GameObject* tip = Element(original.get(), "Tip", {200.0f, 50.0f});
    Element(tip, "Text", {200.0f, 50.0f})->AddComponent<engine::ui::Text>();
    source->emptyTipTextPrefeb = tip;
    const engine::Ref<GameObject> originalSmall = source->modelList[0].model;

    auto copyObject = engine::Instantiate(original.get(), &canvas_->transform());
    ASSERT_NE(copyObject, nullptr);
    auto* list = copyObject->GetComponent<VirtualList>();
    ASSERT_NE(list, nullptr);
    const engine::Ref<GameObject> small = copyObject->transform().Find("Small")->gameObject();
    const engine::Ref<GameObject> big = copyObject->transform().Find("Big")->gameObject();
    ASSERT_EQ(list->modelList.size(), 2u);
    EXPECT_EQ(list->modelList[0].model.get(), small.get());
    EXPECT_EQ(list->modelList[1].model.get(), big.get());
    EXPECT_EQ(list->emptyTipTextPrefeb.get(), copyObject->transform().Find("Tip")->gameObject());

    // Created while the original still stands: the copy takes its own templates, not the original's.
    copyObject->SetActive(true);
    list->SetDelegate(Table(R"(
        local d = {}
        function d.OnGetItemName(item) return item.index % 2 == 0 and "Small" or "Big" end
        return d)"));
    ASSERT_TRUE(list->Fill(2, false));
    EXPECT_EQ(list->GetItemByIndex(0)->gameObject.get(), small.get());  // each template is its first row
    EXPECT_EQ(list->GetItemByIndex(1)->gameObject.get(), big.get());
    EXPECT_EQ(originalSmall->transform().parent(), &original->transform()) << "the original's template was taken";

    // Rows made after the original is gone are copies of the copy's templates.
    engine::Destroy(original.get());
    original.reset();
    Frames(1, 1.0f / 60.0f);
    ASSERT_EQ(originalSmall.get(), nullptr);
    // Row 8 ends at 1050, so nine of the ten rows are in view while only the two templates exist
    // as objects. The rest have to be created, and the copy's own templates are the only source
    // left.
    const int64_t created = engine::Engine::stats().objectsCreated;
    ASSERT_TRUE(list->Fill(10, false));
    EXPECT_GT(engine::Engine::stats().objectsCreated, created);
    EXPECT_FLOAT_EQ(list->totalSize(), 5 * 50.0f + 5 * 200.0f);
    list->MoveToItem(9);
    ExpectOnlyVisibleOwnObjects(*list);
    for (int32_t i = list->activeItemStartIndex(); i <= list->activeItemEndIndex(); ++i)
        EXPECT_EQ(list->GetItemByIndex(i)->gameObject->name().rfind(i % 2 == 0 ? "Small" : "Big", 0), 0u) << i;
    ASSERT_TRUE(list->Fill(0, false));
    GameObject* shown = list->emptyTipTextObject.get();
    ASSERT_NE(shown, nullptr) << "the tip is copied from the copy's own";
    EXPECT_EQ(shown->transform().parent(), &copyObject->transform());
    EXPECT_TRUE(log_.Errors().empty()) << log_.Errors().front();
}

TEST_F(VirtualListTest, ListPositionRangeIsReportedOnceUntilForced) {
    VirtualList* list = MakeList({});
    list->SetDelegate(Table(R"(
        R = {}
        local d = {}
        function d.OnListPosRange(a, b) R[#R + 1] = string.format("%g %g %g | %g %g %g", a.x, a.y, a.z, b.x, b.y, b.z) end
        function d.OnListPosChanged(a, b) R[#R + 1] = "pos " .. a .. " " .. b end
        return d)"));
    ASSERT_TRUE(list->Fill(20, false));
    ASSERT_TRUE(list->Fill(20, false));
    // The first Fill reports the position range and the visible range, the second only the visible
    // one, since the positions have not changed. Forcing it reports both again, which gives the
    // five lines expected below.
    list->ForceRefreshListPosRange();
    auto r = env().DoString<std::vector<std::string>>("return R");
    ASSERT_TRUE(r.ok) << r.error;
    // The viewport's centre is the screen's; the first template is 100 high, the view 1000.
    const std::string range = "960 990 0 | 960 90 0";
    EXPECT_EQ(r.value, (std::vector<std::string>{range, "pos 0 10", "pos 0 10", range, "pos 0 10"}));
}

TEST_F(VirtualListTest, ScriptsDriveTheListThroughItsBinding) {
    VirtualList* list = MakeList({});
    env().SetGlobal("list", list);
    auto r = env().DoString<std::string>(R"(
        local seen = {}
        list:SetDelegate({
            OnItemEnter = function(item) seen[#seen + 1] = item.index end,
        })
        list:Fill(50, false)
        list:MoveToItem(20)
        local item = list:GetItemByIndex(20)
        local ok, err = pcall(function() return list:GetItemByIndex(50) end)
        local ok2, err2 = pcall(function() return list:GetItemByIndex(49):Export({}) end)
        return string.format("%d %s %s %s %s %s", #seen, tostring(item.gameObject ~= nil), tostring(ok),
            tostring(err):match("outside 0..49") or tostring(err), tostring(ok2), tostring(err2):match("no object") or "")
    )");
    // Fill shows records 0..10 and MoveToItem(20) shows 20..30. The two ranges do not overlap, so
    // OnItemEnter runs 11 + 11 = 22 times. Record 49 exists but is out of view, so its Export
    // fails for want of an object.
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, "22 true false outside 0..49 false no object");
}

}  // namespace

namespace {

TEST_F(VirtualListTest, ErrorsRaisedToScriptsNameTheOperationOnce) {
    VirtualList* list = MakeList({});
    env().SetGlobal("list", list);
    struct Case {
        const char* call;
        const char* name;
    } cases[] = {
        {"list:Fill(3, false)", "VirtualList.Fill: "},
        {"list:ResetPosForChanged()", "VirtualList.ResetPosForChanged: "},
        {"list:Insert(0)", "VirtualList.Insert: "},
        {"list:GetItemByIndex(99)", "VirtualList.GetItemByIndex: "},
        {"list:GetItemByIndex(0):Export({})", "ListItem.Export: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Every record names a template that does not exist, except where the case needs records.
        const bool needsRecords = std::string(c.call).find("GetItemByIndex(0)") != std::string::npos;
        // An unknown template name makes the calls that build records fail. Export needs the
        // opposite, a valid record without an object, which scrolling to 2000 gives: only 20..30
        // are then in view.
        list->SetDelegate(Table(needsRecords ? "return {OnGetItemName = function() return 'Row' end}"
                                             : "return {OnGetItemName = function() return 'Nope' end}"));
        if (needsRecords) {
            ASSERT_TRUE(list->Fill(30, false));
            list->MoveToPos(2000.0f);  // record 0 is out of view and holds no object
        }
        // pcall hands the message back as a plain string. A call that raises nothing yields "nil",
        // in which the operation's name is not found, so a missing error fails the case too.
        auto r = env().DoString<std::string>(std::string("local ok, err = pcall(function() ") + c.call +
                                             " end) return tostring(err)");
        ASSERT_TRUE(r.ok) << r.error;
        const std::string& message = r.value;
        // The second search starts one character past the first hit and must find nothing, so a
        // prefix added twice on the way up to the script fails the test.
        const size_t at = message.find(c.name);
        ASSERT_NE(at, std::string::npos) << message;
        EXPECT_EQ(message.find(c.name, at + 1), std::string::npos) << message;
    }
}

}  // namespace

namespace {

// 0/0 is NaN in Lua. Each of the 30 records logs one error and falls back to the template's 100,
// so the total is 3000. The move to 1050 then shows that the positions are ordinary numbers again:
// record 10 ends at 1100 and record 20 at 2100.
TEST_F(VirtualListTest, SizesThatAreNoLengthTakeTheTemplatesSize) {
    for (const char* size : {"0/0", "-5", "math.huge", "-math.huge"}) {
        SCOPED_TRACE(size);
        VirtualList* list = MakeList({});
        list->SetDelegate(Table(std::string("return {OnGetItemSize = function() return ") + size + " end}"));
        // A capture for this case alone, so the count of 30 does not include errors logged for the
        // sizes before it.
        testing_support::LogCapture log;
        ASSERT_TRUE(list->Fill(30, false));
        EXPECT_EQ(log.Errors().size(), 30u);
        EXPECT_NE(log.Errors().front().find("OnGetItemSize"), std::string::npos) << log.Errors().front();
        EXPECT_FLOAT_EQ(list->totalSize(), 3000.0f);
        list->MoveToPos(1050.0f);
        EXPECT_EQ(list->activeItemStartIndex(), 10);
        EXPECT_EQ(list->activeItemEndIndex(), 20);
        engine::Destroy(list->gameObject());
        Frames(1, 1.0f / 60.0f);
    }
    // Lengths and positions from scripts that are not finite are refused by name.
    VirtualList* list = MakeList({});
    ASSERT_TRUE(list->Fill(30, false));
    env().SetGlobal("list", list);
    testing_support::LogCapture log;
    // The refusals are logged and not raised, so all three statements run in one chunk and each
    // leaves its own line. The spacing and the position keep the 0 they had.
    auto r = env().DoString("list.spacing = 0/0 list.padingHead = math.huge list:MoveToPos(0/0)");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(log.Count("[VirtualList] spacing: a value that is not finite is refused"), 1);
    EXPECT_EQ(log.Count("[VirtualList] padingHead: a value that is not finite is refused"), 1);
    EXPECT_EQ(log.Count("MoveToPos to NaN, not a finite position; the list stays"), 1);
    EXPECT_EQ(list->spacing, 0.0f);
    EXPECT_EQ(list->containerPosition(), 0.0f);
}

}  // namespace
