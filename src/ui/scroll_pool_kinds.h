#pragma once
// The geometry of the scroll pools: one row, one column, or a grid filled
// along one axis. Card i (1-based) sits at its line's offset from the content's
// top-left corner, inside the padding.
#include <cstdint>

#include "ui/scroll_pool.h"

class HorizontalScrollPool : public ScrollPool {
public:
    float spacing = 0.0f;

    void SetListPivot() override;
    glm::vec2 GetTargetPos(int32_t index) override;
    void InitListSize(int32_t num) override;
    int32_t GetStartIndex() override;
    void InitCardPosAndName(int32_t index, engine::GameObject* card) override;
    int32_t GetMaxPoolSize() override;
};

class VerticalScrollPool : public ScrollPool {
public:
    float spacing = 0.0f;

    void SetListPivot() override;
    glm::vec2 GetTargetPos(int32_t index) override;
    void InitListSize(int32_t num) override;
    int32_t GetStartIndex() override;
    void InitCardPosAndName(int32_t index, engine::GameObject* card) override;
    int32_t GetMaxPoolSize() override;
};

class GridScrollPool : public ScrollPool {
public:
    // Horizontal: cards fill rows left to right and the list scrolls down;
    // Vertical: cards fill columns top to bottom and the list scrolls right.
    enum class Axis : int32_t { Horizontal = 1, Vertical = 2 };

    glm::vec2 spacing{0.0f};  // x between columns, y between rows
    Axis startAxis = Axis::Horizontal;
    int32_t column = 0;
    int32_t row = 0;

    void SetListPivot() override;
    glm::vec2 GetTargetPos(int32_t index) override;
    void InitListSize(int32_t num) override;
    int32_t GetStartIndex() override;
    void InitCardPosAndName(int32_t index, engine::GameObject* card) override;
    int32_t GetMaxPoolSize() override;
};
