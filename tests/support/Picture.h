#pragma once
// A PNG the game wrote (a screenshot), read back for tests: pixels top row first, so (x, y)
// reads as on the screen.

#include <filesystem>
#include <string>
#include <vector>

struct Rgb
{
    int r = 0, g = 0, b = 0;
};

struct Picture
{
    int width = 0, height = 0;
    std::vector<Rgb> pixels;

    // False with the reason in error when the file is missing or no picture.
    bool Load(const std::filesystem::path& file, std::string& error);
    const Rgb& At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

    // The share of the pixels of a region (fractions of the picture: left, top, right, bottom)
    // that pass a test.
    template<class Test>
    double Share(double x0, double y0, double x1, double y1, Test test) const
    {
        int n = 0, passed = 0;
        for (int y = int(y0 * height); y < int(y1 * height); ++y)
            for (int x = int(x0 * width); x < int(x1 * width); ++x, ++n)
                passed += test(At(x, y)) ? 1 : 0;
        return n ? double(passed) / double(n) : 0.0;
    }
    // Distinct colours, counted in steps of 16 per channel.
    size_t Colours() const;
};
