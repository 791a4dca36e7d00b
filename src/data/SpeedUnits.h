#pragma once
// What a car's speed figure means, stated once. The figure is internal: the car advances
// kWorldUnitsPerSpeed world units a second per unit of it, and the readout shows kKmhPerSpeed km/h
// per unit (so one world unit is 1.48 / 3.6 / 0.25, about 1.64 m).

inline constexpr float kWorldUnitsPerSpeed = 0.25f;
inline constexpr float kKmhPerSpeed = 1.48f;
inline constexpr float kKmPerMile = 1.609344f;
