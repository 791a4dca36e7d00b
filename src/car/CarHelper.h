#pragma once
// Stateless helpers of the car: the statistics record, gear tables, the tachometer mapping,
// engine pitch and the signed distance used to measure a race.

#include "platform/Fields.h"

#include <glm/glm.hpp>

#include <string>

class AudioSource;
class CarController;
class GameManager;
class GameObject;
class RawImage;

class CarHelper
{
public:
    // The five statistics of a car, all whole numbers.
    struct CarInfo
    {
        int MaxSpeed = 250;
        int Acceleration = 100;
        int Power = 100;
        int nitroTime = 3;
        int Mass = 1100;

        void Fields(FieldVisitor& v);
    };

    // Local axis of the car body about which it leans; stored as its number.
    enum class BodyRotationAxis
    {
        X = 0,
        Y = 1,
        Z = 2
    };

    // Speed limit of a gear (1 to 6); any other gear leaves maxTransferSpeed as it is.
    static void CalculateTransferValues(int currentGear, float& maxTransferSpeed);

    // Tachometer arrow angle for a speed against the gear's limit, from the race display's
    // tachometerLimits, folded into (-180, 180].
    static float GetArrowAngle(float maxTransferSpeed, float currentSpeed, const GameManager& gameManager);

    // The gear that suits a speed; at a band edge (40, 90, 150, 200, 250) the value is kept.
    static void CalculatePredictedTransmission(float currentSpeed, int& predictedTransmission);

    // Per-gear extra speed figure (1.1 .. 3.8); 0 outside 1 to 6.
    static float CalculateSpeedAdditionalValue(int predictedTransmission);

    // Target engine pitch of a car.
    static float CalculatePitch(const CarController& carController, bool maxEngineSpeed);

    // Pitch of a gear (1 to 6); any other gear leaves pitch as it is.
    static void ChangePitch(int transmission, float& pitch);

    // Signed distance from a car to a point along the car's forward axis: ahead positive.
    static float Distance(const GameObject& car, const glm::vec3& targetPoint);

    // A new object called name under parent, at local position zero, carrying an audio source.
    static AudioSource* CreateAudioSourse(GameObject& parent, const std::string& name);

    // Horizontal anchored position of a car's marker on the race progress bar: half its width
    // plus 5 right of the road picture's left edge at the start, moving in proportion to the
    // share of the race covered, never past the right edge less half the marker's size delta.
    static float CarUIPosition(const RawImage& roadPlaceholder, const RawImage& carPlaceholder,
                               float distanceBetweenCarAndFlag, float startDistanceBetweenCarAndFlag);
};
