#include "app/GeneratedAssets.h"

#include "app/SoundGenerator.h"
#include "platform/Audio.h"
#include "platform/Render.h"
#include "platform/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>

namespace GeneratedAssets
{
std::string PaintMaterial(const std::string& paint)
{
    return "paint_" + paint;
}

std::string CarMarker(const std::string& paint)
{
    return "car_marker_" + paint;
}
}   // namespace GeneratedAssets

namespace
{
using Rgba = Color;

Rgba Mix(const Rgba& a, const Rgba& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// ---------------------------------------------------------------- pictures

// An RGBA8 picture drawn with a few filled shapes; enough for placeholders that must be told apart.
class Canvas
{
public:
    Canvas(int width, int height) : width(width), height(height), pixels(size_t(width) * height * 4, 0) {}

    void Put(int x, int y, const Rgba& c)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        unsigned char* p = &pixels[(size_t(y) * width + x) * 4];
        // Draws over what is there by the new colour's alpha, so soft edges blend.
        const float a = std::clamp(c.a, 0.0f, 1.0f);
        const float channels[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<unsigned char>(
                std::lround(p[i] * (1.0f - a) + std::clamp(channels[i], 0.0f, 1.0f) * 255.0f * a));
        p[3] = static_cast<unsigned char>(std::min(255l, std::lround(p[3] + (255 - p[3]) * a)));
    }

    void Fill(const Rgba& c) { FillRect(0, 0, width, height, c); }

    void FillRect(int x0, int y0, int w, int h, const Rgba& c)
    {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                Put(x, y, c);
    }

    // A disc with a one-pixel soft edge.
    void FillCircle(float cx, float cy, float radius, const Rgba& c)
    {
        Shade(cx, cy, radius + 1.0f,
              [&](float d, Rgba& out)
              {
                  out = c;
                  out.a *= std::clamp(radius + 0.5f - d, 0.0f, 1.0f);
              });
    }

    void Ring(float cx, float cy, float inner, float outer, const Rgba& c)
    {
        Shade(cx, cy, outer + 1.0f,
              [&](float d, Rgba& out)
              {
                  out = c;
                  out.a *= std::clamp(std::min(outer + 0.5f - d, d - inner + 0.5f), 0.0f, 1.0f);
              });
    }

    std::unique_ptr<Texture> Make() const
    {
        auto texture = std::make_unique<Texture>();
        texture->width = width;
        texture->height = height;
        texture->pixels = pixels;
        return texture;
    }

    const int width;
    const int height;

private:
    void Shade(float cx, float cy, float reach, const std::function<void(float, Rgba&)>& shade)
    {
        for (int y = int(cy - reach); y <= int(cy + reach); ++y)
            for (int x = int(cx - reach); x <= int(cx + reach); ++x)
            {
                const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                Rgba c;
                shade(d, c);
                if (c.a > 0.0f)
                    Put(x, y, c);
            }
    }

    std::vector<unsigned char> pixels;
};

Rgba PaintColor(int index)
{
    static const Rgba colors[] = {
        {0.82f, 0.10f, 0.10f, 1}, {0.12f, 0.32f, 0.85f, 1}, {0.95f, 0.80f, 0.10f, 1},
        {0.12f, 0.62f, 0.25f, 1}, {0.92f, 0.92f, 0.90f, 1}, {0.10f, 0.10f, 0.12f, 1},
        {0.95f, 0.48f, 0.08f, 1}, {0.50f, 0.18f, 0.72f, 1},
    };
    return colors[index % std::size(colors)];
}

// A face on a coloured tile; the eight differ in tile colour, skin, hair and mouth.
std::unique_ptr<Texture> Avatar(int index)
{
    static const Rgba tiles[] = {{0.20f, 0.45f, 0.80f, 1}, {0.80f, 0.25f, 0.25f, 1}, {0.25f, 0.65f, 0.35f, 1},
                                 {0.85f, 0.60f, 0.15f, 1}, {0.50f, 0.30f, 0.70f, 1}, {0.15f, 0.60f, 0.65f, 1},
                                 {0.35f, 0.35f, 0.40f, 1}, {0.85f, 0.40f, 0.60f, 1}};
    static const Rgba skins[] = {{0.98f, 0.84f, 0.70f, 1},
                                 {0.87f, 0.67f, 0.50f, 1},
                                 {0.66f, 0.46f, 0.32f, 1},
                                 {0.45f, 0.30f, 0.20f, 1}};
    static const Rgba hairs[] = {{0.15f, 0.10f, 0.05f, 1},
                                 {0.85f, 0.70f, 0.30f, 1},
                                 {0.55f, 0.20f, 0.08f, 1},
                                 {0.10f, 0.10f, 0.10f, 1},
                                 {0.75f, 0.75f, 0.78f, 1}};
    Canvas c(64, 64);
    c.Fill(tiles[index % 8]);
    const Rgba skin = skins[index % 4];
    const Rgba hair = hairs[(index * 3 + 1) % 5];
    c.FillCircle(32, 36, 19, skin);
    // Hair: a cap for even faces, a band with side locks for odd ones.
    if (index % 2 == 0)
        c.FillRect(13, 14, 38, 10, hair);
    else
    {
        c.FillRect(15, 16, 34, 6, hair);
        c.FillRect(12, 18, 5, 18, hair);
        c.FillRect(47, 18, 5, 18, hair);
    }
    const Rgba eye{0.08f, 0.08f, 0.10f, 1};
    c.FillCircle(25, 34, 2.5f, eye);
    c.FillCircle(39, 34, 2.5f, eye);
    // Mouth width grows with the index, so even two faces of the same skin differ.
    const int mouth = 6 + (index % 4) * 3;
    c.FillRect(32 - mouth / 2, 45, mouth, 2 + index / 4, {0.55f, 0.12f, 0.15f, 1});
    return c.Make();
}

// A side view of a car in its paint on a clear background, for the progress bar.
std::unique_ptr<Texture> CarMarkerPicture(int paintIndex)
{
    Canvas c(64, 32);
    const Rgba paint = PaintColor(paintIndex);
    const Rgba outline = paintIndex == 5 ? Rgba{0.6f, 0.6f, 0.65f, 1} : Rgba{0.05f, 0.05f, 0.05f, 1};
    c.FillRect(3, 13, 58, 10, outline);
    c.FillRect(4, 14, 56, 8, paint);
    c.FillRect(18, 6, 26, 8, outline);
    c.FillRect(19, 7, 24, 7, Mix(paint, {0.6f, 0.8f, 0.95f, 1}, 0.6f));
    c.FillCircle(16, 24, 6, {0.05f, 0.05f, 0.05f, 1});
    c.FillCircle(48, 24, 6, {0.05f, 0.05f, 0.05f, 1});
    c.FillCircle(16, 24, 2.5f, {0.7f, 0.7f, 0.7f, 1});
    c.FillCircle(48, 24, 2.5f, {0.7f, 0.7f, 0.7f, 1});
    return c.Make();
}

// The strip from start (left) to finish (right): asphalt, a broken centre line, a chequered end.
std::unique_ptr<Texture> RoadPicture()
{
    Canvas c(512, 32);
    c.Fill({0.22f, 0.22f, 0.24f, 1});
    c.FillRect(0, 0, 512, 2, {0.9f, 0.9f, 0.9f, 1});
    c.FillRect(0, 30, 512, 2, {0.9f, 0.9f, 0.9f, 1});
    for (int x = 12; x < 480; x += 32)
        c.FillRect(x, 15, 16, 2, {0.95f, 0.85f, 0.2f, 1});
    c.FillRect(4, 2, 4, 28, {0.2f, 0.8f, 0.3f, 1});
    for (int y = 2; y < 30; y += 4)
        for (int x = 488; x < 512; x += 4)
            c.FillRect(x, y, 4, 4, ((x / 4 + y / 4) % 2) ? Rgba{0.05f, 0.05f, 0.05f, 1} : Rgba{1, 1, 1, 1});
    return c.Make();
}

std::unique_ptr<Texture> DialFace()
{
    Canvas c(128, 128);
    c.FillCircle(64, 64, 62, {0.08f, 0.09f, 0.11f, 0.92f});
    c.Ring(64, 64, 56, 61, {0.85f, 0.85f, 0.9f, 1});
    // Ticks around the lower three quarters, where the arrows sweep.
    for (int i = 0; i <= 10; ++i)
    {
        const float a = float(std::numbers::pi) * (0.75f + 1.5f * float(i) / 10.0f);
        for (float r = 46; r < 54; r += 0.5f)
            c.Put(int(64 + std::cos(a) * r), int(64 + std::sin(a) * r),
                  i >= 8 ? Rgba{0.9f, 0.2f, 0.2f, 1} : Rgba{0.9f, 0.9f, 0.9f, 1});
    }
    return c.Make();
}

std::unique_ptr<Texture> DialArrow()
{
    Canvas c(8, 64);
    c.FillRect(2, 4, 4, 60, {0.95f, 0.25f, 0.15f, 1});
    c.FillRect(3, 0, 2, 4, {0.95f, 0.25f, 0.15f, 1});
    return c.Make();
}

// White, so a button's image colour tints it.
std::unique_ptr<Texture> RoundButton()
{
    Canvas c(128, 128);
    c.FillCircle(64, 64, 62, {1, 1, 1, 1});
    c.Ring(64, 64, 54, 60, {0.75f, 0.75f, 0.75f, 1});
    return c.Make();
}

std::unique_ptr<Texture> Checker()
{
    Canvas c(64, 64);
    for (int y = 0; y < 64; y += 8)
        for (int x = 0; x < 64; x += 8)
            c.FillRect(x, y, 8, 8, ((x + y) / 8 % 2) ? Rgba{0.05f, 0.05f, 0.05f, 1} : Rgba{1, 1, 1, 1});
    return c.Make();
}

// ---------------------------------------------------------------- meshes

class MeshBuilder
{
public:
    void Box(const glm::vec3& centre, const glm::vec3& size)
    {
        const glm::vec3 h = size * 0.5f;
        // Each face: normal, then two axes spanning it.
        const glm::vec3 faces[6][3] = {
            {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
            {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
            {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        };
        for (const auto& f : faces)
        {
            const glm::vec3 n = f[0], u = f[1], v = f[2];
            const glm::vec3 middle = centre + n * h;
            const glm::vec3 du = u * h, dv = v * h;
            Quad(middle - du - dv, middle + du - dv, middle + du + dv, middle - du + dv, n);
        }
    }

    // A cylinder whose axis is X, closed at both ends.
    void CylinderX(const glm::vec3& centre, float radius, float width, int segments)
    {
        const float half = width * 0.5f;
        for (int i = 0; i < segments; ++i)
        {
            const float a0 = 2.0f * float(std::numbers::pi) * float(i) / float(segments);
            const float a1 = 2.0f * float(std::numbers::pi) * float(i + 1) / float(segments);
            const glm::vec3 r0{0, std::cos(a0), std::sin(a0)}, r1{0, std::cos(a1), std::sin(a1)};
            const glm::vec3 left{-half, 0, 0}, right{half, 0, 0};
            Quad(centre + left + r0 * radius, centre + right + r0 * radius, centre + right + r1 * radius,
                 centre + left + r1 * radius, glm::normalize(r0 + r1));
            Triangle(centre + right, centre + right + r1 * radius, centre + right + r0 * radius, {1, 0, 0});
            Triangle(centre + left, centre + left + r0 * radius, centre + left + r1 * radius, {-1, 0, 0});
        }
    }

    std::unique_ptr<Mesh> Make()
    {
        auto mesh = std::make_unique<Mesh>();
        mesh->vertices = std::move(vertices);
        mesh->indices = std::move(indices);
        return mesh;
    }

private:
    void Quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
              const glm::vec3& n)
    {
        const auto base = static_cast<unsigned int>(vertices.size());
        vertices.push_back({a, n, {0, 0}});
        vertices.push_back({b, n, {1, 0}});
        vertices.push_back({c, n, {1, 1}});
        vertices.push_back({d, n, {0, 1}});
        for (unsigned int i : {0u, 1u, 2u, 0u, 2u, 3u})
            indices.push_back(base + i);
    }

    void Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& n)
    {
        const auto base = static_cast<unsigned int>(vertices.size());
        vertices.push_back({a, n, {0.5f, 0.5f}});
        vertices.push_back({b, n, {1, 0}});
        vertices.push_back({c, n, {0, 1}});
        for (unsigned int i : {0u, 1u, 2u})
            indices.push_back(base + i);
    }

    std::vector<Mesh::Vertex> vertices;
    std::vector<unsigned int> indices;
};

std::unique_ptr<Mesh> BoxMesh(const glm::vec3& size, const glm::vec3& centre = glm::vec3(0.0f))
{
    MeshBuilder b;
    b.Box(centre, size);
    return b.Make();
}

std::unique_ptr<Mesh> MakeMesh(const std::string& name)
{
    MeshBuilder b;
    if (name == "car_body_coupe")
        return BoxMesh({1.8f, 0.5f, 4.2f});
    if (name == "car_body_muscle")
        return BoxMesh({1.9f, 0.6f, 4.6f});
    if (name == "car_body_wedge")
        return BoxMesh({1.95f, 0.42f, 4.4f});
    if (name == "car_cabin_coupe")
        return BoxMesh({1.5f, 0.45f, 2.0f});
    if (name == "car_cabin_muscle")
        return BoxMesh({1.55f, 0.45f, 2.2f});
    if (name == "car_cabin_wedge")
        return BoxMesh({1.4f, 0.34f, 1.6f});
    if (name == "car_wheel")
    {
        b.CylinderX({0, 0, 0}, 0.34f, 0.28f, 16);
        return b.Make();
    }
    if (name == "car_light_bar")
        return BoxMesh({1.4f, 0.08f, 0.05f});
    if (name == "car_exhaust_flame")
        return BoxMesh({0.22f, 0.22f, 0.8f}, {0, 0, -0.4f});
    if (name == "road_asphalt")
        return BoxMesh({12.0f, 0.2f, 27.0f}, {0, -0.1f, 0});
    if (name == "road_dashes")
    {
        for (int i = 0; i < 4; ++i)
            b.Box({0, 0.01f, -10.125f + 6.75f * float(i)}, {0.2f, 0.02f, 3.0f});
        return b.Make();
    }
    if (name == "road_edge_line")
        return BoxMesh({0.15f, 0.02f, 27.0f}, {0, 0.01f, 0});
    if (name == "road_ground")
        return BoxMesh({80.0f, 0.1f, 27.0f}, {0, -0.25f, 0});
    if (name == "road_barrier")
        return BoxMesh({0.3f, 0.8f, 27.0f}, {0, 0.4f, 0});
    if (name == "lamp_post")
        return BoxMesh({0.2f, 6.0f, 0.2f}, {0, 3.0f, 0});
    if (name == "lamp_head")
        return BoxMesh({1.2f, 0.2f, 0.4f});
    if (name == "grandstand")
    {
        for (int step = 0; step < 4; ++step)
            b.Box({float(step) * 1.2f, 0.5f + float(step) * 0.8f, 0},
                  {1.2f, 1.0f + float(step) * 1.6f, 20.0f});
        return b.Make();
    }
    if (name == "finish_pole")
        return BoxMesh({0.25f, 5.0f, 0.25f}, {0, 2.5f, 0});
    if (name == "finish_banner")
        return BoxMesh({13.0f, 1.2f, 0.1f});
    if (name == "finish_line")
        return BoxMesh({12.0f, 0.03f, 1.0f}, {0, 0.015f, 0});
    return BoxMesh({1, 1, 1});
}

std::unique_ptr<Material> MakeMaterial(const Rgba& color)
{
    auto material = std::make_unique<Material>();
    material->color = color;
    return material;
}

// ---------------------------------------------------------------- registering

template<class T>
void AddOnce(const std::string& name, const std::function<std::unique_ptr<T>()>& make)
{
    if (!TheResources().Find<Asset>(name))
        TheResources().Add<T>(name, make());
}

Rgba MaterialColor(const std::string& name)
{
    if (name == "glass")
        return {0.10f, 0.13f, 0.17f, 1};
    if (name == "tyre")
        return {0.07f, 0.07f, 0.07f, 1};
    if (name == "brake_light")
        return {1.0f, 0.05f, 0.05f, 1};
    if (name == "nitro_flame")
        return {0.35f, 0.65f, 1.0f, 1};
    if (name == "asphalt")
        return {0.20f, 0.20f, 0.22f, 1};
    if (name == "road_marking")
        return {0.95f, 0.95f, 0.92f, 1};
    if (name == "grass")
        return {0.26f, 0.48f, 0.20f, 1};
    if (name == "concrete")
        return {0.62f, 0.62f, 0.60f, 1};
    if (name == "lamp")
        return {1.0f, 0.93f, 0.70f, 1};
    if (name == "stand")
        return {0.38f, 0.30f, 0.50f, 1};
    if (name == "pole_metal")
        return {0.72f, 0.74f, 0.78f, 1};
    return {1, 1, 1, 1};   // finish_checker: white under its chequered picture
}
}   // namespace

void GeneratedAssets::Register()
{
    for (int i = 0; i < int(std::size(kAvatars)); ++i)
        AddOnce<Texture>(kAvatars[i], [i] { return Avatar(i); });
    for (int i = 0; i < int(std::size(kPaints)); ++i)
    {
        AddOnce<Texture>(CarMarker(kPaints[i]), [i] { return CarMarkerPicture(i); });
        AddOnce<Material>(PaintMaterial(kPaints[i]), [i] { return MakeMaterial(PaintColor(i)); });
    }
    AddOnce<Texture>(kRoadPicture, RoadPicture);
    AddOnce<Texture>(kDialFace, DialFace);
    AddOnce<Texture>(kDialArrow, DialArrow);
    AddOnce<Texture>(kRoundButton, RoundButton);

    // The sounds come from the sound generator under the same names, made once.
    if (!TheResources().Find<AudioClip>(kEngineClip))
        GenerateSounds(TheResources());

    for (const char* name : kMeshes)
        AddOnce<Mesh>(name, [name] { return MakeMesh(name); });
    for (const char* name : kMaterials)
        AddOnce<Material>(name, [name] { return MakeMaterial(MaterialColor(name)); });
    if (Material* checker = TheResources().Find<Material>("finish_checker");
        checker && !checker->HasProperty("_MainTex"))
    {
        AddOnce<Texture>("finish_checker_picture", Checker);
        checker->SetTexture("_MainTex", TheResources().Find<Texture>("finish_checker_picture"));
    }
}
