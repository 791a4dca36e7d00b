#pragma once
// A small race scene for driving cars by hand: a race-controller record, a panel holder whose
// race display has raw-image dial arrows, a camera, and cars copied from one car template. The
// race controller stays detached from the world, so none of its own entry points run and only
// the cars drive; the test sets the race flags itself.

#include "car/CarController.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/UI.h"
#include "race/GameManager.h"
#include "support/TestWorld.h"
#include "ui/UIManager.h"

#include <glm/glm.hpp>

#include <memory>

class CarScene
{
public:
    static constexpr float kStep = 0.02f;

    TestWorld testWorld;
    World& world = testWorld.world;
    GameManager race;
    UIManager& panels = *world.CreateObject("UI Manager")->AddComponent<UIManager>();
    GameUI& display = panels.inGameUI.gameUI;
    Camera* camera = nullptr;
    GameObject* carTemplate = nullptr;

    CarScene()
    {
        world.time.fixedDeltaTime = kStep;
        race.currentUIManager = &panels;

        GameObject* cameraObject = world.CreateObject("Main Camera");
        cameraObject->transform.localPosition = glm::vec3(0.0f, 3.0f, -8.0f);
        camera = cameraObject->AddComponent<Camera>();
        race.mainCamera = camera;

        GameObject* canvas = world.CreateObject("Race Display", &panels.gameObject());
        display.mainObject = canvas;
        display.tachometerArrow = world.CreateObject("Tachometer", canvas)->AddComponent<RawImage>();
        display.speedometerArrow = world.CreateObject("Speedometer", canvas)->AddComponent<RawImage>();
        display.nitrometerArrow = world.CreateObject("Nitrometer", canvas)->AddComponent<RawImage>();
        display.currentGearText = world.CreateObject("Gear", canvas)->AddComponent<Text>();
        display.gamePopUp = world.CreateObject("Pop-up", canvas)->AddComponent<Text>();
        display.gamePopUp->gameObject().SetActive(false);

        carTemplate = BuildCarTemplate();
    }

    // A car copied from the template, placed and wired as the race controller does it.
    CarController* MakeCar(bool ai, const glm::vec3& position = glm::vec3(0.0f))
    {
        GameObject* object = world.Instantiate(*carTemplate, position, glm::quat(1, 0, 0, 0));
        CarController* car = object->GetComponent<CarController>();
        car->ai = ai;
        car->drivingDirection = glm::vec3(0.0f, 0.0f, 1.0f);
        car->gameManager = &race;
        return car;
    }

    // A car already past the launch, driving under its own model; its scene start has run.
    CarController* MakeDrivingCar(bool ai)
    {
        CarController* car = MakeCar(ai);
        Frames(1);   // scene start (the car stands: the race has not started)
        race.gameStarted = true;
        car->startDriving = true;
        return car;
    }

    // Puts a car into a gear as the shift operations would, without their side effects.
    static void SetGear(CarController& car, int gear)
    {
        car.currentTransmission = gear;
        CarHelper::CalculateTransferValues(gear, car.maxTransferSpeed);
    }

    // Each frame runs exactly one physics step of kStep.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            world.RunFrame(kStep);
    }

    static float ArrowAngle(const Component& arrow)
    {
        const float z = arrow.transform().EulerAngles().z;
        return z > 180.0f ? z - 360.0f : z;
    }

    // Ten seconds of silence, long enough that a sound started in a test is still playing.
    static AudioClip& Clip()
    {
        static AudioClip clip = [] {
            AudioClip c;
            c.sampleRate = 100;
            c.samples.assign(1000, 0);
            return c;
        }();
        return clip;
    }

private:
    GameObject* BuildCarTemplate()
    {
        GameObject* root = Templates().CreateTemplate("Test Car");
        CarController* car = root->AddComponent<CarController>();
        car->carId = "TestCar";

        GameObject* body = Templates().CreateTemplate("Body", root);
        car->rotationPart = body;
        for (const char* name : {"Wheel FL", "Wheel FR"})
            car->wheels.push_back(Templates().CreateTemplate(name, root));
        car->brakeLights = Templates().CreateTemplate("Brake Lights", body);
        car->nitroExhaustEffect = Templates().CreateTemplate("Nitro Flame", body);
        car->nitroExhaustEffect->SetActive(false);

        car->engineAudioClip = &Clip();
        car->switchGearAudioClip = &Clip();
        car->nitroAudioClip = &Clip();
        car->limiterAudioClip = &Clip();
        car->perfectShiftAudioClip = &Clip();
        GameObject* sounds = Templates().CreateTemplate("Sounds", root);
        car->engineAudioSource = sounds->AddComponent<AudioSource>();
        car->engineAudioSource->volume = 0.8f;
        car->switchGearAudioSource = Templates().CreateTemplate("Gear Sound", sounds)->AddComponent<AudioSource>();
        car->nitroAudioSource = Templates().CreateTemplate("Nitro Sound", sounds)->AddComponent<AudioSource>();

        GameObject* labels = Templates().CreateTemplate("Labels", root);
        labels->transform.localPosition = glm::vec3(0.0f, 2.0f, 0.0f);
        car->avatarPlaceholder = Templates().CreateTemplate("Avatar", labels)->AddComponent<RawImage>();
        car->nicknamePlaceholder = Templates().CreateTemplate("Nickname", labels)->AddComponent<Text>();
        return root;
    }
};
