// Objects moved in physics steps are drawn at the blend of their last two physics poses, and
// nothing but the drawing ever sees the blend.

#include "platform/SmoothMotion.h"

#include "platform/Engine.h"
#include "platform/Render.h"
#include "support/FrameProbe.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Moves its object one unit along x each physics step.
class StepMover : public ComponentOf<StepMover>
{
public:
    static constexpr const char* kKindName = "StepMover";
    void OnPhysicsStep() override { transform().localPosition.x += 1.0f; }
};

// Where the watched object is drawn, frame by frame.
struct PoseRecorder : FrameProbe
{
    GameObject* watched = nullptr;
    std::vector<glm::vec3> drawnAt;
    PoseRecorder()
    {
        onFrame = [this](World&)
        {
            drawnAt.push_back(watched->transform.Position());
        };
    }
};

// An object moved one unit a physics step, smoothed, and drawn into the recorder.
struct MoverScene
{
    TestWorld tw;
    PoseRecorder recorder;
    GameObject* car = nullptr;
    MoverScene()
    {
        tw.world.renderer = &recorder;
        car = tw.world.CreateObject("Mover");
        car->AddComponent<StepMover>();
        car->AddComponent<SmoothMotion>();
        recorder.watched = car;
    }
    ~MoverScene() { tw.world.renderer = nullptr; }
};

TEST(SmoothMotion, BlendsPositionRotationAndScaleBetweenTwoPoses)
{
    const Pose a{{0, 0, 0}, glm::angleAxis(glm::radians(10.0f), glm::vec3(0, 1, 0)), {1, 1, 1}};
    const Pose b{{2, 4, 0}, glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)), {3, 1, 1}};
    EXPECT_EQ(BlendPose(a, b, 0.0f).position, a.position);
    EXPECT_EQ(BlendPose(a, b, 1.0f).position, b.position);
    const Pose half = BlendPose(a, b, 0.5f);
    EXPECT_NEAR(half.position.x, 1.0f, 1e-6f);
    EXPECT_NEAR(half.position.y, 2.0f, 1e-6f);
    EXPECT_NEAR(half.scale.x, 2.0f, 1e-6f);
    EXPECT_NEAR(glm::degrees(glm::angle(half.rotation)), 20.0f, 1e-3f);
    EXPECT_EQ(BlendPose(a, b, 7.0f).position, b.position) << "never past the newer pose";
}

TEST(SmoothMotion, FramesShorterThanAStepDrawEachFrameFurtherAndTheRealPoseIsKept)
{
    MoverScene scene;
    TestWorld& tw = scene.tw;
    PoseRecorder& recorder = scene.recorder;
    GameObject* car = scene.car;

    const float frame = 1.0f / 144.0f;   // about three frames a physics step
    tw.RunFrames(3, frame);
    recorder.drawnAt.clear();
    for (int i = 0; i < 60; ++i)
    {
        const long stepsBefore = tw.world.time.physicsStepCount;
        tw.RunFrames(1, frame);
        // The game sees the last physics pose, exactly, after the frame is drawn.
        EXPECT_EQ(car->transform.localPosition.x, float(tw.world.time.physicsStepCount));
        EXPECT_LE(recorder.drawnAt.back().x, car->transform.localPosition.x);
        EXPECT_GE(recorder.drawnAt.back().x, car->transform.localPosition.x - 1.0f);
        if (recorder.drawnAt.size() >= 2)
        {
            EXPECT_GT(recorder.drawnAt.back().x, recorder.drawnAt[recorder.drawnAt.size() - 2].x)
                << "frame " << i
                << (tw.world.time.physicsStepCount == stepsBefore ? ", which ran no step" : "");
        }
    }
}

TEST(SmoothMotion, APoseSetOutsideTheStepsIsDrawnWhereItIs)
{
    MoverScene scene;
    TestWorld& tw = scene.tw;
    PoseRecorder& recorder = scene.recorder;
    GameObject* car = scene.car;
    tw.RunFrames(10, 1.0f / 144.0f);
    car->transform.localPosition.x = 500.0f;   // put back on the line between frames
    // A frame with no step: drawn where it was put, not blended from where it was.
    tw.world.time.accumulator = 0.0;
    tw.RunFrames(1, 0.001f);
    EXPECT_EQ(recorder.drawnAt.back().x, 500.0f);
}
}   // namespace
