#include "app/generated/Pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <random>

namespace Generated
{
namespace
{
using Rgba = Color;

constexpr float kPi = std::numbers::pi_v<float>;

Rgba Mix(const Rgba& a, const Rgba& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba Shade(const Rgba& c, float f)
{
    return {c.r * f, c.g * f, c.b * f, c.a};
}

// An RGBA8 picture drawn with a few filled shapes, top row first.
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

    // Any shape given by a signed distance (negative inside), with a one-pixel soft edge.
    void FillShape(float x0, float y0, float x1, float y1, const std::function<float(float, float)>& distance,
                   const Rgba& c)
    {
        // Only the part of the box on the canvas is visited (Put drops the rest anyway), so a box
        // of any size converts to int safely; a box that is not a number draws nothing.
        if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1))
            return;
        const auto onCanvas = [](float v, int size)
        {
            return std::clamp(v, -1.0f, float(size));
        };
        x0 = onCanvas(x0, width), x1 = onCanvas(x1, width), y0 = onCanvas(y0, height),
        y1 = onCanvas(y1, height);
        for (int y = int(std::floor(y0)) - 1; y <= int(std::ceil(y1)) + 1; ++y)
            for (int x = int(std::floor(x0)) - 1; x <= int(std::ceil(x1)) + 1; ++x)
            {
                const float d = distance(float(x) + 0.5f, float(y) + 0.5f);
                const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
                if (cover > 0.0f)
                    Put(x, y, {c.r, c.g, c.b, c.a * cover});
            }
    }

    void FillEllipse(float cx, float cy, float rx, float ry, const Rgba& c)
    {
        FillShape(
            cx - rx, cy - ry, cx + rx, cy + ry,
            [=](float x, float y)
            {
                const float dx = (x - cx) / rx, dy = (y - cy) / ry;
                return (std::sqrt(dx * dx + dy * dy) - 1.0f) * std::min(rx, ry);
            },
            c);
    }

    void FillCircle(float cx, float cy, float r, const Rgba& c) { FillEllipse(cx, cy, r, r, c); }

    void Ring(float cx, float cy, float inner, float outer, const Rgba& c)
    {
        FillShape(
            cx - outer, cy - outer, cx + outer, cy + outer,
            [=](float x, float y)
            {
                const float d = std::hypot(x - cx, y - cy);
                return std::max(d - outer, inner - d);
            },
            c);
    }

    // A band of a ring between two angles (radians, 0 = up, clockwise).
    void Arc(float cx, float cy, float inner, float outer, float from, float to, const Rgba& c)
    {
        FillShape(
            cx - outer, cy - outer, cx + outer, cy + outer,
            [=](float x, float y)
            {
                const float d = std::hypot(x - cx, y - cy);
                // Measured from the middle of the band, so a band may run through "down".
                const float half = (to - from) * 0.5f;
                const float a = std::remainder(std::atan2(x - cx, cy - y) - (from + half), 2.0f * kPi);
                const float edge = (half - std::abs(a)) * d;
                return std::max({d - outer, inner - d, -edge});
            },
            c);
    }

    // A thick line with round ends.
    void Line(float x0, float y0, float x1, float y1, float thickness, const Rgba& c)
    {
        const float r = thickness * 0.5f;
        FillShape(
            std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r, std::max(y0, y1) + r,
            [=](float x, float y)
            {
                const float dx = x1 - x0, dy = y1 - y0;
                const float t = std::clamp(
                    ((x - x0) * dx + (y - y0) * dy) / std::max(dx * dx + dy * dy, 1e-6f), 0.0f, 1.0f);
                return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) - r;
            },
            c);
    }

    void RoundRect(float x0, float y0, float x1, float y1, float radius, const Rgba& c)
    {
        FillShape(
            x0, y0, x1, y1,
            [=](float x, float y)
            {
                const float qx = std::abs(x - (x0 + x1) * 0.5f) - ((x1 - x0) * 0.5f - radius);
                const float qy = std::abs(y - (y0 + y1) * 0.5f) - ((y1 - y0) * 0.5f - radius);
                return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) -
                       radius;
            },
            c);
    }

    void Polygon(const std::vector<std::pair<float, float>>& points, const Rgba& c)
    {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const auto& [x, y] : points)
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        FillShape(
            x0, y0, x1, y1,
            [&](float x, float y)
            {
                // Distance to the outline, negative inside (even-odd rule).
                float d = 1e9f;
                bool inside = false;
                for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
                {
                    const auto [ax, ay] = points[j];
                    const auto [bx, by] = points[i];
                    const float dx = bx - ax, dy = by - ay;
                    const float t = std::clamp(
                        ((x - ax) * dx + (y - ay) * dy) / std::max(dx * dx + dy * dy, 1e-6f), 0.0f, 1.0f);
                    d = std::min(d, std::hypot(x - (ax + t * dx), y - (ay + t * dy)));
                    if ((ay > y) != (by > y) && x < ax + (y - ay) * dx / dy)
                        inside = !inside;
                }
                return inside ? -d : d;
            },
            c);
    }

    // Block letters of a small built-in face, `scale` pixels per dot, centred on (cx, cy).
    void Text(const std::string& text, float cx, float cy, int scale, const Rgba& c);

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
    std::vector<unsigned char> pixels;
};

// Five by seven dots a letter, top row first, the leftmost dot the highest bit.
const std::map<char, std::array<unsigned char, 7>>& Glyphs()
{
    static const std::map<char, std::array<unsigned char, 7>> glyphs = {
        {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
        {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
        {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
        {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
        {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
        {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
        {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
        {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
        {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
        {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
        {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}}, {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
        {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}}, {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
        {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
        {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}}, {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
        {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}}, {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
        {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}}, {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
        {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}}, {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
    };
    return glyphs;
}

void Canvas::Text(const std::string& text, float cx, float cy, int scale, const Rgba& c)
{
    const int advance = 6 * scale;
    const int total = int(text.size()) * advance - scale;
    const int left = int(std::lround(cx - float(total) * 0.5f));
    const int top = int(std::lround(cy - 3.5f * float(scale)));
    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto it = Glyphs().find(text[i]);
        if (it == Glyphs().end())
            continue;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (it->second[size_t(row)] & (0x10 >> col))
                    FillRect(left + int(i) * advance + col * scale, top + row * scale, scale, scale, c);
    }
}

// ---------------------------------------------------------------- avatars

// A character: the face, the hair and what each one wears.
struct Character
{
    Rgba tile, skin, hair, shirt, eyes;
    enum Hair
    {
        Short,
        Long,
        Afro,
        Helmet,
        Mohawk,
        Bun,
        Bald,
        Cap
    } style;
    bool glasses, sunglasses, beard, freckles;
};

const Character kCharacters[8] = {
    {{0.22f, 0.48f, 0.85f, 1},
     {0.98f, 0.82f, 0.68f, 1},
     {0.36f, 0.22f, 0.12f, 1},
     {0.95f, 0.50f, 0.10f, 1},
     {0.25f, 0.45f, 0.75f, 1},
     Character::Short,
     false,
     false,
     false,
     false},
    {{0.85f, 0.28f, 0.30f, 1},
     {0.90f, 0.70f, 0.55f, 1},
     {0.95f, 0.80f, 0.35f, 1},
     {0.15f, 0.60f, 0.35f, 1},
     {0.20f, 0.50f, 0.30f, 1},
     Character::Long,
     false,
     false,
     false,
     false},
    {{0.25f, 0.65f, 0.38f, 1},
     {0.45f, 0.29f, 0.18f, 1},
     {0.08f, 0.07f, 0.07f, 1},
     {0.98f, 0.80f, 0.15f, 1},
     {0.20f, 0.12f, 0.08f, 1},
     Character::Afro,
     false,
     false,
     true,
     false},
    {{0.95f, 0.62f, 0.18f, 1},
     {0.86f, 0.64f, 0.48f, 1},
     {0.90f, 0.92f, 0.95f, 1},
     {0.20f, 0.22f, 0.28f, 1},
     {0.30f, 0.20f, 0.10f, 1},
     Character::Helmet,
     false,
     false,
     false,
     false},
    {{0.52f, 0.32f, 0.75f, 1},
     {0.99f, 0.86f, 0.76f, 1},
     {0.92f, 0.15f, 0.20f, 1},
     {0.12f, 0.12f, 0.14f, 1},
     {0.10f, 0.10f, 0.10f, 1},
     Character::Mohawk,
     false,
     true,
     false,
     false},
    {{0.15f, 0.62f, 0.66f, 1},
     {0.66f, 0.46f, 0.32f, 1},
     {0.10f, 0.08f, 0.08f, 1},
     {0.96f, 0.96f, 0.96f, 1},
     {0.25f, 0.15f, 0.08f, 1},
     Character::Bun,
     true,
     false,
     false,
     false},
    {{0.42f, 0.44f, 0.50f, 1},
     {0.96f, 0.78f, 0.66f, 1},
     {0.72f, 0.72f, 0.75f, 1},
     {0.20f, 0.35f, 0.75f, 1},
     {0.30f, 0.40f, 0.55f, 1},
     Character::Bald,
     false,
     false,
     true,
     false},
    {{0.92f, 0.45f, 0.65f, 1},
     {0.93f, 0.74f, 0.58f, 1},
     {0.60f, 0.25f, 0.10f, 1},
     {0.55f, 0.85f, 0.95f, 1},
     {0.35f, 0.55f, 0.25f, 1},
     Character::Cap,
     false,
     false,
     false,
     true},
};

// One face painted back to front (the tile, hair that falls behind, shoulders and head, the hair
// on top, then the face), each layer a few lines read off its character; split into functions,
// the painting order would no longer show.
std::unique_ptr<Texture> Avatar(int index)
{
    const Character& k = kCharacters[index % 8];
    Canvas c(128, 128);
    // A tile that brightens towards the middle.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const float d = std::hypot(float(x) - 64.0f, float(y) - 50.0f) / 90.0f;
            c.Put(x, y, Mix(Shade(k.tile, 1.15f), Shade(k.tile, 0.7f), std::clamp(d, 0.0f, 1.0f)));
        }
    const Rgba dark = Shade(k.skin, 0.8f);
    const Rgba ink{0.08f, 0.07f, 0.08f, 1};

    // Hair that falls behind the head comes first.
    if (k.style == Character::Long)
        c.RoundRect(30, 30, 98, 112, 26, k.hair);
    if (k.style == Character::Afro)
        c.FillCircle(64, 48, 40, k.hair);
    if (k.style == Character::Bun)
        c.FillCircle(64, 16, 13, k.hair);

    // Shoulders, neck, ears and the head.
    c.RoundRect(14, 100, 114, 150, 30, k.shirt);
    c.FillEllipse(64, 104, 16, 6, Shade(k.shirt, 0.75f));
    c.RoundRect(54, 80, 74, 104, 6, dark);
    c.FillEllipse(36, 58, 6, 9, dark);
    c.FillEllipse(92, 58, 6, 9, dark);
    c.FillEllipse(64, 56, 27, 32, k.skin);

    switch (k.style)
    {
    case Character::Short:
        c.Polygon({{36, 50}, {38, 30}, {52, 22}, {74, 22}, {90, 30}, {92, 50}, {86, 38}, {62, 34}, {44, 38}},
                  k.hair);
        break;
    case Character::Long:
        c.Polygon({{37, 60}, {40, 30}, {60, 22}, {84, 28}, {92, 60}, {84, 42}, {64, 32}, {46, 44}}, k.hair);
        break;
    case Character::Afro:
        c.FillEllipse(64, 30, 30, 12, k.hair);
        break;
    case Character::Helmet:
        c.FillShape(
            30, 14, 98, 60,
            [](float x, float y) { return std::max(std::hypot(x - 64.0f, y - 52.0f) - 36.0f, y - 52.0f); },
            k.hair);
        c.FillRect(30, 46, 68, 8, {0.85f, 0.15f, 0.15f, 1});   // the stripe round the helmet
        c.FillRect(61, 17, 6, 30, {0.85f, 0.15f, 0.15f, 1});
        break;
    case Character::Mohawk:
        c.Polygon({{56, 34}, {58, 6}, {64, 2}, {70, 6}, {72, 34}}, k.hair);
        break;
    case Character::Bun:
        c.Polygon({{37, 54}, {42, 30}, {64, 24}, {86, 30}, {91, 54}, {80, 36}, {48, 36}}, k.hair);
        break;
    case Character::Bald:
        c.FillEllipse(56, 34, 8, 4, {1, 1, 1, 0.35f});   // the shine
        c.Polygon({{37, 58}, {38, 44}, {42, 48}, {42, 60}}, k.hair);
        c.Polygon({{91, 58}, {90, 44}, {86, 48}, {86, 60}}, k.hair);
        break;
    case Character::Cap:
        c.FillShape(34, 18, 94, 46,
                    [](float x, float y)
                    { return std::max(std::hypot(x - 64.0f, y - 44.0f) - 29.0f, y - 44.0f); },
                    {0.15f, 0.35f, 0.85f, 1});
        c.RoundRect(60, 38, 104, 46, 4, {0.10f, 0.25f, 0.70f, 1});   // the peak
        c.FillCircle(64, 17, 3, {0.95f, 0.95f, 0.95f, 1});
        break;
    }

    // Eyes and brows.
    for (float side : {-1.0f, 1.0f})
    {
        const float ex = 64.0f + side * 11.0f;
        c.FillEllipse(ex, 58, 6, 4.5f, {1, 1, 1, 1});
        c.FillCircle(ex + 0.5f, 58.5f, 3.0f, k.eyes);
        c.FillCircle(ex + 0.5f, 58.5f, 1.4f, ink);
        c.Line(ex - 6, 49 - (k.style == Character::Mohawk ? 2.0f : 0.0f), ex + 5, 48, 2.5f,
               k.style == Character::Helmet ? Rgba{0.3f, 0.2f, 0.1f, 1} : Shade(k.hair, 0.8f));
    }
    if (k.glasses)
        for (float side : {-1.0f, 1.0f})
            c.Ring(64.0f + side * 11.0f, 58, 7.0f, 9.0f, ink);
    if (k.glasses)
        c.Line(60, 57, 68, 57, 2, ink);
    if (k.sunglasses)
    {
        c.RoundRect(44, 52, 62, 64, 4, ink);
        c.RoundRect(66, 52, 84, 64, 4, ink);
        c.Line(60, 55, 68, 55, 3, ink);
    }
    // Nose, freckles, beard and mouth.
    c.Polygon({{64, 60}, {59, 72}, {66, 72}}, Shade(k.skin, 0.85f));
    if (k.freckles)
        for (float side : {-1.0f, 1.0f})
            for (int i = 0; i < 3; ++i)
                c.FillCircle(64.0f + side * (14.0f + float(i) * 3.0f), 68.0f + float(i % 2) * 2.0f, 1.1f,
                             {0.65f, 0.38f, 0.22f, 1});
    if (k.beard)
        c.FillShape(
            38, 62, 90, 92,
            [](float x, float y) {
                return std::max(std::hypot((x - 64.0f) / 26.0f, (y - 62.0f) / 28.0f) * 26.0f - 26.0f,
                                66.0f - y);
            },
            k.hair);
    c.Arc(64, 66, 10, 13, kPi * 0.62f, kPi * 1.38f, {0.55f, 0.12f, 0.15f, 1});
    return c.Make();
}

// ---------------------------------------------------------------- race display

// A side view of a car in its paint, for the progress bar.
std::unique_ptr<Texture> CarMarkerPicture(int paintIndex)
{
    Canvas c(96, 48);
    const Rgba paint = PaintColor(paintIndex);
    const Rgba outline = paintIndex == 5 ? Rgba{0.75f, 0.75f, 0.8f, 1} : Rgba{0.05f, 0.05f, 0.06f, 1};
    const std::vector<std::pair<float, float>> body = {{4, 34}, {4, 24},  {14, 20}, {32, 18}, {42, 8},
                                                       {64, 8}, {76, 18}, {90, 21}, {93, 28}, {92, 34}};
    c.Polygon(body, outline);
    std::vector<std::pair<float, float>> inner;
    for (const auto& [x, y] : body)
        inner.push_back({x + (x < 48 ? 1.5f : -1.5f), y + (y < 30 ? 1.5f : -1.5f)});
    c.Polygon(inner, paint);
    c.Polygon({{36, 19}, {45, 11}, {55, 11}, {55, 19}}, {0.55f, 0.75f, 0.92f, 1});
    c.Polygon({{58, 19}, {58, 11}, {63, 11}, {71, 19}}, {0.55f, 0.75f, 0.92f, 1});
    c.FillRect(86, 24, 5, 3, {1.0f, 0.95f, 0.7f, 1});
    c.FillRect(5, 24, 4, 3, {0.9f, 0.1f, 0.1f, 1});
    for (float x : {22.0f, 74.0f})
    {
        c.FillCircle(x, 35, 9, {0.05f, 0.05f, 0.05f, 1});
        c.FillCircle(x, 35, 4, {0.75f, 0.75f, 0.78f, 1});
    }
    return c.Make();
}

// The strip from start (left) to finish (right): asphalt, lane lines, a chequered end.
std::unique_ptr<Texture> RoadPicture()
{
    Canvas c(512, 32);
    c.Fill({0.20f, 0.20f, 0.23f, 1});
    c.FillRect(0, 0, 512, 3, {0.9f, 0.9f, 0.9f, 1});
    c.FillRect(0, 29, 512, 3, {0.9f, 0.9f, 0.9f, 1});
    for (int x = 16; x < 480; x += 32)
        c.FillRect(x, 15, 16, 2, {0.95f, 0.95f, 0.95f, 1});
    c.FillRect(6, 3, 5, 26, {0.2f, 0.85f, 0.3f, 1});
    for (int y = 3; y < 29; y += 4)
        for (int x = 484; x < 512; x += 4)
            c.FillRect(x, y, 4, 4, ((x / 4 + y / 4) % 2) ? Rgba{0.05f, 0.05f, 0.05f, 1} : Rgba{1, 1, 1, 1});
    return c.Make();
}

// A band of colour on a dial face, between two face angles (radians, 0 = up, clockwise).
struct DialArc
{
    float inner, outer, from, to;
    Rgba color;
};

// The round face every dial shares: a rim tinted by `accent` and a dark middle lit from below.
void DialBackground(Canvas& c, const Rgba& accent)
{
    const float cx = kDialCentre, cy = kDialCentre;
    c.FillCircle(cx, cy, 126, {0.02f, 0.02f, 0.03f, 0.95f});
    c.Ring(cx, cy, 114, 124, Mix(accent, {0.9f, 0.9f, 0.95f, 1}, 0.55f));
    c.Ring(cx, cy, 110, 114, Shade(accent, 0.6f));
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const float d = std::hypot(float(x) - cx, float(y) - cy - 30.0f);
            if (std::hypot(float(x) - cx, float(y) - cy) < 109.0f)
                c.Put(x, y,
                      Mix({0.16f, 0.17f, 0.2f, 1}, {0.05f, 0.05f, 0.07f, 1},
                          std::clamp(d / 120.0f, 0.0f, 1.0f)));
        }
}

constexpr Rgba kScaleColor{0.92f, 0.92f, 0.95f, 1};
// Where the plain dials centre their numbers.
constexpr float kDialNumberRadius = 68.0f;
// How far out a speedometer number's box may reach: short of the long ticks, which start at 86.
constexpr float kNumberBoxOuter = 80.0f;

// A tick of a scale at face angle `a` (radians, 0 = up, clockwise); a big one reaches further in.
void DialTick(Canvas& c, float a, bool big, const Rgba& color)
{
    const float r0 = big ? 86.0f : kTickBandInner, r1 = kTickBandOuter;
    c.Line(kDialCentre + std::sin(a) * r0, kDialCentre - std::cos(a) * r0, kDialCentre + std::sin(a) * r1,
           kDialCentre - std::cos(a) * r1, big ? 4.0f : 2.0f, color);
}

void DialNumber(Canvas& c, const std::string& number, float a)
{
    c.Text(number, kDialCentre + std::sin(a) * kDialNumberRadius,
           kDialCentre - std::cos(a) * kDialNumberRadius, 2, kScaleColor);
}

void DialHub(Canvas& c)
{
    c.FillCircle(kDialCentre, kDialCentre, 13, {0.55f, 0.56f, 0.6f, 1});
    c.FillCircle(kDialCentre, kDialCentre, 8, {0.15f, 0.15f, 0.17f, 1});
}

// A dial whose scale runs clockwise from face angle `from` to `to` (radians, 0 = up); `redFrom`
// (0 to 1 of the scale) starts the red part and its red ticks, `accent` tints the rim, and `arcs`
// are painted under the ticks.
std::unique_ptr<Texture> DialFace(float redFrom, const Rgba& accent, const std::vector<std::string>& numbers,
                                  float from, float to, const std::vector<DialArc>& arcs = {})
{
    Canvas c(256, 256);
    const float cx = kDialCentre, cy = kDialCentre;
    DialBackground(c, accent);
    if (redFrom < 1.0f)
    {
        // A scale may run either way round the face.
        const float redStart = from + (to - from) * redFrom;
        c.Arc(cx, cy, kShiftBandInner, kShiftBandOuter, std::min(redStart, to), std::max(redStart, to),
              {0.85f, 0.12f, 0.1f, 0.9f});
    }
    for (const DialArc& arc : arcs)
        c.Arc(cx, cy, arc.inner, arc.outer, arc.from, arc.to, arc.color);
    const int major = std::max(int(numbers.size()) - 1, 1);
    const int minor = major * 4;
    for (int i = 0; i <= minor; ++i)
    {
        const float t = float(i) / float(minor);
        const float a = from + (to - from) * t;
        const bool big = i % 4 == 0;
        DialTick(c, a, big, t >= redFrom ? Rgba{1.0f, 0.35f, 0.3f, 1} : kScaleColor);
        if (big && size_t(i / 4) < numbers.size())
            DialNumber(c, numbers[size_t(i / 4)], a);
    }
    DialHub(c);
    return c.Make();
}

// The plain dials sweep from 100 degrees left of straight up to 100 degrees right of it, as the
// race display turns their arrows.
constexpr float kSweep = 100.0f * kPi / 180.0f;

std::unique_ptr<Texture> DialFace(float redFrom, const Rgba& accent, const std::vector<std::string>& numbers)
{
    return DialFace(redFrom, accent, numbers, -kSweep, kSweep);
}

// The face angle under an arrow turned by `degrees` counter-clockwise.
float FaceAngle(float degrees)
{
    return -degrees * kPi / 180.0f;
}

// The arrow of a dial: its foot at the bottom of the picture, where the widget turns it.
std::unique_ptr<Texture> DialArrow()
{
    Canvas c(16, 128);
    c.Polygon({{8, 0}, {12.5f, 100}, {11, 128}, {5, 128}, {3.5f, 100}}, {0.98f, 0.32f, 0.12f, 1});
    c.Line(8, 6, 8, 96, 1.5f, {1.0f, 0.85f, 0.6f, 1});
    return c.Make();
}

// White, so a button's image colour tints it; a soft bevel keeps it round under any tint.
std::unique_ptr<Texture> RoundButton()
{
    Canvas c(128, 128);
    c.FillCircle(64, 64, 62, {0.62f, 0.62f, 0.62f, 1});
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            if (std::hypot(float(x) - 64.0f, float(y) - 64.0f) < 55.0f)
                c.Put(
                    x, y,
                    Mix({1, 1, 1, 1}, {0.8f, 0.8f, 0.8f, 1}, std::clamp(float(y - 20) / 100.0f, 0.0f, 1.0f)));
    c.Ring(64, 64, 54, 57, {1, 1, 1, 0.9f});
    return c.Make();
}

// The same look for oblong buttons: a rounded slab, white under the button's tint.
std::unique_ptr<Texture> RoundedButton()
{
    Canvas c(192, 128);
    c.RoundRect(2, 2, 190, 126, 30, {0.62f, 0.62f, 0.62f, 1});
    c.RoundRect(8, 8, 184, 120, 24, {1, 1, 1, 1});
    c.RoundRect(8, 64, 184, 120, 24, {0.86f, 0.86f, 0.86f, 0.6f});
    return c.Make();
}

// A white rounded border with nothing inside, laid over an avatar.
std::unique_ptr<Texture> AvatarFrame()
{
    Canvas c(128, 128);
    c.FillShape(0, 0, 128, 128,
                [](float x, float y)
                {
                    auto box = [&](float half, float radius)
                    {
                        const float qx = std::abs(x - 64.0f) - (half - radius),
                                    qy = std::abs(y - 64.0f) - (half - radius);
                        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) +
                               std::min(std::max(qx, qy), 0.0f) - radius;
                    };
                    return std::max(box(63.0f, 18.0f), -box(56.0f, 12.0f));
                },
                {1, 1, 1, 1});
    return c.Make();
}

// ---------------------------------------------------------------- textures of the 3D world

// Grey-level noise around a colour: the grain of asphalt, grass and gravel.
std::unique_ptr<Texture> Grain(const Rgba& base, float spread, unsigned seed, int size = 64,
                               float speckle = 0.0f)
{
    Canvas c(size, size);
    std::minstd_rand draw(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            float f = 1.0f + (unit(draw) - 0.5f) * spread;
            if (speckle > 0.0f && unit(draw) < speckle)
                f *= 1.5f;
            c.Put(x, y, Shade(base, f));
        }
    // A few soft blotches so the repeat is less plain.
    for (int i = 0; i < 6; ++i)
        c.FillCircle(unit(draw) * float(size), unit(draw) * float(size), 4.0f + unit(draw) * 8.0f,
                     Shade(base, 0.85f + unit(draw) * 0.3f));
    return c.Make();
}

std::unique_ptr<Texture> BarrierStripes()
{
    Canvas c(64, 16);
    c.FillRect(0, 0, 32, 16, {0.85f, 0.12f, 0.1f, 1});
    c.FillRect(32, 0, 32, 16, {0.95f, 0.95f, 0.93f, 1});
    return c.Make();
}

// Seats with people on them: heads and shirts in many colours.
std::unique_ptr<Texture> Crowd()
{
    Canvas c(64, 64);
    c.Fill({0.30f, 0.32f, 0.38f, 1});
    std::minstd_rand draw(5u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const Rgba skins[] = {{0.98f, 0.82f, 0.68f, 1}, {0.85f, 0.64f, 0.48f, 1}, {0.55f, 0.38f, 0.26f, 1}};
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 6; ++i)
        {
            const float x = float(i) * 10.7f + 5.0f + (unit(draw) - 0.5f) * 3.0f;
            const float y = float(row) * 16.0f + 9.0f;
            const Rgba shirt{0.2f + unit(draw) * 0.8f, 0.2f + unit(draw) * 0.8f, 0.2f + unit(draw) * 0.8f, 1};
            c.RoundRect(x - 4.0f, y, x + 4.0f, y + 7.0f, 2.0f, shirt);
            c.FillCircle(x, y - 2.5f, 2.8f, skins[int(unit(draw) * 2.99f)]);
        }
    return c.Make();
}

std::unique_ptr<Texture> Billboards()
{
    // Two boards side by side in one picture; the mesh shows each whole.
    Canvas c(256, 64);
    c.Fill({0.98f, 0.78f, 0.1f, 1});
    c.FillRect(0, 0, 256, 6, {0.1f, 0.1f, 0.12f, 1});
    c.FillRect(0, 58, 256, 6, {0.1f, 0.1f, 0.12f, 1});
    c.Polygon({{160, 6}, {256, 6}, {256, 58}, {140, 58}}, {0.1f, 0.35f, 0.85f, 1});
    c.Text("TURBO", 74, 32, 4, {0.1f, 0.1f, 0.12f, 1});
    c.Text("OIL", 206, 32, 4, {1, 1, 1, 1});
    return c.Make();
}

std::unique_ptr<Texture> FinishSign()
{
    Canvas c(256, 32);
    for (int y = 0; y < 32; y += 8)
        for (int x = 0; x < 256; x += 8)
            c.FillRect(x, y, 8, 8, ((x + y) / 8 % 2) ? Rgba{0.05f, 0.05f, 0.05f, 1} : Rgba{1, 1, 1, 1});
    c.FillRect(64, 2, 128, 28, {1, 1, 1, 1});
    c.FillRect(66, 4, 124, 24, {0.85f, 0.1f, 0.1f, 1});
    c.Text("FINISH", 128, 16, 3, {1, 1, 1, 1});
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

// A sky from the horizon (bottom row) to the top (top row), with stars when `stars` is set.
std::unique_ptr<Texture> Sky(const Rgba& horizon, const Rgba& middle, const Rgba& top, bool stars)
{
    Canvas c(256, 128);
    for (int y = 0; y < 128; ++y)
    {
        const float v = 1.0f - float(y) / 127.0f;   // 0 at the horizon
        const Rgba row = v < 0.25f ? Mix(horizon, middle, v / 0.25f) : Mix(middle, top, (v - 0.25f) / 0.75f);
        for (int x = 0; x < 256; ++x)
            c.Put(x, y, row);
    }
    if (stars)
    {
        std::minstd_rand draw(21u);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < 220; ++i)
        {
            const int x = int(unit(draw) * 256.0f), y = int(unit(draw) * unit(draw) * 110.0f);
            const float b = 0.4f + unit(draw) * 0.6f;
            c.Put(x, y, {b, b, b * 0.95f + 0.05f, 1});
        }
    }
    return c.Make();
}

// Dark walls with lit windows, for the night's city.
std::unique_ptr<Texture> Windows()
{
    Canvas c(64, 64);
    c.Fill({0.05f, 0.06f, 0.1f, 1});
    std::minstd_rand draw(9u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int y = 2; y < 64; y += 6)
        for (int x = 2; x < 64; x += 5)
            if (unit(draw) < 0.35f)
                c.FillRect(x, y, 3, 3,
                           Mix({1.0f, 0.85f, 0.45f, 1}, {0.7f, 0.85f, 1.0f, 1}, unit(draw) * 0.5f));
    return c.Make();
}

// White light fading out from the middle: the pool a lamp throws on the ground.
std::unique_ptr<Texture> Glow()
{
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const float d = std::hypot(float(x) - 31.5f, float(y) - 31.5f) / 32.0f;
            const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            c.Put(x, y, {1, 1, 1, a * a});
        }
    return c.Make();
}

// The exhaust flame's fade along its length: v = 0 at the pipe, solid, to v = 1 at the tip, gone.
std::unique_ptr<Texture> Flame()
{
    Canvas c(4, 64);
    for (int y = 0; y < 64; ++y)
    {
        const float v = 1.0f - float(y) / 63.0f;
        const float a = std::pow(std::clamp((1.0f - v) * 1.3f, 0.0f, 1.0f), 1.4f);
        for (int x = 0; x < 4; ++x)
            c.Put(x, y, {1, 1, 1, a});
    }
    return c.Make();
}

using Maker = std::function<std::unique_ptr<Texture>()>;

const std::map<std::string, Maker>& Makers()
{
    static const std::map<std::string, Maker> makers = []
    {
        std::map<std::string, Maker> m;
        const char* paints[] = {"red", "blue", "yellow", "green", "white", "black", "orange", "purple"};
        for (int i = 0; i < 8; ++i)
        {
            m["avatar_0" + std::to_string(i + 1)] = [i]
            {
                return Avatar(i);
            };
            m[std::string("car_marker_") + paints[i]] = [i]
            {
                return CarMarkerPicture(i);
            };
        }
        m["road_progress"] = RoadPicture;
        m["ui_dial_face"] = []
        {
            return DialFace(0.8f, {0.6f, 0.6f, 0.65f, 1}, {});
        };
        // The scale alone: the windows are marked once the race display's content is known.
        m["ui_dial_tacho"] = []
        {
            return TachometerFace({});
        };
        // No scale yet: it is drawn once the race display's speed range is known.
        m["ui_dial_speed"] = []
        {
            return SpeedometerFace({});
        };
        m["ui_dial_speed_mph"] = []
        {
            return SpeedometerFace({});
        };
        m["ui_dial_nitro"] = []
        {
            return DialFace(1.0f, {0.2f, 0.75f, 1.0f, 1}, {"E", "", "", "", "F"});
        };
        m["ui_dial_arrow"] = DialArrow;
        m["ui_round_button"] = RoundButton;
        m["ui_rounded_button"] = RoundedButton;
        m["ui_avatar_frame"] = AvatarFrame;
        m["tex_asphalt"] = []
        {
            return Grain({0.62f, 0.62f, 0.66f, 1}, 0.25f, 1u, 64, 0.03f);
        };
        m["tex_grass"] = []
        {
            return Grain({0.85f, 0.95f, 0.75f, 1}, 0.3f, 2u);
        };
        m["tex_gravel"] = []
        {
            return Grain({0.9f, 0.88f, 0.84f, 1}, 0.5f, 3u, 32);
        };
        m["tex_barrier"] = BarrierStripes;
        m["tex_crowd"] = Crowd;
        m["tex_billboards"] = Billboards;
        m["tex_finish_sign"] = FinishSign;
        m["finish_checker_picture"] = Checker;
        m["tex_sky_day"] = []
        {
            return Sky({0.82f, 0.90f, 0.98f, 1}, {0.50f, 0.70f, 0.95f, 1}, {0.20f, 0.42f, 0.85f, 1}, false);
        };
        m["tex_sky_dusk"] = []
        {
            return Sky({1.0f, 0.62f, 0.30f, 1}, {0.85f, 0.42f, 0.45f, 1}, {0.25f, 0.20f, 0.45f, 1}, false);
        };
        m["tex_sky_night"] = []
        {
            return Sky({0.10f, 0.14f, 0.26f, 1}, {0.04f, 0.06f, 0.15f, 1}, {0.01f, 0.01f, 0.05f, 1}, true);
        };
        m["tex_windows"] = Windows;
        m["tex_glow"] = Glow;
        m["tex_flame"] = Flame;
        return m;
    }();
    return makers;
}
}   // namespace

Color PaintColor(int index)
{
    static const Rgba colors[] = {
        {0.82f, 0.10f, 0.10f, 1}, {0.12f, 0.32f, 0.85f, 1}, {0.95f, 0.80f, 0.10f, 1},
        {0.12f, 0.62f, 0.25f, 1}, {0.92f, 0.92f, 0.90f, 1}, {0.10f, 0.10f, 0.12f, 1},
        {0.95f, 0.48f, 0.08f, 1}, {0.50f, 0.18f, 0.72f, 1},
    };
    return colors[index % std::size(colors)];
}

std::unique_ptr<Texture> TachometerFace(const TachometerMarks& marks)
{
    const glm::vec2 limits = marks.limits;
    const float span = limits.x - limits.y;
    // Share of the scale, 0 at rest and 1 at full revs, of an arrow angle.
    const auto share = [&](float degrees) { return span == 0.0f ? 0.0f : (degrees - limits.y) / span; };
    // Limits so far apart that their difference overflows are weighed end by end, as the arrow's
    // own arithmetic does, so the scale still has finite ends.
    const auto at = [&](float s)
    {
        return FaceAngle(std::isfinite(span) ? limits.y + span * s : limits.y * (1.0f - s) + limits.x * s);
    };

    std::vector<DialArc> arcs;
    float redFrom = 1.0f;
    // A window as the part of the scale it covers, in shares; false when it lies off the scale.
    const auto onScale = [&](glm::vec2 window, float& low, float& high)
    {
        low = std::max(std::min(share(window.x), share(window.y)), 0.0f);
        high = std::min(std::max(share(window.x), share(window.y)), 1.0f);
        return low <= high;
    };
    const auto addArc = [&](float low, float high, float inner, float outer, const Rgba& color)
    {
        const float a = at(low), b = at(high);
        // A window too narrow to see still gets a sliver the width of a tick.
        const float middle = (a + b) * 0.5f, half = std::max(std::abs(b - a) * 0.5f, 0.01f);
        arcs.push_back({inner, outer, middle - half, middle + half, color});
    };
    float low = 0.0f, high = 0.0f;
    if (marks.shiftWindow && onScale(*marks.shiftWindow, low, high))
    {
        addArc(low, high, kShiftBandInner, kShiftBandOuter, kShiftArcColor);
        // Revs past the window are too late for a perfect shift; a last hair before full revs is
        // not worth a mark.
        if (high < 0.995f)
            redFrom = high;
    }
    if (marks.startWindow && onScale(*marks.startWindow, low, high))
        addArc(low, high, kStartBandInner, kStartBandOuter, kStartArcColor);
    return DialFace(redFrom, {0.9f, 0.3f, 0.2f, 1}, {"0", "1", "2", "3", "4", "5", "6", "7", "8"}, at(0.0f),
                    at(1.0f), arcs);
}

std::unique_ptr<Texture> SpeedometerFace(const SpeedometerScale& scale)
{
    Canvas c(256, 256);
    DialBackground(c, {0.3f, 0.6f, 0.95f, 1});
    if (scale.arrowAngle && scale.tick > 0)
    {
        // Whole readings only, so that the long ticks and the numbers fall on exact multiples.
        const float firstTick = std::ceil(scale.lowest / float(scale.tick));
        const float lastTick = std::floor(scale.highest / float(scale.tick));
        // A range of more ticks than a face can show, or of readings past a million, is no scale a
        // designer meant: the face stays blank rather than count it out in int.
        constexpr float kMostTicks = 1000.0f, kHighestReading = 1e6f;
        const bool drawable = lastTick - firstTick <= kMostTicks &&
                              std::abs(firstTick) * float(scale.tick) <= kHighestReading &&
                              std::abs(lastTick) * float(scale.tick) <= kHighestReading;
        const int first = drawable ? int(firstTick) : 1;
        const int last = drawable ? int(lastTick) : 0;
        for (int i = first; i <= last; ++i)
        {
            const int reading = i * scale.tick;
            const float a = FaceAngle(scale.arrowAngle(float(reading)));
            const bool numbered = scale.number > 0 && reading % scale.number == 0;
            DialTick(c, a, numbered || (scale.longTick > 0 && reading % scale.longTick == 0), kScaleColor);
            if (numbered)
            {
                // Three digits are wide: each number is drawn as far out as keeps its box clear
                // of the long ticks, so the ones at the sides come further in. At two pixels a
                // dot a letter is 12 wide with its gap, and 14 high.
                const std::string number = std::to_string(reading);
                const float halfWidth = float(number.size() * 12 - 2) * 0.5f, halfHeight = 7.0f;
                const float r = kNumberBoxOuter -
                                (std::abs(std::sin(a)) * halfWidth + std::abs(std::cos(a)) * halfHeight);
                c.Text(number, kDialCentre + std::sin(a) * r, kDialCentre - std::cos(a) * r, 2, kScaleColor);
            }
        }
    }
    DialHub(c);
    return c.Make();
}

std::vector<std::string> PictureNames()
{
    std::vector<std::string> names;
    for (const auto& entry : Makers())
        names.push_back(entry.first);
    return names;
}

std::unique_ptr<Texture> MakePicture(const std::string& name)
{
    const auto it = Makers().find(name);
    return it == Makers().end() ? nullptr : it->second();
}
}   // namespace Generated
