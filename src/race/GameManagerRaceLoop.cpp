// The race as the controller runs it frame by frame: the pre-race wait, the countdown with the
// engine revving on the line, the start judge, the clocks, the finish of each car, more road,
// the progress markers, and the handlers of the race buttons.

#include "race/GameManager.h"

#include "car/CarController.h"
#include "car/CarHelper.h"
#include "car/CarModel.h"
#include "data/Saturating.h"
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

using RaceGeometry::kFinishWithin;
// More road is laid, this many pieces at a time, while the leading car is less than
// kRoadAheadPieces pieces from the last one.
constexpr float kRoadAheadPieces = 3.0f;
constexpr int kRoadPiecesLaid = 4;
// The race starts this long after the countdown has reached "GO!".
constexpr float kStartAfterGo = 0.3f;
// A launch outside the perfect-start window but within this of it is a good start.
constexpr float kGoodStartMargin = 20.0f;

// The speed a start launches the car towards: a standing start first comes back to rest.
float LaunchSpeedOf(bool perfectStart, bool goodStart)
{
    constexpr float kPerfect = 10.0f, kGood = 6.0f, kStanding = 0.0f;
    return perfectStart ? kPerfect : (goodStart ? kGood : kStanding);
}

// The opponent always races with the player's statistics.
void CopyStatistics(const CarInfo& player, CarInfo& opponent)
{
    opponent.MaxSpeed = player.MaxSpeed;
    opponent.Power = player.Power;
    opponent.Acceleration = player.Acceleration;
    opponent.Mass = player.Mass;
    opponent.nitroTime = player.nitroTime;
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
        CopyStatistics(playerController->carInfo, opponentController->carInfo);
    // Before LoadGame there is nothing to run; without panels the race cannot be shown at all.
    if (!bothCars || !IsLive(currentUIManager) || !IsLive(playerSpawnPoint) || !IsLive(opponentSpawnPoint))
        return;

    // The back key leaves the time slip for the results; everywhere else it pauses.
    if (const Input* input = TheInput(); input != nullptr && input->KeyDown(Key::Escape))
    {
        if (TimeSlipShown())
            CloseTimeSlip();
        else
            Pause();
    }

    const float dt = DeltaTime();
    CarController& player = *playerController;
    CarController& opponent = *opponentController;

    if (gameStarted)
    {
        // Only the readout needs it, so it costs no commit of its own each frame.
        TheStore().SetIntLazily(SaveKeys::kCurrentSpeed, TruncateToInt(player.currentSpeed * kKmhPerSpeed));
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
    FinishCars(dP, dO);
    // An open slip follows the opponent down the strip (its arrival is printed by raceTimedEvent).
    if (!hasOpponentFinished && TimeSlipShown())
        RefreshTimeSlip();

    // More road ahead of the leading car. Without road templates (reported when the first road
    // was laid) or a last piece to lay from, the race runs on what the scene holds.
    if (roadType == GameHelper::RoadType::AutoGeneration && !roadPrefabs.empty() && IsLive(lastRoadPart) &&
        RaceGeometry::ForwardDistance(*this, *firstCar, lastRoadPart->transform.Position()) <
            kRoadAheadPieces * roadLength)
        SpawnRoad(kRoadPiecesLaid);

    if (gameStarted)
    {
        Launch(player, LaunchSpeedOf(playerPerfectStart, playerGoodStart), dt);
        Launch(opponent, LaunchSpeedOf(opponentPerfectStart, false), dt);
    }
    else
    {
        RunCountdown(dt);
    }

    GameUI& gameUI = currentUIManager->inGameUI.gameUI;
    PlaceMarker(gameUI.roadPlaceholder, gameUI.playerCarPlaceholder, dP, startPlayerDistance);
    PlaceMarker(gameUI.roadPlaceholder, gameUI.opponentCarPlaceholder, dO, startOpponentDistance);
}

void GameManager::FinishCars(float playerDistance, float opponentDistance)
{
    const bool playerArrives = playerDistance <= kFinishWithin && !hasPlayerFinished;
    const bool opponentArrives = opponentDistance <= kFinishWithin && !hasOpponentFinished;
    // Both cars' runs end before either is timed: in a frame in which both arrive, the one that
    // crossed first inside the frame wins.
    if (playerArrives)
        EndRun(*playerController, playerFinishMetres);
    if (opponentArrives)
        EndRun(*opponentController, opponentFinishMetres);

    if (playerArrives)
    {
        hasPlayerFinished = true;
        playerController->Finish();
        playerFinishedEvent.Invoke();
        TimeTheRace();
        KeepRecords();
        // The earlier finish inside the frame wins. Untimed, the opponent had to be in before the
        // player's frame, and a finish in the same frame goes to the player.
        playerWon = slipTimed ? slip.playerWon : !hasOpponentFinished;
        StartSequence(ShowGameOverMenu());
    }

    if (opponentArrives)
    {
        hasOpponentFinished = true;
        opponentController->Finish();
        opponentFinishedEvent.Invoke();
        // The opponent arrived after the player (in a later frame, or later in the same one): the
        // slip gets its times, and after a victory its row of the results shows its time now.
        if (hasPlayerFinished)
        {
            if (!playerArrives)
                TimeTheRace();
            if (playerWon)
                SetText(currentUIManager->inGameUI.gameOver.secondPlayerStats,
                        opponentName + " |  Time - " + OpponentTimeText());
        }
    }

    if (hasPlayerFinished && hasOpponentFinished)
        EndTiming();
}

void GameManager::EndRun(CarController& car, float& finishMetres)
{
    // The finish was judged on the car's own frame; its samples measure the same road from the
    // start line. Where the two differ by a rounding the run still reaches its finish.
    finishMetres = FinishMetresOf(car);
    if (!car.run.samples.empty())
        finishMetres = std::min(finishMetres, car.run.samples.back().metres);
}

float GameManager::FinishMetresOf(const CarController& car) const
{
    const float startDistance = &car == playerController ? startPlayerDistance : startOpponentDistance;
    return (startDistance - kFinishWithin) * kMetresPerWorldUnit;
}

void GameManager::TimeTheRace()
{
    // The opponent's finish where its run ended there, else where it will.
    const float opponentFinish =
        opponentFinishMetres > 0.0f ? opponentFinishMetres : FinishMetresOf(*opponentController);
    slip = TimeRace(playerController->run, playerFinishMetres, opponentController->run, opponentFinish);
    slip.finishMetres = FinishMetresOf(*playerController);
    slipTimed = slip.player.finished;
}

void GameManager::EndTiming()
{
    if (raceTimed || !hasPlayerFinished)
        return;
    raceTimed = true;
    raceTimedEvent.Invoke();
}

void GameManager::OnDestroy()
{
    if (UISystem* ui = TheUISystem())
        ui->onButtonClicked = nullptr;
    // Leaving the race (restart, exit, quit) with the opponent still on the strip: the slip is as
    // complete as it will get.
    EndTiming();
}

void GameManager::RunCountdown(float dt)
{
    Text* countdown = currentUIManager->inGameUI.gameUI.countdownText;
    currentTimerValue += dt;
    const float remaining = static_cast<float>(startGameTimerValue) - currentTimerValue;
    if (remaining <= 0.0f)
    {
        countdown->text = "GO!";
        StartTheClock();
        if (remaining <= -kStartAfterGo)
            StartRace();
    }
    else
    {
        const std::string seconds = Format00(remaining);
        countdown->text = seconds == "00" ? "GO!" : seconds;
        if (seconds == "00")
            StartTheClock();
    }
    CarController& player = *playerController;
    CarController& opponent = *opponentController;
    ChangeEnginePitchAtStart(player.engineAudioSource, player.defaultEngineVolume, pressGas);
    // The opponent never holds its gas on the line: its engine idles through the countdown.
    ChangeEnginePitchAtStart(opponent.engineAudioSource, opponent.defaultEngineVolume, false);
}

void GameManager::StartTheClock()
{
    // The start signal is the frame that first shows "GO!"; the cars' runs count from the end of
    // its physics steps.
    if (goStep < 0)
        goStep = Time().physicsStepCount;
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

    // The rival's odds of a perfect start.
    if (GameHelper::DrawChance(TheRandom(), opponentPerfectStartChance))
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
    else if (GameHelper::IsBetween(player.currentTacho, window.x - kGoodStartMargin, window.y + kGoodStartMargin))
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
    NoteInput(type == "+" ? RaceInput::GasDown : RaceInput::GasUp);
    pressGas = type == "+";
}

void GameManager::SwitchGear(const std::string& type)
{
    NoteInput(type == "+" ? RaceInput::ShiftUp : RaceInput::ShiftDown);
    if (!gameStarted || !IsLive(playerController))
        return;
    if (type == "+")
        playerController->NextTransmission();
    else
        playerController->PreviousTransmission();
}

void GameManager::EnableNitro()
{
    NoteInput(RaceInput::Nitro);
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
