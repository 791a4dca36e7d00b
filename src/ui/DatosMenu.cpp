/*
 * Keeps the menu header's labels and unit buttons in step with the saved progress, and writes the
 * player's choices back to the same store. The unit handlers touch no widget: they store the
 * choice, and the next OnFrame reads it and updates both buttons. The level label shows the figure
 * ReadLevel last fetched.
 */
#include "ui/DatosMenu.h"

#include "data/Saturating.h"
#include "data/SaveKeys.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Store.h"
#include "platform/UI.h"
#include "services/InterstitialAdManager.h"
#include "services/PrivacyStatement.h"

void DatosMenu::Fields(FieldVisitor& v)
{
    v.Field("currentNicknameText", currentNicknameText);
    v.Field("currentMoneyText", currentMoneyText);
    v.Field("currentLevelText", currentLevelText);
    v.Field("currentNicknameString", currentNicknameString);
    v.Field("currentMoneyInt", currentMoneyInt, {0, 2147483647});
    v.Field("currentLevelInt", currentLevelInt, {0, 1000});
    v.Field("privacyPolicyLink", privacyPolicyLink);
    v.Field("kmhButton", kmhButton);
    v.Field("mphButton", mphButton);
    v.Field("privacyStatement", privacyStatement);
}

void DatosMenu::OnSceneStart()
{
    ReadLevel();
}

void DatosMenu::ReadLevel()
{
    // Levels are stored from 0 and shown from 1.
    currentLevelInt = SaturatingAdd(TheStore().GetInt(SaveKeys::kCurrentLevel), 1);
}

void DatosMenu::OnFrame()
{
    const Store& store = TheStore();
    if (IsLive(currentNicknameText))
        currentNicknameText->text = store.GetString(SaveKeys::kNickname);
    currentMoneyInt = store.GetInt(SaveKeys::kCurrentMoney);
    if (IsLive(currentMoneyText))
        currentMoneyText->text = std::to_string(currentMoneyInt) + " $";
    if (IsLive(currentLevelText))
        currentLevelText->text = std::to_string(currentLevelInt) + " Lvl";

    // Any stored value but 1 reads as km/h, as the race's readout reads it.
    const bool mph = store.GetInt(SaveKeys::kIsKmhOrMph) == 1;
    // Both buttons derive from one flag, so just one can be pressed: with 1 stored, km/h is
    // enabled and mph is not.
    if (IsLive(kmhButton))
        kmhButton->interactable = mph;
    if (IsLive(mphButton))
        mphButton->interactable = !mph;
}

void DatosMenu::setKmh()
{
    TheStore().SetInt(SaveKeys::kIsKmhOrMph, 0);
}

void DatosMenu::setMph()
{
    TheStore().SetInt(SaveKeys::kIsKmhOrMph, 1);
}

void DatosMenu::urlManager(const std::string& urlLink)
{
    OpenPrivacyPolicy(privacyStatement, urlLink);
}

void DatosMenu::exitGameButton()
{
    TheWorld().Quit();
    Log("Salimos del juego");
}

void DatosMenu::buttonOpenAdsSettings()
{
    // UserConsent::checkForGDPR takes -1 as never asked. It must be stored before the consent
    // scene starts, because the check runs there at scene start.
    TheStore().SetInt(SaveKeys::kNpa, -1);
    World& world = TheWorld();
    if (GameObject* adManager = world.FindWithTag(InterstitialAdManager::kTag))
        world.Destroy(adManager);
    // Loaded by index, so the consent scene has to stay at index 0.
    world.LoadScene(0);
}
