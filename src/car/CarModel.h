#pragma once
// The car's arithmetic as pure functions of plain numbers: the speed model's gains and losses,
// revving on the line, the launch, braking, the nitro store, the body lean, the dial angles and
// the perfect-shift boost. CarController's operations call them and do the rest: the widgets,
// the sounds, the hooks and the random draws.
//
// The speed model's gains are per physics step, not per second: the feel of each car was tuned
// to the 0.02 s step, so a car's acceleration per second follows the step rate. Everything that
// says "per second" below is scaled by the step or frame time.

#include "data/CarInfo.h"

#include <glm/glm.hpp>

namespace CarModel
{
// Gears and their limits.
inline constexpr int kTopGear = 6;
// No up-shift this close to the car's top speed.
inline constexpr float kNoShiftBelowMaxSpeed = 5.0f;
// Near top speed the tachometer no longer follows the speed: the revs creep up by this a second.
inline constexpr float kRevCreepPerSecond = 10.0f;
// "Full revs": the opponent shifts up, and the engine note flattens, within this of the
// tachometer's full-revs angle.
inline constexpr float kNearFullRevsDegrees = 20.0f;

// The speed model.
inline constexpr float kAccelerationDivisor = 200.0f;   // Acceleration counts a two-hundredth
inline constexpr int kPowerPerMassWeight = 10;          // each whole multiple of Mass in Power
inline constexpr float kGearDivisor = 1.5f;             // the gain shrinks with the gear times this
inline constexpr float kNitroGainFactor = 1.5f;
// Above the gear's limit the car loses kDecayScale × (kDecayBase − kDecayPerGear × gear) a step:
// 0.6125 in first gear, 0.1225 less in each higher gear, none in sixth.
inline constexpr float kDecayScale = 0.035f;
inline constexpr float kDecayBase = 21.0f;
inline constexpr float kDecayPerGear = 3.5f;

// Revving on the line, and braking after the finish, per second.
inline constexpr float kRevRisePerSecond = 25.0f;
inline constexpr float kRevFallPerSecond = 10.0f;
inline constexpr float kBrakingPerSecond = 60.0f;

// The launch: the race controller pulls the speed towards the start's launch speed by this much
// of the gap per second, and hands the car to its own model once within kLaunchDoneWithin.
inline constexpr float kLaunchPullRate = 10.0f;
inline constexpr float kLaunchDoneWithin = 1.0f;

// The body lean.
inline constexpr float kLeanBelowLimitMargin = 5.0f;   // below limit − this the car leans fully
inline constexpr float kHardAccelerationDivisor = 7.0f;
inline constexpr float kHardAccelerationDivisorNitro = 4.0f;
inline constexpr float kLeanNearLimitFactor = 0.5f;
inline constexpr float kNewLeanThreshold = 0.1f;   // a change above this restarts the easing
inline constexpr float kWheelSpinPerSpeed = 0.3f;

// The perfect-shift boost: a target a tenth (player) or 12 % (opponent) above the speed, pulled
// towards by this rate times the frame time until within kBoostDoneWithin or past it; the lean deepens by
// half of drivingRotation and the engine is twice as loud for kBoostSeconds.
inline constexpr float kPlayerBoostFactor = 1.1f;
inline constexpr float kOpponentBoostFactor = 1.12f;
inline constexpr float kPlayerPullRate = 3.0f;
inline constexpr float kOpponentPullRate = 4.0f;
inline constexpr float kBoostDoneWithin = 0.5f;
inline constexpr float kBoostLeanFactor = -0.5f;
inline constexpr float kBoostVolumeFactor = 2.0f;
inline constexpr float kBoostSeconds = 1.0f;

// The engine sound.
inline constexpr float kShiftPitchSeconds = 0.7f;   // the pitch drops this long after an up-shift
inline constexpr float kShiftPitchDrop = 1.1f;      // towards pitch ÷ this, at twice the usual rate
inline constexpr float kEngineVolumeRate = 10.0f;
inline constexpr float kFinishVolumeFactor = 0.5f;   // the engine fades to half its volume
inline constexpr float kFadeDoneWithin = 0.1f;
// Within a gear the note climbs with the revs, from this share of the gear's pitch where the gear
// takes over from the one below up to the whole of it at the gear's limit: each up-shift drops it
// and the climb to the next shift is a fourth (4:3), loud and clear.
inline constexpr float kGearBottomPitch = 0.75f;
// How quickly the pitch follows the revs (per second): fast enough that the note is where the
// needle is, slow enough that a shift slides rather than clicks.
inline constexpr float kPitchFollowRate = 6.0f;
// The rev limiter: the revs count as on it within this share of the gear's limit; its stutter plays
// on reaching it and again this often while they stay there.
inline constexpr float kLimiterShare = 0.995f;
inline constexpr float kLimiterRepeatSeconds = 0.5f;
// A stutter is kLimiterCuts ignition cuts kLimiterCutSeconds apart (the limiter clip's bangs),
// each dropping the engine's volume to this share before it eases back.
inline constexpr int kLimiterCuts = 4;
inline constexpr float kLimiterCutSeconds = 0.08f;
inline constexpr float kLimiterCutVolume = 0.3f;
// The nitro's rush swells over kNitroSwellSeconds from the firing, dies away over the last
// kNitroDieSeconds of the store, and rises in pitch by kNitroPitchRise at its full strength.
inline constexpr float kNitroSwellSeconds = 0.35f;
inline constexpr float kNitroDieSeconds = 0.8f;
inline constexpr float kNitroFloor = 0.25f;   // its strength at the first moment and the last
inline constexpr float kNitroPitchRise = 0.25f;
// The player's cue sources, against the engine's 0.7 in the car templates.
inline constexpr float kLimiterVolume = 0.8f;
inline constexpr float kPerfectShiftVolume = 0.6f;

// The engine's target pitch in a gear: the gear's pitch times the share its revs have climbed to
// (see kGearBottomPitch), revs being the tachometer's speed figure and bottom/limit the gear's band.
float RevPitch(float gearPitch, float revs, float bottom, float limit);
// Whether the revs stand on the gear's limiter.
bool OnLimiter(float revs, float maxTransferSpeed);
// The strength of the nitro's rush, in [kNitroFloor, 1], from the seconds since it was fired and
// the seconds of nitro left in the store.
float NitroSwell(float sinceFired, float left);

// The speed model's view of one car.
struct SpeedState
{
    float speed = 0.0f;              // currentSpeed
    float maxTransferSpeed = 0.0f;   // the current gear's limit
    int gear = 1;                    // currentTransmission
    bool nitro = false;              // isNitro
};

// The gain of one step in a gear: (Acceleration / 200 + q × 10) / (gear × 1.5), with q the whole
// number of times Mass goes into Power. A Mass below 1 (statistics never saved read as 0) counts as 1.
float BaseGain(const CarInfo& carInfo, int gear);
// The speed after one driving step with the gear's gain: up to the gear's limit the car gains,
// above it it loses; nitro gains and loses 1.5 times the gain instead.
float SpeedAfterDriving(const SpeedState& car, float gain);
// What the car loses a step above its gear's limit.
float DecayAboveLimit(int gear);

// Revving on the line: with the gas up to the first gear's limit, without it down to 0.
float RevsOnTheLine(float speed, float maxTransferSpeed, bool gasHeld, float dt);
// One frame of the launch towards launchSpeed, and whether the car then drives by itself.
float LaunchSpeed(float speed, float launchSpeed, float dt);
bool LaunchDone(float speed, float launchSpeed);
// One braking step after the finish: the speed falls while above 0 (a fall below 0 is clamped by
// the next step).
float SpeedWhileBraking(float speed, float dt);
// The speed held in [0, MaxSpeed] after each physics step.
float ClampSpeed(float speed, int maxSpeed);
// World units travelled in dt at a speed.
float DistanceTravelled(float speed, float dt);

// The nitro store after one driving step: a burn drains it; a burn with nothing left ends.
struct NitroStep
{
    float left = 0.0f;
    bool ends = false;
};
NitroStep BurnNitro(float currentNitro, bool isNitro, float dt);

// The lean while driving: drivingRotation deepened in its own direction by up to a degree under
// hard acceleration, less the boost's extra lean; half of drivingRotation near the gear's limit.
float LeanWhileDriving(const SpeedState& car, float acceleration, float drivingRotation,
                       float switchGearBodyRotation);

// Whether an up-shift is possible: below the top gear and not close to top speed.
bool CanShiftUp(int gear, float speed, int maxSpeed);

// The tachometer: the revs it shows (the speed, creeping past it near top speed), the arrow angle
// for them (x of limits at the gear's limit, y at rest), and that angle folded into (-180, 180].
float TachometerRevs(float speed, float estimatedSpeed, int maxSpeed, float dt);
float TachometerAngle(float revs, float maxTransferSpeed, const glm::vec2& limits);
float FoldAngle(float angle);
bool NearFullRevs(float angle, const glm::vec2& limits);
// The perfect-shift judgement: the needle as drawn when the press came, inside the window (either
// end first, both ends included).
bool PerfectShift(float drawnNeedle, const glm::vec2& perfectShiftRange);
// The rev counter's shift light: lit while the needle is in the perfect-shift window, and near the
// top of the gear (NearFullRevs) flashing kShiftLightFlashesPerSecond times a second, whatever the
// window, at game time `time`.
inline constexpr float kShiftLightFlashesPerSecond = 6.0f;
struct ShiftLight
{
    bool lit = false;
    bool atTop = false;   // the flashing warning: shift now
    bool operator==(const ShiftLight&) const = default;
};
ShiftLight ShiftLightAt(float drawnNeedle, const glm::vec2& perfectShiftRange, const glm::vec2& tachometerLimits,
                        double time);
// The speedometer arrow angle (x of limits at maxSpeed, y at minSpeed), before its tremble.
float SpeedometerAngle(float speed, float minSpeed, float maxSpeed, const glm::vec2& limits);
// The nitro gauge arrow angle: x of limits with a full store, y with an empty one.
float NitroArrowAngle(float currentNitro, int nitroTime, const glm::vec2& limits);

// The boost's target speed and one frame of its pull.
float BoostTarget(float speed, bool opponent);
float BoostPull(float speed, float target, float dt, bool opponent);
// Within kBoostDoneWithin of the target, or past it.
bool BoostDone(float speed, float target);
}   // namespace CarModel
