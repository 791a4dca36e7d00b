/*
 * Converts between the store's whole percents and the audio groups' fractions, so a volume comes
 * back only to the nearest hundredth.
 */
#include "data/SoundSettings.h"

#include "data/SaveKeys.h"
#include "platform/Audio.h"
#include "platform/Store.h"

#include <algorithm>
#include <cmath>
#include <string_view>

static_assert(std::string_view(SoundSettings::kEffectsGroup) == AudioSource::kDefaultGroup,
              "sources that name no group are effects");

float SoundSettings::StoredVolume(const Store& store, const std::string& key)
{
    const int percent = std::clamp(store.GetInt(key, SaveKeys::kFullVolume), 0, SaveKeys::kFullVolume);
    return float(percent) / float(SaveKeys::kFullVolume);
}

void SoundSettings::StoreVolume(Store& store, const std::string& key, float volume)
{
    // A NaN would pass through the clamp and has no integer to round to, so a non-finite volume is
    // kept as full. An ordinary 0.456 is stored as 46.
    const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    store.SetInt(key, int(std::lround(v * float(SaveKeys::kFullVolume))));
}

void SoundSettings::ApplyStoredVolumes(const Store& store, AudioDevice& audio)
{
    audio.SetGroupVolume(kMusicGroup, StoredVolume(store, SaveKeys::kMusicVolume));
    audio.SetGroupVolume(kEffectsGroup, StoredVolume(store, SaveKeys::kEffectsVolume));
}
