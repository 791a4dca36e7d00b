#pragma once
// Stateless helpers of the car: gear tables, the tachometer mapping, engine pitch, the signed
// distance used to measure a race and the progress-bar marker. The statistics record and the
// lean axis are data/ records, reachable here under their old names.

#include "data/CarInfo.h"

#include <glm/glm.hpp>

#include <string>

class AudioSource;
class CarController;
class GameObject;
class RawImage;
struct RaceState;

namespace CarHelper
{
using CarInfo = ::CarInfo;
using BodyRotationAxis = ::BodyRotationAxis;

// Speed limit of a gear (1 to 6); any other gear leaves maxTransferSpeed as it is.
void CalculateTransferValues(int currentGear, float& maxTransferSpeed);

// Tachometer arrow angle for a speed against the gear's limit, from the race display's
// tachometerLimits, folded into (-180, 180].
float GetArrowAngle(float maxTransferSpeed, float currentSpeed, const RaceState& gameManager);

// The gear that suits a speed; at a band edge (40, 90, 150, 200, 250) the value is kept.
void CalculatePredictedTransmission(float currentSpeed, int& predictedTransmission);

// Per-gear extra speed figure (1.1 .. 3.8); 0 outside 1 to 6.
float CalculateSpeedAdditionalValue(int predictedTransmission);

// Target engine pitch of a car: its gear's pitch, climbing with the revs through the gear's band
// (CarModel::RevPitch); a gear two or more away from the one the speed suits labours instead at
// the suited gear's pitch ÷ 1.2.
float CalculatePitch(const CarController& carController);

// Pitch of a gear (1 to 6); any other gear leaves pitch as it is.
void ChangePitch(int transmission, float& pitch);

// Signed distance from a car to a point along the car's forward axis: ahead positive.
float Distance(const GameObject& car, const glm::vec3& targetPoint);

// A new object called name under parent, at local position zero, carrying an audio source.
AudioSource* CreateAudioSourse(GameObject& parent, const std::string& name);

// Horizontal anchored position of a car's marker on the race progress bar: half its width
// plus 5 right of the road picture's left edge at the start, moving in proportion to the
// share of the race covered, never past the right edge less half the marker's size delta.
float CarUIPosition(const RawImage& roadPlaceholder, const RawImage& carPlaceholder,
                    float distanceBetweenCarAndFlag, float startDistanceBetweenCarAndFlag);
}   // namespace CarHelper
