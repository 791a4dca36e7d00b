/*
 * Drives simulated interstitial adverts through loading, showing and closing, and checks the
 * events, state and log they leave behind. Events arrive on a thread other than the test's, so a
 * recorder collects them under a lock and the tests wait for a number of events before they look
 * at the result. The simulation settings and the log are shared by the whole process, which is why
 * the fixture resets them around each test. The last tests cover lifetime: when a shown advert may
 * be released, and what happens when it is destroyed while a handler is running or by the handler
 * itself.
 */
#include "platform/Ads.h"

#include "platform/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace std::chrono_literals;

// Collects the events of one advert with the thread each arrived on.
struct EventRecorder
{
    struct Event
    {
        std::string name;
        std::string message;
        std::thread::id thread;
    };

    // Guards the event list, which the advert's thread fills while the test's thread reads it.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Event> events;

    // Runs on whichever thread delivers the event and stores that thread's id. The lock is
    // released before the notification, so a woken waiter does not immediately block on it.
    void Add(const std::string& name, const std::string& message = {})
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            events.push_back({name, message, std::this_thread::get_id()});
        }
        changed.notify_all();
    }

    // The handlers keep a pointer to this recorder, so it must outlive the advert. The tests
    // declare the recorder first; locals are destroyed in reverse order, so the advert goes before
    // it.
    void Attach(InterstitialAd& ad)
    {
        ad.SubscribeLoaded([this](InterstitialAd&, const AdEventArgs&) { Add("loaded"); });
        ad.SubscribeFailedToLoad([this](InterstitialAd&, const AdFailedToLoadEventArgs& a)
                                 { Add("failed", a.message); });
        ad.SubscribeOpening([this](InterstitialAd&, const AdEventArgs&) { Add("opening"); });
        ad.SubscribeClosed([this](InterstitialAd&, const AdEventArgs&) { Add("closed"); });
        ad.SubscribeLeavingApplication([this](InterstitialAd&, const AdEventArgs&) { Add("leaving"); });
    }

    // Waits (up to a generous bound, for slow machines) until `count` events have arrived.
    std::vector<Event> WaitFor(size_t count)
    {
        // Returns a copy, so callers can inspect it without the lock. On a timeout it holds fewer
        // events than asked for, and it may also hold more, so a caller that needs an exact number
        // has to check the size.
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, 5s, [&] { return events.size() >= count; });
        return events;
    }

    std::vector<std::string> Names()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> names;
        for (const Event& e : events)
            names.push_back(e.name);
        return names;
    }
};

AdRequest NpaRequest(const std::string& value)
{
    AdRequest request;
    request.AddExtra("npa", value);
    return request;
}

class AdsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetLogQuiet(true);
        AdsSimulation simulation;
        // Without a delay the tests wait only for the thread to deliver the result.
        simulation.loadDelaySeconds = 0.0;
        simulation.showSeconds = -1.0;   // closed by the test, not by the clock
        SetAdsSimulation(simulation);
        ClearAdsLog();
    }
    void TearDown() override
    {
        // Puts the default settings back, so that tests outside this fixture do not inherit
        // adverts that never close.
        SetAdsSimulation(AdsSimulation{});
        ClearAdsLog();
    }
};
}   // namespace

TEST_F(AdsTest, ReportsEveryEventFromItsOwnThreadInOrder)
{
    EventRecorder recorder;
    InterstitialAd ad("unit-a");
    recorder.Attach(ad);

    ad.LoadAd(NpaRequest("1"));
    recorder.WaitFor(1);
    ASSERT_TRUE(ad.IsLoaded());
    ASSERT_TRUE(ad.Show());
    EXPECT_TRUE(ad.IsShowing());
    EXPECT_TRUE(AdvertShowing());
    ad.FollowAdvert();
    // Waits for "opening" and "leaving" before closing, so that the order of the four events is
    // settled by the test and not by chance.
    recorder.WaitFor(3);
    ad.Close();
    const auto events = recorder.WaitFor(4);

    ASSERT_EQ(recorder.Names(), (std::vector<std::string>{"loaded", "opening", "leaving", "closed"}));
    for (const auto& e : events)
        EXPECT_NE(e.thread, std::this_thread::get_id()) << e.name << " arrived on the caller's thread";
    EXPECT_FALSE(ad.IsShowing());
    EXPECT_FALSE(ad.IsLoaded()) << "an advert is shown once";
    EXPECT_FALSE(AdvertShowing());
    EXPECT_EQ(AdsShownCount(), 1);
}

// Covers each state in which Show must refuse: before a load, during one, while already on screen,
// and after the advert has been shown.
TEST_F(AdsTest, ShowsOnlyALoadedAdvertAndOnlyOnce)
{
    AdsSimulation slow = GetAdsSimulation();
    slow.loadDelaySeconds = 30.0;   // never finishes within the test; the destructor cuts it short
    SetAdsSimulation(slow);
    {
        EventRecorder recorder;
        InterstitialAd loading("unit-a");
        recorder.Attach(loading);
        EXPECT_FALSE(loading.Show()) << "not loaded yet";
        loading.LoadAd(NpaRequest("0"));
        EXPECT_FALSE(loading.IsLoaded());
        EXPECT_FALSE(loading.Show());
        EXPECT_FALSE(loading.IsShowing());
        EXPECT_TRUE(recorder.Names().empty());
    }

    // The values are the load delay, the show time and the forced failure message, here left
    // empty. The advert of the block above has been destroyed by now.
    SetAdsSimulation(AdsSimulation{0.0, -1.0, {}});
    EventRecorder recorder;
    InterstitialAd ad("unit-a");
    recorder.Attach(ad);
    ad.LoadAd(NpaRequest("0"));
    recorder.WaitFor(1);
    ASSERT_TRUE(ad.Show());
    EXPECT_FALSE(ad.Show()) << "already showing";
    ad.Close();
    recorder.WaitFor(3);
    EXPECT_FALSE(ad.Show()) << "spent";
    // The three events so far are loaded, opening and closed, so the answer to this second load is
    // the fourth.
    ad.LoadAd(NpaRequest("0"));
    const auto events = recorder.WaitFor(4);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[3].name, "failed") << "a shown advert cannot be loaded again";
    EXPECT_EQ(AdsShownCount(), 1);
}

TEST_F(AdsTest, FailsToLoadWithTheNetworksMessage)
{
    struct Case
    {
        const char* unit;
        const char* forcedFailure;
        const char* message;
    };
    // Two sources of failure: an empty unit, which the advert reports by itself, and a message
    // forced through the simulation settings.
    for (const Case c :
         {Case{"", "", "The ad unit identifier is empty"}, Case{"unit-a", "No fill", "No fill"}})
    {
        SetAdsSimulation(AdsSimulation{0.0, -1.0, c.forcedFailure});
        EventRecorder recorder;
        InterstitialAd ad(c.unit);
        recorder.Attach(ad);
        ad.LoadAd(NpaRequest("0"));
        const auto events = recorder.WaitFor(1);
        ASSERT_EQ(events.size(), 1u) << c.message;
        EXPECT_EQ(events[0].name, "failed");
        EXPECT_EQ(events[0].message, c.message);
        EXPECT_NE(events[0].thread, std::this_thread::get_id());
        EXPECT_FALSE(ad.IsLoaded());
        EXPECT_FALSE(ad.Show());

        // A failed load may be tried again.
        SetAdsSimulation(AdsSimulation{0.0, -1.0, {}});
        // The advert already exists when the settings change, so each load has to read them anew.
        ad.LoadAd(NpaRequest("0"));
        const auto retried = recorder.WaitFor(2);
        ASSERT_EQ(retried.size(), 2u);
        // Removing the forced failure cures only the second case; the empty unit fails on every
        // attempt.
        EXPECT_EQ(retried[1].name, *c.unit ? "loaded" : "failed");
    }
}

TEST_F(AdsTest, ClosesItselfAfterTheShowTime)
{
    // A show time of a hundredth of a second makes the advert close without any call to Close.
    SetAdsSimulation(AdsSimulation{0.0, 0.01, {}});
    EventRecorder recorder;
    InterstitialAd ad("unit-a");
    recorder.Attach(ad);
    ad.LoadAd(NpaRequest("0"));
    recorder.WaitFor(1);
    ASSERT_TRUE(ad.Show());
    recorder.WaitFor(3);
    EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"loaded", "opening", "closed"}));
    EXPECT_FALSE(ad.IsShowing());
}

TEST_F(AdsTest, TheDriverCanCloseWhateverAdvertIsShowing)
{
    EventRecorder recorder;
    InterstitialAd ad("unit-a");
    recorder.Attach(ad);
    // With nothing on screen the call has nothing to close and says so by returning false.
    EXPECT_FALSE(CloseShowingAdvert());
    ad.LoadAd(NpaRequest("0"));
    recorder.WaitFor(1);
    ad.Show();
    EXPECT_TRUE(CloseShowingAdvert());
    recorder.WaitFor(3);
    EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"loaded", "opening", "closed"}));
}

TEST_F(AdsTest, LogsEachRequestWithUnitAndExtras)
{
    InterstitialAd a("unit-a");
    InterstitialAd b("");
    AdRequest request = NpaRequest("-1");
    request.AddExtra("npa", "1");   // setting an extra again replaces it
    a.LoadAd(request);
    b.LoadAd(NpaRequest("0"));

    // The log is read straight after the two calls, without waiting for any event, so LoadAd has
    // to write its entry before it returns. The request with the empty unit is logged as well,
    // although it cannot load.
    const std::vector<AdsLogEntry> log = AdsLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].adUnitId, "unit-a");
    EXPECT_EQ(log[0].extras, (std::vector<std::pair<std::string, std::string>>{{"npa", "1"}}));
    EXPECT_EQ(log[1].adUnitId, "");
    EXPECT_EQ(request.Extra("npa"), "1");
    EXPECT_EQ(request.Extra("other"), "");
}

// A shown advert may be released only when nothing more comes from it: a closed event still on
// its way would be lost with it. Closed by the player or by its own clock alike.
TEST_F(AdsTest, FinishedOnlyOnceTheClosedEventHasBeenDelivered)
{
    for (const double showSeconds : {-1.0, 0.01})
    {
        SCOPED_TRACE(showSeconds < 0 ? "closed by the player" : "closed by its clock");
        SetAdsSimulation(AdsSimulation{0.0, showSeconds, {}});
        std::mutex gate;
        // The test holds the lock from the start, which freezes the closed handler halfway and
        // makes the short moment between closing and finishing long enough to examine.
        std::unique_lock<std::mutex> held(gate);   // the closed handler waits here
        std::atomic<bool> closedStarted{false};
        EventRecorder recorder;
        InterstitialAd ad("unit-a");
        recorder.Attach(ad);
        ad.SubscribeClosed(
            [&](InterstitialAd&, const AdEventArgs&)
            {
                // Set before blocking on the lock, so the test can tell that the handler has been
                // entered.
                closedStarted = true;
                const std::lock_guard<std::mutex> wait(gate);
            });
        EXPECT_FALSE(ad.HasBeenShown());
        ad.LoadAd(NpaRequest("0"));
        recorder.WaitFor(1);
        EXPECT_FALSE(ad.Finished()) << "loaded, not shown";
        ASSERT_TRUE(ad.Show());
        EXPECT_TRUE(ad.HasBeenShown());
        EXPECT_FALSE(ad.Finished()) << "on screen";
        if (showSeconds < 0)
            ad.Close();
        // Polls with a limit of five seconds, so an event that never comes fails the check below
        // instead of hanging the test.
        for (auto until = std::chrono::steady_clock::now() + 5s;
             !closedStarted && std::chrono::steady_clock::now() < until;)
            std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(closedStarted);
        // The advert has left the screen but is not finished: the two states differ exactly while
        // the handler is still running.
        EXPECT_FALSE(ad.IsShowing());
        EXPECT_FALSE(ad.Finished()) << "closed, but its closed event is still being delivered";
        held.unlock();
        // Finished may turn true a moment after the handler gets the lock and returns, so this too
        // is polled.
        for (auto until = std::chrono::steady_clock::now() + 5s;
             !ad.Finished() && std::chrono::steady_clock::now() < until;)
            std::this_thread::sleep_for(1ms);
        EXPECT_TRUE(ad.Finished());
        EXPECT_TRUE(ad.HasBeenShown());
    }
}

// The worker must never call a handler once the advert is gone, whichever point of the load
// the destruction hits; run many times so the interleavings vary.
TEST_F(AdsTest, NoHandlerRunsAfterTheAdvertIsDestroyed)
{
    for (int round = 0; round < 50; ++round)
    {
        // The load delay cycles through 0, 0.5, 1, 1.5 and 2 milliseconds.
        SetAdsSimulation(AdsSimulation{(round % 5) * 0.0005, -1.0, {}});
        // The flag and counter are shared with the handler by value, so even a call that came too
        // late would touch live memory and be counted.
        auto gone = std::make_shared<std::atomic<bool>>(false);
        auto late = std::make_shared<std::atomic<int>>(0);
        auto ad = std::make_unique<InterstitialAd>("unit-a");
        ad->SubscribeLoaded(
            [gone, late](InterstitialAd&, const AdEventArgs&)
            {
                std::this_thread::sleep_for(100us);   // widen the window in which the destructor runs
                if (*gone)
                    ++*late;
            });
        ad->LoadAd(NpaRequest("0"));
        // Odd rounds wait from 20 up to 980 microseconds before the destruction, while even rounds
        // destroy the advert at once.
        if (round % 2)
            std::this_thread::sleep_for(std::chrono::microseconds(round * 20));
        // The flag is raised only after the destructor returns. A handler still in its sleep at
        // that point would see the flag and count itself, so the destructor has to wait for a
        // running handler.
        ad.reset();
        *gone = true;
        // Leaves time for a stray call to show up before the counter is read.
        std::this_thread::sleep_for(2ms);
        EXPECT_EQ(*late, 0) << "round " << round;
    }
}

// Here the destructor runs on the thread that delivers the event, so it must not wait for that
// thread to end, as it would be waiting for itself.
TEST_F(AdsTest, AnAdvertMayBeDestroyedByItsOwnHandler)
{
    std::unique_ptr<InterstitialAd> ad = std::make_unique<InterstitialAd>("unit-a");
    std::mutex mutex;
    std::condition_variable done;
    bool destroyed = false;
    int calls = 0;
    ad->SubscribeLoaded(
        [&](InterstitialAd&, const AdEventArgs&)
        {
            const std::lock_guard<std::mutex> lock(mutex);
            ++calls;
            // The handler goes on using its captures after this line, so the callable being run
            // has to outlive the advert that held it.
            ad.reset();
            destroyed = true;
            done.notify_all();
        });
    ad->SubscribeLoaded(
        [&](InterstitialAd&, const AdEventArgs&)
        {
            const std::lock_guard<std::mutex> lock(mutex);
            ++calls;   // must not run: the advert is gone
        });
    ad->LoadAd(NpaRequest("0"));
    // The handler may have finished before this lock is taken; the wait tests the flag first, so
    // an earlier notification is not missed.
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(done.wait_for(lock, 5s, [&] { return destroyed; }));
    // Released during the pause, because the second handler needs this lock to count itself.
    // Holding it would hide a wrong call.
    lock.unlock();
    std::this_thread::sleep_for(5ms);
    lock.lock();
    EXPECT_EQ(calls, 1);
}
