#pragma once
// Places the children of its object in rows of equal cells, left to right and top to bottom,
// from the top-left corner of the object's rectangle: a list of copies of one widget made at run
// time (a picker's buttons, say) would otherwise all sit on the spot of the widget copied.
//
// Inactive children and children without a RectTransform take no cell. The layout is redone
// every frame the object is active, so children added or hidden later find their places.

#include "platform/Object.h"

#include <glm/glm.hpp>

class GridLayout : public ComponentOf<GridLayout>
{
public:
    static constexpr const char* kKindName = "GridLayout";

    glm::vec2 cellSize{100.0f, 100.0f};   // reference pixels
    glm::vec2 spacing{0.0f, 0.0f};        // between neighbouring cells
    glm::vec2 padding{0.0f, 0.0f};        // from the rectangle's top-left corner to the first cell
    int columns = 4;                      // cells per row; fewer than 1 counts as 1

    void Fields(FieldVisitor& v) override;
    void OnSceneStart() override;
    void OnFrame() override;

    void Arrange();
};
