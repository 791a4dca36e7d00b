#pragma once
// A headless World for tests: null renderer, null audio, an Input the test writes, an in-memory
// Store and a fixed-seed Random, all wired into the world and torn down in a safe order.
//
//   class RaceTest : public ::testing::Test
//   {
//   protected:
//       TestWorld tw;                       // becomes the current world (TheWorld())
//   };
//
//   TEST_F(RaceTest, Something)
//   {
//       tw.world.SetBuildList({{"Race", [&] { BuildRace(tw.world); }}});
//       tw.world.LoadSceneNow(0);           // builds the scene, runs every OnCreate
//       tw.input.SetPointer({100, 200}, true);
//       tw.RunFrames(60);                   // one second of 1/60 s frames
//       EXPECT_EQ(tw.store.GetInt("Money"), 100);
//   }
//
// Only one World is current at a time: make one TestWorld per test (a fixture member is ideal).
// Templates() and TheResources() are process-wide and outlive the TestWorld.

#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Store.h"
#include "platform/UI.h"

#include <memory>


class TestWorld
{
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    TestWorld();
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    // Runs n frames of dt seconds of real time each (game time is dt times the time scale).
    void RunFrames(int n, float dt = kFrame);

    // Installs the UI widget system on this world (pointer hit testing and button events), for
    // tests that press buttons through `input`. Returns the system.
    UISystem& InstallUI();

    // The services come first so the world, declared last, is destroyed first: components'
    // OnDestroy (an AudioSource, say) may still reach them.
    Store store;        // in memory, no file
    Input input;
    Random random{12345};
    std::unique_ptr<Renderer> renderer = CreateNullRenderer();
    std::unique_ptr<AudioDevice> audio = CreateNullAudioDevice();
    UISystem ui;   // the world's; InstallUI hooks it into the frame
    World world;
};
