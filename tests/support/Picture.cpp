/*
 * Decodes an image file into rows of RGB values and counts its colours coarsely.
 */
#include "support/Picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <set>

bool Picture::Load(const std::filesystem::path& file, std::string& error)
{
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded)
    {
        error = IMG_GetError();
        return false;
    }
    // RGBA32 puts the bytes in the order R, G, B, A on any machine, so the copy below can index
    // them; alpha is dropped.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba)
    {
        error = SDL_GetError();
        return false;
    }
    width = rgba->w;
    height = rgba->h;
    pixels.resize(size_t(width) * size_t(height));
    SDL_LockSurface(rgba);
    for (int y = 0; y < height; ++y)
    {
        // Rows lie pitch bytes apart, which may be more than width * 4.
        const auto* row = static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] = {row[x * 4], row[x * 4 + 1], row[x * 4 + 2]};
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

size_t Picture::Colours() const
{
    std::set<int> seen;
    // Keeps the top four bits of each channel, so near shades count as one: (255, 128, 15) becomes
    // 0xF80, and the result is at most 4096.
    for (const Rgb& p : pixels)
        seen.insert((p.r >> 4) << 8 | (p.g >> 4) << 4 | (p.b >> 4));
    return seen.size();
}
