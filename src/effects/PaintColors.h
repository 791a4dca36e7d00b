#pragma once
// The nine body colours, in the order the opponent's random paint counts them (1 = Red ...
// 9 = Magenta). Yellow is a warm yellow, not full red and green.

#include "platform/Fields.h"

#include <array>
#include <optional>
#include <string_view>

enum class PaintColor
{
    Red,
    Green,
    White,
    Black,
    Gray,
    Yellow,
    Blue,
    Cyan,
    Magenta
};

struct PaintColorEntry
{
    PaintColor paint;
    const char* name;
    Color color;
};

inline constexpr std::array<PaintColorEntry, 9> kPaintColors{{
    {PaintColor::Red, "Red", {1.0f, 0.0f, 0.0f, 1.0f}},
    {PaintColor::Green, "Green", {0.0f, 1.0f, 0.0f, 1.0f}},
    {PaintColor::White, "White", {1.0f, 1.0f, 1.0f, 1.0f}},
    {PaintColor::Black, "Black", {0.0f, 0.0f, 0.0f, 1.0f}},
    {PaintColor::Gray, "Gray", {0.5f, 0.5f, 0.5f, 1.0f}},
    {PaintColor::Yellow, "Yellow", {1.0f, 0.92156863f, 0.015686275f, 1.0f}},
    {PaintColor::Blue, "Blue", {0.0f, 0.0f, 1.0f, 1.0f}},
    {PaintColor::Cyan, "Cyan", {0.0f, 1.0f, 1.0f, 1.0f}},
    {PaintColor::Magenta, "Magenta", {1.0f, 0.0f, 1.0f, 1.0f}},
}};

constexpr Color PaintColorValue(PaintColor paint)
{
    return kPaintColors[static_cast<size_t>(paint)].color;
}

// The colour's name as the table spells it ("Yellow"); the saved progress keeps a paint by it.
constexpr const char* PaintColorName(PaintColor paint)
{
    return kPaintColors[static_cast<size_t>(paint)].name;
}

// The colour a name of the table stands for, exactly as spelt there; none for any other text.
constexpr std::optional<PaintColor> PaintColorNamed(std::string_view name)
{
    for (const PaintColorEntry& entry : kPaintColors)
        if (name == entry.name)
            return entry.paint;
    return std::nullopt;
}
