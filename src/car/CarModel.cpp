#include "car/CarModel.h"

#include "data/GameHelper.h"
#include "data/SpeedUnits.h"
#include "platform/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace CarModel
{
namespace
{
// A dial's angle at share t of its scale, from the rest angle (y) towards the full one (x).
// Limits so far apart that their difference overflows are weighed end by end instead, so the
// arrow still points somewhere on the face.
float DialAngle(float t, const glm::vec2& limits)
{
    const float span = limits.x - limits.y;
    if (std::isfinite(span))
        return limits.y + span * t;
    return limits.y * (1.0f - t) + limits.x * t;
}
}   // namespace

float BaseGain(const CarInfo& carInfo, int gear)
{
    const int mass = std::max(carInfo.Mass, 1);
    const int powerPerMass = carInfo.Power / mass;
    // The weight's product is taken wide: a Power near the limit of int would wrap it.
    return (static_cast<float>(carInfo.Acceleration) / kAccelerationDivisor +
            static_cast<float>(std::int64_t{powerPerMass} * kPowerPerMassWeight)) /
           (static_cast<float>(gear) * kGearDivisor);
}

float DecayAboveLimit(int gear)
{
    return kDecayScale * (kDecayBase - kDecayPerGear * static_cast<float>(gear));
}

float SpeedAfterDriving(const SpeedState& car, float gain)
{
    if (car.nitro)
        return car.speed > car.maxTransferSpeed ? car.speed - kNitroGainFactor * gain
                                                : car.speed + kNitroGainFactor * gain;
    if (car.speed <= car.maxTransferSpeed)
        return car.speed + gain;
    return car.speed - DecayAboveLimit(car.gear);
}

float RevsOnTheLine(float speed, float maxTransferSpeed, bool gasHeld, float dt)
{
    if (gasHeld)
        return std::min(speed + kRevRisePerSecond * dt, maxTransferSpeed);
    const float revs = speed - kRevFallPerSecond * dt;
    return revs < 0.0f ? 0.0f : revs;
}

float LaunchSpeed(float speed, float launchSpeed, float dt)
{
    return Lerp(speed, launchSpeed, dt * kLaunchPullRate);
}

bool LaunchDone(float speed, float launchSpeed)
{
    return std::fabs(speed - launchSpeed) < kLaunchDoneWithin;
}

float SpeedWhileBraking(float speed, float dt)
{
    return speed > 0.0f ? speed - kBrakingPerSecond * dt : speed;
}

float ClampSpeed(float speed, int maxSpeed)
{
    if (speed < 0.0f)
        return 0.0f;
    if (speed > static_cast<float>(maxSpeed))
        return static_cast<float>(maxSpeed);
    return speed;
}

float DistanceTravelled(float speed, float dt)
{
    return speed * kWorldUnitsPerSpeed * dt;
}

NitroStep BurnNitro(float currentNitro, bool isNitro, float dt)
{
    if (currentNitro > 0.0f)
        return {isNitro ? currentNitro - dt : currentNitro, false};
    return {currentNitro, isNitro};
}

float LeanWhileDriving(const SpeedState& car, float acceleration, float drivingRotation,
                       float switchGearBodyRotation)
{
    if (!(car.speed < car.maxTransferSpeed - kLeanBelowLimitMargin))
        return drivingRotation * kLeanNearLimitFactor;
    // Up to a degree more under hard acceleration; below half a degree none at all.
    float extra = std::abs(acceleration) / (car.nitro ? kHardAccelerationDivisorNitro : kHardAccelerationDivisor);
    if (extra > 1.0f)
        extra = 1.0f;
    else if (extra < 0.5f)
        extra = 0.0f;
    const float direction = drivingRotation >= 0.0f ? 1.0f : -1.0f;
    return drivingRotation + extra * direction - switchGearBodyRotation;
}

bool CanShiftUp(int gear, float speed, int maxSpeed)
{
    return !(gear > kTopGear - 1 || speed > static_cast<float>(maxSpeed) - kNoShiftBelowMaxSpeed);
}

float TachometerRevs(float speed, float estimatedSpeed, int maxSpeed, float dt)
{
    if (speed < static_cast<float>(maxSpeed) - kNoShiftBelowMaxSpeed)
        return speed;
    return estimatedSpeed + kRevCreepPerSecond * dt;
}

float TachometerAngle(float revs, float maxTransferSpeed, const glm::vec2& limits)
{
    return DialAngle(InverseLerp(0.0f, maxTransferSpeed, revs), limits);
}

float FoldAngle(float angle)
{
    return angle > 180.0f ? angle - 360.0f : angle;
}

bool NearFullRevs(float angle, const glm::vec2& limits)
{
    return std::abs(angle - limits.x) < kNearFullRevsDegrees;
}

float SpeedometerAngle(float speed, float minSpeed, float maxSpeed, const glm::vec2& limits)
{
    return DialAngle(InverseLerp(minSpeed, maxSpeed, speed), limits);
}

float NitroArrowAngle(float currentNitro, int nitroTime, const glm::vec2& limits)
{
    // An empty store size has no full position: the arrow rests at the empty angle.
    const float capacity = static_cast<float>(nitroTime);
    return DialAngle(capacity > 0.0f ? InverseLerp(0.0f, capacity, currentNitro) : 0.0f, limits);
}

float BoostTarget(float speed, bool opponent)
{
    return speed * (opponent ? kOpponentBoostFactor : kPlayerBoostFactor);
}

float BoostPull(float speed, float target, float dt, bool opponent)
{
    return Lerp(speed, target, dt * (opponent ? kOpponentPullRate : kPlayerPullRate));
}

bool BoostDone(float speed, float target)
{
    // The target lies above the speed the boost began at: once the car's own gain has carried it
    // up to or past the target the boost is over. Pulling it back down would hold a strong car
    // below its gear's shift window for the rest of the race.
    return speed > target - kBoostDoneWithin;
}
float RevPitch(float gearPitch, float revs, float bottom, float limit)
{
    const float climbed = InverseLerp(bottom, limit, revs);
    return gearPitch * (kGearBottomPitch + (1.0f - kGearBottomPitch) * climbed);
}

bool OnLimiter(float revs, float maxTransferSpeed)
{
    return maxTransferSpeed > 0.0f && revs >= kLimiterShare * maxTransferSpeed;
}

float NitroSwell(float sinceFired, float left)
{
    const float swell = std::min(std::max(sinceFired, 0.0f) / kNitroSwellSeconds, 1.0f);
    const float die = std::min(std::max(left, 0.0f) / kNitroDieSeconds, 1.0f);
    return kNitroFloor + (1.0f - kNitroFloor) * std::min(swell, die);
}
}   // namespace CarModel

bool CarModel::PerfectShift(float drawnNeedle, const glm::vec2& perfectShiftRange)
{
    return GameHelper::IsBetween(drawnNeedle, perfectShiftRange.x, perfectShiftRange.y);
}

CarModel::ShiftLight CarModel::ShiftLightAt(float drawnNeedle, const glm::vec2& perfectShiftRange,
                                            const glm::vec2& tachometerLimits, double time)
{
    ShiftLight light;
    light.atTop = NearFullRevs(drawnNeedle, tachometerLimits);
    if (light.atTop)
    {
        const double phase = time * double(kShiftLightFlashesPerSecond);
        light.lit = phase - std::floor(phase) < 0.5;
    }
    else
        light.lit = PerfectShift(drawnNeedle, perfectShiftRange);
    return light;
}
