// The light tower beside the lane follows the countdown: its lamps as a rule of the countdown
// state, and the tower itself through a whole countdown of a race.

#include "race/StartTree.h"

#include "RaceFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using StartTreeRule::CountdownState;
using StartTreeRule::Lamps;
using StartTreeRule::TreeLamps;

namespace
{
// Lights the first `lit` amber rows from row 0 and leaves green off: Ambers(2) sets amber[0] and
// amber[1]. `lit` must stay within 0 to 3, the number of amber rows.
Lamps Ambers(int lit)
{
    Lamps l;
    for (int row = 0; row < lit; ++row)
        l.amber[size_t(row)] = true;
    return l;
}
Lamps Green()
{
    Lamps l;
    l.green = true;
    return l;
}

TEST(StartTreeRule, LampsFollowTheCountdownLabel)
{
    struct Case
    {
        const char* what;
        CountdownState state;
        Lamps lamps;
    };
    // Before the clock runs, the lamps change where the countdown rounds to the next label, halves
    // going up: 3.5 still reads "04" and is dark, 3.49 reads "03" and lights one amber. Once it
    // runs, the race clock decides: green at 1.9 seconds, dark at 2.0.
    const Case cases[] = {
        {"finding an opponent", {false, 5.0f, false, 0.0}, {}},
        {"\"05\"", {true, 4.9f, false, 0.0}, {}},
        {"\"04\" up to its last instant", {true, 3.5f, false, 0.0}, {}},
        {"\"03\" from its first instant", {true, 3.49f, false, 0.0}, Ambers(1)},
        {"\"03\"", {true, 2.6f, false, 0.0}, Ambers(1)},
        {"\"02\"", {true, 2.49f, false, 0.0}, Ambers(2)},
        {"\"01\"", {true, 1.0f, false, 0.0}, Ambers(3)},
        {"\"01\" to its last instant", {true, 0.5f, false, 0.0}, Ambers(3)},
        {"\"GO!\" before the clock's first step", {true, 0.49f, false, 0.0}, Green()},
        {"\"GO!\"", {true, 0.2f, true, 0.3}, Green()},
        {"the launch", {true, -1.0f, true, 1.9}, Green()},
        {"after the start", {true, -1.2f, true, 2.0}, {}},
        {"far into the race", {true, -20.0f, true, 20.0}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TreeLamps(c.state), c.lamps) << c.what;
}

// A tower of four lamp rows with a material for each look, standing in the race scene.
struct Tower
{
    // Rows 0 to 2 become the ambers and row 3 the green. The tree holds pointers to this struct's
    // own materials, so a Tower must stay in place, uncopied, while frames run.
    explicit Tower(World& world)
    {
        // All four share one colour, so the looks differ only by which material a lamp wears.
        for (Material* m : {&amberOn, &amberOff, &greenOn, &greenOff})
            m->color = {1, 1, 1, 1};
        GameObject* root = world.CreateObject("Start Tree");
        tree = root->AddComponent<StartTree>();
        for (int row = 0; row < 4; ++row)
        {
            MeshRenderer* lamp = world.CreateObject("Lamp", root)->AddComponent<MeshRenderer>();
            // Set on purpose, so that the test can see the tree clear it.
            lamp->isStatic = true;
            (row < 3 ? tree->amberLamps.emplace_back(lamp) : tree->greenLamps) = lamp;
        }
        tree->amberOn = &amberOn;
        tree->amberOff = &amberOff;
        tree->greenOn = &greenOn;
        tree->greenOff = &greenOff;
    }
    // What the lamps wear, as the lamps the rule says.
    Lamps Worn() const
    {
        // A lamp wearing neither of its materials reads as unlit here, which is why EveryLookSet
        // is checked separately.
        Lamps l;
        for (size_t row = 0; row < 3; ++row)
            l.amber[row] = tree->amberLamps[row]->material == &amberOn;
        l.green = tree->greenLamps->material == &greenOn;
        return l;
    }
    bool EveryLookSet() const
    {
        for (const MeshRenderer* lamp : tree->amberLamps)
            if (lamp->material != &amberOn && lamp->material != &amberOff)
                return false;
        return tree->greenLamps->material == &greenOn || tree->greenLamps->material == &greenOff;
    }
    Material amberOn, amberOff, greenOn, greenOff;
    StartTree* tree = nullptr;
};

TEST(StartTree, FollowsAWholeCountdownFrameByFrame)
{
    RaceScene race;
    race.Load();
    Tower tower(race.tw.world);
    race.Frames(1);
    ASSERT_TRUE(tower.EveryLookSet());
    for (const MeshRenderer* lamp : tower.tree->amberLamps)
        EXPECT_FALSE(lamp->isStatic) << "a lamp that changes is not merged with the static scenery";

    // Frame by frame, from the pre-race wait to two seconds after the start, what the countdown
    // label said and what the tower showed with it.
    std::map<std::string, std::vector<Lamps>> byLabel;
    // Compared with the last entry only, so a look that comes back, such as dark at both ends, is
    // recorded again.
    std::vector<Lamps> order;   // the tower's looks, each change once
    bool sawWait = false;
    // 840 frames, fourteen seconds at 60 frames a second; the checks after the loop fail if the
    // wait or the start was not reached in that time.
    for (int frame = 0; frame < 60 * 14; ++frame)
    {
        race.Frames(1);
        // What the tree reports must match the materials really on its lamps.
        EXPECT_EQ(tower.Worn(), tower.tree->Shown());
        const Lamps now = tower.Worn();
        if (order.empty() || !(order.back() == now))
            order.push_back(now);
        // No player car yet means the race is still finding an opponent. Skipping the rest keeps
        // these frames out of `byLabel`, where they would be filed under a label that is not part
        // of the countdown.
        if (race.gm->playerController == nullptr)
        {
            sawWait = true;
            EXPECT_EQ(now, Lamps{}) << "dark while finding an opponent";
            continue;
        }
        if (!race.gm->gameStarted)
            byLabel[race.Display().countdownText->text].push_back(now);
        else if (race.gm->RaceClock() > StartTreeRule::kGreenSeconds + 0.05)
        {
            // Frames between the release of the cars and this point get no check of their own, as
            // green is still due then; the 0.05 seconds leave room for the frame in which it goes
            // out. `order` covers that stretch.
            EXPECT_EQ(now, Lamps{}) << "dark again after the start";
        }
    }
    EXPECT_TRUE(sawWait);
    ASSERT_TRUE(race.gm->gameStarted);

    const std::map<std::string, Lamps> expected = {{"05", {}},        {"04", {}},        {"03", Ambers(1)},
                                                   {"02", Ambers(2)}, {"01", Ambers(3)}, {"GO!", Green()}};
    for (const auto& [label, lamps] : expected)
    {
        // Without this, a label that never appeared would give an empty list below and pass
        // unnoticed.
        ASSERT_TRUE(byLabel.count(label)) << "the countdown never showed " << label;
        for (const Lamps& seen : byLabel[label])
            EXPECT_EQ(seen, lamps) << "while the label read " << label;
    }
    // The whole run in order: a flicker, a skipped amber or a lamp lit again after the start would
    // add or drop an entry.
    const std::vector<Lamps> sequence = {{}, Ambers(1), Ambers(2), Ambers(3), Green(), {}};
    EXPECT_EQ(order, sequence);
}

}   // namespace
