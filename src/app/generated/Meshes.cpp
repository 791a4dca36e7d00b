#include "app/generated/Meshes.h"

#include "app/generated/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <random>
#include <string>

namespace Generated
{
namespace
{
constexpr float kTau = 2.0f * std::numbers::pi_v<float>;
constexpr float kHalf = kRoadPieceLength * 0.5f;

// ---------------------------------------------------------------- cars
//
// Every car part is built in the frame of the car's "Body" node, which sits 0.3 above the car's
// root and is the node that leans; so each part's node stays at the origin of that frame and the
// templates never have to repeat a measurement. Wheels are the exception: their meshes are centred
// on the axle, and the wheel nodes stand where the axles are.

struct CarShape
{
    std::vector<Station> shell;    // the painted body
    std::vector<Station> cabin;    // the glasshouse
    std::vector<Station> roof;     // a painted lid on the glasshouse
    float front;                   // z of the nose
    float rear;                    // z of the tail
    float lampY;                   // height of head and tail lamps
    float lampX;                   // their distance from the middle
    std::vector<float> exhaustX;   // the pipes
};

const CarShape& Shape(const std::string& kind)
{
    static const std::map<std::string, CarShape> shapes = {
        {"coupe",
         {{{2.15f, 0.16f, 0.40f, 0.80f, 0.74f},
           {2.02f, 0.10f, 0.52f, 0.88f, 0.84f},
           {1.00f, 0.10f, 0.62f, 0.90f, 0.86f},
           {-1.45f, 0.10f, 0.66f, 0.90f, 0.86f},
           {-2.00f, 0.12f, 0.64f, 0.88f, 0.84f},
           {-2.12f, 0.20f, 0.58f, 0.82f, 0.78f}},
          {{1.05f, 0.58f, 0.62f, 0.84f, 0.80f},
           {0.20f, 0.60f, 1.06f, 0.84f, 0.66f},
           {-0.70f, 0.62f, 1.06f, 0.85f, 0.66f},
           {-1.55f, 0.64f, 0.68f, 0.85f, 0.80f}},
          {{0.24f, 1.04f, 1.09f, 0.68f, 0.63f}, {-0.74f, 1.04f, 1.09f, 0.68f, 0.63f}},
          2.15f,
          -2.12f,
          0.40f,
          0.56f,
          {0.5f}}},
        {"muscle",
         {{{2.32f, 0.14f, 0.52f, 0.90f, 0.88f},
           {2.22f, 0.08f, 0.66f, 0.95f, 0.93f},
           {0.70f, 0.08f, 0.72f, 0.95f, 0.93f},
           {-1.70f, 0.08f, 0.74f, 0.95f, 0.93f},
           {-2.28f, 0.10f, 0.72f, 0.95f, 0.93f},
           {-2.34f, 0.16f, 0.66f, 0.92f, 0.90f}},
          {{0.62f, 0.68f, 0.72f, 0.88f, 0.84f},
           {-0.10f, 0.70f, 1.18f, 0.88f, 0.72f},
           {-1.00f, 0.72f, 1.18f, 0.88f, 0.72f},
           {-1.72f, 0.72f, 0.76f, 0.88f, 0.84f}},
          {{-0.08f, 1.16f, 1.22f, 0.74f, 0.70f}, {-1.02f, 1.16f, 1.22f, 0.74f, 0.70f}},
          2.32f,
          -2.34f,
          0.50f,
          0.62f,
          {-0.55f, 0.55f}}},
        {"wedge",
         {{{2.20f, 0.12f, 0.24f, 0.86f, 0.84f},
           {1.20f, 0.08f, 0.46f, 0.97f, 0.93f},
           {-1.20f, 0.08f, 0.60f, 0.97f, 0.93f},
           {-2.15f, 0.12f, 0.62f, 0.95f, 0.92f},
           {-2.22f, 0.20f, 0.58f, 0.90f, 0.88f}},
          {{1.00f, 0.42f, 0.48f, 0.90f, 0.86f},
           {0.10f, 0.50f, 0.90f, 0.90f, 0.64f},
           {-0.60f, 0.54f, 0.90f, 0.90f, 0.64f},
           {-1.50f, 0.58f, 0.62f, 0.90f, 0.86f}},
          {{0.08f, 0.88f, 0.93f, 0.66f, 0.62f}, {-0.62f, 0.88f, 0.93f, 0.66f, 0.62f}},
          2.20f,
          -2.22f,
          0.30f,
          0.62f,
          {-0.2f, 0.2f}}},
    };
    return shapes.at(kind);
}

std::unique_ptr<Mesh> Loft(const std::vector<Station>& stations)
{
    MeshBuilder b;
    b.Loft(stations);
    return b.Make();
}

// Bumpers, sills, grille and each shape's own extras, in the dark trim material.
std::unique_ptr<Mesh> CarTrim(const std::string& kind)
{
    const CarShape& s = Shape(kind);
    MeshBuilder b;
    const float width = s.shell[2].halfBottom * 2.0f;
    b.Box({0, 0.16f, s.front - 0.02f}, {width - 0.1f, 0.14f, 0.12f});   // front bumper
    b.Box({0, 0.18f, s.rear + 0.02f}, {width - 0.1f, 0.16f, 0.12f});    // rear bumper
    for (float side : {-1.0f, 1.0f})
        b.Box({side * (width * 0.5f + 0.01f), 0.14f, 0}, {0.05f, 0.1f, 2.0f});   // sills
    if (kind == "coupe")
        b.Box({0, 0.30f, s.front + 0.005f}, {0.7f, 0.1f, 0.04f});   // grille
    else if (kind == "muscle")
    {
        b.Box({0, 0.34f, s.front + 0.005f}, {1.1f, 0.18f, 0.04f});   // wide grille
        b.Box({0, 0.78f, 1.35f}, {0.55f, 0.1f, 0.9f});               // hood scoop
        b.Box({0, 0.80f, s.rear + 0.18f}, {1.7f, 0.06f, 0.26f});     // ducktail
    }
    else
    {
        b.Box({0, 1.02f, s.rear + 0.2f}, {1.9f, 0.05f, 0.38f});   // rear wing
        for (float side : {-1.0f, 1.0f})
            b.Box({side * 0.62f, 0.80f, s.rear + 0.22f}, {0.06f, 0.4f, 0.12f});
        for (float side : {-1.0f, 1.0f})
            b.Box({side * 0.95f, 0.98f, s.rear + 0.2f}, {0.04f, 0.2f, 0.42f});   // end plates
    }
    return b.Make();
}

std::unique_ptr<Mesh> CarLamps(const std::string& kind, bool front, float grow)
{
    const CarShape& s = Shape(kind);
    MeshBuilder b;
    const float z = front ? s.front - 0.01f : s.rear - 0.005f - grow;
    const float y = front ? s.lampY : s.lampY + 0.1f;
    for (float side : {-1.0f, 1.0f})
        b.Box({side * s.lampX, y, z}, {0.34f + grow, 0.09f + grow, 0.06f});
    return b.Make();
}

std::unique_ptr<Mesh> CarExhaust(const std::string& kind)
{
    const CarShape& s = Shape(kind);
    MeshBuilder b;
    for (float x : s.exhaustX)
        b.CylinderZ({x, 0.16f, s.rear - 0.05f}, 0.06f, 0.3f, 8);
    return b.Make();
}

// The nitro flame: out of each pipe's mouth a short round tongue that flares past the pipe and
// closes to a point, about a third of a metre long; the white-hot core is a smaller one inside it.
// Both wear the flame picture, solid at the pipe and fading out at the tip.
std::unique_ptr<Mesh> CarFlame(const std::string& kind, bool core)
{
    static const std::vector<glm::vec2> outer = {
        {0.00f, 0.055f}, {0.05f, 0.095f}, {0.12f, 0.090f}, {0.22f, 0.055f}, {0.34f, 0.0f}};
    static const std::vector<glm::vec2> inner = {
        {0.00f, 0.040f}, {0.04f, 0.058f}, {0.11f, 0.045f}, {0.20f, 0.0f}};
    const CarShape& s = Shape(kind);
    MeshBuilder b;
    // The pipe ends 0.2 behind the tail; the flame starts just inside it, so no gap shows. The
    // outer layer's rim is rippled into tongues, which is what reads as fire when seen end on.
    for (float x : s.exhaustX)
    {
        if (core)
            b.LatheBackward({x, 0.16f, s.rear - 0.19f}, inner, 10, 0.03f, 0.97f);
        else
            b.LatheBackward({x, 0.16f, s.rear - 0.19f}, outer, 15, 0.03f, 0.97f, 5, 0.3f);
    }
    return b.Make();
}

// ---------------------------------------------------------------- the strip

std::unique_ptr<Mesh> RoadMarkings()
{
    MeshBuilder b;
    for (int i = 0; i < 4; ++i)
        b.Box({0, 0.01f, -kHalf + 3.375f + 6.75f * float(i)}, {0.18f, 0.02f, 3.0f});
    for (float x : {-5.6f, 5.6f})
        b.Box({x, 0.01f, 0}, {0.18f, 0.02f, kRoadPieceLength});
    return b.Make();
}

// A barrier of the common sloped-face shape along the whole piece, with red and white stripes.
void Barrier(MeshBuilder& b, float x)
{
    b.origin = {x, 0, 0};
    b.Loft({{kHalf, 0.0f, 0.86f, 0.32f, 0.1f}, {-kHalf, 0.0f, 0.86f, 0.32f, 0.1f}});
    b.origin = glm::vec3(0.0f);
}

void LampPost(MeshBuilder& b, float x, float z)
{
    const float toward = x < 0 ? 1.0f : -1.0f;   // the arm reaches over the road
    b.Box({x, 3.6f, z}, {0.22f, 7.2f, 0.22f});
    b.Box({x + toward * 0.9f, 7.15f, z}, {1.9f, 0.14f, 0.14f});
    b.Box({x, 0.15f, z}, {0.5f, 0.3f, 0.5f});
}

std::unique_ptr<Mesh> LampPosts()
{
    MeshBuilder b;
    for (float z : {-kHalf * 0.5f, kHalf * 0.5f})
        for (float x : {-7.4f, 7.4f})
            LampPost(b, x, z);
    return b.Make();
}

std::unique_ptr<Mesh> LampHeads()
{
    MeshBuilder b;
    for (float z : {-kHalf * 0.5f, kHalf * 0.5f})
        for (float x : {-7.4f, 7.4f})
            b.Box({x + (x < 0 ? 1.7f : -1.7f), 7.0f, z}, {0.9f, 0.16f, 0.45f});
    return b.Make();
}

std::unique_ptr<Mesh> LampPools()
{
    MeshBuilder b;
    for (float z : {-kHalf * 0.5f, kHalf * 0.5f})
        for (float x : {-5.5f, 5.5f})
            b.QuadToward({x - 3.6f, 0.03f, z - 3.6f}, {x + 3.6f, 0.03f, z - 3.6f},
                         {x + 3.6f, 0.03f, z + 3.6f}, {x - 3.6f, 0.03f, z + 3.6f}, {0, 1, 0});
    return b.Make();
}

// Rising rows of seats; the crowd picture covers their tops and fronts.
std::unique_ptr<Mesh> GrandstandSeats()
{
    MeshBuilder b;
    b.uvUnit = 1.6f;
    for (int row = 0; row < 6; ++row)
        b.Box({9.0f + float(row) * 1.1f, 0.35f + float(row) * 0.5f, 0},
              {1.1f, 0.7f + float(row) * 1.0f, 22.0f});
    return b.Make();
}

std::unique_ptr<Mesh> GrandstandFrame()
{
    MeshBuilder b;
    b.Box({15.6f, 3.6f, 0}, {0.4f, 7.2f, 22.4f});   // back wall
    for (float z : {-10.8f, -3.6f, 3.6f, 10.8f})
        b.Box({8.7f, 3.3f, z}, {0.25f, 6.6f, 0.25f});   // front pillars
    b.Box({12.2f, 7.0f, 0}, {7.8f, 0.25f, 22.8f});      // roof
    for (float z : {-11.1f, 11.1f})
        b.Box({15.0f, 3.6f, z}, {1.2f, 7.2f, 0.3f});   // corner posts
    return b.Make();
}

// Billboards on legs along the far side, their faces turned to the road.
std::unique_ptr<Mesh> BoardFrames()
{
    MeshBuilder b;
    for (float z : {-6.75f, 6.75f})
    {
        b.Box({-9.6f, 2.2f, z}, {0.2f, 2.6f, 8.4f});
        for (float dz : {-3.0f, 3.0f})
            b.Box({-9.8f, 0.7f, z + dz}, {0.15f, 1.4f, 0.15f});
    }
    return b.Make();
}

std::unique_ptr<Mesh> BoardFaces()
{
    MeshBuilder b;
    for (float z : {-6.75f, 6.75f})
        b.QuadToward({-9.48f, 1.0f, z - 4.0f}, {-9.48f, 1.0f, z + 4.0f}, {-9.48f, 3.4f, z + 4.0f},
                     {-9.48f, 3.4f, z - 4.0f}, {1, 0, 0});
    return b.Make();
}

// Trees scattered beside the strip; the same draw every time, and no tree in the stands.
template<class Each>
void ForEachTree(int seed, Each each)
{
    std::minstd_rand draw(static_cast<unsigned>(seed));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 7; ++i)
    {
        const float side = i % 2 == 0 ? -1.0f : 1.0f;
        const float x = side * (18.0f + unit(draw) * 20.0f);
        const float z = -kHalf + (float(i) + unit(draw)) * kRoadPieceLength / 7.0f;
        const float size = 0.8f + unit(draw) * 0.6f;
        each(glm::vec3(x, 0.0f, z), size);
    }
}

std::unique_ptr<Mesh> TreeTrunks(int seed)
{
    MeshBuilder b;
    ForEachTree(seed,
                [&](const glm::vec3& at, float size) {
                    b.Box(at + glm::vec3(0, 1.0f * size, 0), {0.35f * size, 2.0f * size, 0.35f * size});
                });
    return b.Make();
}

std::unique_ptr<Mesh> TreeCrowns(int seed)
{
    MeshBuilder b;
    ForEachTree(seed,
                [&](const glm::vec3& at, float size)
                {
                    b.ConeUp(at + glm::vec3(0, 1.4f * size, 0), 1.8f * size, 3.2f * size, 7);
                    b.ConeUp(at + glm::vec3(0, 3.0f * size, 0), 1.3f * size, 2.6f * size, 7);
                });
    return b.Make();
}

// ---------------------------------------------------------------- finish and start

std::unique_ptr<Mesh> FinishArch()
{
    // Centred 2 units right of the node: the finish is laid out from the player's lane, and the
    // strip's middle is 2 to its right.
    MeshBuilder b;
    for (float x : {-4.9f, 8.9f})
    {
        b.Box({x, 3.1f, 0}, {0.6f, 6.2f, 0.6f});
        b.Box({x, 0.2f, 0}, {1.0f, 0.4f, 1.0f});
    }
    b.Box({2.0f, 6.3f, 0}, {14.4f, 0.3f, 0.5f});
    return b.Make();
}

std::unique_ptr<Mesh> FinishBanner()
{
    MeshBuilder b;
    b.PanelZ({2.0f, 5.45f, 0}, 13.2f, 1.4f);
    return b.Make();
}

std::unique_ptr<Mesh> StartTreeFrame()
{
    MeshBuilder b;
    b.Box({0, 0.8f, 0}, {0.12f, 1.6f, 0.12f});
    b.Box({0, 2.0f, 0}, {0.56f, 1.1f, 0.18f});
    b.Box({0, 0.05f, 0}, {0.6f, 0.1f, 0.6f});
    return b.Make();
}

// One row of the tower's lamps, a pair side by side; row 0 is the top. The top three rows are the
// amber counts, the bottom one the green; each row is a mesh of its own so that it lights alone.
constexpr int kStartTreeRows = 4;
std::unique_ptr<Mesh> StartTreeLampRow(int row)
{
    MeshBuilder b;
    for (float x : {-0.18f, 0.18f})
        b.Box({x * 0.78f, 2.4f - float(row) * 0.26f, -0.1f}, {0.13f, 0.13f, 0.04f});
    return b.Make();
}

// ---------------------------------------------------------------- sky and far scenery
//
// These hang under the camera so that they stay at the horizon however far the cars go; the node
// they hang from undoes the camera's own turn, so the horizon stays level.

constexpr float kSkyRadius = 600.0f;

std::unique_ptr<Mesh> SkyDome()
{
    // A sphere seen from inside; v runs from 0 at the horizon to 1 at the top, negative below it.
    MeshBuilder b;
    const int around = 24;
    const float rings[] = {-0.5f, -0.05f, 0.0f, 0.04f, 0.1f, 0.2f, 0.35f, 0.55f, 0.8f, 1.0f};
    for (int r = 0; r + 1 < int(std::size(rings)); ++r)
        for (int i = 0; i < around; ++i)
        {
            auto at = [&](int ring, int seg)
            {
                const float elevation = rings[ring] * std::numbers::pi_v<float> * 0.5f;
                const float azimuth = kTau * float(seg) / float(around);
                return glm::vec3(std::cos(elevation) * std::sin(azimuth), std::sin(elevation),
                                 std::cos(elevation) * std::cos(azimuth)) *
                       kSkyRadius;
            };
            auto uv = [&](int ring, int seg)
            {
                return glm::vec2(4.0f * float(seg) / float(around), std::clamp(rings[ring], 0.005f, 0.995f));
            };
            const glm::vec3 a = at(r, i), b2 = at(r, i + 1), c = at(r + 1, i + 1), d = at(r + 1, i);
            const glm::vec3 inward = -(a + b2 + c + d);
            glm::vec3 n = glm::cross(b2 - a, c - a);
            if (glm::length(n) < 1e-6f)
                n = glm::cross(c - a, d - a);
            if (glm::dot(n, inward) < 0.0f)
                b.Quad(a, d, c, b2, uv(r, i), uv(r + 1, i), uv(r + 1, i + 1), uv(r, i + 1));
            else
                b.Quad(a, b2, c, d, uv(r, i), uv(r, i + 1), uv(r + 1, i + 1), uv(r + 1, i));
        }
    return b.Make();
}

// A ring of low hills just inside the sky.
std::unique_ptr<Mesh> Hills()
{
    MeshBuilder b;
    std::minstd_rand draw(7u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const int count = 60;
    const float radius = kSkyRadius * 0.9f;
    std::vector<float> heights(count);
    for (float& h : heights)
        h = 14.0f + unit(draw) * 40.0f;
    for (int i = 0; i < count; ++i)
    {
        const float a0 = kTau * float(i) / float(count), a1 = kTau * float(i + 1) / float(count);
        const glm::vec3 p0(std::sin(a0) * radius, -10.0f, std::cos(a0) * radius);
        const glm::vec3 p1(std::sin(a1) * radius, -10.0f, std::cos(a1) * radius);
        const glm::vec3 peak0(p0.x, heights[size_t(i)], p0.z);
        const glm::vec3 peak1(p1.x, heights[size_t((i + 1) % count)], p1.z);
        b.QuadToward(p0, p1, peak1, peak0, -(p0 + p1));
    }
    return b.Make();
}

// Tall blocks on the horizon, lit windows on their fronts (the night's city).
std::unique_ptr<Mesh> Skyline()
{
    MeshBuilder b;
    b.uvUnit = 24.0f;
    std::minstd_rand draw(11u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float radius = kSkyRadius * 0.8f;
    for (int i = 0; i < 70; ++i)
    {
        const float a = kTau * (float(i) + unit(draw) * 0.5f) / 70.0f;
        const float h = 20.0f + unit(draw) * unit(draw) * 90.0f;
        const float w = 14.0f + unit(draw) * 16.0f;
        const glm::vec3 at(std::sin(a) * radius, h * 0.5f - 8.0f, std::cos(a) * radius);
        b.Box(at, {w, h, w});
    }
    return b.Make();
}

std::unique_ptr<Mesh> Sphere(float radius, int around, int rings)
{
    MeshBuilder b;
    for (int r = 0; r < rings; ++r)
        for (int i = 0; i < around; ++i)
        {
            auto at = [&](int ring, int seg)
            {
                if (ring == 0 || ring == rings)   // the poles, exactly, so their faces close up
                    return glm::vec3(0.0f, ring == 0 ? -radius : radius, 0.0f);
                const float elevation = std::numbers::pi_v<float> * (float(ring) / float(rings) - 0.5f);
                const float azimuth = kTau * float(seg) / float(around);
                return glm::vec3(std::cos(elevation) * std::sin(azimuth), std::sin(elevation),
                                 std::cos(elevation) * std::cos(azimuth)) *
                       radius;
            };
            const glm::vec3 a = at(r, i), b2 = at(r, i + 1), c = at(r + 1, i + 1), d = at(r + 1, i);
            b.QuadToward(a, b2, c, d, a + b2 + c + d);
        }
    return b.Make();
}

std::unique_ptr<Mesh> Box(const glm::vec3& size, const glm::vec3& centre = glm::vec3(0.0f),
                          float uvUnit = 0.0f)
{
    MeshBuilder b;
    b.uvUnit = uvUnit;
    b.Box(centre, size);
    return b.Make();
}

using Maker = std::function<std::unique_ptr<Mesh>()>;

// Every generated mesh by the name content files give it: one table, one row a mesh.
const std::map<std::string, Maker>& Makers()
{
    static const std::map<std::string, Maker> makers = []
    {
        std::map<std::string, Maker> m;
        for (const std::string kind : {"coupe", "muscle", "wedge"})
        {
            m["car_body_" + kind] = [kind]
            {
                return Loft(Shape(kind).shell);
            };
            m["car_cabin_" + kind] = [kind]
            {
                return Loft(Shape(kind).cabin);
            };
            m["car_roof_" + kind] = [kind]
            {
                return Loft(Shape(kind).roof);
            };
            m["car_trim_" + kind] = [kind]
            {
                return CarTrim(kind);
            };
            m["car_headlights_" + kind] = [kind]
            {
                return CarLamps(kind, true, 0.0f);
            };
            m["car_taillights_" + kind] = [kind]
            {
                return CarLamps(kind, false, 0.0f);
            };
            m["car_brake_lights_" + kind] = [kind]
            {
                return CarLamps(kind, false, 0.03f);
            };
            m["car_exhaust_" + kind] = [kind]
            {
                return CarExhaust(kind);
            };
            m["car_flame_" + kind] = [kind]
            {
                return CarFlame(kind, false);
            };
            m["car_flame_core_" + kind] = [kind]
            {
                return CarFlame(kind, true);
            };
        }
        m["car_wheel"] = []
        {
            MeshBuilder b;
            b.CylinderX({0, 0, 0}, kWheelRadius, 0.3f, 16);   // a multiple of 4: as tall as it is long
            return b.Make();
        };
        m["car_rim"] = []
        {
            MeshBuilder b;
            b.RimX({0, 0, 0}, kWheelRadius * 0.68f, 0.08f, 5, 0.155f);
            return b.Make();
        };
        // Kept for content that still names them: a plain bar and a plain flame.
        m["car_light_bar"] = []
        {
            return Box({1.4f, 0.08f, 0.05f});
        };
        m["car_exhaust_flame"] = []
        {
            MeshBuilder b;
            b.ConeBackward({0, 0, 0}, 0.11f, 0.9f, 8);
            return b.Make();
        };

        m["road_asphalt"] = []
        {
            return Box({12.0f, 0.2f, kRoadPieceLength}, {0, -0.1f, 0}, 6.0f);
        };
        m["road_markings"] = RoadMarkings;
        m["road_dashes"] = []
        {
            MeshBuilder b;
            for (int i = 0; i < 4; ++i)
                b.Box({0, 0.01f, -kHalf + 3.375f + 6.75f * float(i)}, {0.18f, 0.02f, 3.0f});
            return b.Make();
        };
        m["road_edge_line"] = []
        {
            return Box({0.18f, 0.02f, kRoadPieceLength}, {0, 0.01f, 0});
        };
        m["road_shoulders"] = []
        {
            MeshBuilder b;
            b.uvUnit = 3.0f;
            for (float x : {-6.6f, 6.6f})
                b.Box({x, -0.06f, 0}, {1.2f, 0.12f, kRoadPieceLength});
            return b.Make();
        };
        m["road_ground"] = []
        {
            return Box({80.0f, 0.1f, kRoadPieceLength}, {0, -0.2f, 0}, 8.0f);
        };
        m["road_barriers"] = []
        {
            MeshBuilder b;
            b.uvUnit = 3.0f;
            Barrier(b, -6.6f);
            Barrier(b, 6.6f);
            return b.Make();
        };
        m["road_barrier"] = []
        {
            MeshBuilder b;
            b.uvUnit = 3.0f;
            Barrier(b, 0.0f);
            return b.Make();
        };
        m["road_lamp_posts"] = LampPosts;
        m["road_lamp_heads"] = LampHeads;
        m["road_lamp_pools"] = LampPools;
        m["lamp_post"] = []
        {
            MeshBuilder b;
            LampPost(b, 0.0f, 0.0f);
            return b.Make();
        };
        m["lamp_head"] = []
        {
            return Box({0.9f, 0.16f, 0.45f});
        };
        m["grandstand"] = GrandstandSeats;
        m["grandstand_frame"] = GrandstandFrame;
        m["road_board_frames"] = BoardFrames;
        m["road_board_faces"] = BoardFaces;
        m["scenery_tree_trunks"] = []
        {
            return TreeTrunks(3);
        };
        m["scenery_tree_crowns"] = []
        {
            return TreeCrowns(3);
        };
        m["scenery_tree_trunks_b"] = []
        {
            return TreeTrunks(17);
        };
        m["scenery_tree_crowns_b"] = []
        {
            return TreeCrowns(17);
        };
        m["finish_arch"] = FinishArch;
        m["finish_banner"] = FinishBanner;
        m["finish_pole"] = []
        {
            return Box({0.6f, 6.2f, 0.6f}, {0, 3.1f, 0});
        };
        m["finish_line"] = []
        {
            return Box({12.0f, 0.03f, 1.0f}, {0, 0.015f, 0}, 2.0f);
        };
        m["start_tree_frame"] = StartTreeFrame;
        for (int row = 0; row < kStartTreeRows; ++row)
            m[row + 1 < kStartTreeRows ? "start_tree_amber_" + std::to_string(row + 1) : "start_tree_green"] =
                [row] { return StartTreeLampRow(row); };
        m["sky_dome"] = SkyDome;
        m["sky_hills"] = Hills;
        m["sky_skyline"] = Skyline;
        m["sky_sun"] = []
        {
            return Sphere(22.0f, 12, 6);
        };
        m["scenery_far_ground"] = []
        {
            return Box({3000.0f, 0.1f, 4000.0f}, {0, -0.7f, 1500.0f}, 8.0f);
        };
        return m;
    }();
    return makers;
}
}   // namespace

std::vector<std::string> MeshNames()
{
    std::vector<std::string> names;
    for (const auto& entry : Makers())
        names.push_back(entry.first);
    return names;
}

std::unique_ptr<Mesh> MakeMesh(const std::string& name)
{
    const auto& makers = Makers();
    const auto it = makers.find(name);
    return it == makers.end() ? nullptr : it->second();
}
}   // namespace Generated
