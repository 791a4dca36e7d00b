#pragma once
// Lines and filled areas for the UI: a Shape widget holds parts in reference pixels measured from
// the top-left corner of its object's rectangle (y down), so it scales and moves with the rest of
// the UI. The renderer turns each part into triangles with TessellateShapePart, after scaling the
// points and the width to the window's pixels; the triangles are drawn in the order of the parts,
// each part in the Shape's colour times its own.

#include "platform/UI.h"

#include <glm/glm.hpp>

#include <array>
#include <vector>

struct ShapePart
{
    enum class Kind
    {
        Polyline,        // segments through the points in turn, `width` thick, joints bevelled
        TriangleStrip,   // every three consecutive points a triangle: bands and areas under curves
        ConvexPolygon    // filled; the points go round its outline (either way)
    };
    Kind kind = Kind::Polyline;
    std::vector<glm::vec2> points;
    float width = 1.0f;   // Polyline only
    Color color{1, 1, 1, 1};
};

using ShapeTriangle = std::array<glm::vec2, 3>;

// The triangles that cover a part. A polyline's segments of no length are skipped; a part with
// too few points (two for a line, three otherwise) or a line of no width covers nothing.
std::vector<ShapeTriangle> TessellateShapePart(ShapePart::Kind kind, const std::vector<glm::vec2>& points,
                                               float width);

class Shape : public GraphicOf<Shape>
{
public:
    static constexpr const char* kKindName = "Shape";
    std::vector<ShapePart> parts;   // filled by code; drawn in order

    Shape() { raycastTarget = false; }   // a drawing, not a control
    void AddLine(std::vector<glm::vec2> points, float width, Color partColor);
    void AddStrip(std::vector<glm::vec2> points, Color partColor);
    void AddPolygon(std::vector<glm::vec2> points, Color partColor);
    // An axis-aligned filled rectangle (a polygon of its four corners).
    void AddRect(const Rect& area, Color partColor);
};
