#pragma once
// The records shared by the menu and the race (catalogue entries, upgrade stages, reward tables,
// level bands, camera placements, enumerations, the event hook) and the arithmetic that turns
// bought upgrade stages into car statistics and score into a level.
//
// GameHelper is a namespace, not a class: the one function of it that fills widgets,
// SetAvatars, sits with its only caller, the race's results screen (race/GameManager.h), as
// data/ comes before the panels in the folder order (docs/architecture.md).

#include "data/CarInfo.h"
#include "platform/Fields.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <string>
#include <vector>

class CarController;
class GameAssets;
class Texture;
class Random;

namespace GameHelper
{
// The ranges of what a car or a stage costs and the level it needs (counted from 1).
inline constexpr Range kPriceRange{0, 100000000, "a price is 0 or more"};
inline constexpr Range kRequiredLevelRange{1, 1000, "required levels count from 1"};
inline constexpr Range kChanceRange{0, 100, "a chance is a percentage"};

// One entry of a car list.
struct Car
{
    CarController* carController = nullptr;   // the car's template
    int price = 100;
    int level = 1;   // counted from 1, as the player sees it
    std::string name;
    Texture* avatar = nullptr;
    // A rival's driving, in percent: the odds of its perfect start and of a boost with each of
    // its shifts. Even odds by default; later rivals of a ladder drive better.
    int perfectStartChance = 50;
    int perfectShiftChance = 50;

    // A template over the visitor so that this folder needs nothing of the car component:
    // the reference is visited only where the car is known (the content loader, the menu).
    template<class Visitor>
    void Fields(Visitor& v)
    {
        v.Field("carController", carController);
        v.Field("price", price, kPriceRange);
        v.Field("level", level, kRequiredLevelRange);
        v.Field("name", name);
        v.Field("avatar", avatar);
        v.Field("perfectStartChance", perfectStartChance, kChanceRange);
        v.Field("perfectShiftChance", perfectShiftChance, kChanceRange);
    }
};

// One stage of one kind of upgrade. Whether the add values are whole amounts or percentages
// is decided once for the whole game by UpgradesType.
struct UpgradeParameter
{
    int price = 500;
    int level = 1;
    int addSpeedValue = 1;
    int addAccelerationValue = 1;
    int addPowerValue = 1;
    int addNitroValue = 10;
    int addMassValue = -1;
    bool purchased = false;   // designer note only; bought stages live in the saved progress

    void Fields(FieldVisitor& v);
};

// The stage lists of the five kinds; entry k is the (k + 1)-th stage that can be bought.
struct AllUpgradeParameters
{
    std::vector<UpgradeParameter> engineUpgrades;
    std::vector<UpgradeParameter> turboUpgrades;
    std::vector<UpgradeParameter> transmissionUpgrades;
    std::vector<UpgradeParameter> nitroUpgrades;
    std::vector<UpgradeParameter> weightUpgrades;

    void Fields(FieldVisitor& v);
};

enum class UpgradesType
{
    AddPercent = 0,
    AddValue = 1
};
inline constexpr Range kUpgradesTypeRange =
    Between(UpgradesType::AddPercent, UpgradesType::AddValue, "0 adds percentages, 1 adds whole values");

// What one race event pays (points or money).
struct ScoreAndMoneyValues
{
    int winRace = 0;
    int loseRace = 0;
    int perfectStart = 0;
    int goodStart = 0;
    int perfectShift = 0;
    int distanceBonus = 0;

    void Fields(FieldVisitor& v);
};

// Score band of one level: from limits.x (included) up to limits.y (excluded).
struct LevelParameters
{
    glm::vec2 limits{0.0f, 0.0f};

    void Fields(FieldVisitor& v);
};

// A placement of the menu camera.
struct CameraPosition
{
    glm::vec3 position{0.0f};
    glm::quat rotation{0.0f, 0.0f, 0.0f, 0.0f};   // w, x, y, z in GLM's constructor: all zero

    void Fields(FieldVisitor& v);
};

enum class RoadType
{
    AutoGeneration = 0,
    SetManually = 1
};

// A hook without arguments: the actions attached to it run in the order they were attached.
// Copying a hook copies its actions, so a component copied from a template keeps the
// designer's actions.
class GameEvent
{
public:
    void AddListener(std::function<void()> action) { actions.push_back(std::move(action)); }
    void Invoke() const
    {
        // A copy, so an action that attaches another one does not disturb this run.
        const std::vector<std::function<void()>> calls = actions;
        for (const auto& call : calls)
            if (call)
                call();
    }
    size_t ListenerCount() const { return actions.size(); }
    // Actions are set by scene builders, not by content values: nothing to visit.
    void Fields(FieldVisitor&) {}

private:
    std::vector<std::function<void()>> actions;
};

// --- car statistics and the saved progress ---
// Each takes the car component (a CarParameters) for its carId and carInfo.

// Loads the five statistics of the car from its own statistics keys. A key that was never
// written keeps the car's current (template) value; every value is then raised to at least 1.
void LoadCarParameters(CarParameters& carController);
// Loads the statistics keys of the player's car into the opponent's statistics, with the same
// fallback as LoadCarParameters.
void LoadOpponentCarParameters(CarParameters& opponentCarController,
                               const CarParameters& playerCarController);
// Applies every stage bought for the car, kind by kind (engine, turbo, transmission, nitro, weight).
void LoadCarParameters(CarParameters& carController, const AllUpgradeParameters& upgradesParameters,
                       UpgradesType upgradesType);
// Applies the bought stages of one kind; type is the stage key suffix ("engineStage" ...).
void addParameters(const std::string& type, CarParameters& carController,
                   const std::vector<UpgradeParameter>& upgradesParameters, UpgradesType upgradeType);
// Applies one stage entry to a set of statistics, in the order speed, acceleration, power,
// nitro, mass. A statistic stops at the limits of int rather than wrapping.
void ApplyUpgrade(CarInfo& carInfo, const UpgradeParameter& upgrade, UpgradesType upgradeType);
// Raises a value by a percentage, in single precision, dropping the fraction; a result beyond
// int's range is its nearest limit.
void AddPercent(int& currentValue, int upgradeValue);
void SaveCarParameters(const CarParameters& carController);
// Raises every statistic below 1 to 1.
void CheckCarParameters(CarParameters& carController);
void CheckCarParameters(CarInfo& carInfo);
// Moves the saved level forward to match the saved score.
void CalculateLevel(const GameAssets& gameAssets);
// Closed-range test with bounds in either order.
bool IsBetween(float value, float bound1, float bound2);

// One draw of the rival's odds, in percent (0 to 100): a whole number from 0 to n − 1 with the
// odds in lowest terms k/n, true for the top k values. Even odds are thus the one draw of 0 or 1,
// true on 1, that a rival without odds of its own always made.
bool DrawChance(Random& random, int percent);
// True when the positions differ by less than 1 on every axis.
bool ReachedPosition(const glm::vec3& position1, const glm::vec3& position2);
}   // namespace GameHelper

// The hook under its short name, as the race and menu controllers use it.
using GameEvent = GameHelper::GameEvent;
