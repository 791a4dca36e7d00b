// Text of the UI as the renderer lays it out and caches it, without a window or a font: a fake
// measure gives every byte 10 pixels, and fake rasterising counts what would be drawn.
#include "platform/GLText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
float TenPerByte(const std::string& s)
{
    return 10.0f * float(s.size());
}

const Color kWhite{1, 1, 1, 1};
const Color kGreen{0, 1, 0.129f, 1};

std::vector<std::string> LineTexts(const TextLayout& layout)
{
    std::vector<std::string> lines;
    for (const TextLine& line : layout.lines)
    {
        std::string text;
        for (const TextSegment& s : line.segments)
            text += s.text;
        lines.push_back(text);
    }
    return lines;
}
}   // namespace

TEST(GLTextLayout, BreaksAtNewlinesAndBeforeWordsThatWouldCrossTheWidth)
{
    struct Case
    {
        std::string text;
        float wrap;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one two three", 0.0f, {"one two three"}},            // no wrapping
        {"one two three", 80.0f, {"one two", "three"}},        // "one two" is 70 wide
        {"one two three", 70.0f, {"one two", "three"}},        // exactly at the width still fits
        {"one two three", 60.0f, {"one", "two", "three"}},
        {"abcdefghijkl xy", 50.0f, {"abcdefghijkl", "xy"}},   // a long word keeps a line to itself
        {"top\nbottom", 0.0f, {"top", "bottom"}},
        {"a\n\nb", 0.0f, {"a", "", "b"}},                     // a blank line stays
        {"ends with newline\n", 0.0f, {"ends with newline"}},
        {"  indented", 0.0f, {"  indented"}},                 // leading spaces are the designer's
    };
    for (const Case& c : cases)
    {
        const TextLayout layout = LayoutText({TextRun{c.text, kWhite}}, c.wrap, 12.0f, TenPerByte);
        EXPECT_EQ(LineTexts(layout), c.lines) << "\"" << c.text << "\" in " << c.wrap;
        EXPECT_FLOAT_EQ(layout.Height(), 12.0f * float(c.lines.size())) << c.text;
    }
    EXPECT_TRUE(LayoutText({}, 100.0f, 12.0f, TenPerByte).lines.empty());
}

TEST(GLTextLayout, ColourRunsBecomeSegmentsPlacedOneAfterAnother)
{
    // "Money: <green>250</green> $" wrapped after "Money:".
    const std::vector<TextRun> runs = ParseRichText("Money: <color=#00FF21FF>250</color> $", kWhite);
    const TextLayout one = LayoutText(runs, 0.0f, 10.0f, TenPerByte);
    ASSERT_EQ(one.lines.size(), 1u);
    const auto& segs = one.lines[0].segments;
    ASSERT_EQ(segs.size(), 3u);
    EXPECT_EQ(segs[0].text, "Money: ");
    EXPECT_EQ(segs[1].text, "250");
    EXPECT_EQ(segs[1].color, (Color{0, 1, float(0x21) / 255.0f, 1}));
    EXPECT_EQ(segs[2].text, " $");
    EXPECT_FLOAT_EQ(segs[1].x, 70.0f);
    EXPECT_FLOAT_EQ(segs[2].x, 100.0f);
    EXPECT_FLOAT_EQ(one.lines[0].width, 120.0f);

    // Two runs of the same colour on one line merge; the break drops the space before it.
    const TextLayout wrapped =
        LayoutText({TextRun{"aa ", kGreen}, TextRun{"bb cc", kGreen}}, 55.0f, 10.0f, TenPerByte);
    EXPECT_EQ(LineTexts(wrapped), (std::vector<std::string>{"aa bb", "cc"}));
    EXPECT_EQ(wrapped.lines[0].segments.size(), 1u);
    EXPECT_FLOAT_EQ(wrapped.lines[1].width, 20.0f);
}

TEST(GLTextLayout, LinesAreAlignedInTheirBox)
{
    // Two lines, 40 and 20 wide, 10 high, in a box at (100, 50) of 200 x 100.
    const TextLayout layout = LayoutText({TextRun{"abcd\nef", kWhite}}, 0.0f, 10.0f, TenPerByte);
    const Rect box{100, 50, 200, 100};
    struct Case
    {
        Text::Align align;
        glm::vec2 first, second;
    };
    const Case cases[] = {
        {Text::Align::UpperLeft, {100, 50}, {100, 60}},
        {Text::Align::UpperCenter, {180, 50}, {190, 60}},
        {Text::Align::UpperRight, {260, 50}, {280, 60}},
        {Text::Align::MiddleLeft, {100, 90}, {100, 100}},
        {Text::Align::MiddleCenter, {180, 90}, {190, 100}},
        {Text::Align::LowerRight, {260, 130}, {280, 140}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(LineOrigin(layout, 0, c.align, box), c.first) << int(c.align);
        EXPECT_EQ(LineOrigin(layout, 1, c.align, box), c.second) << int(c.align);
    }
}

TEST(GLTextCache, RendersEachTextSizeAndColourOnceAndReleasesWhatIsNoLongerShown)
{
    std::vector<TextKey> rendered;
    std::vector<unsigned int> released;
    unsigned int next = 1;
    TextImageCache cache(
        [&](const TextKey& key)
        {
            rendered.push_back(key);
            return TextImage{next++, 10, 10};
        },
        [&](const TextImage& image) { released.push_back(image.texture); }, 3);

    const TextKey speed{"212", 24, PackColor(kWhite)};
    // The same label every frame: drawn once.
    for (int frame = 0; frame < 10; ++frame)
    {
        EXPECT_EQ(cache.Get(speed).texture, 1u);
        cache.EndFrame();
    }
    EXPECT_EQ(cache.RenderCount(), 1);

    // Any of the three parts of the key makes another picture.
    const TextKey others[] = {{"213", 24, PackColor(kWhite)}, {"212", 36, PackColor(kWhite)}, {"212", 24, PackColor(kGreen)}};
    for (const TextKey& k : others)
        EXPECT_NE(cache.Get(k).texture, 1u);
    EXPECT_EQ(cache.RenderCount(), 4);
    EXPECT_EQ(cache.Size(), 4u);
    cache.EndFrame();

    // Kept while used; released after three frames without use.
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_EQ(cache.Size(), 4u) << frame;
        cache.Get(speed);
        cache.EndFrame();
    }
    EXPECT_EQ(cache.Size(), 1u);
    EXPECT_EQ(released.size(), 3u);
    EXPECT_EQ(cache.Get(speed).texture, 1u);

    cache.Clear();
    EXPECT_EQ(released.size(), 4u);
    EXPECT_EQ(cache.Size(), 0u);
}

TEST(GLTextCache, AnUnchangedLabelIsNotLaidOutAgain)
{
    int layouts = 0;
    TextLayoutCache cache(
        [&](const LayoutKey& key)
        {
            ++layouts;
            return LayoutText(ParseRichText(key.text, kWhite), float(key.wrapWidth), 10.0f, TenPerByte);
        },
        2);
    const LayoutKey label{"Gear <color=red>3</color>", true, PackColor(kWhite), 24, 200};
    for (int frame = 0; frame < 5; ++frame)
    {
        EXPECT_EQ(cache.Get(label).lines.size(), 1u);
        cache.EndFrame();
    }
    EXPECT_EQ(layouts, 1);

    LayoutKey narrower = label;
    narrower.wrapWidth = 50;   // a resized window wraps differently
    LayoutKey plain = label;
    plain.richText = false;    // the tags are then text
    EXPECT_EQ(cache.Get(narrower).lines.size(), 2u);
    cache.Get(plain);
    EXPECT_EQ(layouts, 3);
    EXPECT_NE(PackColor({1, 0, 0, 1}), PackColor({1, 0, 0, 0.5f}));
}
