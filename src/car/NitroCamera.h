#pragma once
// Nitro that is felt: while the player's nitro burns, the race camera's view widens by a kick and
// the camera shakes a little; both ease in and out with the burn. The camera rides on the player's
// car once the race has placed it, and this component finds the car above it. Only the picture
// changes: the kick and the shake are worked out from the burn and the game clock, not drawn from
// the world's random numbers, so a seeded run computes what it always did.

#include "platform/Object.h"

#include <glm/vec3.hpp>

namespace NitroFeel
{
// How far the kick has come: 0 without nitro, 1 at full burn; eases towards its target at
// `rate` a second.
float EaseKick(float kick, bool burning, float dt, float rate);
// The camera's offset at a moment of game time, at most `amount` along each axis, for a kick of 1.
glm::vec3 Shake(double time, float amount);
}   // namespace NitroFeel

class Camera;
class CarController;

class NitroCamera : public ComponentOf<NitroCamera>
{
public:
    static constexpr const char* kKindName = "NitroCamera";

    // Designer fields.
    float fieldOfViewKick = 8.0f;   // degrees added to the view at full burn
    float shake = 0.035f;           // world units the camera may stray along each axis
    float easeRate = 5.0f;          // of the kick, per second

    void Fields(FieldVisitor& v) override;
    void OnSceneStart() override;
    void OnFrame() override;

    float Kick() const { return kick; }

private:
    const CarController* PlayerCarAbove() const;

    Camera* camera = nullptr;
    float baseFieldOfView = 0.0f;
    float kick = 0.0f;
    glm::vec3 lastOffset{0.0f};   // the shake added last frame, taken off before the next
};
