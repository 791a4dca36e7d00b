#pragma once
// What a car's speed figure means, stated once. The figure is internal: the car advances
// kWorldUnitsPerSpeed world units a second per unit of it, and the readout shows kKmhPerSpeed km/h
// per unit (so one world unit is 1.48 / 3.6 / 0.25, about 1.64 m).

inline constexpr float kWorldUnitsPerSpeed = 0.25f;
inline constexpr float kKmhPerSpeed = 1.48f;
inline constexpr float kKmPerMile = 1.609344f;

// The world's scale, as the readout implies it: a speed figure of 1 is 1.48 km/h, or 1.48 / 3.6 m
// a second, and moves the car 0.25 world units a second, so one unit is 1.6444 m.
inline constexpr float kMetresPerWorldUnit = kKmhPerSpeed / 3.6f / kWorldUnitsPerSpeed;
inline constexpr float kMetresPerFoot = 0.3048f;
