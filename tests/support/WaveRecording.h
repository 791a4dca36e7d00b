#pragma once
// Records what OpenAL Soft mixes into a WAV file, through its "wave" backend, for tests to
// listen to:
//
//   std::string error;
//   ASSERT_TRUE(WaveRecording::Configure(error)) << error;   // before this process touches OpenAL
//   ... open an OpenAL device, play, close the device (closing completes the file) ...
//   Wave wave;
//   ASSERT_TRUE(WaveRecording::Read(wave, error)) << error;
//   const float level = Rms(wave.Mix(0.1f, 0.5f));
//
// Every device opened afterwards in this process writes to the same file, from its start, in
// real time: a second of playing is a second of recording. The file holds 16-bit stereo at
// 44100 Hz, time 0 being the moment the device was opened.
//
// OpenAL Soft reads its configuration once per process, at its first call, so every test that
// touches OpenAL calls Configure first. ctest runs each test in a process of its own; running the
// whole test binary by hand works too as long as nothing opened OpenAL before.

#include <string>
#include <vector>

struct Wave
{
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;   // interleaved, in [-1, 1]

    float Seconds() const;
    // One channel (0 left, 1 right) between two times in seconds, clamped to the recording.
    std::vector<float> Channel(int channel, float from, float to) const;
    // The channels averaged, between two times.
    std::vector<float> Mix(float from, float to) const;
};

namespace WaveRecording
{
// Points OpenAL Soft at a configuration of its own that writes through the wave backend (in a
// temporary directory removed at exit). Later calls do nothing and succeed.
bool Configure(std::string& error);
const std::string& OutputPath();
// Reads the file written by the last device closed.
bool Read(Wave& wave, std::string& error);
bool ReadFile(const std::string& path, Wave& wave, std::string& error);
}   // namespace WaveRecording
