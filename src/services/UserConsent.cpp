#include "services/UserConsent.h"

#include "data/SaveKeys.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Store.h"
#include "services/PrivacyStatement.h"

void UserConsent::Fields(FieldVisitor& v)
{
    v.Field("privacyPolicyCanvas", privacyPolicyCanvas);
    // Above 0: with no wait the garage would open while the question still holds the game's time.
    v.Field("loadingDelay", loadingDelay, {0.1, 30});
    v.Field("privacyPolicyLink", privacyPolicyLink);
    v.Field("privacyStatement", privacyStatement);
}

void UserConsent::OnSceneStart()
{
    checkForGDPR();
    StartSequence(StartGameAfterDelay());
}

Sequence UserConsent::StartGameAfterDelay()
{
    // Scaled time: this wait stands still while the dialog holds the time scale at 0.
    co_await WaitSeconds{loadingDelay};
    StartGame();
}

void UserConsent::checkForGDPR()
{
    // Never asked counts as "ask again".
    if (TheStore().GetInt(SaveKeys::kNpa, -1) != -1)
        return;
    TheWorld().time.timeScale = 0.0f;
    if (privacyPolicyCanvas == nullptr)
    {
        LogError("UserConsent: privacyPolicyCanvas is not set, so the consent dialog cannot be shown");
        return;
    }
    privacyPolicyCanvas->SetActive(true);
}

void UserConsent::StartGame()
{
    TheWorld().LoadSceneInBackground("Menu");
}

void UserConsent::urlManager(const std::string& urlLink)
{
    OpenPrivacyPolicy(privacyStatement, urlLink);
}

void UserConsent::buttonPersonalizedAds()
{
    Answer(0);
}

void UserConsent::buttonNonPersonalizedAds()
{
    Answer(1);
}

void UserConsent::Answer(int npa)
{
    TheStore().SetInt(SaveKeys::kNpa, npa);
    if (privacyPolicyCanvas != nullptr)
        privacyPolicyCanvas->SetActive(false);
    TheWorld().time.timeScale = 1.0f;
}
