// The engine frame: the order of the steps in one frame, the fixed physics steps and their cap,
// frame time and time scale, deferred destroys and the null services.
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Render.h"

#include "support/Recorder.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// Draws nothing; writes "render" to the journal where the engine renders the frame.
class JournalRenderer : public Renderer
{
public:
    void RenderFrame(World&) override { RecorderJournal().push_back("render"); }
    int ScreenWidth() const override { return 1280; }
    int ScreenHeight() const override { return 720; }
    RenderTarget* GetTemporary(int, int) override { return nullptr; }
    void ReleaseTemporary(RenderTarget*) override {}
    int TakenTemporaryCount() const override { return 0; }
    void Blit(RenderTarget*, RenderTarget*, Material*, int) override {}
    void SetGlobalTexture(const std::string&, RenderTarget*) override {}
};

// Counts physics steps and keeps the DeltaTime() seen in each kind of step.
class StepCounter : public ComponentOf<StepCounter>
{
public:
    static constexpr const char* kKindName = "StepCounter";
    int physicsSteps = 0;
    int frames = 0;
    std::vector<float> physicsDeltas;
    std::vector<float> frameDeltas;
    void OnPhysicsStep() override
    {
        ++physicsSteps;
        physicsDeltas.push_back(DeltaTime());
    }
    void OnFrame() override
    {
        ++frames;
        frameDeltas.push_back(DeltaTime());
    }
};

Sequence WaitThenMark(float seconds, bool& done)
{
    co_await WaitSeconds{seconds};
    done = true;
}

class EngineTest : public ::testing::Test
{
protected:
    TestWorld tw;
    World& world = tw.world;

    void SetUp() override { RecorderJournal().clear(); }

    StepCounter* AddCounter()
    {
        StepCounter* c = world.CreateObject("Counter")->AddComponent<StepCounter>();
        return c;
    }
};

// ---------------------------------------------------------------- frame order

TEST_F(EngineTest, FrameRunsItsStepsInOrderWithZeroOneOrTwoPhysicsSteps)
{
    JournalRenderer renderer;
    world.renderer = &renderer;
    world.time.fixedDeltaTime = 0.02f;
    world.frameStartHooks.push_back([] { RecorderJournal().push_back("hook"); });

    Recorder* a = world.CreateObject("A")->AddComponent<Recorder>();
    GameObject* d = world.CreateObject("D");
    d->AddComponent<Recorder>();
    // A asks for D's destruction in its frame step of the third frame.
    a->action = [d](Recorder&, const std::string& entry)
    {
        if (entry == "frame" && Time().frameCount == 3)
            Destroy(d);
    };
    a->StartSequence(
        []() -> Sequence
        {
            for (;;)
            {
                RecorderJournal().push_back("seq");
                co_await NextFrame{};
            }
        }());
    ASSERT_EQ(RecorderJournal(), (Lines{"A:create", "D:create", "seq"}));
    RecorderJournal().clear();

    struct FrameCase
    {
        float dt;
        Lines expected;
    };
    const std::vector<FrameCase> frames = {
        // 1/60 s: not yet a 0.02 s step; components start first.
        {1.0f / 60.0f,
         {"hook", "A:start", "D:start", "A:frame", "D:frame", "seq", "A:late", "D:late", "render", "A:afterRender",
          "D:afterRender"}},
        // 2/60 s in the accumulator: one step.
        {1.0f / 60.0f,
         {"hook", "A:physics", "D:physics", "A:frame", "D:frame", "seq", "A:late", "D:late", "render",
          "A:afterRender", "D:afterRender"}},
        // 0.0133 + 0.045: two steps. D, asked to go in this frame, takes part to the end of it.
        {0.045f,
         {"hook", "A:physics", "D:physics", "A:physics", "D:physics", "A:frame", "D:frame", "seq", "A:late",
          "D:late", "render", "A:afterRender", "D:afterRender", "D:destroy"}},
        // 0.0183 + 0.0167: one step, D is gone.
        {1.0f / 60.0f, {"hook", "A:physics", "A:frame", "seq", "A:late", "render", "A:afterRender"}},
    };
    for (size_t i = 0; i < frames.size(); ++i)
    {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        world.RunFrame(frames[i].dt);
        EXPECT_EQ(RecorderJournal(), frames[i].expected);
        RecorderJournal().clear();
    }
    world.renderer = nullptr;
}

// A world of its own per case, so no fixture here.
TEST(EnginePhysics, StepsFollowGameTimeAndStopAtTheCap)
{
    struct Case
    {
        float fixedStep;
        float dt;
        int frames;
        int cap;
        int expectedSteps;
    };
    const Case cases[] = {
        {0.02f, 1.0f / 60.0f, 60, 8, 50},   // 50 steps per second of game time
        {0.02f, 1.0f / 30.0f, 60, 8, 100},
        {0.01f, 1.0f / 60.0f, 60, 8, 100},
        {0.02f, 0.1f, 10, 8, 50},
        {0.02f, 0.25f, 4, 8, 32},   // 12.5 steps due per frame, 8 run
        {0.02f, 0.1f, 10, 3, 30},
        {0.02f, 1.0f, 2, 20, 25},   // a stalled frame counts as 0.25 s: 12, then 0.01 + 0.25 gives 13
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("step " + std::to_string(c.fixedStep) + " dt " + std::to_string(c.dt) + " cap " +
                     std::to_string(c.cap));
        TestWorld local;
        local.world.time.fixedDeltaTime = c.fixedStep;
        local.world.time.maxStepsPerFrame = c.cap;
        StepCounter* counter = local.world.CreateObject("Counter")->AddComponent<StepCounter>();
        local.RunFrames(c.frames, c.dt);
        EXPECT_EQ(counter->physicsSteps, c.expectedSteps);
        EXPECT_EQ(counter->frames, c.frames);
    }
}

TEST_F(EngineTest, CappedFrameDropsItsBacklogInsteadOfCatchingUpLater)
{
    world.time.maxStepsPerFrame = 8;
    StepCounter* counter = AddCounter();
    world.RunFrame(0.25f);
    EXPECT_EQ(counter->physicsSteps, 8);
    // What is left is less than a step (0.01 s), so one 1/60 s frame makes one step, not five.
    world.RunFrame(1.0f / 60.0f);
    EXPECT_EQ(counter->physicsSteps, 9);
    world.RunFrame(1.0f / 60.0f);
    EXPECT_EQ(counter->physicsSteps, 10);
}

TEST_F(EngineTest, DeltaTimeIsStepTimeInPhysicsStepsAndScaledFrameTimeInFrameSteps)
{
    StepCounter* counter = AddCounter();
    world.time.timeScale = 0.5f;
    tw.RunFrames(12, 1.0f / 30.0f);   // 0.2 s of game time: 10 steps
    ASSERT_EQ(counter->physicsSteps, 10);
    for (float d : counter->physicsDeltas)
        EXPECT_FLOAT_EQ(d, 0.02f);
    ASSERT_EQ(counter->frameDeltas.size(), 12u);
    for (float d : counter->frameDeltas)
        EXPECT_FLOAT_EQ(d, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(Time().unscaledDeltaTime, 1.0f / 30.0f);
    EXPECT_NEAR(Time().time, 0.2, 1e-6);
    EXPECT_NEAR(Time().unscaledTime, 0.4, 1e-6);
    EXPECT_EQ(Time().frameCount, 12);
    EXPECT_FALSE(Time().inPhysicsStep);
}

// ---------------------------------------------------------------- time scale

TEST_F(EngineTest, TimeScaleZeroStopsStepsWaitsAndFrameTimeUntilItIsBack)
{
    StepCounter* counter = AddCounter();
    bool done = false;
    counter->StartSequence(WaitThenMark(0.5f, done));

    world.time.timeScale = 0.0f;
    tw.RunFrames(60);
    EXPECT_EQ(counter->physicsSteps, 0);
    EXPECT_EQ(counter->frames, 60);   // frame steps still run, with no time in them
    for (float d : counter->frameDeltas)
        EXPECT_EQ(d, 0.0f);
    EXPECT_EQ(Time().time, 0.0);
    EXPECT_FALSE(done);

    world.time.timeScale = 1.0f;
    tw.RunFrames(29);
    EXPECT_FALSE(done);
    tw.RunFrames(1);   // 30 frames of 1/60 s: half a second of game time
    EXPECT_TRUE(done);
    tw.RunFrames(30);
    EXPECT_EQ(counter->physicsSteps, 50);
}

TEST_F(EngineTest, PauseInTheMiddleStretchesATwoSecondWait)
{
    StepCounter* counter = AddCounter();
    tw.RunFrames(10);
    bool done = false;
    counter->StartSequence(WaitThenMark(2.0f, done));
    tw.RunFrames(60);   // 1 s
    world.time.timeScale = 0.0f;
    tw.RunFrames(60);   // paused for 1 s of real time
    world.time.timeScale = 1.0f;
    tw.RunFrames(59);   // 1.983 s of game time since the start
    EXPECT_FALSE(done);
    tw.RunFrames(1);
    EXPECT_TRUE(done);
}

// ---------------------------------------------------------------- destroys

TEST_F(EngineTest, DestroyedObjectTakesPartToTheEndOfTheFrameThenGoesWithItsChildren)
{
    GameObject* parent = world.CreateObject("P");
    parent->AddComponent<Recorder>();
    GameObject* child = world.CreateObject("C", parent);
    child->AddComponent<Recorder>();
    Recorder* killer = world.CreateObject("K")->AddComponent<Recorder>();
    killer->action = [parent](Recorder&, const std::string& entry)
    {
        if (entry == "frame" && Time().frameCount == 2)
        {
            Destroy(parent);
            Destroy(parent);   // asking twice destroys once
        }
    };
    tw.RunFrames(1);
    RecorderJournal().clear();
    tw.RunFrames(1);
    const Lines& j = RecorderJournal();
    ASSERT_GE(j.size(), 2u);
    // Children go first, each OnDestroy once, after everything else of the frame.
    EXPECT_EQ(Lines(j.end() - 2, j.end()), (Lines{"C:destroy", "P:destroy"}));
    EXPECT_EQ(std::count(j.begin(), j.end(), "P:destroy"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "P:afterRender"), 1);
    EXPECT_EQ(world.Find("P"), nullptr);
    EXPECT_EQ(world.Find("C"), nullptr);
    EXPECT_EQ(world.FindObjectOfType<Recorder>(), killer);
    EXPECT_EQ(world.FindObjectsOfType<Recorder>().size(), 1u);
}

TEST_F(EngineTest, DestroyedComponentStaysLiveToTheEndOfTheFrame)
{
    // A component that removes itself in its own frame step must not be freed under its feet.
    GameObject* o = world.CreateObject("O");
    Recorder* keep = o->AddComponent<Recorder>();
    Recorder* self = o->AddComponent<Recorder>();
    bool liveAfterAsking = false;
    self->action = [&liveAfterAsking](Recorder& me, const std::string& entry)
    {
        if (entry == "frame" && Time().frameCount == 2)
        {
            TheWorld().Destroy(&me);
            liveAfterAsking = IsLive(&me);
            me.enabled = true;   // touches the component after the ask
        }
    };
    tw.RunFrames(2);
    EXPECT_TRUE(liveAfterAsking);
    EXPECT_FALSE(IsLive(self));
    EXPECT_TRUE(IsLive(keep));
    EXPECT_TRUE(IsLive(o));
    EXPECT_EQ(o->Components().size(), 1u);
    EXPECT_EQ(std::count(RecorderJournal().begin(), RecorderJournal().end(), "O:destroy"), 1);
}

// ---------------------------------------------------------------- null services

TEST_F(EngineTest, NullAudioPlaysInRealTimeAndStandsStillWhenAudioIsPaused)
{
    AudioClip clip;
    clip.sampleRate = 100;
    clip.samples.assign(100, 0);   // one second
    AudioSource* source = world.CreateObject("Sound")->AddComponent<AudioSource>();
    source->clip = &clip;
    source->Play();

    // A paused game (time scale 0) does not hold the sound back: that is what the audio pause is for.
    world.time.timeScale = 0.0f;
    tw.RunFrames(30);
    EXPECT_NEAR(source->playbackTime, 0.5f, 1e-4f);
    SetAudioPaused(true);
    EXPECT_TRUE(AudioPaused());
    tw.RunFrames(60);
    EXPECT_NEAR(source->playbackTime, 0.5f, 1e-4f);
    EXPECT_TRUE(source->IsPlaying());
    SetAudioPaused(false);
    tw.RunFrames(31);
    EXPECT_FALSE(source->IsPlaying());

    source->loop = true;
    source->pitch = 2.0f;
    source->Play();
    tw.RunFrames(60);   // two clip lengths at double pitch, still going
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->playbackTime, 2.0f, 1e-3f);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(EngineTest, AudioSourceMarkedToPlayOnCreateStartsWithItsObject)
{
    AudioClip clip;
    clip.samples.assign(44100, 0);
    GameObject* t = Templates().CreateTemplate("Engine Sound Template");
    AudioSource* onTemplate = t->AddComponent<AudioSource>();
    onTemplate->clip = &clip;
    onTemplate->loop = true;
    onTemplate->playOnCreate = true;
    EXPECT_FALSE(onTemplate->playing);   // templates never play

    AudioSource* copy = world.Instantiate(*t)->GetComponent<AudioSource>();
    EXPECT_TRUE(copy->IsPlaying());
    EXPECT_FALSE(onTemplate->playing);
    AudioSource* silent = world.CreateObject("Silent")->AddComponent<AudioSource>();
    EXPECT_FALSE(silent->IsPlaying());

    // Created inactive, it plays when it first takes part, once.
    t->SetActive(false);
    GameObject* parked = world.Instantiate(*t);
    AudioSource* parkedSource = parked->GetComponent<AudioSource>();
    EXPECT_FALSE(parkedSource->IsPlaying());
    tw.RunFrames(1);
    EXPECT_FALSE(parkedSource->IsPlaying());
    parked->SetActive(true);
    tw.RunFrames(1);
    EXPECT_TRUE(parkedSource->IsPlaying());
    parkedSource->Stop();
    tw.RunFrames(1);
    EXPECT_FALSE(parkedSource->IsPlaying());
    t->SetActive(true);

    // A copy of a playing scene source takes its settings, not its voice.
    silent->clip = &clip;
    silent->volume = 0.25f;
    silent->Play();
    silent->backendHandle = 42;
    AudioSource* twin = world.Instantiate(silent->gameObject())->GetComponent<AudioSource>();
    EXPECT_EQ(twin->clip, &clip);
    EXPECT_EQ(twin->volume, 0.25f);
    EXPECT_FALSE(twin->IsPlaying());
    EXPECT_EQ(twin->backendHandle, 0u);
    EXPECT_EQ(twin->playbackTime, 0.0f);
}

TEST_F(EngineTest, NullRendererKeepsCamerasSizedAndLendsTargetsFromAPool)
{
    auto renderer = CreateNullRenderer(640, 360);
    world.renderer = renderer.get();
    Camera* cam = world.CreateObject("Cam")->AddComponent<Camera>();
    tw.RunFrames(1);
    EXPECT_EQ(cam->pixelWidth, 640);
    EXPECT_EQ(cam->pixelHeight, 360);
    EXPECT_FLOAT_EQ(cam->Aspect(), 640.0f / 360.0f);

    RenderTarget* a = renderer->GetTemporary(320, 180);
    RenderTarget* b = renderer->GetTemporary(320, 180);
    EXPECT_NE(a, b);
    EXPECT_EQ(renderer->TakenTemporaryCount(), 2);
    renderer->ReleaseTemporary(a);
    EXPECT_EQ(renderer->GetTemporary(320, 180), a);   // reused, not allocated again
    renderer->ReleaseTemporary(a);
    renderer->ReleaseTemporary(b);
    EXPECT_EQ(renderer->TakenTemporaryCount(), 0);

    // Quality levels: the chosen level's shadow distance applies; out-of-range asks take the nearest.
    renderer->SetQualityLevel(3);
    EXPECT_EQ(renderer->QualityLevelIndex(), 3);   // no levels yet: kept as asked
    renderer->qualityLevels = {{"Low", 0.5f, 0, false, 10.0f, false}, {"High", 1.0f, 4, true, 80.0f, true}};
    struct Case
    {
        int asked, index;
        float shadowDistance;
    };
    for (const Case& c : {Case{1, 1, 80.0f}, Case{0, 0, 10.0f}, Case{7, 1, 80.0f}, Case{-2, 0, 10.0f}})
    {
        renderer->SetQualityLevel(c.asked);
        EXPECT_EQ(renderer->QualityLevelIndex(), c.index) << "asked " << c.asked;
        EXPECT_EQ(renderer->ShadowDistance(), c.shadowDistance) << "asked " << c.asked;
    }
    world.renderer = tw.renderer.get();
}

TEST_F(EngineTest, InputEdgesLastOneFrame)
{
    struct Seen
    {
        bool pressed = false, released = false, escDown = false, escHeld = false;
    };
    std::vector<Seen> seen;
    world.frameStartHooks.push_back(
        [&]
        {
            const Input& in = *TheInput();
            seen.push_back({in.pointerPressedThisFrame, in.pointerReleasedThisFrame, in.KeyDown(Key::Escape),
                            in.KeyHeld(Key::Escape)});
        });
    tw.input.SetPointer({10, 20}, true);
    tw.input.SetKey(Key::Escape, true);
    tw.RunFrames(2);
    tw.input.SetPointer({10, 20}, false);
    tw.input.SetKey(Key::Escape, false);
    tw.RunFrames(1);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].pressed && seen[0].escDown && seen[0].escHeld && !seen[0].released);
    EXPECT_TRUE(!seen[1].pressed && !seen[1].escDown && seen[1].escHeld && !seen[1].released);
    EXPECT_TRUE(!seen[2].pressed && !seen[2].escDown && !seen[2].escHeld && seen[2].released);
    EXPECT_EQ(tw.input.pointerPosition, glm::vec2(10, 20));
}
}
