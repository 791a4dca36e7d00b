/*
 * Overwrites the anchors, pivot, size and position of each child it places, at scene start and
 * again every frame, so changes made to those fields elsewhere do not last.
 */
#include "platform/GridLayout.h"

#include "platform/UI.h"

#include <algorithm>

void GridLayout::Fields(FieldVisitor& v)
{
    v.Field("cellSize", cellSize, {0, 10000});
    v.Field("spacing", spacing, {-10000, 10000});
    v.Field("padding", padding, {-10000, 10000});
    v.Field("columns", columns, {1, 100});
}

void GridLayout::OnSceneStart()
{
    Arrange();
}

void GridLayout::OnFrame()
{
    Arrange();
}

void GridLayout::Arrange()
{
    // Also keeps the division and remainder below from dividing by zero.
    const int perRow = std::max(1, columns);
    int cell = 0;
    for (GameObject* child : gameObject().Children())
    {
        if (child->IsDestroyed() || !child->ActiveSelf())
            continue;
        RectTransform* rect = child->GetComponent<RectTransform>();
        if (!rect)
            continue;
        const glm::vec2 slot{static_cast<float>(cell % perRow), static_cast<float>(cell / perRow)};
        rect->anchorMin = rect->anchorMax = {0.0f, 0.0f};
        rect->pivot = {0.5f, 0.5f};
        rect->sizeDelta = cellSize;
        // The pivot is the child's centre, hence the half cell: cells 100 wide with spacing 10 and
        // no padding put the second column's centre at 160.
        rect->anchoredPosition = padding + slot * (cellSize + spacing) + cellSize * 0.5f;
        ++cell;
    }
}
