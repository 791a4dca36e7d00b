#pragma once
// The measures the race controller takes of the strip, shared by its setup, race loop and
// results: where each car's finish point lies and how far ahead of a car a point is.

#include <glm/glm.hpp>

class CarController;
class GameManager;
class SpawnPoint;

namespace RaceGeometry
{
// A car has finished once it is this close to its finish point: the strip ends this far short of
// it.
inline constexpr float kFinishWithin = 1.0f;

// The finish point of the car that started at spawn: the finish flag's position for a scene that
// sets its road by hand, otherwise the spawn point moved along its forward axis by the race
// length. A hand-set scene without a flag falls back to the generated point (the flag is
// reported missing once, when the player's car is placed).
glm::vec3 FinishPoint(const GameManager& gameManager, const SpawnPoint& spawn);

// Signed distance from the car's corrected frame to point along that frame's forward axis:
// positive while the point lies ahead. Uses the controller's one helper object.
float ForwardDistance(GameManager& gameManager, CarController& car, const glm::vec3& point);
}   // namespace RaceGeometry
