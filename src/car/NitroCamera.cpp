/*
 * Each frame eases one kick value towards the burn state of the player's car and scales both the
 * widened view and the shake by it, working from the camera and view that OnSceneStart stored.
 */
#include "car/NitroCamera.h"

#include "car/CarController.h"
#include "platform/Engine.h"
#include "platform/Render.h"

#include <algorithm>
#include <cmath>

namespace NitroFeel
{
float EaseKick(float kick, bool burning, float dt, float rate)
{
    const float target = burning ? 1.0f : 0.0f;
    // Capped at 1 so a long frame lands on the target instead of overshooting; at rate 5, a 0.02 s
    // frame covers a tenth of the gap.
    const float step = std::clamp(dt * rate, 0.0f, 1.0f);
    return kick + (target - kick) * step;
}

glm::vec3 Shake(double time, float amount)
{
    // Sums of sines at unrelated rates: an even tremble with no repeat the eye can catch, each
    // axis within [-amount, amount].
    const auto wave = [time](double a, double b)
    {
        return float((std::sin(time * a) + std::sin(time * b)) * 0.5);
    };
    return amount * glm::vec3(wave(53.0, 31.0), wave(47.0, 29.0), 0.5f * wave(41.0, 23.0));
}
}   // namespace NitroFeel

void NitroCamera::Fields(FieldVisitor& v)
{
    v.Field("fieldOfViewKick", fieldOfViewKick, {0, 30});
    v.Field("shake", shake, {0, 0.5});
    v.Field("easeRate", easeRate, {0.1, 60});
}

void NitroCamera::OnSceneStart()
{
    camera = gameObject().GetComponent<Camera>();
    if (camera)
        baseFieldOfView = camera->fieldOfView;
}

const CarController* NitroCamera::PlayerCarAbove() const
{
    // Searched afresh each frame, since the camera's parent can change; a car driven by the ai is
    // passed over.
    for (const GameObject* o = gameObject().Parent(); o; o = o->Parent())
        if (const CarController* car = o->GetComponent<CarController>(); car && !car->ai)
            return car;
    return nullptr;
}

void NitroCamera::OnFrame()
{
    if (!IsLive(camera))
        return;
    const float dt = DeltaTime();
    if (dt <= 0.0f)
        return;   // paused: the view holds still
    const CarController* car = PlayerCarAbove();
    kick = NitroFeel::EaseKick(kick, car && car->isNitro && !car->isFinished, dt, easeRate);
    camera->fieldOfView = baseFieldOfView + fieldOfViewKick * kick;

    const glm::vec3 offset = NitroFeel::Shake(Time().time, shake) * kick;
    Transform& t = transform();
    // Last frame's offset comes off first, so successive shakes do not add up in the position.
    t.localPosition = t.localPosition - lastOffset + offset;
    lastOffset = offset;
}
