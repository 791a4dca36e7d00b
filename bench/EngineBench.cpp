// Cost of one engine frame of 1/60 s (five 0.02 s physics steps in every six frames) with many
// components, run as a headless game runs: null renderer and null audio, which each walk the
// components once per frame as well.
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Render.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// Takes no entry point: what the frame costs for components that are only there.
class Idle : public ComponentOf<Idle>
{
public:
    static constexpr const char* kKindName = "Idle";
};

// A tiny bit of work in each step, the shape of a scrolling tile or a readout.
class Busy : public ComponentOf<Busy>
{
public:
    static constexpr const char* kKindName = "Busy";
    float speed = 1.0f;
    void OnPhysicsStep() override { speed += 0.001f; }
    void OnFrame() override { transform().localPosition.z += speed * DeltaTime(); }
    void OnLateFrame() override
    {
        if (transform().localPosition.z > 100.0f)
            transform().localPosition.z = 0.0f;
    }
};

template <class C>
void FrameWith(benchmark::State& state)
{
    auto renderer = CreateNullRenderer();
    auto audio = CreateNullAudioDevice();
    World world;
    world.renderer = renderer.get();
    world.audio = audio.get();
    const int count = int(state.range(0));
    for (int i = 0; i < count; ++i)
        world.CreateObject("Object")->AddComponent<C>();
    world.RunFrame(1.0f / 60.0f);   // scene start out of the way
    for (auto _ : state)
        world.RunFrame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * count);   // components per second
}

void BM_FrameIdleComponents(benchmark::State& state)
{
    FrameWith<Idle>(state);
}
void BM_FrameBusyComponents(benchmark::State& state)
{
    FrameWith<Busy>(state);
}
}

BENCHMARK(BM_FrameIdleComponents)->Arg(1000)->Arg(10000);
BENCHMARK(BM_FrameBusyComponents)->Arg(1000)->Arg(10000);
