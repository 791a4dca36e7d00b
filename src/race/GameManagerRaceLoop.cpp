// The race as the controller runs it frame by frame: the pre-race wait, the countdown with the
// engine revving on the line, the start judge, the clocks, the finish of each car, more road,
// the progress markers, and the handlers of the race buttons.

#include "race/GameManager.h"

#include "car/CarController.h"
#include "car/CarHelper.h"
#include "car/CarModel.h"
#include "data/SaveKeys.h"
#include "data/SpeedUnits.h"
#include "data/SpawnPoint.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Format.h"
#include "platform/Input.h"
#include "platform/MathUtil.h"
#include "platform/Random.h"
#include "platform/Store.h"
#include "platform/UI.h"
#include "race/RaceGeometry.h"
#include "ui/UIHelper.h"
#include "ui/UIManager.h"

#include <cmath>

using UIHelper::Hide;
using UIHelper::SetText;

namespace
{
// The launch: the race controller pulls the car's speed towards the launch speed its start earned
// and hands the car over to its own model once the speed is within 1 of it.
void Launch(CarController& car, float target, float dt)
{
    if (car.startDriving)
        return;
    car.currentSpeed = CarModel::LaunchSpeed(car.currentSpeed, target, dt);
    if (CarModel::LaunchDone(car.currentSpeed, target))
        car.startDriving = true;
}

// Moves a progress marker along the road picture, keeping its height.
void PlaceMarker(RawImage* road, RawImage* marker, float distance, float startDistance)
{
    if (!IsLive(marker) || marker->texture == nullptr || !IsLive(road))
        return;
    RectTransform* rect = marker->gameObject().GetComponent<RectTransform>();
    if (rect == nullptr)
        return;
    rect->anchoredPosition.x = CarHelper::CarUIPosition(*road, *marker, distance, startDistance);
}
}   // namespace

Sequence GameManager::PreMatchTimer()
{
    for (;;)
    {
        findPlayersTimer += DeltaTime();
        if (findPlayersTimer > static_cast<float>(numRandomStart))
        {
            LoadGame();
            co_return;
        }
        if (IsLive(currentUIManager))
        {
            PreGameTimer& panel = currentUIManager->inGameUI.preGameTimer;
            SetText(panel.status, "Finding an opponent...");
            SetText(panel.timer, Format00(findPlayersTimer));
        }
        co_await NextFrame{};
    }
}

void GameManager::OnFrame()
{
    const bool bothCars = IsLive(playerController) && IsLive(opponentController);
    if (bothCars)
    {
        // The opponent always races with the player's statistics.
        CarHelper::CarInfo& opponent = opponentController->carInfo;
        const CarHelper::CarInfo& player = playerController->carInfo;
        opponent.MaxSpeed = player.MaxSpeed;
        opponent.Power = player.Power;
        opponent.Acceleration = player.Acceleration;
        opponent.Mass = player.Mass;
        opponent.nitroTime = player.nitroTime;
    }
    // Before LoadGame there is nothing to run; without panels the race cannot be shown at all.
    if (!bothCars || !IsLive(currentUIManager) || !IsLive(playerSpawnPoint) || !IsLive(opponentSpawnPoint))
        return;

    if (const Input* input = TheInput(); input != nullptr && input->KeyDown(Key::Escape))
        Pause();

    const float dt = DeltaTime();
    CarController& player = *playerController;
    CarController& opponent = *opponentController;
    GameUI& gameUI = currentUIManager->inGameUI.gameUI;

    if (gameStarted)
    {
        TheStore().SetInt(SaveKeys::kCurrentSpeed, static_cast<int>(player.currentSpeed * kKmhPerSpeed));
        if (!hasPlayerFinished)
            playerTime += dt;
        if (!hasOpponentFinished)
            opponentTime += dt;
    }

    const float dP =
        RaceGeometry::ForwardDistance(*this, player, RaceGeometry::FinishPoint(*this, *playerSpawnPoint));
    const float dO =
        RaceGeometry::ForwardDistance(*this, opponent, RaceGeometry::FinishPoint(*this, *opponentSpawnPoint));

    // A tie counts for the player.
    firstCar = dP > dO ? &opponent : &player;

    if (dP <= 1.0f && !hasPlayerFinished)
    {
        hasPlayerFinished = true;
        player.Finish();
        playerFinishedEvent.Invoke();
        StartSequence(ShowGameOverMenu());
    }

    if (dO <= 1.0f && !hasOpponentFinished)
    {
        hasOpponentFinished = true;
        opponent.Finish();
        opponentFinishedEvent.Invoke();
        // The opponent arrived after the player: its row of the results gets its time now.
        if (hasPlayerFinished)
            SetText(currentUIManager->inGameUI.gameOver.secondPlayerStats,
                    opponentName + " |  Time - " + FormatG(opponentTime));
    }

    // More road ahead of the leading car. Without road templates (reported when the first road
    // was laid) or a last piece to lay from, the race runs on what the scene holds.
    if (roadType == GameHelper::RoadType::AutoGeneration && !roadPrefabs.empty() && IsLive(lastRoadPart) &&
        RaceGeometry::ForwardDistance(*this, *firstCar, lastRoadPart->transform.Position()) <
            3.0f * roadLength)
        SpawnRoad(4);

    if (gameStarted)
    {
        Launch(player, playerPerfectStart ? 10.0f : (playerGoodStart ? 6.0f : 0.0f), dt);
        Launch(opponent, opponentPerfectStart ? 10.0f : 0.0f, dt);
    }
    else
    {
        currentTimerValue += dt;
        const float remaining = static_cast<float>(startGameTimerValue) - currentTimerValue;
        if (remaining <= 0.0f)
        {
            gameUI.countdownText->text = "GO!";
            if (remaining <= -0.3f)
                StartRace();
        }
        else
        {
            const std::string seconds = Format00(remaining);
            gameUI.countdownText->text = seconds == "00" ? "GO!" : seconds;
        }
        ChangeEnginePitchAtStart(player.engineAudioSource, player.defaultEngineVolume, pressGas);
        // The opponent never holds its gas on the line: its engine idles through the countdown.
        ChangeEnginePitchAtStart(opponent.engineAudioSource, opponent.defaultEngineVolume, false);
    }

    PlaceMarker(gameUI.roadPlaceholder, gameUI.playerCarPlaceholder, dP, startPlayerDistance);
    PlaceMarker(gameUI.roadPlaceholder, gameUI.opponentCarPlaceholder, dO, startOpponentDistance);
}

void GameManager::StartRace()
{
    GameUI& gameUI = currentUIManager->inGameUI.gameUI;
    CarController& player = *playerController;
    CarController& opponent = *opponentController;

    Hide(gameUI.gasButton);
    Hide(gameUI.countdownText);

    raceStartedEvent.Invoke();
    gameStarted = true;

    if (IsLive(player.engineAudioSource) && player.engineAudioClip != nullptr)
    {
        player.targetEngineVolume = player.defaultEngineVolume;
        player.engineAudioSource->Play();
    }
    if (IsLive(opponent.engineAudioSource) && opponent.engineAudioClip != nullptr)
        opponent.targetEngineVolume = opponent.defaultEngineVolume;

    // Even odds of a perfect start for the opponent.
    if (TheRandom().Range(0, 2) == 1)
    {
        opponent.startNitroTimeout = 8.0f;
        opponentPerfectStart = true;
    }

    const glm::vec2 window = gameUI.perfectStartRange;
    const char* popUpText = nullptr;
    if (GameHelper::IsBetween(player.currentTacho, window.x, window.y))
    {
        playerPerfectStart = true;
        player.currentSpeed = 0.0f;
        perfectStartEvent.Invoke();
        popUpText = "Perfect Start!";
    }
    else if (GameHelper::IsBetween(player.currentTacho, window.x - 20.0f, window.y + 20.0f))
    {
        playerGoodStart = true;
        player.currentSpeed = 0.0f;
        popUpText = "Good Start";
    }
    // Outside both windows nothing is set: the revving speed stays and the launch first brings
    // the car down to a standstill.

    if (popUpText != nullptr && IsLive(gameUI.gamePopUp))
    {
        UIHelper::EnableAllParents(gameUI.gamePopUp->gameObject());
        gameUI.gamePopUp->text = popUpText;
        StartSequence(DisableGamePopup());
    }
}

void GameManager::PressGas(const std::string& type)
{
    pressGas = type == "+";
}

void GameManager::SwitchGear(const std::string& type)
{
    if (!gameStarted || !IsLive(playerController))
        return;
    if (type == "+")
        playerController->NextTransmission();
    else
        playerController->PreviousTransmission();
}

void GameManager::EnableNitro()
{
    if (gameStarted && IsLive(playerController))
        playerController->EnableNitro();
}

void GameManager::ChangeEnginePitchAtStart(AudioSource* audioSource, float defaultEngineVolume,
                                           bool isPressed)
{
    if (!IsLive(audioSource))
        return;
    const float dt = DeltaTime();
    if (isPressed)
    {
        if (audioSource->pitch < 1.7f)
            audioSource->pitch += dt;
        if (audioSource->volume < defaultEngineVolume * 1.1f)
            audioSource->volume += dt;
    }
    else
    {
        if (audioSource->pitch > 1.0f)
            audioSource->pitch -= 2.0f * dt;
        if (audioSource->volume > defaultEngineVolume * 0.5f)
            audioSource->volume -= 2.0f * dt;
    }
}
