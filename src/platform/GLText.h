#pragma once
// Text of the UI as the renderer draws it: labels laid out into lines of coloured segments, and the
// caches that keep both the layouts and the rasterised segment pictures from one frame to the next.
//
// Nothing here touches OpenGL or a font directly: measuring, rasterising and freeing come in as
// functions, so the layout rules and the caching can be checked without a window.

#include "platform/RichText.h"
#include "platform/UI.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// The 8-bit RGBA of a colour, red in the top byte.
uint32_t PackColor(const Color& color);

// ---------------------------------------------------------------- layout

struct TextSegment
{
    std::string text;
    Color color;
    float x = 0.0f;       // from the line's left end, pixels
    float width = 0.0f;   // as measured
};

struct TextLine
{
    std::vector<TextSegment> segments;   // empty for a blank line
    float width = 0.0f;
};

struct TextLayout
{
    std::vector<TextLine> lines;
    float lineHeight = 0.0f;
    float Height() const { return lineHeight * float(lines.size()); }
};

// Breaks the runs into lines: at every '\n', and before a word that would cross wrapWidth (pixels;
// 0 or less = no wrapping). A word longer than the whole width stays on a line of its own. Spaces at
// the place of a break are dropped. Neighbouring pieces of one colour on a line form one segment.
TextLayout LayoutText(const std::vector<TextRun>& runs, float wrapWidth, float lineHeight,
                      const std::function<float(const std::string&)>& measure);

// Top-left corner of a line, in the same units as `box`, for the label's alignment.
glm::vec2 LineOrigin(const TextLayout& layout, size_t line, Text::Align alignment, const Rect& box);

// ---------------------------------------------------------------- caches

// A rasterised piece of text is known by its characters, its pixel size and its colour.
struct TextKey
{
    std::string text;
    int pixelSize = 0;
    uint32_t color = 0;   // PackColor
    bool operator==(const TextKey&) const = default;
};

struct TextKeyHash
{
    size_t operator()(const TextKey& key) const;
};

struct TextImage
{
    unsigned int texture = 0;   // 0 = nothing to draw (blank text, or the font failed)
    int width = 0;
    int height = 0;
};

// Pictures of text segments. A miss renders once; a picture not asked for during `keepFrames`
// frames is released, so a clock that changes every second does not pile up textures.
class TextImageCache
{
public:
    using RenderFunction = std::function<TextImage(const TextKey&)>;
    using ReleaseFunction = std::function<void(const TextImage&)>;

    TextImageCache(RenderFunction render, ReleaseFunction release, long keepFrames = 120);
    ~TextImageCache();
    TextImageCache(const TextImageCache&) = delete;
    TextImageCache& operator=(const TextImageCache&) = delete;

    const TextImage& Get(const TextKey& key);
    // Ends a frame: releases what has not been used for keepFrames frames.
    void EndFrame();
    // Releases everything (before the font or the context goes away).
    void Clear();

    size_t Size() const { return entries.size(); }
    long RenderCount() const { return renders; }

private:
    struct Entry
    {
        TextImage image;
        long lastUsed = 0;
    };
    RenderFunction render;
    ReleaseFunction release;
    long keepFrames;
    long frame = 0;
    long renders = 0;
    std::unordered_map<TextKey, Entry, TextKeyHash> entries;
};

// Layouts of whole labels, known by everything that shapes them, so a label that does not change
// is neither parsed for tags nor measured again.
struct LayoutKey
{
    std::string text;
    bool richText = true;
    uint32_t color = 0;
    int pixelSize = 0;
    int wrapWidth = 0;   // whole pixels
    bool operator==(const LayoutKey&) const = default;
};

struct LayoutKeyHash
{
    size_t operator()(const LayoutKey& key) const;
};

class TextLayoutCache
{
public:
    using LayoutFunction = std::function<TextLayout(const LayoutKey&)>;
    explicit TextLayoutCache(LayoutFunction layout, long keepFrames = 120);

    const TextLayout& Get(const LayoutKey& key);
    void EndFrame();
    void Clear() { entries.clear(); }
    size_t Size() const { return entries.size(); }

private:
    struct Entry
    {
        TextLayout layout;
        long lastUsed = 0;
    };
    LayoutFunction layout;
    long keepFrames;
    long frame = 0;
    std::unordered_map<LayoutKey, Entry, LayoutKeyHash> entries;
};
