/*
 * Checks when the consent screen asks, what each answer stores under "npa", and when the menu
 * follows. The first frame reads the store: with no answer, or -1, the dialog appears and game
 * time stops; otherwise the delay to the menu starts running. An answer hides the dialog and
 * restarts time, which lets the same delay run out. Frames have a fixed length, so waits can be
 * counted in frames.
 */
#include "services/UserConsent.h"

#include "platform/Browser.h"
#include "platform/Log.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class UserConsentTest : public ::testing::Test
{
protected:
    static constexpr float kStep = 0.05f;   // seconds of real time per frame

    void SetUp() override
    {
        SetLogQuiet(true);
        ClearRecentLog();
        SetBrowserDisabled(true);
        tw.world.SetBuildList({{"Consent", {}}, {"Menu", {}}});
        tw.world.LoadSceneNow(0);
        dialog = tw.world.CreateObject("PrivacyPolicyCanvas");
        dialog->SetActive(false);
        // The fields are filled in after the component is added but before any frame runs, and the
        // check for a stored answer happens in the first frame, so tests can still change the
        // store or the delay.
        consent = tw.world.CreateObject("Consent")->AddComponent<UserConsent>();
        consent->privacyPolicyCanvas = dialog;
        consent->privacyPolicyLink = "https://privacy.test/policy";
    }
    void TearDown() override { SetBrowserDisabled(false); }

    void Frames(int n) { tw.RunFrames(n, kStep); }
    bool InMenu() const { return tw.world.ActiveSceneName() == "Menu"; }

    TestWorld tw;
    GameObject* dialog = nullptr;
    UserConsent* consent = nullptr;
};
}   // namespace

TEST_F(UserConsentTest, AsksWhenNeverAskedOrAskedAgain)
{
    struct Case
    {
        bool stored;
        int npa;
        bool asks;
    };
    for (const Case c :
         {Case{false, 0, true}, Case{true, -1, true}, Case{true, 0, false}, Case{true, 1, false}})
    {
        SCOPED_TRACE("stored " + std::to_string(c.stored) + " npa " + std::to_string(c.npa));
        TestWorld fresh;
        if (c.stored)
            fresh.store.SetInt("npa", c.npa);
        GameObject* canvas = fresh.world.CreateObject("PrivacyPolicyCanvas");
        canvas->SetActive(false);
        auto* screen = fresh.world.CreateObject("Consent")->AddComponent<UserConsent>();
        screen->privacyPolicyCanvas = canvas;
        fresh.RunFrames(1);
        EXPECT_EQ(canvas->ActiveSelf(), c.asks);
        EXPECT_EQ(fresh.world.time.timeScale, c.asks ? 0.0f : 1.0f);
        EXPECT_EQ(fresh.store.HasKey("npa"), c.stored) << "asking stores nothing";
    }
    // The loop's worlds are gone by now, so the fixture's world is made current again before
    // teardown.
    SetCurrentWorld(&tw.world);
}

TEST_F(UserConsentTest, EachAnswerStoresItsValueHidesTheDialogAndRestoresTime)
{
    struct Case
    {
        void (*button)(UserConsent&);
        int stored;
    };
    const Case cases[] = {{[](UserConsent& u) { u.buttonPersonalizedAds(); }, 0},
                          {[](UserConsent& u) { u.buttonNonPersonalizedAds(); }, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("stores " + std::to_string(c.stored));
        // Putting back -1 makes the second round ask again; otherwise the answer stored by the
        // first round would keep the dialog down.
        tw.store.SetInt("npa", -1);
        consent->checkForGDPR();
        ASSERT_TRUE(dialog->ActiveSelf());
        ASSERT_EQ(tw.world.time.timeScale, 0.0f);
        c.button(*consent);
        // The default 99 is neither answer, so a missing key can't pass for a stored 0.
        EXPECT_EQ(tw.store.GetInt("npa", 99), c.stored);
        EXPECT_FALSE(dialog->ActiveSelf());
        EXPECT_EQ(tw.world.time.timeScale, 1.0f);
    }
}

TEST_F(UserConsentTest, StartGameLoadsTheMenuAfterTheFrame)
{
    consent->StartGame();
    EXPECT_EQ(tw.world.ActiveSceneName(), "Consent");
    // The load is only queued here; the scene changes while the next frame runs, so code after
    // StartGame still sees the old one.
    EXPECT_TRUE(tw.world.SceneLoadPending());
    tw.world.RunFrame(kStep);
    EXPECT_TRUE(InMenu());
}

TEST_F(UserConsentTest, TheMenuOpensOneDelayAfterTheAnswer)
{
    consent->loadingDelay = 1.0f;
    // At time scale 0 these 200 frames of 0.05 s add nothing to the one-second delay. After the
    // answer, 18 frames make 0.9 s and four more 1.1 s, leaving two frames of slack on each side
    // for rounding.
    Frames(200);   // ten seconds with the dialog up: the scene stands still
    ASSERT_TRUE(dialog->ActiveSelf());
    EXPECT_FALSE(InMenu());

    consent->buttonNonPersonalizedAds();
    Frames(18);   // 0.9 s of game time
    EXPECT_FALSE(InMenu());
    Frames(4);
    EXPECT_TRUE(InMenu());
    EXPECT_EQ(tw.store.GetInt("npa"), 1);
}

TEST_F(UserConsentTest, WithAStoredAnswerTheMenuOpensOneDelayAfterTheStart)
{
    // The answer has to be stored before the first frame, or the dialog would come up and stop the
    // delay.
    tw.store.SetInt("npa", 0);
    consent->loadingDelay = 1.0f;
    Frames(18);
    EXPECT_FALSE(InMenu());
    EXPECT_FALSE(dialog->ActiveSelf());
    Frames(4);
    EXPECT_TRUE(InMenu());
}

TEST_F(UserConsentTest, ThePrivacyLinkGoesToTheBrowserOnlyWhenItIsAWebAddress)
{
    consent->urlManager(consent->privacyPolicyLink);
    EXPECT_EQ(RecentLogLines(),
              std::vector<std::string>{"browser: switched off; would open https://privacy.test/policy"});

    ClearRecentLog();
    consent->urlManager("file:///etc/passwd");
    ASSERT_EQ(RecentLogLines().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the wording free.
    EXPECT_EQ(RecentLogLines()[0].rfind("warning: browser: refused", 0), 0u) << RecentLogLines()[0];
}
