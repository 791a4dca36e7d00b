#include "car/CarController.h"

#include "car/CarModel.h"
#include "car/RaceState.h"
#include "data/GameHelper.h"
#include "data/SpeedUnits.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/MathUtil.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/SmoothMotion.h"
#include "platform/UI.h"
#include "ui/UIHelper.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace CarModel;

namespace
{
// Index of the lean axis in an angle triple; -1 for a stored value that names no axis, which
// then leaves the body alone instead of writing outside the triple.
int AxisIndex(CarHelper::BodyRotationAxis axis)
{
    switch (axis)
    {
    case CarHelper::BodyRotationAxis::X: return 0;
    case CarHelper::BodyRotationAxis::Y: return 1;
    case CarHelper::BodyRotationAxis::Z: return 2;
    }
    return -1;
}

// Dial arrows turn about the axis that points out of the screen.
void SetArrowAngle(Component& arrow, float angle)
{
    arrow.transform().SetEulerAngles(glm::vec3(0.0f, 0.0f, angle));
}

// The player's engine yields to the opponent's when voices run short; priority numbers stop at
// 256 (least important).
constexpr int kPlayerEnginePriorityDrop = 50;
constexpr int kLeastImportantPriority = 256;
// The opponent draws for nitro once every startNitroTimeout seconds and fires when the draw from
// 0 to 99 exceeds randomNitroChance.
constexpr int kNitroDrawCount = 100;
}   // namespace

bool CarController::isMenuScene()
{
    return HasWorld() && TheWorld().FindComponentOfKind(kMenuControllerKind) != nullptr;
}

void CarController::Fields(FieldVisitor& v)
{
    v.Field("carInfo", carInfo);
    // gameManager is set by the race when it places the car, never by a designer or a file.
    v.Field("rotationPart", rotationPart);
    v.Field("wheels", wheels);
    v.Field("bodyRotationAxis", bodyRotationAxis, Between(BodyRotationAxis::X, BodyRotationAxis::Z));
    v.Field("bodyRotationSpeed", bodyRotationSpeed, {0.1, 2});
    v.Field("drivingRotation", drivingRotation, {-3, 3});
    v.Field("brakingRotation", brakingRotation, {-3, 3});
    v.Field("rotationOffset", rotationOffset, {0, 180});
    // The car's state during a race: a file may start it anywhere the race itself could take it.
    v.Field("defaultEngineVolume", defaultEngineVolume, {0, 1});
    v.Field("targetEngineVolume", targetEngineVolume, {0, 1});
    v.Field("maxTransferSpeed", maxTransferSpeed, {0, 1000});
    v.Field("currentNitro", currentNitro, {0, 100});
    v.Field("currentTacho", currentTacho, {-180, 180});
    v.Field("currentSpeed", currentSpeed, {0, 1000});
    v.Field("startNitroTimeout", startNitroTimeout, {0.1, 60});
    v.Field("randomNitroChance", randomNitroChance, {0, 99});
    v.Field("currentTransmission", currentTransmission, {1, 6});
    v.Field("predictedTransmission", predictedTransmission, {0, 6});
    v.Field("isNitro", isNitro);
    v.Field("isFinished", isFinished);
    v.Field("ai", ai);
    v.Field("startDriving", startDriving);
    v.Field("carId", carId);
    v.Field("desiredRotation", desiredRotation, kEulerRange);
    v.Field("defaultBodyRotation", defaultBodyRotation, kEulerRange);
    v.Field("drivingDirection", drivingDirection, {-1, 1});
    v.Field("carImage", carImage);
    v.Field("avatarPlaceholder", avatarPlaceholder);
    v.Field("nicknamePlaceholder", nicknamePlaceholder);
    v.Field("brakeLights", brakeLights);
    v.Field("nitroExhaustEffect", nitroExhaustEffect);
    v.Field("switchGearAudioSource", switchGearAudioSource);
    v.Field("engineAudioSource", engineAudioSource);
    v.Field("nitroAudioSource", nitroAudioSource);
    v.Field("switchGearAudioClip", switchGearAudioClip);
    v.Field("engineAudioClip", engineAudioClip);
    v.Field("nitroAudioClip", nitroAudioClip);
    v.Field("limiterAudioClip", limiterAudioClip);
    v.Field("perfectShiftAudioClip", perfectShiftAudioClip);
}

CarModel::SpeedState CarController::Speed() const
{
    return {currentSpeed, maxTransferSpeed, currentTransmission, isNitro};
}

GameUI& CarController::Display() const
{
    return gameManager->currentUIManager->inGameUI.gameUI;
}

// ---------------------------------------------------------------- entry points

void CarController::OnSceneStart()
{
    // Car templates may carry a rigid body and a box collider for the design tool; the engine
    // has neither kind, so there is nothing to remove here.

    if (isMenuScene())
    {
        // A display model in the menu: it never drives, plays nothing and ignores every step.
        isMenu = true;
        return;
    }

    currentNitro = static_cast<float>(carInfo.nitroTime);
    CarHelper::CalculateTransferValues(currentTransmission, maxTransferSpeed);
    if (gameManager != nullptr)
    {
        // The needle starts at rest, where the dial shows it before the first step.
        previousNeedle = needle = drawnNeedle =
            TachometerAngle(estimatedSpeed, maxTransferSpeed, Display().tachometerLimits);
    }

    if (IsLive(switchGearAudioSource) && switchGearAudioClip)
        switchGearAudioSource->clip = switchGearAudioClip;

    if (IsLive(engineAudioSource))
    {
        if (engineAudioClip)
            engineAudioSource->clip = engineAudioClip;
        engineAudioSource->loop = true;
        defaultEngineVolume = engineAudioSource->volume;
        engineAudioSource->volume = defaultEngineVolume * 0.5f;
        engineAudioSource->Play();
        if (!ai)
            engineAudioSource->priority =
                std::min(engineAudioSource->priority + kPlayerEnginePriorityDrop, kLeastImportantPriority);
    }

    if (IsLive(nitroAudioSource))
    {
        if (nitroAudioClip)
            nitroAudioSource->clip = nitroAudioClip;
        defaultNitroVolume = nitroAudioSource->volume;
    }

    // The cues that tell the player when to shift and how it went: the player's car alone.
    if (!ai)
    {
        const auto cue = [this](AudioClip* clip, const char* name, float volume) -> AudioSource*
        {
            if (!clip)
                return nullptr;
            AudioSource* source = CarHelper::CreateAudioSourse(gameObject(), name);
            source->clip = clip;
            source->volume = volume;
            return source;
        };
        limiterAudioSource = cue(limiterAudioClip, "Limiter", kLimiterVolume);
        perfectShiftAudioSource = cue(perfectShiftAudioClip, "PerfectShift", kPerfectShiftVolume);
    }

    defaultBodyRotation = rotationPart->transform.LocalEulerAngles();

    // The car, its leaning body and its wheels move in physics steps: drawn at the blend of the
    // last two (the race camera rides on the car and so moves as smoothly).
    std::vector<GameObject*> moving = {&gameObject(), rotationPart};
    moving.insert(moving.end(), wheels.begin(), wheels.end());
    for (GameObject* part : moving)
        if (IsLive(part) && !part->GetComponent<SmoothMotion>())
            part->AddComponent<SmoothMotion>();
}

void CarController::OnPhysicsStep()
{
    // A car without a race controller has no flags or dials to drive by (a display model in a
    // scene that did not say it is the menu); it stands still rather than reading through null.
    if (isMenu || gameManager == nullptr)
        return;
    StepModel(DeltaTime());
    RecordRun();
}

void CarController::ShowDialsAtRest(GameUI& display)
{
    if (IsLive(display.tachometerArrow))
        SetArrowAngle(*display.tachometerArrow, display.tachometerLimits.y);
    if (IsLive(display.nitrometerArrow))
        SetArrowAngle(*display.nitrometerArrow, display.nitrometerLimits.x);
    if (IsLive(display.speedometerArrow))
        SetArrowAngle(*display.speedometerArrow, display.speedometerLimits.y);
    if (IsLive(display.shiftLight))
        UIHelper::ShowShiftLight(*display.shiftLight, false, false);
}

void CarController::OnLateFrame()
{
    if (isMenu || ai || gameManager == nullptr)
        return;
    GameUI& display = Display();
    drawnNeedle = Lerp(previousNeedle, needle, PhysicsBlendShare(Time()));
    if (IsLive(display.tachometerArrow))
        SetArrowAngle(*display.tachometerArrow, drawnNeedle);
    if (IsLive(display.shiftLight))
    {
        const bool racing = gameManager->gameStarted && !isFinished;
        const ShiftLight light = racing ? ShiftLightAt(drawnNeedle, display.perfectShiftRange,
                                                       display.tachometerLimits, Time().time)
                                        : ShiftLight{};
        UIHelper::ShowShiftLight(*display.shiftLight, light.lit, light.atTop);
    }
}

void CarController::StepModel(float dt)
{
    elapsed += dt * bodyRotationSpeed;

    if (ai)
        FaceTheCamera();

    if (lowerEngineSound)
    {
        lowerEngineSoundTimer += dt;
        if (lowerEngineSoundTimer > kShiftPitchSeconds)
            lowerEngineSound = false;
    }

    EaseLean();

    if (dt > 0.0f)
        currentAcceleration = (currentSpeed - speedInLastFrame) / dt;
    speedInLastFrame = currentSpeed;

    if (!gameManager->pause && gameManager->gameStarted && IsMoving())
    {
        const glm::vec3 spin = transform().Right() * (currentSpeed * kWheelSpinPerSpeed);
        for (GameObject* wheel : wheels)
            if (IsLive(wheel))
                wheel->transform.Rotate(spin);
    }

    CalculateTachometerArrowAngle(maxTransferSpeed, currentSpeed);
    currentSpeed = ClampSpeed(currentSpeed, carInfo.MaxSpeed);

    if (ai)
    {
        if (!gameManager->gameStarted || gameManager->pause)
            return;
        if (startDriving || gameManager->opponentPerfectStart)
            Advance(dt);
        if (startDriving)
            Driving();
        return;
    }

    ShowNitroArrowAngle();

    if (!gameManager->gameStarted)
    {
        // Revving on the line: the speed figure stands for the revs of first gear.
        if (gameManager->pressGas)
            currentTransmission = 1;
        currentSpeed = RevsOnTheLine(currentSpeed, maxTransferSpeed, gameManager->pressGas, dt);
        RotateCarBody(gameManager->pressGas ? drivingRotation : 0.0f);
        return;
    }

    if (startDriving || gameManager->playerPerfectStart || gameManager->playerGoodStart)
        Advance(dt);
    if (startDriving && !gameManager->pause)
    {
        ShowSpeedometerArrowAngle(currentSpeed);
        Driving();
    }
}

void CarController::FaceTheCamera()
{
    if (!IsLive(gameManager->mainCamera))
        return;
    // The opponent's floating labels face the race camera with their front.
    const glm::vec3 cameraPosition = gameManager->mainCamera->transform().Position();
    for (Component* label : {static_cast<Component*>(avatarPlaceholder), static_cast<Component*>(nicknamePlaceholder)})
    {
        if (!IsLive(label))
            continue;
        label->transform().LookAt(cameraPosition);
        label->transform().Rotate(glm::vec3(0.0f, 1.0f, 0.0f), 180.0f);
    }
}

void CarController::EaseLean()
{
    // The lean axis eases towards its target; the other two angles stay as they are.
    if (const int axis = AxisIndex(bodyRotationAxis); axis >= 0)
    {
        glm::vec3 angles = rotationPart->transform.LocalEulerAngles();
        angles[axis] = LerpAngle(angles[axis], desiredRotation[axis], elapsed);
        rotationPart->transform.SetLocalEulerAngles(angles);
    }
}

float CarController::MetresFromStart() const
{
    const float length = glm::length(drivingDirection);
    if (length <= 0.0f)
        return 0.0f;
    return glm::dot(transform().Position() - startPosition, drivingDirection / length) * kMetresPerWorldUnit;
}

void CarController::RecordRun()
{
    // From the start signal to the finish: the step in which the car crossed is the last one.
    if (gameManager->goStep < 0 || isFinished)
        return;
    RunSample sample;
    sample.metres = MetresFromStart();
    // On the line the speed figure carries the revs of the launch; the car is still standing.
    sample.kmh = sample.metres > 0.0f ? currentSpeed * kKmhPerSpeed : 0.0f;
    sample.revs = InverseLerp(0.0f, maxTransferSpeed, estimatedSpeed);
    sample.gear = currentTransmission;
    sample.nitro = isNitro;
    if (run.samples.empty())
        run.samples.push_back(sample);   // the start signal: nothing has moved before it
    sample.time = gameManager->RaceClock();
    run.samples.push_back(sample);
}

void CarController::RecordShift(bool perfect)
{
    if (gameManager->goStep >= 0 && !isFinished)
        run.shifts.push_back({gameManager->RaceClock(), currentTransmission, perfect});
}

void CarController::RecordNitro()
{
    if (gameManager->goStep >= 0 && !isFinished && !run.nitroTime)
    {
        run.nitroTime = gameManager->RaceClock();
        run.nitroMetres = MetresFromStart();
    }
}

bool CarController::IsMoving() const
{
    if (startDriving)
        return true;
    if (ai)
        return gameManager->opponentPerfectStart;
    return gameManager->playerPerfectStart || gameManager->playerGoodStart;
}

void CarController::Advance(float dt)
{
    Transform& t = transform();
    t.SetPosition(t.Position() + drivingDirection * DistanceTravelled(currentSpeed, dt));
}

// ---------------------------------------------------------------- speed model

void CarController::Driving()
{
    const float dt = DeltaTime();

    brakeLights->SetActive(false);

    const NitroStep nitro = BurnNitro(currentNitro, isNitro, dt);
    currentNitro = nitro.left;
    StepNitroSound(dt);
    if (nitro.ends)
    {
        isNitro = false;
        nitroExhaustEffect->SetActive(false);
        gameManager->endUsingNitroEvent.Invoke();
        if (IsLive(nitroAudioSource))
            nitroAudioSource->Stop();
    }

    if (isFinished)
    {
        StopDriving();
        return;
    }

    if (isNitro)
        nitroExhaustEffect->SetActive(true);
    currentSpeed = SpeedAfterDriving(Speed(), BaseGain(carInfo, currentTransmission));

    DrivingRotation();

    if (ai)
    {
        CheckNextGear();
        nitroCounterTime += dt;
        if (nitroCounterTime >= startNitroTimeout)
        {
            nitroCounterTime = 0.0f;
            RandomNitroChance();
        }
    }
}

void CarController::StopDriving()
{
    if (IsLive(nitroAudioSource))
        nitroAudioSource->Stop();
    brakeLights->SetActive(true);

    if (currentSpeed > 0.0f)
    {
        currentSpeed = SpeedWhileBraking(currentSpeed, DeltaTime());
        RotateCarBody(brakingRotation);
    }
    else if (currentSpeed == 0.0f)
    {
        RotateCarBody(0.0f);
    }
}

void CarController::Finish()
{
    isFinished = true;
    StopAllSequences();
    if (IsLive(engineAudioSource))
        StartSequence(ReduceEngineSound());
}

void CarController::DrivingRotation()
{
    RotateCarBody(LeanWhileDriving(Speed(), currentAcceleration, drivingRotation, switchGearBodyRotation));
}

void CarController::RotateCarBody(float rotationAngle)
{
    // A new lean eases in from the start; a tiny change keeps the running easing.
    if (std::abs(currentAngle - rotationAngle) > kNewLeanThreshold)
        elapsed = 0.0f;
    currentAngle = rotationAngle;

    desiredRotation = defaultBodyRotation;
    if (const int axis = AxisIndex(bodyRotationAxis); axis >= 0)
        desiredRotation[axis] += rotationAngle;
}

// ---------------------------------------------------------------- gears

void CarController::NextTransmission()
{
    if (!CanShiftUp(currentTransmission, currentSpeed, carInfo.MaxSpeed))
        return;

    if (!ai && IsLive(switchGearAudioSource))
        switchGearAudioSource->Play();

    lowerEngineSound = true;
    lowerEngineSoundTimer = 0.0f;
    currentTransmission += 1;

    if (!ai)
        gameManager->gearUpEvent.Invoke();

    CarHelper::CalculateTransferValues(currentTransmission, maxTransferSpeed);

    if (ai)
    {
        RecordShift(shiftBoosted);
        return;
    }
    GameUI& display = Display();
    if (!IsLive(display.currentGearText))
    {
        RecordShift(false);
        return;
    }
    display.currentGearText->text = std::to_string(currentTransmission);

    // The needle the player saw: the last frame's, still measured against the gear being left.
    // While the launch still has the car (the revs of a standing start falling back to rest) no
    // shift is perfect: its boost would pull the speed up against the launch, and neither would
    // ever finish, holding the car on the line for the rest of the race.
    const bool perfect = startDriving && PerfectShift(drawnNeedle, display.perfectShiftRange);
    RecordShift(perfect);
    if (!perfect)
        return;

    gameManager->perfectShifts += 1;
    gameManager->perfectShiftEvent.Invoke();
    if (IsLive(perfectShiftAudioSource))
        perfectShiftAudioSource->Play();
    targetEngineVolume = defaultEngineVolume * kBoostVolumeFactor;
    // Replaces a boost, a lean reset and a pop-up timer of an earlier perfect shift.
    StopAllSequences();
    StartSequence(AddSpeedAfterPerfectShift());

    if (!IsLive(display.gamePopUp))
        return;
    GameObject& popUp = display.gamePopUp->gameObject();
    if (!popUp.ActiveSelf())
        UIHelper::EnableAllParents(popUp);
    display.gamePopUp->text = "Perfect Shift";
    StartSequence(gameManager->DisableGamePopup());
}

void CarController::PreviousTransmission()
{
    if (currentTransmission > 1)
    {
        currentTransmission -= 1;
        if (!ai)
        {
            if (IsLive(switchGearAudioSource))
                switchGearAudioSource->Play();
            gameManager->gearDownEvent.Invoke();
        }
    }

    CarHelper::CalculateTransferValues(currentTransmission, maxTransferSpeed);

    if (!ai)
        UIHelper::SetText(Display().currentGearText, std::to_string(currentTransmission));
}

void CarController::CheckNextGear()
{
    if (!CanShiftUp(currentTransmission, currentSpeed, carInfo.MaxSpeed))
        return;
    if (!NearFullRevs(CarHelper::GetArrowAngle(maxTransferSpeed, currentSpeed, *gameManager), Display().tachometerLimits))
        return;

    // The rival's share of its shifts comes with a boost, silently.
    shiftBoosted = GameHelper::DrawChance(TheRandom(), boostedShiftChance);
    if (shiftBoosted)
    {
        StopAllSequences();
        targetEngineVolume = defaultEngineVolume * kBoostVolumeFactor;
        StartSequence(AddSpeedAfterPerfectShift());
    }
    NextTransmission();
    shiftBoosted = false;
}

Sequence CarController::AddSpeedAfterPerfectShift()
{
    const float target = BoostTarget(currentSpeed, ai);
    switchGearBodyRotation = drivingRotation * kBoostLeanFactor;
    StartSequence(AddRotationAfterPerfectShift());

    // Pulls up towards the target; the physics steps keep adding their gains in between.
    for (;;)
    {
        currentSpeed = BoostPull(currentSpeed, target, Time().deltaTime, ai);
        if (BoostDone(currentSpeed, target))
            co_return;
        co_await NextFrame{};
    }
}

Sequence CarController::AddRotationAfterPerfectShift()
{
    co_await WaitSeconds{kBoostSeconds};
    switchGearBodyRotation = 0.0f;
    targetEngineVolume = defaultEngineVolume;
}

// ---------------------------------------------------------------- nitro

void CarController::EnableNitro()
{
    if (isFinished)
        return;
    isNitro = true;
    RecordNitro();
    if (!ai)
        gameManager->startUsingNitroEvent.Invoke();
    StartNitroSound();
}

void CarController::RandomNitroChance()
{
    if (TheRandom().Range(0, kNitroDrawCount) > randomNitroChance)
    {
        isNitro = true;
        RecordNitro();
        StartNitroSound();
    }
}

void CarController::ShowNitroArrowAngle()
{
    GameUI& display = Display();
    if (IsLive(display.nitrometerArrow))
        SetArrowAngle(*display.nitrometerArrow,
                      NitroArrowAngle(currentNitro, carInfo.nitroTime, display.nitrometerLimits));
}

// ---------------------------------------------------------------- gauges and engine sound

void CarController::CalculateTachometerArrowAngle(float maxTransferSpeed, float currentSpeed)
{
    const float dt = DeltaTime();
    GameUI& display = Display();

    estimatedSpeed = TachometerRevs(currentSpeed, estimatedSpeed, carInfo.MaxSpeed, dt);
    const glm::vec2 limits = display.tachometerLimits;
    const float angle = TachometerAngle(estimatedSpeed, maxTransferSpeed, limits);

    float shown = angle;
    if (!ai && IsLive(display.tachometerArrow))
    {
        // At the limit the arrow trembles; the stored value does not.
        shown = estimatedSpeed < maxTransferSpeed ? angle : angle - TheRandom().Range(-1.0f, 2.0f);
        SetArrowAngle(*display.tachometerArrow, shown);
    }
    if (!ai)
    {
        previousNeedle = needle;
        needle = shown;
    }
    currentTacho = FoldAngle(angle);

    // On the line the race controller drives the engine sound, after the finish the fade does.
    if (!gameManager->gameStarted || isFinished)
        return;

    CarHelper::CalculatePredictedTransmission(this->currentSpeed, predictedTransmission);

    if (!IsLive(engineAudioSource))
        return;

    const float pitch = engineAudioSource->pitch;
    const float target = lowerEngineSound ? pitch / kShiftPitchDrop : CarHelper::CalculatePitch(*this);
    engineAudioSource->pitch = Lerp(pitch, target, lowerEngineSound ? 2.0f * dt : kPitchFollowRate * dt);
    engineAudioSource->volume = Lerp(engineAudioSource->volume, targetEngineVolume, kEngineVolumeRate * dt);
    StepLimiter(dt);
}

void CarController::StepLimiter(float dt)
{
    // The revs bounce off the limit, in and out of it from step to step: the stutter speaks at
    // most once per kLimiterRepeatSeconds, however often they touch it. Each time the ignition is
    // cut kLimiterCuts times: the engine drops out and the volume's easing brings it back.
    if (limiterTimer >= 0.0f)
    {
        limiterTimer += dt;
        CutIgnition();
        if (limiterTimer >= kLimiterRepeatSeconds)
            limiterTimer = -1.0f;
    }
    // Only where a shift would help: in top gear, or too near top speed to shift, the revs sit at
    // the end of the scale without a cue to act on.
    const bool on = !ai && OnLimiter(estimatedSpeed, maxTransferSpeed) &&
                    CanShiftUp(currentTransmission, currentSpeed, carInfo.MaxSpeed);
    if (!on || limiterTimer >= 0.0f)
        return;
    limiterTimer = 0.0f;
    limiterCut = -1;
    CutIgnition();
    if (IsLive(limiterAudioSource))
    {
        limiterAudioSource->pitch = engineAudioSource->pitch;
        limiterAudioSource->Play();
    }
}

void CarController::CutIgnition()
{
    const int cut = int(limiterTimer / kLimiterCutSeconds);
    if (cut == limiterCut || cut >= kLimiterCuts || !IsLive(engineAudioSource))
        return;
    limiterCut = cut;
    engineAudioSource->volume *= kLimiterCutVolume;
}

void CarController::StartNitroSound()
{
    nitroBurnTime = 0.0f;
    if (!IsLive(nitroAudioSource))
        return;
    // From its start each time, as quiet as the swell begins.
    ApplyNitroSwell(NitroSwell(0.0f, currentNitro));
    nitroAudioSource->Play();
}

void CarController::ApplyNitroSwell(float swell)
{
    nitroAudioSource->volume = defaultNitroVolume * swell;
    nitroAudioSource->pitch = 1.0f + kNitroPitchRise * swell;
}

void CarController::StepNitroSound(float dt)
{
    nitroBurnTime += dt;
    if (!isNitro || !IsLive(nitroAudioSource))
        return;
    ApplyNitroSwell(NitroSwell(nitroBurnTime, currentNitro));
}

void CarController::ShowSpeedometerArrowAngle(float currentSpeed)
{
    GameUI& display = Display();
    if (!IsLive(display.speedometerArrow))
        return;

    float angle = SpeedometerAngle(currentSpeed, display.minSpeed, display.maxSpeed, display.speedometerLimits);
    if (!(currentSpeed < static_cast<float>(carInfo.MaxSpeed) - kNoShiftBelowMaxSpeed) ||
        !(currentSpeed < maxTransferSpeed))
        angle -= TheRandom().Range(-1.0f, 1.0f);
    SetArrowAngle(*display.speedometerArrow, angle);
}

Sequence CarController::ReduceEngineSound()
{
    const float targetVolume = engineAudioSource->volume * kFinishVolumeFactor;
    for (;;)
    {
        // The source may go away with its object before the fade is over.
        if (!IsLive(engineAudioSource))
            co_return;
        const float dt = Time().deltaTime;
        engineAudioSource->pitch = Lerp(engineAudioSource->pitch, 1.0f, dt);
        engineAudioSource->volume = Lerp(engineAudioSource->volume, targetVolume, dt);
        if (std::abs(engineAudioSource->pitch - 1.0f) < kFadeDoneWithin &&
            std::abs(engineAudioSource->volume - targetVolume) < kFadeDoneWithin)
        {
            engineAudioSource->pitch = 1.0f;
            engineAudioSource->volume = targetVolume;
            co_return;
        }
        co_await NextFrame{};
    }
}
