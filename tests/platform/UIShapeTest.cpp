// The UI's lines and filled areas as triangles: what they cover is what was asked, a line's
// joints leave no notch, and parts too small to show cover nothing.
#include "platform/UIShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Half the cross product of two edges. The sign depends on the winding, so fabs lets triangles of
// either order count as positive.
float Area(const ShapeTriangle& t)
{
    const glm::vec2 a = t[1] - t[0], b = t[2] - t[0];
    return std::fabs(a.x * b.y - a.y * b.x) * 0.5f;
}

// Overlaps are counted twice, so an expected total also catches triangles laid over each other,
// which Covers alone would miss.
float TotalArea(const std::vector<ShapeTriangle>& triangles)
{
    float sum = 0.0f;
    for (const ShapeTriangle& t : triangles)
        sum += Area(t);
    return sum;
}

// A point is inside a triangle when its three side values do not mix signs. That works for both
// windings, and a point on an edge, where a value is 0, counts as covered.
bool Covers(const std::vector<ShapeTriangle>& triangles, glm::vec2 p)
{
    for (const ShapeTriangle& t : triangles)
    {
        const auto side = [](glm::vec2 a, glm::vec2 b, glm::vec2 q)
        {
            return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
        };
        const float d0 = side(t[0], t[1], p), d1 = side(t[1], t[2], p), d2 = side(t[2], t[0], p);
        const bool negative = d0 < 0 || d1 < 0 || d2<0, positive = d0> 0 || d1 > 0 || d2 > 0;
        if (!(negative && positive))
            return true;
    }
    return false;
}
}   // namespace

TEST(UIShape, ALineCoversItsLengthTimesItsWidthAndNothingBeside)
{
    using K = ShapePart::Kind;
    const std::vector<ShapeTriangle> line = TessellateShapePart(K::Polyline, {{10, 10}, {110, 10}}, 4.0f);
    EXPECT_NEAR(TotalArea(line), 400.0f, 1e-3f);
    // Width 4 is centred on y = 10, so the band runs from 8 to 12.
    EXPECT_TRUE(Covers(line, {60, 11.9f}));
    EXPECT_TRUE(Covers(line, {60, 8.1f}));
    EXPECT_FALSE(Covers(line, {60, 12.5f}));
    // The line ends flush at x = 110, with no cap beyond its last point.
    EXPECT_FALSE(Covers(line, {111, 10}));

    // A right-angle turn: the outer corner's notch is closed by the joint.
    const std::vector<ShapeTriangle> turn =
        TessellateShapePart(K::Polyline, {{0, 0}, {100, 0}, {100, 100}}, 10.0f);
    // At half width 5 the two segments fill y -5..5 up to x = 100, and x 95..105 from y = 0 down.
    // This point is in neither, so only the joint can cover it.
    EXPECT_TRUE(Covers(turn, {102, -2}));
    // A repeated point is a segment of no length: skipped, the line goes on unbroken.
    const std::vector<ShapeTriangle> repeated =
        TessellateShapePart(K::Polyline, {{0, 0}, {50, 0}, {50, 0}, {100, 0}}, 2.0f);
    EXPECT_TRUE(Covers(repeated, {75, 0}));
    EXPECT_NEAR(TotalArea(repeated), 200.0f, 0.5f);
}

TEST(UIShape, StripsAndPolygonsCoverTheirOutlineOnce)
{
    using K = ShapePart::Kind;
    // The band under a trace, as a strip of alternating top and bottom points.
    const std::vector<ShapeTriangle> band = TessellateShapePart(
        K::TriangleStrip, {{0, 10}, {0, 50}, {20, 0}, {20, 50}, {40, 20}, {40, 50}}, 0.0f);
    // Each point after the first two adds a triangle: 6 - 2 = 4.
    EXPECT_EQ(band.size(), 4u);
    // Two trapezoids 20 wide, with side heights 40, 50 and 30: 900 + 800 = 1700.
    EXPECT_NEAR(TotalArea(band), 20 * (40 + 50) / 2.0f + 20 * (50 + 30) / 2.0f, 1e-3f);
    const std::vector<ShapeTriangle> hexagon =
        TessellateShapePart(K::ConvexPolygon, {{0, 0}, {10, -5}, {20, 0}, {20, 10}, {10, 15}, {0, 10}}, 0.0f);
    // A 20 x 10 middle gives 200, and the two points above and below add 50 each.
    EXPECT_NEAR(TotalArea(hexagon), 300.0f, 1e-3f);
    EXPECT_TRUE(Covers(hexagon, {10, 5}));
    EXPECT_FALSE(Covers(hexagon, {25, 5}));
}

TEST(UIShape, PartsTooSmallToShowCoverNothing)
{
    using K = ShapePart::Kind;
    // Filled parts get triangles at width 0 in the test above, so here their point count is what
    // leaves them empty.
    const struct
    {
        const char* what;
        K kind;
        std::vector<glm::vec2> points;
        float width;
    } cases[] = {
        {"a line of one point", K::Polyline, {{1, 1}}, 2.0f},
        {"a line of no width", K::Polyline, {{0, 0}, {10, 0}}, 0.0f},
        {"a line of one point twice", K::Polyline, {{3, 3}, {3, 3}}, 2.0f},
        {"a strip of two points", K::TriangleStrip, {{0, 0}, {1, 1}}, 0.0f},
        {"a polygon of two corners", K::ConvexPolygon, {{0, 0}, {1, 1}}, 0.0f},
        {"nothing", K::ConvexPolygon, {}, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(TessellateShapePart(c.kind, c.points, c.width).empty()) << c.what;
}

TEST(UIShape, TheHelpersAddPartsInDrawingOrder)
{
    Shape shape;
    EXPECT_FALSE(shape.raycastTarget) << "a drawing takes no pointer";
    shape.AddRect(Rect{10, 20, 30, 40}, Color{1, 0, 0, 1});
    shape.AddLine({{0, 0}, {5, 5}}, 3.0f, Color{0, 1, 0, 1});
    // ASSERT stops the test here, because the lines below index both parts.
    ASSERT_EQ(shape.parts.size(), 2u);
    EXPECT_EQ(shape.parts[0].kind, ShapePart::Kind::ConvexPolygon);
    // 30 x 40 = 1200: the last two Rect numbers are a size, not a far corner, which would give
    // 400.
    EXPECT_NEAR(TotalArea(TessellateShapePart(shape.parts[0].kind, shape.parts[0].points, 0.0f)), 1200.0f,
                1e-3f);
    EXPECT_EQ(shape.parts[1].kind, ShapePart::Kind::Polyline);
    EXPECT_EQ(shape.parts[1].width, 3.0f);
}
