#include "effects/Runner.h"

#include "effects/PoolManager.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "support/TestWorld.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Ends the test program with a message when a test body does not finish in time: a search that
// never ends would otherwise hang the whole run instead of failing.
class Watchdog
{
public:
    explicit Watchdog(const char* what, std::chrono::seconds limit = std::chrono::seconds(20))
        : thread(
              [this, what, limit]
              {
                  std::unique_lock<std::mutex> lock(mutex);
                  if (!cv.wait_for(lock, limit, [this] { return done; }))
                  {
                      std::fprintf(stderr, "timed out: %s\n", what);
                      std::abort();
                  }
              })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        cv.notify_one();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    std::thread thread;   // last, so it starts after the members it uses
};

// The strip's scene: a pool, and a runner with its audio source and the main camera riding
// behind it.
class RunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetLogQuiet(true);
        ClearRecentLog();
        TheRandom().Seed(2024);
        tileA = Templates().CreateTemplate("Runner Test Tile A");
        tileB = Templates().CreateTemplate("Runner Test Tile B");
    }

    // Builds the scene with these tile templates; the runner starts at z 0.
    void Build(std::vector<GameObject*> tiles, float startSpeed = 0.0f)
    {
        tw.world.SetBuildList({{"Strip", [this, tiles, startSpeed]
                                {
                                    pool = tw.world.CreateObject("Pool")->AddComponent<PoolManager>();
                                    GameObject* body = tw.world.CreateObject("Runner");
                                    audio = body->AddComponent<AudioSource>();
                                    runner = body->AddComponent<Runner>();
                                    runner->Tiles = tiles;
                                    runner->speed = startSpeed;
                                    GameObject* eye = tw.world.CreateObject("Main Camera", body);
                                    eye->tag = "MainCamera";
                                    eye->transform.localPosition = {0, 3, -10};
                                    camera = eye->AddComponent<Camera>();
                                    camera->fieldOfView = 60.0f;
                                }}});
        tw.world.LoadSceneNow(0);
    }

    void Hold(bool held) { tw.input.SetPointer({640, 360}, held); }
    float RunnerZ() const { return runner->transform().Position().z; }

    // The active pooled copy lying at z, or null.
    GameObject* ActiveTileAt(float z) const
    {
        for (GameObject* t : {tileA, tileB})
            for (GameObject* copy : pool->CopiesOf(PoolManager::KeyOf(*t)))
                if (copy->ActiveSelf() && std::fabs(copy->transform.Position().z - z) < 1e-3f)
                    return copy;
        return nullptr;
    }
    // The template a pooled copy was made from.
    GameObject* TemplateOf(const GameObject* copy) const
    {
        for (GameObject* t : {tileA, tileB})
            for (GameObject* c : pool->CopiesOf(PoolManager::KeyOf(*t)))
                if (c == copy)
                    return t;
        return nullptr;
    }

    TestWorld tw;
    GameObject* tileA = nullptr;
    GameObject* tileB = nullptr;
    PoolManager* pool = nullptr;
    Runner* runner = nullptr;
    AudioSource* audio = nullptr;
    Camera* camera = nullptr;
};
}   // namespace

TEST_F(RunnerTest, LaysTheStartTilesAndTheThirdOnceItHasMovedOffZero)
{
    Build({tileA, tileB});
    tw.RunFrames(1);   // scene start, then a frame standing at z 0
    EXPECT_EQ(runner->zPos, 100.0f);
    ASSERT_NE(ActiveTileAt(0), nullptr);
    ASSERT_NE(ActiveTileAt(50), nullptr);
    EXPECT_NE(TemplateOf(ActiveTileAt(0)), TemplateOf(ActiveTileAt(50)));
    EXPECT_EQ(pool->CopiesOf(PoolManager::KeyOf(*tileA)).size(), 2u);
    EXPECT_EQ(pool->CopiesOf(PoolManager::KeyOf(*tileB)).size(), 2u);

    // Standing still, 100 is not less than 0 + 100: nothing more is laid.
    tw.RunFrames(30);
    EXPECT_EQ(runner->zPos, 100.0f);
    EXPECT_EQ(RunnerZ(), 0.0f);

    Hold(true);
    tw.RunFrames(1);   // begins at z 0, ends a little ahead
    EXPECT_EQ(runner->zPos, 100.0f);
    EXPECT_GT(RunnerZ(), 0.0f);
    tw.RunFrames(1);
    EXPECT_EQ(runner->zPos, 150.0f);
    ASSERT_NE(ActiveTileAt(100), nullptr);
    EXPECT_NE(TemplateOf(ActiveTileAt(100)), TemplateOf(ActiveTileAt(50)));
}

TEST_F(RunnerTest, StreamsTilesUnderTheCameraWithoutCreatingObjects)
{
    Build({tileA, tileB});
    Hold(true);
    tw.RunFrames(1);
    const size_t warm = tw.world.Objects().size();
    GameObject* lastTemplate = TemplateOf(ActiveTileAt(50));
    float laidUpTo = runner->zPos;

    for (int frame = 0; frame < 30 * 60; ++frame)
    {
        tw.RunFrames(1);
        if (runner->zPos != laidUpTo)
        {
            ASSERT_EQ(runner->zPos, laidUpTo + 50.0f) << "at most one tile a frame";
            laidUpTo = runner->zPos;
            GameObject* newest = ActiveTileAt(laidUpTo - 50.0f);
            ASSERT_NE(newest, nullptr);
            EXPECT_NE(TemplateOf(newest), lastTemplate) << "two tiles in a row from one template";
            lastTemplate = TemplateOf(newest);
        }
        // The strip is laid at least 100 ahead of where the runner stood this frame.
        EXPECT_GE(runner->zPos + 1e-3f, RunnerZ() - runner->speed + 100.0f);
        // Unbroken from just behind the camera to the newest tile.
        const float cameraZ = camera->transform().Position().z;
        for (float z = std::ceil((cameraZ - 25.0f) / 50.0f) * 50.0f; z < runner->zPos; z += 50.0f)
            ASSERT_NE(ActiveTileAt(std::max(z, 0.0f)), nullptr) << "gap at z " << z << " in frame " << frame;
    }
    EXPECT_GT(RunnerZ(), 1000.0f);
    EXPECT_EQ(tw.world.Objects().size(), warm);
}

TEST_F(RunnerTest, HoldingSpeedsUpAndWidensTheViewReleasingSlowsDown)
{
    Build({tileA, tileB});
    tw.RunFrames(1);
    EXPECT_EQ(runner->speed, 0.0f);
    EXPECT_EQ(audio->pitch, 1.25f) << "at rest";
    EXPECT_EQ(audio->volume, 0.5f);

    Hold(true);
    tw.RunFrames(60);
    EXPECT_EQ(runner->acceleration, 0.15f);
    EXPECT_NEAR(runner->speed, 0.15f, 1e-4f);
    EXPECT_NEAR(camera->fieldOfView, 61.5f, 1e-3f);

    tw.RunFrames(9 * 60);   // ten seconds held: speed capped at 1, the view still widening
    EXPECT_EQ(runner->speed, 1.0f);
    EXPECT_NEAR(camera->fieldOfView, 75.0f, 1e-2f);
    EXPECT_EQ(audio->pitch, 3.0f) << "the square root of 10 is clamped";
    EXPECT_EQ(audio->volume, 0.5f);

    tw.RunFrames(10 * 60);
    EXPECT_EQ(camera->fieldOfView, 80.0f);

    // Released: the speed falls by its square root per second and reaches 0 in about 2 s,
    // narrowing the view by about 10 degrees.
    Hold(false);
    tw.RunFrames(1);
    EXPECT_NEAR(runner->acceleration, -1.0f, 1e-6f);
    tw.RunFrames(3 * 60);
    EXPECT_EQ(runner->speed, 0.0f);
    EXPECT_NEAR(camera->fieldOfView, 70.0f, 0.5f);
    const float settled = camera->fieldOfView;
    tw.RunFrames(60);
    EXPECT_EQ(camera->fieldOfView, settled) << "at rest the view stays where it is";
    EXPECT_EQ(audio->pitch, 1.25f);
}

TEST_F(RunnerTest, TheViewNarrowsNoFurtherThan60)
{
    Build({tileA, tileB}, 1.0f);
    tw.RunFrames(3 * 60);   // slowing from full speed, starting at 60 degrees
    EXPECT_EQ(camera->fieldOfView, 60.0f);
}

TEST_F(RunnerTest, MovesSpeedUnitsEveryFrameWhateverTheFrameTime)
{
    for (const float dt : {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 144.0f})
    {
        SCOPED_TRACE("frame time " + std::to_string(dt));
        TestWorld fresh;
        fresh.world.SetBuildList({{"Strip", [&]
                                   {
                                       fresh.world.CreateObject("Pool")->AddComponent<PoolManager>();
                                       auto* r = fresh.world.CreateObject("Runner")->AddComponent<Runner>();
                                       r->Tiles = {tileA, tileB};
                                       r->speed = 1.0f;
                                   }}});
        fresh.world.LoadSceneNow(0);
        fresh.input.SetPointer({0, 0}, true);   // held: the speed stays at its cap of 1
        fresh.RunFrames(10, dt);
        EXPECT_NEAR(fresh.world.FindObjectOfType<Runner>()->transform().Position().z, 10.0f, 1e-4f);
    }
    SetCurrentWorld(&tw.world);
}

// Fewer than two different templates: the pick of a different template cannot succeed, so the
// runner must not keep drawing for ever.
TEST_F(RunnerTest, WithOneTemplateEveryTileRepeatsIt)
{
    const Watchdog watchdog("the runner keeps looking for a second template");
    struct Case
    {
        const char* name;
        std::vector<GameObject*> tiles;
    };
    for (const Case& c : {Case{"one template", {tileA}}, Case{"the same template twice", {tileA, tileA}},
                          Case{"a template and an empty slot", {tileA, nullptr}}})
    {
        SCOPED_TRACE(c.name);
        ClearRecentLog();
        Build(c.tiles, 1.0f);
        Hold(true);
        tw.RunFrames(300);   // one unit a frame: the last frame began at z 299

        EXPECT_EQ(RunnerZ(), 300.0f);
        EXPECT_EQ(runner->zPos, 400.0f) << "tiles at 0, 50, ... 350";
        ASSERT_EQ(pool->CopiesOf(PoolManager::KeyOf(*tileA)).size(), 2u);
        // The two copies take turns: the newest tile is one copy, the one before it the other.
        GameObject* newest = ActiveTileAt(350.0f);
        GameObject* before = ActiveTileAt(300.0f);
        ASSERT_NE(newest, nullptr);
        ASSERT_NE(before, nullptr);
        EXPECT_NE(newest, before);
        EXPECT_EQ(CountLinesWith(RecentLogLines(), "only one template"), 1);
    }
}

TEST_F(RunnerTest, WithNoTemplateNothingIsLaidAndItIsSaidOnce)
{
    const Watchdog watchdog("the runner keeps looking for a template");
    for (const std::vector<GameObject*>& tiles :
         {std::vector<GameObject*>{}, std::vector<GameObject*>{nullptr}})
    {
        SCOPED_TRACE(std::to_string(tiles.size()) + " slots");
        ClearRecentLog();
        Build(tiles, 1.0f);
        Hold(true);
        const size_t before = tw.world.Objects().size();
        tw.RunFrames(120);
        EXPECT_EQ(runner->zPos, 0.0f);
        EXPECT_EQ(runner->num, 0);
        EXPECT_EQ(RunnerZ(), 120.0f) << "the runner still moves";
        EXPECT_EQ(tw.world.Objects().size(), before);
        EXPECT_EQ(CountLinesWith(RecentLogLines(), "no template"), 1);
    }
}
