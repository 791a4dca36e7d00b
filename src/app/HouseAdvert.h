#pragma once
// The house advert shown while an interstitial advert is up: the strip's own sponsor, a motor oil.
// The engine draws the darkened game, the card and its close button; this is what the card shows.

#include "platform/UIRenderer.h"

AdvertArtwork HouseAdvertArtwork();
