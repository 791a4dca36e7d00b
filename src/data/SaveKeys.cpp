/*
 * Forms a car's store keys by plain concatenation: the stage, statistic, paint and records keys go
 * through CarKey, while ownership uses the bare carId, so an empty suffix would give the ownership
 * key.
 */
#include "data/SaveKeys.h"

namespace SaveKeys
{
std::string CarKey(const std::string& carId, const char* suffix)
{
    return carId + suffix;
}

std::string CarOwnedKey(const std::string& carId)
{
    return carId;
}

std::string CarStageKey(const std::string& carId, const char* stageSuffix)
{
    return CarKey(carId, stageSuffix);
}

std::string CarStatisticKey(const std::string& carId, const char* statisticSuffix)
{
    return CarKey(carId, statisticSuffix);
}

std::string CarPaintKey(const std::string& carId)
{
    return CarKey(carId, kPaintColor);
}

std::string CarRecordsKey(const std::string& carId)
{
    return CarKey(carId, kRecords);
}
}   // namespace SaveKeys
