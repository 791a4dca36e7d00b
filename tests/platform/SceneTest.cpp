// Scenes: loads by index and by name after the current frame, what is destroyed and what
// survives, and the creation order of a freshly built scene.
#include "platform/Engine.h"
#include "platform/Log.h"

#include "support/Recorder.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// Matches whole entries, so "Ads:destroy" is not found in "Ads Child:destroy".
bool Has(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Adds one per frame for ever; alive counts the frames not yet freed.
Sequence Tick(int& ticks, int& alive)
{
    // The loop below never ends, so this destructor runs when the sequence's frame is destroyed,
    // by cancelling it or by freeing its owner. That makes alive a leak check. Both counters are
    // held by reference and must outlive the sequence.
    struct Guard
    {
        int& n;
        ~Guard() { --n; }
    } guard{++alive};
    for (;;)
    {
        co_await NextFrame{};
        ++ticks;
    }
}

// Gives each test a fresh world with four scenes: 0 Consent, 1 Race, 2 Race Two, 3 Menu. Objects
// carry Recorder components, which write "name:step" entries to one shared journal, and the tests
// compare that journal with the expected order of steps. A Recorder's action is called with the
// step's name, which lets a test act from inside a given step.
class SceneTest : public ::testing::Test
{
protected:
    // Must stay ahead of world, which is bound to a member of it.
    TestWorld tw;
    World& world = tw.world;
    // What each scene lays out; a test may replace a builder before loading.
    std::function<void()> buildConsent = [this] { Add("C1"); Add("C2"); };
    std::function<void()> buildMenu = [this] { Add("M"); };

    void SetUp() override
    {
        // The journal and the recent log are reached through free functions, not through the
        // world, so entries of an earlier test are dropped here. The log test counts lines from
        // zero.
        RecorderJournal().clear();
        world.time.fixedDeltaTime = 1000.0f;   // no physics steps in the journals here
        SetLogQuiet(true);
        ClearRecentLog();
        // The Consent and Menu entries call the member at load time instead of copying it, so a
        // builder replaced after SetUp still takes effect.
        world.SetBuildList({{"Consent", [this] { buildConsent(); }},
                            {"Race", [this] { Add("R1"); }},
                            {"Race Two", [this] { Add("R2"); }},
                            {"Menu", [this] { buildMenu(); }}});
    }
    void TearDown() override { SetLogQuiet(false); }

    // Without a parent the object is a root of the scene. The returned pointer is good until the
    // object is destroyed, for example by the next scene load.
    Recorder* Add(const std::string& name, GameObject* parent = nullptr)
    {
        return world.CreateObject(name, parent)->AddComponent<Recorder>();
    }
};

TEST_F(SceneTest, LoadByIndexOrNameTakesEffectAfterTheFrameHasFinished)
{
    struct Case
    {
        const char* how;
        std::function<void(World&)> load;
    };
    const Case cases[] = {{"by index", [](World& w) { w.LoadScene(3); }},
                          {"by name", [](World& w) { w.LoadScene("Menu"); }},
                          {"in the background", [](World& w) { w.LoadSceneInBackground("Menu"); }}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        Recorder* c1 = nullptr;
        bool pendingInLateStep = false;
        int sceneInLateStep = -1;
        // Captures this round's locals by reference. It runs inside LoadSceneNow(0) below, and the
        // action it installs runs in the frames after that, while those locals still exist.
        buildConsent = [&]
        {
            c1 = Add("C1");
            c1->action = [&](Recorder&, const std::string& entry)
            {
                // The load is asked for in the middle of frame 2, by the first of two objects, so
                // the rest of the frame shows whether the old scene is left to finish.
                if (entry == "frame" && Time().frameCount == 2)
                    c.load(TheWorld());
                if (entry == "late" && Time().frameCount == 2)
                {
                    pendingInLateStep = TheWorld().SceneLoadPending();
                    sceneInLateStep = TheWorld().ActiveSceneIndex();
                }
            };
            Add("C2");
        };
        // Each round runs three frames. Without this reset the count would be past 2 in the later
        // rounds and their load would never be asked for.
        world.time.frameCount = 0;
        world.LoadSceneNow(0);
        // Read after the direct load, so the + 1 below stands for the deferred load alone.
        const long loadsBefore = world.SceneLoadCount();
        tw.RunFrames(1);
        RecorderJournal().clear();

        tw.RunFrames(1);
        EXPECT_TRUE(pendingInLateStep);
        EXPECT_EQ(sceneInLateStep, 0);
        // Both consent objects finish the frame, then go, then the menu is built.
        EXPECT_EQ(RecorderJournal(), (Lines{"C1:frame", "C2:frame", "C1:late", "C2:late", "C1:afterRender",
                                            "C2:afterRender", "C2:destroy", "C1:destroy", "M:create"}));
        EXPECT_EQ(world.ActiveSceneIndex(), 3);
        EXPECT_EQ(world.ActiveSceneName(), "Menu");
        EXPECT_FALSE(world.SceneLoadPending());
        EXPECT_EQ(world.SceneLoadCount(), loadsBefore + 1);
        EXPECT_EQ(world.Find("C1"), nullptr);
        EXPECT_EQ(world.FindObjectsOfType<Recorder>().size(), 1u);
        ASSERT_NE(world.Find("M"), nullptr);

        RecorderJournal().clear();
        tw.RunFrames(1);
        EXPECT_EQ(RecorderJournal(), (Lines{"M:start", "M:frame", "M:late", "M:afterRender"}));
    }
}

TEST_F(SceneTest, UnknownScenesAreLoggedAndIgnored)
{
    world.LoadSceneNow(1);
    // The list has four scenes, so 9 is past its end and -1 before its start. Each refused request
    // logs one line, in call order, which is why "Nowhere" is looked for in the third.
    world.LoadScene(9);
    world.LoadScene(-1);
    world.LoadScene("Nowhere");
    EXPECT_FALSE(world.SceneLoadPending());
    tw.RunFrames(1);
    EXPECT_EQ(world.ActiveSceneIndex(), 1);
    const Lines log = RecentLogLines();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_NE(log[0].find("9"), std::string::npos);
    EXPECT_NE(log[2].find("Nowhere"), std::string::npos);
}

TEST_F(SceneTest, SurvivingObjectIsCarriedOverWithItsChildrenAndKeepsRunning)
{
    int adsTicks = 0, sceneTicks = 0, alive = 0;
    buildConsent = [&]
    {
        Recorder* ads = Add("Ads");
        ads->gameObject().surviveSceneLoad = true;
        // The child doesn't set the flag itself; it survives through its parent.
        Add("Ads Child", &ads->gameObject());
        ads->StartSequence(Tick(adsTicks, alive));
        Recorder* local = Add("C1");
        local->StartSequence(Tick(sceneTicks, alive));
    };
    world.LoadSceneNow(0);
    tw.RunFrames(2);
    EXPECT_EQ(alive, 2);

    RecorderJournal().clear();
    world.LoadScene("Menu");
    tw.RunFrames(1);
    EXPECT_TRUE(Has(RecorderJournal(), "C1:destroy"));
    EXPECT_FALSE(Has(RecorderJournal(), "Ads:destroy"));
    EXPECT_FALSE(Has(RecorderJournal(), "Ads Child:destroy"));
    EXPECT_EQ(alive, 1);   // the scene object's sequence is gone with it

    GameObject* ads = world.Find("Ads");
    ASSERT_NE(ads, nullptr);
    ASSERT_NE(ads->FindChild("Ads Child"), nullptr);
    EXPECT_TRUE(IsLive(ads->GetComponent<Recorder>()));

    RecorderJournal().clear();
    // The survivors are older than the menu's object and so come first within each step.
    tw.RunFrames(1);
    // The survivors go on with their frame steps in the new scene, without a second start.
    EXPECT_EQ(RecorderJournal(), (Lines{"M:start", "Ads:frame", "Ads Child:frame", "M:frame", "Ads:late",
                                        "Ads Child:late", "M:late", "Ads:afterRender", "Ads Child:afterRender",
                                        "M:afterRender"}));
    const int ticksBefore = adsTicks;
    world.LoadScene(2);
    tw.RunFrames(3);
    EXPECT_EQ(adsTicks, ticksBefore + 3);
    // Two frames before the load was asked for, plus the frame that carried it out: the sequence
    // still ran in that last frame and was then cancelled.
    EXPECT_EQ(sceneTicks, 3);
    EXPECT_NE(world.Find("Ads"), nullptr);
    EXPECT_NE(world.Find("R2"), nullptr);
    EXPECT_EQ(world.Find("M"), nullptr);
    // The surviving sequence counts into this test's locals: it must end before they do.
    world.Clear();
    EXPECT_EQ(alive, 0);
}

TEST_F(SceneTest, EveryOnCreateRunsAfterTheWholeSceneIsBuiltAndBeforeAnySceneStart)
{
    bool sawLastObject = false;
    // Hooks get the index of the loaded scene. The journal below places them after the last create
    // step.
    world.sceneLoadedHooks.push_back([](int index) { RecorderJournal().push_back("loaded " + std::to_string(index)); });
    buildMenu = [&]
    {
        Recorder* first = Add("First");
        // "Last" is made after this object, so finding it during this create step proves that
        // create steps wait until the builder has returned.
        first->action = [&](Recorder&, const std::string& entry)
        {
            if (entry == "create")
                sawLastObject = TheWorld().Find("Last") != nullptr;
        };
        Add("Child", &first->gameObject());
        Add("Last");
        RecorderJournal().push_back("built");
    };
    world.LoadSceneNow(3);
    EXPECT_TRUE(sawLastObject);
    EXPECT_EQ(RecorderJournal(), (Lines{"built", "First:create", "Child:create", "Last:create", "loaded 3"}));
    RecorderJournal().clear();
    tw.RunFrames(1);
    // Compares just the first three entries: all the starts come before any frame step.
    EXPECT_EQ(Lines(RecorderJournal().begin(), RecorderJournal().begin() + 3),
              (Lines{"First:start", "Child:start", "Last:start"}));
}

TEST_F(SceneTest, ObjectsMadeInASceneOnCreateGetTheirOwnOnCreateOnce)
{
    // A controller that makes its UI from a template while the scene is created.
    GameObject* ui = Templates().CreateTemplate("Scene UI");
    ui->AddComponent<Recorder>();
    Templates().CreateTemplate("Scene UI Button", ui)->AddComponent<Recorder>();
    GameObject* made = nullptr;
    buildMenu = [&]
    {
        Recorder* controller = Add("Controller");
        controller->action = [&](Recorder&, const std::string& entry)
        {
            // Runs in the middle of the scene's round of create steps. The new objects get theirs
            // at once, ahead of "Other", and the round must not reach them a second time.
            if (entry == "create")
            {
                made = TheWorld().Instantiate(*ui);
                TheWorld().CreateObject("Plain")->AddComponent<Recorder>();
            }
        };
        Add("Other");
    };
    world.LoadSceneNow(3);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(RecorderJournal(), (Lines{"Controller:create", "Scene UI:create", "Scene UI Button:create",
                                        "Plain:create", "Other:create"}));
    RecorderJournal().clear();
    tw.RunFrames(1);
    EXPECT_EQ(std::count(RecorderJournal().begin(), RecorderJournal().end(), "Scene UI:start"), 1);
}

TEST_F(SceneTest, LoadAskedForWhileASceneIsCreatedWaitsForTheNextFrame)
{
    // The consent scene may open the menu as soon as it is created.
    buildConsent = [this]
    {
        Recorder* gate = Add("Gate");
        // The action is called for each step, so the check keeps the load to a single request.
        gate->action = [](Recorder&, const std::string& entry)
        {
            if (entry == "create")
                TheWorld().LoadScene("Menu");
        };
    };
    world.LoadSceneNow(0);
    EXPECT_EQ(world.ActiveSceneIndex(), 0);
    EXPECT_TRUE(world.SceneLoadPending());
    // The consent scene gets one full frame before the menu replaces it.
    tw.RunFrames(1);
    EXPECT_TRUE(Has(RecorderJournal(), "Gate:frame"));
    EXPECT_EQ(world.ActiveSceneName(), "Menu");
}

TEST_F(SceneTest, LoadRightAfterARemovedComponentsSequencesDoesNotTouchTheRemovedComponent)
{
    // The run list keeps an entry for a finished or cancelled sequence until the next sequence
    // step; a load before that must not read the (freed) owner of such an entry.
    world.LoadSceneNow(0);
    tw.RunFrames(1);
    GameObject* o = world.Find("C1");
    ASSERT_NE(o, nullptr);
    Recorder* extra = o->AddComponent<Recorder>();
    int ticks = 0, alive = 0;
    // Leaves two kinds of entry behind: this sequence, cancelled while waiting, and the next one,
    // which finishes without ever waiting.
    extra->StartSequence(Tick(ticks, alive));
    extra->StartSequence([]() -> Sequence { co_return; }());
    o->RemoveComponent(extra);
    // Removing the component frees its waiting sequence right away, not at the next frame.
    EXPECT_EQ(alive, 0);
    // No frame has run since the removal, so the stale entries are still listed during this load.
    world.LoadSceneNow(3);
    tw.RunFrames(2);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(world.RunningSequenceCount(), 0u);
}
}
