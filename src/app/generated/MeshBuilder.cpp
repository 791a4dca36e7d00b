/*
 * Turns simple shapes into lists of flat-shaded vertices and triangle indices. A shape method
 * works out corners and hands them, with a direction the face should point in, to QuadToward or
 * TriangleToward, which fix the winding; LatheBackward does that step itself because it brings its
 * own picture coordinates. Everything ends in the eight-argument Quad or in Triangle, the two
 * places that append to the shared buffers and add `origin`. Shapes therefore pile up in one mesh
 * until Make hands the buffers over and leaves the builder empty. `uvUnit` and `origin` are read
 * as each face is added, so set them before the shape they are meant for.
 */
#include "app/generated/MeshBuilder.h"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace Generated
{
namespace
{
constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// Unit normal of a triangle by the right-hand rule over a, b, c. The cross product's length is
// twice the area; corners that coincide or lie in a line give about zero, and up is returned
// instead of dividing by it.
glm::vec3 FaceNormal(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c)
{
    const glm::vec3 n = glm::cross(b - a, c - a);
    const float length = glm::length(n);
    return length > 1e-8f ? n / length : glm::vec3(0, 1, 0);
}
// The turn of the larger of the quad's two triangles (a, b, c) and (a, c, d).
glm::vec3 LargerTurn(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d)
{
    // Neither result is normalised: the lengths are compared as areas, and callers either use the
    // sign of a dot product or normalise after their own check for zero.
    const glm::vec3 first = glm::cross(b - a, c - a);
    const glm::vec3 second = glm::cross(c - a, d - a);
    return glm::length(first) >= glm::length(second) ? first : second;
}
}   // namespace

// Projects a corner flat along the axis its normal leans to most, then scales it. With uvUnit 2
// and a normal of (0, 1, 0), the corner (3, 5, 1) gives (1.5, 0.5). Callers must check that uvUnit
// is above 0, since it is the divisor. The corner comes without `origin`, so moving a shape does
// not slide its picture.
glm::vec2 MeshBuilder::PlanarUv(const glm::vec3& p, const glm::vec3& normal) const
{
    const glm::vec3 a = glm::abs(normal);
    if (a.y >= a.x && a.y >= a.z)
        return glm::vec2(p.x, p.z) / uvUnit;
    if (a.x >= a.z)
        return glm::vec2(p.z, p.y) / uvUnit;
    return glm::vec2(p.x, p.y) / uvUnit;
}

void MeshBuilder::Quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d)
{
    if (uvUnit > 0.0f)
    {
        // One normal serves all four corners, so they are projected along the same axis and the
        // picture stays continuous over the face.
        const glm::vec3 n = FaceNormal(a, b, c);
        Quad(a, b, c, d, PlanarUv(a, n), PlanarUv(b, n), PlanarUv(c, n), PlanarUv(d, n));
    }
    else
        Quad(a, b, c, d, {0, 0}, {1, 0}, {1, 1}, {0, 1});
}

void MeshBuilder::Quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                       const glm::vec2& ua, const glm::vec2& ub, const glm::vec2& uc, const glm::vec2& ud)
{
    // The normal of the larger of its two triangles: a face that narrows to a point (a loft's end,
    // a sphere's pole) has one triangle of almost no size, whose direction is rounding noise.
    glm::vec3 n = LargerTurn(a, b, c, d);
    n = glm::length(n) > 1e-8f ? glm::normalize(n) : glm::vec3(0, 1, 0);
    // Taken before the corners are pushed, so the indices count from this face's first vertex:
    // with 8 vertices already stored, the two triangles are 8, 9, 10 and 8, 10, 11. They share the
    // diagonal from a to c, the same split LargerTurn measures.
    const auto base = static_cast<unsigned int>(vertices.size());
    vertices.push_back({a + origin, n, ua});
    vertices.push_back({b + origin, n, ub});
    vertices.push_back({c + origin, n, uc});
    vertices.push_back({d + origin, n, ud});
    for (unsigned int i : {0u, 1u, 2u, 0u, 2u, 3u})
        indices.push_back(base + i);
}

void MeshBuilder::Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c)
{
    const glm::vec3 n = FaceNormal(a, b, c);
    const auto base = static_cast<unsigned int>(vertices.size());
    // Without uvUnit the first corner is the middle of the picture's v = 1 edge and the other two
    // are the ends of v = 0. Fans and cones pass their centre or tip first for this reason.
    const glm::vec2 uv[3] = {uvUnit > 0.0f ? PlanarUv(a, n) : glm::vec2(0.5f, 1.0f),
                             uvUnit > 0.0f ? PlanarUv(b, n) : glm::vec2(0.0f, 0.0f),
                             uvUnit > 0.0f ? PlanarUv(c, n) : glm::vec2(1.0f, 0.0f)};
    vertices.push_back({a + origin, n, uv[0]});
    vertices.push_back({b + origin, n, uv[1]});
    vertices.push_back({c + origin, n, uv[2]});
    for (unsigned int i : {0u, 1u, 2u})
        indices.push_back(base + i);
}

void MeshBuilder::QuadToward(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, const glm::vec3& direction)
{
    const glm::vec3 n = LargerTurn(a, b, c, d);
    // Each corner keeps its picture coordinate when the winding is turned round.
    glm::vec2 ua{0, 0}, ub{1, 0}, uc{1, 1}, ud{0, 1};
    if (uvUnit > 0.0f)
    {
        const glm::vec3 face = glm::length(n) > 1e-8f ? glm::normalize(n) : glm::vec3(0, 1, 0);
        ua = PlanarUv(a, face), ub = PlanarUv(b, face), uc = PlanarUv(c, face), ud = PlanarUv(d, face);
    }
    // Only the sign counts, so `direction` need not have unit length. Going a, d, c, b reverses
    // the winding but keeps a first and the a to c diagonal, so the face is cut into the same two
    // triangles. A dot product of exactly zero keeps the given order.
    if (glm::dot(n, direction) < 0.0f)
        Quad(a, d, c, b, ua, ud, uc, ub);
    else
        Quad(a, b, c, d, ua, ub, uc, ud);
}

void MeshBuilder::TriangleToward(const glm::vec3& a, glm::vec3 b, glm::vec3 c, const glm::vec3& direction)
{
    // Swapping b and c reverses the turn while a stays first, so a tip or centre keeps its picture
    // coordinate.
    if (glm::dot(glm::cross(b - a, c - a), direction) < 0.0f)
        std::swap(b, c);
    Triangle(a, b, c);
}

void MeshBuilder::Box(const glm::vec3& centre, const glm::vec3& size)
{
    const glm::vec3 h = size * 0.5f;
    // Corners named by their signs; every face points out of the box.
    auto p = [&](float x, float y, float z)
    {
        return centre + glm::vec3(x * h.x, y * h.y, z * h.z);
    };
    // On the four upright faces the first two corners are the lower edge, so with uvUnit 0 the
    // picture's v rises with height.
    QuadToward(p(1, -1, 1), p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), {1, 0, 0});
    QuadToward(p(-1, -1, -1), p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), {-1, 0, 0});
    QuadToward(p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1), p(-1, 1, -1), {0, 1, 0});
    QuadToward(p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1), {0, -1, 0});
    QuadToward(p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), {0, 0, 1});
    QuadToward(p(1, -1, -1), p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), {0, 0, -1});
}

// Skins each pair of neighbouring stations with four quads, then caps both ends. Directions are
// worked out from the corners, so the stations may run either way along Z. Fewer than two stations
// enclose nothing and add nothing.
void MeshBuilder::Loft(const std::vector<Station>& stations)
{
    if (stations.size() < 2)
        return;
    auto corners = [](const Station& s)
    {
        // Lower left, lower right, upper right, upper left, seen from the front.
        return std::array<glm::vec3, 4>{glm::vec3(-s.halfBottom, s.bottom, s.z),
                                        glm::vec3(s.halfBottom, s.bottom, s.z),
                                        glm::vec3(s.halfTop, s.top, s.z), glm::vec3(-s.halfTop, s.top, s.z)};
    };
    // Faces are turned to point away from the loft's spine, so every one of them faces outwards.
    auto outward = [this](const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                          const glm::vec3& inside)
    {
        QuadToward(a, b, c, d, (a + b + c + d) * 0.25f - inside);
    };
    // Average centre of all stations, used for the caps only. A cap's own centre would be no use
    // as the inside point: the difference would be zero and give no direction.
    glm::vec3 middle(0.0f);
    for (const Station& s : stations)
        middle += glm::vec3(0.0f, (s.bottom + s.top) * 0.5f, s.z);
    middle /= float(stations.size());
    for (size_t i = 0; i + 1 < stations.size(); ++i)
    {
        const auto a = corners(stations[i]);
        const auto b = corners(stations[i + 1]);
        const glm::vec3 spine(
            0.0f,
            (stations[i].bottom + stations[i].top + stations[i + 1].bottom + stations[i + 1].top) * 0.25f,
            (stations[i].z + stations[i + 1].z) * 0.5f);
        for (int side = 0; side < 4; ++side)
        {
            // Wraps from corner 3 back to 0, so sides 0 to 3 are the bottom, right, top and left
            // walls.
            const int next = (side + 1) % 4;
            outward(a[side], a[next], b[next], b[side], spine);
        }
    }
    const auto first = corners(stations.front());
    const auto last = corners(stations.back());
    outward(first[0], first[1], first[2], first[3], middle);
    outward(last[0], last[1], last[2], last[3], middle);
}

// Each segment adds one strip of wall and one wedge of each end disc. The sum r0 + r1 points out
// through the middle of the strip: with 4 segments the first strip runs from +Y to +Z and its
// direction lies halfway between them. That needs at least 3 segments, as with 2 the vectors
// cancel out. Zero segments add nothing.
void MeshBuilder::CylinderX(const glm::vec3& centre, float radius, float width, int segments)
{
    const float half = width * 0.5f;
    for (int i = 0; i < segments; ++i)
    {
        const float a0 = kTau * float(i) / float(segments);
        const float a1 = kTau * float(i + 1) / float(segments);
        const glm::vec3 r0{0, std::cos(a0) * radius, std::sin(a0) * radius};
        const glm::vec3 r1{0, std::cos(a1) * radius, std::sin(a1) * radius};
        const glm::vec3 left = centre + glm::vec3(-half, 0, 0), right = centre + glm::vec3(half, 0, 0);
        QuadToward(left + r0, left + r1, right + r1, right + r0, r0 + r1);
        TriangleToward(right, right + r0, right + r1, {1, 0, 0});
        TriangleToward(left, left + r1, left + r0, {-1, 0, 0});
    }
}

void MeshBuilder::CylinderZ(const glm::vec3& centre, float radius, float length, int segments)
{
    const float half = length * 0.5f;
    for (int i = 0; i < segments; ++i)
    {
        const float a0 = kTau * float(i) / float(segments);
        const float a1 = kTau * float(i + 1) / float(segments);
        const glm::vec3 r0{std::cos(a0) * radius, std::sin(a0) * radius, 0};
        const glm::vec3 r1{std::cos(a1) * radius, std::sin(a1) * radius, 0};
        const glm::vec3 back = centre + glm::vec3(0, 0, -half), front = centre + glm::vec3(0, 0, half);
        QuadToward(back + r0, back + r1, front + r1, front + r0, r0 + r1);
        TriangleToward(front, front + r0, front + r1, {0, 0, 1});
        TriangleToward(back, back + r1, back + r0, {0, 0, -1});
    }
}

void MeshBuilder::ConeBackward(const glm::vec3& base, float radius, float length, int segments)
{
    const glm::vec3 tip = base + glm::vec3(0, 0, -length);
    for (int i = 0; i < segments; ++i)
    {
        const float a0 = kTau * float(i) / float(segments);
        const float a1 = kTau * float(i + 1) / float(segments);
        const glm::vec3 r0 = base + glm::vec3(std::cos(a0) * radius, std::sin(a0) * radius, 0);
        const glm::vec3 r1 = base + glm::vec3(std::cos(a1) * radius, std::sin(a1) * radius, 0);
        // The direction runs from the middle of the axis, which is inside the cone, to the centre
        // of the face, so it leaves through that face whatever the proportions.
        TriangleToward(tip, r1, r0, (tip + r0 + r1) / 3.0f - (base + tip) * 0.5f);
        TriangleToward(base, r0, r1, {0, 0, 1});
    }
}

// Joins neighbouring rings of the profile with quads, giving explicit picture coordinates, so
// uvUnit has no effect here. A ring of radius 0 is allowed: one triangle of each quad collapses
// and LargerTurn goes by the other.
void MeshBuilder::LatheBackward(const glm::vec3& base, const std::vector<glm::vec2>& profile, int segments,
                                float v0, float v1, int lobes, float lobeDepth)
{
    if (profile.size() < 2 || segments < 3)
        return;
    const float length = profile.back().x - profile.front().x;
    const auto v = [&](size_t ring)
    {
        // v follows distance, not ring number: for distances 0, 1 and 4 with v from 0 to 1, the
        // middle ring gets 0.25. A profile with no length would divide by zero, so it gets v0
        // throughout.
        return length > 0.0f ? v0 + (v1 - v0) * (profile[ring].x - profile.front().x) / length : v0;
    };
    for (size_t ring = 0; ring + 1 < profile.size(); ++ring)
        for (int i = 0; i < segments; ++i)
        {
            // The last u1 is 1 and not wrapped to 0, so the closing strip does not run the whole
            // picture backwards.
            const float u0 = float(i) / float(segments), u1 = float(i + 1) / float(segments);
            const glm::vec3 d0{std::cos(kTau * u0), std::sin(kTau * u0), 0};
            const glm::vec3 d1{std::cos(kTau * u1), std::sin(kTau * u1), 0};
            const glm::vec3 near = base + glm::vec3(0, 0, -profile[ring].x);
            const glm::vec3 far = base + glm::vec3(0, 0, -profile[ring + 1].x);
            const auto radius = [&](size_t r, float u)
            {
                // A whole number of lobes makes the wave meet itself at u = 0 and u = 1, which
                // closes the shell. The phase depends on the ring's index, so the two strips
                // sharing a ring compute the same radius and leave no gap. A radius of 2 with
                // lobeDepth 0.25 swings between 1.5 and 2.5.
                const float ripple = std::cos(float(lobes) * kTau * u + 0.7f * float(r));
                return profile[r].y * (1.0f + (lobes > 0 ? lobeDepth * ripple : 0.0f));
            };
            const glm::vec3 a = near + d0 * radius(ring, u0), b = near + d1 * radius(ring, u1);
            const glm::vec3 c = far + d1 * radius(ring + 1, u1), d = far + d0 * radius(ring + 1, u0);
            const glm::vec2 ua{u0, v(ring)}, ub{u1, v(ring)}, uc{u1, v(ring + 1)}, ud{u0, v(ring + 1)};
            // Every face points away from the axis, so the shell is wound one way throughout.
            if (glm::dot(LargerTurn(a, b, c, d), d0 + d1) < 0.0f)
                Quad(a, d, c, b, ua, ud, uc, ub);
            else
                Quad(a, b, c, d, ua, ub, uc, ud);
        }
}

void MeshBuilder::ConeUp(const glm::vec3& base, float radius, float height, int segments)
{
    const glm::vec3 tip = base + glm::vec3(0, height, 0);
    for (int i = 0; i < segments; ++i)
    {
        const float a0 = kTau * float(i) / float(segments);
        const float a1 = kTau * float(i + 1) / float(segments);
        const glm::vec3 r0 = base + glm::vec3(std::cos(a0) * radius, 0, std::sin(a0) * radius);
        const glm::vec3 r1 = base + glm::vec3(std::cos(a1) * radius, 0, std::sin(a1) * radius);
        // Outward is judged from the middle of the axis, as in ConeBackward, here with the tip
        // along +Y.
        TriangleToward(tip, r1, r0, (tip + r0 + r1) / 3.0f - (base + tip) * 0.5f);
        TriangleToward(base, r0, r1, {0, -1, 0});
    }
}

void MeshBuilder::RimX(const glm::vec3& centre, float radius, float hub, int points, float side)
{
    // On each side of the wheel: a hub disc and spokes out to the rim, a little proud of the tyre.
    for (int s = -1; s <= 1; s += 2)
    {
        const glm::vec3 c = centre + glm::vec3(float(s) * side, 0, 0);
        // Twice as many segments as spokes keeps the hub round enough when there are few spokes.
        const int hubSegments = points * 2;
        for (int i = 0; i < hubSegments; ++i)
        {
            const float a0 = kTau * float(i) / float(hubSegments);
            const float a1 = kTau * float(i + 1) / float(hubSegments);
            const glm::vec3 p0 = c + glm::vec3(0, std::cos(a0) * hub, std::sin(a0) * hub);
            const glm::vec3 p1 = c + glm::vec3(0, std::cos(a1) * hub, std::sin(a1) * hub);
            TriangleToward(c, p0, p1, {float(s), 0, 0});
        }
        for (int i = 0; i < points; ++i)
        {
            const float a = kTau * float(i) / float(points);
            // Half a spoke's angle at the rim, in radians; at the hub it is doubled to offset the
            // smaller radius. With the rim at twice the hub's radius, both ends come out about
            // 0.63 hub radii wide. Each spoke takes 0.64 radians of the hub, so from 10 spokes on
            // their inner ends overlap.
            const float spread = 0.16f;
            const glm::vec3 in0 =
                c + glm::vec3(0, std::cos(a - spread * 2.0f) * hub, std::sin(a - spread * 2.0f) * hub);
            const glm::vec3 in1 =
                c + glm::vec3(0, std::cos(a + spread * 2.0f) * hub, std::sin(a + spread * 2.0f) * hub);
            const glm::vec3 out0 =
                c + glm::vec3(0, std::cos(a - spread) * radius, std::sin(a - spread) * radius);
            const glm::vec3 out1 =
                c + glm::vec3(0, std::cos(a + spread) * radius, std::sin(a + spread) * radius);
            QuadToward(in0, out0, out1, in1, {float(s), 0, 0});
        }
    }
}

void MeshBuilder::DiscUp(const glm::vec3& centre, float radius, int segments)
{
    for (int i = 0; i < segments; ++i)
    {
        const float a0 = kTau * float(i) / float(segments);
        const float a1 = kTau * float(i + 1) / float(segments);
        const glm::vec3 p0 = centre + glm::vec3(std::cos(a0) * radius, 0, std::sin(a0) * radius);
        const glm::vec3 p1 = centre + glm::vec3(std::cos(a1) * radius, 0, std::sin(a1) * radius);
        // One-sided: only an upward face is added, with the centre first as the fan's common
        // corner.
        TriangleToward(centre, p1, p0, {0, 1, 0});
    }
}

void MeshBuilder::PanelZ(const glm::vec3& centre, float width, float height)
{
    const float w = width * 0.5f, h = height * 0.5f;
    const glm::vec3 a = centre + glm::vec3(-w, -h, 0), b = centre + glm::vec3(w, -h, 0);
    const glm::vec3 c = centre + glm::vec3(w, h, 0), d = centre + glm::vec3(-w, h, 0);
    // Both faces, each reading left to right from its own side; the +Z face is seen from behind
    // the panel, the -Z face from in front of it.
    QuadToward(b, a, d, c, {0, 0, 1});   // b gets u = 0: from behind, +X is on the left
    // Both corner orders here turn away from the direction asked for, so QuadToward reverses them;
    // the picture reads as intended because each coordinate travels with its corner.
    QuadToward(a, b, c, d, {0, 0, -1});
}

std::unique_ptr<Mesh> MeshBuilder::Make()
{
    auto mesh = std::make_unique<Mesh>();
    mesh->vertices = std::move(vertices);
    mesh->indices = std::move(indices);
    // A moved-from vector is valid but its contents are unspecified, so clearing is what
    // guarantees that Empty holds and the next mesh's indices start from 0. `uvUnit` and `origin`
    // keep their values for the next mesh.
    vertices.clear();
    indices.clear();
    return mesh;
}
}   // namespace Generated
