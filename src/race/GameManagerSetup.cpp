// The race controller before the race loop takes over: finding its panels and catalogue and
// binding the race buttons when it is created, drawing the opponent's name and the pre-race wait
// at scene start, and placing the cars, the road and the finish object when the wait is over.

#include "race/GameManager.h"

#include "car/CarController.h"
#include "car/CarHelper.h"
#include "data/GameAssets.h"
#include "data/RaceReward.h"
#include "data/SaveKeys.h"
#include "data/SpawnPoint.h"
#include "data/SpeedUnits.h"
#include "effects/CarCustomization.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/MathUtil.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/Store.h"
#include "platform/UI.h"
#include "race/RaceGeometry.h"
#include "services/InterstitialAdManager.h"
#include "ui/UIHelper.h"
#include "ui/UIManager.h"

#include <string>

using UIHelper::AddClick;
using UIHelper::Hide;
using UIHelper::SetText;

namespace
{
// The one helper object behind GetCorrectTransform, made on first use so the frame can be
// measured even by a caller that runs before scene start.
GameObject* HelperObject(GameManager& gameManager)
{
    if (!IsLive(gameManager.tempCarTransform))
        gameManager.tempCarTransform = TheWorld().CreateObject("temp");
    return gameManager.tempCarTransform;
}

// Places a copy of the car template at the spawn point, turned by minus the template's offset
// so that the model, whatever way it was built, faces along the strip. Null when no copy results.
//
// The car stands on the ground below the spawn point: a downward ray finds the ground and lifts
// the car 0.01 above the hit. The engine has no physics ray cast and its scenes no colliders, so
// the ray always misses and the car stands exactly at the spawn point.
CarController* PlaceCar(const SpawnPoint& spawn, const CarController& carTemplate)
{
    const glm::vec3 position = spawn.transform().Position();
    const glm::quat rotation =
        spawn.transform().Rotation() * AngleAxis(-carTemplate.rotationOffset, kWorldUp);
    GameObject* copy = Instantiate(carTemplate.gameObject(), position, rotation);
    if (copy == nullptr)
        return nullptr;
    CarController* car = copy->GetComponent<CarController>();
    if (car != nullptr)
        car->startPosition = position;   // the start line its run is measured from
    return car;
}
}   // namespace

// ---------------------------------------------------------------- geometry

namespace RaceGeometry
{
glm::vec3 FinishPoint(const GameManager& gameManager, const SpawnPoint& spawn)
{
    if (gameManager.roadType == GameHelper::RoadType::SetManually && IsLive(gameManager.finishFlag))
        return gameManager.finishFlag->transform.Position();
    const Transform& t = spawn.transform();
    return t.Position() + glm::normalize(t.Forward()) * gameManager.finishFlagDistance;
}

float ForwardDistance(GameManager& gameManager, CarController& car, const glm::vec3& point)
{
    return CarHelper::Distance(*gameManager.GetCorrectTransform(car), point);
}
}   // namespace RaceGeometry

// ---------------------------------------------------------------- creation and scene start

void GameManager::OnCreate()
{
    currentUIManager = FindOrCopyUIManager();

    gameAssets = FindGameAssets();

    if (currentUIManager == nullptr)
    {
        LogError("No UIManager in the race scene and no \"UI Manager\" template: the race cannot run");
        return;
    }

    GameUI& gameUI = currentUIManager->inGameUI.gameUI;
    AddClick(gameUI.nextGearButton, [this] { SwitchGear("+"); });
    AddClick(gameUI.previousGearButton, [this] { SwitchGear("-"); });
    AddClick(gameUI.useNitroButton, [this] { EnableNitro(); });
    if (IsLive(gameUI.gasButton))
        UIHelper::setButtonEvent(gameUI.gasButton->gameObject(), *this);
    AddClick(gameUI.pauseButton, [this] { Pause(); });
    AddClick(currentUIManager->inGameUI.pauseMenu.resumeButton, [this] { Pause(); });
    AddClick(currentUIManager->inGameUI.pauseMenu.exitButton, [this] { Exit(); });
    AddClick(currentUIManager->inGameUI.gameOver.exit, [this] { Exit(); });
    AddClick(currentUIManager->inGameUI.preGameTimer.exitButton, [this] { Exit(); });
    AddClick(currentUIManager->inGameUI.gameOver.restart, [this] { Restart(); });
    AddClick(currentUIManager->inGameUI.gameOver.timeSlipButton, [this] { OpenTimeSlip(); });
    AddClick(currentUIManager->inGameUI.timeSlip.backButton, [this] { CloseTimeSlip(); });
    WireClicks();
    // The opponent's arrival completes an open slip.
    raceTimedEvent.AddListener(
        [this]
        {
            // Not while the race is being taken down (leaving it ends its timing too).
            if (!gameObject().IsDestroyed() && TimeSlipShown())
                RefreshTimeSlip();
        });

    if (IsLive(gameUI.roadPlaceholder) && roadImage != nullptr)
        gameUI.roadPlaceholder->texture = roadImage;

    currentUIManager->HideAllMenuUI();
    currentUIManager->HideAllInGameUI();
    currentUIManager->inGameUI.preGameTimer.ActivateAll();
}

void GameManager::OnSceneStart()
{
    if (IsLive(InterstitialAdManager::include))
        InterstitialAdManager::include->resquestIntersticial();

    Store& store = TheStore();
    const int n = TheRandom().Range(222, 9999);
    store.SetString(SaveKeys::kOpponentNickname, "Player" + std::to_string(n));
    opponentName = store.GetString(SaveKeys::kOpponentNickname);

    store.SetInt(SaveKeys::kCurrentSpeed, 0);

    numRandomStart = TheRandom().Range(1, 5);

    if (IsLive(currentUIManager) && IsLive(playerSpawnPoint))
        SetText(currentUIManager->inGameUI.preGameTimer.distance, StripName(StripMetres()));
    if (IsLive(currentUIManager))
    {
        Text* rival = currentUIManager->inGameUI.preGameTimer.rival;
        if (gameAssets != nullptr && !gameAssets->randomOpponents)
            SetText(rival, RivalOfLadder(store.GetInt(SaveKeys::kCurrentOpponent),
                                         static_cast<int>(gameAssets->opponentCarsList.size())));
        else
            Hide(rival);
    }
    // The needles stand at rest from the first frame, not where the panel's file left them.
    if (IsLive(currentUIManager))
        CarController::ShowDialsAtRest(currentUIManager->inGameUI.gameUI);

    HelperObject(*this);
    roadController = TheWorld().CreateObject("Road Controller");

    StartSequence(PreMatchTimer());
}

void GameManager::WireClicks()
{
    // Every button of the race's menus clicks aloud, as the garage's do; the race's own controls
    // (gas, gears, nitro) speak through the car instead. Taken down with the controller.
    UISystem* ui = TheUISystem();
    if (ui == nullptr)
        return;
    ui->onButtonClicked = [this](Button& button)
    {
        const GameUI& g = currentUIManager->inGameUI.gameUI;
        for (const Button* control : {g.nextGearButton, g.previousGearButton, g.useNitroButton, g.gasButton})
            if (&button == control)
                return;
        if (IsLive(clickSound))
            clickSound->Play();
    };
}

float GameManager::StripMetres() const
{
    const Transform& spawn = playerSpawnPoint->transform();
    const glm::vec3 ahead = RaceGeometry::FinishPoint(*this, *playerSpawnPoint) - spawn.Position();
    return (glm::dot(ahead, glm::normalize(spawn.Forward())) - RaceGeometry::kFinishWithin) * kMetresPerWorldUnit;
}

// ---------------------------------------------------------------- placing the race

void GameManager::LoadGame()
{
    // Without panels the race cannot be shown, and the cars read their gauges through them every
    // physics step: such a scene gets no cars at all (reported when the controller was created).
    if (!IsLive(currentUIManager))
        return;
    currentUIManager->inGameUI.preGameTimer.DisableAll();
    currentUIManager->inGameUI.gameUI.ActivateAll();
    Hide(currentUIManager->inGameUI.gameUI.gamePopUp);

    if (IsLive(playerSpawnPoint) && IsLive(opponentSpawnPoint))
    {
        LoadPlayer();
        LoadOpponent(false);
    }
    else
    {
        LogWarning("There are not spawn points in the scene. Set them in the [GameManager] script.");
    }

    if (roadType == GameHelper::RoadType::AutoGeneration)
    {
        SpawnRoad(2);
        SpawnFlag();
    }
}

void GameManager::LoadPlayer()
{
    if (gameAssets == nullptr || gameAssets->carsList.empty())
    {
        LogError("The catalogue has no player cars: no car is placed and the race cannot start");
        return;
    }
    const int count = static_cast<int>(gameAssets->carsList.size());
    int index = TheStore().GetInt(SaveKeys::kCurrentCarIndex);
    if (index < 0 || index >= count)
    {
        // The menu never launches a race without a valid choice; a damaged or hand-edited store
        // still must not end the game. The first car is always there to race with.
        LogWarning("\"CurrentCarIndex\" " + std::to_string(index) + " is outside the list of " +
                   std::to_string(count) + " player cars; racing car 0 instead");
        index = 0;
    }
    const CarController* carTemplate = gameAssets->carsList[static_cast<size_t>(index)].carController;
    if (carTemplate == nullptr)
    {
        LogError("Player car " + std::to_string(index) + " of the catalogue has no car template");
        return;
    }
    CarController* car = PlaceCar(*playerSpawnPoint, *carTemplate);
    if (car == nullptr)
        return;

    car->drivingDirection = playerSpawnPoint->transform().Forward();
    car->gameManager = this;
    // The colour the player chose in the garage. Only the player's car: the rival's paint is its
    // own material, drawn at random when it enters.
    if (CarCustomization* paint = car->gameObject().GetComponent<CarCustomization>())
        paint->ShowStoredPaint();
    Hide(car->avatarPlaceholder);
    Hide(car->nicknamePlaceholder);
    GameHelper::LoadCarParameters(*car);

    if (IsLive(currentUIManager))
        if (RawImage* marker = currentUIManager->inGameUI.gameUI.playerCarPlaceholder;
            IsLive(marker) && car->carImage != nullptr)
            marker->texture = car->carImage;

    playerController = car;

    if (roadType == GameHelper::RoadType::SetManually)
    {
        if (IsLive(finishFlag))
            raceTrackLenght = RaceGeometry::ForwardDistance(*this, *car, finishFlag->transform.Position());
        else
        {
            LogWarning("The road is set by hand but the scene has no finish flag; the finish lies " +
                       std::to_string(finishFlagDistance) + " ahead of each spawn point");
            raceTrackLenght = finishFlagDistance;
        }
    }
    else
    {
        raceTrackLenght = finishFlagDistance;
    }
    startPlayerDistance =
        RaceGeometry::ForwardDistance(*this, *car, RaceGeometry::FinishPoint(*this, *playerSpawnPoint));

    // From here on the camera follows the player's car, keeping where it stands now.
    if (IsLive(mainCamera))
        mainCamera->gameObject().SetParent(&car->gameObject(), true);

    playerCar = &car->gameObject();
}

void GameManager::LoadOpponent(bool replaceNetworkPlayer)
{
    if (replaceNetworkPlayer)
        return;
    if (gameAssets == nullptr || gameAssets->opponentCarsList.empty())
    {
        LogError("The catalogue has no opponent cars: no opponent is placed and the race cannot start");
        return;
    }
    const std::vector<GameHelper::Car>& opponents = gameAssets->opponentCarsList;
    const int count = static_cast<int>(opponents.size());

    // Past the end of the ladder (every opponent beaten) the race draws a random opponent; a
    // negative index from a damaged store is treated the same way rather than read out of range.
    int g = TheStore().GetInt(SaveKeys::kCurrentOpponent);
    if (gameAssets->randomOpponents || g > count - 1 || g < 0)
        g = TheRandom().Range(0, count);

    const GameHelper::Car& entry = opponents[static_cast<size_t>(g)];
    if (entry.carController == nullptr)
    {
        LogError("Opponent car " + std::to_string(g) + " of the catalogue has no car template");
        return;
    }
    CarController* car = PlaceCar(*opponentSpawnPoint, *entry.carController);
    if (car == nullptr)
        return;

    car->ai = true;
    car->gameManager = this;
    car->boostedShiftChance = entry.perfectShiftChance;
    opponentPerfectStartChance = entry.perfectStartChance;
    car->drivingDirection = opponentSpawnPoint->transform().Forward();

    if (!gameAssets->randomOpponents && IsLive(playerController))
        GameHelper::LoadOpponentCarParameters(*car, *playerController);

    if (IsLive(currentUIManager))
        if (RawImage* marker = currentUIManager->inGameUI.gameUI.opponentCarPlaceholder;
            IsLive(marker) && car->carImage != nullptr)
            marker->texture = car->carImage;

    opponentTime = 0.0f;
    opponentCar = &car->gameObject();
    opponentController = car;

    startOpponentDistance =
        RaceGeometry::ForwardDistance(*this, *car, RaceGeometry::FinishPoint(*this, *opponentSpawnPoint));

    if (IsLive(car->avatarPlaceholder))
    {
        if (gameAssets->randomOpponents)
        {
            const std::vector<Texture*>& avatars = gameAssets->avatarsList;
            if (!avatars.empty())
            {
                Texture* avatar =
                    avatars[static_cast<size_t>(TheRandom().Range(0, static_cast<int>(avatars.size())))];
                car->avatarPlaceholder->texture = avatar;
                opponentAvatar = avatar;
            }
        }
        else
        {
            car->avatarPlaceholder->texture = entry.avatar;
            opponentAvatar = entry.avatar;
        }
    }

    if (IsLive(car->nicknamePlaceholder))
    {
        const std::string nickname = TheStore().GetString(SaveKeys::kOpponentNickname);
        Log(nickname);
        car->nicknamePlaceholder->text = nickname;
        opponentName = car->nicknamePlaceholder->text;
    }
}

GameObject* GameManager::GetCorrectTransform(CarController& controller)
{
    GameObject* helper = HelperObject(*this);
    const Transform& car = controller.transform();
    helper->transform.SetPosition(car.Position());
    helper->transform.SetRotation(car.Rotation() * AngleAxis(controller.rotationOffset, kWorldUp));
    return helper;
}

void GameManager::SpawnRoad(int count)
{
    if (count <= 0)
        return;
    if (roadPrefabs.empty())
    {
        LogWarning("roadPrefabs is empty: no road is laid, the race runs on the road the scene holds");
        return;
    }
    if (!IsLive(lastRoadPart) || !IsLive(playerSpawnPoint))
    {
        LogWarning(
            "No road is laid: the scene needs a first road piece (lastRoadPart) and a player spawn point");
        return;
    }
    const glm::vec3 step = playerSpawnPoint->transform().Forward() * roadLength;
    GameObject* parent = IsLive(roadController) ? roadController : nullptr;
    for (int i = 0; i < count; ++i)
    {
        const int pick = TheRandom().Range(0, static_cast<int>(roadPrefabs.size()));
        const GameObject* piece = roadPrefabs[static_cast<size_t>(pick)];
        if (piece == nullptr)
        {
            LogWarning("roadPrefabs entry " + std::to_string(pick) + " is empty; that piece is left out");
            continue;
        }
        GameObject* copy = Instantiate(*piece, lastRoadPart->transform.Position() + step,
                                       lastRoadPart->transform.Rotation(), parent);
        if (copy != nullptr)
        {
            // Laid pieces never move: the renderer merges them with the rest of the road.
            MarkStatic(*copy);
            lastRoadPart = copy;
        }
    }
}

void GameManager::SpawnFlag()
{
    if (!IsLive(playerSpawnPoint))
        return;
    const Transform& spawn = playerSpawnPoint->transform();
    const glm::vec3 position = spawn.Position() + spawn.Forward() * finishFlagDistance;
    const glm::quat identity{1.0f, 0.0f, 0.0f, 0.0f};
    if (IsLive(finishFlag))
    {
        if (GameObject* flag = Instantiate(*finishFlag, position, identity))
            MarkStatic(*flag);
        return;
    }
    GameObject* line = TheWorld().CreateObject("Finish Line");
    line->transform.SetPosition(position);
    line->transform.SetRotation(identity);
}
