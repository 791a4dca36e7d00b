// The OpenAL backend against OpenAL Soft's wave writer: what the tests play is recorded and
// listened to.

#include "platform/OpenALAudio.h"

#include "app/generated/SoundGenerator.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "support/Spectrum.h"
#include "support/TestWorld.h"
#include "support/WaveRecording.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

// A loopable sine: a whole number of periods in one second.
std::unique_ptr<AudioClip> Tone(float frequency, float amplitude = 0.5f)
{
    // The loop is seamless for whole frequencies: 440 Hz ends its 440th period exactly at the last
    // sample, while 440.5 would jump at the seam. Half amplitude leaves room for several tones in
    // one mix.
    auto clip = std::make_unique<AudioClip>();
    clip->sampleRate = 44100;
    clip->samples.resize(44100);
    for (size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] =
            short(32767.0f * amplitude *
                  std::sin(2.0f * std::numbers::pi_v<float> * frequency * float(i) / 44100.0f));
    return clip;
}

// A test opens a device, places sources in the scene, lets real time pass with Hear, and then
// reads the recording with CloseAndRead. Times taken with Now() in between say which stretch of
// the recording to listen to.
class OpenALAudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(WaveRecording::Configure(error)) << error;
    }

    // A test that stopped at a failed ASSERT still gets its scene and device taken down; after
    // CloseAndRead there is no device left to close.
    void TearDown() override { Close(); }

    // A device on the wave writer, wired into the world in place of the null one.
    OpenALAudioDevice& Open(int maxVoices = 32)
    {
        std::string error;
        OpenALOptions options;
        options.maxVoices = maxVoices;
        device = OpenALAudioDevice::Open(options, error);
        EXPECT_TRUE(device) << error;
        // The zero point for Now(). It is taken just after the device opens and so matches the
        // recording only roughly, which is why the tests keep a margin around each change.
        opened = Clock::now();
        tw.world.audio = device.get();
        return *device;
    }

    // Closing completes the recording; the scene goes first, while the device still hears it.
    Wave CloseAndRead()
    {
        Close();
        Wave wave;
        std::string error;
        EXPECT_TRUE(WaveRecording::Read(wave, error)) << error;
        return wave;
    }

    void Close()
    {
        // The order matters: sources go while the world still points at the device they play on,
        // then the world gets the null device back, and then the device is destroyed, so no
        // pointer to it is left behind.
        tw.world.Clear();
        tw.world.audio = tw.audio.get();
        device.reset();
    }

    // Frames of real time, as the game runs them, for about `seconds`.
    void Hear(float seconds)
    {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(int(seconds * 1000.0f));
        Clock::time_point last = Clock::now();
        while (Clock::now() < end)
        {
            // The recording runs in real time, so each frame is given the time that really passed.
            // A fixed step would let the scene drift away from the sound, as a sleep can last
            // longer than asked.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const Clock::time_point now = Clock::now();
            tw.world.RunFrame(std::chrono::duration<float>(now - last).count());
            last = now;
        }
    }

    // Seconds since the device opened: where we are in the recording.
    float Now() const { return std::chrono::duration<float>(Clock::now() - opened).count(); }

    // A lower priority number is more important. The source belongs to its object in the world, so
    // the reference ends when Close clears the scene, and the clip is held by address, not copied.
    AudioSource& Source(AudioClip& clip, bool loop = true, glm::vec3 position = {0, 0, 0}, int priority = 128)
    {
        GameObject* o = tw.world.CreateObject("sound");
        o->transform.localPosition = position;
        AudioSource* s = o->AddComponent<AudioSource>();
        s->clip = &clip;
        s->loop = loop;
        s->priority = priority;
        return *s;
    }

    TestWorld tw;
    std::unique_ptr<OpenALAudioDevice> device;
    Clock::time_point opened;
};

TEST_F(OpenALAudioTest, EngineIsHeardAndDoublingThePitchDoublesItsFrequency)
{
    const std::unique_ptr<AudioClip> engine = SoundGenerator::EngineLoop();
    float centroid[2] = {0, 0}, peak[2] = {0, 0};
    const float pitches[2] = {1.0f, 2.0f};
    for (int i = 0; i < 2; ++i)
    {
        // A new device for each pitch gives each its own recording, so the two spectra cannot mix.
        Open();
        AudioSource& s = Source(*engine);
        s.pitch = pitches[i];
        s.Play();
        Hear(0.45f);
        EXPECT_TRUE(s.IsPlaying());
        const Wave wave = CloseAndRead();
        ASSERT_GE(wave.Seconds(), 0.4f);
        // Listening starts at 0.1 seconds to leave out the start and ends before the 0.45 seconds
        // that were played.
        const std::vector<float> heard = wave.Mix(0.1f, 0.4f);
        EXPECT_GT(Rms(heard), 0.02f) << "pitch " << pitches[i];
        // Played twice as fast, all partials of the sound move up by the same factor. The balance
        // point of the whole spectrum and its strongest low tone must therefore both double.
        centroid[i] = SpectralCentroid(heard, wave.sampleRate, 20.0f, 10000.0f);
        peak[i] = DominantFrequency(heard, wave.sampleRate, 30.0f, 1000.0f);
    }
    EXPECT_NEAR(centroid[1] / centroid[0], 2.0f, 0.1f) << centroid[0] << " Hz, then " << centroid[1] << " Hz";
    EXPECT_NEAR(peak[1] / peak[0], 2.0f, 0.1f) << peak[0] << " Hz, then " << peak[1] << " Hz";
}

TEST_F(OpenALAudioTest, LeastImportantSourceGivesWayAndComesBackWhenAVoiceFrees)
{
    const std::unique_ptr<AudioClip> low = Tone(440.0f), mid = Tone(660.0f), high = Tone(880.0f);
    // Two voices for three sources, so one of them has to go unheard.
    OpenALAudioDevice& d = Open(2);
    ASSERT_EQ(d.VoiceLimit(), 2);
    // The least important starts first and holds a voice until a more important one wants it.
    AudioSource& unimportant = Source(*mid, true, {}, 200);
    AudioSource& first = Source(*low, true, {}, 10);
    AudioSource& second = Source(*high, true, {}, 100);
    unimportant.Play();
    first.Play();
    second.Play();
    // The numbers are 10, 100 and 200: the two smaller ones hold the voices, although the source
    // with 200 started first.
    EXPECT_TRUE(d.IsAudible(first));
    EXPECT_TRUE(d.IsAudible(second));
    EXPECT_FALSE(d.IsAudible(unimportant));
    EXPECT_TRUE(unimportant.IsPlaying()) << "it plays on in time, only unheard";
    Hear(0.35f);
    const float swapAt = Now();
    first.Stop();
    Hear(0.05f);
    EXPECT_TRUE(d.IsAudible(unimportant));
    Hear(0.35f);

    const Wave wave = CloseAndRead();
    // Starting at 0.05 leaves out the moment in which the least important source may have held a
    // voice.
    const std::vector<float> before = wave.Mix(0.05f, swapAt - 0.05f);
    // The stretch begins 0.1 seconds after the stop, when the handover is done, and ends within
    // the 0.4 seconds heard since. Each source has its own frequency, so one mix shows which of
    // them are sounding.
    const std::vector<float> after = wave.Mix(swapAt + 0.1f, swapAt + 0.35f);
    const int rate = wave.sampleRate;
    EXPECT_GT(ToneAmplitude(before, rate, 440.0f), 0.05f);
    EXPECT_GT(ToneAmplitude(before, rate, 880.0f), 0.05f);
    EXPECT_LT(ToneAmplitude(before, rate, 660.0f), 0.005f);
    EXPECT_LT(ToneAmplitude(after, rate, 440.0f), 0.005f);
    EXPECT_GT(ToneAmplitude(after, rate, 660.0f), 0.05f);
    EXPECT_GT(ToneAmplitude(after, rate, 880.0f), 0.05f);
}

TEST_F(OpenALAudioTest, RaisingAPriorityNumberWhilePlayingHandsTheVoiceOver)
{
    const std::unique_ptr<AudioClip> a = Tone(440.0f), b = Tone(660.0f);
    OpenALAudioDevice& d = Open(1);
    AudioSource& playing = Source(*a, true, {}, 100);
    AudioSource& waiting = Source(*b, true, {}, 120);
    playing.Play();
    waiting.Play();
    tw.RunFrames(1);
    EXPECT_TRUE(d.IsAudible(playing));
    EXPECT_FALSE(d.IsAudible(waiting));
    // 100 + 50 = 150 now ranks behind the waiting source's 120. Nothing starts or stops here, so
    // it is the next frame that has to notice the new order.
    playing.priority += 50;   // as the player's engine does once it is set up
    tw.RunFrames(1);
    EXPECT_FALSE(d.IsAudible(playing));
    EXPECT_TRUE(d.IsAudible(waiting));
    EXPECT_TRUE(playing.IsPlaying());
}

TEST_F(OpenALAudioTest, AudioPauseSilencesAllButWhatIsHeardThroughItAndHoldsWhatStartsMeanwhile)
{
    const std::unique_ptr<AudioClip> running = Tone(440.0f), later = Tone(880.0f), through = Tone(660.0f);
    Open();
    AudioSource& s = Source(*running);
    AudioSource& t = Source(*later);
    AudioSource& u = Source(*through);   // a pause menu's click, say
    u.ignorePause = true;
    s.Play();
    Hear(0.3f);
    const float pausedAt = Now();
    SetAudioPaused(true);
    // One frame with the pause in force before the other two sources start, so that they really
    // begin during it.
    tw.RunFrames(1);
    t.Play();   // started during the pause: waits for it to end
    u.Play();   // heard at once
    Hear(0.35f);
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_TRUE(t.IsPlaying());
    const float resumedAt = Now();
    SetAudioPaused(false);
    tw.RunFrames(1);
    Hear(0.3f);

    const Wave wave = CloseAndRead();
    const int rate = wave.sampleRate;
    const std::vector<float> before = wave.Mix(0.05f, pausedAt - 0.05f);
    // The first 0.1 seconds after the pause are skipped, since sound already under way may take a
    // moment to fade from the recording.
    const std::vector<float> during = wave.Mix(pausedAt + 0.1f, resumedAt - 0.02f);
    const std::vector<float> after = wave.Mix(resumedAt + 0.1f, resumedAt + 0.3f);
    EXPECT_GT(Rms(before), 0.1f);
    // Below 0.005 counts as unheard and above 0.05 as heard; the tenfold gap keeps noise and
    // leakage between frequencies from deciding the result.
    EXPECT_LT(ToneAmplitude(during, rate, 440.0f), 0.005f);
    EXPECT_LT(ToneAmplitude(during, rate, 880.0f), 0.005f);
    EXPECT_GT(ToneAmplitude(during, rate, 660.0f), 0.05f);
    EXPECT_GT(ToneAmplitude(after, rate, 440.0f), 0.05f);
    EXPECT_GT(ToneAmplitude(after, rate, 880.0f), 0.05f);
}

TEST_F(OpenALAudioTest, OneShotEndsOnItsOwnAndAStoppedLoopFallsSilent)
{
    const std::unique_ptr<AudioClip> tone = Tone(440.0f);
    // A copy, so that shortening it leaves the looped clip at its full second.
    auto shortClip = std::make_unique<AudioClip>(*tone);
    shortClip->samples.resize(4410);   // a tenth of a second
    Open();
    AudioSource& once = Source(*shortClip, false);
    AudioSource& loop = Source(*tone, true);
    once.Play();
    loop.Play();
    // More than twice the length of the short clip, so it must have ended by itself while the loop
    // goes on.
    Hear(0.25f);
    EXPECT_FALSE(once.IsPlaying());
    EXPECT_FALSE(once.playing);
    EXPECT_TRUE(loop.IsPlaying());
    const float stoppedAt = Now();
    loop.Stop();
    EXPECT_FALSE(loop.IsPlaying());
    Hear(0.25f);

    const Wave wave = CloseAndRead();
    EXPECT_GT(Rms(wave.Mix(0.02f, stoppedAt - 0.02f)), 0.1f);
    // Measured over all frequencies: once the loop has stopped too, nothing at all may be left.
    EXPECT_LT(Rms(wave.Mix(stoppedAt + 0.08f, stoppedAt + 0.25f)), 0.002f);
}

TEST_F(OpenALAudioTest, AClipStillToBeMadeIsMadeForAOneOffAndWaitedForByALoop)
{
    // As a host without threads registers its sounds: each clip with its maker.
    const auto later = [](std::unique_ptr<AudioClip> made)
    {
        auto clip = std::make_unique<AudioClip>();
        // The shared pointer keeps the lambda copyable; capturing the unique pointer itself would
        // make it move-only.
        clip->maker = [made = std::shared_ptr<AudioClip>(std::move(made))](AudioClip& c)
        {
            c.sampleRate = made->sampleRate;
            c.samples = made->samples;
        };
        return clip;
    };
    auto shortTone = Tone(880.0f);
    shortTone->samples.resize(22050);   // half a second
    const std::unique_ptr<AudioClip> oneOffClip = later(std::move(shortTone));
    const std::unique_ptr<AudioClip> loopClip = later(Tone(440.0f));
    Open();
    AudioSource& oneOff = Source(*oneOffClip, false);
    AudioSource& loop = Source(*loopClip, true);
    oneOff.Play();
    loop.Play();
    // Checked before a frame has run, so it is Play itself that made the clip.
    EXPECT_FALSE(oneOffClip->Pending()) << "a one-off's clip is made as it starts";
    EXPECT_TRUE(loopClip->Pending()) << "a loop's is not";
    Hear(0.1f);
    EXPECT_TRUE(oneOff.IsPlaying()) << "it lasts as long as its clip";
    EXPECT_TRUE(loop.IsPlaying()) << "the loop plays on, unheard, while its clip is made";
    EXPECT_FALSE(device->IsAudible(loop));
    // Stopped before the loop's clip is made, so that what is heard afterwards can come from the
    // loop alone.
    oneOff.Stop();
    const float madeAt = Now();
    loopClip->Realize();
    Hear(0.3f);
    EXPECT_TRUE(device->IsAudible(loop)) << "heard once its clip is there";

    const Wave wave = CloseAndRead();
    // The loop is still unheard in this stretch, so its level is that of the one-off.
    const float beforeLoop = Rms(wave.Mix(0.02f, madeAt - 0.02f));
    EXPECT_GT(beforeLoop, 0.1f) << "the one-off was heard";
    EXPECT_GT(Rms(wave.Mix(madeAt + 0.1f, madeAt + 0.25f)), 0.1f) << "and the loop after its clip was made";
}

// The scene is left-handed with +Z forward; a mistake in turning it into OpenAL's frame puts
// sounds on the wrong side.
TEST_F(OpenALAudioTest, ListenerFollowsTheMainCameraSoSoundsComeFromTheirSide)
{
    const std::unique_ptr<AudioClip> tone = Tone(440.0f);
    struct Case
    {
        float cameraYaw;          // degrees about +Y
        glm::vec3 sourceOffset;   // from the camera, world axes
    };
    // At yaw 0 the camera's right is +X, so the first source is heard on the right; at yaw 180 the
    // same offset is on the left. At yaw 90 the camera looks along +X and its right is -Z, which
    // puts {0, 0, -6} on the right.
    for (const Case c : {Case{0.0f, {6, 0, 0}}, Case{0.0f, {-6, 0, 0}}, Case{180.0f, {6, 0, 0}},
                         Case{90.0f, {0, 0, -6}}, Case{90.0f, {0, 0, 6}}})
    {
        Open();
        GameObject* camera = tw.world.CreateObject("camera");
        camera->tag = "MainCamera";
        camera->AddComponent<Camera>();
        // Far from the origin, so that ignoring the camera's position shows: a source at x = 94 is
        // to its left but would be to the right of a listener at the origin.
        camera->transform.localPosition = {100, 2, 50};
        camera->transform.SetEulerAngles({0, c.cameraYaw, 0});
        AudioSource& s = Source(*tone, true, glm::vec3(100, 2, 50) + c.sourceOffset);
        tw.RunFrames(1);   // the listener takes its place
        s.Play();
        Hear(0.3f);
        // Read before CloseAndRead, which clears the scene and the camera with it.
        const glm::vec3 cameraRight = camera->transform.Right();
        const Wave wave = CloseAndRead();
        const float left = Rms(wave.Channel(0, 0.1f, 0.3f)), right = Rms(wave.Channel(1, 0.1f, 0.3f));
        // First make sure that something was heard. The nearer side must then be half as loud
        // again as the other, since some sound may reach both channels.
        EXPECT_GT(left + right, 0.05f);
        // Right as the engine has it for the camera's frame.
        if (glm::dot(cameraRight, c.sourceOffset) > 0.0f)
            EXPECT_GT(right, 1.5f * left)
                << "yaw " << c.cameraYaw << ": left " << left << ", right " << right;
        else
            EXPECT_GT(left, 1.5f * right)
                << "yaw " << c.cameraYaw << ": left " << left << ", right " << right;
    }
}

TEST_F(OpenALAudioTest, WithoutASoundDeviceTheGameRunsSilentlyAfterOneLogLine)
{
    // Quiet keeps the expected message off the terminal but still in the recent lines. Those are
    // cleared first, so that exactly one line can be asked for below.
    SetLogQuiet(true);
    ClearRecentLog();
    OpenALOptions options;
    options.deviceName = "no such sound device";
    std::unique_ptr<AudioDevice> fallback = CreateOpenALAudioDevice(options);
    SetLogQuiet(false);
    ASSERT_TRUE(fallback);
    // The cast gives null because the device handed back is of another type than the OpenAL one.
    EXPECT_EQ(dynamic_cast<OpenALAudioDevice*>(fallback.get()), nullptr);
    const std::vector<std::string> lines = RecentLogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no such sound device"), std::string::npos) << lines[0];

    // Sources work as with no sound at all.
    tw.world.audio = fallback.get();
    const std::unique_ptr<AudioClip> tone = Tone(440.0f);
    AudioSource& s = Source(*tone);
    s.Play();
    tw.RunFrames(3);
    EXPECT_TRUE(s.IsPlaying());
    s.Stop();
    EXPECT_FALSE(s.IsPlaying());
    // The fallback is destroyed when the test body ends, before TearDown runs, so the sources and
    // the world must let go of it here.
    tw.world.Clear();
    tw.world.audio = tw.audio.get();
}
}   // namespace

TEST(AudioGroups, EachGroupScalesItsSourcesAndAGroupNeverSetPlaysAtFull)
{
    // Group volumes work on the null device too, so these checks need neither sound output nor the
    // fixture.
    std::unique_ptr<AudioDevice> device = CreateNullAudioDevice();
    AudioSource effect, music;
    effect.volume = 0.8f;
    music.volume = 0.5f;
    music.group = "music";
    EXPECT_EQ(effect.group, AudioSource::kDefaultGroup);
    // What is heard is the source's volume times its group's: 0.8 times the 1 of a group that was
    // never set.
    EXPECT_FLOAT_EQ(device->HeardVolume(effect), 0.8f);
    EXPECT_FLOAT_EQ(device->GroupVolume("anything"), 1.0f);

    struct Case
    {
        float set, kept;
    };
    // A set volume is held between 0 and 1, and NaN counts as full volume. For 0.25 the music is
    // heard at 0.5 * 0.25 = 0.125.
    for (const Case& c : {Case{0.25f, 0.25f}, Case{0.0f, 0.0f}, Case{1.7f, 1.0f}, Case{-0.2f, 0.0f},
                          Case{std::nanf(""), 1.0f}})
    {
        device->SetGroupVolume("music", c.set);
        EXPECT_FLOAT_EQ(device->GroupVolume("music"), c.kept) << c.set;
        EXPECT_FLOAT_EQ(device->HeardVolume(music), 0.5f * c.kept) << c.set;
        EXPECT_FLOAT_EQ(device->HeardVolume(effect), 0.8f) << "the other group keeps its volume";
    }
}

TEST_F(OpenALAudioTest, AGroupTurnedDownIsHeardSofterAndAtZeroNotAtAll)
{
    const std::unique_ptr<AudioClip> tone = Tone(440.0f);
    const std::unique_ptr<AudioClip> low = Tone(220.0f);
    Open();
    AudioSource& music = Source(*tone);
    music.group = "music";
    // Left in the default group and at another frequency, this source is the control: its level
    // must not move when the music is turned down.
    AudioSource& effect = Source(*low);
    music.Play();
    effect.Play();
    Hear(0.3f);
    // Taken just before each change, so it marks the end of the stretch played at the previous
    // volume.
    const float full = Now();
    device->SetGroupVolume("music", 0.25f);
    Hear(0.3f);
    const float quarter = Now();
    device->SetGroupVolume("music", 0.0f);
    Hear(0.3f);
    const float silent = Now();
    const Wave wave = CloseAndRead();
    const auto level = [&](float end, float frequency)
    {
        // Each stretch lasts about 0.3 seconds. Listening from 0.2 to 0.05 before its end leaves
        // the first 0.1 for the new volume to settle and keeps clear of the next change.
        return ToneAmplitude(wave.Mix(end - 0.2f, end - 0.05f), wave.sampleRate, frequency);
    };
    // Levels are compared as ratios, so the overall loudness of the recording does not matter. The
    // silent stretch may keep up to 2 percent of the full level, as a measured tone is seldom
    // exactly zero.
    EXPECT_NEAR(level(quarter, 440.0f) / level(full, 440.0f), 0.25f, 0.05f);
    EXPECT_LT(level(silent, 440.0f), 0.02f * level(full, 440.0f));
    EXPECT_NEAR(level(silent, 220.0f) / level(full, 220.0f), 1.0f, 0.1f) << "the effects play on";
}
