// Screen panels: what each panel shows and hides, the graphics option highlighting and the two
// widget helpers.

#include "ui/UIManager.h"
#include "platform/Render.h"
#include "platform/UI.h"
#include "support/PanelWidgets.h"
#include "support/TestWorld.h"
#include "ui/UIHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace
{
// Each object starts inactive under its own inactive parent, so a test can tell "shown with
// parents" (both active), "set active alone" (only the object) and "untouched".
class IsolatedWidgets : public PanelWidgets
{
public:
    using PanelWidgets::PanelWidgets;

protected:
    // Every field gets a parent of its own because a shared one would be switched on by any
    // neighbour shown with its parents, and would then say nothing about this field. The parent is
    // created first, below whatever parent the filler asked for.
    GameObject* MakeObject(const std::string& name, GameObject* parent) override
    {
        GameObject* own = world.CreateObject(name + ".parent", parent);
        own->SetActive(false);
        GameObject* object = world.CreateObject(name, own);
        object->SetActive(false);
        return object;
    }
};

template<class T>
bool Contains(const std::vector<T>& list, const T& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// A panel's show/hide rule as the screen states it: every field of the listed kinds and every
// listed name is shown with its parents, the selfOnly names are set active by themselves, and
// all other fields are left alone.
struct ShowRule
{
    std::vector<WidgetKind> kinds = {};
    std::vector<std::string> named = {};
    std::vector<std::string> selfOnly = {};

    // A name in selfOnly is looked up first and so beats its kind. Under the GameUI rule below,
    // mainObject gives SelfOnly, a button gives WithParents, and a slider, which is in none of the
    // lists, gives Untouched.
    PanelShow For(WidgetKind kind, const std::string& name) const
    {
        if (Contains(selfOnly, name))
            return PanelShow::SelfOnly;
        if (Contains(named, name) || Contains(kinds, kind))
            return PanelShow::WithParents;
        return PanelShow::Untouched;
    }
};

// Whether the filler put a widget of the row's kind on the field's object.
bool Carries(const GameObject& object, WidgetKind kind)
{
    // SceneObject accepts any object, as it asks for no component, and FilledImage is carried by a
    // plain Image. Value is false because such a row holds no object; ExpectShowHide skips those
    // rows before it gets here.
    switch (kind)
    {
    case WidgetKind::SceneObject:
        return true;
    case WidgetKind::Button:
        return object.GetComponent<Button>() != nullptr;
    case WidgetKind::Text:
        return object.GetComponent<Text>() != nullptr;
    case WidgetKind::RawImage:
        return object.GetComponent<RawImage>() != nullptr;
    case WidgetKind::FilledImage:
        return object.GetComponent<Image>() != nullptr;
    case WidgetKind::InputField:
        return object.GetComponent<InputField>() != nullptr;
    case WidgetKind::Dropdown:
        return object.GetComponent<Dropdown>() != nullptr;
    case WidgetKind::Slider:
        return object.GetComponent<Slider>() != nullptr;
    case WidgetKind::Value:
        return false;
    }
    return false;
}

// Fills every reference of the panel, then checks each row of its table against the rule: the
// row's own treatment, and what ActivateAll and DisableAll do to the field's object and its
// parent. neverTouched are objects outside the panel's own fields.
template<class Panel>
void ExpectShowHide(World& world, Panel& panel, const ShowRule& rule,
                    const std::vector<GameObject*>& neverTouched)
{
    // Preconditions: the neverTouched objects come in inactive, or the first check on them fails.
    // They are left active at the end.
    const std::span<const PanelField<Panel>> rows = Panel::FieldTable();
    const auto isRow = [&](const std::string& name)
    {
        return std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row.name == name; });
    };
    // A misspelt name in a rule would match no row, so it is reported here by name first. ASSERT
    // leaves only this function; the calling test goes on to its next panel.
    for (const std::vector<std::string>* names : {&rule.named, &rule.selfOnly})
        for (const std::string& name : *names)
            ASSERT_TRUE(isRow(name)) << "the rule names " << name << ", which is no field of the panel";

    IsolatedWidgets widgets(world);
    // Fields hands each reference of the panel to the filler, which creates a widget and records
    // its object by field name. The rows below find their objects through that record, not through
    // the world, where several panels use the same names.
    panel.Fields(widgets);
    struct Expected
    {
        std::string name;
        GameObject* object;
        PanelShow show;
    };
    std::vector<Expected> expected;
    for (const PanelField<Panel>& row : rows)
    {
        const PanelShow show = rule.For(row.kind, row.name);
        // The table's own entry is compared with the rule first; the calls below then show that
        // ActivateAll and DisableAll act on it. A wrong table entry and a wrong method thus fail
        // in different places.
        EXPECT_EQ(row.show, show) << "treatment of " << row.name;
        const auto made = widgets.objects.find(row.name);
        if (row.kind == WidgetKind::Value)
        {
            EXPECT_EQ(made, widgets.objects.end()) << row.name << " is a value, yet holds an object";
            continue;
        }
        // This must stop the check, because the pointer is followed on the next line.
        ASSERT_NE(made, widgets.objects.end()) << row.name << " holds no reference";
        EXPECT_TRUE(Carries(*made->second, row.kind)) << "kind of " << row.name;
        expected.push_back({row.name, made->second, show});
    }

    panel.ActivateAll();
    for (const Expected& e : expected)
    {
        // The object and its parent are read separately. WithParents turns both on, SelfOnly just
        // the object, and Untouched neither.
        EXPECT_EQ(e.object->ActiveSelf(), e.show != PanelShow::Untouched) << "ActivateAll, " << e.name;
        EXPECT_EQ(e.object->Parent()->ActiveSelf(), e.show == PanelShow::WithParents)
            << "ActivateAll, parent of " << e.name;
        if (e.show == PanelShow::SelfOnly)
        {
            EXPECT_FALSE(e.object->ActiveInHierarchy())
                << e.name << " stays invisible under its inactive parent";
        }
    }
    for (GameObject* object : neverTouched)
        EXPECT_FALSE(object->ActiveSelf()) << "ActivateAll touched " << object->name;

    // Everything on, so hiding shows exactly which objects DisableAll turns off.
    for (const Expected& e : expected)
    {
        // Without this step an untouched field would still be inactive from its creation and would
        // look as if DisableAll had hidden it.
        e.object->SetActive(true);
        e.object->Parent()->SetActive(true);
    }
    for (GameObject* object : neverTouched)
        object->SetActive(true);
    panel.DisableAll();
    for (const Expected& e : expected)
    {
        // Hiding is the same for both shown treatments: the object itself goes off. The parent
        // stays on even where ActivateAll had turned it on, so hiding does not undo showing in
        // full.
        EXPECT_EQ(e.object->ActiveSelf(), e.show == PanelShow::Untouched) << "DisableAll, " << e.name;
        EXPECT_TRUE(e.object->Parent()->ActiveSelf()) << "DisableAll leaves the parent of " << e.name;
    }
    for (GameObject* object : neverTouched)
        EXPECT_TRUE(object->ActiveSelf()) << "DisableAll touched " << object->name;
}

class UIManagerTest : public ::testing::Test
{
protected:
    TestWorld tw;

    // An object made here has no parent and starts active; the tests that need it hidden turn it
    // off themselves.
    GameObject* Object(const std::string& name) { return tw.world.CreateObject(name); }
    template<class W>
    W* Widget(const std::string& name, GameObject* parent = nullptr)
    {
        // Without a parent the widget's object is a root. The component is returned, so tests
        // reach the object through gameObject().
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
    // Both the option's button and its parent are turned off, as ExpectShowHide requires of
    // objects it must find untouched.
    optionParent->SetActive(false);
    GraphicsButtons option;
    option.button = Widget<Button>("option", optionParent);
    option.button->gameObject().SetActive(false);
    // The list takes a copy of the option, but both copies point to the same button, so the local
    // one can still be used for the check below.
    menu.settingsMenu.graphicsButtons.push_back(option);

    // Every call makes its own widgets in the shared world, so no panel starts with states left
    // over from the one before. The panel is taken as auto because each has its own type and its
    // own field table.
    const auto check = [&](const char* name, auto& panel, const ShowRule& rule,
                           const std::vector<GameObject*>& neverTouched = {})
    {
        SCOPED_TRACE(name);
        ExpectShowHide(tw.world, panel, rule, neverTouched);
    };
    using K = WidgetKind;
    // GameUI and SelectCarMenu are the two whose mainObject is set active by itself; the test
    // after this one shows what that means under a hidden canvas.
    check("GameUI", game.gameUI, {.kinds = {K::Button, K::Text, K::RawImage}, .selfOnly = {"mainObject"}});
    check("GameOver", game.gameOver, {.kinds = {K::Button, K::Text, K::RawImage, K::SceneObject}});
    check("Pause", game.pauseMenu, {.named = {"mainObject", "exitButton", "resumeButton"}});
    check("PreGameTimer", game.preGameTimer, {.named = {"mainObject", "status", "timer", "distance", "rival", "exitButton"}});
    check("TimeSlipScreen", game.timeSlip, {.kinds = {K::Button, K::Text, K::SceneObject}});
    check("MainMenu", menu.mainMenu,
          {.kinds = {K::Button}, .named = {"mainObject", "connectionStatus", "regionsDropdown"}});
    check("SelectCarMenu", menu.selectCarMenu, {.kinds = {K::Button, K::Text}, .selfOnly = {"mainObject"}});
    check("ProfileMenu", menu.profileMenu,
          {.kinds = {K::Button, K::Text}, .named = {"mainObject", "currentLevelFill", "nickname"}});
    // The settings menu's own buttons are shown by kind, but the option's button sits in a list
    // and is no field, so even a rule for all buttons must pass it by.
    check("SettingsMenu", menu.settingsMenu, {.kinds = {K::Button}, .named = {"mainObject"}},
          {&option.button->gameObject(), optionParent});
    // The settings screen's showing left its question alone: it comes up only when asked.
    ASSERT_NE(menu.settingsMenu.resetQuestion.mainObject, nullptr);
    EXPECT_FALSE(menu.settingsMenu.resetQuestion.mainObject->ActiveSelf());
    EXPECT_FALSE(menu.settingsMenu.resetQuestion.confirmButton->gameObject().ActiveSelf());
    // Checked now as a panel of its own, the question is filled again with new inactive widgets.
    check("ResetQuestion", menu.settingsMenu.resetQuestion, {.kinds = {K::Button, K::Text, K::SceneObject}});
    check("UpgradeMenu", menu.upgradeMenu, {.kinds = {K::Button, K::Text}, .named = {"mainObject"}});
    check("AvatarsMenu", menu.avatarsMenu,
          {.named = {"mainObject", "backButton", "avatarPlaceholder", "content"}});
}

TEST_F(UIManagerTest, MainObjectUnderAnInactiveAncestorIsShownWithItsParentsExceptOnTheTwoRootOnlyPanels)
{
    // mainObject sits two levels below an inactive root that no widget of the panel shares.
    struct Case
    {
        const char* panel;
        // Each call builds a fresh panel with nothing but mainObject assigned, so whatever happens
        // to the root must come from that one field. The other references are empty and have to be
        // skipped.
        std::function<void(GameObject*)> assignAndActivate;
        // True where the panel turns on the ancestors of mainObject too; false where it sets
        // mainObject alone and leaves the canvas to someone else.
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
        // All three levels are turned off one by one, so the object can be visible only if every
        // one of them has been turned on again.
        root->SetActive(false);
        middle->SetActive(false);
        mainObject->SetActive(false);
        c.assignAndActivate(mainObject);
        // The object's own flag is set on all ten panels; only the ancestors tell the two
        // treatments apart.
        EXPECT_TRUE(mainObject->ActiveSelf()) << c.panel;
        EXPECT_EQ(root->ActiveSelf(), c.rootShown) << c.panel;
        // This also covers the middle object: with the root on, the hierarchy is active only if
        // the middle one was turned on as well.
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

    // The panels' fields are not cleared. They go on holding references to objects that are gone,
    // which is the state ActivateAll and DisableAll must cope with.
    tw.world.Destroy(&gameUI.pauseButton->gameObject());
    tw.world.Destroy(&gameUI.countdownText->gameObject());
    tw.world.Destroy(&gameUI.roadPlaceholder->gameObject());
    tw.world.Destroy(gameOver.mainObject);
    tw.world.Destroy(&avatars.avatarPlaceholder->gameObject());
    // The objects are still there until the frame ends; without this the panels would be tested on
    // live ones.
    Flush();
    // Makes sure that the references are dead before the panels are called, since otherwise the
    // rest would pass without proving anything.
    ASSERT_FALSE(IsLive(gameUI.pauseButton));
    ASSERT_FALSE(IsLive(gameOver.mainObject));

    // The survivors from the same three panels. Each must still be shown and hidden, so a dead
    // field may not end the pass early; newLevelPopup, for one, must appear although its panel's
    // mainObject is gone.
    const std::vector<GameObject*> live = {gameUI.mainObject,
                                           &gameUI.nextGearButton->gameObject(),
                                           &gameUI.gamePopUp->gameObject(),
                                           &gameUI.tachometerArrow->gameObject(),
                                           &gameOver.newLevelPopup->gameObject(),
                                           avatars.mainObject,
                                           &avatars.backButton->gameObject(),
                                           avatars.content};
    // They were created active, so they are turned off first to make the effect of ActivateAll
    // visible.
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
    // The objects are created active and without parents, so an inactive one can only have been
    // turned off by the calls below. The order in both arrays matches the assignments that follow.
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
    // The reset question, left up when the player leaves the settings, goes with the screens.
    GameObject* question = Object("reset question");
    ui->menuUI.settingsMenu.resetQuestion.mainObject = question;

    // The race group is hidden first, while the menus are all still on, so a call that reached
    // into the other group would show at once.
    ui->HideAllInGameUI();
    for (GameObject* o : race)
        EXPECT_FALSE(o->ActiveSelf()) << o->name;
    for (GameObject* o : menu)
        EXPECT_TRUE(o->ActiveSelf()) << o->name;
    EXPECT_TRUE(question->ActiveSelf());

    ui->HideAllMenuUI();
    for (GameObject* o : menu)
        EXPECT_FALSE(o->ActiveSelf()) << o->name;
    EXPECT_FALSE(question->ActiveSelf());
}

TEST_F(UIManagerTest, ResetGraphicsButtonsRestoresEveryOptionAndMarksTheLastMatch)
{
    UIManager* ui = Object("ui")->AddComponent<UIManager>();
    std::vector<GraphicsButtons>& options = ui->menuUI.settingsMenu.graphicsButtons;
    // Normal colours differ in red and pressed ones in green, so a wrong result also tells which
    // option's colour was used.
    const Color norms[] = {{0.1f, 0, 0, 1}, {0.2f, 0, 0, 1}, {0.3f, 0, 0, 1}, {0.4f, 0, 0, 1}};
    const Color pressed[] = {{0, 0.5f, 0, 1}, {0, 0.6f, 0, 1}, {0, 0.7f, 0, 1}, {0, 0.8f, 0, 1}};
    // Options 1 and 2 share index 1, which sets up the case where two options match and the later
    // one wins.
    const int indexes[] = {0, 1, 1, 2};
    std::vector<Button*> buttons;
    for (int i = 0; i < 4; ++i)
    {
        GraphicsButtons option;
        option.button = Widget<Button>("quality " + std::to_string(i));
        option.button->colors.pressedColor = pressed[i];
        option.qualityIndex = indexes[i];
        option.normColor = norms[i];
        // The list and the local vector both hold pointers to the same buttons, so the checks see
        // what the manager changes even when the list grows.
        options.push_back(option);
        buttons.push_back(option.button);
    }
    // An empty entry and a destroyed one, both with a matching index: neither restored nor marked.
    GraphicsButtons emptyEntry;
    // Index 2 belongs to option 3 as well, and these two entries come after it. If they counted as
    // matches, option 3 would lose its mark to an entry with no button.
    emptyEntry.qualityIndex = 2;
    options.push_back(emptyEntry);
    GraphicsButtons destroyedEntry;
    destroyedEntry.button = Widget<Button>("gone");
    destroyedEntry.qualityIndex = 2;
    options.push_back(destroyedEntry);
    // Destroyed after it joined the list, so the list's entry keeps a reference to a dead button.
    tw.world.Destroy(&destroyedEntry.button->gameObject());
    Flush();

    struct Case
    {
        int quality;
        int marked;   // -1: none
    };
    // Quality 1 matches options 1 and 2 and marks 2; quality 0 marks option 0; quality 2 marks
    // option 3 despite the dead entries behind it; quality 7 matches nothing, so all four go back
    // to normal.
    for (Case c : {Case{1, 2}, Case{0, 0}, Case{2, 3}, Case{7, -1}})
    {
        // A colour that no option owns, so a button the reset passes over is caught.
        for (Button* b : buttons)
            b->colors.normalColor = {9, 9, 9, 9};   // whatever look the previous choice left
        ui->ResetGraphicsButtons(c.quality);
        for (int i = 0; i < 4; ++i)
        {
            // Marking copies the pressed colour into the normal one, which makes the chosen option
            // look held down. An earlier match is back at its own normal colour.
            const Color expected = i == c.marked ? pressed[i] : norms[i];
            EXPECT_EQ(buttons[i]->colors.normalColor, expected)
                << "quality " << c.quality << ", option " << i;
            // The pressed colour is the source of the mark, so it must come through every reset
            // unchanged.
            EXPECT_EQ(buttons[i]->colors.pressedColor, pressed[i]);
        }
    }
    // The empty and the destroyed entry are left out; the rest keep their order in the list.
    EXPECT_EQ(ui->menuUI.settingsMenu.GetAllOptionButtons(), buttons);
}

TEST_F(UIManagerTest, ResetGraphicsButtonsMarksASpriteSwapOptionWithItsPressedSprite)
{
    Texture normal, held, other;
    UIManager* ui = Object("ui")->AddComponent<UIManager>();
    GraphicsButtons option;
    option.button = Widget<Button>("quality");
    // The sprite is swapped on the Image that shares the button's object, so the test has to add
    // one.
    Image* image = option.button->gameObject().AddComponent<Image>();
    option.button->transition = Transition::SpriteSwap;
    option.button->spriteState.pressedSprite = &held;
    option.normSprite = &normal;
    option.qualityIndex = 3;
    ui->menuUI.settingsMenu.graphicsButtons.push_back(option);

    // A third texture, neither the normal nor the held one, so that the first call must really
    // write the sprite and not just leave it.
    image->sprite = &other;
    // Index 3 does not match quality 0, so the option gets normSprite back; the second call
    // matches and puts up the pressed sprite.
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
    // The transition picks what is changed: a tint ignores the sprite it is given, a swap ignores
    // the colour, and a swap with a null sprite keeps the old picture instead of clearing it.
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
        // The other fields of the block get distinct values, and the block is later compared
        // whole, so a helper that overwrote more than normalColor would fail.
        expected.pressedColor = {0.1f, 0.1f, 0.1f, 1};
        expected.disabledColor = {0.3f, 0.3f, 0.3f, 0.5f};
        expected.colorMultiplier = 2;
        expected.fadeDuration = 0.5f;
        button->colors = expected;
        // Set only after the block was copied to the button, so the button still starts with its
        // old colour and the helper has to make the change.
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
    // With the parent b off, a on and the root off, a climb that stopped at the first active
    // ancestor would never reach the root.
    for (GameObject* o : {root, b, child, sibling, uncle})
        o->SetActive(false);   // a stays active: already active objects stay so

    UIHelper::EnableAllParents(*child);
    for (GameObject* o : {root, a, b, child})
        EXPECT_TRUE(o->ActiveSelf()) << o->name;
    // Follows only if every link up to the root is on, which is the point of enabling the parents.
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
        // Each default is compared as a pair; the two speed limits are separate numbers and are
        // packed into one vector, maximum first, to fit the same table.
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
    // The highlight starts with zero alpha, so it is fully transparent until a colour is assigned.
    EXPECT_EQ(over.currentPlayerHighlight, (Color{0, 0, 0, 0}));
}
