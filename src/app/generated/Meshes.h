#pragma once
// The game's low-poly models, made by code: car parts for three body shapes, the strip's road
// pieces and what stands beside them, the finish arch, the start lights and the sky.

#include "platform/Render.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Generated
{
// Road pieces run along Z, centred on their node, this long; the cars' lanes are at x = -2 and 2.
inline constexpr float kRoadPieceLength = 27.0f;
inline constexpr float kWheelRadius = 0.34f;

// Every mesh this file makes, by name.
std::vector<std::string> MeshNames();
// The mesh of that name, or null for a name this file does not make.
std::unique_ptr<Mesh> MakeMesh(const std::string& name);
}   // namespace Generated
