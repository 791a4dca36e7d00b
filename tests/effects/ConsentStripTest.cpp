// The consent scene built from the game's own files and run headless. The scrolling strip behind
// the dialog: tiles from the pool always lie under and ahead of the camera, the camera rides the
// runner down the strip, and holding the pointer makes it go faster and widens the view. The
// dialog's privacy button and the statement it lays over the dialog.
#include "app/GameContent.h"
#include "app/Scenes.h"
#include "effects/PoolManager.h"
#include "effects/Runner.h"
#include "platform/Audio.h"
#include "platform/Content.h"
#include "platform/UI.h"
#include "services/PrivacyStatement.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace
{
// One run of the consent scene in its own headless world.
struct StripRun
{
    TestWorld tw;
    Runner* runner = nullptr;
    PoolManager* pool = nullptr;
    Camera* camera = nullptr;

    // Builds the consent scene; `answered` as for a player who gave an answer on an earlier run
    // (no dialog, and the menu follows after the loading delay).
    void Open(bool answered)
    {
        ContentErrors errors;
        ASSERT_TRUE(LoadGameContent(errors)) << FormatContentErrors(errors);
        if (answered)
            tw.store.SetInt("npa", 1);
        tw.InstallUI();
        tw.world.SetBuildList(BuildList());
        tw.world.LoadSceneNow(0);
        tw.RunFrames(1);
        runner = tw.world.FindObjectOfType<Runner>();
        pool = PoolManager::Instance;
        ASSERT_NE(runner, nullptr) << "the consent scene has a runner";
        ASSERT_NE(pool, nullptr);
        ASSERT_TRUE(IsLive(runner->cam));
        camera = runner->cam;
    }

    // Every pooled tile that is shown now.
    std::vector<GameObject*> ShownTiles() const
    {
        std::vector<GameObject*> shown;
        for (const GameObject* tile : runner->Tiles)
            for (GameObject* copy : pool->CopiesOf(PoolManager::KeyOf(*tile)))
                if (copy->ActiveInHierarchy())
                    shown.push_back(copy);
        return shown;
    }

    // Whether shown tiles cover the strip from the camera to `ahead` units in front of it (a tile
    // reaches 25 units either side of its centre).
    bool StripCovers(float ahead) const
    {
        std::vector<float> centres;
        for (const GameObject* tile : ShownTiles())
            centres.push_back(tile->transform.Position().z);
        std::sort(centres.begin(), centres.end());
        const float from = camera->transform().Position().z;
        float covered = from;
        for (float z : centres)
            if (z - 25.0f <= covered + 1e-3f)
                covered = std::max(covered, z + 25.0f);
        return covered >= from + ahead;
    }

    float CameraZ() const { return camera->transform().Position().z; }

    // Frames with the pointer held or not; returns how far the camera went.
    float Ride(int frames, bool held)
    {
        tw.input.SetPointer({20, 20}, held);   // a corner with nothing to click
        const float start = CameraZ();
        for (int i = 0; i < frames; ++i)
        {
            tw.RunFrames(1);
            EXPECT_TRUE(StripCovers(50.0f))
                << "at z " << CameraZ() << ": the strip has a gap under or ahead of the camera";
        }
        return CameraZ() - start;
    }
};
}   // namespace

TEST(ConsentStrip, StreamsEndlesslyBehindTheDialog)
{
    StripRun run;
    run.Open(false);
    if (::testing::Test::HasFatalFailure())
        return;
    const Runner* runner = run.runner;
    const Camera* camera = run.camera;
    ASSERT_GE(runner->Tiles.size(), 2u);
    std::set<int> keys;
    for (const GameObject* tile : runner->Tiles)
        keys.insert(PoolManager::KeyOf(*tile));
    EXPECT_GE(keys.size(), 2u) << "at least two different tiles, so that none repeats twice in a row";
    EXPECT_EQ(camera->gameObject().tag, "MainCamera");
    EXPECT_EQ(camera->gameObject().Parent(), &runner->gameObject()) << "the camera rides the runner";
    AudioSource* hum = runner->gameObject().GetComponent<AudioSource>();
    ASSERT_NE(hum, nullptr);
    EXPECT_EQ(runner->aud, hum);

    // The dialog holds game time still, so the runner keeps the pace it had (its step is per
    // frame): ten seconds of frames carry the camera far down the strip, second after second alike.
    ASSERT_EQ(run.tw.world.time.timeScale, 0.0f) << "the dialog is up";
    std::vector<float> seconds;
    for (int i = 0; i < 10; ++i)
        seconds.push_back(run.Ride(60, i % 2 == 1));
    EXPECT_GT(seconds.front(), 20.0f);
    for (float s : seconds)
        EXPECT_NEAR(s, seconds.front(), 0.01f * seconds.front());
    EXPECT_GT(run.CameraZ(), 200.0f) << "past every copy in the pool more than once";
}

TEST(ConsentStrip, GoesFasterAndWidensTheViewWhileThePointerIsHeld)
{
    // Time runs while the loading line is shown (the menu follows after a second): there the
    // player can speed the strip up.
    struct Ridden
    {
        float distance, fieldOfView, speed;
    };
    auto ride = [](bool held)
    {
        StripRun run;
        run.Open(true);
        Ridden r{};
        if (!run.camera)
            return r;
        r.distance = run.Ride(40, held);
        r.fieldOfView = run.camera->fieldOfView;
        r.speed = run.runner->speed;
        return r;
    };
    const Ridden held = ride(true);
    const Ridden free = ride(false);
    EXPECT_GT(held.distance, 1.5f * free.distance);
    EXPECT_GT(held.speed, 0.6f) << "gathers speed from where the scene opened";
    EXPECT_LT(free.speed, 0.3f) << "coasts down when nobody holds the screen";
    EXPECT_GT(held.fieldOfView, 60.5f);
    EXPECT_FLOAT_EQ(free.fieldOfView, 60.0f);
}

// The dialog's privacy button brings the game's statement up over the dialog (the shipped build
// names no privacy page). While it is up a press on an answer lands on the statement, not on the
// answer; its close button puts the dialog back as it was.
TEST(ConsentScreen, ThePrivacyButtonLaysTheStatementOverTheDialog)
{
    StripRun run;
    run.Open(false);
    if (::testing::Test::HasFatalFailure())
        return;
    World& world = run.tw.world;
    const auto tap = [&](const char* path)
    {
        GameObject* object = nullptr;
        for (GameObject* root : world.Objects())
            if (!root->Parent() && (object = root->FindDescendant(path)) != nullptr)
                break;
        ASSERT_NE(object, nullptr) << path;
        Rect rect;
        ASSERT_TRUE(UIScreenRect(*object, rect)) << path;
        run.tw.input.SetPointer(rect.Center(), true);
        run.tw.RunFrames(1);
        run.tw.input.SetPointer(rect.Center(), false);
        run.tw.RunFrames(1);
    };
    const PrivacyStatement* statement = world.FindObjectOfType<PrivacyStatement>();
    ASSERT_NE(statement, nullptr) << "the consent scene carries the statement's screen";
    EXPECT_FALSE(statement->IsShown());

    tap("Dialog/Privacy Policy Button");
    ASSERT_TRUE(statement->IsShown());
    EXPECT_EQ(statement->titleText->text, "Your privacy in this game");
    tap("Dialog/Personalized Button");
    EXPECT_FALSE(run.tw.store.HasKey("npa")) << "the statement covers the answers";

    tap("Screen/Card/Close Button");
    EXPECT_FALSE(statement->IsShown());
    tap("Dialog/Personalized Button");
    EXPECT_EQ(run.tw.store.GetInt("npa", -5), 0);
}
