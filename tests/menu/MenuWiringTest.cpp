// The binding of every menu control to the menu controller.

#include "ui/UIHelper.h"

#include "data/SaveKeys.h"
#include "menu/MenuScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// One row of the navigation table. The button is reached through a function because the table is
// built once, before any scene exists, while each scene has buttons of its own.
struct Control
{
    // Serves only to identify the row in failure messages.
    const char* name;
    std::function<Button*(MenuUI&)> button;
    const char* opens;   // the screen that the press leaves showing
};

// Back buttons return to the main panel except the one in the avatar list, which goes back to the
// profile it was opened from. The names here are those VisiblePanels reports: the main panel is
// "main" there but "menu" when passed to OpenMenu.
const Control kNavigation[] = {
    {"mainMenu.selectCarButton", [](MenuUI& m) { return m.mainMenu.selectCarButton; }, "cars"},
    {"mainMenu.profileButton", [](MenuUI& m) { return m.mainMenu.profileButton; }, "profile"},
    {"mainMenu.upgradeButton", [](MenuUI& m) { return m.mainMenu.upgradeButton; }, "upgrade"},
    {"mainMenu.settingsButton", [](MenuUI& m) { return m.mainMenu.settingsButton; }, "settings"},
    {"selectCarMenu.exitButton", [](MenuUI& m) { return m.selectCarMenu.exitButton; }, "main"},
    {"profileMenu.backButton", [](MenuUI& m) { return m.profileMenu.backButton; }, "main"},
    {"profileMenu.changeAvatar", [](MenuUI& m) { return m.profileMenu.changeAvatar; }, "avatars"},
    {"avatarsMenu.backButton", [](MenuUI& m) { return m.avatarsMenu.backButton; }, "profile"},
    {"upgradeMenu.backButton", [](MenuUI& m) { return m.upgradeMenu.backButton; }, "main"},
    {"settingsMenu.backButton", [](MenuUI& m) { return m.settingsMenu.backButton; }, "main"},
};

// Makes the button's panel the one showing, the way the player reaches it.
void ShowPanelOf(MenuScene& scene, Button* button)
{
    // A panel's root object and its buttons sit under the same parent, so comparing parents finds
    // the panel without a separate table. If nothing matches, the panel already showing stays
    // open.
    MenuUI& m = scene.ui->menuUI;
    // Only the first entry spells out std::pair: the element type of the list is deduced from it,
    // and the remaining braces are converted to that type.
    for (auto [type, root] : {std::pair{"menu", m.mainMenu.mainObject},
                              {"cars", m.selectCarMenu.mainObject},
                              {"profile", m.profileMenu.mainObject},
                              {"avatars", m.avatarsMenu.mainObject},
                              {"upgrade", m.upgradeMenu.mainObject},
                              {"settings", m.settingsMenu.mainObject}})
        if (button->gameObject().Parent() == root->Parent())
            scene.menu->OpenMenu(type);
}
}   // namespace

// All rows share one scene, so the panels are opened and left many times over, and the controls
// have to keep working after that.
TEST(MenuWiring, EveryNavigationControlOpensItsScreen)
{
    MenuScene scene;
    scene.Open();
    for (const Control& c : kNavigation)
    {
        Button* button = c.button(scene.ui->menuUI);
        // Brought up afresh for each row, since the previous press has usually left a different
        // panel showing.
        ShowPanelOf(scene, button);
        ASSERT_TRUE(MenuScene::Press(button)) << c.name;
        // Comparing the whole list also catches a panel that was left open behind the new one.
        EXPECT_EQ(scene.VisiblePanels(), std::vector<std::string>{c.opens}) << c.name;
        // The count must still be one after all the earlier openings; a menu that bound its
        // controls again on each visit would run the action several times per press.
        EXPECT_EQ(button->onClick.ListenerCount(), 1u) << c.name;
    }
}

TEST(MenuWiring, ShopTabsShowroomArrowsAndTheStartButtonReachTheirOperations)
{
    MenuScene scene;
    scene.Open();
    UpgradeMenu& shop = scene.ui->menuUI.upgradeMenu;
    scene.menu->OpenMenu("upgrade");
    // Engine comes last because the shop opens on it with its tab disabled, and a disabled button
    // cannot be pressed. Once another tab is open, engine becomes available again.
    const std::pair<Button*, int> tabs[] = {{shop.turboButton, 1},
                                            {shop.transmissionButton, 2},
                                            {shop.nitroButton, 3},
                                            {shop.weightButton, 4},
                                            {shop.engineButton, 0}};
    for (const auto& [tab, slot] : tabs)
    {
        ASSERT_TRUE(MenuScene::Press(tab)) << slot;
        EXPECT_EQ(scene.menu->_currentUpgradeSlot, slot);
        EXPECT_FALSE(tab->interactable) << slot;
    }

    scene.menu->OpenMenu("cars");
    ASSERT_TRUE(MenuScene::Press(scene.ui->menuUI.selectCarMenu.nextCar));
    EXPECT_EQ(scene.menu->_currentCarInMenuIndex, 1);
    // Two steps back from index 1 go to 0 and then wrap to 2, the last of the three cars, so both
    // the ordinary step and the wrap are covered.
    ASSERT_TRUE(MenuScene::Press(scene.ui->menuUI.selectCarMenu.previousCar));
    ASSERT_TRUE(MenuScene::Press(scene.ui->menuUI.selectCarMenu.previousCar));
    EXPECT_EQ(scene.menu->_currentCarInMenuIndex, 2);

    scene.menu->OpenMenu("menu");
    ASSERT_TRUE(MenuScene::Press(scene.ui->menuUI.mainMenu.startGameButton));
    // Only the request for the next scene is checked; the load itself is not carried out here.
    EXPECT_TRUE(scene.world.SceneLoadPending());
}

// The designer's listener notes which panel is visible at the moment it runs. Seeing "main" proves
// it ran before the menu's own action, which would already have switched to the profile.
TEST(MenuWiring, DesignerActionsStayAndRunBeforeTheMenuAction)
{
    MenuScene scene;
    std::vector<std::string> order;
    // The listener is added before the menu binds its controls, the way an action saved with the
    // scene would already be there, so binding has to add to the list and not replace it.
    scene.designer.beforeCreate = [&order](MenuScene& s)
    {
        s.ui->menuUI.mainMenu.profileButton->onClick.AddPersistentListener(
            [&order, &s] { order.push_back(s.VisiblePanels().front()); });
    };
    scene.Open();
    ASSERT_TRUE(MenuScene::Press(scene.ui->menuUI.mainMenu.profileButton));
    EXPECT_EQ(order, std::vector<std::string>{"main"});
    EXPECT_EQ(scene.VisiblePanels(), std::vector<std::string>{"profile"});
}

// A missing field, a missing button and an options entry without a button must each be passed
// over, without stopping the binding of the controls that come after them.
TEST(MenuWiring, AbsentControlsAreSkippedAndTheOthersStillBind)
{
    MenuScene scene;
    scene.designer.beforeCreate = [](MenuScene& s)
    {
        MenuUI& m = s.ui->menuUI;
        m.profileMenu.nickname = nullptr;
        m.mainMenu.settingsButton = nullptr;
        // The empty entry goes to the front so that valid options follow it. It moves them up by
        // one, which is why the check below looks at index 1.
        m.settingsMenu.graphicsButtons.insert(m.settingsMenu.graphicsButtons.begin(), GraphicsButtons{});
    };
    scene.Create();
    scene.Start();
    MenuUI& m = scene.ui->menuUI;
    EXPECT_EQ(m.mainMenu.profileButton->onClick.ListenerCount(), 1u);
    EXPECT_EQ(m.selectCarMenu.exitButton->onClick.ListenerCount(), 1u);
    EXPECT_EQ(m.settingsMenu.resetButton->onClick.ListenerCount(), 1u);
    EXPECT_EQ(m.settingsMenu.graphicsButtons[1].button->onClick.ListenerCount(), 1u);
    ASSERT_TRUE(MenuScene::Press(m.mainMenu.profileButton));
    EXPECT_EQ(scene.VisiblePanels(), std::vector<std::string>{"profile"});
}

// Selecting a quality option changes its picture, so the normal one has to be saved beforehand or
// there would be nothing to restore when another option is chosen.
TEST(MenuWiring, SpriteSwapQualityButtonGetsItsRecordedPictureBack)
{
    MenuScene scene;
    scene.Open();
    SettingsMenu& settings = scene.ui->menuUI.settingsMenu;
    Button& sprite = *settings.graphicsButtons[2].button;
    Texture* recorded = settings.graphicsButtons[2].normSprite;
    ASSERT_NE(recorded, nullptr);
    // At this point the option is not yet selected, so the picture on screen must be the normal
    // one and the record must match it.
    EXPECT_EQ(recorded, sprite.image()->sprite);
    // The colour-tint options record their tint instead and leave the picture field empty.
    EXPECT_EQ(settings.graphicsButtons[1].normColor, settings.graphicsButtons[1].button->colors.normalColor);
    EXPECT_EQ(settings.graphicsButtons[1].normSprite, nullptr);

    scene.menu->OpenMenu("settings");
    ASSERT_TRUE(MenuScene::Press(&sprite));
    EXPECT_EQ(scene.menu->currentQuality, 2);
    // The selected option keeps its pressed picture after the click is over, as the sign of the
    // current choice.
    EXPECT_EQ(sprite.image()->sprite, sprite.spriteState.pressedSprite);
    // Choosing a different option is what gives the earlier one its recorded picture back.
    ASSERT_TRUE(MenuScene::Press(settings.graphicsButtons[0].button));
    EXPECT_EQ(scene.store().GetInt(SaveKeys::kGraphicIndex), 0);
    EXPECT_EQ(sprite.image()->sprite, recorded);
}
