// The settings screen's reset question in the shipped garage, played with the pointer and the
// keys as a player would: it comes up on the reset button and covers everything under it, the
// header included; Cancel, Escape and Enter all answer no; only its confirming button resets, and
// then every readout shows the reset values at once.
#include "app/KeyControls.h"
#include "app/Scenes.h"
#include "car/CarController.h"
#include "data/SaveKeys.h"
#include "menu/MenuManager.h"
#include "platform/UI.h"
#include "support/PackagedContent.h"
#include "support/TestWorld.h"
#include "ui/DatosMenu.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace
{
class GarageResetQuestion : public PackagedContent
{
protected:
    void SetUp() override
    {
        PackagedContent::SetUp();
        // A player well on the way: money, points, level 3, the second car bought and chosen.
        tw.store.SetInt(SaveKeys::kCurrentMoney, 4321);
        tw.store.SetInt(SaveKeys::kCurrentScore, 3000);
        tw.store.SetInt(SaveKeys::kCurrentLevel, 2);
        tw.store.SetInt(SaveKeys::kCurrentCarIndex, 1);
        tw.store.SetInt(SaveKeys::CarOwnedKey(catalogue->carsList[1].carController->carId), 1);

        pointer = &tw.InstallUI();
        keys.Install();   // after the pointer, as the game installs them
        tw.world.SetBuildList(BuildList());
        tw.world.LoadSceneNow(tw.world.BuildIndexOf(kMenuSceneName));
        tw.RunFrames(1);
        garage = tw.world.FindObjectOfType<MenuManager>();
        header = tw.world.FindObjectOfType<DatosMenu>();
        ASSERT_NE(garage, nullptr);
        ASSERT_NE(header, nullptr);
        ASSERT_TRUE(Click(Menu().mainMenu.settingsButton));
    }

    MenuUI& Menu() { return garage->currentUIManager->menuUI; }
    ResetQuestion& Question() { return Menu().settingsMenu.resetQuestion; }
    // A press of the pointer on the button's centre and one frame; false when something else
    // took it.
    bool Click(Button* button)
    {
        const bool reached = button != nullptr && pointer->Click(*button);
        tw.RunFrames(1);
        return reached;
    }
    void Tap(Key key)
    {
        tw.input.SetKey(key, true);
        tw.RunFrames(1);
        tw.input.SetKey(key, false);
        tw.RunFrames(1);
    }
    bool Shown(const GameObject* panel) const { return IsLive(panel) && panel->ActiveInHierarchy(); }
    nlohmann::json Dump() const { return nlohmann::json::parse(tw.store.DumpJson()); }
    static std::string Label(const Button& button)
    {
        const GameObject* label = button.gameObject().FindDescendant("Label");
        const Text* text = label ? label->GetComponent<Text>() : nullptr;
        return text ? text->text : std::string();
    }

    TestWorld tw;
    KeyControls keys{tw.world};
    UISystem* pointer = nullptr;
    MenuManager* garage = nullptr;
    DatosMenu* header = nullptr;
};
}   // namespace

TEST_F(GarageResetQuestion, TheQuestionComesUpOverEverythingAndOnlyItsTwoButtonsTakeThePointer)
{
    ASSERT_FALSE(Question().IsShown()) << "the settings screen opens without it";
    std::vector<Button*> under;
    for (Button* b : tw.world.FindObjectsOfType<Button>())
        if (b->IsActiveAndEnabled())
            under.push_back(b);
    // The settings screen's five (three qualities, reset, back) and the header's five.
    ASSERT_EQ(under.size(), 10u);

    ASSERT_TRUE(Click(Menu().settingsMenu.resetButton));
    ASSERT_TRUE(Question().IsShown());
    EXPECT_EQ(Question().message->text, "Reset all progress? This cannot be undone.");
    EXPECT_TRUE(Question().message->gameObject().ActiveInHierarchy());
    EXPECT_EQ(Label(*Question().cancelButton), "Cancel");
    EXPECT_EQ(Label(*Question().confirmButton), "Reset");
    for (const Button* answer : {Question().cancelButton, Question().confirmButton})
    {
        EXPECT_TRUE(ReachableByPointer(tw.world, *answer)) << answer->gameObject().name;
        Rect r;
        ASSERT_TRUE(UIScreenRect(answer->gameObject(), r));
        EXPECT_GE(std::min(r.width, r.height), 40.0f) << answer->gameObject().name << " is too small to hit";
    }
    for (const Button* b : under)
    {
        EXPECT_TRUE(b->IsActiveAndEnabled()) << b->gameObject().name << " is still drawn under the question";
        EXPECT_FALSE(ReachableByPointer(tw.world, *b)) << b->gameObject().name << " takes the pointer";
    }
}

TEST_F(GarageResetQuestion, CancelEscapeAndEnterEachLeaveEverythingAsItWas)
{
    const nlohmann::json before = Dump();
    const CarController* shown = garage->ShownCar();
    ASSERT_NE(shown, nullptr);
    struct Case
    {
        const char* answer;
        std::function<void()> answerNo;
    };
    const Case cases[] = {
        {"the Cancel button",
         [this]
         {
             EXPECT_TRUE(Click(Question().cancelButton));
         }},
        {"Escape",
         [this]
         {
             Tap(Key::Escape);
         }},
        {"Enter",
         [this]
         {
             Tap(Key::Enter);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        ASSERT_TRUE(Click(Menu().settingsMenu.resetButton));
        ASSERT_TRUE(Question().IsShown());
        c.answerNo();
        EXPECT_FALSE(Question().IsShown());
        EXPECT_TRUE(Shown(Menu().settingsMenu.mainObject)) << "the screen under the question stays";
        EXPECT_FALSE(Shown(Menu().mainMenu.mainObject));
        EXPECT_TRUE(ReachableByPointer(tw.world, *Menu().settingsMenu.backButton));
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(garage->ShownCar(), shown);
        EXPECT_EQ(header->currentLevelText->text, "3 Lvl");
        EXPECT_EQ(header->currentMoneyText->text, "4321 $");
    }
    // With the question gone, Escape is the screen's own again: back to the main menu.
    Tap(Key::Escape);
    EXPECT_TRUE(Shown(Menu().mainMenu.mainObject));
    EXPECT_EQ(Dump(), before);
}

TEST_F(GarageResetQuestion, TheConfirmationResetsAndEveryReadoutShowsItAtOnce)
{
    ASSERT_TRUE(Click(Menu().settingsMenu.resetButton));
    EXPECT_EQ(tw.store.GetInt(SaveKeys::kCurrentMoney), 4321) << "asking changes nothing";
    ASSERT_TRUE(Click(Question().confirmButton));

    EXPECT_EQ(tw.store.GetInt(SaveKeys::kCurrentMoney), 1000);
    EXPECT_EQ(tw.store.GetInt(SaveKeys::kCurrentScore), 0);
    EXPECT_EQ(tw.store.GetInt(SaveKeys::kCurrentLevel), 0);
    EXPECT_EQ(tw.store.GetInt(SaveKeys::kCurrentCarIndex), -1);
    EXPECT_EQ(header->currentLevelText->text, "1 Lvl");
    EXPECT_EQ(header->currentMoneyText->text, "1000 $");
    EXPECT_FALSE(Question().IsShown());
    EXPECT_TRUE(Shown(Menu().settingsMenu.mainObject));
    EXPECT_EQ(garage->ShownCar(), nullptr);

    // Every screen the player opens next shows the fresh start.
    ASSERT_TRUE(Click(Menu().settingsMenu.backButton));
    EXPECT_FALSE(Menu().mainMenu.startGameButton->interactable) << "no car is chosen";
    ASSERT_TRUE(Click(Menu().mainMenu.profileButton));
    EXPECT_EQ(Menu().profileMenu.currentMoney->text, "1000 $");
    EXPECT_EQ(Menu().profileMenu.currentScore->text, "0");
    EXPECT_EQ(Menu().profileMenu.currentLevel->text.substr(0, 5), "lvl 1");
    ASSERT_TRUE(Click(Menu().profileMenu.backButton));
    ASSERT_TRUE(Click(Menu().mainMenu.upgradeButton));
    EXPECT_EQ(Menu().upgradeMenu.nameText->text, "Choose a car in the showroom first");
    EXPECT_FALSE(Menu().upgradeMenu.buyButton->interactable);
    EXPECT_EQ(Menu().upgradeMenu.priceAndLevelText->text, "") << "no price against the old money";
    EXPECT_EQ(Menu().upgradeMenu.maxSpeedText->text, "");
}
