// Timed sequences: when each part runs, scaled waits, cancelling by the owner, and the end of a
// sequence with its owner.
#include "platform/Engine.h"
#include "platform/Sequence.h"

#include "support/Recorder.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Counts the coroutine frames alive: a frame that is cancelled or ends must be freed.
struct Alive
{
    explicit Alive(int& count) : count(count) { ++count; }
    ~Alive() { --count; }
    Alive(const Alive&) = delete;
    Alive& operator=(const Alive&) = delete;
    int& count;
};

class Owner : public ComponentOf<Owner>
{
public:
    static constexpr const char* kKindName = "Owner";
};

// Adds one to counter in every frame's sequence step, for ever.
Sequence CountFrames(int& counter, int& alive)
{
    Alive a(alive);
    for (;;)
    {
        co_await NextFrame{};
        ++counter;
    }
}

class SequenceTest : public ::testing::Test
{
protected:
    TestWorld tw;
    World& world = tw.world;
    int alive = 0;

    void SetUp() override { RecorderJournal().clear(); }
    Owner* MakeOwner(const std::string& name) { return world.CreateObject(name)->AddComponent<Owner>(); }
};

TEST_F(SequenceTest, FirstPartRunsInsideTheStartingCall)
{
    Owner* owner = MakeOwner("O");
    std::vector<std::string> log;
    owner->StartSequence(
        [](std::vector<std::string>& log) -> Sequence
        {
            log.push_back("first");
            co_await NextFrame{};
            log.push_back("second");
        }(log));
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    EXPECT_EQ(world.RunningSequenceCount(), 1u);
    tw.RunFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(world.RunningSequenceCount(), 0u);

    // One without any wait is over (and freed) when StartSequence returns.
    owner->StartSequence(
        [](int& alive) -> Sequence
        {
            Alive a(alive);
            co_return;
        }(alive));
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(world.RunningSequenceCount(), 0u);
}

// A world of its own per case, so no fixture here.
TEST(SequenceWait, ResumesOnTheFirstFrameWhoseGameTimeReachesTheEnd)
{
    struct Case
    {
        float dt;
        long expectedFrames;   // frames after the start
    };
    const Case cases[] = {{1.0f / 60.0f, 120}, {1.0f / 30.0f, 60}, {0.07f, 29}, {0.1f, 20}, {0.3f, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("dt " + std::to_string(c.dt));
        TestWorld local;
        Owner* owner = local.world.CreateObject("O")->AddComponent<Owner>();
        local.RunFrames(7, c.dt);   // start somewhere other than time 0
        const double start = Time().time;
        const long startFrame = Time().frameCount;
        std::vector<double> frameTimes;   // game time of every frame after the start
        local.world.frameStartHooks.push_back([&] { frameTimes.push_back(Time().time); });
        long resumedFrame = -1;
        double resumedTime = -1;
        owner->StartSequence(
            [](long& frame, double& at) -> Sequence
            {
                co_await WaitSeconds{2.0f};
                frame = Time().frameCount;
                at = Time().time;
            }(resumedFrame, resumedTime));
        local.RunFrames(int(c.expectedFrames) + 5, c.dt);

        EXPECT_EQ(resumedFrame - startFrame, c.expectedFrames);
        ASSERT_GE(resumedFrame - startFrame, 2);
        EXPECT_GE(resumedTime - start, 2.0 - 1e-6);
        // The frame before did not reach it yet.
        EXPECT_LT(frameTimes[size_t(resumedFrame - startFrame - 2)] - start, 2.0);
    }
}

TEST_F(SequenceTest, WaitStartedInAFrameStepCountsFromThatFrame)
{
    Recorder* r = world.CreateObject("R")->AddComponent<Recorder>();
    long startedAt = -1, resumedAt = -1;
    r->action = [&](Recorder& self, const std::string& entry)
    {
        if (entry == "frame" && Time().frameCount == 5)
        {
            startedAt = Time().frameCount;
            self.StartSequence(
                [](long& resumed) -> Sequence
                {
                    co_await WaitSeconds{0.5f};
                    resumed = Time().frameCount;
                }(resumedAt));
        }
    };
    tw.RunFrames(60);
    EXPECT_EQ(startedAt, 5);
    EXPECT_EQ(resumedAt, 35);
}

TEST_F(SequenceTest, NextFrameResumesOnTheNextFrameNotTheSameOne)
{
    std::vector<long> frames;
    auto threeParts = [](std::vector<long>& frames) -> Sequence
    {
        frames.push_back(Time().frameCount);
        co_await NextFrame{};
        frames.push_back(Time().frameCount);
        co_await WaitSeconds{0.0f};   // a zero wait is one frame too
        frames.push_back(Time().frameCount);
    };

    // Started in a frame step: the same frame's sequence step must not resume it.
    Recorder* r = world.CreateObject("R")->AddComponent<Recorder>();
    r->action = [&](Recorder& self, const std::string& entry)
    {
        if (entry == "frame" && Time().frameCount == 3)
            self.StartSequence(threeParts(frames));
    };
    tw.RunFrames(10);
    EXPECT_EQ(frames, (std::vector<long>{3, 4, 5}));

    // Started between frames (a button handler, say): the next frame resumes it.
    frames.clear();
    r->StartSequence(threeParts(frames));
    tw.RunFrames(3);
    EXPECT_EQ(frames, (std::vector<long>{10, 11, 12}));
}

TEST_F(SequenceTest, StopAllSequencesCancelsOnlyThatOwnersSequences)
{
    Owner* a = MakeOwner("A");
    Owner* b = MakeOwner("B");
    int a1 = 0, a2 = 0, b1 = 0;
    a->StartSequence(CountFrames(a1, alive));
    a->StartSequence(CountFrames(a2, alive));
    b->StartSequence(CountFrames(b1, alive));
    tw.RunFrames(3);
    EXPECT_EQ(alive, 3);

    a->StopAllSequences();
    EXPECT_EQ(alive, 1);   // A's frames are freed at once
    EXPECT_EQ(world.RunningSequenceCount(), 1u);
    tw.RunFrames(3);
    EXPECT_EQ(a1, 3);
    EXPECT_EQ(a2, 3);
    EXPECT_EQ(b1, 6);
    a->StopAllSequences();   // nothing left: no harm
    EXPECT_EQ(b1, 6);
}

TEST_F(SequenceTest, DestroyingTheOwnerEndsItsSequencesAtTheEndOfTheFrame)
{
    GameObject* victim = world.CreateObject("Victim");
    Owner* owner = victim->AddComponent<Owner>();
    Owner* other = MakeOwner("Other");
    int count = 0, otherCount = 0;
    owner->StartSequence(CountFrames(count, alive));
    other->StartSequence(CountFrames(otherCount, alive));
    Recorder* killer = world.CreateObject("Killer")->AddComponent<Recorder>();
    killer->action = [victim](Recorder&, const std::string& entry)
    {
        if (entry == "frame" && Time().frameCount == 3)
            Destroy(victim);
    };
    tw.RunFrames(3);
    EXPECT_EQ(count, 3);   // the owner was still live in frame 3's sequence step
    EXPECT_EQ(alive, 1);
    tw.RunFrames(3);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(otherCount, 6);

    // Removing the component ends them at once.
    Owner* removed = other->gameObject().AddComponent<Owner>();
    int removedCount = 0;
    removed->StartSequence(CountFrames(removedCount, alive));
    EXPECT_EQ(alive, 2);
    removed->gameObject().RemoveComponent(removed);
    EXPECT_EQ(alive, 1);
    tw.RunFrames(2);
    EXPECT_EQ(removedCount, 0);
}

TEST_F(SequenceTest, SequenceThatCancelsItsOwnOwnersSequencesWhileRunningEndsCleanly)
{
    Owner* owner = MakeOwner("O");
    int sibling = 0;
    owner->StartSequence(CountFrames(sibling, alive));

    struct Trace
    {
        bool ranOnAfterCancel = false;
        bool resumedAfterCancel = false;
    };
    auto cancelSelf = [](Owner& owner, Trace& trace, int& alive, bool waitFirst) -> Sequence
    {
        Alive a(alive);
        if (waitFirst)
            co_await NextFrame{};
        owner.StopAllSequences();
        trace.ranOnAfterCancel = true;   // the rest of this part still runs
        co_await NextFrame{};
        trace.resumedAfterCancel = true;
    };

    // Cancelling inside the first part, that is inside StartSequence.
    Trace inStart;
    owner->StartSequence(cancelSelf(*owner, inStart, alive, false));
    EXPECT_TRUE(inStart.ranOnAfterCancel);
    EXPECT_EQ(alive, 0);   // the sibling and the canceller itself
    tw.RunFrames(2);
    EXPECT_FALSE(inStart.resumedAfterCancel);
    EXPECT_EQ(sibling, 0);

    // Cancelling inside the frame's sequence step.
    owner->StartSequence(CountFrames(sibling, alive));
    Trace inStep;
    owner->StartSequence(cancelSelf(*owner, inStep, alive, true));
    EXPECT_EQ(alive, 2);
    tw.RunFrames(3);
    EXPECT_TRUE(inStep.ranOnAfterCancel);
    EXPECT_FALSE(inStep.resumedAfterCancel);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(world.RunningSequenceCount(), 0u);
}

TEST_F(SequenceTest, CancelThenStartAgainKeepsTheNewSequence)
{
    // The usual way to restart a timer: stop everything of the owner, start a fresh one. The
    // canceller runs first in the step, so the counter behind it must not be resumed any more.
    Owner* owner = MakeOwner("O");
    bool freshDone = false;
    owner->StartSequence(
        [](Owner& owner, bool& freshDone) -> Sequence
        {
            co_await NextFrame{};
            owner.StopAllSequences();
            owner.StartSequence(
                [](bool& done) -> Sequence
                {
                    co_await WaitSeconds{0.1f};
                    done = true;
                }(freshDone));
        }(*owner, freshDone));
    int stale = 0;
    owner->StartSequence(CountFrames(stale, alive));
    tw.RunFrames(1);
    EXPECT_EQ(stale, 0);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(world.RunningSequenceCount(), 1u);
    tw.RunFrames(5);
    EXPECT_FALSE(freshDone);
    tw.RunFrames(1);   // 0.1 s after frame 1
    EXPECT_TRUE(freshDone);
    EXPECT_EQ(world.RunningSequenceCount(), 0u);
}

TEST_F(SequenceTest, SequencesStartedDuringTheSequenceStepWaitForTheNextFrame)
{
    Owner* owner = MakeOwner("O");
    std::vector<std::string> log;
    auto child = [](std::vector<std::string>& log) -> Sequence
    {
        log.push_back("child first " + std::to_string(Time().frameCount));
        co_await WaitSeconds{0.0f};
        log.push_back("child second " + std::to_string(Time().frameCount));
    };
    owner->StartSequence(
        [](Owner& owner, std::vector<std::string>& log, decltype(child) child) -> Sequence
        {
            co_await NextFrame{};
            log.push_back("parent " + std::to_string(Time().frameCount));
            owner.StartSequence(child(log));
        }(*owner, log, child));
    tw.RunFrames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"parent 1", "child first 1", "child second 2"}));
}

TEST_F(SequenceTest, DestroyedOwnerStartsNoNewSequence)
{
    // A handler left behind by a destroyed panel, say, must not start a sequence nobody ends.
    GameObject* gone = world.CreateObject("Gone");
    Owner* owner = gone->AddComponent<Owner>();
    Destroy(gone);
    bool ran = false;
    owner->StartSequence(
        [](bool& ran) -> Sequence
        {
            ran = true;   // still live in the frame it was asked in: this runs
            co_await NextFrame{};
        }(ran));
    EXPECT_TRUE(ran);
    tw.RunFrames(1);
    EXPECT_EQ(world.RunningSequenceCount(), 0u);

    ran = false;
    int ticks = 0;
    owner->StartSequence(CountFrames(ticks, alive));
    owner->StartSequence(
        [](bool& ran) -> Sequence
        {
            ran = true;
            co_return;
        }(ran));
    EXPECT_FALSE(ran);
    EXPECT_EQ(alive, 0);
    tw.RunFrames(2);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(world.RunningSequenceCount(), 0u);
}
}
