/*
 * Halves the picture again and again on the processor, each level being averaged from the one
 * before rather than from the original, until one texel is left. Unusable input gives an empty
 * list.
 */
#include "platform/MipChain.h"

#include <algorithm>
#include <cstddef>

namespace
{
// A source 5 wide gives 2 columns, from texels 0 and 1 and from 2 and 3; column 4 is not read. A
// width of 1 stays 1, with x1 clamped back to 0.
MipLevel Halve(const unsigned char* src, int w, int h)
{
    MipLevel level;
    level.width = std::max(1, w / 2);
    level.height = std::max(1, h / 2);
    level.pixels.resize(size_t(level.width) * size_t(level.height) * 4);
    for (int y = 0; y < level.height; ++y)
    {
        // Along a side of 1 texel both rows (or columns) of the box are that one.
        const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
        for (int x = 0; x < level.width; ++x)
        {
            const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
            const unsigned char* a = src + (size_t(y0) * size_t(w) + size_t(x0)) * 4;
            const unsigned char* b = src + (size_t(y0) * size_t(w) + size_t(x1)) * 4;
            const unsigned char* c = src + (size_t(y1) * size_t(w) + size_t(x0)) * 4;
            const unsigned char* d = src + (size_t(y1) * size_t(w) + size_t(x1)) * 4;
            unsigned char* out = &level.pixels[(size_t(y) * size_t(level.width) + size_t(x)) * 4];
            // Adding 2 before the division rounds to nearest: 0, 0, 1, 1 gives 4 / 4 = 1 instead
            // of 0. Four times 255 gives 1022 / 4 = 255, so the result fits a byte.
            for (int i = 0; i < 4; ++i)
                out[i] = static_cast<unsigned char>((unsigned(a[i]) + b[i] + c[i] + d[i] + 2) / 4);
        }
    }
    return level;
}
}   // namespace

std::vector<MipLevel> HalvedLevels(const unsigned char* rgba, int width, int height)
{
    std::vector<MipLevel> levels;
    if (!rgba || width <= 0 || height <= 0)
        return levels;
    levels.reserve(32);   // more than any size has; the source pointer below stays valid
    const unsigned char* src = rgba;
    int w = width, h = height;
    while (w > 1 || h > 1)
    {
        levels.push_back(Halve(src, w, h));
        src = levels.back().pixels.data();
        w = levels.back().width;
        h = levels.back().height;
    }
    return levels;
}
