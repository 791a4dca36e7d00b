#pragma once
// The game's sounds, made by code at start-up (a few milliseconds) instead of shipped as files.
// The names are those the car templates and scenes use.
//
// Mix: the engine is the loudest sound of the game; the gear clunk, the nitro hiss and the
// button click sit under it, so the engine stays in front at the volumes the content gives them.

#include <memory>

class AudioClip;
class Resources;

namespace SoundGenerator
{
inline constexpr const char* kEngineClip = "engine_loop";
inline constexpr const char* kGearClip = "gear_shift";
inline constexpr const char* kNitroClip = "nitro_burst";
inline constexpr const char* kClickClip = "ui_click";
inline constexpr const char* kClips[] = {kEngineClip, kGearClip, kNitroClip, kClickClip};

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
}   // namespace SoundGenerator

// Makes the clips above and registers them under their names. A clip of that name already there
// (a placeholder, or one a template already points at) takes the new samples in place, so every
// pointer to it stays valid.
void GenerateSounds(Resources& resources);
