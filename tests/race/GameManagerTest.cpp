// The race controller's record and its pop-up hide timer.

#include "race/GameManager.h"
#include "platform/UI.h"
#include "support/TestWorld.h"
#include "ui/UIHelper.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

namespace
{
// Owns a timer the way the player's car does: a component that is not the race controller.
class TimerOwner : public ComponentOf<TimerOwner>
{
public:
    // Gives this component a kind of its own, so its sequences belong to an owner other than the
    // controller and can be stopped separately.
    static constexpr const char* kKindName = "TimerOwner";
};

// Builds just the path the timer follows, from controller to UI manager to label, and lets each
// test move the clock by hand.
class DisableGamePopupTest : public ::testing::Test
{
protected:
    DisableGamePopupTest()
    {
        ui = tw.world.CreateObject("UI Manager")->AddComponent<UIManager>();
        GameObject* canvas = tw.world.CreateObject("canvas");
        // The label sits under a parent object so that a test can check that hiding it leaves the
        // parent switched on.
        popUp = tw.world.CreateObject("popup", canvas)->AddComponent<Text>();
        ui->inGameUI.gameUI.gamePopUp = popUp;
        // The controller is kept out of the world: only its timer is under test here, not its
        // creation wiring or scene start.
        manager.currentUIManager = ui;
    }

    // Opens the label together with its parents, since the timer under test has switched the label
    // off after an earlier message.
    void Show(const std::string& message)
    {
        UIHelper::EnableAllParents(popUp->gameObject());
        popUp->text = message;
    }
    // Reads the label's own switch, which is the one the timer changes, and does not look at the
    // parents.
    bool Shown() const { return popUp->gameObject().ActiveSelf(); }
    // Frames of 0.1 s of real time.
    void Run(float seconds) { tw.RunFrames(static_cast<int>(seconds * 10.0f + 0.5f), 0.1f); }

    // Members are destroyed in reverse order, so the world, declared first, outlives the
    // controller whose sequences run in it.
    TestWorld tw;
    UIManager* ui = nullptr;
    Text* popUp = nullptr;
    GameManager manager;
};
}   // namespace

TEST(GameManagerRecord, FreshControllerHasItsDefaults)
{
    const GameManager m;
    struct Case
    {
        const char* field;
        // Flags, counts and lengths all become doubles to fit one table. The defaults are whole
        // numbers, which a double holds exactly, so comparing with == is sound.
        double actual, expected;
    };
    // The last two rows each cover a group: one pointer that is set turns the first into 1, and
    // any registered listener raises the sum in the second above 0.
    const Case cases[] = {
        {"roadType", double(int(m.roadType)), 0},
        {"perfectShifts", double(m.perfectShifts), 0},
        {"finishFlagDistance", m.finishFlagDistance, 400},
        {"startPlayerDistance", m.startPlayerDistance, 0},
        {"startOpponentDistance", m.startOpponentDistance, 0},
        {"roadLength", m.roadLength, 27},
        {"raceTrackLenght", m.raceTrackLenght, 0},
        {"hasOpponentFinished", double(m.hasOpponentFinished), 0},
        {"hasPlayerFinished", double(m.hasPlayerFinished), 0},
        {"gameStarted", double(m.gameStarted), 0},
        {"pause", double(m.pause), 0},
        {"pressGas", double(m.pressGas), 0},
        {"playerPerfectStart", double(m.playerPerfectStart), 0},
        {"opponentPerfectStart", double(m.opponentPerfectStart), 0},
        {"playerGoodStart", double(m.playerGoodStart), 0},
        {"findPlayersTimer", m.findPlayersTimer, 0},
        {"playerTime", m.playerTime, 0},
        {"opponentTime", m.opponentTime, -1},
        {"currentTimerValue", m.currentTimerValue, 0},
        {"startGameTimerValue", double(m.startGameTimerValue), 5},
        {"numRandomStart", double(m.numRandomStart), 0},
        {"references set",
         double(m.playerController || m.opponentController || m.playerSpawnPoint || m.opponentSpawnPoint ||
                m.mainCamera || m.gameAssets || m.currentUIManager || m.lastRoadPart || m.finishFlag ||
                m.playerCar || m.opponentCar || m.tempCarTransform || m.roadController || m.firstCar ||
                m.roadImage || m.opponentAvatar),
         0},
        {"hooks with actions",
         double(m.raceStartedEvent.ListenerCount() + m.perfectStartEvent.ListenerCount() +
                m.endUsingNitroEvent.ListenerCount()),
         0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.field;
    EXPECT_EQ(m.opponentName, "AI");
}

TEST_F(DisableGamePopupTest, HidesThePopUpTwoSecondsOfGameTimeLater)
{
    Show("Perfect Start!");
    manager.StartSequence(manager.DisableGamePopup());
    // The checks at 1.9 s and 2.1 s lie on either side of the 2 s limit, so the result does not
    // hang on which 0.1 s frame reaches it exactly.
    Run(1.9f);
    EXPECT_TRUE(Shown());
    Run(0.2f);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(popUp->gameObject().Parent()->ActiveSelf()) << "the parents stay as they are";
}

TEST_F(DisableGamePopupTest, AStoppedClockStretchesTheWait)
{
    Show("Good Start");
    manager.StartSequence(manager.DisableGamePopup());
    Run(1.0f);
    tw.world.time.timeScale = 0.0f;   // the pause screen is open
    // Ten real seconds pass, but at a time scale of 0 none of them count. The timer stays at 1.0
    // s, reaches 1.9 with the next run and passes 2 only with the last.
    Run(10.0f);
    EXPECT_TRUE(Shown());
    tw.world.time.timeScale = 1.0f;
    Run(0.9f);
    EXPECT_TRUE(Shown());
    Run(0.2f);
    EXPECT_FALSE(Shown());
}

TEST_F(DisableGamePopupTest, TimersOfOtherOwnersHideWhateverIsShownAndCancelledOnesHideNothing)
{
    TimerOwner* car = tw.world.CreateObject("car")->AddComponent<TimerOwner>();

    // The start message's timer hides a later "Perfect Shift" early.
    Show("Good Start");
    manager.StartSequence(manager.DisableGamePopup());
    Run(1.0f);
    Show("Perfect Shift");
    car->StartSequence(manager.DisableGamePopup());
    // The controller's timer is now at 2.1 s and has fired, while the car's stands at 1.1 s.
    // Neither knows which message it was started for; both simply switch off the same label.
    Run(1.1f);
    EXPECT_FALSE(Shown()) << "hidden 1 s after the shift by the start message's timer";

    // The car cancels its timer at each perfect shift: only the latest one hides.
    Run(1.0f);   // the car's first timer runs out here, on an already hidden label
    Show("Perfect Shift");
    car->StartSequence(manager.DisableGamePopup());
    // Leaves the car's timer 0.5 s short of its end. If it survived the stop below, it would hide
    // the new message well before the check at 1.9 s.
    Run(1.5f);
    // Must come before the new timer is started, as it stops whatever sequences the car has
    // running at that moment.
    car->StopAllSequences();
    Show("Perfect Shift");
    car->StartSequence(manager.DisableGamePopup());
    Run(1.9f);
    EXPECT_TRUE(Shown()) << "the cancelled timer hid nothing";
    Run(0.2f);
    EXPECT_FALSE(Shown());
}

TEST_F(DisableGamePopupTest, AMissingLabelIsSkipped)
{
    ui->inGameUI.gameUI.gamePopUp = nullptr;
    manager.StartSequence(manager.DisableGamePopup());
    Run(2.5f);
    // The sequence still has to run to its end when there is no label, not hang or stay registered
    // with the world.
    EXPECT_EQ(tw.world.RunningSequenceCount(), 0u);
    EXPECT_TRUE(Shown()) << "the label is not reachable, so it is left alone";
}
