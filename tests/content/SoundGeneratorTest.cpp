// The game's own sounds: what they are made of, how they loop, how loud they are against each
// other, and how they are registered.

#include "app/generated/SoundGenerator.h"

#include "platform/Audio.h"
#include "platform/Resources.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// Normalised circular autocorrelation at a lag: 1 for a signal that repeats exactly after it.
double CircularCorrelation(const std::vector<float>& x, size_t lag)
{
    double sum = 0.0, energy = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        sum += double(x[i]) * double(x[(i + lag) % x.size()]);
        energy += double(x[i]) * double(x[i]);
    }
    return energy > 0.0 ? sum / energy : 0.0;
}

float Decibels(float ratio)
{
    return 20.0f * std::log10(ratio);
}

TEST(SoundGenerator, EngineFiresAt40To60HzWithAnUnevenBeatAndLoopsWithoutAClick)
{
    const std::unique_ptr<AudioClip> clip = SoundGenerator::EngineLoop();
    const std::vector<float> x = ToFloat(clip->samples);
    const int rate = clip->sampleRate;
    ASSERT_GT(x.size(), size_t(rate / 2));

    // The firing period: the lag between 1/60 and 1/40 s at which the sound best repeats.
    size_t bestLag = 0;
    double best = -1.0;
    for (size_t lag = size_t(rate / 60); lag <= size_t(rate / 40); ++lag)
        if (const double r = CircularCorrelation(x, lag); r > best)
        {
            best = r;
            bestLag = lag;
        }
    const float firing = float(rate) / float(bestLag);
    EXPECT_GE(firing, 40.0f);
    EXPECT_LE(firing, 60.0f);
    EXPECT_GT(best, 0.6) << "a clear beat at " << firing << " Hz";
    EXPECT_LT(best, 0.995) << "a machine-exact repeat sounds like a buzzer, not an engine";

    // Played round, the step from the last sample to the first is an ordinary one.
    std::vector<float> steps;
    for (size_t i = 1; i < x.size(); ++i)
        steps.push_back(std::abs(x[i] - x[i - 1]));
    std::sort(steps.begin(), steps.end());
    const float typicalLargeStep = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::abs(x.front() - x.back()), typicalLargeStep);
}

// Loudness as the ear weighs it, at the same volume: the engine stands well clear of the rest,
// enough to stay in front at the volumes the car and menu content give each sound.
TEST(SoundGenerator, EngineIsTheLoudestSoundAndLeavesHeadroomForAPerfectShift)
{
    const std::unique_ptr<AudioClip> engine = SoundGenerator::EngineLoop();
    const std::vector<float> e = ToFloat(engine->samples);
    const float engineLoudness = PeakLoudness(e, engine->sampleRate, 0.1f);

    struct Case
    {
        const char* name;
        std::unique_ptr<AudioClip> clip;
    };
    Case others[] = {{"gear shift", SoundGenerator::GearShift()},
                     {"nitro", SoundGenerator::NitroHiss()},
                     {"click", SoundGenerator::ButtonClick()},
                     {"perfect shift", SoundGenerator::PerfectShiftChime()}};
    for (const Case& c : others)
    {
        const float loudness = PeakLoudness(ToFloat(c.clip->samples), c.clip->sampleRate, 0.1f);
        EXPECT_GT(loudness, 0.0f) << c.name;
        EXPECT_GE(Decibels(engineLoudness / loudness), 6.0f) << c.name;
    }

    // A perfect shift doubles the engine's volume; it must not clip then.
    const float peak =
        *std::max_element(e.begin(), e.end(), [](float a, float b) { return std::abs(a) < std::abs(b); });
    EXPECT_LE(2.0f * std::abs(peak), 1.0f);
}

// In the garage no engine runs: there the music sits under the answers to the player's presses.
TEST(SoundGenerator, TheGaragesAnswersStandClearOfItsMusic)
{
    const std::unique_ptr<AudioClip> music = SoundGenerator::MenuMusic();
    const float musicLoudness = PeakLoudness(ToFloat(music->samples), music->sampleRate, 0.1f);
    ASSERT_GT(musicLoudness, 0.0f);
    for (const auto& [name, clip] : {std::pair{"purchase", SoundGenerator::PurchaseChime()},
                                     std::pair{"refused", SoundGenerator::RefusedBuzz()}})
        EXPECT_GE(Decibels(PeakLoudness(ToFloat(clip->samples), clip->sampleRate, 0.1f) / musicLoudness),
                  3.0f)
            << name;
}

TEST(SoundGenerator, NitroIsHissLongEnoughForAFullChargeAndTheShortSoundsAreShort)
{
    const std::unique_ptr<AudioClip> nitro = SoundGenerator::NitroHiss();
    EXPECT_GE(nitro->Length(), 6.0f);
    const std::vector<float> n = ToFloat(nitro->samples);
    // Rushing gas sits high, broad and toneless: most of its energy well above the engine's.
    const std::vector<float> middle(n.begin() + n.size() / 4, n.begin() + n.size() / 4 + 16384);
    EXPECT_GT(SpectralCentroid(middle, nitro->sampleRate, 20.0f, 11000.0f), 1500.0f);
    const float strongest = DominantFrequency(middle, nitro->sampleRate, 100.0f, 10000.0f);
    EXPECT_LT(ToneAmplitude(middle, nitro->sampleRate, strongest), 0.5f * Rms(middle))
        << "no tone stands out";

    EXPECT_LE(SoundGenerator::GearShift()->Length(), 0.5f);
    EXPECT_LE(SoundGenerator::ButtonClick()->Length(), 0.1f);
}

TEST(GenerateSounds, RegistersEveryNameAndRefillsAClipAlreadyThereInPlace)
{
    Resources resources;
    auto placeholder = std::make_unique<AudioClip>();
    placeholder->samples.assign(10, 0);
    placeholder->gpuHandle = 77;   // a buffer made from the old samples
    AudioClip* held = resources.Add<AudioClip>(SoundGenerator::kEngineClip, std::move(placeholder));

    GenerateSounds(resources);
    EXPECT_EQ(resources.Find<AudioClip>(SoundGenerator::kEngineClip), held) << "pointers to it stay valid";
    EXPECT_GT(held->samples.size(), 10u);
    EXPECT_EQ(held->gpuHandle, 0u) << "the old buffer must not be played";

    std::vector<std::vector<short>> first;
    for (const char* name :
         {SoundGenerator::kEngineClip, SoundGenerator::kGearClip, SoundGenerator::kNitroClip,
          SoundGenerator::kClickClip, SoundGenerator::kLimiterClip, SoundGenerator::kPerfectShiftClip,
          SoundGenerator::kPurchaseClip, SoundGenerator::kRefusedClip, SoundGenerator::kMusicClip})
    {
        const AudioClip* clip = resources.Find<AudioClip>(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_FALSE(clip->samples.empty()) << name;
        first.push_back(clip->samples);
    }
    // The same sounds every run.
    GenerateSounds(resources);
    EXPECT_EQ(resources.Find<AudioClip>(SoundGenerator::kNitroClip)->samples, first[2]);
    EXPECT_EQ(held->samples, first[0]);
}

// The level in 5 ms steps: where the bangs of a stutter are.
std::vector<float> Envelope(const std::vector<float>& x, int rate)
{
    const size_t step = size_t(rate / 200);
    std::vector<float> out;
    for (size_t i = 0; i + step <= x.size(); i += step)
        out.push_back(Rms(std::vector<float>(x.begin() + long(i), x.begin() + long(i + step))));
    return out;
}

TEST(SoundGenerator, TheLimiterBangsFourTimesEightyMillisecondsApart)
{
    const std::unique_ptr<AudioClip> clip = SoundGenerator::LimiterStutter();
    // The crackle's envelope: the first difference leaves the cracks and thins the thumps' tails.
    const std::vector<float> x = ToFloat(clip->samples);
    std::vector<float> crackle(x.size(), 0.0f);
    for (size_t i = 1; i < x.size(); ++i)
        crackle[i] = x[i] - x[i - 1];
    const std::vector<float> env = Envelope(crackle, clip->sampleRate);
    const float loudest = *std::max_element(env.begin(), env.end());
    // A bang: a step that rises above 40 % of the loudest from below it, its own crackle (40 ms)
    // counted once.
    std::vector<float> bangs;
    for (size_t i = 0; i < env.size(); ++i)
        if (env[i] > 0.4f * loudest && (i == 0 || env[i - 1] <= 0.4f * loudest) &&
            (bangs.empty() || float(i) * 0.005f - bangs.back() > 0.04f))
            bangs.push_back(float(i) * 0.005f);
    ASSERT_EQ(bangs.size(), 4u);
    for (size_t i = 1; i < bangs.size(); ++i)
        EXPECT_NEAR(bangs[i] - bangs[i - 1], 0.08f, 0.01f);
    EXPECT_LT(clip->Length(), 0.4f) << "short: it speaks again while the revs stay at the limit";
}

TEST(SoundGenerator, ThePerfectShiftChimesHighAboveTheEngineOnTwoRisingNotes)
{
    const std::unique_ptr<AudioClip> clip = SoundGenerator::PerfectShiftChime();
    const std::vector<float> x = ToFloat(clip->samples);
    const int rate = clip->sampleRate;
    const std::vector<float> first(x.begin(), x.begin() + long(0.06f * float(rate)));
    const std::vector<float> later(x.begin() + long(0.1f * float(rate)),
                                   x.begin() + long(0.3f * float(rate)));
    EXPECT_NEAR(DominantFrequency(first, rate, 500.0f, 5000.0f), 1318.5f, 30.0f) << "E6 first";
    EXPECT_NEAR(DominantFrequency(later, rate, 1500.0f, 5000.0f), 1975.5f, 20.0f) << "then B6";
    EXPECT_GT(ToneAmplitude(later, rate, 1975.5f), 3.0f * ToneAmplitude(later, rate, 195.0f))
        << "nothing where the engine's notes are";
    EXPECT_LT(clip->Length(), 0.6f);
}

TEST(SoundGenerator, APurchaseRingsBrightAndARefusalBuzzesLowAndFalls)
{
    const std::unique_ptr<AudioClip> yes = SoundGenerator::PurchaseChime();
    const std::unique_ptr<AudioClip> no = SoundGenerator::RefusedBuzz();
    const std::vector<float> y = ToFloat(yes->samples), n = ToFloat(no->samples);
    EXPECT_GT(SpectralCentroid(y, yes->sampleRate, 20.0f, 10000.0f), 1000.0f);
    EXPECT_LT(SpectralCentroid(n, no->sampleRate, 20.0f, 10000.0f), 600.0f);
    // The refusal's two notes: A2 then the E below it.
    const size_t half = n.size() / 2;
    const std::vector<float> firstNote(n.begin(), n.begin() + long(half)),
        secondNote(n.begin() + long(half), n.end());
    EXPECT_NEAR(DominantFrequency(firstNote, no->sampleRate, 60.0f, 150.0f), 110.0f, 4.0f);
    EXPECT_NEAR(DominantFrequency(secondNote, no->sampleRate, 60.0f, 150.0f), 82.4f, 4.0f);
    for (const AudioClip* clip : {yes.get(), no.get()})
        EXPECT_LT(clip->Length(), 0.8f) << "answers, not tunes";
}

TEST(SoundGenerator, TheMusicIsEightSecondsOnTheBeatAndLoopsWithoutAClick)
{
    const std::unique_ptr<AudioClip> clip = SoundGenerator::MenuMusic();
    const std::vector<float> x = ToFloat(clip->samples);
    EXPECT_NEAR(clip->Length(), 8.0f, 0.01f);
    // Round the loop the step from the last sample to the first is an ordinary one.
    std::vector<float> steps;
    for (size_t i = 1; i < x.size(); ++i)
        steps.push_back(std::abs(x[i] - x[i - 1]));
    std::sort(steps.begin(), steps.end());
    EXPECT_LE(std::abs(x.front() - x.back()), steps[steps.size() * 999 / 1000]);
    // The beat: the level repeats every half second far better than at a lag off the beat.
    const std::vector<float> env = Envelope(x, clip->sampleRate);
    EXPECT_GT(CircularCorrelation(env, 100), CircularCorrelation(env, 70) + 0.05) << "120 beats a minute";
}
}   // namespace
