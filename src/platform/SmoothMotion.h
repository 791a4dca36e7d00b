#pragma once
// Smooth motion at any display rate: an object moved in physics steps is drawn at the blend of its
// last two physics poses, by the share of a step the accumulator holds at the frame's end. Its
// real pose is put back as soon as the frame is drawn, so nothing the game computes ever sees the
// blend: the physics steps, the frame steps and the store run exactly as without it.
//
// An object takes part by carrying a SmoothMotion. A pose changed outside the physics steps (a
// car put on the line, a restart) is drawn as it is, with nothing to blend from.

#include "platform/Object.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class World;
struct TimeState;

struct Pose
{
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    bool operator==(const Pose&) const = default;
};

Pose LocalPose(const Transform& t);
void SetLocalPose(Transform& t, const Pose& pose);
// previous at 0, current at 1; the rotation along the shorter way.
Pose BlendPose(const Pose& previous, const Pose& current, float share);
// How far the frame's end lies past the last physics step, in steps, in [0, 1].
float PhysicsBlendShare(const TimeState& time);

class SmoothMotion : public ComponentOf<SmoothMotion>
{
public:
    static constexpr const char* kKindName = "SmoothMotion";

    void OnCreate() override;
    void OnDestroy() override;

    // The engine's three moments (Engine.cpp): after each physics step, around the drawing.
    static void AfterPhysicsStep(World& world);
    static void BeforeDrawing(World& world);
    static void AfterDrawing(World& world);

    // The pose the last frame was drawn with.
    const Pose& Drawn() const { return drawn; }

private:
    Pose previous, current, drawn, real;
    bool tracked = false;   // current holds a physics pose
};
