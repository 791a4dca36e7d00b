#include "race/GameManager.h"

#include "car/CarController.h"
#include "data/GameAssets.h"
#include "data/SpawnPoint.h"
#include "platform/Audio.h"
#include "platform/Render.h"
#include "ui/UIManager.h"

void GameManager::Fields(FieldVisitor& v)
{
    v.Field("playerController", playerController);
    v.Field("opponentController", opponentController);
    v.Field("playerSpawnPoint", playerSpawnPoint);
    v.Field("opponentSpawnPoint", opponentSpawnPoint);
    v.Field("mainCamera", mainCamera);
    v.Field("roadType", roadType,
            Between(GameHelper::RoadType::AutoGeneration, GameHelper::RoadType::SetManually));
    // gameAssets is a packaged asset looked up by name when the controller is created, not a
    // scene reference: there is nothing for a visitor to load or re-point.
    v.Field("currentUIManager", currentUIManager);
    v.Field("roadPrefabs", roadPrefabs);
    v.Field("lastRoadPart", lastRoadPart);
    v.Field("finishFlag", finishFlag);
    v.Field("playerCar", playerCar);
    v.Field("opponentCar", opponentCar);
    v.Field("perfectShifts", perfectShifts, {0, 1000});
    // A race of at least two car lengths (none at all would be won at the start), and road pieces
    // long enough that laying them keeps up with the cars.
    v.Field("finishFlagDistance", finishFlagDistance, {10, 10000});
    v.Field("startPlayerDistance", startPlayerDistance, {0, 100000});
    v.Field("startOpponentDistance", startOpponentDistance, {0, 100000});
    v.Field("roadLength", roadLength, {5, 1000});
    v.Field("raceTrackLenght", raceTrackLenght, {0, 100000});
    v.Field("hasOpponentFinished", hasOpponentFinished);
    v.Field("hasPlayerFinished", hasPlayerFinished);
    v.Field("gameStarted", gameStarted);
    v.Field("pause", pause);
    v.Field("pressGas", pressGas);
    v.Field("playerPerfectStart", playerPerfectStart);
    v.Field("opponentPerfectStart", opponentPerfectStart);
    v.Field("playerGoodStart", playerGoodStart);
    v.Field("roadImage", roadImage);
    v.Field("clickSound", clickSound);
    v.Field("raceStartedEvent", raceStartedEvent);
    v.Field("playerFinishedEvent", playerFinishedEvent);
    v.Field("opponentFinishedEvent", opponentFinishedEvent);
    v.Field("victoryEvent", victoryEvent);
    v.Field("lossEvent", lossEvent);
    v.Field("gearUpEvent", gearUpEvent);
    v.Field("gearDownEvent", gearDownEvent);
    v.Field("startUsingNitroEvent", startUsingNitroEvent);
    v.Field("endUsingNitroEvent", endUsingNitroEvent);
    v.Field("perfectShiftEvent", perfectShiftEvent);
    v.Field("perfectStartEvent", perfectStartEvent);
}

// The operations live by phase: GameManagerSetup.cpp, GameManagerRaceLoop.cpp,
// GameManagerResults.cpp and GameManagerPause.cpp. The pop-up hide timer, DisableGamePopup, is
// RaceState's, as the cars start it too.
