#pragma once
// Scalar, angle and rotation helpers shared by the engine and the game.
//
// Scene convention: +X right, +Y up, +Z forward. A positive rotation about +Y turns +Z towards
// +X, one about +X turns +Z towards -Y (nose down), one about +Z turns +X towards +Y. Angles
// are in degrees. Euler angles are applied Z first, then X, then Y (q = qY * qX * qZ) and are
// read back in [0, 360) per component.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

inline constexpr glm::vec3 kWorldRight{1.0f, 0.0f, 0.0f};
inline constexpr glm::vec3 kWorldUp{0.0f, 1.0f, 0.0f};
inline constexpr glm::vec3 kWorldForward{0.0f, 0.0f, 1.0f};

float Clamp(float v, float lo, float hi);
int Clamp(int v, int lo, int hi);
float Clamp01(float v);

// a + (b - a) * t with t clamped to [0, 1].
float Lerp(float a, float b, float t);
glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t);
// (v - a) / (b - a) clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float v);

// Shortest signed difference from current to target, in (-180, 180].
float DeltaAngle(float current, float target);
// a + DeltaAngle(a, b) * t with t clamped to [0, 1]; the result is not wrapped into [0, 360).
float LerpAngle(float a, float b, float t);
// t wrapped into [0, length); 0 when length is not positive.
float Repeat(float t, float length);

glm::quat QuatFromEuler(const glm::vec3& degrees);
glm::vec3 EulerFromQuat(const glm::quat& q);
// Rotation by degrees about axis (need not be unit length; a zero axis gives identity).
glm::quat AngleAxis(float degrees, const glm::vec3& axis);
// Both interpolate along the shorter way with t clamped to [0, 1].
glm::quat Nlerp(const glm::quat& a, const glm::quat& b, float t);
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);
// The rotation that turns +Z to forward with +Y as close to up as possible. A zero forward gives
// identity; an up parallel to forward gives the shortest turn from +Z to forward.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = kWorldUp);
glm::vec3 Rotate(const glm::quat& q, const glm::vec3& v);
