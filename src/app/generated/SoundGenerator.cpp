#include "app/generated/SoundGenerator.h"

#include "platform/Audio.h"
#include "platform/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <numbers>
#include <vector>

namespace
{
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Each clip draws from a noise source of its own with a fixed seed: the clips are content, the
// same every run, and making them takes nothing from the game's seeded source. A plain linear
// congruential step is plenty for noise and cheap enough to run per sample in a debug build.
class Noise
{
public:
    explicit Noise(uint32_t seed) : state(seed) {}
    float Next()   // in [-1, 1)
    {
        state = state * 1664525u + 1013904223u;
        return float(int32_t(state)) * (1.0f / 2147483648.0f);
    }

private:
    uint32_t state;
};

// A decaying sine A·e^(−t/τ)·sin(2πft) added into `wave` from the fractional sample position
// `start` on, for five time constants. With `wrap` the tail past the end comes round to the
// beginning, which is what makes a loop seamless. Stepped by rotation, since a start-up budget of
// a few milliseconds has no room for a sine and an exponential per sample.
void AddRing(std::vector<float>& wave, int rate, double start, float frequency, float tau, float amplitude,
             bool wrap)
{
    const long size = long(wave.size());
    const long first = long(std::ceil(start));
    const long length = std::min(long(5.0f * tau * float(rate)), size);
    const double lead =
        (double(first) - start) / double(rate);   // seconds from the onset to the first sample
    const double omega = kTwoPi * frequency / double(rate);
    const double decay = std::exp(-1.0 / (double(tau) * double(rate)));
    const double stepC = decay * std::cos(omega), stepS = decay * std::sin(omega);
    const double a0 = amplitude * std::exp(-lead / tau);
    double c = a0 * std::cos(kTwoPi * frequency * lead), s = a0 * std::sin(kTwoPi * frequency * lead);
    float* const data = wave.data();
    for (long n = 0; n < length; ++n)
    {
        long i = first + n;
        if (wrap)
            i = i >= size ? i - size : i < 0 ? i + size : i;
        if (i >= 0 && i < size)
            data[i] += float(s);
        const double nc = c * stepC - s * stepS;
        s = c * stepS + s * stepC;
        c = nc;
    }
}

// A burst of noise decaying with τ, its low end thinned by a first difference so it cracks
// rather than thumps.
void AddCrack(std::vector<float>& wave, int rate, double start, float tau, float amplitude, Noise& noise,
              bool wrap)
{
    const long size = long(wave.size());
    const long first = long(std::ceil(start));
    const long length = std::min(long(5.0f * tau * float(rate)), size);
    const float decay = std::exp(-1.0f / (tau * float(rate)));
    float envelope = amplitude, previous = 0.0f;
    float* const data = wave.data();
    for (long n = 0; n < length; ++n)
    {
        long i = first + n;
        if (wrap)
            i = i >= size ? i - size : i < 0 ? i + size : i;
        const float w = noise.Next();
        if (i >= 0 && i < size)
            data[i] += envelope * 0.5f * (w - previous);
        previous = w;
        envelope *= decay;
    }
}

// One-pole low-pass coefficient for a corner frequency.
float LowPassK(float corner, int rate)
{
    return 1.0f - std::exp(-kTwoPi * corner / float(rate));
}

// The helpers below walk raw arrays: the game is usually built for debugging, where every
// checked element access is a call, and the clips must still be made in a few milliseconds.
void RemoveDc(std::vector<float>& wave)
{
    float* const data = wave.data();
    const size_t size = wave.size();
    double sum = 0.0;
    for (size_t i = 0; i < size; ++i)
        sum += data[i];
    const float mean = size ? float(sum / double(size)) : 0.0f;
    for (size_t i = 0; i < size; ++i)
        data[i] -= mean;
}

// Scales to the peak and rounds to 16 bits.
std::unique_ptr<AudioClip> MakeClip(const std::vector<float>& wave, int rate, float peak)
{
    const float* const data = wave.data();
    const size_t size = wave.size();
    float highest = 0.0f;
    for (size_t i = 0; i < size; ++i)
        highest = std::max(highest, std::abs(data[i]));
    const float scale = highest > 0.0f ? std::min(peak, 1.0f) * 32767.0f / highest : 0.0f;
    auto clip = std::make_unique<AudioClip>();
    clip->sampleRate = rate;
    clip->samples.resize(size);
    short* const out = clip->samples.data();
    for (size_t i = 0; i < size; ++i)
    {
        const float v = data[i] * scale;
        out[i] = short(v >= 0.0f ? v + 0.5f : v - 0.5f);
    }
    return clip;
}

// Peak levels set the mix. The engine leaves room for a perfect shift doubling its volume; the
// others sit well under it, the hiss lowest since the ear hears its band best.
constexpr float kEnginePeak = 0.45f;
constexpr float kGearPeak = 0.32f;
constexpr float kNitroPeak = 0.08f;
constexpr float kClickPeak = 0.22f;
constexpr float kLimiterPeak = 0.50f;
constexpr float kChimePeak = 0.08f;   // a pure tone in the ear's best band: it reads through low
constexpr float kPurchasePeak = 0.30f;
constexpr float kRefusedPeak = 0.28f;
constexpr float kMusicPeak = 0.30f;

// A held tone from `start` for `length` samples: a sine with a linear attack and release, stepped
// by rotation like AddRing, its envelope by steps too. With `wrap` it comes round the end of the
// wave.
void AddTone(std::vector<float>& wave, int rate, long start, long length, float frequency, float amplitude,
             long attack, long release, bool wrap)
{
    const long size = long(wave.size());
    const double omega = kTwoPi * frequency / double(rate);
    const double stepC = std::cos(omega), stepS = std::sin(omega);
    double c = 1.0, s = 0.0;
    attack = std::clamp(attack, 1L, std::max(1L, length / 2));
    release = std::clamp(release, 1L, std::max(1L, length / 2));
    const float rise = amplitude / float(attack), fall = amplitude / float(release);
    float envelope = 0.0f;
    float* const data = wave.data();
    long i = start;
    for (long n = 0; n < length; ++n, ++i)
    {
        if (wrap && i >= size)
            i -= size;
        if (n < attack)
            envelope += rise;
        else if (n >= length - release)
            envelope -= fall;
        if (i >= 0 && i < size)
            data[i] += envelope * float(s);
        const double nc = c * stepC - s * stepS;
        s = c * stepS + s * stepC;
        c = nc;
    }
}

// Frequency of a note counted in semitones from A4 (440 Hz).
float Note(int semitonesFromA4)
{
    return 440.0f * std::pow(2.0f, float(semitonesFromA4) / 12.0f);
}

// Soft saturation to the loudest sample, for sounds built of many overlapping parts.
void Saturate(std::vector<float>& wave, float drive)
{
    float highest = 0.0f;
    for (const float v : wave)
        highest = std::max(highest, std::abs(v));
    if (highest > 0.0f)
        for (float& v : wave)
            v = std::tanh(drive * v / highest);
}
}   // namespace

namespace SoundGenerator
{
std::unique_ptr<AudioClip> EngineLoop()
{
    constexpr int kRate = 44100;
    constexpr int kFiringSamples = 900;   // 49 firings a second: a V8 near 735 rpm
    constexpr int kCylinders = 8;
    constexpr int kCycles = 6;
    constexpr int kFirings = kCylinders * kCycles;
    constexpr float kDrive = 2.5f;
    std::vector<float> wave(size_t(kFiringSamples) * kFirings, 0.0f);
    Noise noise(0x5EED0E01u);

    struct Ring
    {
        float frequency, tau, amplitude;
    };
    static constexpr Ring kExhaust[] = {
        {52.0f, 0.014f, 0.35f},  {100.0f, 0.014f, 0.85f}, {150.0f, 0.009f, 0.60f},  {300.0f, 0.010f, 0.80f},
        {480.0f, 0.008f, 1.00f}, {800.0f, 0.005f, 0.80f}, {1500.0f, 0.003f, 0.50f},
    };
    // Cylinders never pull quite alike; the pattern repeating every cycle gives the idle its lope.
    const float cylinderGain[kCylinders] = {1.00f, 0.86f, 0.95f, 0.78f, 1.04f, 0.90f, 0.83f, 0.97f};
    for (int k = 0; k < kFirings; ++k)
    {
        const double jitter = 0.02 * kFiringSamples * double(noise.Next());
        const double at = double(k) * kFiringSamples + jitter;
        const float a = cylinderGain[k % kCylinders] * (1.0f + 0.07f * noise.Next());
        // The exhaust pulse rings the pipe: the body's thump, the pipe's notes and the rasp above.
        for (const Ring& r : kExhaust)
            AddRing(wave, kRate, at, r.frequency, r.tau, r.amplitude * a, true);
        AddCrack(wave, kRate, at, 0.004f, 1.5f * a, noise, true);
    }

    // Mechanical and intake noise under the pulses, breathing with the firings. Filtered twice
    // round the loop so the filters start where they end, over noise that itself repeats.
    std::vector<float> white(wave.size());
    for (float& w : white)
        w = noise.Next();
    const float kLow = LowPassK(900.0f, kRate);
    float breath[kFiringSamples];
    for (int i = 0; i < kFiringSamples; ++i)
        breath[i] = 0.35f * (0.55f + 0.45f * std::exp(-5.0f * float(i) / float(kFiringSamples)));
    float low = 0.0f, lower = 0.0f;
    float* const data = wave.data();
    const float* const w = white.data();
    const int size = int(wave.size());
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < size; ++i)
        {
            low += kLow * (w[i] - low);
            lower += kLow * (low - lower);
            if (pass == 1)
                data[i] += lower * breath[i % kFiringSamples];
        }

    // A pipe driven hard flattens the peaks of its pulses: gentle saturation thickens the sound with
    // harmonics and brings its average level up towards its peak.
    float highest = 0.0f;
    for (int i = 0; i < size; ++i)
        highest = std::max(highest, std::abs(data[i]));
    if (highest > 0.0f)
        for (int i = 0; i < size; ++i)
            data[i] = std::tanh(kDrive * data[i] / highest);
    RemoveDc(wave);
    return MakeClip(wave, kRate, kEnginePeak);
}

std::unique_ptr<AudioClip> GearShift()
{
    constexpr int kRate = 44100;
    std::vector<float> wave(size_t(kRate * 0.28f), 0.0f);
    Noise noise(0x5EED0E02u);

    // The clack: the lever and the selector fork on metal, inharmonic and short.
    const double clack = 0.002 * kRate;
    AddCrack(wave, kRate, clack, 0.003f, 0.8f, noise, false);
    AddRing(wave, kRate, clack, 1370.0f, 0.012f, 0.30f, false);
    AddRing(wave, kRate, clack, 2230.0f, 0.008f, 0.20f, false);
    AddRing(wave, kRate, clack, 3410.0f, 0.005f, 0.12f, false);
    // The clunk: the gear taking up the drive a moment later, felt as much as heard.
    const double clunk = 0.045 * kRate;
    AddRing(wave, kRate, clunk, 68.0f, 0.035f, 0.90f, false);
    AddRing(wave, kRate, clunk, 141.0f, 0.020f, 0.35f, false);
    AddRing(wave, kRate, clunk, 610.0f, 0.018f, 0.22f, false);
    AddCrack(wave, kRate, clunk, 0.004f, 0.45f, noise, false);

    RemoveDc(wave);
    return MakeClip(wave, kRate, kGearPeak);
}

std::unique_ptr<AudioClip> NitroHiss()
{
    constexpr int kRate = 22050;
    constexpr int kLoopSamples = 2 * kRate;
    constexpr float kSeconds = 12.0f;   // the longest charge, at the swell's highest pitch
    Noise noise(0x5EED0E03u);

    // Two seconds of jet, seamless the same way as the engine's noise: hiss is white noise between
    // about 1.5 and 6 kHz, the rush the same gas lower down.
    std::vector<float> white(kLoopSamples), jet(kLoopSamples);
    for (float& w : white)
        w = noise.Next();
    const float kHissLow = LowPassK(1500.0f, kRate), kHissHigh = LowPassK(6000.0f, kRate);
    const float kRush = LowPassK(350.0f, kRate);
    float below = 0.0f, hiss = 0.0f, rush = 0.0f;
    const float* const in = white.data();
    float* const out = jet.data();
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < kLoopSamples; ++i)
        {
            const float w = in[i];
            below += kHissLow * (w - below);
            hiss += kHissHigh * ((w - below) - hiss);
            rush += kRush * (w - rush);
            out[i] = hiss + 1.4f * rush;
        }

    // Laid end to end for the whole charge under a slow flutter of unrelated rates, so the repeat
    // is not heard. The car swells it in and out with the burn (its volume follows the store), so
    // the clip itself only opens quickly and fades at its very end.
    std::vector<float> wave(size_t(kRate * kSeconds));
    constexpr int kBlock = 64;
    for (size_t start = 0; start < wave.size(); start += kBlock)
    {
        const float t = float(start) / float(kRate);
        const float flutter = 1.0f + 0.06f * std::sin(kTwoPi * 1.3f * t) +
                              0.05f * std::sin(kTwoPi * 2.9f * t + 1.0f) +
                              0.04f * std::sin(kTwoPi * 4.7f * t + 2.0f);
        const float onset = std::min(1.0f, t / 0.06f);
        const float fade = std::clamp((kSeconds - t) / 0.4f, 0.0f, 1.0f);
        const float gain = flutter * onset * fade;
        const size_t end = std::min(wave.size(), start + kBlock);
        float* const out = wave.data();
        const float* const in = jet.data();
        for (size_t i = start; i < end; ++i)
            out[i] = gain * in[i % kLoopSamples];
    }
    RemoveDc(wave);
    return MakeClip(wave, kRate, kNitroPeak);
}

std::unique_ptr<AudioClip> ButtonClick()
{
    constexpr int kRate = 44100;
    std::vector<float> wave(size_t(kRate * 0.04f), 0.0f);
    Noise noise(0x5EED0E04u);
    AddCrack(wave, kRate, 0.0, 0.0008f, 0.7f, noise, false);
    AddRing(wave, kRate, 0.0, 3200.0f, 0.003f, 0.5f, false);
    AddRing(wave, kRate, 0.0, 1750.0f, 0.005f, 0.3f, false);
    RemoveDc(wave);
    return MakeClip(wave, kRate, kClickPeak);
}

std::unique_ptr<AudioClip> LimiterStutter()
{
    constexpr int kRate = 44100;
    std::vector<float> wave(size_t(kRate * 0.36f), 0.0f);
    Noise noise(0x5EED0E05u);
    // Each cut ends with the unburnt mixture catching in the pipe: a sharp crackle over a short
    // thump, one every 80 ms (the engine's own volume drops in the same rhythm), the last softest.
    const float strength[] = {1.0f, 0.95f, 0.9f, 0.8f};
    for (int k = 0; k < 4; ++k)
    {
        const double start = 0.08 * k * kRate + 1.0;
        AddCrack(wave, kRate, start, 0.012f, 1.6f * strength[k], noise, false);
        AddCrack(wave, kRate, start + 0.015 * kRate, 0.006f, 0.8f * strength[k], noise, false);
        AddRing(wave, kRate, start, 120.0f, 0.025f, 0.6f * strength[k], false);
        AddRing(wave, kRate, start, 1150.0f, 0.010f, 0.3f * strength[k], false);
    }
    Saturate(wave, 1.5f);
    RemoveDc(wave);
    return MakeClip(wave, kRate, kLimiterPeak);
}

std::unique_ptr<AudioClip> PerfectShiftChime()
{
    constexpr int kRate = 44100;
    std::vector<float> wave(size_t(kRate * 0.55f), 0.0f);
    Noise noise(0x5EED0E06u);
    // E6 then B6, each a bell: the note and a fainter octave that dies sooner.
    const struct
    {
        double at;
        float frequency;
    } notes[] = {{0.0, Note(19)}, {0.07, Note(26)}};
    for (const auto& n : notes)
    {
        AddRing(wave, kRate, n.at * kRate, n.frequency, 0.16f, 0.8f, false);
        AddRing(wave, kRate, n.at * kRate, 2.0f * n.frequency, 0.05f, 0.25f, false);
    }
    // A breath of air under the notes, gone in a tenth of a second.
    AddCrack(wave, kRate, 0.0, 0.05f, 0.18f, noise, false);
    RemoveDc(wave);
    return MakeClip(wave, kRate, kChimePeak);
}

std::unique_ptr<AudioClip> PurchaseChime()
{
    constexpr int kRate = 44100;
    std::vector<float> wave(size_t(kRate * 0.7f), 0.0f);
    Noise noise(0x5EED0E07u);
    // C6 E6 G6 C7, plucked one after another, the last left to ring.
    const int notes[] = {15, 19, 22, 27};
    for (int k = 0; k < 4; ++k)
    {
        const double at = 0.055 * k * kRate;
        const float tau = k == 3 ? 0.18f : 0.07f;
        AddRing(wave, kRate, at, Note(notes[k]), tau, 0.7f, false);
        AddRing(wave, kRate, at, 3.0f * Note(notes[k]), tau * 0.4f, 0.12f, false);
    }
    AddCrack(wave, kRate, 0.165 * kRate, 0.03f, 0.12f, noise, false);   // the shimmer
    RemoveDc(wave);
    return MakeClip(wave, kRate, kPurchasePeak);
}

std::unique_ptr<AudioClip> RefusedBuzz()
{
    constexpr int kRate = 22050;
    std::vector<float> wave(size_t(kRate * 0.32f), 0.0f);
    // Odd harmonics give the buzz; the second note a fourth below the first says no.
    const float notes[] = {Note(-24), Note(-29)};   // A2, E2
    const long length = long(0.13f * kRate), gap = long(0.16f * kRate);
    for (int k = 0; k < 2; ++k)
        for (int h = 1; h <= 7; h += 2)
            AddTone(wave, kRate, k * gap, length, notes[k] * float(h), 1.0f / float(h), long(0.005f * kRate),
                    long(0.04f * kRate), false);
    Saturate(wave, 1.5f);
    RemoveDc(wave);
    return MakeClip(wave, kRate, kRefusedPeak);
}

std::unique_ptr<AudioClip> MenuMusic()
{
    constexpr int kRate = 16000;    // background music needs no more, and it is made at every start
    constexpr float kBeat = 0.5f;   // 120 beats a minute
    constexpr int kBeatsPerChord = 4;
    const long beat = long(kBeat * kRate);
    // Am, F, C, G: a bar each, eight seconds in all.
    const int chords[][3] = {{0, 3, 7}, {-4, 0, 3}, {3, 7, 10}, {-2, 2, 5}};
    const int roots[] = {-24, -28, -21, -26};   // A2, F2, C3, G2
    const long size = beat * kBeatsPerChord * long(std::size(chords));
    std::vector<float> wave(size_t(size), 0.0f);
    Noise noise(0x5EED0E08u);

    for (int c = 0; c < int(std::size(chords)); ++c)
    {
        const long chordStart = long(c) * kBeatsPerChord * beat;
        const long chordLength = kBeatsPerChord * beat;
        // The pad: the chord held, swelling in and out under the beat.
        for (const int note : chords[c])
            AddTone(wave, kRate, chordStart, chordLength + beat / 2, Note(note - 12), 0.1f, beat, beat, true);
        for (int b = 0; b < kBeatsPerChord; ++b)
        {
            const long at = chordStart + long(b) * beat;
            // The bass: the root on the beat, its octave on the off-beat.
            AddRing(wave, kRate, double(at), Note(roots[c]), 0.15f, 0.55f, true);
            AddRing(wave, kRate, double(at + beat / 2), Note(roots[c] + 12), 0.12f, 0.30f, true);
            // The arpeggio: up and down the chord in eighths, an octave above the pad, reaching up
            // at the end of every other bar.
            static constexpr int kPattern[] = {0, 1, 2, 1};
            for (int e = 0; e < 2; ++e)
            {
                const int note =
                    chords[c][kPattern[(2 * b + e) % 4]] + (c % 2 == 1 && b == 3 && e == 1 ? 12 : 0);
                AddRing(wave, kRate, double(at + e * beat / 2), Note(note), 0.09f, 0.22f, true);
            }
            // The drums: kick on one and three, snare on two and four, hats on every off-beat.
            if (b % 2 == 0)
            {
                AddRing(wave, kRate, double(at), 58.0f, 0.07f, 0.9f, true);
                AddRing(wave, kRate, double(at), 110.0f, 0.02f, 0.4f, true);
            }
            else
            {
                AddCrack(wave, kRate, double(at), 0.03f, 0.6f, noise, true);
                AddRing(wave, kRate, double(at), 185.0f, 0.03f, 0.35f, true);
            }
            AddCrack(wave, kRate, double(at + beat / 2), 0.008f, 0.25f, noise, true);
        }
    }
    RemoveDc(wave);
    return MakeClip(wave, kRate, kMusicPeak);
}
}   // namespace SoundGenerator

namespace
{
struct Maker
{
    const char* name;
    std::unique_ptr<AudioClip> (*make)();
};
constexpr Maker kMakers[] = {
    {SoundGenerator::kEngineClip, SoundGenerator::EngineLoop},
    {SoundGenerator::kGearClip, SoundGenerator::GearShift},
    {SoundGenerator::kNitroClip, SoundGenerator::NitroHiss},
    {SoundGenerator::kClickClip, SoundGenerator::ButtonClick},
    {SoundGenerator::kLimiterClip, SoundGenerator::LimiterStutter},
    {SoundGenerator::kPerfectShiftClip, SoundGenerator::PerfectShiftChime},
    {SoundGenerator::kPurchaseClip, SoundGenerator::PurchaseChime},
    {SoundGenerator::kRefusedClip, SoundGenerator::RefusedBuzz},
    {SoundGenerator::kMusicClip, SoundGenerator::MenuMusic},
};
}   // namespace

std::vector<GeneratedSound> MakeSounds()
{
    std::vector<GeneratedSound> sounds;
    for (const Maker& maker : kMakers)
        sounds.push_back({maker.name, maker.make()});
    return sounds;
}

std::unique_ptr<AudioClip> MakeSound(const std::string& name)
{
    for (const Maker& maker : kMakers)
        if (name == maker.name)
            return maker.make();
    return nullptr;
}

void AddSounds(Resources& resources, std::vector<GeneratedSound> sounds)
{
    for (GeneratedSound& sound : sounds)
    {
        if (AudioClip* existing = resources.Find<AudioClip>(sound.name))
        {
            existing->sampleRate = sound.clip->sampleRate;
            existing->samples = std::move(sound.clip->samples);
            existing->gpuHandle = 0;   // any buffer made from the old samples is stale
        }
        else
            resources.Add<AudioClip>(sound.name, std::move(sound.clip));
    }
}

void GenerateSounds(Resources& resources)
{
    AddSounds(resources, MakeSounds());
}
