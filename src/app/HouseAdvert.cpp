/*
 * Builds one fixed advert card as plain data: a background colour, two panels and five text
 * labels, placed from the card's own corner and partly scaled to its size.
 */
#include "app/HouseAdvert.h"

AdvertArtwork HouseAdvertArtwork()
{
    // Laid out on the engine's card: yellow, a blue third on the right, a dark strip along the bottom.
    const Rect card = AdvertCardRect();
    const Color ink{0.08f, 0.08f, 0.1f, 1.0f};
    const Color white{1, 1, 1, 1};
    AdvertArtwork art;
    art.card = Color{0.98f, 0.76f, 0.1f, 1.0f};
    art.panels = {
        {Rect{card.width * 0.64f, 0.0f, card.width * 0.36f, card.height}, Color{0.1f, 0.33f, 0.82f, 1.0f}},
        {Rect{0.0f, card.height - 70.0f, card.width, 70.0f}, ink},
    };
    // The TURBO box ends at 24 + 0.6 of the width and the blue panel starts at 0.64, so they stay
    // apart only on a card wider than 600.
    art.labels = {
        {Rect{24.0f, 16.0f, 200.0f, 30.0f}, "ADVERT", ink, 18, Text::Align::UpperLeft},
        {Rect{24.0f, 90.0f, card.width * 0.6f, 110.0f}, "TURBO", ink, 96, Text::Align::MiddleLeft},
        {Rect{card.width * 0.64f, 90.0f, card.width * 0.36f, 110.0f}, "OIL", white, 96,
         Text::Align::MiddleCenter},
        {Rect{24.0f, 220.0f, card.width * 0.6f - 24.0f, 100.0f}, "For engines that never quit.", ink, 32,
         Text::Align::UpperLeft},
        {Rect{24.0f, card.height - 70.0f, card.width - 48.0f, 70.0f}, "Fill up before every race", white, 26,
         Text::Align::MiddleCenter},
    };
    return art;
}
