// The world's shortcuts for a frame: each kind's components in a list of its own, components
// called only on the entry points they have, and a scene unloaded in one pass. Each must answer
// as the plain search of every component in creation order did, whatever comes and goes.
#include "platform/Engine.h"
#include "platform/UI.h"

#include "support/Recorder.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// Kinds with one entry point each, writing "<object>:<entry>" to the recorder's journal.
void Note(const Component& c, const char* entry)
{
    RecorderJournal().push_back(c.gameObject().name + ":" + entry);
}

class StartsOnly : public ComponentOf<StartsOnly>
{
public:
    static constexpr const char* kKindName = "StartsOnly";
    std::function<void()> action;
    void OnSceneStart() override
    {
        Note(*this, "start");
        if (action)
            action();
    }
};

class FramesOnly : public ComponentOf<FramesOnly>
{
public:
    static constexpr const char* kKindName = "FramesOnly";
    void OnFrame() override { Note(*this, "frame"); }
};

class LateOnly : public ComponentOf<LateOnly>
{
public:
    static constexpr const char* kKindName = "LateOnly";
    void OnLateFrame() override { Note(*this, "late"); }
};

class Inert : public ComponentOf<Inert>
{
public:
    static constexpr const char* kKindName = "Inert";
};

// An entry point given by a base between the kind and Component, as Graphic is for Image.
class StepsBase : public Component
{
public:
    void OnPhysicsStep() override { Note(*this, "physics"); }
};
template<class T>
class StepsBaseOf : public StepsBase
{
public:
    std::unique_ptr<Component> Clone() const override
    {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
    const char* KindName() const override { return T::kKindName; }
    unsigned EntryPoints() const override { return EntryPointsOf<T>(); }
};
class Stepper : public StepsBaseOf<Stepper>
{
public:
    static constexpr const char* kKindName = "Stepper";
    void OnAfterRender() override { Note(*this, "afterRender"); }
};

// Written without ComponentOf: the engine cannot tell what it overrides, so it calls everything.
class HandWritten : public Component
{
public:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<HandWritten>(*this); }
    const char* KindName() const override { return "HandWritten"; }
    void OnLateFrame() override { Note(*this, "late"); }
};

static_assert(EntryPointsOf<Inert>() == 0u);
static_assert(EntryPointsOf<StartsOnly>() == kOnSceneStart);
static_assert(EntryPointsOf<FramesOnly>() == kOnFrame);
static_assert(EntryPointsOf<LateOnly>() == kOnLateFrame);
static_assert(EntryPointsOf<Stepper>() == (kOnPhysicsStep | kOnAfterRender));
static_assert(EntryPointsOf<Recorder>() == kAllEntryPoints);

// A kind whose OnDestroy counts the live components of its kind the world still finds.
class CountsOnDestroy : public ComponentOf<CountsOnDestroy>
{
public:
    static constexpr const char* kKindName = "CountsOnDestroy";
    std::vector<size_t>* seen = nullptr;
    void OnDestroy() override
    {
        if (seen)
            seen->push_back(TheWorld().FindObjectsOfType<CountsOnDestroy>().size());
    }
};

template<class T>
Lines NamesOf(const std::vector<T*>& found)
{
    Lines names;
    for (const T* c : found)
        names.push_back(c->gameObject().name);
    return names;
}

class ComponentLists : public ::testing::Test
{
protected:
    TestWorld tw;
    World& world = tw.world;
    void SetUp() override { RecorderJournal().clear(); }
};
}   // namespace

TEST_F(ComponentLists, EachKindIsCalledOnTheEntryPointsItHasInCreationOrder)
{
    world.time.fixedDeltaTime = 1.0f / 60.0f;
    GameObject* hidden = world.CreateObject("Hidden");
    hidden->SetActive(false);
    hidden->AddComponent<FramesOnly>();
    world.CreateObject("Late")->AddComponent<LateOnly>();
    world.CreateObject("Stepper")->AddComponent<Stepper>();
    world.CreateObject("Inert")->AddComponent<Inert>();
    world.CreateObject("Hand")->AddComponent<HandWritten>();
    // Its start hides the object made after it, which therefore does not start this frame.
    GameObject* later = nullptr;
    StartsOnly* starter = world.CreateObject("Starter")->AddComponent<StartsOnly>();
    later = world.CreateObject("Later");
    later->AddComponent<FramesOnly>();
    starter->action = [&later]
    {
        later->SetActive(false);
    };
    world.CreateObject("Recorder")->AddComponent<Recorder>();
    RecorderJournal().clear();

    tw.RunFrames(1);
    EXPECT_EQ(RecorderJournal(), (Lines{"Starter:start", "Recorder:start", "Stepper:physics",
                                        "Recorder:physics", "Recorder:frame", "Late:late", "Hand:late",
                                        "Recorder:late", "Stepper:afterRender", "Recorder:afterRender"}));

    // Shown again, both frame-only components start and take their frames in creation order.
    RecorderJournal().clear();
    starter->action = nullptr;
    hidden->SetActive(true);
    later->SetActive(true);
    tw.RunFrames(1);
    EXPECT_EQ(RecorderJournal(), (Lines{"Stepper:physics", "Recorder:physics", "Hidden:frame", "Later:frame",
                                        "Recorder:frame", "Late:late", "Hand:late", "Recorder:late",
                                        "Stepper:afterRender", "Recorder:afterRender"}));
}

TEST_F(ComponentLists, FindObjectsOfTypeKeepsCreationOrderAsComponentsComeAndGo)
{
    // A list first asked for after some of its kind exist, then kept up to date.
    world.CreateObject("A")->AddComponent<Image>();
    GameObject* b = world.CreateObject("B");
    b->AddComponent<Text>();
    EXPECT_EQ(NamesOf(world.FindObjectsOfType<Graphic>()), (Lines{"A", "B"}));   // a base kind finds both
    EXPECT_EQ(NamesOf(world.FindObjectsOfType<Text>()), (Lines{"B"}));

    Image* c = world.CreateObject("C")->AddComponent<Image>();
    GameObject* d = world.CreateObject("D");
    d->AddComponent<Text>();
    EXPECT_EQ(NamesOf(world.FindObjectsOfType<Graphic>()), (Lines{"A", "B", "C", "D"}));
    EXPECT_EQ(world.FindObjectOfType<Text>()->gameObject().name, "B");

    // Removed alone: gone at once. Destroyed with its object: there to the end of the frame.
    c->gameObject().RemoveComponent(c);
    world.Destroy(b);
    EXPECT_EQ(NamesOf(world.FindObjectsOfType<Graphic>()), (Lines{"A", "B", "D"}));
    tw.RunFrames(1);
    EXPECT_EQ(NamesOf(world.FindObjectsOfType<Graphic>()), (Lines{"A", "D"}));
    EXPECT_EQ(world.FindObjectOfType<Text>()->gameObject().name, "D");

    // Added after the removals: behind the rest, as in a plain search.
    world.CreateObject("E")->AddComponent<Text>();
    d->SetActive(false);   // inactive components are still found
    EXPECT_EQ(NamesOf(world.FindObjectsOfType<Graphic>()), (Lines{"A", "D", "E"}));
    EXPECT_EQ(world.FindObjectOfType<Button>(), nullptr);

    Lines visited;
    world.ForEachObjectOfType<Text>([&visited](Text& t) { visited.push_back(t.gameObject().name); });
    EXPECT_EQ(visited, (Lines{"D", "E"}));
}

TEST_F(ComponentLists, ASceneLoadKeepsTheSurvivorsFirstAndTheNewSceneBehind)
{
    std::vector<size_t> seen;
    const auto build = [this, &seen]
    {
        for (const char* name : {"One", "Two", "Three"})
            world.CreateObject(name)->AddComponent<CountsOnDestroy>()->seen = &seen;
    };
    world.SetBuildList({{"Scene", build}});
    GameObject* keeper = world.CreateObject("Keeper");
    keeper->surviveSceneLoad = true;
    keeper->AddComponent<CountsOnDestroy>();
    world.LoadSceneNow(0);
    EXPECT_EQ(NamesOf(world.FindObjectsOfType<CountsOnDestroy>()), (Lines{"Keeper", "One", "Two", "Three"}));

    world.LoadSceneNow(0);
    // Torn down last-made first; each one's OnDestroy sees itself and those not yet gone.
    EXPECT_EQ(seen, (std::vector<size_t>{4, 3, 2}));
    EXPECT_EQ(NamesOf(world.FindObjectsOfType<CountsOnDestroy>()), (Lines{"Keeper", "One", "Two", "Three"}));
    EXPECT_EQ(world.Objects().size(), 4u);
    for (CountsOnDestroy* c : world.FindObjectsOfType<CountsOnDestroy>())
        EXPECT_TRUE(IsLive(c));
    world.Clear();   // while `seen` is still there for their OnDestroy
}

TEST(ComponentListsAcrossWorlds, EachWorldFindsItsOwnComponents)
{
    // The kinds' numbers are the process's, their lists each world's own.
    {
        TestWorld first;
        first.world.CreateObject("First")->AddComponent<LateOnly>();
        EXPECT_EQ(NamesOf(first.world.FindObjectsOfType<LateOnly>()), (Lines{"First"}));
    }
    TestWorld second;
    EXPECT_TRUE(second.world.FindObjectsOfType<LateOnly>().empty());
    second.world.CreateObject("Second")->AddComponent<LateOnly>();
    EXPECT_EQ(NamesOf(second.world.FindObjectsOfType<LateOnly>()), (Lines{"Second"}));
}
