#pragma once
// The consent scene's component: asks once whether adverts may be personalised, stores the
// answer under "npa" and opens the menu.
//
// While the dialog is up the whole scene stands still (time scale 0), so the menu opens
// loadingDelay seconds of game time after the answer; without a dialog, loadingDelay seconds
// after the scene started.
//
// The privacy-policy address is a build setting: the scene builder copies it from the build
// settings ("privacyPolicyUrl") into privacyPolicyLink, and the dialog's privacy-policy button
// calls urlManager(privacyPolicyLink). With no address, or one the browser cannot open, the game's
// own statement comes up over the dialog (PrivacyStatement.h).

#include "platform/Object.h"
#include "platform/Sequence.h"

#include <string>

class PrivacyStatement;

class UserConsent : public ComponentOf<UserConsent>
{
public:
    static constexpr const char* kKindName = "UserConsent";

    // Designer fields.
    GameObject* privacyPolicyCanvas = nullptr;   // the consent dialog
    float loadingDelay = 1.0f;                   // seconds of game time before the menu opens
    std::string privacyPolicyLink;               // what the privacy-policy button opens
    PrivacyStatement* privacyStatement = nullptr;   // the game's own statement, optional

    void Fields(FieldVisitor& v) override;
    void OnSceneStart() override;

    void checkForGDPR();
    void StartGame();
    void urlManager(const std::string& urlLink);
    void buttonPersonalizedAds();
    void buttonNonPersonalizedAds();

private:
    Sequence StartGameAfterDelay();
    void Answer(int npa);
};
