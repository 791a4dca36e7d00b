// Transforms: local and world placement through parents (scale included), Euler angles, the
// object's axes, look-at, turning about its own axes, point conversions, re-parenting, and the
// camera's world-to-camera matrix.
//
// Scene frame: +X right, +Y up, +Z forward; +90 degrees about +Y turns +Z to +X, +90 about +X
// turns +Z to -Y (nose down), +90 about +Z turns +X to +Y.
#include "platform/Engine.h"
#include "platform/MathUtil.h"
#include "platform/Render.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
::testing::AssertionResult Near(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f)
{
    if (glm::distance(actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

::testing::AssertionResult SameRotation(const glm::quat& a, const glm::quat& b, float tolerance = 1e-4f)
{
    if (std::abs(std::abs(glm::dot(a, b)) - 1.0f) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ, |dot| = " << std::abs(glm::dot(a, b));
}

glm::quat Yaw(float degrees)
{
    return AngleAxis(degrees, kWorldUp);
}

class TransformTest : public ::testing::Test
{
protected:
    TestWorld tw;
    World& world = tw.world;

    GameObject* Make(const std::string& name, const glm::vec3& position, const glm::quat& rotation,
                     const glm::vec3& scale, GameObject* parent = nullptr)
    {
        GameObject* o = world.CreateObject(name, parent);
        o->transform.localPosition = position;
        o->transform.localRotation = rotation;
        o->transform.localScale = scale;
        return o;
    }
};

TEST_F(TransformTest, WorldPlacementComposesThroughParentsWithScale)
{
    GameObject* root = Make("Root", {10, 0, 0}, Yaw(90), {2, 2, 2});
    GameObject* child = Make("Child", {1, 0, 0}, AngleAxis(90, kWorldRight), {1, 1, 1}, root);
    GameObject* grandchild = Make("Grandchild", {0, 0, 1}, glm::quat(1, 0, 0, 0), {3, 3, 3}, child);

    // (1,0,0) doubled, turned to -Z, moved by the root.
    EXPECT_TRUE(Near(child->transform.Position(), {10, 0, -2}));
    // The grandchild's (0,0,1) is the child's forward, pointing down, doubled by the root.
    EXPECT_TRUE(Near(grandchild->transform.Position(), {10, -2, -2}));
    EXPECT_TRUE(Near(grandchild->transform.LossyScale(), {6, 6, 6}));
    EXPECT_TRUE(SameRotation(child->transform.Rotation(), Yaw(90) * AngleAxis(90, kWorldRight)));
    EXPECT_TRUE(Near(child->transform.Forward(), {0, -1, 0}));
    EXPECT_TRUE(Near(child->transform.Up(), {1, 0, 0}));
    EXPECT_TRUE(Near(child->transform.Right(), {0, 0, -1}));

    // Setting world values writes the matching local ones.
    grandchild->transform.SetPosition({4, 5, 6});
    EXPECT_TRUE(Near(grandchild->transform.Position(), {4, 5, 6}));
    EXPECT_TRUE(Near(grandchild->transform.localPosition, child->transform.InverseTransformPoint({4, 5, 6})));
    grandchild->transform.SetRotation(Yaw(45));
    EXPECT_TRUE(SameRotation(grandchild->transform.Rotation(), Yaw(45)));
    EXPECT_TRUE(SameRotation(child->transform.Rotation() * grandchild->transform.localRotation, Yaw(45)));

    // The matrices agree with the point conversions.
    const glm::vec3 p{0.3f, -1.2f, 2.5f};
    EXPECT_TRUE(Near(glm::vec3(grandchild->transform.LocalToWorldMatrix() * glm::vec4(p, 1)),
                     grandchild->transform.TransformPoint(p)));
    EXPECT_TRUE(Near(glm::vec3(grandchild->transform.WorldToLocalMatrix() * glm::vec4(p, 1)),
                     grandchild->transform.InverseTransformPoint(p)));
}

TEST_F(TransformTest, EulerAnglesInDegreesRoundTrip)
{
    struct Case
    {
        glm::vec3 set;
        glm::vec3 read;   // each in [0, 360)
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{30, 45, 60}, {30, 45, 60}},
        {{-30, 0, 0}, {330, 0, 0}},
        {{0, 370, 0}, {0, 10, 0}},
        {{10, -20, 350}, {10, 340, 350}},
        {{0, 180, 0}, {0, 180, 0}},
        {{100, 0, 0}, {80, 180, 180}},   // past straight down reads as the same turn the other way
        {{90, 30, 0}, {90, 30, 0}},      // straight down: the whole turn reads as yaw
    };
    GameObject* parent = Make("Parent", {0, 0, 0}, Yaw(20) * AngleAxis(15, kWorldForward), {1, 1, 1});
    GameObject* o = Make("O", {0, 0, 0}, glm::quat(1, 0, 0, 0), {1, 1, 1}, parent);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.set.x) + ", " + std::to_string(c.set.y) + ", " + std::to_string(c.set.z));
        o->transform.SetLocalEulerAngles(c.set);
        EXPECT_TRUE(Near(o->transform.LocalEulerAngles(), c.read, 0.05f));
        EXPECT_TRUE(SameRotation(o->transform.localRotation, QuatFromEuler(c.set)));
        o->transform.SetEulerAngles(c.set);
        EXPECT_TRUE(Near(o->transform.EulerAngles(), c.read, 0.05f));
        EXPECT_TRUE(SameRotation(o->transform.Rotation(), QuatFromEuler(c.set)));
    }
    // Applied Z, then X, then Y: a yaw of 90 after a pitch of 90 still points the nose down.
    o->transform.SetEulerAngles({90, 90, 0});
    EXPECT_TRUE(Near(o->transform.Forward(), {0, -1, 0}));
    EXPECT_TRUE(Near(o->transform.Up(), {1, 0, 0}));
}

TEST_F(TransformTest, AxesFollowTheRotation)
{
    struct Case
    {
        glm::vec3 euler;
        glm::vec3 right, up, forward;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 90, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {{90, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{0, 0, 90}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
        {{0, 180, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
    };
    GameObject* o = Make("O", {1, 2, 3}, glm::quat(1, 0, 0, 0), {5, 1, 0.5f});   // scale must not matter
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.euler.x) + ", " + std::to_string(c.euler.y) + ", " + std::to_string(c.euler.z));
        o->transform.SetEulerAngles(c.euler);
        EXPECT_TRUE(Near(o->transform.Right(), c.right));
        EXPECT_TRUE(Near(o->transform.Up(), c.up));
        EXPECT_TRUE(Near(o->transform.Forward(), c.forward));
        EXPECT_TRUE(Near(o->transform.TransformDirection({0, 0, 1}), c.forward));
    }
}

TEST_F(TransformTest, LookAtTurnsTheForwardAxisToTheTargetWithUpKeptUp)
{
    GameObject* o = Make("O", {1, 0, 1}, glm::quat(1, 0, 0, 0), {1, 1, 1});
    o->transform.LookAt({11, 0, 11});
    EXPECT_TRUE(Near(o->transform.Forward(), glm::normalize(glm::vec3(1, 0, 1))));
    EXPECT_TRUE(Near(o->transform.Up(), {0, 1, 0}));
    EXPECT_TRUE(Near(o->transform.EulerAngles(), {0, 45, 0}, 0.01f));

    // Looking down at a point keeps the right axis level.
    o->transform.LookAt({1, -10, 11});
    EXPECT_TRUE(Near(o->transform.Forward(), glm::normalize(glm::vec3(0, -10, 10))));
    EXPECT_NEAR(o->transform.Right().y, 0.0f, 1e-5f);
    EXPECT_GT(o->transform.Up().y, 0.0f);

    // Under a turned, scaled parent the world forward still points at the target.
    GameObject* parent = Make("Parent", {-5, 3, 0}, Yaw(70) * AngleAxis(20, kWorldRight), {2, 2, 2});
    GameObject* child = Make("Child", {1, 1, 1}, glm::quat(1, 0, 0, 0), {1, 1, 1}, parent);
    const glm::vec3 target{4, -2, 8};
    child->transform.LookAt(target);
    EXPECT_TRUE(Near(child->transform.Forward(), glm::normalize(target - child->transform.Position())));
    EXPECT_NEAR(child->transform.Right().y, 0.0f, 1e-5f);

    // Straight up (parallel to the up hint) and at its own position: no NaN.
    o->transform.LookAt(o->transform.Position() + glm::vec3(0, 5, 0));
    EXPECT_TRUE(Near(o->transform.Forward(), {0, 1, 0}));
    const glm::quat before = o->transform.Rotation();
    o->transform.LookAt(o->transform.Position());
    EXPECT_TRUE(SameRotation(o->transform.Rotation(), before));
}

TEST_F(TransformTest, RotateTurnsAboutTheObjectsOwnAxes)
{
    // Yawed to face +X; pitching about its own right axis points the nose down, not sideways.
    GameObject* o = Make("O", {3, 0, 0}, Yaw(90), {1, 1, 1});
    o->transform.Rotate(glm::vec3(1, 0, 0), 90.0f);
    EXPECT_TRUE(Near(o->transform.Forward(), {0, -1, 0}));
    EXPECT_TRUE(Near(o->transform.Up(), {1, 0, 0}));
    EXPECT_TRUE(Near(o->transform.Position(), {3, 0, 0}));

    // Rolled onto its side, a yaw by Euler angles turns about its own up, which points -X.
    GameObject* rolled = Make("Rolled", {0, 0, 0}, AngleAxis(90, kWorldForward), {1, 1, 1});
    rolled->transform.Rotate(glm::vec3(0, 90, 0));
    EXPECT_TRUE(Near(rolled->transform.Forward(), {0, 1, 0}));

    // Small steps add up: 36 turns of 10 degrees make a full turn.
    GameObject* wheel = Make("Wheel", {0, 0, 0}, Yaw(30), {1, 1, 1});
    for (int i = 0; i < 36; ++i)
        wheel->transform.Rotate(glm::vec3(1, 0, 0), 10.0f);
    EXPECT_TRUE(SameRotation(wheel->transform.localRotation, Yaw(30), 1e-4f));
    wheel->transform.Rotate(glm::vec3(0, 0, 0), 45.0f);   // no axis, no turn
    EXPECT_TRUE(SameRotation(wheel->transform.localRotation, Yaw(30), 1e-4f));
}

TEST_F(TransformTest, PointConversionsIncludeScale)
{
    GameObject* o = Make("O", {1, 2, 3}, Yaw(90), {2, 3, 4});
    EXPECT_TRUE(Near(o->transform.TransformPoint({1, 1, 1}), {5, 5, 1}));
    EXPECT_TRUE(Near(o->transform.InverseTransformPoint({5, 5, 1}), {1, 1, 1}));
    EXPECT_TRUE(Near(o->transform.TransformPoint({0, 0, 0}), {1, 2, 3}));
    EXPECT_TRUE(Near(o->transform.TransformDirection({0, 0, 1}), {1, 0, 0}));   // directions ignore scale

    GameObject* parent = Make("Parent", {-4, 0, 2}, AngleAxis(30, kWorldRight), {0.5f, 0.5f, 0.5f});
    GameObject* child = Make("Child", {1, 2, 3}, Yaw(-40), {2, 1, 3}, parent);
    for (const glm::vec3& p : {glm::vec3(0, 0, 0), glm::vec3(1, -2, 3), glm::vec3(-7, 0.25f, 12)})
    {
        EXPECT_TRUE(Near(child->transform.InverseTransformPoint(child->transform.TransformPoint(p)), p));
        // Scale first, then turn, then move, then the parent does the same.
        const Transform& c = child->transform;
        EXPECT_TRUE(Near(c.TransformPoint(p),
                         parent->transform.TransformPoint(c.localPosition + c.localRotation * (c.localScale * p))));
    }
}

TEST_F(TransformTest, SetParentKeepsTheWorldPlacementUnlessAskedNotTo)
{
    GameObject* parent = Make("Parent", {10, 0, 0}, Yaw(90), {2, 2, 2});
    GameObject* o = Make("O", {3, 4, 5}, Yaw(30), {1, 2, 1});
    const glm::vec3 worldPos = o->transform.Position();
    const glm::quat worldRot = o->transform.Rotation();

    o->SetParent(parent);
    EXPECT_EQ(o->Parent(), parent);
    ASSERT_EQ(parent->Children().size(), 1u);
    EXPECT_TRUE(Near(o->transform.Position(), worldPos));
    EXPECT_TRUE(SameRotation(o->transform.Rotation(), worldRot));
    EXPECT_TRUE(Near(o->transform.LossyScale(), {1, 2, 1}));
    EXPECT_TRUE(Near(o->transform.localPosition, parent->transform.InverseTransformPoint(worldPos)));
    EXPECT_TRUE(Near(o->transform.localScale, {0.5f, 1, 0.5f}));

    // Back to the root: the local values are the world ones again.
    o->SetParent(nullptr);
    EXPECT_TRUE(parent->Children().empty());
    EXPECT_TRUE(Near(o->transform.localPosition, {3, 4, 5}));
    EXPECT_TRUE(SameRotation(o->transform.localRotation, Yaw(30)));
    EXPECT_TRUE(Near(o->transform.localScale, {1, 2, 1}));

    // Keeping the local placement moves it with the parent.
    o->SetParent(parent, false);
    EXPECT_TRUE(Near(o->transform.localPosition, {3, 4, 5}));
    EXPECT_TRUE(Near(o->transform.Position(), parent->transform.TransformPoint({3, 4, 5})));

    // A parent cannot become its own descendant's child.
    parent->SetParent(o);
    EXPECT_EQ(parent->Parent(), nullptr);
    EXPECT_EQ(o->Parent(), parent);
    o->SetParent(o);
    EXPECT_EQ(o->Parent(), parent);
}

TEST_F(TransformTest, CameraSpacePutsPointsInFrontAtNegativeZ)
{
    GameObject* rig = Make("Rig", {5, 0, 0}, Yaw(-20), {3, 3, 3});   // the rig's scale must not stretch distances
    GameObject* camObject = Make("Camera", {0, 1, -10}, glm::quat(1, 0, 0, 0), {1, 1, 1}, rig);
    camObject->transform.SetEulerAngles({10, 30, 0});
    Camera* cam = camObject->AddComponent<Camera>();
    const Transform& t = camObject->transform;
    const glm::mat4 view = cam->WorldToCameraMatrix();
    auto toCamera = [&view](const glm::vec3& p) { return glm::vec3(view * glm::vec4(p, 1)); };

    const glm::vec3 eye = t.Position();
    EXPECT_TRUE(Near(toCamera(eye), {0, 0, 0}));
    EXPECT_TRUE(Near(toCamera(eye + t.Forward() * 5.0f), {0, 0, -5}));
    EXPECT_TRUE(Near(toCamera(eye + t.Forward() * 5.0f + t.Right() * 2.0f + t.Up() * 3.0f), {2, 3, -5}));
    EXPECT_GT(toCamera(eye - t.Forward() * 5.0f).z, 0.0f);   // behind

    // A point in front projects inside the view, one behind does not.
    const glm::vec4 clip = cam->ProjectionMatrix() * view * glm::vec4(eye + t.Forward() * 5.0f + t.Right() * 0.5f, 1);
    ASSERT_GT(clip.w, 0.0f);
    EXPECT_GT(clip.x / clip.w, 0.0f);
    EXPECT_LT(clip.x / clip.w, 1.0f);
    EXPECT_NEAR(clip.y / clip.w, 0.0f, 1e-5f);
    EXPECT_LT((cam->ProjectionMatrix() * view * glm::vec4(eye - t.Forward() * 5.0f, 1)).w, 0.0f);
}
}
