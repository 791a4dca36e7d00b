// Cost of the car's speed model: one physics step of a driving car, and a whole drive from
// rest to top speed in sixth gear, shifting inside the perfect-shift window.
#include "car/CarController.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/UI.h"
#include "race/GameManager.h"
#include "ui/UIManager.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr float kStep = 0.02f;

// One race display, one race record and one player car with the usual parts.
struct BenchScene
{
    World world;
    Random random{1};   // the arrow's jitter at the limiter draws from it
    GameManager race;
    UIManager panels;
    CarController* car = nullptr;

    BenchScene()
    {
        world.random = &random;
        world.time.fixedDeltaTime = kStep;
        race.currentUIManager = &panels;
        GameUI& display = panels.inGameUI.gameUI;
        GameObject* canvas = world.CreateObject("Race Display");
        display.tachometerArrow = world.CreateObject("Tachometer", canvas)->AddComponent<RawImage>();
        display.speedometerArrow = world.CreateObject("Speedometer", canvas)->AddComponent<RawImage>();
        display.nitrometerArrow = world.CreateObject("Nitrometer", canvas)->AddComponent<RawImage>();
        display.currentGearText = world.CreateObject("Gear", canvas)->AddComponent<Text>();
        display.gamePopUp = world.CreateObject("Pop-up", canvas)->AddComponent<Text>();

        GameObject* root = world.CreateObject("Car");
        car = root->AddComponent<CarController>();
        car->rotationPart = world.CreateObject("Body", root);
        for (int i = 0; i < 4; ++i)
            car->wheels.push_back(world.CreateObject("Wheel", root));
        car->brakeLights = world.CreateObject("Brake Lights", car->rotationPart);
        car->nitroExhaustEffect = world.CreateObject("Nitro Flame", car->rotationPart);
        car->engineAudioSource = world.CreateObject("Engine", root)->AddComponent<AudioSource>();
        car->switchGearAudioSource = world.CreateObject("Gear Sound", root)->AddComponent<AudioSource>();
        car->nitroAudioSource = world.CreateObject("Nitro Sound", root)->AddComponent<AudioSource>();
        car->gameManager = &race;
        car->drivingDirection = glm::vec3(0, 0, 1);
        world.RunFrame(kStep);   // scene start
        race.gameStarted = true;
        car->startDriving = true;
    }
};
}

static void BM_CarPhysicsStep(benchmark::State& state)
{
    BenchScene scene;
    CarController& car = *scene.car;
    car.currentTransmission = 3;
    CarHelper::CalculateTransferValues(3, car.maxTransferSpeed);
    car.currentSpeed = 100.0f;
    scene.world.time.inPhysicsStep = true;
    for (auto _ : state)
    {
        car.OnPhysicsStep();
        benchmark::DoNotOptimize(car.currentSpeed);
    }
    scene.world.time.inPhysicsStep = false;
}
BENCHMARK(BM_CarPhysicsStep);

static void BM_DriveToTopSpeedInSixth(benchmark::State& state)
{
    long frames = 0;
    long drives = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto scene = std::make_unique<BenchScene>();
        CarController& car = *scene->car;
        const float shiftAngle = scene->panels.inGameUI.gameUI.perfectShiftRange.x + 1.0f;
        state.ResumeTiming();

        long n = 0;
        while (!(car.currentTransmission == 6 && car.currentSpeed >= float(car.carInfo.MaxSpeed)) && n < 100000)
        {
            scene->world.RunFrame(kStep);
            ++n;
            // Shift as late as the window allows: the arrow falls as the revs rise.
            if (car.currentTransmission < 6 && car.currentTacho <= shiftAngle)
                car.NextTransmission();
        }
        benchmark::DoNotOptimize(car.currentSpeed);
        frames += n;
        ++drives;

        state.PauseTiming();   // building and tearing down the scene are not part of the drive
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["frames_per_drive"] = double(frames) / double(drives);
    state.counters["game_seconds_per_drive"] = double(frames) * kStep / double(drives);
}
BENCHMARK(BM_DriveToTopSpeedInSixth)->Unit(benchmark::kMicrosecond);
