// Screen panels: what each panel shows and hides, the graphics option highlighting and the two
// widget helpers.

#include "ui/UIManager.h"
#include "platform/Render.h"
#include "platform/UI.h"
#include "support/TestWorld.h"
#include "ui/UIHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
// Fills every reference field of a panel record with a fresh object carrying a widget of the
// field's kind. Each object starts inactive under its own inactive parent, so a test can tell
// "shown with parents" (both active), "set active alone" (only the object) and "untouched".
class Populate : public FieldVisitor
{
public:
    explicit Populate(World& world) : world(world) {}
    std::map<std::string, GameObject*> objects;

    void Field(const char* name, GameObject*& value) override { value = Make(name); }
    void ComponentField(const char* name, Component*& value, bool (*accepts)(const Component*)) override
    {
        GameObject* object = Make(name);
        const Button button;
        const Text text;
        const RawImage rawImage;
        const Image image;
        const InputField inputField;
        const Dropdown dropdown;
        if (accepts(&button))
            value = object->AddComponent<Button>();
        else if (accepts(&text))
            value = object->AddComponent<Text>();
        else if (accepts(&rawImage))
            value = object->AddComponent<RawImage>();
        else if (accepts(&image))
            value = object->AddComponent<Image>();
        else if (accepts(&inputField))
            value = object->AddComponent<InputField>();
        else if (accepts(&dropdown))
            value = object->AddComponent<Dropdown>();
        else
            ADD_FAILURE() << "no widget kind for field " << name;
    }
    bool BeginRecord(const char*) override { return false; }
    bool BeginList(const char*, size_t&) override { return false; }
    using FieldVisitor::Field;

private:
    GameObject* Make(const std::string& name)
    {
        GameObject* parent = world.CreateObject(name + ".parent");
        parent->SetActive(false);
        GameObject* object = world.CreateObject(name, parent);
        object->SetActive(false);
        objects[name] = object;
        return object;
    }
    World& world;
};

bool Contains(const std::vector<std::string>& list, const std::string& name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

class UIManagerTest : public ::testing::Test
{
protected:
    TestWorld tw;

    GameObject* Object(const std::string& name) { return tw.world.CreateObject(name); }
    template<class W>
    W* Widget(const std::string& name, GameObject* parent = nullptr)
    {
        return tw.world.CreateObject(name, parent)->AddComponent<W>();
    }
    void Flush() { tw.RunFrames(1); }   // destroys take effect at the end of a frame
};
}   // namespace

TEST_F(UIManagerTest, EachPanelShowsAndHidesItsOwnSetOfFields)
{
    InGameUI game;
    MenuUI menu;
    // An option button inside the settings list and the avatar frame are never touched.
    GameObject* optionParent = tw.world.CreateObject("option.parent");
    optionParent->SetActive(false);
    GraphicsButtons option;
    option.button = Widget<Button>("option", optionParent);
    option.button->gameObject().SetActive(false);
    menu.settingsMenu.graphicsButtons.push_back(option);

    const std::vector<std::string> gameUIWidgets = {"nitrometerArrow",
                                                    "speedometerArrow",
                                                    "tachometerArrow",
                                                    "roadPlaceholder",
                                                    "playerCarPlaceholder",
                                                    "opponentCarPlaceholder",
                                                    "currentGearText",
                                                    "countdownText",
                                                    "gamePopUp",
                                                    "nextGearButton",
                                                    "previousGearButton",
                                                    "useNitroButton",
                                                    "pauseButton",
                                                    "gasButton"};
    const std::vector<std::string> gameOverAll = {"mainObject",
                                                  "result",
                                                  "firstPlayerStats",
                                                  "secondPlayerStats",
                                                  "generalRaceProfit",
                                                  "newLevelPopup",
                                                  "raceProfit",
                                                  "perfectStart",
                                                  "perfectShifts",
                                                  "distanceBonus",
                                                  "firstPlayerBackground",
                                                  "secondPlayerBackground",
                                                  "firstPlayerAvatarPlaceholder",
                                                  "secondPlayerAvatarPlaceholder",
                                                  "exit",
                                                  "restart"};
    const std::vector<std::string> selectCarWidgets = {
        "previousCar",      "nextCar",   "exitButton",       "selectCarButton",
        "carStatus",        "nameText",  "selectButtonText", "maxSpeedText",
        "accelerationText", "powerText", "nitroTimeText",    "massText"};
    const std::vector<std::string> upgradeAll = {"mainObject",
                                                 "backButton",
                                                 "buyButton",
                                                 "engineButton",
                                                 "turboButton",
                                                 "transmissionButton",
                                                 "nitroButton",
                                                 "weightButton",
                                                 "priceAndLevelText",
                                                 "nameText",
                                                 "maxSpeedText",
                                                 "accelerationText",
                                                 "powerText",
                                                 "nitroTimeText",
                                                 "massText",
                                                 "maxSpeedAdditionalText",
                                                 "accelerationAdditionalText",
                                                 "powerAdditionalText",
                                                 "nitroTimeAdditionalText",
                                                 "massAdditionalText"};

    struct Case
    {
        const char* panel;
        std::function<void(FieldVisitor&)> fields;
        std::function<void()> activate, disable;
        std::vector<std::string> withParents;    // shown with their chain of parents
        std::vector<std::string> selfOnly;       // set active without their parents
        std::vector<GameObject*> neverTouched;   // objects outside the record's own fields
    };
    const Case cases[] = {
        {"GameUI",
         [&](FieldVisitor& v) { game.gameUI.Fields(v); },
         [&] { game.gameUI.ActivateAll(); },
         [&] { game.gameUI.DisableAll(); },
         gameUIWidgets,
         {"mainObject"},
         {}},
        {"GameOver",
         [&](FieldVisitor& v) { game.gameOver.Fields(v); },
         [&] { game.gameOver.ActivateAll(); },
         [&] { game.gameOver.DisableAll(); },
         gameOverAll,
         {},
         {}},
        {"Pause",
         [&](FieldVisitor& v) { game.pauseMenu.Fields(v); },
         [&] { game.pauseMenu.ActivateAll(); },
         [&] { game.pauseMenu.DisableAll(); },
         {"mainObject", "exitButton", "resumeButton"},
         {},
         {}},
        {"PreGameTimer",
         [&](FieldVisitor& v) { game.preGameTimer.Fields(v); },
         [&] { game.preGameTimer.ActivateAll(); },
         [&] { game.preGameTimer.DisableAll(); },
         {"mainObject", "status", "timer", "exitButton"},
         {},
         {}},
        {"MainMenu",
         [&](FieldVisitor& v) { menu.mainMenu.Fields(v); },
         [&] { menu.mainMenu.ActivateAll(); },
         [&] { menu.mainMenu.DisableAll(); },
         {"mainObject", "selectCarButton", "startGameButton", "profileButton", "upgradeButton",
          "settingsButton", "connectionStatus", "regionsDropdown"},
         {},
         {}},
        {"SelectCarMenu",
         [&](FieldVisitor& v) { menu.selectCarMenu.Fields(v); },
         [&] { menu.selectCarMenu.ActivateAll(); },
         [&] { menu.selectCarMenu.DisableAll(); },
         selectCarWidgets,
         {"mainObject"},
         {}},
        {"ProfileMenu",
         [&](FieldVisitor& v) { menu.profileMenu.Fields(v); },
         [&] { menu.profileMenu.ActivateAll(); },
         [&] { menu.profileMenu.DisableAll(); },
         {"mainObject", "currentMoney", "currentScore", "currentLevel", "nextLevel", "currentLevelFill",
          "nickname", "backButton", "changeAvatar"},
         {},
         {}},
        {"SettingsMenu",
         [&](FieldVisitor& v) { menu.settingsMenu.Fields(v); },
         [&] { menu.settingsMenu.ActivateAll(); },
         [&] { menu.settingsMenu.DisableAll(); },
         {"mainObject", "resetButton", "backButton", "currentSelectedGraphicButton"},
         {},
         {&option.button->gameObject(), optionParent}},
        {"UpgradeMenu",
         [&](FieldVisitor& v) { menu.upgradeMenu.Fields(v); },
         [&] { menu.upgradeMenu.ActivateAll(); },
         [&] { menu.upgradeMenu.DisableAll(); },
         upgradeAll,
         {},
         {}},
        {"AvatarsMenu",
         [&](FieldVisitor& v) { menu.avatarsMenu.Fields(v); },
         [&] { menu.avatarsMenu.ActivateAll(); },
         [&] { menu.avatarsMenu.DisableAll(); },
         {"mainObject", "backButton", "avatarPlaceholder", "content"},
         {},
         {}},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.panel);
        Populate populate(tw.world);
        c.fields(populate);
        for (const std::string& name : c.withParents)
            ASSERT_TRUE(populate.objects.count(name))
                << "field " << name << " is not a reference of the record";
        for (const std::string& name : c.selfOnly)
            ASSERT_TRUE(populate.objects.count(name))
                << "field " << name << " is not a reference of the record";

        c.activate();
        for (const auto& [name, object] : populate.objects)
        {
            const bool withParents = Contains(c.withParents, name);
            const bool selfOnly = Contains(c.selfOnly, name);
            EXPECT_EQ(object->ActiveSelf(), withParents || selfOnly) << "ActivateAll, " << name;
            EXPECT_EQ(object->Parent()->ActiveSelf(), withParents) << "ActivateAll, parent of " << name;
            if (selfOnly)
            {
                EXPECT_FALSE(object->ActiveInHierarchy())
                    << name << " stays invisible under its inactive parent";
            }
        }
        for (GameObject* object : c.neverTouched)
            EXPECT_FALSE(object->ActiveSelf()) << "ActivateAll touched " << object->name;

        // Everything on, so hiding shows exactly which objects DisableAll turns off.
        for (const auto& entry : populate.objects)
        {
            entry.second->SetActive(true);
            entry.second->Parent()->SetActive(true);
        }
        for (GameObject* object : c.neverTouched)
            object->SetActive(true);
        c.disable();
        for (const auto& [name, object] : populate.objects)
        {
            const bool touched = Contains(c.withParents, name) || Contains(c.selfOnly, name);
            EXPECT_EQ(object->ActiveSelf(), !touched) << "DisableAll, " << name;
            EXPECT_TRUE(object->Parent()->ActiveSelf()) << "DisableAll leaves the parent of " << name;
        }
        for (GameObject* object : c.neverTouched)
            EXPECT_TRUE(object->ActiveSelf()) << "DisableAll touched " << object->name;
    }
}

TEST_F(UIManagerTest, MainObjectUnderAnInactiveAncestorIsShownWithItsParentsExceptOnTheTwoRootOnlyPanels)
{
    // mainObject sits two levels below an inactive root that no widget of the panel shares.
    struct Case
    {
        const char* panel;
        std::function<void(GameObject*)> assignAndActivate;
        bool rootShown;
    };
    const Case cases[] = {
        {"GameUI",
         [](GameObject* o)
         {
             GameUI p;
             p.mainObject = o;
             p.ActivateAll();
         },
         false},
        {"SelectCarMenu",
         [](GameObject* o)
         {
             SelectCarMenu p;
             p.mainObject = o;
             p.ActivateAll();
         },
         false},
        {"GameOver",
         [](GameObject* o)
         {
             GameOver p;
             p.mainObject = o;
             p.ActivateAll();
         },
         true},
        {"Pause",
         [](GameObject* o)
         {
             Pause p;
             p.mainObject = o;
             p.ActivateAll();
         },
         true},
        {"PreGameTimer",
         [](GameObject* o)
         {
             PreGameTimer p;
             p.mainObject = o;
             p.ActivateAll();
         },
         true},
        {"MainMenu",
         [](GameObject* o)
         {
             MainMenu p;
             p.mainObject = o;
             p.ActivateAll();
         },
         true},
        {"ProfileMenu",
         [](GameObject* o)
         {
             ProfileMenu p;
             p.mainObject = o;
             p.ActivateAll();
         },
         true},
        {"SettingsMenu",
         [](GameObject* o)
         {
             SettingsMenu p;
             p.mainObject = o;
             p.ActivateAll();
         },
         true},
        {"UpgradeMenu",
         [](GameObject* o)
         {
             UpgradeMenu p;
             p.mainObject = o;
             p.ActivateAll();
         },
         true},
        {"AvatarsMenu",
         [](GameObject* o)
         {
             AvatarsMenu p;
             p.mainObject = o;
             p.ActivateAll();
         },
         true},
    };
    for (const Case& c : cases)
    {
        GameObject* root = Object(std::string(c.panel) + " canvas");
        GameObject* middle = tw.world.CreateObject("middle", root);
        GameObject* mainObject = tw.world.CreateObject("main", middle);
        root->SetActive(false);
        middle->SetActive(false);
        mainObject->SetActive(false);
        c.assignAndActivate(mainObject);
        EXPECT_TRUE(mainObject->ActiveSelf()) << c.panel;
        EXPECT_EQ(root->ActiveSelf(), c.rootShown) << c.panel;
        EXPECT_EQ(mainObject->ActiveInHierarchy(), c.rootShown) << c.panel;
    }
}

TEST_F(UIManagerTest, EmptyAndDestroyedReferencesAreSkipped)
{
    // Destroyed fields of every kind the panels gather by kind, plus the avatar placeholder the
    // menu destroys after cloning it.
    GameUI gameUI;
    gameUI.mainObject = Object("main");
    gameUI.nextGearButton = Widget<Button>("next");
    gameUI.pauseButton = Widget<Button>("pause");
    gameUI.gamePopUp = Widget<Text>("popup");
    gameUI.countdownText = Widget<Text>("countdown");
    gameUI.tachometerArrow = Widget<RawImage>("tacho");
    gameUI.roadPlaceholder = Widget<RawImage>("road");
    GameOver gameOver;
    gameOver.mainObject = Object("over");
    gameOver.newLevelPopup = Widget<Text>("newLevel");
    AvatarsMenu avatars;
    avatars.mainObject = Object("avatars");
    avatars.backButton = Widget<Button>("back");
    avatars.avatarPlaceholder = Widget<RawImage>("placeholder");
    avatars.content = Object("content");

    tw.world.Destroy(&gameUI.pauseButton->gameObject());
    tw.world.Destroy(&gameUI.countdownText->gameObject());
    tw.world.Destroy(&gameUI.roadPlaceholder->gameObject());
    tw.world.Destroy(gameOver.mainObject);
    tw.world.Destroy(&avatars.avatarPlaceholder->gameObject());
    Flush();
    ASSERT_FALSE(IsLive(gameUI.pauseButton));
    ASSERT_FALSE(IsLive(gameOver.mainObject));

    const std::vector<GameObject*> live = {gameUI.mainObject,
                                           &gameUI.nextGearButton->gameObject(),
                                           &gameUI.gamePopUp->gameObject(),
                                           &gameUI.tachometerArrow->gameObject(),
                                           &gameOver.newLevelPopup->gameObject(),
                                           avatars.mainObject,
                                           &avatars.backButton->gameObject(),
                                           avatars.content};
    for (GameObject* object : live)
        object->SetActive(false);

    gameUI.ActivateAll();
    gameOver.ActivateAll();
    avatars.ActivateAll();
    for (GameObject* object : live)
        EXPECT_TRUE(object->ActiveSelf()) << object->name;

    gameUI.DisableAll();
    gameOver.DisableAll();
    avatars.DisableAll();
    for (GameObject* object : live)
        EXPECT_FALSE(object->ActiveSelf()) << object->name;

    // A record with nothing assigned does nothing at all.
    UIManager* empty = Object("ui")->AddComponent<UIManager>();
    empty->HideAllInGameUI();
    empty->HideAllMenuUI();
    empty->ResetGraphicsButtons(0);
    empty->menuUI.mainMenu.ActivateAll();
    EXPECT_TRUE(empty->menuUI.settingsMenu.GetAllOptionButtons().empty());
}

TEST_F(UIManagerTest, HideAllHidesEveryPanelOfItsGroupOnly)
{
    UIManager* ui = Object("ui")->AddComponent<UIManager>();
    GameObject* race[] = {Object("gameUI"), Object("gameOver"), Object("pause"), Object("preGame")};
    GameObject* menu[] = {Object("main"),     Object("select"),  Object("profile"),
                          Object("settings"), Object("upgrade"), Object("avatars")};
    ui->inGameUI.gameUI.mainObject = race[0];
    ui->inGameUI.gameOver.mainObject = race[1];
    ui->inGameUI.pauseMenu.mainObject = race[2];
    ui->inGameUI.preGameTimer.mainObject = race[3];
    ui->menuUI.mainMenu.mainObject = menu[0];
    ui->menuUI.selectCarMenu.mainObject = menu[1];
    ui->menuUI.profileMenu.mainObject = menu[2];
    ui->menuUI.settingsMenu.mainObject = menu[3];
    ui->menuUI.upgradeMenu.mainObject = menu[4];
    ui->menuUI.avatarsMenu.mainObject = menu[5];

    ui->HideAllInGameUI();
    for (GameObject* o : race)
        EXPECT_FALSE(o->ActiveSelf()) << o->name;
    for (GameObject* o : menu)
        EXPECT_TRUE(o->ActiveSelf()) << o->name;

    ui->HideAllMenuUI();
    for (GameObject* o : menu)
        EXPECT_FALSE(o->ActiveSelf()) << o->name;
}

TEST_F(UIManagerTest, ResetGraphicsButtonsRestoresEveryOptionAndMarksTheLastMatch)
{
    UIManager* ui = Object("ui")->AddComponent<UIManager>();
    std::vector<GraphicsButtons>& options = ui->menuUI.settingsMenu.graphicsButtons;
    const Color norms[] = {{0.1f, 0, 0, 1}, {0.2f, 0, 0, 1}, {0.3f, 0, 0, 1}, {0.4f, 0, 0, 1}};
    const Color pressed[] = {{0, 0.5f, 0, 1}, {0, 0.6f, 0, 1}, {0, 0.7f, 0, 1}, {0, 0.8f, 0, 1}};
    const int indexes[] = {0, 1, 1, 2};
    std::vector<Button*> buttons;
    for (int i = 0; i < 4; ++i)
    {
        GraphicsButtons option;
        option.button = Widget<Button>("quality " + std::to_string(i));
        option.button->colors.pressedColor = pressed[i];
        option.qualityIndex = indexes[i];
        option.normColor = norms[i];
        options.push_back(option);
        buttons.push_back(option.button);
    }
    // An empty entry and a destroyed one, both with a matching index: neither restored nor marked.
    GraphicsButtons emptyEntry;
    emptyEntry.qualityIndex = 2;
    options.push_back(emptyEntry);
    GraphicsButtons destroyedEntry;
    destroyedEntry.button = Widget<Button>("gone");
    destroyedEntry.qualityIndex = 2;
    options.push_back(destroyedEntry);
    tw.world.Destroy(&destroyedEntry.button->gameObject());
    Flush();

    struct Case
    {
        int quality;
        int marked;   // -1: none
    };
    for (Case c : {Case{1, 2}, Case{0, 0}, Case{2, 3}, Case{7, -1}})
    {
        for (Button* b : buttons)
            b->colors.normalColor = {9, 9, 9, 9};   // whatever look the previous choice left
        ui->ResetGraphicsButtons(c.quality);
        for (int i = 0; i < 4; ++i)
        {
            const Color expected = i == c.marked ? pressed[i] : norms[i];
            EXPECT_EQ(buttons[i]->colors.normalColor, expected)
                << "quality " << c.quality << ", option " << i;
            EXPECT_EQ(buttons[i]->colors.pressedColor, pressed[i]);
        }
    }
    EXPECT_EQ(ui->menuUI.settingsMenu.GetAllOptionButtons(), buttons);
}

TEST_F(UIManagerTest, ResetGraphicsButtonsMarksASpriteSwapOptionWithItsPressedSprite)
{
    Texture normal, held, other;
    UIManager* ui = Object("ui")->AddComponent<UIManager>();
    GraphicsButtons option;
    option.button = Widget<Button>("quality");
    Image* image = option.button->gameObject().AddComponent<Image>();
    option.button->transition = Transition::SpriteSwap;
    option.button->spriteState.pressedSprite = &held;
    option.normSprite = &normal;
    option.qualityIndex = 3;
    ui->menuUI.settingsMenu.graphicsButtons.push_back(option);

    image->sprite = &other;
    ui->ResetGraphicsButtons(0);
    EXPECT_EQ(image->sprite, &normal);
    ui->ResetGraphicsButtons(3);
    EXPECT_EQ(image->sprite, &held);
}

TEST_F(UIManagerTest, ChangeButtonColorActsByTransitionMode)
{
    Texture before, after;
    const Color tint{0.2f, 0.4f, 0.6f, 1};
    struct Case
    {
        const char* name;
        Transition transition;
        Texture* sprite;
        bool colourChanged;
        Texture* expectedSprite;
    };
    const Case cases[] = {
        {"colour tint", Transition::ColorTint, &after, true, &before},
        {"sprite swap", Transition::SpriteSwap, &after, false, &after},
        {"sprite swap without a sprite", Transition::SpriteSwap, nullptr, false, &before},
        {"no transition", Transition::None, &after, false, &before},
    };
    for (const Case& c : cases)
    {
        Button* button = Widget<Button>(c.name);
        Image* image = button->gameObject().AddComponent<Image>();
        image->sprite = &before;
        button->transition = c.transition;
        ColorBlock expected = button->colors;
        expected.pressedColor = {0.1f, 0.1f, 0.1f, 1};
        expected.disabledColor = {0.3f, 0.3f, 0.3f, 0.5f};
        expected.colorMultiplier = 2;
        expected.fadeDuration = 0.5f;
        button->colors = expected;
        if (c.colourChanged)
            expected.normalColor = tint;

        UIHelper::ChangeButtonColor(*button, tint, c.sprite);
        EXPECT_EQ(button->colors, expected) << c.name;
        EXPECT_EQ(image->sprite, c.expectedSprite) << c.name;
    }
}

TEST_F(UIManagerTest, EnableAllParentsActivatesTheWholeChainButNoSibling)
{
    GameObject* root = Object("root");
    GameObject* a = tw.world.CreateObject("a", root);
    GameObject* b = tw.world.CreateObject("b", a);
    GameObject* child = tw.world.CreateObject("child", b);
    GameObject* sibling = tw.world.CreateObject("sibling", b);
    GameObject* uncle = tw.world.CreateObject("uncle", a);
    for (GameObject* o : {root, b, child, sibling, uncle})
        o->SetActive(false);   // a stays active: already active objects stay so

    UIHelper::EnableAllParents(*child);
    for (GameObject* o : {root, a, b, child})
        EXPECT_TRUE(o->ActiveSelf()) << o->name;
    EXPECT_TRUE(child->ActiveInHierarchy());
    EXPECT_FALSE(sibling->ActiveSelf());
    EXPECT_FALSE(uncle->ActiveSelf());
}

TEST(GameUIRecord, FreshRecordHasItsGaugeDefaults)
{
    const GameUI ui;
    struct Case
    {
        const char* field;
        glm::vec2 actual, expected;
    };
    const Case cases[] = {
        {"perfectStartRange", ui.perfectStartRange, {-50, 50}},
        {"perfectShiftRange", ui.perfectShiftRange, {-50, 50}},
        {"tachometerLimits", ui.tachometerLimits, {-100, 100}},
        {"speedometerLimits", ui.speedometerLimits, {-100, 100}},
        {"nitrometerLimits", ui.nitrometerLimits, {-100, 100}},
        {"maxSpeed/minSpeed", {ui.maxSpeed, ui.minSpeed}, {280, 20}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.field;
    const GameOver over;
    EXPECT_EQ(over.currentPlayerHighlight, (Color{0, 0, 0, 0}));
}
