/*
 * Passes each source's play, stop and destroy calls to the audio device of the current world, and
 * supplies a device that only keeps state. The sources' playing flag and playbackTime link the
 * two: Play sets them before the device is told, and the state-only device advances the time in
 * Update until the clip ends. Group volumes and the pause flag live in the device, so they last
 * only as long as it does.
 */
#include "platform/Audio.h"

#include "platform/Engine.h"

#include <algorithm>
#include <cmath>

// Null when there is no world or the world has no device, so callers check the result.
static AudioDevice* Device()
{
    return HasWorld() ? TheWorld().audio : nullptr;
}

// A new designer field has to be added here as well as in Fields, or copies silently fall back to
// its default.
AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf<AudioSource>(other),
      clip(other.clip),
      loop(other.loop),
      volume(other.volume),
      pitch(other.pitch),
      priority(other.priority),
      playOnCreate(other.playOnCreate),
      group(other.group),
      ignorePause(other.ignorePause)
{
}

void AudioSource::OnCreate()
{
    if (playOnCreate && IsActiveAndEnabled())
    {
        // Marked first so that OnSceneStart does not start the sound again from the beginning.
        autoPlayed = true;
        Play();
    }
}

void AudioSource::OnSceneStart()
{
    // Created inactive: it plays once it takes part.
    if (playOnCreate && !autoPlayed)
    {
        autoPlayed = true;
        Play();
    }
}

void AudioSource::Play()
{
    playbackTime = 0.0f;
    playing = true;
    if (AudioDevice* d = Device())
        d->Play(*this);
}

void AudioSource::Stop()
{
    playing = false;
    if (AudioDevice* d = Device())
        d->Stop(*this);
}

bool AudioSource::IsPlaying() const
{
    if (const AudioDevice* d = Device())
        return d->IsPlaying(*this);
    // With no device, the flag kept by Play and Stop is the answer.
    return playing;
}

void AudioSource::Fields(FieldVisitor& v)
{
    v.Field("clip", clip);
    v.Field("loop", loop);
    v.Field("volume", volume, {0, 1});
    v.Field("pitch", pitch, {0.1, 3});   // a playback speed: never 0 or backwards
    v.Field("priority", priority, {0, 256});
    v.Field("playOnCreate", playOnCreate);
    v.Field("group", group);
    v.Field("ignorePause", ignorePause);
}

void AudioSource::OnDestroy()
{
    if (AudioDevice* d = Device())
        d->Forget(*this);
}

void AudioDevice::SetGroupVolume(const std::string& group, float volume)
{
    // Clamping would let NaN through, so a non-finite volume becomes 1; 1.5 is also stored as 1.
    groupVolumes[group] = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
}

float AudioDevice::GroupVolume(const std::string& group) const
{
    const auto it = groupVolumes.find(group);
    return it == groupVolumes.end() ? 1.0f : it->second;
}

float AudioDevice::HeardVolume(const AudioSource& source) const
{
    // Floored at 0 but not capped: volume 0.5 in a group at 0.4 is heard at 0.2.
    const float own = std::isfinite(source.volume) ? std::max(0.0f, source.volume) : 0.0f;
    return own * GroupVolume(source.group);
}

namespace
{
// Keeps the state only: a playing clip runs on with frame time and ends unless it loops.
class NullAudioDevice : public AudioDevice
{
public:
    void Play(AudioSource& s) override
    {
        MakeClipOfOneOff(s);
        s.playing = true;
    }
    void Stop(AudioSource& s) override { s.playing = false; }
    bool IsPlaying(const AudioSource& s) const override { return s.playing; }
    void Forget(AudioSource&) override {}
    void Update(World& world, float frameTime) override
    {
        world.ForEachObjectOfType<AudioSource>(
            [this, frameTime](AudioSource& s)
            {
                if (!s.playing || (paused && !s.ignorePause))
                    return;
                s.playbackTime += frameTime * s.pitch;
                // Without a clip the length is 0, so a source that does not loop ends at its first
                // unpaused update.
                const float length = s.clip ? s.clip->Length() : 0.0f;
                if (!s.loop && s.playbackTime >= length)
                    s.playing = false;
            });
    }
};
}

std::unique_ptr<AudioDevice> CreateNullAudioDevice()
{
    return std::make_unique<NullAudioDevice>();
}

void SetAudioPaused(bool paused)
{
    if (AudioDevice* d = Device())
        d->SetPaused(paused);
}

bool AudioPaused()
{
    const AudioDevice* d = Device();
    return d && d->Paused();
}
