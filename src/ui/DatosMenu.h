#pragma once
// The menu's header bar: shows the nickname, the money and the level kept in the saved progress,
// and carries the operations of the header's buttons (km/h or mph, privacy policy, quit, advert
// settings).
//
// Nickname and money follow the store every frame; the level is read once per menu scene start,
// and again by ReadLevel when the garage resets the progress.
//
// The privacy-policy address is a build setting: the scene builder copies it from the build
// settings ("privacyPolicyUrl") into privacyPolicyLink, and the header's privacy-policy button
// calls urlManager(privacyPolicyLink). With no address, or one the browser cannot open, the game's
// own statement comes up over the garage (PrivacyStatement.h).

#include "platform/Object.h"

#include <string>

class Button;
class PrivacyStatement;
class Text;

class DatosMenu : public ComponentOf<DatosMenu>
{
public:
    static constexpr const char* kKindName = "DatosMenu";

    // Designer fields.
    Text* currentNicknameText = nullptr;
    Text* currentMoneyText = nullptr;
    Text* currentLevelText = nullptr;
    std::string currentNicknameString;   // unused
    int currentMoneyInt = 0;             // the stored money
    int currentLevelInt = 0;             // the level as shown: stored level + 1
    std::string privacyPolicyLink;       // what the privacy-policy button opens
    // The header's unit buttons, both optional. The one of the chosen unit is shown as chosen
    // (not interactable) so the player sees which unit the race will use.
    Button* kmhButton = nullptr;
    Button* mphButton = nullptr;
    PrivacyStatement* privacyStatement = nullptr;   // the game's own statement, optional

    void Fields(FieldVisitor& v) override;
    void OnSceneStart() override;
    void OnFrame() override;
    // Reads the stored level again; the label shows it from the header's next frame step on.
    void ReadLevel();

    // Button operations.
    void setKmh();
    void setMph();
    void urlManager(const std::string& urlLink);
    void exitGameButton();
    // Asks for the advert consent again: forgets the answer, removes the advert manager (so the
    // next one starts with the new answer) and opens the consent scene.
    void buttonOpenAdsSettings();
};
