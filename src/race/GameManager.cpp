#include "race/GameManager.h"

#include "car/CarController.h"
#include "data/GameAssets.h"
#include "data/SpawnPoint.h"
#include "platform/Render.h"
#include "platform/UI.h"
#include "ui/UIManager.h"

void GameManager::Fields(FieldVisitor& v)
{
    v.Field("playerController", playerController);
    v.Field("opponentController", opponentController);
    v.Field("playerSpawnPoint", playerSpawnPoint);
    v.Field("opponentSpawnPoint", opponentSpawnPoint);
    v.Field("mainCamera", mainCamera);
    v.Field("roadType", roadType);
    // gameAssets is a packaged asset looked up by name when the controller is created, not a
    // scene reference: there is nothing for a visitor to load or re-point.
    v.Field("currentUIManager", currentUIManager);
    v.Field("roadPrefabs", roadPrefabs);
    v.Field("lastRoadPart", lastRoadPart);
    v.Field("finishFlag", finishFlag);
    v.Field("playerCar", playerCar);
    v.Field("opponentCar", opponentCar);
    v.Field("networkCarIndex", networkCarIndex);
    v.Field("perfectShifts", perfectShifts);
    v.Field("currentEventsMenu", currentEventsMenu);
    v.Field("inspectorTab", inspectorTab);
    v.Field("distanceBetweenSpawnPoints", distanceBetweenSpawnPoints);
    v.Field("finishFlagDistance", finishFlagDistance);
    v.Field("startPlayerDistance", startPlayerDistance);
    v.Field("startOpponentDistance", startOpponentDistance);
    v.Field("distanceBetweenOpponentAndStart", distanceBetweenOpponentAndStart);
    v.Field("networkSpeed", networkSpeed);
    v.Field("roadLength", roadLength);
    v.Field("raceTrackLenght", raceTrackLenght);
    v.Field("intermediatePositions", intermediatePositions);
    v.Field("intermediateOpponentTimes", intermediateOpponentTimes);
    v.Field("intermediatePlayerTimes", intermediatePlayerTimes);
    v.Field("hasOpponentFinished", hasOpponentFinished);
    v.Field("hasPlayerFinished", hasPlayerFinished);
    v.Field("gameStarted", gameStarted);
    v.Field("pause", pause);
    v.Field("pressGas", pressGas);
    v.Field("opponentPressGas", opponentPressGas);
    v.Field("playerPerfectStart", playerPerfectStart);
    v.Field("opponentPerfectStart", opponentPerfectStart);
    v.Field("playerGoodStart", playerGoodStart);
    v.Field("getEventFromAnotherPlayer", getEventFromAnotherPlayer);
    v.Field("correctPosition", correctPosition);
    v.Field("roadImage", roadImage);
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
// GameManagerResults.cpp and GameManagerPause.cpp.

// Hides the pop-up label two seconds of game time after it was shown. The timer does not care
// which message is up by then: it hides whatever the label shows.
Sequence GameManager::DisableGamePopup()
{
    co_await WaitSeconds{2.0f};
    if (IsLive(currentUIManager))
        if (Text* popUp = currentUIManager->inGameUI.gameUI.gamePopUp; IsLive(popUp))
            popUp->gameObject().SetActive(false);
}
