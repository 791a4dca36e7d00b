// The script driver against a small scene built here: path resolution, pointer commands,
// typing, expectations and time-outs.
#include "platform/ScriptDriver.h"

#include "platform/Ads.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Store.h"
#include "platform/UI.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A record has no kind name and is not a component; it is reachable only through the Fields call
// of whatever holds it. That is why rows[1].label resolves to a Text while rows[1] alone resolves
// to nothing.
struct Row
{
    Text* label = nullptr;
    void Fields(FieldVisitor& v) { v.Field("label", label); }
};

struct Menu
{
    Button* start = nullptr;
    Text* title = nullptr;
    InputField* nickname = nullptr;
    Button* missing = nullptr;   // left empty on purpose
    // The strings given to the visitor, not the member names, are what a path step is matched
    // against. Change one here and the scripts and path cases that use it no longer resolve.
    void Fields(FieldVisitor& v)
    {
        v.Field("start", start);
        v.Field("title", title);
        v.Field("nickname", nickname);
        v.Field("missing", missing);
    }
};

// Stands in for a scene's panel holder: a record, lists of references and of records.
class Panels : public ComponentOf<Panels>
{
public:
    static constexpr const char* kKindName = "Panels";
    int count = 0;
    Menu menu;
    std::vector<Button*> items;
    std::vector<Row> rows;
    GameObject* gas = nullptr;
    // Offers one field of each shape the resolver has to tell apart: a plain value, a record, a
    // list of references, a list of records and a direct object reference.
    void Fields(FieldVisitor& v) override
    {
        v.Field("count", count);
        v.Field("menu", menu);
        v.Field("items", items);
        v.Field("rows", rows);
        v.Field("gas", gas);
    }
};

// Counts the frames in which the escape key went down.
class EscapeWatcher : public ComponentOf<EscapeWatcher>
{
public:
    static constexpr const char* kKindName = "EscapeWatcher";
    std::vector<long> downFrames;
    // Stores the frame number rather than a count, so a test can check both how many frames saw
    // the key go down and how far apart they were.
    void OnFrame() override
    {
        if (TheInput()->KeyDown(Key::Escape))
            downFrames.push_back(Time().frameCount);
    }
};

// RunScript loads scene 0, which calls BuildScene and sets panels, watcher and hidden again. Those
// raw pointers belong to the scene built last, so read them only after a load and do not keep
// copies over a second run.
class ScriptDriverTest : public ::testing::Test
{
protected:
    UISystem ui;
    World world;
    Input input;
    Store store;   // in memory
    // Handlers append here in the order they fire, so comparing the whole list checks order and
    // duplicates too. Loading a scene does not empty it; a test that runs several scripts clears
    // it itself.
    std::vector<std::string> events;
    Panels* panels = nullptr;
    EscapeWatcher* watcher = nullptr;
    GameObject* hidden = nullptr;

    // Only registers the builders; no object exists until a scene is loaded. The position in the
    // list is the build index, so "wait-scene 1" and "wait-scene Other" mean the same scene.
    void SetUp() override
    {
        world.input = &input;
        world.store = &store;
        world.SetBuildList({{"Start",
                             [this]
                             {
                                 BuildScene();
                             }},
                            {"Other", [this]
                             {
                                 BuildOther();
                             }}});
    }

    // With both anchors and the pivot at (0, 0), x and y are the offset from the parent's own
    // corner and w and h are the real size. Item1, placed at (300, 60) with size 100 by 40, covers
    // 300 to 400 across and 60 to 100 along y.
    GameObject* Place(const std::string& name, GameObject* parent, float x, float y, float w, float h)
    {
        GameObject* o = world.CreateObject(name, parent);
        RectTransform* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0.0f, 0.0f};
        rt->anchoredPosition = {x, y};
        rt->sizeDelta = {w, h};
        return o;
    }
    // The listener copies the name, because the caller's string is often a temporary that is gone
    // long before a click comes.
    Button* MakeButton(const std::string& name, GameObject* parent, float x, float y)
    {
        GameObject* o = Place(name, parent, x, y, 100, 40);
        Image* image = o->AddComponent<Image>();
        Button* b = o->AddComponent<Button>();
        b->targetGraphic = image;
        b->onClick.AddListener([this, name] { events.push_back(name + " click"); });
        return b;
    }
    Text* MakeLabel(const std::string& name, GameObject* parent, float x, float y, const std::string& text)
    {
        Text* t = Place(name, parent, x, y, 200, 40)->AddComponent<Text>();
        t->text = text;
        return t;
    }

    // Widgets stand in separate columns, from x = 10 to x = 900, and do not overlap. Keep it so
    // when adding one: a click needs its target uncovered, and an overlap could send it to another
    // widget.
    void BuildScene()
    {
        GameObject* canvas = Place("Canvas", nullptr, 0, 0, 1280, 720);
        // The holder sits on a root object of its own, apart from the canvas. A path such as
        // menu.start names neither object, so the resolver has to get there through the
        // component's fields.
        panels = world.CreateObject("UI")->AddComponent<Panels>();
        panels->menu.start = MakeButton("Start", canvas, 10, 10);
        panels->menu.title = MakeLabel("Title", canvas, 10, 60, "<color=#00FF21FF>Garage</color>");
        GameObject* fieldObject = Place("Nickname", canvas, 10, 110, 200, 40);
        fieldObject->AddComponent<Image>();
        panels->menu.nickname = fieldObject->AddComponent<InputField>();
        panels->menu.nickname->onValueChanged.AddListener([this](const std::string& t)
                                                          { events.push_back("changed " + t); });
        // A step of 50 with buttons 40 high leaves a gap of 10: the items start at y = 10, 60 and
        // 110.
        for (int i = 0; i < 3; ++i)
            panels->items.push_back(MakeButton("Item" + std::to_string(i), canvas, 300, 10 + 50.0f * i));
        for (int i = 0; i < 2; ++i)
            panels->rows.push_back({MakeLabel("Row" + std::to_string(i), canvas, 500, 10 + 50.0f * i,
                                              "row " + std::to_string(i))});
        GameObject* gas = Place("Gas", canvas, 700, 500, 150, 150);
        gas->AddComponent<Image>();
        EventTrigger* trigger = gas->AddComponent<EventTrigger>();
        // Down and up are logged apart, so a test can see that a press alone does not also
        // release.
        trigger->onPointerDown.AddListener([this] { events.push_back("gas down"); });
        trigger->onPointerUp.AddListener([this] { events.push_back("gas up"); });
        panels->gas = gas;

        // Inactive but still in the scene: an object path finds it, while commands that need it
        // visible fail or wait. One test switches it on in the middle of a run.
        hidden = Place("Hidden", canvas, 900, 10, 100, 40);
        hidden->SetActive(false);
        Button* hiddenButton = hidden->AddComponent<Button>();
        hiddenButton->onClick.AddListener([this] { events.push_back("hidden click"); });

        // Each scene load brings a new watcher with an empty list, so downFrames covers the latest
        // run only.
        watcher = world.CreateObject("Watcher")->AddComponent<EscapeWatcher>();
    }
    void BuildOther() { world.CreateObject("Other"); }

    // Parses the script, runs frames until it ends (at most maxFrames) and returns the driver's state.
    ScriptDriver::State RunScript(const std::string& text, long maxFrames = 10000)
    {
        Script script;
        std::string error;
        EXPECT_TRUE(ParseScript(text, "test.script", script, error)) << error;
        // A second run in one test brings a new driver; the old one's hook stays installed, so
        // the old driver is kept (it has finished and does nothing) rather than freed under it.
        if (driver)
            retired.push_back(std::move(driver));
        driver = std::make_unique<ScriptDriver>(world, ui, script);
        // The driver is in place before the first frame runs, so its first look at the scene falls
        // in frame one. The exact frame counts in the tests below depend on that.
        driver->Install();
        InstallUISystem(world, ui);
        // Loads the scene anew for every run, so whatever an earlier script did to the widgets is
        // gone. The store and the event list belong to the fixture and keep their contents.
        world.LoadSceneNow(0);
        // At 60 frames a second the default limit is about 166 s, well past the 30 s default
        // time-out, so a stuck wait fails by its own time-out first. If the limit is reached, the
        // state returned is the one the driver has in mid-script.
        for (long i = 0; i < maxFrames && !driver->Done(); ++i)
            world.RunFrame(1.0f / 60.0f);
        return driver->GetState();
    }
    // Held by the fixture rather than by RunScript, so that a test can still ask for Failure()
    // after the run.
    std::unique_ptr<ScriptDriver> driver;
    std::vector<std::unique_ptr<ScriptDriver>> retired;
};

// Turns a target into text for the path table. A field that exists but refers to nothing gives
// "(empty)", a path that leads nowhere gives "(none)", and an object without a component gives its
// bare name, as "Gas" against "Start:Button".
std::string Describe(const WidgetTarget& t)
{
    if (!t.Found())
        return t.emptyField ? "(empty)" : "(none)";
    return t.object->name + (t.component ? std::string(":") + t.component->KindName() : "");
}
}   // namespace

TEST_F(ScriptDriverTest, PathsResolveThroughFieldsListsAndObjectNames)
{
    world.LoadSceneNow(0);
    struct Case
    {
        std::string path, expected;
    };
    // Field paths start at a component's own fields and object paths at a root object. So "start"
    // fails although menu.start works, and "/Gas" fails although "/Canvas/Gas" works. A list needs
    // an index before anything can follow it, hence "items.start" finds nothing.
    const Case cases[] = {
        {"menu.start", "Start:Button"},
        {"menu.title", "Title:Text"},
        {"items[0]", "Item0:Button"},
        {"items[2]", "Item2:Button"},
        {"items[3]", "(none)"},   // past the end of the list
        {"rows[1].label", "Row1:Text"},
        {"rows[1]", "(none)"},   // a record is not a widget
        {"gas", "Gas"},          // a GameObject field
        {"count", "(none)"},     // a plain value is not a widget
        {"menu.missing", "(empty)"},
        {"menu.nothing", "(none)"},
        {"start", "(none)"},   // fields are followed from the component's top
        {"items.start", "(none)"},
        {"/Canvas/Gas", "Gas"},
        {"/Canvas/Hidden", "Hidden"},   // found even when inactive
        {"/Canvas", "Canvas"},
        {"/Gas", "(none)"},   // not a root
        {"/Canvas/Nope", "(none)"},
    };
    for (const Case& c : cases)
    {
        WidgetPath path;
        std::string error;
        ASSERT_TRUE(ParseWidgetPath(c.path, path, error)) << c.path << ": " << error;
        EXPECT_EQ(Describe(ResolveWidgetPath(world, path)), c.expected) << c.path;
    }

    // A reference to a destroyed widget is an empty field, never followed.
    world.Destroy(&panels->items[2]->gameObject());
    // Destroy takes effect at the end of a frame, so one has to pass before the reference counts
    // as dead.
    world.RunFrame(1.0f / 60.0f);
    WidgetPath path;
    std::string error;
    ASSERT_TRUE(ParseWidgetPath("items[2]", path, error));
    // The list still has three elements, so this is an empty field and not a missing one: items[3]
    // above gave "(none)".
    EXPECT_EQ(Describe(ResolveWidgetPath(world, path)), "(empty)");
}

TEST_F(ScriptDriverTest, ClickPressReleaseAndTypeActLikeAPlayer)
{
    const auto state = RunScript("click menu.start\n"
                                 "click items[1]\n"
                                 "click /Canvas/Item2\n"
                                 "press gas\n"
                                 "wait 0.5\n"
                                 "release gas\n"
                                 "type menu.nickname Zoë 2\n"
                                 "expect-text menu.nickname Zoë 2\n");
    EXPECT_EQ(state, ScriptDriver::State::Finished) << driver->Failure();
    // Typing raises one change for each character, not for each byte. "Zoë 2" gives five, although
    // ë takes two bytes in UTF-8, and the space counts as one of them.
    const std::vector<std::string> expected = {"Start click",  "Item1 click",  "Item2 click", "gas down",
                                               "gas up",       "changed Z",    "changed Zo",  "changed Zoë",
                                               "changed Zoë ", "changed Zoë 2"};
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(input.pointerHeld);
}

TEST_F(ScriptDriverTest, APressHoldsThePointerUntilTheRelease)
{
    std::vector<bool> held;
    world.frameStartHooks.push_back([&] { held.push_back(input.pointerHeld); });
    // Each acting command gets its own frame; the hook above runs before the driver's.
    RunScript("press gas\nwait 0.05\nrelease gas\nwait 0.05\n");
    // An assertion that stops the test, because the lines below index into the list. Each 0.05 s
    // wait is three frames.
    ASSERT_GE(held.size(), 6u);
    // Every sample is taken before the driver acts, so it shows what the frame before left behind.
    // The press made in the first frame is therefore first seen in held[1].
    EXPECT_FALSE(held[0]);   // the press happens in the first frame
    EXPECT_TRUE(held[1]);
    EXPECT_TRUE(held[2]);
    EXPECT_FALSE(held.back());
    EXPECT_EQ(std::count(events.begin(), events.end(), "gas down"),
              1);   // no second press from the held state
}

TEST_F(ScriptDriverTest, KeyGoesDownForOneFrame)
{
    EXPECT_EQ(RunScript("key escape\nwait 0.1\nkey escape\nwait 0.1\n"), ScriptDriver::State::Finished);
    // Exactly two entries for two key commands: a key that stayed newly down for a second frame
    // would add a third.
    ASSERT_EQ(watcher->downFrames.size(), 2u);
    EXPECT_EQ(watcher->downFrames[1] - watcher->downFrames[0], 7);   // the key, then six frames of waiting
    EXPECT_FALSE(input.KeyHeld(Key::Escape));
}

TEST_F(ScriptDriverTest, ExpectTextComparesTheTextWithItsTags)
{
    // Tags are part of the text and are not stripped; the failure table below has the opposite
    // case, where plain "Garage" does not match.
    EXPECT_EQ(RunScript("expect-text menu.title <color=#00FF21FF>Garage</color>\n"
                        "expect-text rows[0].label row 0\n"
                        "expect-text /Canvas/Row1 row 1\n"),
              ScriptDriver::State::Finished)
        << driver->Failure();
}

TEST_F(ScriptDriverTest, FailuresNameTheLineWhatWasExpectedAndWhatWasFound)
{
    struct Case
    {
        std::string line, message;
    };
    // In the store messages, quotes show the type: a string is quoted and an integer is bare.
    // "Level Two" thus expects a string and finds the integer 2, while "Name 10" expects an
    // integer and finds the string "Ana".
    const Case cases[] = {
        {"expect-text menu.title Garage", "expected \"Garage\", found \"<color=#00FF21FF>Garage</color>\""},
        {"expect-text menu.nothing x", "expected text \"x\" at menu.nothing, found no such widget"},
        {"expect-text gas x", "expected text \"x\" at gas, found no label there"},
        {"click /Canvas/Hidden", "expected /Canvas/Hidden visible, found it not visible"},
        {"press /Canvas/Hidden", "expected /Canvas/Hidden visible, found it not visible"},
        {"click menu.missing", "expected a widget at menu.missing, found the field empty"},
        {"type menu.title abc", "expected an input field at menu.title, found no input field there"},
        {"expect-store Money 10", "expected 10, found no key \"Money\""},
        {"expect-store Name 10", "expected 10, found \"Ana\""},
        {"expect-store Level 3", "expected 3, found 2"},
        {"expect-store Level Two", "expected \"Two\", found 2"},
        {"expect-store Name Bob", "expected \"Bob\", found \"Ana\""},
    };
    for (const Case& c : cases)
    {
        store.SetString("Name", "Ana");
        store.SetInt("Level", 2);
        events.clear();
        // The failing line stands second, after a wait, so the message must count lines correctly.
        // The click after it would leave an event if the driver carried on.
        EXPECT_EQ(RunScript("wait 0.1\n" + c.line + "\nclick menu.start\n"), ScriptDriver::State::Failed)
            << c.line;
        EXPECT_EQ(driver->Failure(), "script test.script line 2: " + c.line + ": " + c.message);
        EXPECT_TRUE(events.empty()) << c.line << ": the run went on after the failure";
        // Drops the hooks of the finished run, so they do not pile up over the twelve cases.
        // RunScript installs what the next one needs.
        world.frameStartHooks.clear();
    }
}

TEST_F(ScriptDriverTest, ExpectStoreMatchesIntegersAndStrings)
{
    store.SetInt("Money", 1500);
    store.SetInt("Debt", -3);
    store.SetString("Name", "Ana María");
    // Stored as a string although it looks like a number. The quotes in the script ask for a
    // string, so the 5 is not compared as an integer. The empty string is likewise a stored value,
    // not a missing key.
    store.SetString("Code", "5");
    store.SetString("Empty", "");
    EXPECT_EQ(RunScript("expect-store Money 1500\n"
                        "expect-store Debt -3\n"
                        "expect-store Name Ana María\n"
                        "expect-store Code \"5\"\n"
                        "expect-store Empty \"\"\n"),
              ScriptDriver::State::Finished)
        << driver->Failure();
}

TEST_F(ScriptDriverTest, WaitVisibleTimesOutInGameTime)
{
    long frames = 0;
    world.frameStartHooks.push_back([&] { ++frames; });
    EXPECT_EQ(RunScript("wait-visible /Canvas/Hidden 2\n"), ScriptDriver::State::Failed);
    EXPECT_EQ(driver->Failure(), "script test.script line 1: wait-visible /Canvas/Hidden 2: expected "
                                 "/Canvas/Hidden visible within 2 s, "
                                 "found it not visible");
    EXPECT_EQ(frames, 121);   // the first look, then two seconds of frames

    frames = 0;
    // Takes the first counter away as well; with both in place every frame would be counted twice.
    world.frameStartHooks.clear();
    world.frameStartHooks.push_back([&] { ++frames; });
    EXPECT_EQ(RunScript("wait-visible menu.nothing\n"), ScriptDriver::State::Failed);
    EXPECT_EQ(frames, 30 * 60 + 1);   // the default time-out is 30 s
    // Checks only the end of the message: a path that matches nothing is waited for like a hidden
    // widget, and the reason is given once time runs out.
    EXPECT_NE(driver->Failure().find("within 30 s, found no such widget"), std::string::npos)
        << driver->Failure();
}

TEST_F(ScriptDriverTest, WaitsEndWhenTheirConditionHoldsAndTimeCountsWhilePaused)
{
    long frames = 0;
    // Added before RunScript, so it runs ahead of the driver's hook and the object switched on in
    // frame 30 is already visible to the script in that same frame.
    world.frameStartHooks.push_back(
        [&]
        {
            ++frames;
            if (frames == 30 && hidden)
                hidden->SetActive(true);
        });
    world.time.timeScale = 0.0f;   // a paused game: the script still counts time
    EXPECT_EQ(RunScript("wait-visible /Canvas/Hidden\nclick /Canvas/Hidden\nwait 1\n"),
              ScriptDriver::State::Finished)
        << driver->Failure();
    EXPECT_EQ(events, std::vector<std::string>{"hidden click"});
    // Thirty frames until the object shows, one for the click and sixty for the one-second wait,
    // 91 in all. Had the wait used scaled time, it would not have ended at all.
    EXPECT_EQ(frames, 30 + 1 + 60);
}

TEST_F(ScriptDriverTest, WaitSceneFollowsSceneLoads)
{
    long frames = 0;
    world.frameStartHooks.push_back(
        [&]
        {
            if (++frames == 10)
                world.LoadScene("Other");
        });
    // The number means different things by position: in "wait-scene Other 1" it is a time-out of
    // one second, in "wait-scene 1" it is the build index of the scene Other.
    EXPECT_EQ(RunScript("wait-scene Start\nwait-scene Other 1\nwait-scene 1\n"),
              ScriptDriver::State::Finished)
        << driver->Failure();
    // The load asked for in frame 10 is seen by the script in frame 11. The last command already
    // holds by then and costs no further frame.
    EXPECT_EQ(frames, 11);

    world.frameStartHooks.clear();
    // RunScript begins again in scene Start, and with the hook gone nothing loads Other, so the
    // wait has to time out.
    EXPECT_EQ(RunScript("wait-scene Other 0.5\n"), ScriptDriver::State::Failed);
    EXPECT_EQ(driver->Failure(),
              "script test.script line 1: wait-scene Other 0.5: expected scene \"Other\" within "
              "0.5 s, found scene \"Start\" (build index 0)");
}

TEST_F(ScriptDriverTest, AnEmptyScriptIsFinishedAtOnce)
{
    Script script;
    ScriptDriver empty(world, ui, script);
    // Neither installed nor given a frame: a driver without commands is done from its
    // construction.
    EXPECT_TRUE(empty.Done());
    EXPECT_EQ(empty.GetState(), ScriptDriver::State::Finished);
}

// An interstitial advert covers the window for a script as it does for a player: a click does
// not pass through it, and the back key closes it without reaching the game.
TEST_F(ScriptDriverTest, AnAdvertOnScreenTakesClicksAndEscapeClosesIt)
{
    SetAdsSimulation(AdsSimulation{0.0, -1.0, {}});
    struct Case
    {
        std::string script;
        ScriptDriver::State state;
        std::vector<std::string> events;
        size_t escapesSeen;
    };
    // The same click fails while the advert is up and succeeds once escape has closed it. The
    // watcher sees no escape in either case, because the advert consumes the key.
    const Case cases[] = {
        {"click menu.start\n", ScriptDriver::State::Failed, {}, 0},
        {"key escape\nclick menu.start\n", ScriptDriver::State::Finished, {"Start click"}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        events.clear();
        InterstitialAd ad("unit-test");
        ad.LoadAd(AdRequest{});
        // Loading is polled against the real clock, for five seconds at most, since no frame runs
        // here that could move game time on.
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
             !ad.IsLoaded() && std::chrono::steady_clock::now() < until;)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Shown before RunScript, so the advert is already up when the scene loads and the first
        // command runs.
        ASSERT_TRUE(ad.Show());
        EXPECT_EQ(RunScript(c.script), c.state);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(watcher->downFrames.size(), c.escapesSeen) << "the key closed the advert only";
        if (c.state == ScriptDriver::State::Failed)
            EXPECT_EQ(driver->Failure(),
                      "script test.script line 1: click menu.start: expected menu.start to take "
                      "the pointer, found it covered by the interstitial advert (\"key escape\" "
                      "closes it)");
        else
            EXPECT_FALSE(ad.IsShowing());
    }
    // This setting is global and not part of the fixture, so it is put back to its defaults for
    // the tests that follow in the same process.
    SetAdsSimulation(AdsSimulation{});
}
