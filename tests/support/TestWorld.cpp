#include "support/TestWorld.h"

#include "platform/UI.h"

TestWorld::TestWorld()
{
    SetCurrentWorld(&world);
    world.store = &store;
    world.input = &input;
    world.random = &random;
    world.renderer = renderer.get();
    world.audio = audio.get();
    world.resources = &TheResources();
    world.ui = &ui;
}

TestWorld::~TestWorld()
{
    // Destroy the scene while the services are still there; the members then go in reverse order.
    world.Clear();
}

void TestWorld::RunFrames(int n, float dt)
{
    for (int i = 0; i < n; ++i)
        world.RunFrame(dt);
}

UISystem& TestWorld::InstallUI()
{
    InstallUISystem(world, ui);
    return ui;
}
