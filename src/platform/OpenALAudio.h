#pragma once
// The OpenAL Soft backend of the audio service.
//
// Each clip becomes one OpenAL buffer the first time it plays; each playing AudioSource holds
// one OpenAL source (a "voice") while it is among the most important sources playing. When more
// sources play than the device mixes, the least important (highest priority number) give way:
// they keep playing in name, their time runs on as with the null device, and they take a voice
// back at the right place when one frees up.
//
// Positions: sources sit at their objects' world positions and the listener at the active camera
// (the one tagged "MainCamera", else the first active Camera). Screen-space UI sources (objects
// under a RectTransform) play at the listener. Volume falls gently with distance, so the car in
// front of the camera is loudest.

#include "platform/Audio.h"

#include <memory>
#include <string>

struct OpenALOptions
{
    // Output device by OpenAL name; empty for the system's default.
    std::string deviceName;
    // At most this many sources sound at once (fewer when the device mixes fewer).
    int maxVoices = 32;
};

class OpenALAudioDevice : public AudioDevice
{
public:
    // Null when no device can be opened; `error` then says why.
    static std::unique_ptr<OpenALAudioDevice> Open(const OpenALOptions& options, std::string& error);
    ~OpenALAudioDevice() override;
    OpenALAudioDevice(const OpenALAudioDevice&) = delete;
    OpenALAudioDevice& operator=(const OpenALAudioDevice&) = delete;

    void Play(AudioSource& source) override;
    void Stop(AudioSource& source) override;
    bool IsPlaying(const AudioSource& source) const override;
    void Forget(AudioSource& source) override;
    void Update(World& world, float frameTime) override;

    // Whether the source has a voice, i.e. is heard rather than only running on in time.
    bool IsAudible(const AudioSource& source) const;
    // How many sources can sound at once on this device.
    int VoiceLimit() const;

private:
    struct State;
    explicit OpenALAudioDevice(std::unique_ptr<State> state);
    std::unique_ptr<State> state;
};

// The OpenAL device; without one the game runs silently on the null device, after one log line.
std::unique_ptr<AudioDevice> CreateOpenALAudioDevice(const OpenALOptions& options = {});
// The same in two steps, so that the device can be opened on another thread while the game starts
// and the log line said once the log is open: the outcome of OpenALAudioDevice::Open (the device,
// or null with its error) becomes the device to play on.
std::unique_ptr<AudioDevice> AdoptOpenALAudioDevice(std::unique_ptr<OpenALAudioDevice> device,
                                                    const std::string& error);
