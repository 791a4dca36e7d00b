/*
 * Blends each registered object's last two physics poses and puts the result on its transform for
 * drawing only. A physics step shifts current into previous; before drawing, the real pose is
 * stored and the blend written over it. AfterDrawing puts the stored pose back, so it must follow
 * BeforeDrawing.
 */
#include "platform/SmoothMotion.h"

#include "platform/Engine.h"

#include <algorithm>

Pose LocalPose(const Transform& t)
{
    return {t.localPosition, t.localRotation, t.localScale};
}

void SetLocalPose(Transform& t, const Pose& pose)
{
    t.localPosition = pose.position;
    t.localRotation = pose.rotation;
    t.localScale = pose.scale;
}

Pose BlendPose(const Pose& previous, const Pose& current, float share)
{
    share = std::clamp(share, 0.0f, 1.0f);
    return {glm::mix(previous.position, current.position, share),
            glm::slerp(previous.rotation, current.rotation, share),
            glm::mix(previous.scale, current.scale, share)};
}

float PhysicsBlendShare(const TimeState& time)
{
    // Written as a negation so that NaN, like zero, gives 1: the current pose, unblended.
    if (!(time.fixedDeltaTime > 0.0f))
        return 1.0f;
    // With 0.005 s accumulated and 0.02 s steps the share is 0.25, a quarter of the way from
    // previous to current.
    return std::clamp(float(time.accumulator / double(time.fixedDeltaTime)), 0.0f, 1.0f);
}

void SmoothMotion::OnCreate()
{
    if (!gameObject().IsTemplate() && HasWorld())
        TheWorld().smoothMotion.push_back(this);
}

void SmoothMotion::OnDestroy()
{
    if (HasWorld())
        std::erase(TheWorld().smoothMotion, this);
}

void SmoothMotion::AfterPhysicsStep(World& world)
{
    for (SmoothMotion* m : world.smoothMotion)
    {
        const Pose now = LocalPose(m->transform());
        // On the first step both poses are equal, so nothing blends in from the default pose at
        // the origin.
        m->previous = m->tracked ? m->current : now;
        m->current = now;
        m->tracked = true;
    }
}

void SmoothMotion::BeforeDrawing(World& world)
{
    const float share = PhysicsBlendShare(world.time);
    for (SmoothMotion* m : world.smoothMotion)
    {
        Transform& t = m->transform();
        m->real = LocalPose(t);
        // Moved since its last step (or never stepped): drawn where it stands, and blended from
        // there on.
        if (!m->tracked || m->real != m->current)
        {
            // With tracked set, the next physics step takes this pose as its previous one.
            m->previous = m->current = m->real;
            m->tracked = true;
        }
        m->drawn = m->IsActiveAndEnabled() ? BlendPose(m->previous, m->current, share) : m->real;
        SetLocalPose(t, m->drawn);
    }
}

void SmoothMotion::AfterDrawing(World& world)
{
    for (SmoothMotion* m : world.smoothMotion)
        SetLocalPose(m->transform(), m->real);
}
