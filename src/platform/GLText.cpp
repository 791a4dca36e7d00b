/*
 * Turns coloured runs into measured lines, then keeps finished layouts and rendered images in maps
 * that age by frame. LayoutText works in two passes: LineBuilder collects tokens and decides the
 * breaks, then same-coloured neighbours are joined and measured again. In both caches Get stamps
 * an entry with the current frame number, and EndFrame drops stale entries before advancing that
 * number, so entries age only as EndFrame is called.
 */
#include "platform/GLText.h"

#include <algorithm>
#include <cmath>

uint32_t PackColor(const Color& color)
{
    const auto byte = [](float v)
    {
        // Clamping first keeps each channel within 0 to 255, so no bits spill into its neighbour
        // when shifted: (1, 0.5, 0, 1) packs to 0xFF8000FF.
        return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return byte(color.r) << 24 | byte(color.g) << 16 | byte(color.b) << 8 | byte(color.a);
}

// ---------------------------------------------------------------- layout

namespace
{
struct Piece
{
    std::string text;
    Color color;
    bool space = false;
};

struct LineBuilder
{
    // Starts with one empty line, so lines.back() is valid before the first Break.
    std::vector<std::vector<Piece>> lines{1};
    float x = 0.0f;

    void Break()
    {
        lines.emplace_back();
        x = 0.0f;
    }
    // Leaves x as it was, which is harmless only because the caller breaks the line next and that
    // resets x.
    void DropTrailingSpaces()
    {
        auto& line = lines.back();
        while (!line.empty() && line.back().space)
            line.pop_back();
    }
};

bool IsSpaceByte(char c)
{
    return c == ' ' || c == '\t';
}
}   // namespace

TextLayout LayoutText(const std::vector<TextRun>& runs, float wrapWidth, float lineHeight,
                      const std::function<float(const std::string&)>& measure)
{
    LineBuilder b;
    for (const TextRun& run : runs)
    {
        const std::string& s = run.text;
        size_t i = 0;
        while (i < s.size())
        {
            if (s[i] == '\n')
            {
                b.Break();
                ++i;
                continue;
            }
            // Carriage returns vanish, so "\r\n" breaks the line once.
            if (s[i] == '\r')
            {
                ++i;
                continue;
            }
            const bool space = IsSpaceByte(s[i]);
            size_t end = i;
            // A token is the longest stretch of only spaces or only non-spaces, and it also ends
            // with its run.
            while (end < s.size() && s[end] != '\n' && s[end] != '\r' && IsSpaceByte(s[end]) == space)
                ++end;
            std::string token = s.substr(i, end - i);
            if (space)
                std::replace(token.begin(), token.end(), '\t', ' ');
            i = end;
            const float width = measure(token);
            // Only words wrap; spaces may run past the edge. With wrapWidth 100 and x at 80, a
            // word 30 wide moves down (110 > 100), while one 20 wide still fits. Requiring x above
            // 0 stops an overlong first word from leaving an empty line above itself.
            if (!space && wrapWidth > 0.0f && b.x > 0.0f && b.x + width > wrapWidth)
            {
                b.DropTrailingSpaces();
                b.Break();
            }
            b.lines.back().push_back(Piece{std::move(token), run.color, space});
            b.x += width;
        }
    }

    TextLayout layout;
    layout.lineHeight = lineHeight;
    for (const auto& pieces : b.lines)
    {
        TextLine line;
        for (const Piece& p : pieces)
        {
            if (!line.segments.empty() && line.segments.back().color == p.color)
                line.segments.back().text += p.text;
            else
                line.segments.push_back(TextSegment{p.text, p.color, 0.0f, 0.0f});
        }
        for (TextSegment& seg : line.segments)
        {
            seg.x = line.width;
            // The joined text is measured afresh because its width need not equal the sum of its
            // pieces, for instance with kerning.
            seg.width = measure(seg.text);
            line.width += seg.width;
        }
        layout.lines.push_back(std::move(line));
    }
    // A text that ends in a newline has no empty line after it to show.
    if (layout.lines.size() > 1 && layout.lines.back().segments.empty())
        layout.lines.pop_back();
    // Text without any visible or blank content to keep ends with no lines and height 0: "\n"
    // loses its last line above and its remaining one here, whereas "a\n\n" keeps "a" and one
    // blank line.
    if (layout.lines.size() == 1 && layout.lines.back().segments.empty())
        layout.lines.clear();
    return layout;
}

glm::vec2 LineOrigin(const TextLayout& layout, size_t line, Text::Align alignment, const Rect& box)
{
    // Relies on Text::Align being numbered row by row, three to a row: value 5 gives column 2 and
    // row 1, the right end of the middle row.
    const int a = int(alignment);
    const int column = a % 3;   // left, centre, right
    const int row = a / 3;      // upper, middle, lower
    const float lineWidth = line < layout.lines.size() ? layout.lines[line].width : 0.0f;
    float x = box.x;
    if (column == 1)
        x = box.x + (box.width - lineWidth) * 0.5f;
    else if (column == 2)
        x = box.x + box.width - lineWidth;
    float y = box.y;
    if (row == 1)
        y = box.y + (box.height - layout.Height()) * 0.5f;
    else if (row == 2)
        y = box.y + box.height - layout.Height();
    // The vertical offset comes from the whole block's height, the horizontal one from this line
    // alone. Text larger than the box overhangs it, on both sides when centred.
    return {x, y + layout.lineHeight * float(line)};
}

// ---------------------------------------------------------------- caches

namespace
{
// The shifted seed makes the result depend on the order in which values are mixed in.
size_t Combine(size_t seed, size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}
}   // namespace

// Covers the same fields that the key's equality compares; equal keys must hash equally or
// look-ups would miss.
size_t TextKeyHash::operator()(const TextKey& key) const
{
    size_t h = std::hash<std::string>{}(key.text);
    h = Combine(h, std::hash<int>{}(key.pixelSize));
    return Combine(h, std::hash<uint32_t>{}(key.color));
}

size_t LayoutKeyHash::operator()(const LayoutKey& key) const
{
    size_t h = std::hash<std::string>{}(key.text);
    h = Combine(h, std::hash<bool>{}(key.richText));
    h = Combine(h, std::hash<uint32_t>{}(key.color));
    h = Combine(h, std::hash<int>{}(key.pixelSize));
    return Combine(h, std::hash<int>{}(key.wrapWidth));
}

TextImageCache::TextImageCache(RenderFunction render, ReleaseFunction release, long keepFrames)
    : render(std::move(render)), release(std::move(release)), keepFrames(keepFrames)
{
}

// The release function must still be usable when the cache is destroyed.
TextImageCache::~TextImageCache()
{
    Clear();
}

// The reference stays valid while other entries are added, but not once EndFrame or Clear removes
// this one. An image with texture 0 is cached like any other, so a failed render is not retried on
// each call.
const TextImage& TextImageCache::Get(const TextKey& key)
{
    auto it = entries.find(key);
    if (it == entries.end())
    {
        ++renders;
        it = entries.emplace(key, Entry{render(key), frame}).first;
    }
    it->second.lastUsed = frame;
    return it->second.image;
}

void TextImageCache::EndFrame()
{
    for (auto it = entries.begin(); it != entries.end();)
    {
        // With keepFrames 120, an image last used in frame 10 goes at the end of frame 130.
        if (frame - it->second.lastUsed >= keepFrames)
        {
            if (release)
                release(it->second.image);
            it = entries.erase(it);
        }
        else
            ++it;
    }
    ++frame;
}

// The frame and render counters carry on; only the entries go.
void TextImageCache::Clear()
{
    if (release)
        for (const auto& [key, entry] : entries)
            release(entry.image);
    entries.clear();
}

TextLayoutCache::TextLayoutCache(LayoutFunction layout, long keepFrames)
    : layout(std::move(layout)), keepFrames(keepFrames)
{
}

const TextLayout& TextLayoutCache::Get(const LayoutKey& key)
{
    auto it = entries.find(key);
    if (it == entries.end())
        it = entries.emplace(key, Entry{layout(key), frame}).first;
    it->second.lastUsed = frame;
    return it->second.layout;
}

void TextLayoutCache::EndFrame()
{
    // Layouts own their memory, so erasing suffices without a release callback.
    std::erase_if(entries, [this](const auto& e) { return frame - e.second.lastUsed >= keepFrames; });
    ++frame;
}
