// Rich-text colour tags of labels: runs of one colour, malformed tags kept as literal text, and an
// input of any bytes parsed without fault.
#include "platform/RichText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{
Color Hex(uint32_t rgba)
{
    return Color{float((rgba >> 24) & 0xFF) / 255.0f, float((rgba >> 16) & 0xFF) / 255.0f,
                 float((rgba >> 8) & 0xFF) / 255.0f, float(rgba & 0xFF) / 255.0f};
}

const Color kBase{0.25f, 0.5f, 0.75f, 1.0f};
const Color kRed{1, 0, 0, 1};
const Color kWhite{1, 1, 1, 1};

std::string Describe(const std::vector<TextRun>& runs)
{
    std::string out;
    for (const TextRun& r : runs)
        out += "[" + r.text + " " + std::to_string(r.color.r) + "," + std::to_string(r.color.g) + "," +
               std::to_string(r.color.b) + "," + std::to_string(r.color.a) + "]";
    return out;
}
}   // namespace

TEST(RichText, ParsesColourTagsIntoRuns)
{
    struct Case
    {
        std::string input;
        std::vector<TextRun> expected;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"plain", {{"plain", kBase}}},
        {"<color=#00FF21FF>Level 3</color>", {{"Level 3", Hex(0x00FF21FF)}}},
        {"a<color=red>b</color>c", {{"a", kBase}, {"b", kRed}, {"c", kBase}}},
        {"<color=#0000ff>six digits</color>", {{"six digits", Hex(0x0000FFFF)}}},
        {"<color=#aBcDeF80>mixed case</color>", {{"mixed case", Hex(0xABCDEF80)}}},
        // Nesting returns to the enclosing colour, then to the base.
        {"<color=#FFFFFFFF>x<color=red>y</color>z</color>w",
         {{"x", kWhite}, {"y", kRed}, {"z", kWhite}, {"w", kBase}}},
        // Never closed: colours the rest.
        {"<color=red>rest", {{"rest", kRed}}},
        // Neighbours of one colour merge; tags around nothing leave nothing.
        {"<color=red>a</color><color=red>b</color>", {{"ab", kRed}}},
        {"<color=red></color>", {}},
        {"x<color=#FFFFFFFF>y</color>", {{"x", kBase}, {"y", kWhite}}},
        // Style tags are dropped.
        {"<b>bold</b> <i>it</i><size=40>big</size>", {{"bold itbig", kBase}}},
        // Multi-byte text passes through whole.
        {"<color=red>\xC3\xA9\xF0\x9F\x98\x80</color>", {{"\xC3\xA9\xF0\x9F\x98\x80", kRed}}},
        // Malformed tags are literal text.
        {"a</color>b", {{"a</color>b", kBase}}},
        {"<color=#12345>x", {{"<color=#12345>x", kBase}}},
        {"<color=#GG0000>x", {{"<color=#GG0000>x", kBase}}},
        {"<color=#FF00000>x", {{"<color=#FF00000>x", kBase}}},
        {"<color=purple>x", {{"<color=purple>x", kBase}}},
        {"<color=RED>x", {{"<color=RED>x", kBase}}},
        {"<colour=red>x", {{"<colour=red>x", kBase}}},
        {"<color=red x", {{"<color=red x", kBase}}},
        {"<color=>x", {{"<color=>x", kBase}}},
        {"<B>x", {{"<B>x", kBase}}},
        {"<size=>x<size=12345>", {{"<size=>x<size=12345>", kBase}}},
        {"a < b > c <>", {{"a < b > c <>", kBase}}},
        {"<", {{"<", kBase}}},
        {">", {{">", kBase}}},
        // A '<' inside a tag starts over: the first part is literal, the second a tag.
        {"<color=<color=red>x</color>", {{"<color=", kBase}, {"x", kRed}}},
        {"<<b>>", {{"<>", kBase}}},
        // An unknown tag inside a colour stays literal in that colour and closes nothing.
        {"<color=red>a<color=bogus>b</color>c", {{"a<color=bogus>b", kRed}, {"c", kBase}}},
        // Longer than any tag: literal, however it ends.
        {"<color=" + std::string(40, 'r') + ">x", {{"<color=" + std::string(40, 'r') + ">x", kBase}}},
        // Embedded zero bytes are ordinary text.
        {std::string("<color=red>\0z</color>", 21), {{std::string("\0z", 2), kRed}}},
    };
    for (const Case& c : cases)
    {
        const std::vector<TextRun> runs = ParseRichText(c.input, kBase);
        ASSERT_EQ(runs.size(), c.expected.size()) << c.input << " gave " << Describe(runs);
        for (size_t i = 0; i < runs.size(); ++i)
        {
            EXPECT_EQ(runs[i].text, c.expected[i].text) << c.input << " run " << i;
            EXPECT_EQ(runs[i].color, c.expected[i].color)
                << c.input << " run " << i << ": " << Describe(runs);
        }
    }
}

TEST(RichText, NamedColoursHaveTheirWebValues)
{
    struct Case
    {
        const char* name;
        uint32_t rgba;
    };
    for (Case c : {Case{"red", 0xFF0000FF}, Case{"green", 0x008000FF}, Case{"blue", 0x0000FFFF},
                   Case{"white", 0xFFFFFFFF}, Case{"black", 0x000000FF}, Case{"yellow", 0xFFFF00FF},
                   Case{"cyan", 0x00FFFFFF}, Case{"magenta", 0xFF00FFFF}, Case{"grey", 0x808080FF},
                   Case{"gray", 0x808080FF}, Case{"orange", 0xFFA500FF}})
    {
        Color parsed;
        ASSERT_TRUE(ParseRichTextColor(c.name, parsed)) << c.name;
        EXPECT_EQ(parsed, Hex(c.rgba)) << c.name;
        const std::vector<TextRun> runs =
            ParseRichText(std::string("<color=") + c.name + ">x</color>", kBase);
        ASSERT_EQ(runs.size(), 1u) << c.name;
        EXPECT_EQ(runs[0].color, Hex(c.rgba)) << c.name;
    }
    Color untouched = kBase;
    for (const char* bad : {"", "#", "#FFF", "redd", "#FF0000F", " red"})
        EXPECT_FALSE(ParseRichTextColor(bad, untouched)) << bad;
    EXPECT_EQ(untouched, kBase);
}

TEST(RichText, StripLeavesWhatThePlayerReads)
{
    struct Case
    {
        const char* input;
        const char* expected;
    };
    for (Case c : {Case{"<color=#00FF21FF>120</color> / <color=red>300</color>", "120 / 300"},
                   Case{"<b>Level</b> <size=30>5</size>", "Level 5"},
                   Case{"5 < 6 and </color> stays", "5 < 6 and </color> stays"},
                   Case{"<color=#FFFFFFFF>nested <color=red>deep</color></color>!", "nested deep!"}})
        EXPECT_EQ(StripRichText(c.input), c.expected) << c.input;
}

// Fragments that make tags, near-tags and broken bytes, joined at random: whatever comes out, the
// runs hold exactly the stripped text, are never empty, and neighbours differ in colour.
TEST(RichText, AnyInputGivesConsistentRuns)
{
    const std::vector<std::string> fragments = {
        "<",
        ">",
        "/",
        "=",
        "#",
        "color",
        "color=",
        "<color=",
        "</color>",
        "<color=red>",
        "<color=#FF0000>",
        "<color=#00FF21FF>",
        "<b>",
        "</b>",
        "<i>",
        "<size=",
        "<size=12>",
        "FF",
        "zz",
        "red",
        "a",
        " ",
        "\xC3\xA9",
        "\xF0\x9F\x98\x80",
        "\xFF",
        "\x80",
        std::string(1, '\0'),
        std::string(31, 'x'),
    };
    std::mt19937 rng(12345);
    std::uniform_int_distribution<size_t> pick(0, fragments.size() - 1);
    std::uniform_int_distribution<int> count(0, 60);
    for (int iteration = 0; iteration < 3000; ++iteration)
    {
        std::string input;
        for (int n = count(rng); n > 0; --n)
            input += fragments[pick(rng)];
        const std::vector<TextRun> runs = ParseRichText(input, kBase);
        std::string joined;
        for (size_t i = 0; i < runs.size(); ++i)
        {
            ASSERT_FALSE(runs[i].text.empty()) << input;
            if (i > 0)
            {
                ASSERT_FALSE(runs[i].color == runs[i - 1].color) << input;
            }
            joined += runs[i].text;
        }
        ASSERT_EQ(joined, StripRichText(input)) << input;
        ASSERT_LE(joined.size(), input.size()) << input;
    }
}

// Many '<' that each look like the start of a tag: all literal. A parser that searched to the end
// of the text from every '<' would not finish this in any reasonable time.
TEST(RichText, LongRunOfUnclosedTagsIsLiteral)
{
    std::string input;
    for (int i = 0; i < 200000; ++i)
        input += "<color=";
    const std::vector<TextRun> runs = ParseRichText(input, kBase);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, input);
    EXPECT_EQ(StripRichText(input + "<color=red>x</color>"), input + "x");
}
