#include "services/InterstitialAdManager.h"

#include "platform/Ads.h"
#include "platform/Log.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace std::chrono_literals;

bool Logged(const std::string& line)
{
    const std::vector<std::string> lines = RecentLogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The advert's events arrive on another thread; give them a generous bound to show up.
bool WaitForLogLine(const std::string& line)
{
    for (auto until = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < until;)
    {
        if (Logged(line))
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

std::vector<std::string> HandlerLines()
{
    std::vector<std::string> out;
    for (const std::string& line : RecentLogLines())
        if (line.rfind("Handle", 0) == 0)
            out.push_back(line);
    return out;
}

class InterstitialAdManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetLogQuiet(true);
        ClearRecentLog();
        ClearAdsLog();
        SetAdsSimulation(AdsSimulation{0.0, -1.0, {}});
        tw.world.SetBuildList({{"Consent", {}}, {"Race", {}}, {"Menu", {}}});
        tw.world.LoadSceneNow(0);
    }
    void TearDown() override
    {
        tw.world.Clear();
        SetAdsSimulation(AdsSimulation{});
        ClearAdsLog();
    }

    InterstitialAdManager* AddManager(const std::string& name = "Ads", const std::string& unit = "unit-test")
    {
        GameObject* object = tw.world.CreateObject(name);
        auto* manager = object->AddComponent<InterstitialAdManager>();
        manager->intersticialID = unit;
        return manager;
    }

    // A manager that has started (read "npa") and asked for an advert that has loaded.
    InterstitialAdManager* LoadedManager()
    {
        InterstitialAdManager* manager = AddManager();
        tw.RunFrames(1);
        manager->resquestIntersticial();
        EXPECT_TRUE(WaitForLogLine("HandleAdLoaded event received"));
        return manager;
    }

    TestWorld tw;
};
}   // namespace

// The consent screen that carries the manager stores its answer after the manager has started,
// and the garage's "Ad choices" stores -1 and asks again: each request carries what is stored at
// that moment, whatever the manager read when it started.
TEST_F(InterstitialAdManagerTest, EachRequestCarriesTheConsentStoredAtThatMoment)
{
    struct Case
    {
        const char* what;
        std::optional<int> atStart;     // stored when the manager starts; none = never asked
        std::optional<int> atRequest;   // stored before the request; none = unchanged
        const char* logged;             // the bare number logged at start
        const char* sent;
    };
    const Case cases[] = {
        {"never asked", std::nullopt, std::nullopt, "0", "0"},
        {"asked again, not answered yet", -1, std::nullopt, "-1", "-1"},
        {"first launch answered non-personalised", std::nullopt, 1, "0", "1"},
        {"asked again and answered personalised", -1, 0, "-1", "0"},
        {"answered earlier, kept", 1, std::nullopt, "1", "1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestWorld fresh;   // a store of its own for each case
        ClearAdsLog();
        ClearRecentLog();
        if (c.atStart)
            fresh.store.SetInt("npa", *c.atStart);
        GameObject* object = fresh.world.CreateObject("Ads");
        auto* manager = object->AddComponent<InterstitialAdManager>();
        manager->intersticialID = std::string("unit-") + c.sent;
        fresh.RunFrames(1);
        EXPECT_EQ(RecentLogLines(), std::vector<std::string>{c.logged})
            << "the value at start is logged as a bare number";

        if (c.atRequest)
            fresh.store.SetInt("npa", *c.atRequest);
        manager->resquestIntersticial();
        const std::vector<AdsLogEntry> log = AdsLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].adUnitId, manager->intersticialID);
        EXPECT_EQ(log[0].extras, (std::vector<std::pair<std::string, std::string>>{{"npa", c.sent}}));
        EXPECT_EQ(std::to_string(manager->npaValue), c.sent);
    }
    SetCurrentWorld(&tw.world);
}

// A restart shows the advert and loads the next race, whose start asks for a new advert: the
// shown one must stay on screen until the player closes it, and close with its line.
TEST_F(InterstitialAdManagerTest, AShownAdvertOutlivesTheNextRequestUntilItHasClosed)
{
    InterstitialAdManager* manager = LoadedManager();
    manager->showIntersticialAd();
    ASSERT_TRUE(WaitForLogLine("HandleAdOpened event received"));
    InterstitialAd* shown = manager->adintersticial.get();

    tw.world.LoadScene("Race");
    tw.RunFrames(1);
    manager->resquestIntersticial();   // the next race's start
    EXPECT_NE(manager->adintersticial.get(), shown) << "the request has an advert of its own";
    EXPECT_TRUE(AdvertShowing()) << "the shown advert is still on screen";

    EXPECT_TRUE(CloseShowingAdvert());
    EXPECT_TRUE(WaitForLogLine("HandleAdClosed event received")) << "the advert that opened closes";
    EXPECT_FALSE(AdvertShowing());

    // The next request lets the finished one go; nothing of it is heard again.
    ClearRecentLog();
    manager->resquestIntersticial();
    ASSERT_TRUE(WaitForLogLine("HandleAdLoaded event received"));
    EXPECT_EQ(HandlerLines(), std::vector<std::string>{"HandleAdLoaded event received"});
    EXPECT_EQ(AdsShownCount(), 1);
}

TEST_F(InterstitialAdManagerTest, EachEventWritesItsLine)
{
    InterstitialAdManager* manager = LoadedManager();
    manager->showIntersticialAd();
    EXPECT_TRUE(WaitForLogLine("HandleAdOpened event received"));
    manager->adintersticial->FollowAdvert();
    EXPECT_TRUE(WaitForLogLine("HandleAdLeavingApplication event received"));
    EXPECT_TRUE(CloseShowingAdvert());
    EXPECT_TRUE(WaitForLogLine("HandleAdClosed event received"));
    EXPECT_EQ(HandlerLines(),
              (std::vector<std::string>{"HandleAdLoaded event received", "HandleAdOpened event received",
                                        "HandleAdLeavingApplication event received",
                                        "HandleAdClosed event received"}));
    EXPECT_EQ(AdsLog().size(), 1u) << "a close makes no new request";
}

TEST_F(InterstitialAdManagerTest, AFailedLoadWritesTheMessageAndNothingElse)
{
    struct Case
    {
        const char* unit;
        const char* forcedFailure;
        const char* line;
    };
    for (const Case c :
         {Case{"", "",
               "HandleFailedToReceiveAd event received with message: The ad unit identifier is empty"},
          Case{"unit-test", "No fill", "HandleFailedToReceiveAd event received with message: No fill"}})
    {
        SetAdsSimulation(AdsSimulation{0.0, -1.0, c.forcedFailure});
        ClearRecentLog();
        ClearAdsLog();
        InterstitialAdManager* manager = AddManager("Ads", c.unit);
        tw.RunFrames(1);
        manager->resquestIntersticial();
        ASSERT_TRUE(WaitForLogLine(c.line));
        std::this_thread::sleep_for(5ms);
        EXPECT_EQ(HandlerLines(), std::vector<std::string>{c.line});
        EXPECT_EQ(AdsLog().size(), 1u) << "no retry after a failure";
        manager->showIntersticialAd();
        EXPECT_EQ(AdsShownCount(), 0);
        tw.world.Destroy(&manager->gameObject());
        tw.RunFrames(1);
    }
}

TEST_F(InterstitialAdManagerTest, ShowsOnlyAnAdvertThatHasLoaded)
{
    InterstitialAdManager* manager = AddManager();
    tw.RunFrames(1);
    manager->showIntersticialAd();   // nothing requested yet
    EXPECT_EQ(AdsShownCount(), 0);

    SetAdsSimulation(AdsSimulation{30.0, -1.0, {}});
    manager->resquestIntersticial();
    manager->showIntersticialAd();   // still loading
    EXPECT_EQ(AdsShownCount(), 0);
    EXPECT_FALSE(AdvertShowing());

    SetAdsSimulation(AdsSimulation{0.0, -1.0, {}});
    manager->resquestIntersticial();   // the next race replaces the advert in flight
    ASSERT_TRUE(WaitForLogLine("HandleAdLoaded event received"));
    manager->showIntersticialAd();
    EXPECT_EQ(AdsShownCount(), 1);
    EXPECT_TRUE(manager->adintersticial->IsShowing());
    EXPECT_EQ(AdsLog().size(), 2u);
}

TEST_F(InterstitialAdManagerTest, OneLiveInstanceSurvivesLoadsAndALaterCopyReplacesADestroyedOne)
{
    InterstitialAdManager* first = AddManager("First");
    InterstitialAdManager* second = AddManager("Second");
    EXPECT_EQ(InterstitialAdManager::include, first);
    EXPECT_TRUE(first->gameObject().surviveSceneLoad);
    EXPECT_EQ(first->gameObject().tag, "VexilTag");
    tw.RunFrames(1);
    EXPECT_FALSE(IsLive(second)) << "the copy destroys its whole object";
    EXPECT_EQ(tw.world.Find("Second"), nullptr);
    EXPECT_EQ(RecentLogLines(), std::vector<std::string>{"0"}) << "only the live instance starts";

    tw.world.LoadScene("Race");
    tw.RunFrames(1);
    ASSERT_TRUE(IsLive(first));
    EXPECT_EQ(InterstitialAdManager::include, first);
    EXPECT_EQ(tw.world.FindWithTag("VexilTag"), &first->gameObject());

    // The menu header's ad-settings button destroys it by its tag.
    tw.world.Destroy(tw.world.FindWithTag("VexilTag"));
    tw.RunFrames(1);
    EXPECT_EQ(InterstitialAdManager::include, nullptr);
    InterstitialAdManager* next = AddManager("Next");
    EXPECT_EQ(InterstitialAdManager::include, next);
    tw.RunFrames(1);
    EXPECT_TRUE(IsLive(next));
}

TEST_F(InterstitialAdManagerTest, ACopyMadeFromATemplateKeepsTheDesignerFields)
{
    GameObject* prefab = Templates().CreateTemplate("AdsTemplate");
    auto* original = prefab->AddComponent<InterstitialAdManager>();
    original->intersticialID = "unit-from-template";
    GameObject* copy = tw.world.Instantiate(*prefab);
    auto* manager = copy->GetComponent<InterstitialAdManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->intersticialID, "unit-from-template");
    EXPECT_EQ(manager->adintersticial, nullptr);
    EXPECT_EQ(InterstitialAdManager::include, manager);
}

// Destroying the manager (or the whole world) while its advert is still loading must wait for
// the advert's worker, so no handler writes a line afterwards. Run under the sanitizers this
// also shows that nothing touches freed memory.
TEST_F(InterstitialAdManagerTest, DestroyingTheManagerDuringALoadIsSafe)
{
    for (int round = 0; round < 30; ++round)
    {
        SetAdsSimulation(AdsSimulation{(round % 3) * 0.0005, -1.0, {}});
        InterstitialAdManager* manager = AddManager();
        tw.RunFrames(1);
        manager->resquestIntersticial();
        if (round % 2)
            std::this_thread::sleep_for(std::chrono::microseconds(round * 30));
        if (round % 3 == 2)
        {
            tw.world.Clear();
        }
        else
        {
            tw.world.Destroy(&manager->gameObject());
            tw.RunFrames(1);
        }
        ClearRecentLog();
        std::this_thread::sleep_for(2ms);
        EXPECT_TRUE(HandlerLines().empty()) << "round " << round;
        EXPECT_EQ(InterstitialAdManager::include, nullptr);
    }
}
