/*
 * Makes OpenAL Soft write its mix to a WAV file and reads that file back as floats. Configure
 * writes a configuration file into a directory named after the process and points the library at
 * it through environment variables, so it has to run before the library's first call. Read then
 * parses the recording through ReadFile, which also takes other paths, and Wave cuts channels and
 * time ranges out of the result. The paths and the configured flag live in one process-wide Place,
 * whose destructor removes the directory at exit.
 */
#include "support/WaveRecording.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
namespace fs = std::filesystem;

// Where the recording lives. The directory is deleted only once Configure has succeeded, and the
// error_code overload keeps a failed removal from throwing out of a destructor.
struct Place
{
    fs::path directory;
    std::string config;
    std::string output;
    bool configured = false;
    ~Place()
    {
        std::error_code ignored;
        if (configured)
            fs::remove_all(directory, ignored);
    }
};

Place& ThePlace()
{
    // Built at the first call and destroyed at normal process exit, which is when the recording
    // disappears.
    static Place place;
    return place;
}

uint32_t Le32(const unsigned char* p)
{
    // Assembles the value byte by byte, so the host's byte order does not matter: 44 AC 00 00
    // gives 44100.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Le16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
}   // namespace

float Wave::Seconds() const
{
    // Samples are counted over all channels, so 88200 stereo samples at 44100 Hz last one second.
    return sampleRate > 0 && channels > 0 ? float(samples.size() / size_t(channels)) / float(sampleRate)
                                          : 0.0f;
}

std::vector<float> Wave::Channel(int channel, float from, float to) const
{
    std::vector<float> out;
    if (sampleRate <= 0 || channels <= 0 || channel < 0 || channel >= channels)
        return out;
    const size_t frames = samples.size() / size_t(channels);
    // Times become frame indices, with negative times taken as 0 and late ones as the end. A start
    // at or after the end leaves the loop nothing to copy, and the result is empty.
    const size_t first = std::min(frames, size_t(std::max(0.0f, from) * float(sampleRate)));
    const size_t last = std::min(frames, size_t(std::max(0.0f, to) * float(sampleRate)));
    // Steps through the interleaved data frame by frame; in stereo, frame 3 of channel 1 is sample
    // 7.
    for (size_t i = first; i < last; ++i)
        out.push_back(samples[i * size_t(channels) + size_t(channel)]);
    return out;
}

std::vector<float> Wave::Mix(float from, float to) const
{
    std::vector<float> out = Channel(0, from, to);
    // Every channel is cut with the same times and so has the same length as the first, which lets
    // one index serve both vectors.
    for (int c = 1; c < channels; ++c)
    {
        const std::vector<float> other = Channel(c, from, to);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] += other[i];
    }
    for (float& s : out)
        s /= float(std::max(channels, 1));
    return out;
}

bool WaveRecording::Configure(std::string& error)
{
    Place& place = ThePlace();
    if (place.configured)
        return true;
    std::error_code ec;
    // The process id keeps test processes that run at the same time from writing over each other's
    // recording.
    place.directory = fs::temp_directory_path(ec) / ("dragstrip-wave-" + std::to_string(getpid()));
    fs::create_directories(place.directory, ec);
    if (ec)
    {
        error = "cannot make " + place.directory.string() + ": " + ec.message();
        return false;
    }
    place.config = (place.directory / "alsoft.conf").string();
    place.output = (place.directory / "out.wav").string();
    std::ofstream conf(place.config, std::ios::trunc);
    conf << "[general]\n"
            "drivers = wave\n"
            "channels = stereo\n"
            "sample-type = int16\n"
            "frequency = 44100\n"
            "period_size = 512\n"
            "hrtf = false\n"
            "[wave]\n"
            "file = "
         << place.output << "\n";
    // Closing flushes the buffer, so a write that fails only at that point still shows in the
    // stream state tested next.
    conf.close();
    if (!conf)
    {
        error = "cannot write " + place.config;
        return false;
    }
    // The driver list from the environment (the test runner sets the null driver) would win
    // over the file's.
    setenv("ALSOFT_CONF", place.config.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    // Set after every step has worked, so a call that follows a failure tries again instead of
    // returning early.
    place.configured = true;
    return true;
}

const std::string& WaveRecording::OutputPath()
{
    return ThePlace().output;
}

bool WaveRecording::Read(Wave& wave, std::string& error)
{
    if (!ThePlace().configured)
    {
        error = "WaveRecording::Configure was not called";
        return false;
    }
    return ReadFile(OutputPath(), wave, error);
}

bool WaveRecording::ReadFile(const std::string& path, Wave& wave, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error =
            "no recording at " + path +
            " (did OpenAL read its configuration before WaveRecording::Configure? run the test on its own)";
        return false;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    // The first 12 bytes are "RIFF", a size and "WAVE". The size is not used; the walk below goes
    // by the bytes really present.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    {
        error = path + " is not a WAV file";
        return false;
    }
    int format = 0, bits = 0;
    // Drops whatever the caller's Wave held, since samples are appended below.
    wave = Wave{};
    size_t at = 12;
    // Needs a whole 8-byte chunk header, which also keeps the subtraction for the size from
    // wrapping below zero.
    while (at + 8 <= bytes.size())
    {
        const unsigned char* chunk = bytes.data() + at;
        // A writer stopped before it finished leaves the last size unset; take what is there.
        const size_t size = std::min<size_t>(Le32(chunk + 4), bytes.size() - at - 8);
        const unsigned char* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16)
        {
            format = Le16(body);
            wave.channels = Le16(body + 2);
            wave.sampleRate = int(Le32(body + 4));
            bits = Le16(body + 14);
            if (format == 0xFFFE && size >= 26)   // extensible: the real format opens the sub-format
                format = Le16(body + 24);
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            // Relies on the format chunk coming before the data; without it format and bits are
            // still 0 and the error branch is taken. The int16_t cast restores the sign, so 0x8000
            // becomes -32768 and then -1.
            if (format == 1 && bits == 16)
                for (size_t i = 0; i + 1 < size; i += 2)
                    wave.samples.push_back(float(int16_t(Le16(body + i))) / 32768.0f);
            else if (format == 3 && bits == 32)
                for (size_t i = 0; i + 3 < size; i += 4)
                {
                    const uint32_t u = Le32(body + i);
                    float f;
                    std::memcpy(&f, &u, sizeof f);
                    wave.samples.push_back(f);
                }
            else
            {
                error = path + ": sample format " + std::to_string(format) + " with " + std::to_string(bits) +
                        " bits is not read here";
                return false;
            }
        }
        // Chunks start at even offsets, so an odd size is followed by a padding byte: a size of 5
        // moves on by 14.
        at += 8 + size + (size & 1);
    }
    // A file with a format chunk but no data chunk gets past this and succeeds with no samples.
    if (wave.channels <= 0 || wave.sampleRate <= 0)
    {
        error = path + " has no format chunk";
        return false;
    }
    return true;
}
