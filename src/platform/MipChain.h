#pragma once
// The smaller levels of a texture's mipmap chain, made on the processor.
//
// glGenerateMipmap looks free but on a software OpenGL (Mesa's llvmpipe) its first call in a
// process compiles a blit pipeline, well over a hundred milliseconds of the first frame, and
// every later call draws each level through it. A 2 x 2 box filter on the processor costs about
// as much as the copy of the picture itself and gives the same levels.

#include <vector>

struct MipLevel
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;   // RGBA, 8 bits a channel, rows in the order of the source
};

// Levels 1 and down of an RGBA picture of width x height: each half the size of the one before
// (rounded down, at least 1) until 1 x 1, each texel the rounded mean of the 2 x 2 texels it
// covers. Of an odd size the last row or column is left out, as in OpenGL's level sizes; along a
// side already 1 texel long the mean is over the 2 texels of the other side. Empty for a 1 x 1
// picture, a size of 0 or no pixels.
std::vector<MipLevel> HalvedLevels(const unsigned char* rgba, int width, int height);
