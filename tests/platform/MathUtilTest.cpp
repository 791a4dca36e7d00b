/*
 * Checks the scalar, angle and rotation helpers against values worked out by hand and against
 * identities such as reading angles back from a rotation. Angles are in degrees, and an Euler
 * triple holds the turns about X, Y and Z, read back in the range from 0 up to but not including
 * 360. The world is left-handed with X right, Y up and Z forward. Rotations are compared by what
 * they do to the axes through SameRotation, since different quaternions or angles can describe the
 * same one. Near compares vectors, and Str puts them into failure messages.
 */
#include "platform/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace
{
std::string Str(const glm::vec3& v)
{
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

::testing::AssertionResult Near(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f)
{
    // The tolerance is for the distance between the two points, not for each component. A NaN
    // makes the comparison false and so counts as a failure.
    if (glm::length(actual - expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Str(actual) << " is not " << Str(expected);
}

// Two quaternions are the same rotation when they turn every axis alike (q and -q included).
::testing::AssertionResult SameRotation(const glm::quat& a, const glm::quat& b, float tolerance = 1e-4f)
{
    // A rotation is fixed by where it sends the three axes, so agreeing on these means agreeing on
    // all directions.
    for (const glm::vec3& axis : {kWorldRight, kWorldUp, kWorldForward})
    {
        const glm::vec3 ra = Rotate(a, axis);
        const glm::vec3 rb = Rotate(b, axis);
        if (glm::length(ra - rb) > tolerance)
            return ::testing::AssertionFailure()
                   << "axis " << Str(axis) << " goes to " << Str(ra) << " and " << Str(rb);
    }
    return ::testing::AssertionSuccess();
}

// 360 itself is out of range, since it has to be read as 0; NaN fails both comparisons.
bool InDegreeRange(float a)
{
    return a >= 0.0f && a < 360.0f;
}
}   // namespace

TEST(MathUtilScalar, ClampKeepsValuesInsideTheBounds)
{
    struct Case
    {
        float v, lo, hi, expected;
    };
    // Both bounds belong to the range, and the two cases between -4 and -3 show that it need not
    // contain zero.
    for (Case c : {Case{5, 0, 10, 5}, Case{-1, 0, 10, 0}, Case{11, 0, 10, 10}, Case{0, 0, 10, 0},
                   Case{10, 0, 10, 10}, Case{-3.5f, -4, -3, -3.5f}, Case{-5, -4, -3, -4}})
        EXPECT_EQ(Clamp(c.v, c.lo, c.hi), c.expected) << c.v << " in [" << c.lo << ", " << c.hi << "]";

    EXPECT_EQ(Clamp(7, 1, 5), 5);
    EXPECT_EQ(Clamp(-7, 1, 5), 1);
    EXPECT_EQ(Clamp(3, 1, 5), 3);
    EXPECT_EQ(Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(Clamp01(0.25f), 0.25f);
}

TEST(MathUtilScalar, LerpClampsTheFactor)
{
    struct Case
    {
        float a, b, t, expected;
    };
    // The ends may run downwards: from 10 to 0 by 0.25 is 7.5. Factors of -1 and 2 stop at the
    // first and the second end instead of going past them.
    for (Case c : {Case{0, 10, 0.5f, 5}, Case{0, 10, -1, 0}, Case{0, 10, 2, 10}, Case{10, 0, 0.25f, 7.5f},
                   Case{-4, 4, 0.75f, 2}, Case{3, 3, 0.5f, 3}})
        EXPECT_FLOAT_EQ(Lerp(c.a, c.b, c.t), c.expected) << c.a << " to " << c.b << " by " << c.t;

    EXPECT_TRUE(Near(Lerp(glm::vec3(0, 0, 0), glm::vec3(2, 4, -8), 0.5f), glm::vec3(1, 2, -4)));
    EXPECT_TRUE(Near(Lerp(glm::vec3(0, 0, 0), glm::vec3(2, 4, -8), 3.0f), glm::vec3(2, 4, -8)));
    // The start is not the origin here, so a result held at the first end cannot be confused with
    // a zero vector.
    EXPECT_TRUE(Near(Lerp(glm::vec3(1, 1, 1), glm::vec3(2, 4, -8), -3.0f), glm::vec3(1, 1, 1)));
}

TEST(MathUtilScalar, InverseLerpIsClampedAndZeroForAnEmptyRange)
{
    struct Case
    {
        float a, b, v, expected;
    };
    // The result is (v - a) / (b - a), which also works for falling ranges: 2.5 between 10 and 0
    // is -7.5 / -10 = 0.75. With both ends at 4 the divisor is zero, and the answer has to be 0
    // whatever the value.
    for (Case c : {Case{0, 10, 5, 0.5f}, Case{0, 10, -5, 0}, Case{0, 10, 15, 1}, Case{10, 0, 2.5f, 0.75f},
                   Case{-10, -20, -12, 0.2f}, Case{4, 4, 4, 0}, Case{4, 4, 100, 0}, Case{4, 4, -100, 0}})
    {
        const float r = InverseLerp(c.a, c.b, c.v);
        EXPECT_FALSE(std::isnan(r));
        EXPECT_FLOAT_EQ(r, c.expected) << c.v << " between " << c.a << " and " << c.b;
    }
}

TEST(MathUtilAngle, RepeatWrapsIntoTheHalfOpenRange)
{
    struct Case
    {
        float t, length, expected;
    };
    // Whole lengths are taken off or added until the value fits: 5.5 over 2 is 5.5 - 4 = 1.5, and
    // -0.5 over 2 is 1.5 as well. A length of zero or less has no range to wrap into and gives 0.
    for (Case c : {Case{370, 360, 10}, Case{-10, 360, 350}, Case{720, 360, 0}, Case{360, 360, 0},
                   Case{5.5f, 2, 1.5f}, Case{-0.5f, 2, 1.5f}, Case{3, 0, 0}, Case{3, -2, 0}})
        EXPECT_FLOAT_EQ(Repeat(c.t, c.length), c.expected) << c.t << " over " << c.length;

    // Rounding must not return the length itself for a value a hair below zero.
    for (float t : {-1e-6f, -1e-9f, -1e-30f})
    {
        // Floats near 360 are about 0.00003 apart, so 360 - 0.000001 rounds to 360 itself, which
        // is outside the range.
        const float r = Repeat(t, 360.0f);
        EXPECT_GE(r, 0.0f) << t;
        EXPECT_LT(r, 360.0f) << t;
    }
}

TEST(MathUtilAngle, DeltaAngleIsTheShortestSignedTurn)
{
    struct Case
    {
        float current, target, expected;
    };
    // Results lie above -180 and up to 180. A half turn could go either way and comes out as +180,
    // from 0 to -180 too, while 181 is shorter backwards, as -179. Angles of several turns are
    // reduced first: -190 to 190 is 380, so 20.
    for (Case c :
         {Case{0, 90, 90}, Case{0, 270, -90}, Case{350, 10, 20}, Case{10, 350, -20}, Case{0, 180, 180},
          Case{180, 0, 180}, Case{0, -180, 180}, Case{720, 0, 0}, Case{0, 540, 180}, Case{-190, 190, 20},
          Case{45, 45, 0}, Case{0, 181, -179}, Case{0, 179, 179}})
        EXPECT_FLOAT_EQ(DeltaAngle(c.current, c.target), c.expected) << c.current << " to " << c.target;
}

TEST(MathUtilAngle, LerpAngleTakesTheShorterArcWithoutWrapping)
{
    struct Case
    {
        float a, b, t, expected;
    };
    // The start plus a part of the shortest turn, left as it falls: 350 to 10 is a turn of 20, and
    // half of it gives 360 rather than 0. The factor is clamped, so 2 ends at the target.
    for (Case c :
         {Case{350, 10, 0.5f, 360}, Case{10, 350, 0.5f, 0}, Case{0, 270, 0.5f, -45}, Case{0, 90, 2, 90},
          Case{0, 90, -1, 0}, Case{-170, 170, 0.5f, -180}, Case{20, 40, 0.25f, 25}})
        EXPECT_FLOAT_EQ(LerpAngle(c.a, c.b, c.t), c.expected) << c.a << " to " << c.b << " by " << c.t;
}

TEST(MathUtilRotation, EulerAnglesFollowTheSceneConvention)
{
    // A positive turn about +Y turns forward to the right; about +X it lowers the nose; about
    // +Z it turns right towards up.
    EXPECT_TRUE(Near(Rotate(QuatFromEuler({0, 90, 0}), kWorldForward), kWorldRight));
    EXPECT_TRUE(Near(Rotate(QuatFromEuler({90, 0, 0}), kWorldForward), -kWorldUp));
    EXPECT_TRUE(Near(Rotate(QuatFromEuler({0, 0, 90}), kWorldRight), kWorldUp));
    EXPECT_TRUE(Near(Rotate(QuatFromEuler({0, 0, 0}), kWorldForward), kWorldForward));

    // Order Z, then X, then Y. Pitching first sends forward down, which the yaw then keeps;
    // yawing first would leave it pointing right.
    EXPECT_TRUE(Near(Rotate(QuatFromEuler({90, 90, 0}), kWorldForward), -kWorldUp));
    // Rolling first sends right up, which the pitch then turns forward.
    EXPECT_TRUE(Near(Rotate(QuatFromEuler({90, 0, 90}), kWorldRight), kWorldForward));
}

TEST(MathUtilRotation, EulerRoundTripsOrdinaryAngles)
{
    struct Case
    {
        glm::vec3 in, expected;
    };
    // Pitch stays within 90 degrees of level in these cases, where a rotation has one triple once
    // the angles are wrapped: -30 reads back as 330, and 735 as 15. The cases at 89.9 and 270.5
    // come close to the lock without reaching it.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{45, 300, 170}, {45, 300, 170}},
        {{350, 10, 359}, {350, 10, 359}},
        {{-30, -45, -60}, {330, 315, 300}},
        {{0, 359.5f, 0}, {0, 359.5f, 0}},
        {{0, 720 + 15, 0}, {0, 15, 0}},
        {{89, 45, 10}, {89, 45, 10}},
        {{89.9f, 200, 100}, {89.9f, 200, 100}},
        {{271, 5, 355}, {271, 5, 355}},
        {{270.5f, 123, 321}, {270.5f, 123, 321}},
        {{0, 180, 0}, {0, 180, 0}},
        {{0, 0, 180}, {0, 0, 180}},
    };
    for (const Case& c : cases)
    {
        const glm::vec3 back = EulerFromQuat(QuatFromEuler(c.in));
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_TRUE(InDegreeRange(back[i])) << Str(c.in) << " read back as " << Str(back);
            // Measured round the circle, so 359.999 read back for 0 is off by 0.001 and not by
            // almost a full turn.
            EXPECT_NEAR(DeltaAngle(back[i], c.expected[i]), 0.0f, 0.01f)
                << Str(c.in) << " read back as " << Str(back);
        }
    }
}

TEST(MathUtilRotation, EulerReadBackNearGimbalLockIsTheSameRotation)
{
    // At pitch +-90 yaw and roll turn about the same axis, so only the rotation is unique, not
    // the angles; beyond 90 the same rotation is read with pitch folded back.
    const glm::vec3 cases[] = {{90, 0, 0},      {90, 30, 0},    {90, 0, 30},      {90, 40, 70},
                               {-90, 40, 70},   {270, 10, 300}, {89.99f, 20, 50}, {90.01f, 20, 50},
                               {89.999f, 5, 5}, {120, 30, 40},  {180, 0, 0},      {180, 90, 90},
                               {200, 300, 10}};
    // A pitch beyond 90 has a second reading with the pitch folded and the other two turned by
    // 180: {120, 30, 40} is the same rotation as {60, 210, 220}. Comparing angles would reject
    // that reading, so the rotation is rebuilt and compared.
    for (const glm::vec3& in : cases)
    {
        const glm::quat q = QuatFromEuler(in);
        const glm::vec3 back = EulerFromQuat(q);
        EXPECT_TRUE(InDegreeRange(back.x) && InDegreeRange(back.y) && InDegreeRange(back.z))
            << Str(in) << " read back as " << Str(back);
        EXPECT_TRUE(SameRotation(QuatFromEuler(back), q, 1e-3f)) << Str(in) << " read back as " << Str(back);
    }
    // Exactly at the lock the pitch itself is still read exactly.
    EXPECT_NEAR(EulerFromQuat(QuatFromEuler({90, 40, 70})).x, 90.0f, 1e-3f);
    // -90 and 270 are the same pitch, and the read-back range has no negative angles.
    EXPECT_NEAR(EulerFromQuat(QuatFromEuler({-90, 40, 70})).x, 270.0f, 1e-3f);
}

TEST(MathUtilRotation, EulerReadBackCoversEveryOrientation)
{
    // A sweep over the sphere of orientations, each read from q and from -q.
    for (float x = -180; x <= 180; x += 30)
        for (float y = -180; y <= 180; y += 45)
            for (float z = -180; z <= 180; z += 60)
            {
                // 13 pitches, 9 yaws and 7 rolls make 819 orientations, with pitches of -90 and 90
                // among them, so the lock is covered for many yaws and rolls. ASSERT stops at the
                // first miss rather than printing hundreds.
                const glm::quat q = QuatFromEuler({x, y, z});
                for (const glm::quat& form : {q, -q})
                {
                    const glm::vec3 back = EulerFromQuat(form);
                    ASSERT_TRUE(InDegreeRange(back.x) && InDegreeRange(back.y) && InDegreeRange(back.z))
                        << Str({x, y, z}) << " read back as " << Str(back);
                    ASSERT_TRUE(SameRotation(QuatFromEuler(back), q, 1e-3f))
                        << Str({x, y, z}) << " read back as " << Str(back);
                }
            }
}

TEST(MathUtilRotation, EulerReadBackToleratesAQuaternionThatIsNotUnit)
{
    // Scaling a quaternion leaves its direction alone, so twice or half of it stands for the same
    // rotation. The read-back must not take the raw components for sines and cosines.
    const glm::quat q = QuatFromEuler({10, 20, 30});
    EXPECT_TRUE(Near(EulerFromQuat(q * 2.0f), glm::vec3(10, 20, 30), 1e-3f));
    EXPECT_TRUE(Near(EulerFromQuat(q * 0.5f), glm::vec3(10, 20, 30), 1e-3f));
}

TEST(MathUtilRotation, AngleAxisAcceptsAnyAxisLength)
{
    EXPECT_TRUE(Near(Rotate(AngleAxis(90, kWorldUp), kWorldForward), kWorldRight));
    EXPECT_TRUE(SameRotation(AngleAxis(90, glm::vec3(0, 5, 0)), AngleAxis(90, kWorldUp)));
    EXPECT_TRUE(SameRotation(AngleAxis(-90, kWorldUp), AngleAxis(90, -kWorldUp)));
    // An axis of zero length cannot be normalised; the answer is no turn at all instead of NaN.
    EXPECT_TRUE(SameRotation(AngleAxis(45, glm::vec3(0)), glm::quat(1, 0, 0, 0)));
}

TEST(MathUtilRotation, NlerpAndSlerpClampAndTakeTheShorterWay)
{
    // glm takes w first, so this is the identity.
    const glm::quat a(1, 0, 0, 0);
    const glm::quat b = AngleAxis(90, kWorldUp);
    const glm::vec3 halfway = glm::normalize(glm::vec3(1, 0, 1));
    // Both functions agree at the two ends and, by symmetry, in the middle, so they share these
    // checks. Elsewhere Nlerp runs at an uneven rate, which is why the constant rate is checked
    // for Slerp alone.
    for (auto interpolate : {&Nlerp, &Slerp})
    {
        EXPECT_TRUE(SameRotation(interpolate(a, b, -1.0f), a));
        EXPECT_TRUE(SameRotation(interpolate(a, b, 2.0f), b));
        EXPECT_TRUE(Near(Rotate(interpolate(a, b, 0.5f), kWorldForward), halfway));
        // -b is the same rotation as b; the long way round would end up pointing back-left.
        EXPECT_TRUE(Near(Rotate(interpolate(a, -b, 0.5f), kWorldForward), halfway));
        // A plain blend of two unit quaternions is shorter than one, so Nlerp has to normalise its
        // result.
        EXPECT_NEAR(glm::length(interpolate(a, b, 0.3f)), 1.0f, 1e-5f);
    }
    // Slerp turns at a constant rate: a quarter of the way through 120 degrees is 30.
    EXPECT_TRUE(SameRotation(Slerp(a, AngleAxis(120, kWorldUp), 0.25f), AngleAxis(30, kWorldUp)));
}

TEST(MathUtilRotation, LookRotationTurnsForwardAndKeepsUp)
{
    struct Case
    {
        glm::vec3 forward, up;
    };
    // Several forwards are not of unit length, and some are not at right angles to the up they are
    // paired with. The last case asks for an upside-down object.
    const Case cases[] = {
        {{0, 0, 1}, kWorldUp},   {{1, 0, 0}, kWorldUp},  {{0, 0, -1}, kWorldUp}, {{1, 1, 0}, kWorldUp},
        {{-3, -2, 5}, kWorldUp}, {{0, 0, 1}, {1, 0, 0}}, {{0, 0, 4}, {1, 1, 0}}, {{2, 0, 1}, {0, -1, 0}},
    };
    for (const Case& c : cases)
    {
        const glm::quat q = LookRotation(c.forward, c.up);
        const glm::vec3 f = glm::normalize(c.forward);
        const glm::vec3 up = Rotate(q, kWorldUp);
        EXPECT_TRUE(Near(Rotate(q, kWorldForward), f)) << Str(c.forward);
        // The object's up lies in the plane of forward and the wanted up, on the wanted side.
        EXPECT_NEAR(glm::dot(up, glm::cross(c.up, f)), 0.0f, 1e-4f) << Str(c.forward);
        EXPECT_GT(glm::dot(up, c.up), 0.0f) << Str(c.forward);
        // Right is up x forward, as for the world axes.
        EXPECT_TRUE(Near(Rotate(q, kWorldRight), glm::cross(up, f))) << Str(c.forward);
    }
    // With no up given, the object stays upright: turning to the right is then a pure yaw of 90.
    EXPECT_TRUE(SameRotation(LookRotation(kWorldRight), AngleAxis(90, kWorldUp)));
    EXPECT_TRUE(SameRotation(LookRotation(-kWorldForward), AngleAxis(180, kWorldUp)));
    EXPECT_TRUE(SameRotation(LookRotation(kWorldForward), glm::quat(1, 0, 0, 0)));
}

TEST(MathUtilRotation, LookRotationRebuildsAnyEulerRotation)
{
    // Forward and up together settle a rotation, since right follows from them, so rebuilding from
    // those two must also bring back the roll.
    for (const glm::vec3& e : {glm::vec3(10, 20, 30), glm::vec3(-40, 135, 80), glm::vec3(60, 250, -170)})
    {
        const glm::quat q = QuatFromEuler(e);
        EXPECT_TRUE(SameRotation(LookRotation(Rotate(q, kWorldForward), Rotate(q, kWorldUp)), q)) << Str(e);
    }
}

TEST(MathUtilRotation, LookRotationDegenerateInputs)
{
    // A zero forward points nowhere, so the identity is returned.
    EXPECT_TRUE(SameRotation(LookRotation(glm::vec3(0)), glm::quat(1, 0, 0, 0)));
    // Forward along up: no roll is defined, but forward must still be reached without NaN.
    for (const glm::vec3& f : {glm::vec3(0, 1, 0), glm::vec3(0, -5, 0)})
    {
        const glm::quat q = LookRotation(f);
        EXPECT_FALSE(std::isnan(q.w) || std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z)) << Str(f);
        EXPECT_TRUE(Near(Rotate(q, kWorldForward), glm::normalize(f))) << Str(f);
    }
    // Straight back along the given up.
    const glm::quat back = LookRotation(-kWorldForward, kWorldForward);
    // Forward and up are parallel again, but along Z, so the way out cannot count on up being the
    // world's up.
    EXPECT_TRUE(Near(Rotate(back, kWorldForward), -kWorldForward));
}
