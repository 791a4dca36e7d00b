#pragma once
// The game's sounds, made by code at start-up (a few milliseconds) instead of shipped as files.
// The names are those the car templates and scenes use.
//
// Mix: the engine is the loudest sound of the game; the gear clunk, the nitro hiss and the
// button click sit under it, so the engine stays in front at the volumes the content gives them.

#include <memory>
#include <string>
#include <vector>

class AudioClip;
class Resources;

namespace SoundGenerator
{
inline constexpr const char* kEngineClip = "engine_loop";
inline constexpr const char* kGearClip = "gear_shift";
inline constexpr const char* kNitroClip = "nitro_burst";
inline constexpr const char* kClickClip = "ui_click";
inline constexpr const char* kLimiterClip = "engine_limiter";
inline constexpr const char* kPerfectShiftClip = "perfect_shift";
inline constexpr const char* kPurchaseClip = "ui_purchase";
inline constexpr const char* kRefusedClip = "ui_refused";
inline constexpr const char* kMusicClip = "menu_music";
inline constexpr const char* kClips[] = {kEngineClip,   kGearClip,    kNitroClip,
                                         kClickClip,    kLimiterClip, kPerfectShiftClip,
                                         kPurchaseClip, kRefusedClip, kMusicClip};

// A V8 at idle: 49 firings a second, each a short exhaust pulse through the pipe's resonances,
// the cylinders a little unequal and the firings a little uneven. Exactly six engine cycles long,
// so it loops seamlessly; played faster it revs.
std::unique_ptr<AudioClip> EngineLoop();
// A mechanical clack-clunk: the lever's knock on metal, then the gear taking up.
std::unique_ptr<AudioClip> GearShift();
// Gas rushing through a nozzle: a quick onset, then band-limited hiss with a slow flutter, long
// enough for any nitro charge.
std::unique_ptr<AudioClip> NitroHiss();
// A short dry tick for buttons.
std::unique_ptr<AudioClip> ButtonClick();
// The rev limiter cutting the ignition: four quick bangs and crackles, a third of a second.
std::unique_ptr<AudioClip> LimiterStutter();
// A bright rising two-note chime over a short rush of air: the reward of a perfect shift, pitched
// far above the engine so it reads through it.
std::unique_ptr<AudioClip> PerfectShiftChime();
// A quick rising major arpeggio with a shimmer on top: something was bought.
std::unique_ptr<AudioClip> PurchaseChime();
// Two low buzzing notes, the second lower: the purchase was refused.
std::unique_ptr<AudioClip> RefusedBuzz();
// The garage's music: eight seconds of a relaxed groove in A minor (pad, bass, arpeggio, drums) at
// 120 beats a minute, seamless as a loop.
std::unique_ptr<AudioClip> MenuMusic();
}   // namespace SoundGenerator

// The clips above with their names, in a fixed order. Touches nothing shared, so it may run on
// any thread.
struct GeneratedSound
{
    const char* name;
    std::unique_ptr<AudioClip> clip;
};
std::vector<GeneratedSound> MakeSounds();
// The one clip of that name (one of SoundGenerator::kClips), made now; null for any other name.
std::unique_ptr<AudioClip> MakeSound(const std::string& name);
// Registers made clips under their names. A clip of that name already there (a placeholder, or
// one a template already points at) takes the new samples in place, so every pointer to it stays
// valid.
void AddSounds(Resources& resources, std::vector<GeneratedSound> sounds);
// Both: makes the clips and registers them.
void GenerateSounds(Resources& resources);
