#include "services/InterstitialAdManager.h"

#include "data/SaveKeys.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Store.h"

InterstitialAdManager::InterstitialAdManager(const InterstitialAdManager& other)
    : ComponentOf<InterstitialAdManager>(other), intersticialID(other.intersticialID),
      npaValue(other.npaValue)
{
}

InterstitialAdManager::~InterstitialAdManager()
{
    // Normally done in OnDestroy; a manager that never joined a world releases its advert here,
    // before any other member goes.
    adintersticial.reset();
    onScreen.clear();
    if (include == this)
        include = nullptr;
}

void InterstitialAdManager::Fields(FieldVisitor& v)
{
    v.Field("intersticialID", intersticialID);
    v.Field("npaValue", npaValue, {-1, 1});   // -1 not answered, 0 personalised, 1 not
}

void InterstitialAdManager::OnCreate()
{
    if (IsLive(include) && include != this)
    {
        duplicate = true;
        TheWorld().Destroy(&gameObject());
        return;
    }
    include = this;
    gameObject().surviveSceneLoad = true;
    gameObject().tag = kTag;
}

void InterstitialAdManager::OnSceneStart()
{
    if (duplicate)
        return;
    npaValue = TheStore().GetInt(SaveKeys::kNpa, 0);
    Log(std::to_string(npaValue));
}

void InterstitialAdManager::OnDestroy()
{
    // Joins the adverts' workers: after this no handler of this manager can run.
    adintersticial.reset();
    onScreen.clear();
    if (include == this)
        include = nullptr;
}

void InterstitialAdManager::ReleaseFinished()
{
    std::erase_if(onScreen, [](const std::unique_ptr<InterstitialAd>& ad) { return ad->Finished(); });
}

void InterstitialAdManager::resquestIntersticial()
{
    // The previous advert is released first, its handlers stopping with it, unless it is on the
    // screen: then it stays until it has closed.
    ReleaseFinished();
    if (adintersticial && adintersticial->HasBeenShown() && !adintersticial->Finished())
        onScreen.push_back(std::move(adintersticial));
    adintersticial.reset();
    adintersticial = std::make_unique<InterstitialAd>(intersticialID);
    InterstitialAd& ad = *adintersticial;
    ad.SubscribeLoaded([this](InterstitialAd& s, const AdEventArgs& a) { HandleOnAdLoaded(s, a); });
    ad.SubscribeFailedToLoad([this](InterstitialAd& s, const AdFailedToLoadEventArgs& a)
                             { HandleOnAdFailedToLoad(s, a); });
    ad.SubscribeOpening([this](InterstitialAd& s, const AdEventArgs& a) { HandleOnAdOpened(s, a); });
    ad.SubscribeClosed([this](InterstitialAd& s, const AdEventArgs& a) { HandleOnAdClosed(s, a); });
    ad.SubscribeLeavingApplication([this](InterstitialAd& s, const AdEventArgs& a)
                                   { HandleOnAdLeavingApplication(s, a); });

    // The answer stored now, not the one stored when the manager started: the consent screen
    // that carries the manager stores its answer after the manager has started.
    npaValue = TheStore().GetInt(SaveKeys::kNpa, 0);
    AdRequest request;
    request.AddExtra("npa", std::to_string(npaValue));
    ad.LoadAd(request);
}

void InterstitialAdManager::showIntersticialAd()
{
    if (adintersticial && adintersticial->IsLoaded())
        adintersticial->Show();
}

// The handlers run on the advertising service's thread: a log line each, nothing else.

void InterstitialAdManager::HandleOnAdLoaded(InterstitialAd&, const AdEventArgs&) const
{
    Log("HandleAdLoaded event received");
}

void InterstitialAdManager::HandleOnAdFailedToLoad(InterstitialAd&, const AdFailedToLoadEventArgs& args) const
{
    Log("HandleFailedToReceiveAd event received with message: " + args.message);
}

void InterstitialAdManager::HandleOnAdOpened(InterstitialAd&, const AdEventArgs&) const
{
    Log("HandleAdOpened event received");
}

void InterstitialAdManager::HandleOnAdClosed(InterstitialAd&, const AdEventArgs&) const
{
    Log("HandleAdClosed event received");
}

void InterstitialAdManager::HandleOnAdLeavingApplication(InterstitialAd&, const AdEventArgs&) const
{
    Log("HandleAdLeavingApplication event received");
}
