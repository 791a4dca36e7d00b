#include "car/CarController.h"

#include "data/GameHelper.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/MathUtil.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/UI.h"
#include "race/GameManager.h"
#include "ui/UIHelper.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
bool NoMenuScene()
{
    return false;
}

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

GameUI& RaceDisplay(const GameManager& gameManager)
{
    return gameManager.currentUIManager->inGameUI.gameUI;
}

// Dial arrows turn about the axis that points out of the screen.
void SetArrowAngle(Component& arrow, float angle)
{
    arrow.transform().SetEulerAngles(glm::vec3(0.0f, 0.0f, angle));
}

// Player and opponent boosts after a perfect shift.
constexpr float kPlayerBoostFactor = 1.1f;
constexpr float kOpponentBoostFactor = 1.12f;
constexpr float kPlayerPullRate = 3.0f;
constexpr float kOpponentPullRate = 4.0f;
}

bool (*CarController::isMenuScene)() = &NoMenuScene;

void CarController::Fields(FieldVisitor& v)
{
    v.Field("carInfo", carInfo);
    v.Field("gameManager", gameManager);
    v.Field("rotationPart", rotationPart);
    v.Field("wheels", wheels);
    v.Field("bodyRotationAxis", bodyRotationAxis);
    v.Field("bodyRotationSpeed", bodyRotationSpeed);
    v.Field("drivingRotation", drivingRotation);
    v.Field("brakingRotation", brakingRotation);
    v.Field("rotationOffset", rotationOffset);
    v.Field("defaultEngineVolume", defaultEngineVolume);
    v.Field("targetEngineVolume", targetEngineVolume);
    v.Field("maxTransferSpeed", maxTransferSpeed);
    v.Field("currentNitro", currentNitro);
    v.Field("currentTacho", currentTacho);
    v.Field("currentSpeed", currentSpeed);
    v.Field("startNitroTimeout", startNitroTimeout);
    v.Field("currentTransmission", currentTransmission);
    v.Field("predictedTransmission", predictedTransmission);
    v.Field("currentInspectorTab", currentInspectorTab);
    v.Field("isNitro", isNitro);
    v.Field("isFinished", isFinished);
    v.Field("ai", ai);
    v.Field("multiplayerCar", multiplayerCar);
    v.Field("startDriving", startDriving);
    v.Field("carId", carId);
    v.Field("desiredRotation", desiredRotation);
    v.Field("defaultBodyRotation", defaultBodyRotation);
    v.Field("drivingDirection", drivingDirection);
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
        // The player's own engine yields to the opponent's when voices run short; priority
        // numbers stop at 256 (least important).
        if (!ai)
            engineAudioSource->priority = std::min(engineAudioSource->priority + 50, 256);
    }

    if (IsLive(nitroAudioSource) && nitroAudioClip)
        nitroAudioSource->clip = nitroAudioClip;

    defaultBodyRotation = rotationPart->transform.LocalEulerAngles();
}

void CarController::OnFrame()
{
    // Remote-car mode copies speed and lean from outside. Nothing in this game turns the mode
    // on; the branch is kept so that the car behaves as documented if something ever does.
    if (isMenu || !multiplayerCar)
        return;
    if (isFinished)
    {
        StopDriving();
        return;
    }
    currentSpeed = networkSpeed;
    const int axis = AxisIndex(bodyRotationAxis);
    if (axis >= 0)
    {
        glm::vec3 angles = rotationPart->transform.LocalEulerAngles();
        angles[axis] = networkBodyRotation;
        rotationPart->transform.SetLocalEulerAngles(angles);
    }
}

void CarController::OnPhysicsStep()
{
    // A car without a race controller has no flags or dials to drive by (a display model in a
    // scene that did not say it is the menu); it stands still rather than reading through null.
    if (isMenu || gameManager == nullptr)
        return;

    const float dt = DeltaTime();
    elapsed += dt * bodyRotationSpeed;

    if (ai && IsLive(gameManager->mainCamera))
    {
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

    if (lowerEngineSound)
    {
        lowerEngineSoundTimer += dt;
        if (lowerEngineSoundTimer > 0.7f)
            lowerEngineSound = false;
    }

    // Ease the lean axis towards its target; the other two angles stay as they are.
    const int axis = AxisIndex(bodyRotationAxis);
    if (axis >= 0)
    {
        glm::vec3 angles = rotationPart->transform.LocalEulerAngles();
        angles[axis] = LerpAngle(angles[axis], desiredRotation[axis], elapsed);
        if (!multiplayerCar)
            rotationPart->transform.SetLocalEulerAngles(angles);
    }

    if (dt > 0.0f)
        currentAcceleration = (currentSpeed - speedInLastFrame) / dt;
    speedInLastFrame = currentSpeed;

    if (!gameManager->pause && gameManager->gameStarted && IsMoving())
    {
        const glm::vec3 spin = transform().Right() * (currentSpeed * 0.3f);
        for (GameObject* wheel : wheels)
            if (IsLive(wheel))
                wheel->transform.Rotate(spin);
    }

    if (!multiplayerCar)
        CalculateTachometerArrowAngle(maxTransferSpeed, currentSpeed);

    if (currentSpeed < 0.0f)
        currentSpeed = 0.0f;
    else if (currentSpeed > static_cast<float>(carInfo.MaxSpeed))
        currentSpeed = static_cast<float>(carInfo.MaxSpeed);

    if (ai)
    {
        if (!multiplayerCar && (!gameManager->gameStarted || gameManager->pause))
            return;
        if (startDriving || gameManager->opponentPerfectStart)
            Advance(dt);
        if (startDriving && !multiplayerCar)
            Driving();
        return;
    }

    ShowNitroArrowAngle();

    if (!gameManager->gameStarted)
    {
        // Revving on the line: the speed figure stands for the revs of first gear.
        if (gameManager->pressGas)
        {
            currentTransmission = 1;
            currentSpeed = std::min(currentSpeed + 25.0f * dt, maxTransferSpeed);
            RotateCarBody(drivingRotation);
        }
        else
        {
            currentSpeed -= 10.0f * dt;
            RotateCarBody(0.0f);
            if (currentSpeed < 0.0f)
                currentSpeed = 0.0f;
        }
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

bool CarController::IsMoving() const
{
    if (startDriving)
        return true;
    if (ai)
        return multiplayerCar || gameManager->opponentPerfectStart;
    return gameManager->playerPerfectStart || gameManager->playerGoodStart;
}

void CarController::Advance(float dt)
{
    Transform& t = transform();
    t.SetPosition(t.Position() + drivingDirection * (currentSpeed * 0.25f * dt));
}

// ---------------------------------------------------------------- speed model

void CarController::Driving()
{
    const float dt = DeltaTime();

    brakeLights->SetActive(false);

    if (currentNitro > 0.0f)
    {
        if (isNitro)
            currentNitro -= dt;
    }
    else if (isNitro)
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

    // Power counts only in whole multiples of the mass. A mass below 1 (statistics that were
    // never saved read as 0) counts as 1 so the quotient stays defined.
    const int mass = std::max(carInfo.Mass, 1);
    const int powerPerMass = carInfo.Power / mass;
    const float gain = (static_cast<float>(carInfo.Acceleration) / 200.0f + static_cast<float>(powerPerMass * 10)) /
                       (static_cast<float>(currentTransmission) * 1.5f);

    // The gains are per physics step on purpose: the feel of each car was tuned to the step.
    if (isNitro)
    {
        nitroExhaustEffect->SetActive(true);
        if (currentSpeed > maxTransferSpeed)
            currentSpeed -= 1.5f * gain;
        else
            currentSpeed += 1.5f * gain;
    }
    else if (currentSpeed <= maxTransferSpeed)
    {
        currentSpeed += gain;
    }
    else
    {
        // Above the gear's limit the car loses speed, less in each higher gear, none in sixth.
        currentSpeed -= 0.035f * (21.0f - 3.5f * static_cast<float>(currentTransmission));
    }

    DrivingRotation();

    if (ai && !multiplayerCar)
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
    const float dt = DeltaTime();

    if (IsLive(nitroAudioSource))
        nitroAudioSource->Stop();
    brakeLights->SetActive(true);

    if (currentSpeed > 0.0f)
    {
        currentSpeed -= 60.0f * dt;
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
    if (IsLive(engineAudioSource) && !multiplayerCar)
        StartSequence(ReduceEngineSound());
}

void CarController::DrivingRotation()
{
    if (currentSpeed < maxTransferSpeed - 5.0f)
    {
        // Hard acceleration deepens the lean by up to a degree in its own direction.
        float extra = std::abs(currentAcceleration) / (isNitro ? 4.0f : 7.0f);
        if (extra > 1.0f)
            extra = 1.0f;
        else if (extra < 0.5f)
            extra = 0.0f;
        const float direction = drivingRotation >= 0.0f ? 1.0f : -1.0f;
        RotateCarBody(drivingRotation + extra * direction - switchGearBodyRotation);
    }
    else
    {
        RotateCarBody(drivingRotation * 0.5f);
    }
}

void CarController::RotateCarBody(float rotationAngle)
{
    // A new lean eases in from the start; a tiny change keeps the running easing.
    if (std::abs(currentAngle - rotationAngle) > 0.1f)
        elapsed = 0.0f;
    currentAngle = rotationAngle;

    desiredRotation = defaultBodyRotation;
    const int axis = AxisIndex(bodyRotationAxis);
    if (axis >= 0)
        desiredRotation[axis] += rotationAngle;
}

// ---------------------------------------------------------------- gears

void CarController::NextTransmission()
{
    if (currentTransmission > 5 || currentSpeed > static_cast<float>(carInfo.MaxSpeed) - 5.0f)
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
        return;
    GameUI& display = RaceDisplay(*gameManager);
    if (!IsLive(display.currentGearText))
        return;
    display.currentGearText->text = std::to_string(currentTransmission);

    // currentTacho is still the angle of the last step, measured against the gear being left.
    if (!GameHelper::IsBetween(currentTacho, display.perfectShiftRange.x, display.perfectShiftRange.y))
        return;

    gameManager->perfectShifts += 1;
    gameManager->perfectShiftEvent.Invoke();
    targetEngineVolume = defaultEngineVolume * 2.0f;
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
    {
        GameUI& display = RaceDisplay(*gameManager);
        if (IsLive(display.currentGearText))
            display.currentGearText->text = std::to_string(currentTransmission);
    }
}

void CarController::CheckNextGear()
{
    if (currentTransmission > 5 || currentSpeed > static_cast<float>(carInfo.MaxSpeed) - 5.0f)
        return;

    const float angle = CarHelper::GetArrowAngle(maxTransferSpeed, currentSpeed, *gameManager);
    if (!(std::abs(angle - RaceDisplay(*gameManager).tachometerLimits.x) < 20.0f))
        return;

    // Half of the opponent's shifts come with a boost, silently.
    if (GlobalRandom().Range(0, 2) == 1)
    {
        StopAllSequences();
        targetEngineVolume = defaultEngineVolume * 2.0f;
        StartSequence(AddSpeedAfterPerfectShift());
    }
    NextTransmission();
}

Sequence CarController::AddSpeedAfterPerfectShift()
{
    const float target = currentSpeed * (ai ? kOpponentBoostFactor : kPlayerBoostFactor);
    const float pullRate = ai ? kOpponentPullRate : kPlayerPullRate;
    switchGearBodyRotation = drivingRotation * -0.5f;
    StartSequence(AddRotationAfterPerfectShift());

    // Pulls from either side: the physics steps keep adding their gains in between.
    for (;;)
    {
        currentSpeed = Lerp(currentSpeed, target, Time().deltaTime * pullRate);
        if (std::abs(currentSpeed - target) < 0.5f)
            co_return;
        co_await NextFrame{};
    }
}

Sequence CarController::AddRotationAfterPerfectShift()
{
    co_await WaitSeconds{1.0f};
    switchGearBodyRotation = 0.0f;
    targetEngineVolume = defaultEngineVolume;
}

// ---------------------------------------------------------------- nitro

void CarController::EnableNitro()
{
    if (isFinished)
        return;
    isNitro = true;
    if (!ai)
        gameManager->startUsingNitroEvent.Invoke();
    if (IsLive(nitroAudioSource))
        nitroAudioSource->Play();
}

void CarController::RandomNitroChance()
{
    if (GlobalRandom().Range(0, 100) > randomNitroChance)
    {
        isNitro = true;
        if (IsLive(nitroAudioSource))
            nitroAudioSource->Play();
    }
}

void CarController::ShowNitroArrowAngle()
{
    RawImage* arrow = RaceDisplay(*gameManager).nitrometerArrow;
    if (!IsLive(arrow))
        return;
    const glm::vec2 limits = RaceDisplay(*gameManager).nitrometerLimits;
    // An empty store size has no full position: the arrow rests at the empty angle.
    const float capacity = static_cast<float>(carInfo.nitroTime);
    const float t = capacity > 0.0f ? InverseLerp(0.0f, capacity, currentNitro) : 0.0f;
    SetArrowAngle(*arrow, limits.y + (limits.x - limits.y) * t);
}

void CarController::CalculateNitro()
{
    currentNitro -= DeltaTime();
}

// ---------------------------------------------------------------- gauges and engine sound

void CarController::CalculateTachometerArrowAngle(float maxTransferSpeed, float currentSpeed)
{
    const float dt = DeltaTime();
    GameUI& display = RaceDisplay(*gameManager);

    // Near top speed the revs keep creeping up, 10 per second.
    float revs = currentSpeed;
    if (!(revs < static_cast<float>(carInfo.MaxSpeed) - 5.0f))
        revs = estimatedSpeed + 10.0f * dt;
    estimatedSpeed = revs;

    const glm::vec2 limits = display.tachometerLimits;
    const float t = InverseLerp(0.0f, maxTransferSpeed, revs);
    float angle = limits.y + (limits.x - limits.y) * t;

    if (!ai && IsLive(display.tachometerArrow))
    {
        // At the limit the arrow trembles; the stored value does not.
        const float shown = estimatedSpeed < maxTransferSpeed ? angle : angle - GlobalRandom().Range(-1.0f, 2.0f);
        SetArrowAngle(*display.tachometerArrow, shown);
    }

    if (angle > 180.0f)
        angle -= 360.0f;
    currentTacho = angle;

    // On the line the race controller drives the engine sound, after the finish the fade does.
    if (!gameManager->gameStarted || isFinished)
        return;

    CarHelper::CalculatePredictedTransmission(this->currentSpeed, predictedTransmission);

    if (!IsLive(engineAudioSource))
        return;

    const float pitch = engineAudioSource->pitch;
    float target = 0.0f;
    float factor = 0.0f;
    if (lowerEngineSound)
    {
        target = pitch / 1.1f;
        factor = 2.0f * dt;
    }
    else
    {
        target = CarHelper::CalculatePitch(*this, std::abs(angle - limits.x) < 20.0f);
        factor = dt;
    }
    engineAudioSource->pitch = Lerp(pitch, target, factor);
    engineAudioSource->volume = Lerp(engineAudioSource->volume, targetEngineVolume, 10.0f * dt);
}

void CarController::ShowSpeedometerArrowAngle(float currentSpeed)
{
    GameUI& display = RaceDisplay(*gameManager);
    if (!IsLive(display.speedometerArrow))
        return;

    const glm::vec2 limits = display.speedometerLimits;
    const float t = InverseLerp(display.minSpeed, display.maxSpeed, currentSpeed);
    float angle = limits.y + (limits.x - limits.y) * t;
    if (!(currentSpeed < static_cast<float>(carInfo.MaxSpeed) - 5.0f) || !(currentSpeed < maxTransferSpeed))
        angle -= GlobalRandom().Range(-1.0f, 1.0f);
    SetArrowAngle(*display.speedometerArrow, angle);
}

Sequence CarController::ReduceEngineSound()
{
    const float targetVolume = engineAudioSource->volume * 0.5f;
    for (;;)
    {
        // The source may go away with its object before the fade is over.
        if (!IsLive(engineAudioSource))
            co_return;
        const float dt = Time().deltaTime;
        engineAudioSource->pitch = Lerp(engineAudioSource->pitch, 1.0f, dt);
        engineAudioSource->volume = Lerp(engineAudioSource->volume, targetVolume, dt);
        if (std::abs(engineAudioSource->pitch - 1.0f) < 0.1f && std::abs(engineAudioSource->volume - targetVolume) < 0.1f)
        {
            engineAudioSource->pitch = 1.0f;
            engineAudioSource->volume = targetVolume;
            co_return;
        }
        co_await NextFrame{};
    }
}
