/*
 * Stores drawing parts on a Shape and turns a part into a flat list of triangles. The Add methods
 * only append, so call order is drawing order, and no geometry is computed until
 * TessellateShapePart runs. That function keeps no state and works in whatever unit its points and
 * width share.
 */
#include "platform/UIShape.h"

#include <cmath>

namespace
{
// Unit vector at right angles to the segment: (0,0) to (10,0) gives (0,1). Coincident points give
// zero instead of a division by zero, and the caller takes that as "skip".
glm::vec2 Normal(glm::vec2 from, glm::vec2 to)
{
    const glm::vec2 d = to - from;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    return length > 0.0f ? glm::vec2(-d.y, d.x) / length : glm::vec2(0.0f);
}

void AddLineTriangles(const std::vector<glm::vec2>& points, float width, std::vector<ShapeTriangle>& out)
{
    const float half = width * 0.5f;
    bool havePrevious = false;
    glm::vec2 previousNormal{0.0f};
    glm::vec2 previousEnd{0.0f};
    for (size_t i = 1; i < points.size(); ++i)
    {
        const glm::vec2 a = points[i - 1], b = points[i];
        const glm::vec2 n = Normal(a, b);
        if (n == glm::vec2(0.0f))
            continue;
        // Half the width to each side: width 4 along (0,0) to (10,0) gives o = (0,2), a band from
        // y = -2 to 2.
        const glm::vec2 o = n * half;
        out.push_back({a + o, b + o, b - o});
        out.push_back({a + o, b - o, a - o});
        // A bevel at the joint closes the notch on the outer side of the turn (the inner side is
        // covered twice, which only shows on a translucent line).
        if (havePrevious && previousEnd == a)
        {
            out.push_back({a, a + previousNormal * half, a + o});
            out.push_back({a, a - previousNormal * half, a - o});
        }
        // Updated only for drawn segments, so a repeated point between two segments still gets its
        // bevel. The last point is never joined to the first, even on a closed line.
        havePrevious = true;
        previousNormal = n;
        previousEnd = b;
    }
}
}   // namespace

std::vector<ShapeTriangle> TessellateShapePart(ShapePart::Kind kind, const std::vector<glm::vec2>& points,
                                               float width)
{
    std::vector<ShapeTriangle> triangles;
    switch (kind)
    {
    case ShapePart::Kind::Polyline:
        if (width > 0.0f)
            AddLineTriangles(points, width, triangles);
        break;
    case ShapePart::Kind::TriangleStrip:
        // Starting at 2 avoids unsigned wrap-around on short lists; n points give n - 2 triangles.
        for (size_t i = 2; i < points.size(); ++i)
            triangles.push_back({points[i - 2], points[i - 1], points[i]});
        break;
    case ShapePart::Kind::ConvexPolygon:
        // A fan from the first corner covers a convex outline exactly once.
        for (size_t i = 2; i < points.size(); ++i)
            triangles.push_back({points[0], points[i - 1], points[i]});
        break;
    }
    return triangles;
}

void Shape::AddLine(std::vector<glm::vec2> points, float width, Color partColor)
{
    parts.push_back(ShapePart{ShapePart::Kind::Polyline, std::move(points), width, partColor});
}

void Shape::AddStrip(std::vector<glm::vec2> points, Color partColor)
{
    parts.push_back(ShapePart{ShapePart::Kind::TriangleStrip, std::move(points), 0.0f, partColor});
}

void Shape::AddPolygon(std::vector<glm::vec2> points, Color partColor)
{
    parts.push_back(ShapePart{ShapePart::Kind::ConvexPolygon, std::move(points), 0.0f, partColor});
}

void Shape::AddRect(const Rect& area, Color partColor)
{
    AddPolygon({{area.x, area.y},
                {area.x + area.width, area.y},
                {area.x + area.width, area.y + area.height},
                {area.x, area.y + area.height}},
               partColor);
}
