/*
 * Checks HalvedLevels, which makes the smaller levels of an RGBA picture, each half the size of
 * the one before, down to 1 x 1. The picture itself is not part of the result: the first entry is
 * already halved, and a 1 x 1 picture gives none. Solid builds pictures of a single colour for the
 * size checks, while rounding and odd widths are checked on pixels laid out by hand.
 */
#include "platform/MipChain.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
std::vector<unsigned char> Solid(int w, int h, unsigned char r, unsigned char g, unsigned char b,
                                 unsigned char a)
{
    std::vector<unsigned char> p;
    for (int i = 0; i < w * h; ++i)
        p.insert(p.end(), {r, g, b, a});
    return p;
}
}   // namespace

TEST(MipChain, LevelSizesHalveDownToOneByOne)
{
    // Halves are rounded down but never below one: 5 x 3 goes to 2 x 1 and then 1 x 1, while 1 x 8
    // stays one pixel wide as its height shrinks.
    const struct
    {
        int w, h;
        std::vector<std::pair<int, int>> sizes;
    } cases[] = {
        {4, 4, {{2, 2}, {1, 1}}}, {5, 3, {{2, 1}, {1, 1}}}, {1, 8, {{1, 4}, {1, 2}, {1, 1}}},
        {6, 1, {{3, 1}, {1, 1}}}, {2, 1, {{1, 1}}},         {1, 1, {}},
    };
    for (const auto& c : cases)
    {
        const std::vector<unsigned char> pixels = Solid(c.w, c.h, 10, 20, 30, 255);
        const std::vector<MipLevel> levels = HalvedLevels(pixels.data(), c.w, c.h);
        ASSERT_EQ(levels.size(), c.sizes.size()) << c.w << " x " << c.h;
        for (size_t i = 0; i < levels.size(); ++i)
        {
            EXPECT_EQ(levels[i].width, c.sizes[i].first) << c.w << " x " << c.h << " level " << i + 1;
            EXPECT_EQ(levels[i].height, c.sizes[i].second) << c.w << " x " << c.h << " level " << i + 1;
            EXPECT_EQ(levels[i].pixels, Solid(c.sizes[i].first, c.sizes[i].second, 10, 20, 30, 255))
                << "a solid picture stays that colour at every level";
        }
    }
}

TEST(MipChain, EachTexelIsTheRoundedMeanOfItsBox)
{
    // 4 x 2: two boxes, one per half. Left: red 0, 255, 100, 101 -> 456 / 4 = 114; alpha kept
    // apart from colour. Right: 1, 2, 2, 2 -> 7 / 4 rounds to 2.
    const std::vector<unsigned char> pixels = {
        0,   0, 0, 255, 255, 0, 0, 255, 1, 9, 0, 0, 2, 9, 0, 0,   // top row
        100, 0, 0, 0,   101, 0, 0, 0,   2, 9, 0, 0, 2, 9, 0, 4,   // bottom row
    };
    const std::vector<MipLevel> levels = HalvedLevels(pixels.data(), 4, 2);
    ASSERT_EQ(levels.size(), 2u);
    // Left alpha is (255 + 255 + 0 + 0) / 4 = 127.5, rounded up to 128; right alpha is 4 / 4 = 1.
    // The next level works from these rounded bytes: (128 + 1) / 2 = 64.5 becomes 65.
    EXPECT_EQ(levels[0].pixels, (std::vector<unsigned char>{114, 0, 0, 128, 2, 9, 0, 1}));
    // The last level averages the first one along its one row: (114 + 2) / 2, (0 + 9) / 2 rounded.
    EXPECT_EQ(levels[1].pixels, (std::vector<unsigned char>{58, 5, 0, 65}));
}

TEST(MipChain, OddLastColumnIsLeftOut)
{
    // 3 x 2: the level is 1 x 1 from the first two columns; the bright third column is dropped.
    std::vector<unsigned char> pixels = Solid(3, 2, 0, 0, 0, 0);
    // Column 2 of row y starts at byte (y * 3 + 2) * 4, so bytes 8 to 11 and 20 to 23 are set to
    // 255.
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 4; ++i)
            pixels[size_t(y * 3 + 2) * 4 + size_t(i)] = 255;
    const std::vector<MipLevel> levels = HalvedLevels(pixels.data(), 3, 2);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].pixels, (std::vector<unsigned char>{0, 0, 0, 0}));
}

TEST(MipChain, NothingForNoPicture)
{
    // A null pointer gives no levels even with a valid size; after it, one side that is zero or
    // negative is enough for the same answer.
    EXPECT_TRUE(HalvedLevels(nullptr, 4, 4).empty());
    const std::vector<unsigned char> pixels = Solid(2, 2, 1, 2, 3, 4);
    EXPECT_TRUE(HalvedLevels(pixels.data(), 0, 2).empty());
    EXPECT_TRUE(HalvedLevels(pixels.data(), 2, -1).empty());
}
