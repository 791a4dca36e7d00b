#pragma once
// The car component that both cars carry: speed model, launch revs and braking, body lean and
// wheel spin, gears and perfect shifts, nitro, gauges and engine sound. The same component sits
// on the display models of the menu, where it does nothing at all.

#include "car/CarHelper.h"
#include "car/CarModel.h"
#include "data/CarInfo.h"
#include "data/TimeSlip.h"
#include "platform/Object.h"
#include "platform/Sequence.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

class AudioClip;
class AudioSource;
class RawImage;
class Text;
class Texture;
struct GameUI;
struct RaceState;

// carInfo and carId come from CarParameters: the statistics arithmetic of data/ (GameHelper)
// works on them without knowing this component.
class CarController : public ComponentOf<CarController>, public CarParameters
{
public:
    static constexpr const char* kKindName = "CarController";
    // The menu controller's kind, by name: this folder comes before the menu's and cannot include
    // it (menu/MenuManager.cpp checks that the two names agree).
    static constexpr const char* kMenuControllerKind = "MenuManager";

    // Whether the loaded scene is the menu scene: it holds a menu controller.
    static bool isMenuScene();

    // --- designer fields, in order (with CarParameters' carInfo and carId) ---
    // The race controller, as much of it as a car reads; set by the race when it places the car.
    RaceState* gameManager = nullptr;
    GameObject* rotationPart = nullptr;   // required: the body that leans
    std::vector<GameObject*> wheels;
    CarHelper::BodyRotationAxis bodyRotationAxis = CarHelper::BodyRotationAxis::X;
    float bodyRotationSpeed = 0.5f;
    float drivingRotation = -1.5f;
    float brakingRotation = 1.5f;
    float rotationOffset = 0.0f;
    float defaultEngineVolume = 0.0f;
    float targetEngineVolume = 0.0f;
    float maxTransferSpeed = 0.0f;
    float currentNitro = 0.0f;
    float currentTacho = 0.0f;
    float currentSpeed = 0.0f;
    float startNitroTimeout = 1.0f;
    int currentTransmission = 1;
    int predictedTransmission = 0;
    bool isNitro = false;
    bool isFinished = false;
    bool ai = false;
    bool startDriving = false;
    glm::vec3 desiredRotation{0.0f};
    glm::vec3 defaultBodyRotation{0.0f};
    glm::vec3 drivingDirection{0.0f};
    Texture* carImage = nullptr;
    RawImage* avatarPlaceholder = nullptr;
    Text* nicknamePlaceholder = nullptr;
    GameObject* brakeLights = nullptr;        // required
    GameObject* nitroExhaustEffect = nullptr; // required
    AudioSource* switchGearAudioSource = nullptr;
    AudioSource* engineAudioSource = nullptr;
    AudioSource* nitroAudioSource = nullptr;
    AudioClip* switchGearAudioClip = nullptr;
    AudioClip* engineAudioClip = nullptr;
    AudioClip* nitroAudioClip = nullptr;
    // The player's cues, each on a source of its own made at scene start (absent: not heard).
    AudioClip* limiterAudioClip = nullptr;        // the stutter of the rev limiter at a gear's top
    AudioClip* perfectShiftAudioClip = nullptr;   // the chime of a perfect shift

    // --- run-time state (not designer fields; open so the race controller and tests can read it) ---
    float elapsed = 0.0f;
    float speedInLastFrame = 0.0f;
    float estimatedSpeed = 0.0f;
    float currentAcceleration = 0.0f;
    float switchGearBodyRotation = 0.0f;
    float currentAngle = 0.0f;
    float nitroCounterTime = 0.0f;
    float lowerEngineSoundTimer = 0.0f;
    int randomNitroChance = 90;
    // The opponent's odds, in percent, that a shift comes with a boost: its rival's
    // perfectShiftChance, set when the race places it.
    int boostedShiftChance = 50;
    bool isMenu = false;
    bool lowerEngineSound = false;
    AudioSource* limiterAudioSource = nullptr;        // made at scene start for the player
    AudioSource* perfectShiftAudioSource = nullptr;   // likewise
    float limiterTimer = -1.0f;        // seconds since the limiter last stuttered; < 0 when it may again
    int limiterCut = -1;               // the last ignition cut of the stutter
    float defaultNitroVolume = 0.0f;   // the nitro source's designer volume, the top of its swell
    float nitroBurnTime = 0.0f;        // seconds since nitro was last fired
    // The run as the strip times it: a sample at every physics step from the start signal to the
    // finish, each up-shift, the first burn of nitro (see data/TimeSlip.h).
    RunRecord run;
    glm::vec3 startPosition{0.0f};   // the start line: where the race placed the car
    // The rev needle: its angle (tremble included) at the last two physics steps, and as the last
    // frame drew it, at their blend. A perfect shift is judged by the drawn one: the needle the
    // player saw when pressing.
    float previousNeedle = 0.0f;
    float needle = 0.0f;
    float drawnNeedle = 0.0f;

    void Fields(FieldVisitor& v) override;

    // Engine entry points.
    void OnSceneStart() override;
    void OnPhysicsStep() override;
    // The player's dials as drawn: the needle at the blend of its last two steps, the shift light.
    void OnLateFrame() override;

    // The race display's needles at rest (no revs, a full nitro store, the lowest speed), for the
    // frames before a car's first physics step.
    static void ShowDialsAtRest(GameUI& display);

    // Speed model, lean and finish.
    void Driving();
    void StopDriving();
    void Finish();
    void RotateCarBody(float rotationAngle);
    void DrivingRotation();

    // Gears.
    void NextTransmission();
    void PreviousTransmission();
    void CheckNextGear();
    Sequence AddSpeedAfterPerfectShift();
    Sequence AddRotationAfterPerfectShift();

    // Nitro.
    void EnableNitro();
    void RandomNitroChance();
    void ShowNitroArrowAngle();

    // Gauges and engine sound.
    void CalculateTachometerArrowAngle(float maxTransferSpeed, float currentSpeed);
    void ShowSpeedometerArrowAngle(float currentSpeed);
    Sequence ReduceEngineSound();

    // The numbers the speed model steps, as they stand.
    CarModel::SpeedState Speed() const;
    // The run's sample of the physics step just taken (the step takes it; the benchmarks time it).
    void RecordRun();

private:
    // The physics step: the speed model, the lean, the dials; then the run's sample of the step.
    void StepModel(float dt);
    void RecordShift(bool perfect);
    void RecordNitro();
    // The player's rev-limiter stutter, while the race runs.
    void StepLimiter(float dt);
    // The engine's volume dropped for the stutter's next cut, once per cut.
    void CutIgnition();
    // The nitro rush: played from its start as it swells in, then its volume and pitch along the
    // burn.
    void StartNitroSound();
    void StepNitroSound(float dt);
    void ApplyNitroSwell(float swell);   // the nitro source's volume and pitch at that strength
    // Metres travelled along the strip from the start line.
    float MetresFromStart() const;
    bool shiftBoosted = false;   // the opponent's shift under way comes with a boost
    // Steps of the physics step: the opponent's labels turn to the camera; the body eases its lean.
    void FaceTheCamera();
    void EaseLean();
    void Advance(float dt);
    bool IsMoving() const;
    // The race display, read through the race controller.
    GameUI& Display() const;
};
