// The profile screen with its level bar, the avatar picker, and the full reset with its question.

#include "menu/MenuManager.h"

#include "data/SaveKeys.h"
#include "menu/MenuScene.h"
#include "platform/Input.h"
#include "ui/DatosMenu.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace
{
// Hands out the live panel by reference, so what a test writes through it, such as the planted
// texts of the test without levels, lands in the very widgets the menu draws into.
ProfileMenu& Profile(MenuScene& scene)
{
    return scene.ui->menuUI.profileMenu;
}
}   // namespace

// The fill is the score's share of its band: 250 in (0, 1000) gives 0.25, and 1750 in (1000, 2500)
// gives 750 / 1500 = 0.5. Levels count from 0 in the save and from 1 on the labels, so level 1
// reads "lvl 2".
TEST(MenuProfile, LevelBarAndLabelsFollowTheScoreWithinTheLevelBand)
{
    struct Case
    {
        // What the save holds before the menu opens.
        int score, storedLevel;
        // What both the save and the manager must hold once the profile has been shown.
        int level;
        float fill;
        const char* levelText;
        const char* nextText;
    };
    // Bands (0, 1000), (1000, 2500), (2500, 5000).
    const Case cases[] = {
        {0, 0, 0, 0.0f, "lvl 1\n(0)", "lvl 2\n(1000)"},
        {250, 0, 0, 0.25f, "lvl 1\n(0)", "lvl 2\n(1000)"},
        {1000, 0, 1, 0.0f, "lvl 2\n(1000)", "lvl 3\n(2500)"},   // the upper limit belongs to the next level
        {1750, 0, 1, 0.5f, "lvl 2\n(1000)", "lvl 3\n(2500)"},
        {3000, 0, 2, 1.0f, "lvl 3\n(2500)", ""},   // the last level is always full
        {9000, 0, 2, 1.0f, "lvl 3\n(2500)", ""},
        {50, 2, 2, 1.0f, "lvl 3\n(2500)", ""},   // the level never moves back
    };
    for (const Case& c : cases)
    {
        // Each case needs a scene of its own: a stored level never moves back, so a shared store
        // would carry a high level into the next case.
        MenuScene scene;
        scene.store().SetInt(SaveKeys::kCurrentScore, c.score);
        scene.store().SetInt(SaveKeys::kCurrentLevel, c.storedLevel);
        scene.store().SetInt(SaveKeys::kCurrentMoney, 321);
        scene.Open();
        ASSERT_TRUE(MenuScene::Press(scene.ui->menuUI.mainMenu.profileButton));
        ProfileMenu& profile = Profile(scene);
        // The level is written back to the save, not only worked out for the labels: with a score
        // of 1000 a stored 0 has to become 1.
        EXPECT_EQ(scene.store().GetInt(SaveKeys::kCurrentLevel), c.level) << c.score;
        EXPECT_EQ(scene.menu->currentLevel, c.level) << c.score;
        EXPECT_FLOAT_EQ(profile.currentLevelFill->fillAmount, c.fill) << c.score;
        EXPECT_EQ(profile.currentLevel->text, c.levelText) << c.score;
        EXPECT_EQ(profile.nextLevel->text, c.nextText) << c.score;
        EXPECT_EQ(profile.currentMoney->text, "321 $");
        EXPECT_EQ(profile.currentScore->text, std::to_string(c.score));
        EXPECT_EQ(scene.VisiblePanels(), std::vector<std::string>{"profile"});
    }
}

// The limits are floats but print without padding: 0.5 and 1250.5 keep their fraction, where the
// whole limits of the other tests show none.
TEST(MenuProfile, LimitsPrintInGeneralFormAndTheCatalogueGetsTheLevels)
{
    MenuScene scene;
    scene.designer.levels = {MenuScene::Level(0.5f, 1250.5f), MenuScene::Level(1250.5f, 1500.0f)};
    // 1300 lies in the second band, which is also the last, so there is no next level to name and
    // that label is empty.
    scene.store().SetInt(SaveKeys::kCurrentScore, 1300);
    scene.Open();
    scene.menu->OpenMenu("profile");
    EXPECT_EQ(Profile(scene).currentLevel->text, "lvl 2\n(1250.5)");
    EXPECT_EQ(Profile(scene).nextLevel->text, "");
    ASSERT_EQ(scene.assets->levels.size(), 2u);
    EXPECT_EQ(scene.assets->scoreValues, scene.menu->scoreValues);

    MenuScene first;
    first.designer.levels = {MenuScene::Level(0.5f, 1250.5f), MenuScene::Level(1250.5f, 1500.0f)};
    // 625 stays in the first band, so both labels are filled here. The bar counts from the band's
    // lower limit and not from zero: 624.5 / 1250 = 0.4996, where 625 / 1250.5 would be a little
    // more.
    first.store().SetInt(SaveKeys::kCurrentScore, 625);
    first.Open();
    first.menu->OpenMenu("profile");
    EXPECT_EQ(Profile(first).currentLevel->text, "lvl 1\n(0.5)");
    EXPECT_EQ(Profile(first).nextLevel->text, "lvl 2\n(1250.5)");
    EXPECT_FLOAT_EQ(Profile(first).currentLevelFill->fillAmount, (625.0f - 0.5f) / (1250.5f - 0.5f));
}

// With an empty level list there is no band to take a limit from, so the drawing has to leave the
// bar and both labels untouched while the rest is still filled in.
TEST(MenuProfile, WithoutLevelsTheProfileShowsAvatarMoneyAndScoreOnly)
{
    MenuScene scene;
    scene.designer.levels.clear();
    scene.store().SetInt(SaveKeys::kCurrentScore, 40);
    scene.store().SetInt(SaveKeys::kAvatarIndex, 2);
    scene.Open();
    // The marks are planted after Open and before the profile is opened, so finding them again
    // proves that drawing the profile does not touch these widgets.
    Profile(scene).currentLevel->text = "as before";
    Profile(scene).nextLevel->text = "as before";
    Profile(scene).currentLevelFill->fillAmount = 0.75f;
    scene.menu->OpenMenu("profile");
    EXPECT_EQ(Profile(scene).currentScore->text, "40");
    EXPECT_EQ(Profile(scene).currentMoney->text, "0 $");
    EXPECT_EQ(Profile(scene).changeAvatar->gameObject().GetComponent<RawImage>()->texture,
              MenuScene::Avatar(2));
    EXPECT_EQ(Profile(scene).currentLevel->text, "as before");
    EXPECT_EQ(Profile(scene).nextLevel->text, "as before");
    EXPECT_FLOAT_EQ(Profile(scene).currentLevelFill->fillAmount, 0.75f);
}

TEST(MenuProfile, AvatarButtonsAreMadeFromThePlaceholderOnePerPicture)
{
    MenuScene scene;
    GameObject* placeholder = nullptr;
    // The object's address is taken before the menu is created, so that the object itself can be
    // examined after the buttons have been made from it.
    scene.designer.beforeCreate = [&placeholder](MenuScene& s)
    {
        placeholder = &s.ui->menuUI.avatarsMenu.avatarPlaceholder->gameObject();
    };
    scene.Open();
    const AvatarsMenu& avatars = scene.ui->menuUI.avatarsMenu;
    ASSERT_EQ(scene.menu->allDefaultAvatars.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        Button* button = scene.menu->allDefaultAvatars[size_t(i)];
        ASSERT_TRUE(IsLive(button));
        // Each button must be a new object; turning the placeholder itself into the first button
        // would fail here.
        EXPECT_NE(&button->gameObject(), placeholder);
        EXPECT_EQ(button->gameObject().Parent(), avatars.content) << i;
        EXPECT_TRUE(button->gameObject().ActiveSelf()) << i;
        EXPECT_EQ(button->gameObject().GetComponent<RawImage>()->texture, MenuScene::Avatar(i)) << i;
    }
    // The placeholder keeps its object but loses its picture.
    EXPECT_TRUE(IsLive(placeholder));
    EXPECT_EQ(placeholder->GetComponent<RawImage>(), nullptr);
    EXPECT_FALSE(placeholder->ActiveSelf());

    // An empty picture gets no button.
    MenuScene gaps;
    gaps.designer.avatars = {MenuScene::Avatar(0), nullptr, MenuScene::Avatar(2)};
    gaps.Open();
    ASSERT_EQ(gaps.menu->allDefaultAvatars.size(), 2u);
    // The list closes up over the gap, so place 1 holds picture 2. With gaps, a button's place in
    // the list is not the index of its picture.
    EXPECT_EQ(gaps.menu->allDefaultAvatars[1]->gameObject().GetComponent<RawImage>()->texture,
              MenuScene::Avatar(2));
}

// Exactly one avatar is marked at a time: its button cannot be pressed, and the indicator is its
// child. Each press has to release the button marked before, move the indicator and store the
// index.
TEST(MenuProfile, ChoosingAnAvatarMovesTheMarkAndTheIndicator)
{
    MenuScene scene;
    scene.Open();
    const std::vector<Button*>& buttons = scene.menu->allDefaultAvatars;
    RawImage* indicator = scene.ui->menuUI.avatarsMenu.avatarSelectionIndicator;
    // Nothing was stored for the avatar, so the first picture is the chosen one as soon as the
    // menu opens.
    EXPECT_FALSE(buttons[0]->interactable);
    EXPECT_EQ(indicator->gameObject().Parent(), &buttons[0]->gameObject());

    scene.menu->OpenMenu("avatars");
    struct Case
    {
        int press;
        std::vector<bool> interactable;
    };
    // The order matters: picture 0 is marked at the start and a marked button refuses the press,
    // so each case presses one that is free. Ending on 0 sets up the checks after the loop.
    const Case cases[] = {{2, {true, true, false}}, {1, {true, false, true}}, {0, {false, true, true}}};
    for (const Case& c : cases)
    {
        // The button is moved off its origin, to (20, 5, 0) for picture 2, so that an indicator
        // which kept its old place in the world when it changed parent would not end at local
        // zero.
        buttons[size_t(c.press)]->gameObject().transform.localPosition =
            glm::vec3(10.0f * float(c.press), 5.0f, 0);
        ASSERT_TRUE(MenuScene::Press(buttons[size_t(c.press)]));
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(buttons[i]->interactable, c.interactable[i]) << "after " << c.press << ", button " << i;
        EXPECT_EQ(scene.store().GetInt(SaveKeys::kAvatarIndex), c.press);
        EXPECT_EQ(indicator->gameObject().Parent(), &buttons[size_t(c.press)]->gameObject());
        EXPECT_EQ(indicator->transform().localPosition, glm::vec3(0.0f));
    }

    // The chosen avatar cannot be pressed; choosing it in code keeps it marked.
    EXPECT_FALSE(MenuScene::Press(buttons[0]));
    scene.menu->SetAvatar(0);
    EXPECT_FALSE(buttons[0]->interactable);
    EXPECT_TRUE(buttons[1]->interactable);

    scene.menu->OpenMenu("profile");
    EXPECT_EQ(Profile(scene).changeAvatar->gameObject().GetComponent<RawImage>()->texture,
              MenuScene::Avatar(0));
}

// Compares the whole save rather than single keys, so a key that is wrongly wiped, added or left
// out fails as surely as a wrong value.
TEST(MenuProfile, ResetWipesProgressAndPurchasesAndLeavesEverythingElse)
{
    MenuScene scene;
    Store& store = scene.store();
    store.SetInt(SaveKeys::kCurrentMoney, 4321);
    store.SetInt(SaveKeys::kCurrentScore, 3000);
    store.SetInt(SaveKeys::kCurrentLevel, 2);
    store.SetInt(SaveKeys::kCurrentOpponent, 1);
    store.SetInt(SaveKeys::kCurrentCarIndex, 1);
    store.SetString(SaveKeys::kNickname, "Mika");
    store.SetInt(SaveKeys::kAvatarIndex, 2);
    store.SetInt(SaveKeys::kGraphicIndex, 1);
    store.SetInt(SaveKeys::kIsKmhOrMph, 1);
    store.SetInt(SaveKeys::kNpa, 0);
    store.SetInt(SaveKeys::kContadorIntersticial, 2);
    store.SetInt(SaveKeys::kGeneralMoneyFinal, 150);
    store.SetString(SaveKeys::kOpponentNickname, "Player777");
    store.SetInt(SaveKeys::CarOwnedKey("menuCarA"), 1);
    store.SetInt(SaveKeys::CarOwnedKey("menuCarB"), 1);
    // Stages are stored from 0, so 2 stands for the third one; the reset has to bring it to -1.
    store.SetInt(SaveKeys::CarStageKey("menuCarB", SaveKeys::kEngineStage), 2);
    // A car's statistic is not among the keys the reset writes, so 333 has to survive.
    store.SetInt(SaveKeys::CarStatisticKey("menuCarB", SaveKeys::kSpeed), 333);
    scene.Open();
    scene.menu->OpenMenu("settings");
    // Taken after the menu has opened, because opening may add keys of its own, and these must not
    // be counted as the reset's work. Parsed JSON is compared by content, so the order of keys in
    // the dump does not matter.
    const nlohmann::json before = nlohmann::json::parse(store.DumpJson());
    // The log and the events are emptied here so that the counts below cover the reset alone.
    ClearRecentLog();
    scene.events.clear();

    // The reset button only asks; the question's confirming button resets.
    SettingsMenu& settings = scene.ui->menuUI.settingsMenu;
    ASSERT_TRUE(MenuScene::Press(settings.resetButton));
    EXPECT_TRUE(settings.resetQuestion.IsShown());
    EXPECT_EQ(nlohmann::json::parse(store.DumpJson()), before);
    ASSERT_TRUE(MenuScene::Press(settings.resetQuestion.confirmButton));
    EXPECT_FALSE(settings.resetQuestion.IsShown());

    // Starts from the full snapshot and changes only what the reset may touch; nickname, avatar,
    // settings and the other keys stay as they were stored.
    nlohmann::json expected = before;
    expected[SaveKeys::kCurrentMoney] = 1000;
    expected[SaveKeys::kCurrentScore] = 0;
    expected[SaveKeys::kCurrentLevel] = 0;
    expected[SaveKeys::kCurrentOpponent] = 0;
    // -1 means that no car is chosen; 0 would be the first car of the list.
    expected[SaveKeys::kCurrentCarIndex] = -1;
    // Car C is included although this test stored nothing for it: the reset writes the keys of
    // each car in the list, owned or not.
    for (const char* carId : {"menuCarA", "menuCarB", "menuCarC"})
    {
        // -1 stands for no stage bought, because 0 is already the first stage, as the purchase at
        // the end of this test shows.
        for (const char* suffix : SaveKeys::kStageSuffixes)
            expected[SaveKeys::CarStageKey(carId, suffix)] = -1;
        expected[SaveKeys::CarOwnedKey(carId)] = 0;
    }
    EXPECT_EQ(nlohmann::json::parse(store.DumpJson()), expected);

    EXPECT_EQ(scene.menu->_currentMoney, 1000);
    EXPECT_EQ(scene.menu->_currentScore, 0);
    EXPECT_EQ(scene.menu->currentLevel, 0);
    EXPECT_EQ(scene.menu->_currentCarInMenuIndex, -1);
    EXPECT_EQ(scene.Shown(), nullptr);
    EXPECT_EQ(scene.events, std::vector<std::string>{"reset"});
    EXPECT_EQ(scene.LogCount("All player's data and purchases have been reset."), 1);
    // The settings screen stays as it was; the main menu then shows no car and cannot start.
    EXPECT_EQ(scene.VisiblePanels(), std::vector<std::string>{"settings"});
    ASSERT_TRUE(MenuScene::Press(scene.ui->menuUI.settingsMenu.backButton));
    EXPECT_EQ(scene.Shown(), nullptr);
    EXPECT_FALSE(scene.ui->menuUI.mainMenu.startGameButton->interactable);
    // After one more frame no car object may be left in the world, so the car that was shown is
    // really gone and not just hidden.
    scene.tw.RunFrames(1);
    EXPECT_TRUE(scene.world.FindObjectsOfType<CarController>().empty());

    // After a reset the first stage of a kind is stored as 0.
    scene.menu->OpenMenu("cars");
    scene.menu->OpenMenu("upgrade");
    ASSERT_TRUE(MenuScene::Press(scene.ui->menuUI.upgradeMenu.buyButton));
    EXPECT_EQ(store.GetInt(SaveKeys::CarStageKey("menuCarA", SaveKeys::kEngineStage)), 0);
    // The reset gives 1000 and the first engine stage costs 100.
    EXPECT_EQ(store.GetInt(SaveKeys::kCurrentMoney), 900);
}

TEST(MenuProfile, ResetSkipsListEntriesWithoutATemplate)
{
    MenuScene scene;
    // A fourth entry without a template. Keys written for it would push the count past the 18 that
    // the three real cars add.
    scene.designer.cars.push_back(MenuScene::Car(nullptr, 10, 1));
    scene.Open();
    const size_t keysBefore = nlohmann::json::parse(scene.store().DumpJson()).size();
    scene.menu->ResetAllData();
    // Three cars with templates, six keys each; the money, score, level, opponent and car index
    // keys existed already.
    EXPECT_EQ(nlohmann::json::parse(scene.store().DumpJson()).size(), keysBefore + 3 * 6);
    EXPECT_FALSE(scene.store().HasKey(""));
}

namespace
{
// A garage with progress worth keeping: money, score, level 2, the second car owned, chosen and
// upgraded, and the header bar.
struct PlayedGarage
{
    MenuScene scene;
    // Null until the hook below has built the bar, which happens while the constructor opens the
    // scene.
    DatosMenu* header = nullptr;

    PlayedGarage()
    {
        // The save has to be filled before Open, so that the menu starts from this progress and
        // not from the defaults.
        Store& store = scene.store();
        store.SetInt(SaveKeys::kCurrentMoney, 4321);
        store.SetInt(SaveKeys::kCurrentScore, 3000);
        store.SetInt(SaveKeys::kCurrentLevel, 2);
        store.SetInt(SaveKeys::kCurrentCarIndex, 1);
        store.SetInt(SaveKeys::CarOwnedKey("menuCarB"), 1);
        store.SetInt(SaveKeys::CarStageKey("menuCarB", SaveKeys::kEngineStage), 0);
        // The hook keeps a pointer to this garage in order to set the header, so the garage must
        // stay where it was built for as long as the hook may run.
        scene.designer.beforeCreate = [this](MenuScene& s)
        {
            GameObject* bar = s.world.CreateObject("Header");
            header = bar->AddComponent<DatosMenu>();
            header->currentMoneyText = s.world.CreateObject("Money", bar)->AddComponent<Text>();
            header->currentLevelText = s.world.CreateObject("Level", bar)->AddComponent<Text>();
        };
        scene.Open();
    }
    SettingsMenu& Settings() { return scene.ui->menuUI.settingsMenu; }
    // Parsed, so that two dumps are compared by their values and not by their text.
    nlohmann::json Dump() { return nlohmann::json::parse(scene.store().DumpJson()); }
};
}   // namespace

// Both answers run through the same checks: the question closes, and the save, the shown car, the
// events, the log and the header are as they were before it was asked.
TEST(MenuReset, EveryWayOfSayingNoLeavesEverythingAsItWas)
{
    struct Case
    {
        const char* answer;
        std::function<void(PlayedGarage&)> answerNo;
    };
    // An ASSERT that fails inside one of these lambdas ends only the lambda; the checks after the
    // call still run and fail in their turn.
    const Case cases[] = {
        {"Cancel",
         [](PlayedGarage& g)
         {
             ASSERT_TRUE(MenuScene::Press(g.Settings().resetQuestion.cancelButton));
         }},
        {"Escape",
         [](PlayedGarage& g)
         {
             // The key is down for one frame only and released before the frame that the loop runs
             // next. The one press must be used up by the question and not also close the settings
             // screen.
             g.scene.tw.input.SetKey(Key::Escape, true);
             g.scene.tw.RunFrames(1);
             g.scene.tw.input.SetKey(Key::Escape, false);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        PlayedGarage garage;
        garage.scene.menu->OpenMenu("settings");
        // One frame before the snapshot lets the header draw itself, so its text can be checked
        // after the answer.
        garage.scene.tw.RunFrames(1);
        const nlohmann::json before = garage.Dump();
        // The pointer is kept, not just the index: the same car object has to be standing there
        // afterwards, not a new one of the same kind.
        const CarController* shown = garage.scene.Shown();
        ClearRecentLog();
        garage.scene.events.clear();

        ASSERT_TRUE(MenuScene::Press(garage.Settings().resetButton));
        const ResetQuestion& question = garage.Settings().resetQuestion;
        EXPECT_TRUE(question.IsShown());
        EXPECT_EQ(question.message->gameObject().ActiveInHierarchy(), true);
        EXPECT_EQ(garage.Dump(), before) << "asking changes nothing";

        c.answerNo(garage);
        garage.scene.tw.RunFrames(1);
        EXPECT_FALSE(question.IsShown());
        EXPECT_FALSE(question.confirmButton->gameObject().ActiveInHierarchy());
        EXPECT_EQ(garage.scene.VisiblePanels(), std::vector<std::string>{"settings"})
            << "the answer closes the question only, not the screen under it";
        EXPECT_EQ(garage.Dump(), before);
        EXPECT_EQ(garage.scene.Shown(), shown);
        EXPECT_EQ(garage.scene.menu->_currentMoney, 4321);
        EXPECT_TRUE(garage.scene.events.empty());
        EXPECT_EQ(garage.scene.LogCount("All player's data and purchases have been reset."), 0);
        // The stored level 2 is shown as 3, since the header counts from 1.
        EXPECT_EQ(garage.header->currentLevelText->text, "3 Lvl");
    }
}

// Leaving the settings screen counts as a no: the question is dropped unanswered, and coming back
// must not bring it up again, where a stray press could confirm it.
TEST(MenuReset, TheQuestionGoesWithItsScreenAndIsNotShownWithItAgain)
{
    PlayedGarage garage;
    garage.scene.menu->OpenMenu("settings");
    EXPECT_FALSE(garage.Settings().resetQuestion.IsShown()) << "the screen opens without the question";
    ASSERT_TRUE(MenuScene::Press(garage.Settings().resetButton));
    garage.scene.menu->OpenMenu("menu");
    EXPECT_FALSE(garage.Settings().resetQuestion.IsShown());
    garage.scene.menu->OpenMenu("settings");
    EXPECT_FALSE(garage.Settings().resetQuestion.IsShown());
    EXPECT_EQ(garage.scene.store().GetInt(SaveKeys::kCurrentMoney), 4321);
}

// The reset is confirmed on the settings screen, while the profile and the shop are hidden. Their
// texts must change all the same, without being opened again.
TEST(MenuReset, AfterTheConfirmationEveryReadoutShowsTheResetValuesAtOnce)
{
    PlayedGarage garage;
    MenuScene& scene = garage.scene;
    MenuUI& m = scene.ui->menuUI;
    // Every readout drawn with the old values first.
    scene.menu->OpenMenu("profile");
    scene.menu->OpenMenu("upgrade");
    // The old state is asserted first: the button has to be on here, or finding it off after the
    // reset would prove nothing.
    ASSERT_TRUE(m.upgradeMenu.buyButton->interactable);
    scene.menu->OpenMenu("settings");
    scene.tw.RunFrames(1);
    ASSERT_EQ(garage.header->currentLevelText->text, "3 Lvl");
    ASSERT_EQ(garage.header->currentMoneyText->text, "4321 $");
    ASSERT_EQ(m.profileMenu.currentMoney->text, "4321 $");

    ASSERT_TRUE(MenuScene::Press(garage.Settings().resetButton));
    ASSERT_TRUE(MenuScene::Press(garage.Settings().resetQuestion.confirmButton));
    scene.tw.RunFrames(1);   // the frame of the press: the header's step follows the handlers

    EXPECT_EQ(scene.store().GetInt(SaveKeys::kCurrentMoney), 1000);
    EXPECT_EQ(scene.events, std::vector<std::string>{"reset"});
    EXPECT_EQ(garage.header->currentLevelText->text, "1 Lvl");
    EXPECT_EQ(garage.header->currentMoneyText->text, "1000 $");
    const ProfileMenu& profile = m.profileMenu;
    // The profile has not been opened since the reset, so these texts can only come from a redraw
    // of the hidden panel.
    EXPECT_EQ(profile.currentMoney->text, "1000 $");
    EXPECT_EQ(profile.currentScore->text, "0");
    EXPECT_EQ(profile.currentLevel->text, "lvl 1\n(0)");
    EXPECT_EQ(profile.nextLevel->text, "lvl 2\n(1000)");
    EXPECT_FLOAT_EQ(profile.currentLevelFill->fillAmount, 0.0f);
    // The shop has no car now: nothing of the car that is gone, nothing to buy.
    const UpgradeMenu& shop = m.upgradeMenu;
    EXPECT_EQ(shop.maxSpeedText->text, "");
    EXPECT_EQ(shop.massText->text, "");
    EXPECT_EQ(shop.nameText->text, "Choose a car in the showroom first");
    EXPECT_EQ(shop.priceAndLevelText->text, "");
    EXPECT_FALSE(shop.buyButton->interactable);
    EXPECT_EQ(shop.maxSpeedAdditionalText->text, "");
    EXPECT_EQ(scene.VisiblePanels(), std::vector<std::string>{"settings"});

    // Opened again, the shop stays as the reset left it, and the showroom offers the first car
    // against the new money and level.
    scene.menu->OpenMenu("menu");
    scene.menu->OpenMenu("upgrade");
    EXPECT_EQ(shop.nameText->text, "Choose a car in the showroom first");
    EXPECT_EQ(shop.powerText->text, "");
    EXPECT_EQ(shop.priceAndLevelText->text, "");
    EXPECT_FALSE(shop.buyButton->interactable);
    scene.menu->OpenMenu("cars");
    EXPECT_EQ(m.selectCarMenu.selectButtonText->text, "Buy");
    // The level in brackets counts from 1, so the wiped level 0 reads "current 1".
    EXPECT_NE(m.selectCarMenu.carStatus->text.find("(current 1)"), std::string::npos)
        << m.selectCarMenu.carStatus->text;
    EXPECT_NE(m.selectCarMenu.carStatus->text.find("($1000)"), std::string::npos)
        << m.selectCarMenu.carStatus->text;

    // Once a car is bought and chosen again the shop is the car's once more.
    ASSERT_TRUE(MenuScene::Press(m.selectCarMenu.selectCarButton));
    scene.menu->OpenMenu("menu");
    scene.menu->OpenMenu("upgrade");
    EXPECT_EQ(shop.nameText->text, "Engine - Stage 1 | 3");
    EXPECT_EQ(shop.maxSpeedText->text, "Max Speed: 255");
    // The bracketed amount is the money left, not the price: the car took 500 of the 1000. The
    // same first engine stage costs 100 in the reset test above, so it can be afforded and the
    // button is on.
    EXPECT_NE(shop.priceAndLevelText->text.find("($500)"), std::string::npos) << shop.priceAndLevelText->text;
    EXPECT_TRUE(shop.buyButton->interactable);
}

// The other case of the redraw: a reset from the settings screen leaves no car standing, but an
// open showroom needs one to offer, so it goes to the first car instead of to none.
TEST(MenuReset, AShowroomOpenDuringTheResetIsDrawnAgain)
{
    PlayedGarage garage;
    MenuScene& scene = garage.scene;
    scene.menu->OpenMenu("cars");
    SelectCarMenu& showroom = scene.ui->menuUI.selectCarMenu;
    ASSERT_EQ(showroom.selectButtonText->text, "Selected");   // the chosen car, owned
    // Called directly, because the reset button is on the settings screen and that is not the one
    // open here.
    scene.menu->ConfirmResetAllData();
    EXPECT_EQ(scene.VisiblePanels(), std::vector<std::string>{"cars"});
    ASSERT_NE(scene.Shown(), nullptr);
    // The garage had car 1 chosen. The showroom now stands on car 0, which is offered for sale
    // because the reset took away every ownership.
    EXPECT_EQ(scene.menu->_currentCarInMenuIndex, 0);
    EXPECT_EQ(showroom.selectButtonText->text, "Buy");
    EXPECT_NE(showroom.carStatus->text.find("($1000)"), std::string::npos) << showroom.carStatus->text;
}

TEST(MenuReset, PanelsWithoutTheQuestionResetAsTheButtonAlwaysDid)
{
    MenuScene scene;
    scene.store().SetInt(SaveKeys::kCurrentMoney, 4321);
    scene.designer.beforeCreate = [](MenuScene& s)
    {
        // Emptied before the menu is created, so it starts with panels that have no question to
        // show or to wire up.
        s.ui->menuUI.settingsMenu.resetQuestion = ResetQuestion{};
    };
    scene.Open();
    scene.menu->OpenMenu("settings");
    ClearRecentLog();
    ASSERT_TRUE(MenuScene::Press(scene.ui->menuUI.settingsMenu.resetButton));
    EXPECT_EQ(scene.store().GetInt(SaveKeys::kCurrentMoney), 1000);
    EXPECT_EQ(scene.LogCount("All player's data and purchases have been reset."), 1);
    // The log was cleared after the screen had opened, so this one warning belongs to the press
    // and not to the opening.
    EXPECT_EQ(scene.LogCount(
                  "warning: The settings screen has no reset question: progress is reset without asking"),
              1);
}

TEST(MenuReset, AGarageOpenedWithNoCarChosenShowsTheShopWithoutOne)
{
    // As after a reset and a restart.
    MenuScene scene;
    // A stored -1 is a choice of its own, unlike a missing key: the second scene below stores
    // nothing and gets a car by default.
    scene.store().SetInt(SaveKeys::kCurrentCarIndex, -1);
    scene.Open();
    scene.menu->OpenMenu("upgrade");
    const UpgradeMenu& shop = scene.ui->menuUI.upgradeMenu;
    EXPECT_EQ(shop.nameText->text, "Choose a car in the showroom first");
    EXPECT_FALSE(shop.buyButton->interactable);

    MenuScene chosen;
    chosen.Open();
    chosen.menu->OpenMenu("upgrade");
    EXPECT_EQ(chosen.ui->menuUI.upgradeMenu.nameText->text, "Engine - Stage 1 | 3");
}

// ---------------------------------------------------------------- the player's bests

namespace
{
// The profile's strip columns in order: the panel's own, then its copies beside it (shown or not).
std::vector<Text*> StripColumns(MenuScene& scene)
{
    Text* first = Profile(scene).bestsStrip;
    std::vector<Text*> columns{first};
    // The copies are found by name: beside a strip named S they are "S 2", "S 3" and so on. The
    // search ends at the first number without a match, so a gap in the numbering would hide the
    // copies after it.
    for (int n = 2;; ++n)
    {
        Text* copy = nullptr;
        for (GameObject* sibling : first->gameObject().Parent()->Children())
            if (sibling->name == first->gameObject().name + " " + std::to_string(n))
                copy = sibling->GetComponent<Text>();
        if (!copy)
            return columns;
        columns.push_back(copy);
    }
}

// Looks at each column's own active flag and not at its parents', so it tells which columns the
// table uses even when the profile is closed.
std::vector<std::string> ShownColumns(MenuScene& scene)
{
    std::vector<std::string> texts;
    for (Text* column : StripColumns(scene))
        if (column->gameObject().ActiveSelf())
            texts.push_back(column->DisplayedText());
    return texts;
}
}   // namespace

// The table is built from separate text columns that line up by line: a heading, then one line per
// listed car. A car without a time on a strip therefore needs a dash there, or the rows below it
// would slip up.
TEST(MenuProfile, TheBestsListEveryCarWithRecordsByStripInTheChosenUnit)
{
    MenuScene scene;
    scene.designer.cars[2].name = "Comet";
    Store& store = scene.store();
    // The quarter mile comes first in this text, yet the columns must run from the shortest strip
    // to the longest. The eighth has no trap speed, which shows as a dash between time and
    // reaction.
    store.SetString(
        SaveKeys::CarRecordsKey("menuCarA"),
        R"({"1/4 mile":{"et":12.345,"rt":0.412,"trap_kmh":180.2},"1/8 mile":{"et":8.001,"rt":0.5}})");
    store.SetString(SaveKeys::CarRecordsKey("menuCarC"),
                    R"({"1000 ft":{"et":9.012,"rt":0.431,"trap_kmh":188.8}})");
    scene.Open();
    ASSERT_TRUE(MenuScene::Press(scene.ui->menuUI.mainMenu.profileButton));

    // Car B has no records and no row; a car without a name shows its carId.
    EXPECT_EQ(Profile(scene).bestsCars->DisplayedText(), "Car\nmenuCarA\nComet");
    EXPECT_EQ(ShownColumns(scene), (std::vector<std::string>{
                                       "1/8 mile\n8.001 s  \u2013  RT 0.500\n\u2013",
                                       "1000 ft\n\u2013\n9.012 s  188.8 km/h  RT 0.431",
                                       "1/4 mile\n12.345 s  180.2 km/h  RT 0.412\n\u2013",
                                   }));
    for (Text* column : StripColumns(scene))
        EXPECT_TRUE(column->gameObject().ActiveInHierarchy());

    // The header's unit buttons stay live over the profile: the table follows them at once.
    store.SetInt(SaveKeys::kIsKmhOrMph, 1);
    scene.tw.RunFrames(1);
    EXPECT_EQ(ShownColumns(scene)[1], "1000 ft\n\u2013\n9.012 s  117.3 mph  RT 0.431");
    EXPECT_EQ(ShownColumns(scene)[2], "1/4 mile\n12.345 s  112.0 mph  RT 0.412\n\u2013");

    // Opened again with fewer strips: the column left over is hidden, none is made twice.
    store.SetString(SaveKeys::CarRecordsKey("menuCarC"), "{}");
    scene.menu->OpenMenu("menu");
    scene.menu->OpenMenu("profile");
    EXPECT_EQ(Profile(scene).bestsCars->DisplayedText(), "Car\nmenuCarA");
    EXPECT_EQ(ShownColumns(scene), (std::vector<std::string>{"1/8 mile\n8.001 s  \u2013  RT 0.500",
                                                             "1/4 mile\n12.345 s  112.0 mph  RT 0.412"}));
    // Still three, although two are shown: the spare column is kept for later use, and the second
    // opening made no further copies.
    EXPECT_EQ(StripColumns(scene).size(), 3u);
}

TEST(MenuProfile, WithoutRecordsTheBestsSayHowToSetThemAndDamagedOnesAreSkipped)
{
    MenuScene scene;
    // Two kinds of damage: this text breaks off and cannot be parsed, while the next one is valid
    // JSON with a word where the time should be a number.
    scene.store().SetString(SaveKeys::CarRecordsKey("menuCarA"), "{\"1/4 mile\": [");
    scene.store().SetString(SaveKeys::CarRecordsKey("menuCarB"), R"({"1/4 mile":{"et":"fast"}})");
    scene.Open();
    scene.menu->OpenMenu("profile");
    EXPECT_EQ(Profile(scene).bestsCars->DisplayedText(), "No bests yet: finish a race to set them.");
    // One column is still shown, but empty: the panel's own strip is never hidden in favour of
    // none.
    EXPECT_EQ(ShownColumns(scene), std::vector<std::string>{""});
    int warnings = 0;
    for (const std::string& line : RecentLogLines())
        warnings += line.find("in the saved progress") != std::string::npos ? 1 : 0;
    // One warning for each damaged car, and none for car C, which simply has no records.
    EXPECT_EQ(warnings, 2);
    // Reading is all the profile does: the damaged values stay for the race to repair.
    EXPECT_EQ(scene.store().GetString(SaveKeys::CarRecordsKey("menuCarA")), "{\"1/4 mile\": [");
}

TEST(MenuProfile, TheBestsShowAsManyStripsAsTheirBoxHasRoomFor)
{
    MenuScene scene;
    scene.designer.beforeCreate = [](MenuScene& s)
    {
        // A box 1000 wide; the car column, then strip columns of 260 from 200 on: three fit.
        ProfileMenu& p = s.ui->menuUI.profileMenu;
        GameObject* box = p.bestsStrip->gameObject().Parent();
        for (GameObject* object : {box, &p.bestsStrip->gameObject()})
        {
            RectTransform* place = object->AddComponent<RectTransform>();
            // With both anchors on the same corner a size is a plain width and height, and
            // positions count from that corner, so the numbers below can be worked out by hand.
            place->anchorMin = place->anchorMax = {0.0f, 0.0f};
        }
        RectTransform* boxPlace = box->GetComponent<RectTransform>();
        boxPlace->sizeDelta = {1000.0f, 160.0f};
        boxPlace->anchoredPosition = {500.0f, 80.0f};
        RectTransform* column = p.bestsStrip->gameObject().GetComponent<RectTransform>();
        column->sizeDelta = {260.0f, 120.0f};
        // Centred on 330 and 260 wide, the first column runs from 200 to 460. Its copies end at
        // 720 and 980; a fourth would end at 1240, outside the box of 1000.
        column->anchoredPosition = {330.0f, 90.0f};
    };
    std::string records = "{";
    // The text starts as a single brace, so a length above 1 means an entry is already there and a
    // comma is needed. The closing brace is added when the text is stored.
    for (const char* strip : {"1/8 mile", "1000 ft", "1/4 mile", "1/2 mile", "1 mile"})
        records += std::string(records.size() > 1 ? "," : "") + "\"" + strip + "\":{\"et\":10.0}";
    scene.store().SetString(SaveKeys::CarRecordsKey("menuCarA"), records + "}");
    scene.Open();
    scene.menu->OpenMenu("profile");
    const std::vector<std::string> shown = ShownColumns(scene);
    // Five strips have records, but only the three shortest are shown; the longer ones give way.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].substr(0, 8), "1/8 mile");
    EXPECT_EQ(shown[2].substr(0, 8), "1/4 mile");
    const std::vector<Text*> columns = StripColumns(scene);
    // Exactly three exist, so the strips without room get no column at all, not even a hidden one.
    ASSERT_EQ(columns.size(), 3u);
    Rect first, third;
    ASSERT_TRUE(UIScreenRect(columns[0]->gameObject(), first));
    ASSERT_TRUE(UIScreenRect(columns[2]->gameObject(), third));
    // Two steps of one column width: 2 * 260 = 520.
    EXPECT_FLOAT_EQ(third.x - first.x, 520.0f) << "each copy stands beside the one before";
}

// Records are wiped by writing an empty object over a key that exists. A car that never had the
// key must not gain one.
TEST(MenuProfile, TheResetWipesTheBestsWithTheProgress)
{
    MenuScene scene;
    scene.store().SetString(SaveKeys::CarRecordsKey("menuCarB"), R"({"1/4 mile":{"et":12.0}})");
    scene.Open();
    scene.menu->OpenMenu("profile");
    ASSERT_EQ(Profile(scene).bestsCars->DisplayedText(), "Car\nmenuCarB");
    scene.menu->ConfirmResetAllData();
    EXPECT_EQ(scene.store().GetString(SaveKeys::CarRecordsKey("menuCarB")), "{}");
    EXPECT_FALSE(scene.store().HasKey(SaveKeys::CarRecordsKey("menuCarA")))
        << "no key is made for a car without";
    // Opening the profile again reads the emptied records, which count as none, so the hint
    // replaces the table.
    scene.menu->OpenMenu("profile");
    EXPECT_EQ(Profile(scene).bestsCars->DisplayedText(), "No bests yet: finish a race to set them.");
}
