// The profile screen with its level bar, the avatar picker and the full reset.

#include "menu/MenuManager.h"

#include "data/SaveKeys.h"
#include "menu/MenuScene.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace
{
ProfileMenu& Profile(MenuScene& scene)
{
    return scene.ui->menuUI.profileMenu;
}
}   // namespace

TEST(MenuProfile, LevelBarAndLabelsFollowTheScoreWithinTheLevelBand)
{
    struct Case
    {
        int score, storedLevel;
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
        MenuScene scene;
        scene.store().SetInt(SaveKeys::kCurrentScore, c.score);
        scene.store().SetInt(SaveKeys::kCurrentLevel, c.storedLevel);
        scene.store().SetInt(SaveKeys::kCurrentMoney, 321);
        scene.Open();
        ASSERT_TRUE(MenuScene::Press(scene.ui->menuUI.mainMenu.profileButton));
        ProfileMenu& profile = Profile(scene);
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

TEST(MenuProfile, LimitsPrintInGeneralFormAndTheCatalogueGetsTheLevels)
{
    MenuScene scene;
    scene.designer.levels = {MenuScene::Level(0.5f, 1250.5f), MenuScene::Level(1250.5f, 1500.0f)};
    scene.store().SetInt(SaveKeys::kCurrentScore, 1300);
    scene.Open();
    scene.menu->OpenMenu("profile");
    EXPECT_EQ(Profile(scene).currentLevel->text, "lvl 2\n(1250.5)");
    EXPECT_EQ(Profile(scene).nextLevel->text, "");
    ASSERT_EQ(scene.assets->levels.size(), 2u);
    EXPECT_EQ(scene.assets->scoreValues, scene.menu->scoreValues);

    MenuScene first;
    first.designer.levels = {MenuScene::Level(0.5f, 1250.5f), MenuScene::Level(1250.5f, 1500.0f)};
    first.store().SetInt(SaveKeys::kCurrentScore, 625);
    first.Open();
    first.menu->OpenMenu("profile");
    EXPECT_EQ(Profile(first).currentLevel->text, "lvl 1\n(0.5)");
    EXPECT_EQ(Profile(first).nextLevel->text, "lvl 2\n(1250.5)");
    EXPECT_FLOAT_EQ(Profile(first).currentLevelFill->fillAmount, (625.0f - 0.5f) / (1250.5f - 0.5f));
}

TEST(MenuProfile, WithoutLevelsTheProfileShowsAvatarMoneyAndScoreOnly)
{
    MenuScene scene;
    scene.designer.levels.clear();
    scene.store().SetInt(SaveKeys::kCurrentScore, 40);
    scene.store().SetInt(SaveKeys::kAvatarIndex, 2);
    scene.Open();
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
    EXPECT_EQ(gaps.menu->allDefaultAvatars[1]->gameObject().GetComponent<RawImage>()->texture,
              MenuScene::Avatar(2));
}

TEST(MenuProfile, ChoosingAnAvatarMovesTheMarkAndTheIndicator)
{
    MenuScene scene;
    scene.Open();
    const std::vector<Button*>& buttons = scene.menu->allDefaultAvatars;
    RawImage* indicator = scene.ui->menuUI.avatarsMenu.avatarSelectionIndicator;
    EXPECT_FALSE(buttons[0]->interactable);
    EXPECT_EQ(indicator->gameObject().Parent(), &buttons[0]->gameObject());

    scene.menu->OpenMenu("avatars");
    struct Case
    {
        int press;
        std::vector<bool> interactable;
    };
    const Case cases[] = {{2, {true, true, false}}, {1, {true, false, true}}, {0, {false, true, true}}};
    for (const Case& c : cases)
    {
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
    store.SetInt(SaveKeys::CarStageKey("menuCarB", SaveKeys::kEngineStage), 2);
    store.SetInt(SaveKeys::CarStatisticKey("menuCarB", SaveKeys::kSpeed), 333);
    scene.Open();
    scene.menu->OpenMenu("settings");
    const nlohmann::json before = nlohmann::json::parse(store.DumpJson());
    ClearRecentLog();
    scene.events.clear();

    ASSERT_TRUE(MenuScene::Press(scene.ui->menuUI.settingsMenu.resetButton));

    nlohmann::json expected = before;
    expected[SaveKeys::kCurrentMoney] = 1000;
    expected[SaveKeys::kCurrentScore] = 0;
    expected[SaveKeys::kCurrentLevel] = 0;
    expected[SaveKeys::kCurrentOpponent] = 0;
    expected[SaveKeys::kCurrentCarIndex] = -1;
    for (const char* carId : {"menuCarA", "menuCarB", "menuCarC"})
    {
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
    scene.tw.RunFrames(1);
    EXPECT_TRUE(scene.world.FindObjectsOfType<CarController>().empty());

    // After a reset the first stage of a kind is stored as 0.
    scene.menu->OpenMenu("cars");
    scene.menu->OpenMenu("upgrade");
    ASSERT_TRUE(MenuScene::Press(scene.ui->menuUI.upgradeMenu.buyButton));
    EXPECT_EQ(store.GetInt(SaveKeys::CarStageKey("menuCarA", SaveKeys::kEngineStage)), 0);
    EXPECT_EQ(store.GetInt(SaveKeys::kCurrentMoney), 900);
}

TEST(MenuProfile, ResetSkipsListEntriesWithoutATemplate)
{
    MenuScene scene;
    scene.designer.cars.push_back(MenuScene::Car(nullptr, 10, 1));
    scene.Open();
    const size_t keysBefore = nlohmann::json::parse(scene.store().DumpJson()).size();
    scene.menu->ResetAllData();
    // Three cars with templates, six keys each; the money, score, level, opponent and car index
    // keys existed already.
    EXPECT_EQ(nlohmann::json::parse(scene.store().DumpJson()).size(), keysBefore + 3 * 6);
    EXPECT_FALSE(scene.store().HasKey(""));
}
