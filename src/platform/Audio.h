#pragma once
// Audio sources with clip, loop, volume, pitch and priority, and a global pause. Every source
// mixes in a named group ("effects" unless it names another, say "music"); each group has a
// volume of its own that scales all its sources, so a setting can turn one kind of sound down.
// A real backend plays them through OpenAL Soft; the null backend keeps their state only,
// so headless runs and tests see the same values.

#include "platform/Object.h"
#include "platform/Resources.h"

#include <map>
#include <string>
#include <vector>

// A clip made on first use (MadeOnFirstUse) is made when a sound that does not loop plays it, as
// its length is the sound's; a looping sound waits for its clip unheard, keeping its place in time,
// and is heard from there once the clip is made.
class AudioClip : public Asset, public MadeOnFirstUse<AudioClip>
{
public:
    int sampleRate = 44100;
    std::vector<short> samples;   // mono, 16-bit
    float Length() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0.0f; }
    unsigned int gpuHandle = 0;   // backend buffer
};

class AudioSource : public ComponentOf<AudioSource>
{
public:
    static constexpr const char* kKindName = "AudioSource";
    AudioSource() = default;
    // A copy (a template copy, say) takes the designer fields; it is not playing and has no
    // backend voice of its own until it plays.
    AudioSource(const AudioSource& other);
    AudioClip* clip = nullptr;
    bool loop = false;
    float volume = 1.0f;
    float pitch = 1.0f;
    int priority = 128;   // 0 most important .. 256 least important
    bool playOnCreate = false;   // plays when created, or when it first starts if it was inactive then
    static constexpr const char* kDefaultGroup = "effects";
    std::string group = kDefaultGroup;   // the mixing group whose volume scales this source
    // Heard through the global pause: the clicks of a pause menu, which would otherwise wait for
    // the game to go on.
    bool ignorePause = false;

    void Play();   // from the start
    void Stop();
    bool IsPlaying() const;
    // Seconds into the clip (the null backend advances it with real frame time, times the pitch).
    float playbackTime = 0.0f;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnSceneStart() override;
    void OnDestroy() override;

    unsigned int backendHandle = 0;
    bool playing = false;

private:
    bool autoPlayed = false;   // playOnCreate has been honoured
};

// Makes the clip of a sound that does not loop if it is still to be made (see AudioClip): each
// device calls it as the sound starts.
inline void MakeClipOfOneOff(AudioSource& source)
{
    if (source.clip && !source.loop)
        source.clip->Realize();
}

class AudioDevice
{
public:
    virtual ~AudioDevice() = default;
    virtual void Play(AudioSource& source) = 0;
    virtual void Stop(AudioSource& source) = 0;
    virtual bool IsPlaying(const AudioSource& source) const = 0;
    virtual void Forget(AudioSource& source) = 0;   // the source is going away
    // Pushes volume, pitch and the listener once per frame.
    virtual void Update(World& world, float frameTime) = 0;
    void SetPaused(bool value) { paused = value; }
    bool Paused() const { return paused; }
    // A group's volume, clamped to [0, 1]; a group never set plays at 1. Taken up by playing
    // sources at the next Update.
    void SetGroupVolume(const std::string& group, float volume);
    float GroupVolume(const std::string& group) const;
    // What the source is heard at: its own volume times its group's.
    float HeardVolume(const AudioSource& source) const;

protected:
    bool paused = false;

private:
    std::map<std::string, float> groupVolumes;
};

std::unique_ptr<AudioDevice> CreateNullAudioDevice();
// The global audio pause (every source stands still while set).
void SetAudioPaused(bool paused);
bool AudioPaused();
