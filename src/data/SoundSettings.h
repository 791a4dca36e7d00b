#pragma once
// The player's two volumes, music and effects: kept in the store in percent, heard through the
// audio layer's groups of the same names. Every source of the game plays in the effects group
// unless its content puts it in the music group.

#include <string>

class AudioDevice;
class Store;

namespace SoundSettings
{
inline constexpr const char* kMusicGroup = "music";
inline constexpr const char* kEffectsGroup = "effects";

// The volume of one setting ("MusicVolume" or "EffectsVolume") in [0, 1]; absent or out of range
// values read as the nearest of full and silent.
float StoredVolume(const Store& store, const std::string& key);
// Keeps a volume in [0, 1] as whole percent under the key.
void StoreVolume(Store& store, const std::string& key, float volume);
// Sets both groups' volumes from the store.
void ApplyStoredVolumes(const Store& store, AudioDevice& audio);
}   // namespace SoundSettings
