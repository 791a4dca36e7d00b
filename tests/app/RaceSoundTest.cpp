// An autoplayed race listened to: the game's own content and driver, with its sound going through
// OpenAL Soft's wave writer instead of a sound card. From the recording the test hears the engine,
// its pitch climbing through every gear and dipping after every up-shift, the chime of each perfect
// shift, the rev limiter's stutter, the nitro's rush swelling and dying, and the engine's fade once
// the car is over the line; the game's own record only says when each of those happened.
//
// Two things the driver would not do are done to it, so that they can be heard: second gear is held
// on the limiter for a while (its shift button is out of use), and nitro is fired early in second
// gear, away from the shifts' chimes.
//
// The recording holds the player's car alone: the rival's engine, which plays as the player's does,
// is stopped as soon as the rival is on the line. It plays the same clip, often as near to the
// camera as the player's car: side by side in the same gear the two notes coincide and beat
// against each other (for seconds on end when the pitches are a fraction of a hertz apart), and a
// rival still racing after the player's finish drowns the faded engine with its own note.
//
// The race runs in real time (the recording does): about 25 seconds from the countdown to the fade.
#include "app/Autoplay.h"
#include "app/GameContent.h"
#include "app/Scenes.h"
#include "car/CarController.h"
#include "car/RaceState.h"
#include "platform/Audio.h"
#include "platform/Content.h"
#include "platform/OpenALAudio.h"
#include "platform/Random.h"
#include "platform/UI.h"
#include "support/Spectrum.h"
#include "support/TestWorld.h"
#include "support/WaveRecording.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// What the game did in one frame, at its time in the recording.
struct Moment
{
    float at = 0.0f;
    int gear = 0;
    float pitch = 0.0f;
    bool driving = false;
    bool finished = false;
    float limiterTimer = -1.0f;
    int perfectShifts = 0;
    bool nitro = false;
};

CarController* Car(bool rival)
{
    for (CarController* car : TheWorld().FindObjectsOfType<CarController>())
        if (car->ai == rival)
            return car;
    return nullptr;
}

// The engine clip's strongest line at pitch 1 (twice its 49 firings a second); the band below
// holds it from the lowest pitch after a shift to the highest gear's, and leaves out the firing
// rate itself, which would otherwise read as an octave down.
constexpr float kEngineLine = 97.5f;
constexpr float kBandLow = 75.0f;
constexpr float kBandHigh = 215.0f;

// The perfect-shift chime's upper note (B6), far above anything of the engine.
constexpr float kChimeNote = 1975.5f;
// The top of the nitro's hiss (1.5 to 6 kHz): above the engine's notes and above the perfect-shift
// chime's (1.3 to 4 kHz), which ring when the driver shifts while nitro burns.
constexpr float kHissLow = 4300.0f;
constexpr float kHissHigh = 6500.0f;

float Band(const Wave& wave, float from, float to)
{
    return BandLevel(wave.Mix(from, to), wave.sampleRate, kHissLow, kHissHigh);
}

// The level in 20 ms steps between two times: its lowest, and its middle value.
std::pair<float, float> Envelope(const Wave& wave, float from, float to)
{
    std::vector<float> levels;
    for (float t = from; t + 0.02f <= to; t += 0.01f)
        levels.push_back(Rms(wave.Mix(t, t + 0.02f)));
    if (levels.empty())
        return {0.0f, 0.0f};
    std::sort(levels.begin(), levels.end());
    return {levels.front(), levels[levels.size() / 2]};
}

float Chime(const Wave& wave, float from, float to)
{
    return ToneAmplitude(wave.Mix(from, to), wave.sampleRate, kChimeNote);
}

// What is heard around a time: its level and the engine line's frequency, over a 0.15 s window.
struct Heard
{
    float rms = 0.0f;
    float frequency = 0.0f;
};

Heard Listen(const Wave& wave, float at, float half = 0.075f)
{
    const std::vector<float> window = wave.Mix(at - half, at + half);
    return {Rms(window), DominantFrequency(window, wave.sampleRate, kBandLow, kBandHigh)};
}

// The lowest and highest engine frequency heard between two times, in 0.15 s windows every 0.15 s.
std::pair<float, float> FrequencyRange(const Wave& wave, float from, float to)
{
    float lo = 1e9f, hi = 0.0f;
    for (float t = from + 0.1f; t <= to - 0.1f; t += 0.15f)
    {
        const float f = Listen(wave, t).frequency;
        lo = std::min(lo, f);
        hi = std::max(hi, f);
    }
    return {lo, hi};
}
}   // namespace

TEST(RaceSound, TheEngineClimbsThroughEachGearDipsAtEveryShiftAndFadesAfterTheFinish)
{
    std::string error;
    ASSERT_TRUE(WaveRecording::Configure(error)) << error;
    ContentErrors errors;
    ASSERT_TRUE(LoadGameContent(errors)) << FormatContentErrors(errors);

    // The game as --autoplay --races 1 --seed 3 --scene 1 plays it, with a sound device.
    TestWorld tw;
    TheRandom().Seed(3);
    std::unique_ptr<OpenALAudioDevice> device = OpenALAudioDevice::Open(OpenALOptions{}, error);
    ASSERT_TRUE(device) << error;
    const Clock::time_point opened = Clock::now();
    tw.world.audio = device.get();
    Autoplay autoplay(tw.world, *TheUISystem(), AutoplayOptions{1});
    autoplay.Install();
    tw.InstallUI();
    tw.world.SetBuildList(BuildList());
    tw.world.LoadSceneNow(1);

    // The wait for a rival is passed over in quick frames (nothing is listened to there); from
    // the countdown on the frames run in real time, at about 60 a second, until the fade has had
    // its time.
    constexpr double kQuickUntil = 3.0;   // seconds of game time
    while (tw.world.time.time < kQuickUntil)
        tw.world.RunFrame(0.05f);
    constexpr float kAfterFinish = 2.6f;
    std::vector<Moment> moments;
    float finishedAt = -1.0f;
    bool stillPlaying = false;
    bool rivalSilenced = false;
    // Second gear held on the limiter for kHeld seconds, then given back; nitro kept from the driver
    // and fired 0.8 s after that, so that the limiter and the burn are heard apart.
    constexpr float kHeld = 1.2f;
    float onLimiterSince = -1.0f;
    bool held = false, released = false, nitroFired = false;
    float releasedAt = -1.0f;
    const Clock::time_point deadline = opened + std::chrono::seconds(45);
    Clock::time_point last = Clock::now();
    while (Clock::now() < deadline)
    {
        std::this_thread::sleep_until(last + std::chrono::microseconds(16667));
        const Clock::time_point now = Clock::now();
        tw.world.RunFrame(std::chrono::duration<float>(now - last).count());
        last = now;
        const float at = std::chrono::duration<float>(now - opened).count();
        CarController* car = Car(false);
        if (!car || !car->engineAudioSource)
            continue;
        moments.push_back({at, car->currentTransmission, car->engineAudioSource->pitch, car->startDriving,
                           car->isFinished, car->limiterTimer, car->gameManager->perfectShifts,
                           car->isNitro});
        GameUI& display = car->gameManager->currentUIManager->inGameUI.gameUI;
        display.useNitroButton->interactable = nitroFired;
        if (car->currentTransmission == 2 && !held)
        {
            display.nextGearButton->interactable = false;
            held = true;
        }
        if (held && !released)
        {
            if (onLimiterSince < 0.0f && car->limiterTimer >= 0.0f)
                onLimiterSince = at;
            if (onLimiterSince >= 0.0f && at > onLimiterSince + kHeld)
            {
                display.nextGearButton->interactable = true;
                released = true;
                releasedAt = at;
            }
        }
        if (!nitroFired && released && at > releasedAt + 0.8f)
        {
            display.useNitroButton->interactable = true;
            TheUISystem()->Click(*display.useNitroButton);
            nitroFired = true;
        }
        if (CarController* rival = Car(true); !rivalSilenced && rival && rival->engineAudioSource)
        {
            EXPECT_TRUE(rival->engineAudioSource->IsPlaying()) << "the rival's engine plays as well";
            rival->engineAudioSource->Stop();
            rivalSilenced = true;
        }
        if (car->isFinished && finishedAt < 0.0f)
            finishedAt = at;
        if (finishedAt >= 0.0f && at > finishedAt + kAfterFinish)
        {
            stillPlaying = car->engineAudioSource->IsPlaying();
            break;
        }
    }
    ASSERT_TRUE(rivalSilenced) << "no rival on the line";
    ASSERT_GE(finishedAt, 0.0f) << "the race was not over in time";
    EXPECT_TRUE(stillPlaying) << "the engine plays on after the finish: what follows is its fade";

    tw.world.Clear();
    tw.world.audio = tw.audio.get();
    device.reset();   // completes the recording
    Wave wave;
    ASSERT_TRUE(WaveRecording::Read(wave, error)) << error;
    ASSERT_GE(wave.Seconds(), finishedAt + kAfterFinish - 0.1f);

    // When the player's car started, changed up and finished, from the game's record.
    std::vector<float> shifts;
    float startedAt = -1.0f;
    for (size_t i = 1; i < moments.size(); ++i)
    {
        if (moments[i].gear > moments[i - 1].gear)
            shifts.push_back(moments[i].at);
        if (moments[i].driving && startedAt < 0.0f)
            startedAt = moments[i].at;
    }
    // Shifting at the top of each gear, the driver reaches sixth gear on this strip (1000 ft).
    ASSERT_GE(shifts.size(), 2u) << "the driver takes the car up through the gears";
    ASSERT_TRUE(released) << "second gear never reached its limiter";
    ASSERT_TRUE(nitroFired) << "second gear was never given back";

    // The engine is what is heard, all race long: loud enough, and its line where the game's
    // pitch puts it (the gear knock and the nitro never take over).
    int windows = 0, onPitch = 0;
    size_t next = 0;
    for (float t = startedAt + 0.1f; t < finishedAt - 0.1f; t += 0.25f, ++windows)
    {
        while (next + 1 < moments.size() && moments[next + 1].at <= t)
            ++next;
        const Heard h = Listen(wave, t);
        EXPECT_GT(h.rms, 0.03f) << "at " << t << " s";
        onPitch += std::abs(h.frequency / (kEngineLine * moments[next].pitch) - 1.0f) < 0.06f ? 1 : 0;
    }
    ASSERT_GT(windows, 16);   // the race runs about 6 s
    EXPECT_GE(onPitch, windows * 9 / 10) << onPitch << " of " << windows << " windows on the engine's pitch";

    // Every up-shift drops the note: lower in the second after the shift than just before it.
    for (size_t i = 0; i < shifts.size(); ++i)
    {
        const float before = Listen(wave, shifts[i] - 0.15f).frequency;
        const float after = FrequencyRange(wave, shifts[i] + 0.1f, shifts[i] + 1.0f).first;
        EXPECT_LT(after, 0.95f * before)
            << "shift " << i + 1 << " at " << shifts[i] << " s: " << before << " Hz, then " << after << " Hz";
    }
    // In every gear the car runs through from shift to shift, the note climbs back from that dip:
    // every gear long enough for it (the dip after a shift lasts 0.7 s and the later gears are
    // over in little more than a second; second gear, held on the limiter, is one).
    int climbs = 0;
    for (size_t gear = 2; gear <= shifts.size(); ++gear)
    {
        const float from = shifts[gear - 2], to = shifts[gear - 1];
        if (to - from < 1.5f)
            continue;
        ++climbs;
        const float dip = FrequencyRange(wave, from, from + 1.0f).first;
        const float top = Listen(wave, to - 0.15f).frequency;
        EXPECT_GT(top, 1.1f * dip) << "gear " << gear << ": from " << dip << " Hz to " << top << " Hz";
    }
    EXPECT_GE(climbs, 1) << "no gear lasted long enough to hear the note climb";

    // Through every gear the dominant pitch rises all the way to the shift, or to the limiter:
    // heard at four points from the end of the shift's dip (0.7 s) on, each above the last.
    std::vector<float> limiterStarts;
    for (size_t i = 1; i < moments.size(); ++i)
        if (const float t = moments[i].limiterTimer, was = moments[i - 1].limiterTimer;
            t >= 0.0f && (was < 0.0f || t < was))
            limiterStarts.push_back(moments[i].at - t);   // it stuttered t seconds before this frame
    for (size_t gear = 1; gear <= shifts.size(); ++gear)
    {
        float from = gear == 1 ? startedAt + 0.3f : shifts[gear - 2] + 0.8f;
        float to = shifts[gear - 1];
        for (const float l : limiterStarts)
            if (l > from && l < to)
                to = l;
        to -= 0.1f;
        if (to - from < 0.6f)
            continue;   // too short a gear to hear four points in
        float last = 0.0f;
        std::string heard;
        for (int k = 0; k < 4; ++k)
        {
            const float f = Listen(wave, from + (to - from) * float(k) / 3.0f).frequency;
            heard += std::to_string(int(f)) + " Hz ";
            if (k > 0)
                EXPECT_GT(f, 1.01f * last) << "gear " << gear << ": " << heard;
            last = f;
        }
    }

    // Every perfect shift rings the chime: its high note is there just after the shift, not before.
    int chimes = 0;
    for (size_t i = 1; i < moments.size(); ++i)
        if (moments[i].perfectShifts > moments[i - 1].perfectShifts)
        {
            const float s = moments[i].at;
            const float before = Chime(wave, s - 0.3f, s - 0.1f), after = Chime(wave, s + 0.08f, s + 0.28f);
            EXPECT_GT(after, 4.0f * before) << "perfect shift at " << s << " s";
            ++chimes;
        }
    EXPECT_GE(chimes, 2) << "the driver shifts in the window";

    // On the limiter the engine stutters each time it speaks (about every half second while second
    // gear is held there): the note drops out again and again, where just before its level was
    // steady.
    ASSERT_GE(limiterStarts.size(), 2u) << "held on the limiter for " << kHeld << " s";
    const float first = limiterStarts[0];
    const auto [plainLow, plainLevel] = Envelope(wave, first - 0.5f, first - 0.1f);
    EXPECT_GT(plainLow, 0.8f * plainLevel) << "a steady engine before the limiter";
    for (const float l : limiterStarts)
        EXPECT_LT(Envelope(wave, l, l + 0.32f).first, 0.6f * plainLevel) << "limiter at " << l << " s";

    // The nitro's rush swells in, holds, and dies away with the store instead of stopping dead.
    float nitroOn = -1.0f, nitroOff = -1.0f;
    for (size_t i = 1; i < moments.size(); ++i)
    {
        if (moments[i].nitro && !moments[i - 1].nitro && nitroOn < 0.0f)
            nitroOn = moments[i].at;
        if (!moments[i].nitro && moments[i - 1].nitro && nitroOn >= 0.0f && nitroOff < 0.0f)
            nitroOff = moments[i].at;
    }
    ASSERT_GE(nitroOn, 0.0f);
    ASSERT_GT(nitroOff, nitroOn + 1.5f) << "the burn ended before the finish";
    ASSERT_GT(nitroOn, limiterStarts.back() + 0.5f) << "the burn starts after the limiter";
    // Windows of one length: the level of a band depends on nothing else. The knock of a shift
    // (its first 0.15 s) is kept out of them: the driver shifts while nitro burns.
    const auto clearOfShifts = [&shifts](float from)
    {
        return std::none_of(shifts.begin(), shifts.end(),
                            [from](float s) { return s > from - 0.15f && s < from + 0.12f; });
    };
    float burningAt = nitroOn + 0.7f, lateAt = nitroOff - 0.14f;
    while (!clearOfShifts(burningAt) && burningAt < nitroOn + 1.4f)
        burningAt += 0.05f;
    while (!clearOfShifts(lateAt) && lateAt > nitroOff - 0.4f)
        lateAt -= 0.05f;
    const float burning = Band(wave, burningAt, burningAt + 0.12f);
    const float before = Band(wave, nitroOn - 0.14f, nitroOn - 0.02f);
    const float early = Band(wave, nitroOn, nitroOn + 0.12f);
    const float late = Band(wave, lateAt, lateAt + 0.12f);
    EXPECT_GT(burning, 1.4f * before) << "the rush is heard over the engine";
    EXPECT_LT(early, 0.8f * burning) << "it swells in";
    EXPECT_LT(late, 0.8f * burning) << "it dies away";
    EXPECT_GT(late, 1.1f * before) << "still heard as it ends";

    // After the line the engine fades: below its racing level from the first half second on, down
    // towards half of it, and its note settles at pitch 1.
    const float racing = Listen(wave, finishedAt - 0.4f, 0.3f).rms;
    for (float t = finishedAt + 0.5f; t <= finishedAt + kAfterFinish - 0.1f; t += 0.5f)
        EXPECT_LT(Listen(wave, t, 0.2f).rms, 0.95f * racing)
            << "at " << t - finishedAt << " s after the finish";
    const Heard faded = Listen(wave, finishedAt + kAfterFinish - 0.3f, 0.2f);
    EXPECT_LT(faded.rms, 0.75f * racing) << racing << " racing, " << faded.rms << " after the finish";
    EXPECT_GT(faded.rms, 0.25f * racing) << "faded, not cut off";
    EXPECT_NEAR(faded.frequency, kEngineLine, 0.04f * kEngineLine);
}
