/*
 * Supplies the geometry of three pooled lists: a row, a column and a grid that fills line by line.
 * The methods convert both ways between a card index and a place in the content, and derive the
 * content length and the number of cards needed. They must agree on card size, spacing and
 * padding, or cards would appear away from where the scroll position expects them. In the grid,
 * GetMaxPoolSize also stores the line length in column or row, so it has to run before the methods
 * that divide by it.
 */
#include "ui/scroll_pool_kinds.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "engine/json_fields.h"
#include "engine/ui/rect_transform.h"

using engine::GameObject;
using engine::ui::RectTransform;

namespace {

void ReadPool(ScrollPool& p, const rapidjson::Value& f, engine::SceneReadContext& ctx) {
    namespace json = engine::json;
    // An absent or empty path gives null, and StartUp does not begin while one of these three
    // references is null.
    auto object = [&](const char* key) -> GameObject* {
        const std::string path = json::String(f, key);
        return path.empty() ? nullptr : ctx.FindObject(path);
    };
    p.scrollRect = object("scrollRect");
    p.scrollList = object("scrollList");
    p.prefab = object("prefab");
    p.keepPrefab = json::Bool(f, "keepPrefab", p.keepPrefab);
    p.locationOffset = json::Float(f, "locationOffset", p.locationOffset);
    p.padding.left = json::Int(f, "paddingLeft", 0);
    p.padding.right = json::Int(f, "paddingRight", 0);
    p.padding.top = json::Int(f, "paddingTop", 0);
    p.padding.bottom = json::Int(f, "paddingBottom", 0);
}

glm::vec2 SizeOf(const RectTransform* r) { return r ? r->size() : glm::vec2(0.0f); }

// Lines that cover `view`: one per step, and one more when the rest exceeds the gap.
int32_t LinesToCover(float view, float step, float gap) {
    // Written as a negation so that a NaN step is caught as well as zero or less.
    if (!(step > 0.0f)) return 1;
    // The floor is capped before the cast, since converting a float beyond the int range is
    // undefined.
    const int32_t lines = int32_t(std::min(std::floor(std::max(view, 0.0f) / step), 1e6f)) + 1;
    // With cards of 100 and gaps of 10 the step is 110. A view of 250 holds two steps and a rest
    // of 30, which gives 4 lines; a view of 225 leaves a rest of 5, less than the gap, and gives
    // 3.
    return std::fmod(view, step) > gap ? lines + 1 : lines;
}

// The content offset that puts leading edge `c` at the view's start, within the content.
float Limit(float c, float content, float view) { return c < 0.0f ? 0.0f : std::min(c, content - view); }

// Rounds up, so 7 cards in lines of 3 need 3 lines; a line length of zero gives 0 instead of a
// division by zero.
int32_t CeilDiv(int32_t a, int32_t b) { return b > 0 ? (a + b - 1) / b : 0; }

// Whole steps in `length`; a card of no size (a template not laid out yet) counts none.
int32_t Steps(float length, float step) {
    // A negative length or a NaN counts as no step, which lets callers pass a length already
    // reduced by padding and one card.
    if (!(step > 0.0f) || !(length >= 0.0f)) return 0;
    return int32_t(std::min(std::floor(length / step), 1e9f));
}

void SetContentSize(RectTransform* content, RectTransform::Axis axis, float size) {
    if (content) content->SetSizeWithCurrentAnchors(axis, size);
}

void Place(GameObject* card, const glm::vec2& position, std::string name) {
    if (!card) return;
    card->SetName(std::move(name));
    if (auto* r = card->GetComponent<RectTransform>()) r->anchoredPosition = position;
}

std::string Name1(int32_t a) { return "obj[" + std::to_string(a) + "]"; }
std::string Name2(int32_t a, int32_t b) { return "obj[" + std::to_string(a) + "][" + std::to_string(b) + "]"; }

}  // namespace

namespace ui {
void RegisterScrollPoolKinds() {
    engine::ComponentRegistry::Register<HorizontalScrollPool>(
        "HorizontalScrollPool", [](HorizontalScrollPool& p, const rapidjson::Value& f, engine::SceneReadContext& ctx) {
            ReadPool(p, f, ctx);
            p.spacing = engine::json::Float(f, "spacing", p.spacing);
        });
    engine::ComponentRegistry::Register<VerticalScrollPool>(
        "VerticalScrollPool", [](VerticalScrollPool& p, const rapidjson::Value& f, engine::SceneReadContext& ctx) {
            ReadPool(p, f, ctx);
            p.spacing = engine::json::Float(f, "spacing", p.spacing);
        });
    engine::ComponentRegistry::Register<GridScrollPool>(
        "GridScrollPool", [](GridScrollPool& p, const rapidjson::Value& f, engine::SceneReadContext& ctx) {
            ReadPool(p, f, ctx);
            p.spacing = engine::json::Vec2(f, "spacing", p.spacing);
            // Any value but 2, or none at all, selects the horizontal axis.
            p.startAxis = engine::json::Int(f, "startAxis", 1) == 2 ? GridScrollPool::Axis::Vertical
                                                                    : GridScrollPool::Axis::Horizontal;
        });
}
}  // namespace ui

// --- one row ---------------------------------------------------------------------

void HorizontalScrollPool::SetListPivot() {
    // With the pivot on the left edge, resizing the content extends it to the right and leaves its
    // start in place.
    if (RectTransform* c = contentRect()) c->pivot.x = 0.0f;
}

int32_t HorizontalScrollPool::GetMaxPoolSize() { return LinesToCover(SizeOf(viewRect()).x, cardSize.x + spacing, spacing); }

// One card plus a step for each further card, so no gap follows the last one: three cards of 100
// with gaps of 10 and paddings of 20 give 100 + 20 + 220 + 20 = 360. An empty list gets length 0,
// without padding.
void HorizontalScrollPool::InitListSize(int32_t num) {
    const float w = cardSize.x;
    SetContentSize(contentRect(), RectTransform::Axis::Horizontal,
                   num <= 0 ? 0.0f : w + float(padding.left) + (w + spacing) * float(num - 1) + float(padding.right));
}

// Finds the first card whose trailing edge has not been passed. With cards of 100, gaps of 10 and
// a left padding of 20, card 1 ends at 120 and card 2 at 230: a scroll of 119 gives 1, 120 gives 2
// and 230 gives 3.
int32_t HorizontalScrollPool::GetStartIndex() {
    const RectTransform* c = contentRect();
    const float x = c ? c->anchoredPosition.x : 0.0f;
    // Scrolling forward moves the content to negative x; a positive x is a pull beyond the start
    // and counts as no scroll.
    const float p = x > 0.0f ? 0.0f : std::fabs(x);
    const float w = cardSize.x;
    if (p < w + float(padding.left)) return 1;
    return Steps(p - float(padding.left) - w, w + spacing) + 2;
}

void HorizontalScrollPool::InitCardPosAndName(int32_t i, GameObject* card) {
    Place(card, {(cardSize.x + spacing) * float(i - 1) + float(padding.left), -float(padding.top)}, Name1(i));
}

// The result is negative because the content moves left. With a view of 300, a content of 1130,
// steps of 110, a left padding of 20 and no offset, card 5 gives -460, while card 10 would need
// 1010 and stops at 830, where the content's end meets the view's.
glm::vec2 HorizontalScrollPool::GetTargetPos(int32_t i) {
    const RectTransform* c = contentRect();
    glm::vec2 pos = c ? c->anchoredPosition : glm::vec2(0.0f);
    const float content = SizeOf(c).x, view = SizeOf(viewRect()).x;
    if (i < 2 || content <= view) pos.x = 0.0f;
    else pos.x = -Limit(locationOffset + (cardSize.x + spacing) * float(i - 1) + float(padding.left), content, view);
    return pos;
}

// --- one column ------------------------------------------------------------------

void VerticalScrollPool::SetListPivot() {
    // The top edge stays in place when the content is resized, so the list grows downward.
    if (RectTransform* c = contentRect()) c->pivot.y = 1.0f;
}

int32_t VerticalScrollPool::GetMaxPoolSize() { return LinesToCover(SizeOf(viewRect()).y, cardSize.y + spacing, spacing); }

void VerticalScrollPool::InitListSize(int32_t num) {
    const float h = cardSize.y;
    SetContentSize(contentRect(), RectTransform::Axis::Vertical,
                   num <= 0 ? 0.0f : h + float(padding.top) + (h + spacing) * float(num - 1) + float(padding.bottom));
}

// Here scrolling forward raises y, so zero or less counts as no scroll. With cards of 50, gaps of
// 5 and a top padding of 10, card 1 ends at 60 and card 2 at 115: a scroll of 60 gives 2 and one
// of 115 gives 3.
int32_t VerticalScrollPool::GetStartIndex() {
    const RectTransform* c = contentRect();
    const float y = c ? c->anchoredPosition.y : 0.0f;
    const float p = y <= 0.0f ? 0.0f : y;
    const float h = cardSize.y;
    if (p < h + float(padding.top)) return 1;
    return Steps(p - float(padding.top) - h, h + spacing) + 2;
}

void VerticalScrollPool::InitCardPosAndName(int32_t i, GameObject* card) {
    // Cards further down get a more negative y, the opposite sign of the content offset that
    // brings them into view.
    Place(card, {float(padding.left), -((cardSize.y + spacing) * float(i - 1) + float(padding.top))}, Name1(i));
}

glm::vec2 VerticalScrollPool::GetTargetPos(int32_t i) {
    const RectTransform* c = contentRect();
    glm::vec2 pos = c ? c->anchoredPosition : glm::vec2(0.0f);
    const float content = SizeOf(c).y, view = SizeOf(viewRect()).y;
    // x is left as it was; only the scroll axis is set.
    if (i < 2 || content <= view) pos.y = 0.0f;
    else pos.y = Limit(locationOffset + (cardSize.y + spacing) * float(i - 1) + float(padding.top), content, view);
    return pos;
}

// --- grid ------------------------------------------------------------------------

void GridScrollPool::SetListPivot() {
    // The fixed edge lies on the scroll axis, which is across startAxis: rows filled horizontally
    // scroll vertically, and the other way round.
    RectTransform* c = contentRect();
    if (!c) return;
    if (startAxis == Axis::Horizontal) c->pivot.y = 1.0f;
    else if (startAxis == Axis::Vertical) c->pivot.x = 0.0f;
}

int32_t GridScrollPool::GetMaxPoolSize() {
    const glm::vec2 view = SizeOf(viewRect());
    const float w = cardSize.x, h = cardSize.y;
    if (startAxis == Axis::Horizontal) {
        // The first card is taken off before counting steps, since it needs no gap. A view of 340
        // with paddings of 10 and 10, cards of 100 and gaps of 10 leaves 220, two steps, so 3
        // columns. A view too narrow for one card still gets 1.
        column = Steps(view.x - float(padding.left + padding.right) - w, w + spacing.x) + 1;
        // Whole lines are pooled: 3 columns and 4 covering lines make 12 cards.
        return column * LinesToCover(view.y, h + spacing.y, spacing.y);
    }
    if (startAxis == Axis::Vertical) {
        row = Steps(view.y - float(padding.top + padding.bottom) - h, h + spacing.y) + 1;
        return row * LinesToCover(view.x, w + spacing.x, spacing.x);
    }
    return 0;
}

void GridScrollPool::InitListSize(int32_t num) {
    const float w = cardSize.x, h = cardSize.y;
    if (startAxis == Axis::Horizontal) {
        // A partly filled last row takes its full height: 7 cards in 3 columns make 3 rows.
        const int32_t rows = CeilDiv(num, column);
        SetContentSize(contentRect(), RectTransform::Axis::Vertical,
                       num <= 0 ? 0.0f
                                : h * float(rows) + float(padding.top) + spacing.y * float(rows - 1) + float(padding.bottom));
    } else if (startAxis == Axis::Vertical) {
        const int32_t columns = CeilDiv(num, row);
        SetContentSize(contentRect(), RectTransform::Axis::Horizontal,
                       num <= 0 ? 0.0f
                                : w * float(columns) + float(padding.left) + spacing.x * float(columns - 1) +
                                      float(padding.right));
    }
}

int32_t GridScrollPool::GetStartIndex() {
    const RectTransform* c = contentRect();
    const glm::vec2 at = c ? c->anchoredPosition : glm::vec2(0.0f);
    const float w = cardSize.x, h = cardSize.y;
    if (startAxis == Axis::Horizontal) {
        const float p = at.y <= 0.0f ? 0.0f : at.y;
        if (p < h + float(padding.top)) return 1;
        // Counts the rows already passed and returns the first card of the next. With 3 columns,
        // heights of 100, gaps of 10 and no padding, a scroll of 100 has passed one row and gives
        // 4; 210 has passed two and gives 7.
        return column * (Steps(p - float(padding.top) - h, h + spacing.y) + 1) + 1;
    }
    if (startAxis == Axis::Vertical) {
        const float p = at.x > 0.0f ? 0.0f : std::fabs(at.x);
        if (p < w + float(padding.left)) return 1;
        return row * (Steps(p - float(padding.left) - w, w + spacing.x) + 1) + 1;
    }
    return 1;
}

void GridScrollPool::InitCardPosAndName(int32_t i, GameObject* card) {
    int32_t r = 1, c = 1;
    std::string name;
    if (startAxis == Axis::Horizontal) {
        // The line is found by rounding up and the place in it from what remains: in 3 columns,
        // card 8 is in row 3, and 8 - 3 * 2 puts it in column 2.
        r = CeilDiv(i, column);
        c = i - column * (r - 1);
        name = Name2(r, c);
    } else if (startAxis == Axis::Vertical) {
        c = CeilDiv(i, row);
        r = i - row * (c - 1);
        // The name gives the line first and the place within it second, so here the column leads,
        // whereas the horizontal axis starts with the row.
        name = Name2(c, r);
    } else {
        return;
    }
    Place(card, {(spacing.x + cardSize.x) * float(c - 1) + float(padding.left),
                 -((spacing.y + cardSize.y) * float(r - 1) + float(padding.top))},
          std::move(name));
}

glm::vec2 GridScrollPool::GetTargetPos(int32_t i) {
    const RectTransform* content = contentRect();
    glm::vec2 pos = content ? content->anchoredPosition : glm::vec2(0.0f);
    const glm::vec2 size = SizeOf(content), view = SizeOf(viewRect());
    if (startAxis == Axis::Horizontal) {
        if (i < 2 || size.y <= view.y) pos.y = 0.0f;
        else pos.y = Limit(locationOffset + float(CeilDiv(i, column) - 1) * (spacing.y + cardSize.y) + float(padding.top),
                           size.y, view.y);
        return pos;
    }
    if (startAxis == Axis::Vertical) {
        if (i < 2 || size.x <= view.x) pos.x = 0.0f;
        else pos.x = -Limit(locationOffset + float(CeilDiv(i, row) - 1) * (spacing.x + cardSize.x) + float(padding.left),
                            size.x, view.x);
        return pos;
    }
    return glm::vec2(0.0f);
}
