/*
 * Splits label text into coloured runs by walking it once, byte by byte. At each '<' the walk asks
 * the tag reader whether a tag starts there: a tag is skipped whole and may change a stack of open
 * colours, while a byte outside tags goes to the last run or starts a new one. Stripping runs the
 * same parse and joins the texts, so both agree on what counts as a tag. Nothing is kept between
 * calls.
 */
#include "platform/RichText.h"

#include <algorithm>
#include <string_view>

namespace
{
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ParseHexColor(std::string_view hex, Color& out)
{
    if (hex.size() != 6 && hex.size() != 8)
        return false;
    // Alpha starts at 1, so a six-digit value comes out opaque.
    float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        const int hi = HexDigit(hex[i]);
        const int lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // Two digits make one channel: "80" gives 8 * 16 + 0 = 128, stored as 128/255, about 0.5.
        channels[i / 2] = float(hi * 16 + lo) / 255.0f;
    }
    // Written only once every digit has passed, so a bad value leaves out as it was.
    out = Color{channels[0], channels[1], channels[2], channels[3]};
    return true;
}

struct NamedColor
{
    std::string_view name;
    Color color;
};

// The usual web meanings of the names (green is the darker web green, not pure #00FF00).
constexpr NamedColor kNamedColors[] = {
    {"red", {1.0f, 0.0f, 0.0f, 1.0f}},
    {"green", {0.0f, 128.0f / 255.0f, 0.0f, 1.0f}},
    {"blue", {0.0f, 0.0f, 1.0f, 1.0f}},
    {"white", {1.0f, 1.0f, 1.0f, 1.0f}},
    {"black", {0.0f, 0.0f, 0.0f, 1.0f}},
    {"yellow", {1.0f, 1.0f, 0.0f, 1.0f}},
    {"cyan", {0.0f, 1.0f, 1.0f, 1.0f}},
    {"magenta", {1.0f, 0.0f, 1.0f, 1.0f}},
    {"grey", {128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f}},
    {"gray", {128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f}},
    {"orange", {1.0f, 165.0f / 255.0f, 0.0f, 1.0f}},
};

bool ParseColorValue(std::string_view value, Color& out)
{
    if (!value.empty() && value[0] == '#')
        return ParseHexColor(value.substr(1), out);
    // The match is exact and case-sensitive: "Red" or "red " is no colour, and its tag stays as
    // text.
    for (const NamedColor& named : kNamedColors)
        if (value == named.name)
        {
            out = named.color;
            return true;
        }
    return false;
}

bool IsSizeValue(std::string_view value)
{
    // The number is only checked, never converted, so "0000" passes too.
    if (value.empty() || value.size() > 4)
        return false;
    for (char c : value)
        if (c < '0' || c > '9')
            return false;
    return true;
}

enum class TagKind
{
    None,    // not a tag: the '<' is literal text
    Style,   // accepted and dropped
    OpenColor,
    CloseColor,
};

struct Tag
{
    TagKind kind = TagKind::None;
    size_t length = 0;   // bytes from '<' through '>'
    Color color;
};

// Reads the tag that starts at text[at] == '<'. Looks at most kMaxRichTextTagLength bytes ahead.
Tag ReadTag(std::string_view text, size_t at)
{
    Tag tag;
    // With at = 0 the '>' may stand at index 31 at the latest, which makes a tag of 32 bytes.
    const size_t limit = std::min(text.size(), at + kMaxRichTextTagLength);
    size_t close = at + 1;
    // A second '<' ends the search, so in "<<b>" the first '<' is literal and the second still
    // opens a tag.
    while (close < limit && text[close] != '>' && text[close] != '<')
        ++close;
    if (close >= limit || text[close] != '>')
        return tag;

    const std::string_view body = text.substr(at + 1, close - at - 1);
    // Set even when the body matches no tag below, so callers must check kind before using length.
    tag.length = close - at + 1;
    constexpr std::string_view kColorPrefix = "color=";
    constexpr std::string_view kSizePrefix = "size=";
    if (body == "b" || body == "/b" || body == "i" || body == "/i" || body == "/size")
        tag.kind = TagKind::Style;
    else if (body.starts_with(kSizePrefix) && IsSizeValue(body.substr(kSizePrefix.size())))
        tag.kind = TagKind::Style;
    else if (body == "/color")
        tag.kind = TagKind::CloseColor;
    else if (body.starts_with(kColorPrefix) && ParseColorValue(body.substr(kColorPrefix.size()), tag.color))
        tag.kind = TagKind::OpenColor;
    return tag;
}

void Append(std::vector<TextRun>& runs, Color color, char c)
{
    if (runs.empty() || !(runs.back().color == color))
        runs.push_back(TextRun{std::string(), color});
    runs.back().text.push_back(c);
}
}   // namespace

bool ParseRichTextColor(const std::string& value, Color& out)
{
    return ParseColorValue(value, out);
}

std::vector<TextRun> ParseRichText(const std::string& text, Color baseColor)
{
    std::vector<TextRun> runs;
    // With "a<color=red>b</color>c" the stack goes empty, red, empty, giving three runs;
    // "a<b>b</b>" never touches it and gives the one run "ab".
    std::vector<Color> colors;   // open colour tags, innermost last
    size_t i = 0;
    while (i < text.size())
    {
        if (text[i] == '<')
        {
            const Tag tag = ReadTag(text, i);
            switch (tag.kind)
            {
            case TagKind::Style:
                i += tag.length;
                // Goes on with the outer loop; a break instead leaves the switch and appends the
                // '<' as text.
                continue;
            case TagKind::OpenColor:
                colors.push_back(tag.color);
                i += tag.length;
                continue;
            case TagKind::CloseColor:
                if (!colors.empty())
                {
                    colors.pop_back();
                    i += tag.length;
                    continue;
                }
                break;   // closes nothing: literal text
            case TagKind::None:
                break;
            }
        }
        Append(runs, colors.empty() ? baseColor : colors.back(), text[i]);
        ++i;
    }
    return runs;
}

std::string StripRichText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // Any base colour does here, since only the texts are used.
    for (const TextRun& run : ParseRichText(text, Color{}))
        out += run.text;
    return out;
}
