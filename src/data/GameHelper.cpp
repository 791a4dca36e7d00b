#include "data/GameHelper.h"

#include "data/GameAssets.h"
#include "data/Saturating.h"
#include "data/SaveKeys.h"
#include "platform/Store.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// The five statistics in the order of their keys (SaveKeys::kStatisticSuffixes).
using Statistic = int CarInfo::*;
constexpr Statistic kStatistics[] = {&CarInfo::MaxSpeed, &CarInfo::Acceleration, &CarInfo::Power,
                                     &CarInfo::nitroTime, &CarInfo::Mass};

// Reads the statistics stored under carId into carInfo. A key that was never written keeps the
// value carInfo already has (the template's designer value) instead of turning it into 0: a car
// whose statistics were never saved must still be drivable (a Mass of 0 divides by zero).
void LoadStatistics(const std::string& carId, CarInfo& carInfo)
{
    const Store& store = TheStore();
    for (size_t i = 0; i < std::size(kStatistics); ++i)
    {
        const std::string key = SaveKeys::CarStatisticKey(carId, SaveKeys::kStatisticSuffixes[i]);
        if (store.HasKey(key))
            carInfo.*kStatistics[i] = store.GetInt(key, carInfo.*kStatistics[i]);
    }
    GameHelper::CheckCarParameters(carInfo);
}
}   // namespace

void CarInfo::Fields(FieldVisitor& v)
{
    v.Field("MaxSpeed", MaxSpeed);
    v.Field("Acceleration", Acceleration);
    v.Field("Power", Power);
    v.Field("nitroTime", nitroTime);
    v.Field("Mass", Mass);
}

void GameHelper::UpgradeParameter::Fields(FieldVisitor& v)
{
    v.Field("price", price);
    v.Field("level", level);
    v.Field("addSpeedValue", addSpeedValue);
    v.Field("addAccelerationValue", addAccelerationValue);
    v.Field("addPowerValue", addPowerValue);
    v.Field("addNitroValue", addNitroValue);
    v.Field("addMassValue", addMassValue);
    v.Field("purchased", purchased);
}

void GameHelper::AllUpgradeParameters::Fields(FieldVisitor& v)
{
    v.Field("engineUpgrades", engineUpgrades);
    v.Field("turboUpgrades", turboUpgrades);
    v.Field("transmissionUpgrades", transmissionUpgrades);
    v.Field("nitroUpgrades", nitroUpgrades);
    v.Field("weightUpgrades", weightUpgrades);
}

void GameHelper::ScoreAndMoneyValues::Fields(FieldVisitor& v)
{
    v.Field("winRace", winRace);
    v.Field("loseRace", loseRace);
    v.Field("perfectStart", perfectStart);
    v.Field("goodStart", goodStart);
    v.Field("perfectShift", perfectShift);
    v.Field("distanceBonus", distanceBonus);
}

void GameHelper::LevelParameters::Fields(FieldVisitor& v)
{
    v.Field("limits", limits);
}

void GameHelper::CameraPosition::Fields(FieldVisitor& v)
{
    v.Field("position", position);
    v.Field("rotation", rotation);
}

void GameHelper::LoadCarParameters(CarParameters& carController)
{
    LoadStatistics(carController.carId, carController.carInfo);
}

void GameHelper::LoadOpponentCarParameters(CarParameters& opponentCarController,
                                           const CarParameters& playerCarController)
{
    LoadStatistics(playerCarController.carId, opponentCarController.carInfo);
}

void GameHelper::LoadCarParameters(CarParameters& carController,
                                   const AllUpgradeParameters& upgradesParameters, UpgradesType upgradesType)
{
    addParameters(SaveKeys::kEngineStage, carController, upgradesParameters.engineUpgrades, upgradesType);
    addParameters(SaveKeys::kTurboStage, carController, upgradesParameters.turboUpgrades, upgradesType);
    addParameters(SaveKeys::kTransmissionStage, carController, upgradesParameters.transmissionUpgrades,
                  upgradesType);
    addParameters(SaveKeys::kNitroStage, carController, upgradesParameters.nitroUpgrades, upgradesType);
    addParameters(SaveKeys::kWeightStage, carController, upgradesParameters.weightUpgrades, upgradesType);
}

void GameHelper::addParameters(const std::string& type, CarParameters& carController,
                               const std::vector<UpgradeParameter>& upgradesParameters,
                               UpgradesType upgradeType)
{
    const int stage = TheStore().GetInt(carController.carId + type, SaveKeys::kNoStage);
    if (stage < 0)
        return;
    // A stage saved beyond the list (the designer shortened it after it was bought) applies
    // what the list still has rather than reading past its end.
    const size_t count = std::min(static_cast<size_t>(stage) + 1, upgradesParameters.size());
    for (size_t i = 0; i < count; ++i)
        ApplyUpgrade(carController.carInfo, upgradesParameters[i], upgradeType);
}

void GameHelper::ApplyUpgrade(CarInfo& carInfo, const UpgradeParameter& upgrade,
                              UpgradesType upgradeType)
{
    const int adds[] = {upgrade.addSpeedValue, upgrade.addAccelerationValue, upgrade.addPowerValue,
                        upgrade.addNitroValue, upgrade.addMassValue};
    for (size_t i = 0; i < std::size(kStatistics); ++i)
    {
        int& statistic = carInfo.*kStatistics[i];
        if (upgradeType == UpgradesType::AddValue)
            statistic = SaturatingAdd(statistic, adds[i]);
        else
            AddPercent(statistic, adds[i]);
    }
}

void GameHelper::AddPercent(int& currentValue, int upgradeValue)
{
    // Single precision on purpose: the shop's previews and the saved statistics agree only if
    // every caller rounds the same way (100 raised by 5 is 104, the float product being just
    // below 105).
    const float factor = static_cast<float>(upgradeValue) / 100.0f + 1.0f;
    const float raised = factor * static_cast<float>(currentValue);
    // A product beyond int's range stops at its limit.
    currentValue = TruncateToInt(raised);
}

void GameHelper::SaveCarParameters(const CarParameters& carController)
{
    Store& store = TheStore();
    for (size_t i = 0; i < std::size(kStatistics); ++i)
        store.SetInt(SaveKeys::CarStatisticKey(carController.carId, SaveKeys::kStatisticSuffixes[i]),
                     carController.carInfo.*kStatistics[i]);
}

void GameHelper::CheckCarParameters(CarParameters& carController)
{
    CheckCarParameters(carController.carInfo);
}

void GameHelper::CheckCarParameters(CarInfo& carInfo)
{
    for (Statistic statistic : kStatistics)
        if (carInfo.*statistic <= 0)
            carInfo.*statistic = 1;
}

void GameHelper::CalculateLevel(const GameAssets& gameAssets)
{
    Store& store = TheStore();
    const float score = static_cast<float>(store.GetInt(SaveKeys::kCurrentScore));
    const int count = static_cast<int>(gameAssets.levels.size());
    const int saved = store.GetInt(SaveKeys::kCurrentLevel);
    if (saved < 0)
        return;   // no band has a negative index; nothing to move forward from
    // Kept exactly as the level rule reads: a score equal to the last upper limit, or a saved
    // level already past the list, leaves the saved level as it is.
    for (int i = saved; i <= count - 1; ++i)
    {
        const float upper = gameAssets.levels[static_cast<size_t>(i)].limits.y;
        if (score < upper)
        {
            store.SetInt(SaveKeys::kCurrentLevel, i);
            return;
        }
        if (score > upper && i == count - 1)
        {
            store.SetInt(SaveKeys::kCurrentLevel, i);
            return;
        }
    }
}

bool GameHelper::IsBetween(float value, float bound1, float bound2)
{
    return value >= std::min(bound1, bound2) && value <= std::max(bound1, bound2);
}

bool GameHelper::ReachedPosition(const glm::vec3& position1, const glm::vec3& position2)
{
    return std::fabs(position1.x - position2.x) < 1.0f && std::fabs(position1.y - position2.y) < 1.0f &&
           std::fabs(position1.z - position2.z) < 1.0f;
}
