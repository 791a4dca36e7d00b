#pragma once
// The advertising service: an in-process stand-in for a mobile advertising SDK.
//
// An InterstitialAd is created for an ad-unit identifier, loaded once with an AdRequest and
// shown once as a full-screen house advert. It has its own worker thread, and every event
// (loaded, failed to load, opening, closed, leaving the application) is delivered from that
// thread, never from the caller's, just as a real SDK would do it: subscribers must be safe to
// run on another thread.
//
// Lifetime: destroying an advert stops its worker and waits for a handler that is running at
// that moment, so no handler ever runs after the destructor has returned. (An advert destroyed
// from inside one of its own handlers cannot wait for itself; its worker then ends on its own
// without delivering anything more.)
//
// Showing: there is no drawing here. Show() marks the advert as showing and reports it opened;
// it closes after AdsSimulation::showSeconds or when Close() is called. The windowed overlay
// draws while AdvertShowing() is true and calls CloseShowingAdvert() from its close button;
// setting showSeconds below 0 leaves closing to the player alone.

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The text extras a request carries to the ad network ("npa" = "0", ...).
struct AdRequest
{
    std::vector<std::pair<std::string, std::string>> extras;

    AdRequest& AddExtra(const std::string& key, const std::string& value);
    // The value of an extra, "" when absent.
    std::string Extra(const std::string& key) const;
};

// Event arguments: the failure carries the network's message, the others carry nothing.
struct AdEventArgs
{
};
struct AdFailedToLoadEventArgs
{
    std::string message;
};

class InterstitialAd;
using AdEventHandler = std::function<void(InterstitialAd& sender, const AdEventArgs& args)>;
using AdFailedToLoadHandler =
    std::function<void(InterstitialAd& sender, const AdFailedToLoadEventArgs& args)>;

class InterstitialAd
{
public:
    explicit InterstitialAd(std::string adUnitId);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    // Handlers run on the advert's worker thread, in the order they were subscribed.
    void SubscribeLoaded(AdEventHandler handler);
    void SubscribeFailedToLoad(AdFailedToLoadHandler handler);
    void SubscribeOpening(AdEventHandler handler);
    void SubscribeClosed(AdEventHandler handler);
    void SubscribeLeavingApplication(AdEventHandler handler);

    // Returns at once; the outcome arrives as a loaded or failed-to-load event. A load while one
    // is in flight, or once the advert has loaded, is ignored; an advert that has been shown is
    // spent and reports a failure. A failed load may be retried.
    void LoadAd(const AdRequest& request);
    // True only once loading has succeeded, until the advert is shown.
    bool IsLoaded() const;
    // Shows a loaded advert (opening event follows); returns false and does nothing otherwise.
    bool Show();
    bool IsShowing() const;
    // True once Show has succeeded, whatever came after.
    bool HasBeenShown() const;
    // True once a shown advert has closed and its closed event has been delivered: nothing more
    // comes from it, so it can be released without losing an event. An advert still on screen,
    // or closed a moment ago with the event on its way, is not finished.
    bool Finished() const;
    // The player closes the advert (closed event follows). Nothing when it is not showing.
    void Close();
    // The player follows the advert out of the game (leaving-application event follows).
    void FollowAdvert();

    // Shared between the advert and its worker thread; defined in Ads.cpp.
    struct State;

private:
    static void Run(std::shared_ptr<State> state);

    std::string adUnitId;
    std::shared_ptr<State> state;
    std::thread worker;
};

// How the stand-in behaves; process-wide, so a run or a test sets it once.
struct AdsSimulation
{
    // Wall-clock time a load takes on the worker thread (0 in tests).
    double loadDelaySeconds = 0.5;
    // Wall-clock time after which a shown advert closes itself; below 0 it waits for Close().
    double showSeconds = 3.0;
    // When not empty, every load fails with this message (no network, no fill).
    std::string forcedFailure;
};
void SetAdsSimulation(const AdsSimulation& simulation);
AdsSimulation GetAdsSimulation();

// The seam for the windowed overlay and the headless driver: whether some advert is covering
// the screen, and closing it as the player would.
bool AdvertShowing();
bool CloseShowingAdvert();

// What the game asked of the ad network, for tests and headless runs.
struct AdsLogEntry
{
    std::string adUnitId;
    std::vector<std::pair<std::string, std::string>> extras;
};
std::vector<AdsLogEntry> AdsLog();
// How many adverts have been shown since the last ClearAdsLog.
int AdsShownCount();
void ClearAdsLog();
