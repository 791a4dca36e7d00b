#include "car/CarHelper.h"

#include "car/CarController.h"
#include "car/CarModel.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/MathUtil.h"
#include "platform/UI.h"
#include "car/RaceState.h"
#include "ui/UIManager.h"

#include <cmath>
#include <cstdlib>

void CarHelper::CalculateTransferValues(int currentGear, float& maxTransferSpeed)
{
    static constexpr float kTransferSpeeds[] = {40.0f, 90.0f, 150.0f, 200.0f, 250.0f, 300.0f};
    if (currentGear >= 1 && currentGear <= 6)
        maxTransferSpeed = kTransferSpeeds[currentGear - 1];
}

float CarHelper::GetArrowAngle(float maxTransferSpeed, float currentSpeed, const RaceState& gameManager)
{
    const glm::vec2 limits = gameManager.currentUIManager->inGameUI.gameUI.tachometerLimits;
    const float t = InverseLerp(0.0f, maxTransferSpeed, currentSpeed);
    float angle = limits.y + (limits.x - limits.y) * t;
    if (angle > 180.0f)
        angle -= 360.0f;
    return angle;
}

void CarHelper::CalculatePredictedTransmission(float currentSpeed, int& predictedTransmission)
{
    // The band edges themselves belong to no band, so the prediction holds its last value there.
    if (currentSpeed < 40.0f)
        predictedTransmission = 1;
    else if (currentSpeed > 40.0f && currentSpeed < 90.0f)
        predictedTransmission = 2;
    else if (currentSpeed > 90.0f && currentSpeed < 150.0f)
        predictedTransmission = 3;
    else if (currentSpeed > 150.0f && currentSpeed < 200.0f)
        predictedTransmission = 4;
    else if (currentSpeed > 200.0f && currentSpeed < 250.0f)
        predictedTransmission = 5;
    else if (currentSpeed > 250.0f)
        predictedTransmission = 6;
}

float CarHelper::CalculateSpeedAdditionalValue(int predictedTransmission)
{
    static constexpr float kValues[] = {1.1f, 1.9f, 3.0f, 2.5f, 3.2f, 3.8f};
    if (predictedTransmission >= 1 && predictedTransmission <= 6)
        return kValues[predictedTransmission - 1];
    return 0.0f;
}

float CarHelper::CalculatePitch(const CarController& carController)
{
    float pitch = 0.0f;
    // A gear far from the one the speed suits makes the engine labour: the predicted gear's
    // pitch, lowered.
    if (std::abs(carController.currentTransmission - carController.predictedTransmission) >= 2)
    {
        ChangePitch(carController.predictedTransmission, pitch);
        return pitch / 1.2f;
    }
    const int gear = carController.currentTransmission;
    ChangePitch(gear, pitch);
    // The gear's band of revs: from the limit of the gear below (rest for first) to its own. The
    // note climbs through it, so it says how near the shift is; at the limit it holds and the
    // limiter speaks instead.
    float bottom = 0.0f, limit = 0.0f;
    if (gear > 1)
        CalculateTransferValues(gear - 1, bottom);
    CalculateTransferValues(gear, limit);
    return limit > bottom ? CarModel::RevPitch(pitch, carController.estimatedSpeed, bottom, limit) : pitch;
}

void CarHelper::ChangePitch(int transmission, float& pitch)
{
    static constexpr float kPitches[] = {1.1f, 1.2f, 1.4f, 1.6f, 1.8f, 2.0f};
    if (transmission >= 1 && transmission <= 6)
        pitch = kPitches[transmission - 1];
}

float CarHelper::Distance(const GameObject& car, const glm::vec3& targetPoint)
{
    const glm::vec3 local = car.transform.InverseTransformPoint(targetPoint);
    // sin(atan2(z, x)) * |l|: the forward part of the point, keeping the sign of z. A point
    // straight above or below the car (x = z = 0) gives atan2(0, 0) = 0 and so distance 0.
    return std::sin(std::atan2(local.z, local.x)) * glm::length(local);
}

AudioSource* CarHelper::CreateAudioSourse(GameObject& parent, const std::string& name)
{
    GameObject* object = TheWorld().CreateObject(name, &parent);
    object->transform.localPosition = glm::vec3(0.0f);
    return object->AddComponent<AudioSource>();
}

namespace
{
// A widget's placement as the marker arithmetic sees it: the rectangle in its own frame (from
// minus pivot times width to the rest of the width) and its anchored position and size delta.
struct MarkerRect
{
    float left = 0.0f, right = 0.0f, width = 0.0f, anchoredX = 0.0f, sizeDeltaX = 0.0f;
};

MarkerRect RectOf(const RawImage& image)
{
    MarkerRect r;
    Rect onCanvas;
    if (UIScreenRect(image.gameObject(), onCanvas))
        r.width = onCanvas.width;
    float pivotX = 0.5f;
    if (const RectTransform* rect = image.gameObject().GetComponent<RectTransform>())
    {
        pivotX = rect->pivot.x;
        r.anchoredX = rect->anchoredPosition.x;
        r.sizeDeltaX = rect->sizeDelta.x;
    }
    r.left = -pivotX * r.width;
    r.right = (1.0f - pivotX) * r.width;
    return r;
}
}   // namespace

float CarHelper::CarUIPosition(const RawImage& roadPlaceholder, const RawImage& carPlaceholder,
                               float distanceBetweenCarAndFlag, float startDistanceBetweenCarAndFlag)
{
    const MarkerRect road = RectOf(roadPlaceholder);
    const MarkerRect marker = RectOf(carPlaceholder);
    const float end = road.right + road.anchoredX - 0.5f * marker.sizeDeltaX;
    // A race without length has nothing left to cover: the marker stands at the end.
    if (startDistanceBetweenCarAndFlag == 0.0f)
        return end;
    const float covered = (startDistanceBetweenCarAndFlag - distanceBetweenCarAndFlag) * 100.0f /
                          startDistanceBetweenCarAndFlag;
    const float x = road.left + road.anchoredX + covered * road.width / 100.0f + marker.width * 0.5f + 5.0f;
    return x > end ? end : x;
}
