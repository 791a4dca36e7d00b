#include "data/GameHelper.h"

#include "data/GameAssets.h"
#include "data/Saturating.h"
#include "data/SaveKeys.h"
#include "platform/Random.h"
#include "platform/Store.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>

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
    // From 0: a template may leave a statistic at 0 (it counts as 1); the catalogue wants at least 1
    // of every car it names.
    v.Field("MaxSpeed", MaxSpeed, {0, 1000});
    v.Field("Acceleration", Acceleration, {0, 10000});
    v.Field("Power", Power, {0, 100000});
    v.Field("nitroTime", nitroTime, {0, 100});
    v.Field("Mass", Mass, {0, 100000});
}

void GameHelper::UpgradeParameter::Fields(FieldVisitor& v)
{
    // A whole amount or a percentage, whichever the upgrades type says.
    constexpr Range kAddRange{-1000, 1000};
    v.Field("price", price, kPriceRange);
    v.Field("level", level, kRequiredLevelRange);
    v.Field("addSpeedValue", addSpeedValue, kAddRange);
    v.Field("addAccelerationValue", addAccelerationValue, kAddRange);
    v.Field("addPowerValue", addPowerValue, kAddRange);
    v.Field("addNitroValue", addNitroValue, kAddRange);
    v.Field("addMassValue", addMassValue, kAddRange);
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
    // The distance bonus is paid per world unit of the lead, a race being at most 10000 long.
    constexpr Range kRewardRange{0, 100000, "a reward is 0 or more"};
    v.Field("winRace", winRace, kRewardRange);
    v.Field("loseRace", loseRace, kRewardRange);
    v.Field("perfectStart", perfectStart, kRewardRange);
    v.Field("goodStart", goodStart, kRewardRange);
    v.Field("perfectShift", perfectShift, kRewardRange);
    v.Field("distanceBonus", distanceBonus, {0, 1000, "a reward is 0 or more"});
}

void GameHelper::LevelParameters::Fields(FieldVisitor& v)
{
    // Scores are whole numbers the store keeps in 32 bits.
    v.Field("limits", limits, {0, 1000000000});
}

void GameHelper::CameraPosition::Fields(FieldVisitor& v)
{
    v.Field("position", position, kPositionRange);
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

bool GameHelper::DrawChance(Random& random, int percent)
{
    const int chance = std::clamp(percent, 0, 100);
    const int common = std::gcd(chance, 100);
    const int outOf = 100 / common;
    return random.Range(0, outOf) >= outOf - chance / common;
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
