#include "platform/MathUtil.h"

#include <cmath>

float Clamp(float v, float lo, float hi)
{
    // Written out rather than std::clamp, which has undefined behaviour when lo > hi.
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}

int Clamp(int v, int lo, int hi)
{
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}

float Clamp01(float v)
{
    return Clamp(v, 0.0f, 1.0f);
}

float Lerp(float a, float b, float t)
{
    return a + (b - a) * Clamp01(t);
}

glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t)
{
    return a + (b - a) * Clamp01(t);
}

float InverseLerp(float a, float b, float v)
{
    if (a == b)
        return 0.0f;
    return Clamp01((v - a) / (b - a));
}

float Repeat(float t, float length)
{
    if (!(length > 0.0f))
        return 0.0f;
    float r = t - std::floor(t / length) * length;
    // Rounding can land a hair outside the range (a tiny negative t gives exactly length).
    if (r < 0.0f || r >= length)
        r = 0.0f;
    return r;
}

float DeltaAngle(float current, float target)
{
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f)
        d -= 360.0f;
    return d;
}

float LerpAngle(float a, float b, float t)
{
    return a + DeltaAngle(a, b) * Clamp01(t);
}

glm::quat AngleAxis(float degrees, const glm::vec3& axis)
{
    const float len = glm::length(axis);
    if (!(len > 0.0f))
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::angleAxis(glm::radians(degrees), axis / len);
}

glm::quat QuatFromEuler(const glm::vec3& degrees)
{
    return AngleAxis(degrees.y, kWorldUp) * AngleAxis(degrees.x, kWorldRight) *
           AngleAxis(degrees.z, kWorldForward);
}

// Wraps degrees into [0, 360) and hands back a float that is never 360 itself: a value that
// is a whisker below 360 (noise around 0) reads as 0.
static float WrapDegrees(double degrees)
{
    double r = std::fmod(degrees, 360.0);
    if (r < 0.0)
        r += 360.0;
    const float f = static_cast<float>(r);
    return f >= 360.0f ? 0.0f : f;
}

glm::vec3 EulerFromQuat(const glm::quat& q)
{
    // Elements of the rotation matrix M = Ry * Rx * Rz (row, column), worked in double so that
    // angles near the gimbal lock keep as much precision as the float quaternion carries.
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    const double n = w * w + x * x + y * y + z * z;
    const double s = n > 0.0 ? 2.0 / n : 0.0;   // tolerate a quaternion that is not quite unit
    const double m00 = 1.0 - s * (y * y + z * z);
    const double m02 = s * (x * z + w * y);
    const double m10 = s * (x * y + w * z);
    const double m11 = 1.0 - s * (x * x + z * z);
    const double m12 = s * (y * z - w * x);
    const double m20 = s * (x * z - w * y);
    const double m22 = 1.0 - s * (x * x + y * y);

    // M12 = -sin(pitch); M10 and M11 are cos(pitch) times sin/cos(roll), so their length is
    // cos(pitch). atan2 over both stays accurate near +-90 where asin would not.
    const double cosPitch = std::sqrt(m10 * m10 + m11 * m11);
    const double pitch = std::atan2(-m12, cosPitch);
    double yaw = 0.0;
    double roll = 0.0;
    // Below this the roll read from M10/M11 is mostly float noise; yaw and roll then turn about
    // the same axis, so the whole turn goes into yaw. The threshold balances the two errors
    // (noise / cos against cos itself) at a few hundredths of a degree.
    constexpr double kGimbal = 5e-4;
    if (cosPitch > kGimbal)
    {
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    }
    else
    {
        yaw = std::atan2(-m20, m00);
    }
    constexpr double kToDegrees = 180.0 / 3.14159265358979323846;
    return {WrapDegrees(pitch * kToDegrees), WrapDegrees(yaw * kToDegrees), WrapDegrees(roll * kToDegrees)};
}

glm::quat Nlerp(const glm::quat& a, const glm::quat& b, float t)
{
    t = Clamp01(t);
    // q and -q are the same rotation; flipping b when it points away takes the shorter way.
    const glm::quat to = glm::dot(a, b) < 0.0f ? -b : b;
    const glm::quat mixed = a * (1.0f - t) + to * t;
    const float len = glm::length(mixed);
    if (!(len > 0.0f))
        return a;
    return mixed / len;
}

glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t)
{
    // glm::slerp takes the short path and falls back to a linear mix for nearly equal inputs.
    return glm::normalize(glm::slerp(a, b, Clamp01(t)));
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up)
{
    const float len = glm::length(forward);
    if (!(len > 0.0f))
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::vec3 f = forward / len;

    // The basis is right-handed in the maths (right = up x forward), which is what makes
    // +Z forward, +Y up, +X right come out with the scene's turning sense.
    glm::vec3 right = glm::cross(up, f);
    const float rightLen = glm::length(right);
    if (!(rightLen > 1e-6f))
    {
        // No usable up: the shortest turn from +Z. Straight back has no unique shortest turn;
        // half a turn about +Y keeps the object upright.
        const float d = glm::dot(kWorldForward, f);
        if (d < -0.999999f)
            return glm::quat(0.0f, 0.0f, 1.0f, 0.0f);
        return glm::normalize(glm::quat(1.0f + d, glm::cross(kWorldForward, f)));
    }
    right /= rightLen;
    const glm::vec3 u = glm::cross(f, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, u, f)));
}

glm::vec3 Rotate(const glm::quat& q, const glm::vec3& v)
{
    return q * v;
}
