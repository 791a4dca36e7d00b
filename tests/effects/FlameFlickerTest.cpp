// The nitro flame licks: while it shows, each frame draws it a new length within its bounds, from
// a fixed near end at the pipe, the same lengths on every run, and none while the game is paused.
#include "effects/FlameFlicker.h"

#include "car/CarController.h"
#include "platform/Render.h"
#include "support/PackagedContent.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace
{
struct Reach
{
    float nearZ = -1e9f, farZ = 1e9f;
};

// How far the flame's mesh reaches along Z in its parent's frame, as the object now stands.
Reach ReachOf(const GameObject& flame)
{
    const glm::mat4 local = flame.transform.LocalMatrix();
    Reach r;
    for (const Mesh::Vertex& v : flame.GetComponent<MeshRenderer>()->mesh->vertices)
    {
        const float z = (local * glm::vec4(v.position, 1.0f)).z;
        r.nearZ = std::max(r.nearZ, z);
        r.farZ = std::min(r.farZ, z);
    }
    return r;
}

class FlameFlickerTest : public PackagedContent
{
protected:
    void SetUp() override
    {
        PackagedContent::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(catalogue->opponentCarsList.empty());
        const GameObject& original = catalogue->opponentCarsList.front().carController->gameObject();
        tw.world.SetBuildList({{"Strip", [this, &original]
                                {
                                    car = tw.world.Instantiate(original)->GetComponent<CarController>();
                                }}});
        tw.world.LoadSceneNow(0);
        ASSERT_NE(car, nullptr);
        flame = car->nitroExhaustEffect;
        ASSERT_NE(flame, nullptr);
        ASSERT_NE(flame->GetComponent<FlameFlicker>(), nullptr) << "the car's flame carries the flicker";
        rest = ReachOf(*flame);
    }

    // The flame's length in each of n frames while it shows.
    std::vector<float> Lengths(int n)
    {
        flame->SetActive(true);
        std::vector<float> lengths;
        for (int i = 0; i < n; ++i)
        {
            tw.RunFrames(1);
            const Reach r = ReachOf(*flame);
            EXPECT_NEAR(r.nearZ, rest.nearZ, 1e-4f) << "the end at the pipe stays put";
            lengths.push_back(r.nearZ - r.farZ);
        }
        return lengths;
    }

    TestWorld tw;
    CarController* car = nullptr;
    GameObject* flame = nullptr;
    Reach rest;
};

TEST_F(FlameFlickerTest, EachFrameDrawsANewLengthWithinItsBoundsFromAFixedNearEnd)
{
    const FlameFlicker& flicker = *flame->GetComponent<FlameFlicker>();
    const float modelled = rest.nearZ - rest.farZ;
    const std::vector<float> lengths = Lengths(60);
    std::set<int> distinct;
    for (float length : lengths)
    {
        EXPECT_GE(length, modelled * flicker.shortest - 1e-4f);
        EXPECT_LE(length, modelled * flicker.longest + 1e-4f);
        distinct.insert(int(length * 1000.0f));
    }
    EXPECT_GT(distinct.size(), 10u) << "it licks, it does not sit still";
}

TEST_F(FlameFlickerTest, TheSameCarLicksTheSameWayOnEveryRunAndHoldsStillWhenPaused)
{
    const std::vector<float> first = Lengths(20);

    // A second copy of the same car, in a fresh scene, draws the same lengths.
    tw.world.LoadSceneNow(0);
    ASSERT_NE(car, nullptr);
    flame = car->nitroExhaustEffect;
    EXPECT_EQ(Lengths(20), first);

    tw.world.time.timeScale = 0.0f;
    const float held = ReachOf(*flame).farZ;
    tw.RunFrames(5);
    EXPECT_EQ(ReachOf(*flame).farZ, held) << "a paused game's flame holds still";
}
}   // namespace
