/*
 * Exercises a pool that makes inactive copies of a template up front and then hands them out in
 * turn instead of creating objects. A test gets a template's key from KeyOf, fills the queue with
 * CreatePool and draws from it with Reuse, while CopiesOf shows the queue in its present order.
 * Running a frame lets the pool hide copies that lie too far behind the main camera. SetUp builds
 * a new scene for each test, with two templates to draw on.
 */
#include "effects/PoolManager.h"

#include "platform/Log.h"
#include "support/TestWorld.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A scene with a main camera at z 0 and a pool; the tile template lives in the template library.
class PoolManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetLogQuiet(true);
        // The last test counts log lines, so lines left by earlier tests must be gone.
        ClearRecentLog();
        tile = Templates().CreateTemplate("Pool Test Tile");
        other = Templates().CreateTemplate("Pool Test Other Tile");
        tw.world.SetBuildList({{"Strip", [this]
                                {
                                    camera = tw.world.CreateObject("Main Camera");
                                    camera->tag = "MainCamera";
                                    camera->AddComponent<Camera>();
                                    pool = tw.world.CreateObject("Pool")->AddComponent<PoolManager>();
                                }}});
        // Loading the scene runs the builder above, which fills in camera and pool; until then
        // both are null.
        tw.world.LoadSceneNow(0);
    }

    TestWorld tw;
    GameObject* tile = nullptr;
    GameObject* other = nullptr;
    GameObject* camera = nullptr;
    PoolManager* pool = nullptr;
};
}   // namespace

TEST_F(PoolManagerTest, KeysAreStablePerObjectDistinctBetweenObjectsAndNeverZero)
{
    const int key = PoolManager::KeyOf(*tile);
    EXPECT_NE(key, 0);
    EXPECT_EQ(PoolManager::KeyOf(*tile), key);
    EXPECT_NE(PoolManager::KeyOf(*other), key);
    EXPECT_NE(PoolManager::KeyOf(*other), 0);
}

TEST_F(PoolManagerTest, TheLastPoolCreatedIsTheInstanceUntilItIsDestroyed)
{
    EXPECT_EQ(PoolManager::Instance, pool);
    auto* second = tw.world.CreateObject("Second Pool")->AddComponent<PoolManager>();
    EXPECT_EQ(PoolManager::Instance, second);
    // The first pool still exists at this point, yet Instance becomes null and does not fall back
    // to it. The frame that follows lets the destruction take effect.
    tw.world.Destroy(&second->gameObject());
    tw.RunFrames(1);
    EXPECT_EQ(PoolManager::Instance, nullptr) << "no stale pointer to a destroyed pool";
}

TEST_F(PoolManagerTest, CreatePoolMakesInactiveCopiesOnceForATemplate)
{
    const size_t before = tw.world.Objects().size();
    pool->CreatePool(*tile, 2);
    const int key = PoolManager::KeyOf(*tile);
    const std::vector<GameObject*> copies = pool->CopiesOf(key);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies[0], copies[1]);
    for (const GameObject* copy : copies)
    {
        EXPECT_FALSE(copy->IsTemplate());
        EXPECT_FALSE(copy->ActiveSelf());
    }
    EXPECT_EQ(tw.world.Objects().size(), before + 2);

    // A second call for the same template keeps the first queue and makes nothing.
    pool->CreatePool(*tile, 5);
    EXPECT_EQ(pool->CopiesOf(key), copies);
    EXPECT_EQ(tw.world.Objects().size(), before + 2);
}

// Reuse takes the copy at the front and puts it at the back, so with two copies the order is 0, 1,
// 0. A copy still in use is handed out again and moved, so a caller must not count on keeping it
// for longer than one round.
TEST_F(PoolManagerTest, ReuseWalksTheQueueAsARingAndPlacesTheCopy)
{
    pool->CreatePool(*tile, 2);
    const int key = PoolManager::KeyOf(*tile);
    const std::vector<GameObject*> copies = pool->CopiesOf(key);
    const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));

    GameObject* first = pool->Reuse(key, {0, 0, 0}, turned);
    GameObject* second = pool->Reuse(key, {0, 0, 50}, glm::quat(1, 0, 0, 0));
    GameObject* third = pool->Reuse(key, {1, 2, 100}, glm::quat(1, 0, 0, 0));

    EXPECT_EQ(first, copies[0]);
    EXPECT_EQ(second, copies[1]);
    EXPECT_EQ(third, copies[0]) << "with two copies the third reuse takes the first copy again";
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_TRUE(second->ActiveSelf());
    EXPECT_EQ(first->transform.Position(), glm::vec3(1, 2, 100))
        << "the first copy ends where the third call put it";
    EXPECT_EQ(second->transform.Position(), glm::vec3(0, 0, 50));
    // The first call turned this copy by 90 degrees, which would give a dot product of about
    // 0.707; a value of 1 shows that the third call replaced the rotation too.
    EXPECT_NEAR(glm::dot(first->transform.Rotation(), glm::quat(1, 0, 0, 0)), 1.0f, 1e-6f);

    // Without a place the copy is only activated, where it stands.
    second->SetActive(false);
    EXPECT_EQ(pool->Reuse(key), second);
    EXPECT_TRUE(second->ActiveSelf());
    EXPECT_EQ(second->transform.Position(), glm::vec3(0, 0, 50));
}

TEST_F(PoolManagerTest, AfterWarmUpReuseCreatesNothingAndHandsOutOnlyThePooledCopies)
{
    pool->CreatePool(*tile, 3);
    pool->CreatePool(*other, 2);
    const int tileKey = PoolManager::KeyOf(*tile);
    const int otherKey = PoolManager::KeyOf(*other);
    const std::vector<GameObject*> tileCopies = pool->CopiesOf(tileKey);
    const std::vector<GameObject*> otherCopies = pool->CopiesOf(otherKey);
    const size_t warm = tw.world.Objects().size();

    // The calls alternate between two keys to show that each queue keeps its own place: at i = 5
    // the tile queue gives copy 5 % 3 = 2 and the other queue copy 5 % 2 = 1.
    for (int i = 0; i < 1000; ++i)
    {
        GameObject* a = pool->Reuse(tileKey, {0, 0, float(i)}, glm::quat(1, 0, 0, 0));
        EXPECT_EQ(a, tileCopies[size_t(i) % 3]);
        GameObject* b = pool->Reuse(otherKey);
        EXPECT_EQ(b, otherCopies[size_t(i) % 2]);
        if (i % 100 == 0)
            tw.RunFrames(1);
    }
    EXPECT_EQ(tw.world.Objects().size(), warm);
}

TEST_F(PoolManagerTest, HidesCopiesMoreThan25UnitsBehindTheCamera)
{
    pool->CreatePool(*tile, 4);
    const int key = PoolManager::KeyOf(*tile);
    // With the camera at z 100 the limit lies at 100 - 25 = 75, so 75 stays and 74.9 is hidden.
    // Only z counts: the camera is also 5 units higher, which puts the copy at 75 about 25.5 away
    // in a straight line, and it is still kept.
    camera->transform.SetPosition({0, 5, 100});
    GameObject* onTheLine = pool->Reuse(key, {0, 0, 75}, glm::quat(1, 0, 0, 0));
    GameObject* past = pool->Reuse(key, {0, 0, 74.9f}, glm::quat(1, 0, 0, 0));
    GameObject* ahead = pool->Reuse(key, {0, 0, 200}, glm::quat(1, 0, 0, 0));
    // Three of the four copies have been handed out and moved to the back, which leaves the unused
    // one at the front.
    GameObject* idle = pool->CopiesOf(key).front();   // never reused: inactive, stays so

    tw.RunFrames(1);
    EXPECT_TRUE(onTheLine->ActiveSelf()) << "exactly 25 behind the camera is kept";
    EXPECT_FALSE(past->ActiveSelf());
    EXPECT_TRUE(ahead->ActiveSelf());
    EXPECT_FALSE(idle->ActiveSelf());

    // Only Reuse brings a hidden copy back, even when the camera moves back past it.
    camera->transform.SetPosition({0, 5, 0});
    tw.RunFrames(1);
    EXPECT_FALSE(past->ActiveSelf());
}

// Covers both ways of having no copies: a template that never got a pool, and one whose pool was
// made with a count of 0. Each call returns null, and the two together log a single line, not one
// per key.
TEST_F(PoolManagerTest, ReuseOfAKeyWithoutCopiesGivesNothingAndSaysSoOnce)
{
    pool->CreatePool(*other, 0);
    EXPECT_EQ(pool->Reuse(PoolManager::KeyOf(*tile), {0, 0, 0}, glm::quat(1, 0, 0, 0)), nullptr);
    EXPECT_EQ(pool->Reuse(PoolManager::KeyOf(*other)), nullptr);
    EXPECT_EQ(CountLinesWith(RecentLogLines(), "PoolManager: no copies"), 1);
}
