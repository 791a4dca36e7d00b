#pragma once
// The long-lived interstitial advert manager.
//
// One live instance, reachable as InterstitialAdManager::include. Its object survives scene
// loads and carries the tag "VexilTag", by which the menu header finds and destroys it. A copy
// created while another instance is live destroys its own object. The race controller asks it
// for an advert when a race scene starts (resquestIntersticial) and to show it on every third
// restart or exit (showIntersticialAd).
//
// Every request carries the consent answer stored at that moment ("npa", 0 when absent), so an
// answer given on the consent screen after the manager started reaches the very next request.
//
// A shown advert stays on screen until the player closes it, even across the scene change that
// follows a restart: the next race's request makes a new advert and keeps the shown one until
// its closed event has come, so every advert that opens is seen and closes.
//
// The ad-unit identifier is a build setting, not a literal in code: the scene builder copies it
// from the build settings ("adUnitId") into intersticialID.
//
// Threads: the advert's event handlers run on the advertising service's worker thread and only
// write a log line. The advert is released (and its worker joined) before the manager goes, so
// no handler runs on a destroyed manager.

#include "platform/Ads.h"
#include "platform/Object.h"

#include <memory>
#include <string>
#include <vector>

class InterstitialAdManager : public ComponentOf<InterstitialAdManager>
{
public:
    static constexpr const char* kKindName = "InterstitialAdManager";
    static constexpr const char* kTag = "VexilTag";

    InterstitialAdManager() = default;
    // A copy takes the designer fields; the advert of the original stays with it.
    InterstitialAdManager(const InterstitialAdManager& other);
    ~InterstitialAdManager() override;

    // Designer fields.
    std::string intersticialID;
    // The advert of the latest request; replaced at each request.
    std::unique_ptr<InterstitialAd> adintersticial;
    // The one live instance.
    static inline InterstitialAdManager* include = nullptr;
    // The consent value sent with the latest request: the stored answer, read again at each
    // request (and logged when the manager starts).
    int npaValue = -1;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnSceneStart() override;
    void OnDestroy() override;

    void resquestIntersticial();
    void showIntersticialAd();

    void HandleOnAdLoaded(InterstitialAd& sender, const AdEventArgs& args) const;
    void HandleOnAdFailedToLoad(InterstitialAd& sender, const AdFailedToLoadEventArgs& args) const;
    void HandleOnAdOpened(InterstitialAd& sender, const AdEventArgs& args) const;
    void HandleOnAdClosed(InterstitialAd& sender, const AdEventArgs& args) const;
    void HandleOnAdLeavingApplication(InterstitialAd& sender, const AdEventArgs& args) const;

private:
    // Releases the adverts kept on screen that have finished.
    void ReleaseFinished();

    // Set on a copy that found another live instance: it takes no part until its object goes.
    bool duplicate = false;
    // Adverts that were shown and have not finished closing; replacing one would take it off
    // the screen without a close.
    std::vector<std::unique_ptr<InterstitialAd>> onScreen;
};
