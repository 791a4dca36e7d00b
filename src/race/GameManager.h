#pragma once
// The race controller: one per race scene. It is the record of the race in progress (the two
// cars, the spawn points, the race length, the start and finish flags, the clocks) and the hooks
// designers attach actions to. Both car components hold a reference to it and read its flags
// every physics step; its own operations (setup, race loop, results, pause) write them.

#include "data/GameHelper.h"
#include "platform/Object.h"
#include "platform/Sequence.h"

#include <string>
#include <vector>

class AudioSource;
class Camera;
class CarController;
class GameAssets;
class GameObject;
class SpawnPoint;
class Texture;
class UIManager;

class GameManager : public ComponentOf<GameManager>
{
public:
    static constexpr const char* kKindName = "GameManager";

    // --- designer fields, in order ---
    CarController* playerController = nullptr;
    CarController* opponentController = nullptr;
    SpawnPoint* playerSpawnPoint = nullptr;   // its forward axis is the direction of the strip
    SpawnPoint* opponentSpawnPoint = nullptr;
    Camera* mainCamera = nullptr;
    GameHelper::RoadType roadType = GameHelper::RoadType::AutoGeneration;
    GameAssets* gameAssets = nullptr;
    UIManager* currentUIManager = nullptr;
    std::vector<GameObject*> roadPrefabs;   // templates of road pieces
    GameObject* lastRoadPart = nullptr;
    GameObject* finishFlag = nullptr;
    GameObject* playerCar = nullptr;
    GameObject* opponentCar = nullptr;
    int networkCarIndex = -1;   // online mode, never set
    int perfectShifts = 0;
    int currentEventsMenu = 0;   // design-tool state
    int inspectorTab = 0;        // design-tool state
    float distanceBetweenSpawnPoints = 0.0f;
    float finishFlagDistance = 400.0f;
    float startPlayerDistance = 0.0f;
    float startOpponentDistance = 0.0f;
    float distanceBetweenOpponentAndStart = 0.0f;
    float networkSpeed = -1.0f;   // online mode, never set
    float roadLength = 27.0f;
    float raceTrackLenght = 0.0f;
    std::vector<float> intermediatePositions;
    std::vector<float> intermediateOpponentTimes;
    std::vector<float> intermediatePlayerTimes;
    bool hasOpponentFinished = false;
    bool hasPlayerFinished = false;
    bool gameStarted = false;
    bool pause = false;
    bool pressGas = false;
    bool opponentPressGas = false;
    bool playerPerfectStart = false;
    bool opponentPerfectStart = false;
    bool playerGoodStart = false;
    bool getEventFromAnotherPlayer = false;   // online mode, never set
    bool correctPosition = false;
    Texture* roadImage = nullptr;
    GameEvent raceStartedEvent;
    GameEvent playerFinishedEvent;
    GameEvent opponentFinishedEvent;
    GameEvent victoryEvent;
    GameEvent lossEvent;
    GameEvent gearUpEvent;
    GameEvent gearDownEvent;
    GameEvent startUsingNitroEvent;
    GameEvent endUsingNitroEvent;
    GameEvent perfectShiftEvent;
    GameEvent perfectStartEvent;

    // --- run-time state (not designer fields; open so the cars and tests can read it) ---
    float findPlayersTimer = 0.0f;
    float playerTime = 0.0f;
    float opponentTime = -1.0f;   // -1 until an opponent is placed
    float independentOpponentTime = 0.0f;
    float currentTimerValue = 0.0f;
    int currentSector = 0;
    int startGameTimerValue = 5;   // countdown length in seconds
    bool firstTake = false;
    bool isFlagSpawned = false;
    bool opponentFound = false;
    bool networkOpponentWasReplaced = false;   // online mode, never set
    bool hasStartTime = false;
    std::string opponentName = "AI";
    GameObject* tempCarTransform = nullptr;
    GameObject* roadController = nullptr;
    Texture* opponentAvatar = nullptr;
    CarController* firstCar = nullptr;
    int numRandomStart = 0;   // pre-race wait in whole seconds

    void Fields(FieldVisitor& v) override;

    // Engine entry points: creation wiring, scene start, the per-frame race loop.
    void OnCreate() override;
    void OnSceneStart() override;
    void OnFrame() override;

    // Setup.
    void LoadGame();
    void LoadPlayer();
    void LoadOpponent(bool replaceNetworkPlayer);
    // The car's frame turned to face along the strip. One shared helper object: use it at once.
    GameObject* GetCorrectTransform(CarController& controller);
    void SpawnRoad(int count);
    void SpawnFlag();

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

    // Pause, restart and exit.
    void Pause();
    void Restart();
    void Exit();
    // Counts restarts and exits and shows an interstitial advert every third time.
    void InterstitialCadence();

    // Pop-up messages: hides the race display's pop-up label 2 s of game time after it starts.
    // The caller starts it on itself.
    Sequence DisableGamePopup();
};
