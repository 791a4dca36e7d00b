#pragma once
// The race controller: one per race scene. It is the record of the race in progress (the two
// cars, the spawn points, the race length, the start and finish flags, the clocks) and the hooks
// designers attach actions to. Both car components hold it as their RaceState and read its flags
// every physics step; its own operations (setup, race loop, results, pause) write them.

#include "car/RaceState.h"
#include "data/GameHelper.h"
#include "data/Replay.h"
#include "data/TimeSlip.h"
#include "platform/Object.h"
#include "platform/Sequence.h"

#include <functional>
#include <string>
#include <vector>

class AudioSource;
class CarController;
class GameAssets;
class GameObject;
class SpawnPoint;
class Texture;
class UIManager;

// The designer fields, in the order Fields() lists them, are partly those of RaceState (the
// flags, camera, panels and hooks the cars read) and partly the race's own below.
class GameManager : public ComponentOf<GameManager>, public RaceState
{
public:
    static constexpr const char* kKindName = "GameManager";

    // --- designer fields (with RaceState's) ---
    CarController* playerController = nullptr;
    CarController* opponentController = nullptr;
    SpawnPoint* playerSpawnPoint = nullptr;   // its forward axis is the direction of the strip
    SpawnPoint* opponentSpawnPoint = nullptr;
    GameHelper::RoadType roadType = GameHelper::RoadType::AutoGeneration;
    GameAssets* gameAssets = nullptr;
    std::vector<GameObject*> roadPrefabs;   // templates of road pieces
    GameObject* lastRoadPart = nullptr;
    GameObject* finishFlag = nullptr;
    GameObject* playerCar = nullptr;
    GameObject* opponentCar = nullptr;
    float finishFlagDistance = 400.0f;
    float startPlayerDistance = 0.0f;
    float startOpponentDistance = 0.0f;
    float roadLength = 27.0f;
    float raceTrackLenght = 0.0f;
    bool hasOpponentFinished = false;
    bool hasPlayerFinished = false;
    Texture* roadImage = nullptr;
    // Clicks for the race's menus (pause, results, time slip); the race controls have their own
    // sounds. Best heard through the pause (its source's ignorePause).
    AudioSource* clickSound = nullptr;
    GameEvent raceStartedEvent;
    GameEvent playerFinishedEvent;
    GameEvent opponentFinishedEvent;
    GameEvent victoryEvent;
    GameEvent lossEvent;
    GameEvent perfectStartEvent;

    // --- run-time state (not designer fields; open so the cars and tests can read it) ---
    float findPlayersTimer = 0.0f;
    float playerTime = 0.0f;
    float opponentTime = -1.0f;   // -1 until an opponent is placed
    int opponentPerfectStartChance = 50;   // percent: the placed rival's perfectStartChance
    float currentTimerValue = 0.0f;
    int startGameTimerValue = 5;   // countdown length in seconds
    std::string opponentName = "AI";
    GameObject* tempCarTransform = nullptr;
    GameObject* roadController = nullptr;
    Texture* opponentAvatar = nullptr;
    CarController* firstCar = nullptr;
    int numRandomStart = 0;   // pre-race wait in whole seconds
    // The race as the strip times it (data/TimeSlip.h): taken at the player's finish and again when
    // the opponent arrives. slipTimed is false for a race whose cars were put at the line without a
    // run from the start signal (the frame clocks above judge it, as they always did).
    TimeSlip slip;
    bool slipTimed = false;
    bool playerWon = false;   // decided at the player's finish
    NewBests newBests;        // the player's records this run beat
    // Where each car's run reaches its finish, in metres from its start line (0 until it arrives).
    float playerFinishMetres = 0.0f;
    float opponentFinishMetres = 0.0f;
    // Fires once a race is over for timing: both cars in, or the player in and the race left
    // (restart, exit, quit) before the opponent arrived. Exports and replays listen to it.
    bool raceTimed = false;
    GameEvent raceTimedEvent;
    // Told of every input the race receives, as it arrives (the replay recorder listens).
    std::function<void(RaceInput)> inputObserver;

    void Fields(FieldVisitor& v) override;

    // Engine entry points: creation wiring, scene start, the per-frame race loop.
    void OnCreate() override;
    void OnSceneStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    // Setup.
    void LoadGame();
    void LoadPlayer();
    // replaceNetworkPlayer belongs to an online mode this game does not have: true places nothing.
    void LoadOpponent(bool replaceNetworkPlayer);
    // The car's frame turned to face along the strip. One shared helper object: use it at once.
    GameObject* GetCorrectTransform(CarController& controller);
    void SpawnRoad(int count);
    void SpawnFlag();
    // The strip's length in metres, from the player's start line to where it finishes.
    float StripMetres() const;

    // Race loop.
    Sequence PreMatchTimer();
    void StartRace();
    void PressGas(const std::string& type);
    void SwitchGear(const std::string& type);
    void EnableNitro();
    void ChangeEnginePitchAtStart(AudioSource* audioSource, float defaultEngineVolume, bool isPressed);

    // Results.
    Sequence ShowGameOverMenu();
    void ShowMenu(bool isLocalPlayerWinner);
    // The times the results rows show: the slip's, to the thousandth, or the frame clocks'.
    std::string PlayerTimeText() const;
    std::string OpponentTimeText() const;
    // Ends the race for timing now if the player has finished (once).
    void EndTiming();

    // The time slip screen (over the results, only for a timed race) and its way back.
    void OpenTimeSlip();
    void CloseTimeSlip();
    bool TimeSlipShown() const;
    // Prints the slip and draws the chart again: when it opens, while the opponent runs, and
    // when the race's timing is over.
    void RefreshTimeSlip();
    // The slip as it stands: the race's, with the opponent's figures so far while it runs.
    TimeSlip SlipAsItStands() const;

    // Pause, restart and exit.
    void Pause();
    void Restart();
    void Exit();
    // Counts restarts and exits and shows an interstitial advert every third time.
    void InterstitialCadence();

private:
    // Gives the buttons of the race's menus their click (not the race controls).
    void WireClicks();
    void NoteInput(RaceInput input) const
    {
        if (inputObserver)
            inputObserver(input);
    }
    // Steps of the race loop: each car's finish, and the countdown with the engines on the line.
    void FinishCars(float playerDistance, float opponentDistance);
    void RunCountdown(float dt);
    void StartTheClock();
    // Timing: a car's run ends where it reached its finish; the slip is worked out from both runs.
    void EndRun(CarController& car, float& finishMetres);
    float FinishMetresOf(const CarController& car) const;
    void TimeTheRace();
    // The player's bests with this car on this strip, at the player's finish: the store's records
    // updated by the slip, and newBests set to the figures the run beat (GameManagerRecords.cpp).
    void KeepRecords();
    // The results' two rows, their avatars and the ladder after a victory.
    void FillResultRows(bool isLocalPlayerWinner);
    void CelebrateTheLadder(int rivals);
};

// The results screen's avatars, a GameHelper operation that lives with its only caller (data/
// comes before the panels it fills).
namespace GameHelper
{
// Puts the two avatars on the results screen: the opponent's picture (or a random one of the list
// when it has none) in the opponent's row, the avatar stored under "AvatarIndex" in the player's.
void SetAvatars(UIManager* currentUIManager, Texture* opponentAvatar, const std::vector<Texture*>& avatarsList,
                bool isPlayerWon);
}   // namespace GameHelper
