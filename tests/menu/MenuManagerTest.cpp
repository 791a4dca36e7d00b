// The garage controller's start-up, screen navigation, camera glide, graphics quality, nickname,
// the hand-over to the race, and its handling of saved indexes that no longer fit the lists.

#include "menu/MenuManager.h"

#include "data/SaveKeys.h"
#include "menu/MenuScene.h"
#include "platform/Input.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace
{
// Checks each component on its own with an absolute tolerance of 1e-4, so one failure still lets
// the other axes report; `what` names the moment or case in the message.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Same rotation (q and -q are one rotation).
void ExpectSameRotation(const glm::quat& actual, const glm::quat& expected, const std::string& what)
{
    // For unit quaternions the dot product is the cosine of half the angle between them, and the
    // absolute value folds q and -q together. A tolerance of 1e-5 therefore accepts a difference
    // of about half a degree.
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f) << what;
}
}   // namespace

// Creation and scene start are run separately here, because each writes its own share of the
// defaults and the checks between them pin down which one writes what.
TEST(MenuStartUp, FirstLaunchStoresDefaultsAndShowsCarZeroChosenButNotOwned)
{
    MenuScene scene;
    Store& store = scene.store();
    scene.Create();
    for (const char* key : {SaveKeys::kCurrentOpponent, SaveKeys::kCurrentMoney, SaveKeys::kCurrentScore,
                            SaveKeys::kCurrentLevel})
    {
        EXPECT_TRUE(store.HasKey(key)) << key;
        // The fallback of -99 keeps a missing key from passing as a stored 0.
        EXPECT_EQ(store.GetInt(key, -99), 0) << key;
    }
    const std::string nickname = store.GetString(SaveKeys::kNickname);
    std::smatch digits;
    // The whole name has to match, and this is an ASSERT because the captured digits are converted
    // on the next line.
    ASSERT_TRUE(std::regex_match(nickname, digits, std::regex("Player([0-9]{3,4})"))) << nickname;
    const int number = std::stoi(digits[1]);
    EXPECT_GE(number, 222);
    EXPECT_LE(number, 9998);
    // The two index defaults wait for scene start; the nickname field is not filled on a first run.
    EXPECT_FALSE(store.HasKey(SaveKeys::kCurrentCarIndex));
    // Checked before Start on purpose: after it both index keys exist and hold 0.
    EXPECT_FALSE(store.HasKey(SaveKeys::kAvatarIndex));
    EXPECT_EQ(scene.ui->menuUI.profileMenu.nickname->text, "");
    EXPECT_TRUE(scene.ui->menuUI.mainMenu.startGameButton->interactable);
    EXPECT_EQ(scene.VisiblePanels(), std::vector<std::string>{"main"});

    scene.Start();
    EXPECT_EQ(store.GetInt(SaveKeys::kCurrentCarIndex, -99), 0);
    EXPECT_EQ(store.GetInt(SaveKeys::kAvatarIndex, -99), 0);
    ASSERT_NE(scene.Shown(), nullptr);
    EXPECT_EQ(scene.Shown()->carId, "menuCarA");
    // Chosen and owned are separate facts: the index points at car zero while its owned key reads
    // 0, which is why the showroom offers "Buy" below.
    EXPECT_EQ(store.GetInt(SaveKeys::CarOwnedKey("menuCarA")), 0);

    scene.menu->OpenMenu("profile");
    EXPECT_EQ(scene.ui->menuUI.profileMenu.currentMoney->text, "0 $");
    // Levels are stored from 0 and shown from 1; the number in brackets is the lower score limit
    // of the level, 0 for the first.
    EXPECT_EQ(scene.ui->menuUI.profileMenu.currentLevel->text, "lvl 1\n(0)");
    scene.menu->OpenMenu("cars");
    EXPECT_EQ(scene.ui->menuUI.selectCarMenu.selectButtonText->text, "Buy");

    // The next load fills the field with the stored name.
    scene.Create();
    EXPECT_EQ(scene.ui->menuUI.profileMenu.nickname->text, nickname);
    // The second creation runs on the same store, so a start-up that drew a new random name each
    // time would fail here.
    EXPECT_EQ(store.GetString(SaveKeys::kNickname), nickname);
}

// Samples 40 fixed seeds, so a failure repeats with the same name each time; it probes the range
// and does not try every number in it.
TEST(MenuStartUp, NicknameNumberStaysWithin222And9998)
{
    for (uint32_t seed = 0; seed < 40; ++seed)
    {
        MenuScene fresh;
        // Seeded right before Create, the call that draws the nickname number, so nothing drawn
        // earlier shifts the result.
        TheRandom().Seed(seed);
        fresh.Create();
        const std::string nickname = fresh.store().GetString(SaveKeys::kNickname);
        // Searching backwards from position 0 can match only at position 0, so this is a
        // starts-with test. It also guards the substr(6) below, 6 being the length of "Player".
        ASSERT_EQ(nickname.rfind("Player", 0), 0u) << nickname;
        const int number = std::stoi(nickname.substr(6));
        EXPECT_GE(number, 222) << nickname;
        EXPECT_LE(number, 9998) << nickname;
    }
}

TEST(MenuStartUp, ExistingKeysAreNeverOverwritten)
{
    MenuScene scene;
    Store& store = scene.store();
    store.SetInt(SaveKeys::kCurrentOpponent, 1);
    store.SetInt(SaveKeys::kCurrentMoney, 1500);
    store.SetInt(SaveKeys::kCurrentScore, 1200);
    store.SetInt(SaveKeys::kCurrentLevel, 1);
    store.SetString(SaveKeys::kNickname, "Ana");
    store.SetInt(SaveKeys::kCurrentCarIndex, 2);
    store.SetInt(SaveKeys::kAvatarIndex, 1);
    // The whole store is compared as text, so a key added by start-up fails the test just as a
    // changed value does.
    const std::string before = store.DumpJson();

    scene.Open();
    EXPECT_EQ(store.DumpJson(), before);
    EXPECT_EQ(scene.menu->_currentMoney, 1500);
    EXPECT_EQ(scene.menu->_currentScore, 1200);
    EXPECT_EQ(scene.menu->currentLevel, 1);
    // Start-up fills this readout with the bare number; the form with the dollar sign, "0 $" in
    // the first-launch test, is read after the profile screen has been opened.
    EXPECT_EQ(scene.ui->menuUI.profileMenu.currentMoney->text, "1500");
    EXPECT_EQ(scene.ui->menuUI.profileMenu.currentScore->text, "1200");
    EXPECT_EQ(scene.ui->menuUI.profileMenu.nickname->text, "Ana");
    ASSERT_NE(scene.Shown(), nullptr);
    EXPECT_EQ(scene.Shown()->carId, "menuCarC");
    // The avatar in use is the one whose button cannot be pressed, here index 1 as stored above.
    EXPECT_FALSE(scene.menu->allDefaultAvatars[1]->interactable);
}

TEST(MenuStartUp, NoCarChosenShowsNoCarAndDisablesStartUntilTheShowroomShowsCarZero)
{
    MenuScene scene;
    Store& store = scene.store();
    // A stored -1 is a real answer, "no car", and differs from a missing key, which scene start
    // turns into 0.
    store.SetInt(SaveKeys::kCurrentCarIndex, -1);
    scene.Open();
    EXPECT_EQ(scene.Shown(), nullptr);
    EXPECT_FALSE(scene.ui->menuUI.mainMenu.startGameButton->interactable);
    scene.menu->OpenMenu("cars");
    // Opening the showroom is enough to put a car on show; nothing has been bought or selected in
    // between.
    ASSERT_NE(scene.Shown(), nullptr);
    EXPECT_EQ(scene.Shown()->carId, "menuCarA");
}

// The widgets are visible after creation, hidden by scene start and visible again after
// OpenMenu("menu"), so the test has to look between the steps.
TEST(MenuStartUp, SceneStartHidesTheOnlineWidgetsAndEveryReturnToTheMenuShowsThem)
{
    MenuScene scene;
    scene.Create();
    const MainMenu& main = scene.ui->menuUI.mainMenu;
    EXPECT_TRUE(main.connectionStatus->gameObject().ActiveSelf());
    scene.Start();
    EXPECT_FALSE(main.connectionStatus->gameObject().ActiveSelf());
    EXPECT_FALSE(main.regionsDropdown->gameObject().ActiveSelf());
    scene.menu->OpenMenu("menu");
    EXPECT_TRUE(main.connectionStatus->gameObject().ActiveSelf());
}

TEST(MenuStartUp, TheEscapeKeyStepsBackOneScreen)
{
    MenuScene scene;
    scene.Open();
    struct Case
    {
        const char* open;
        std::vector<std::string> after;
    };
    // Avatars is the one screen whose parent is not the main menu. "nothing" is no screen name, so
    // it leaves no panel up, and Escape must still lead out of that state to the main menu.
    const Case cases[] = {
        {"cars", {"main"}},     {"profile", {"main"}}, {"avatars", {"profile"}}, {"upgrade", {"main"}},
        {"settings", {"main"}}, {"menu", {"main"}},    {"nothing", {"main"}},
    };
    for (const Case& c : cases)
    {
        scene.menu->OpenMenu(c.open);
        // Held for two frames: one step back, taken when the key goes down.
        scene.tw.input.SetKey(Key::Escape, true);
        // The avatars case shows why two frames matter: a handler that read the held key would go
        // to the profile in the first frame and on to the main menu in the second.
        scene.tw.RunFrames(2);
        scene.tw.input.SetKey(Key::Escape, false);
        // A frame with the key up lets the next case count as a new press.
        scene.tw.RunFrames(1);
        EXPECT_EQ(scene.VisiblePanels(), c.after) << c.open;
    }
}

TEST(MenuStartUp, EachScreenShowsAloneAndMovesTheCameraTargetOnlyForItsView)
{
    MenuScene scene;
    scene.Open();
    struct Case
    {
        const char* type;
        std::vector<std::string> visible;
        const char* view;   // "main", "cars", "upgrade" or "same"
    };
    // Names are matched by exact case: "Menu", the empty text and "shop" are all unknown, so they
    // hide every panel and leave the camera target where it was.
    const Case cases[] = {
        {"cars", {"cars"}, "cars"},
        {"profile", {"profile"}, "same"},
        {"avatars", {"avatars"}, "same"},
        {"upgrade", {"upgrade"}, "upgrade"},
        {"settings", {"settings"}, "same"},
        {"menu", {"main"}, "main"},
        {"Menu", {}, "same"},
        {"", {}, "same"},
        {"shop", {}, "same"},
    };
    for (const Case& c : cases)
    {
        // Sets the camera target to the cars view, so "same" has a definite meaning: for
        // "profile", the target must still be the cars view afterwards.
        scene.menu->OpenMenu("cars");   // a known view before each case
        scene.menu->OpenMenu(c.type);
        EXPECT_EQ(scene.VisiblePanels(), c.visible) << c.type;
        const std::string view = c.view;
        // "cars" and "same" both end in the last branch, since the view set before each case is
        // the cars view.
        const GameHelper::CameraPosition& expected = view == "main"      ? scene.designer.mainView
                                                     : view == "upgrade" ? scene.designer.upgradeView
                                                                         : scene.designer.carsView;
        // This is the target the camera glides towards, which changes at once; no frame has run,
        // so the camera itself is not checked here.
        ExpectNear(scene.menu->currentCameraPositions.position, expected.position, c.type);
    }
}

TEST(MenuStartUp, CameraStartsOnTheMainViewThenGlidesFortyPercentAndTurnsThirtyPercentPerFrame)
{
    MenuScene scene;
    scene.Open();
    Transform& camera = scene.camera->transform;
    // The camera is already in place at scene start, without any glide from where it was created.
    ExpectNear(camera.Position(), scene.designer.mainView.position, "at scene start");
    ExpectSameRotation(camera.Rotation(), scene.designer.mainView.rotation, "at scene start");

    scene.menu->OpenMenu("cars");
    // Start position and rotation are taken after OpenMenu but before a frame runs; OpenMenu moves
    // only the target, so these are the true starting points of the glide.
    const glm::vec3 start = camera.Position();
    const glm::vec3 target = scene.designer.carsView.position;
    const glm::quat startRotation = camera.Rotation();
    scene.tw.RunFrames(1);
    ExpectNear(camera.Position(), start + (target - start) * 0.4f, "after one frame");
    // The turn uses a normalised linear blend with its own share of 0.3, so rotation lags behind
    // position, which uses 0.4.
    ExpectSameRotation(camera.Rotation(), Nlerp(startRotation, scene.designer.carsView.rotation, 0.3f),
                       "after one frame");

    // Per frame, not per second: a long frame covers the same share, and after n frames 0.6^n is left.
    scene.tw.RunFrames(4, 0.5f);
    const float left = glm::length(target - camera.Position()) / glm::length(target - start);
    // One normal frame plus four frames of half a second make five, so 0.6^5 = 0.07776 of the way
    // must be left. A glide scaled by frame time would have come much closer in those long frames.
    EXPECT_NEAR(left, std::pow(0.6f, 5.0f), 1e-4f);
    // After 65 frames 0.6^65 of the distance is left, far below the tolerance of ExpectNear.
    scene.tw.RunFrames(60);
    ExpectNear(camera.Position(), target, "settled");
    ExpectSameRotation(camera.Rotation(), scene.designer.carsView.rotation, "settled");
}

// Buttons 0 and 1 show their mark by colour and button 2 by picture, so both kinds of marking are
// covered.
TEST(MenuStartUp, QualityButtonsApplyStoreAndMarkTheirOwnLevel)
{
    MenuScene scene;
    Store& store = scene.store();
    scene.Open();
    SettingsMenu& settings = scene.ui->menuUI.settingsMenu;
    // The unmarked looks are copied before any press, because marking a button overwrites the very
    // fields they are read from.
    const Color normal0 = settings.graphicsButtons[0].button->colors.normalColor;
    const Color normal1 = settings.graphicsButtons[1].button->colors.normalColor;
    Texture* picture2 = settings.graphicsButtons[2].button->image()->sprite;
    // The normal looks were recorded when the menu was wired.
    EXPECT_EQ(settings.graphicsButtons[0].normColor, normal0);
    // The recorded look is what a button gets back when another level is chosen; one recorded
    // after marking would keep the pressed look for good.
    EXPECT_EQ(settings.graphicsButtons[2].normSprite, picture2);

    scene.menu->OpenMenu("settings");
    // Each press picks a level other than the current one, so it must both mark its own button and
    // restore the last one. The order goes from colour to colour, colour to picture and back
    // again.
    for (int chosen : {1, 0, 2, 1})
    {
        ASSERT_TRUE(MenuScene::Press(settings.graphicsButtons[size_t(chosen)].button));
        EXPECT_EQ(scene.tw.renderer->QualityLevelIndex(), chosen);
        EXPECT_EQ(store.GetInt(SaveKeys::kGraphicIndex, -1), chosen);
        EXPECT_EQ(scene.menu->currentQuality, chosen);
        Button& b0 = *settings.graphicsButtons[0].button;
        Button& b1 = *settings.graphicsButtons[1].button;
        Button& b2 = *settings.graphicsButtons[2].button;
        // Traced for chosen = 1: button 0 has its own normal colour, button 1 its pressed colour
        // and button 2 its normal picture. Comparing all three after each press catches a mark
        // left behind.
        EXPECT_EQ(b0.colors.normalColor, chosen == 0 ? b0.colors.pressedColor : normal0) << chosen;
        EXPECT_EQ(b1.colors.normalColor, chosen == 1 ? b1.colors.pressedColor : normal1) << chosen;
        EXPECT_EQ(b2.image()->sprite, chosen == 2 ? b2.spriteState.pressedSprite : picture2) << chosen;
    }
}

TEST(MenuStartUp, StoredQualityIsAppliedAtCreationAndAMissingOneKeepsTheEngineLevel)
{
    struct Case
    {
        bool stored;
        int storedLevel, engineLevel, expected;
    };
    // The fields are stored, storedLevel, engineLevel and expected. Where a level is stored it
    // differs from the engine's, so the result tells which one won; in the last case storedLevel
    // is ignored.
    for (const Case c : {Case{true, 2, 0, 2}, Case{true, 0, 1, 0}, Case{false, 0, 1, 1}})
    {
        MenuScene fresh;
        if (c.stored)
            fresh.store().SetInt(SaveKeys::kGraphicIndex, c.storedLevel);
        // Set before Create, since creation is the step that either replaces this level or adopts
        // it.
        fresh.tw.renderer->SetQualityLevel(c.engineLevel);
        fresh.Create();
        EXPECT_EQ(fresh.tw.renderer->QualityLevelIndex(), c.expected);
        EXPECT_EQ(fresh.menu->currentQuality, c.expected);
        // Adopting the engine's level must not write it to the store, so the key exists afterwards
        // only if the case put it there.
        EXPECT_EQ(fresh.store().HasKey(SaveKeys::kGraphicIndex), c.stored);
        // Opening the settings marks the active level.
        fresh.menu->OpenMenu("settings");
        const GraphicsButtons& option = fresh.ui->menuUI.settingsMenu.graphicsButtons[size_t(c.expected)];
        // Which property carries the mark depends on the button's transition: the normal colour
        // for a tint, the image's picture otherwise.
        if (option.button->transition == Transition::ColorTint)
            EXPECT_EQ(option.button->colors.normalColor, option.button->colors.pressedColor);
        else
            EXPECT_EQ(option.button->image()->sprite, option.button->spriteState.pressedSprite);
    }
}

// Nicknames are UTF-8, so the typing loop has to feed whole characters; splitting one would hand
// the field invalid text.
TEST(MenuStartUp, TypingANicknameStoresEveryNonEmptyTextExactlyAsTyped)
{
    MenuScene scene;
    Store& store = scene.store();
    scene.Open();
    InputField& field = *scene.ui->menuUI.profileMenu.nickname;
    // Covers characters of two, three and four bytes, and a 302-byte name that would expose any
    // shorter cap on what is stored.
    const std::string names[] = {
        "Zoë", "Łódź Śpiewak", "Racer 🏎️🔥", "車好き", std::string(300, 'x') + "é",
    };
    for (const std::string& name : names)
    {
        field.SetText("");
        // One character at a time, as a keyboard sends them; each intermediate text is stored.
        size_t i = 0;
        while (i < name.size())
        {
            size_t length = 1;
            const unsigned char lead = static_cast<unsigned char>(name[i]);
            // The lead byte of a UTF-8 sequence gives its length, tested from the longest down. In
            // "Zoë" the last character starts with 0xC3, so two bytes are sent; "車" starts with
            // 0xE8, so three are.
            if (lead >= 0xF0)
                length = 4;
            else if (lead >= 0xE0)
                length = 3;
            else if (lead >= 0xC0)
                length = 2;
            field.TypeText(name.substr(i, length));
            i += length;
            // `i` has already moved past the character just typed, so this prefix is everything
            // typed so far.
            ASSERT_EQ(store.GetString(SaveKeys::kNickname), name.substr(0, i));
        }
        EXPECT_EQ(store.GetString(SaveKeys::kNickname), name);
    }

    // Emptying the field keeps the last non-empty name and says why, once per empty text.
    ClearRecentLog();
    field.SetText("a");
    // Removes the only character, so the field becomes empty exactly once and one log message is
    // expected. The log was cleared first because the loop above also empties the field.
    field.Backspace();
    EXPECT_EQ(store.GetString(SaveKeys::kNickname), "a");
    EXPECT_EQ(scene.LogCount("Player name is empty"), 1);
}

TEST(MenuStartUp, FillingTheNicknameFieldFromTheStoreNeverRewritesTheStoredName)
{
    MenuScene scene;
    Store& store = scene.store();
    // Longer than the limit of 10 set below, and with a two-byte letter among the first ten
    // characters, so counting bytes would cut it in another place.
    const std::string longName = "Señor " + std::string(40, 'r') + " 🚗";
    store.SetString(SaveKeys::kNickname, longName);
    // A field that shows fewer characters than the stored name holds.
    scene.designer.beforeCreate = [](MenuScene& s)
    {
        s.ui->menuUI.profileMenu.nickname->characterLimit = 10;
    };
    scene.Open();
    // Ten characters, not bytes: "Señor " takes six and four of the r's fill the rest.
    EXPECT_EQ(scene.ui->menuUI.profileMenu.nickname->text, "Señor rrrr");
    // Filling the field must not count as typing, or the shortened text would be saved over the
    // full name.
    EXPECT_EQ(store.GetString(SaveKeys::kNickname), longName);
}

// ---------------------------------------------------------------- the hand-over to the race

TEST(MenuStartUp, StartRaceRefillsTheCatalogueSavesTheShownStatisticsAndLoadsARaceScene)
{
    MenuScene scene;
    Store& store = scene.store();
    store.SetInt(SaveKeys::kCurrentMoney, 10000);
    scene.Open();
    // Two engine stages of +10 % on car A (255 / 100 / 100 / 3 / 1100).
    scene.menu->OpenMenu("upgrade");
    // The two presses buy two stages in a row, so the second raise is applied to the result of the
    // first.
    ASSERT_TRUE(MenuScene::Press(scene.ui->menuUI.upgradeMenu.buyButton));
    ASSERT_TRUE(MenuScene::Press(scene.ui->menuUI.upgradeMenu.buyButton));
    scene.menu->OpenMenu("menu");
    // The catalogue is emptied and its flag turned off, so whatever the checks below find there
    // was put there by the press on the start button.
    scene.assets->carsList.clear();
    scene.assets->randomOpponents = false;
    scene.events.clear();

    ASSERT_TRUE(MenuScene::Press(scene.ui->menuUI.mainMenu.startGameButton));
    EXPECT_EQ(scene.events, std::vector<std::string>{"start"});

    const GameAssets& catalogue = *scene.assets;
    ASSERT_EQ(catalogue.carsList.size(), scene.menu->cars.size());
    for (size_t i = 0; i < catalogue.carsList.size(); ++i)
    {
        EXPECT_EQ(catalogue.carsList[i].carController, scene.menu->cars[i].carController) << i;
        EXPECT_EQ(catalogue.carsList[i].price, scene.menu->cars[i].price) << i;
    }
    // The size is asserted before the second entry is read, so a short list ends the test instead
    // of reading past its end.
    ASSERT_EQ(catalogue.opponentCarsList.size(), 2u);
    EXPECT_EQ(catalogue.opponentCarsList[1].carController, MenuScene::CarTemplates().c);
    EXPECT_EQ(catalogue.avatarsList, scene.designer.avatars);
    ASSERT_EQ(catalogue.levels.size(), 3u);
    EXPECT_EQ(catalogue.levels[2].limits, glm::vec2(2500, 5000));
    EXPECT_TRUE(catalogue.randomOpponents);
    // The reward records are the menu's own: a change through one is seen through the other.
    EXPECT_EQ(catalogue.scoreValues, scene.menu->scoreValues);
    EXPECT_EQ(catalogue.moneyValues, scene.menu->moneyValues);
    // Equal pointers already imply sharing; writing through the menu and reading through the
    // catalogue shows it on a value.
    scene.menu->moneyValues->loseRace = 77;
    EXPECT_EQ(catalogue.moneyValues->loseRace, 77);

    // 255 -> 280 -> 308, 100 -> 110 -> 121; nitro and mass stages add 0 %.
    const int expected[] = {308, 121, 121, 3, 1100};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(store.GetInt(SaveKeys::CarStatisticKey("menuCarA", SaveKeys::kStatisticSuffixes[i]), -1),
                  expected[i])
            << SaveKeys::kStatisticSuffixes[i];
    // Only the car on show has its statistics saved; car B, though in the same list, gets no keys.
    EXPECT_FALSE(store.HasKey(SaveKeys::CarStatisticKey("menuCarB", SaveKeys::kSpeed)));

    // StartRace only requests the scene; the change takes place during the next frame, so the
    // active index is read after it.
    scene.tw.RunFrames(1);
    const int loaded = scene.world.ActiveSceneIndex();
    EXPECT_GE(loaded, 1);
    EXPECT_LE(loaded, MenuScene::kRaceScenes);
}

TEST(MenuStartUp, StartRaceDrawsEveryRaceSceneAndNeverTheConsentOrTheMenu)
{
    struct Case
    {
        std::vector<std::string> names;
        std::set<int> expected;
    };
    // The race scenes start at build index 1, so n names allow indexes 1 to n: three names give 1,
    // 2 and 3.
    const Case cases[] = {
        {{"Strip 1", "Strip 2", "Strip 3"}, {1, 2, 3}},
        {{"Only strip"}, {1}},
        {{}, {1}},   // no names: the range is empty and the first race scene is loaded
    };
    for (const Case& c : cases)
    {
        std::set<int> seen;
        for (uint32_t seed = 0; seed < 40; ++seed)
        {
            MenuScene fresh;
            fresh.designer.levelsNames = c.names;
            fresh.Open();
            // Seeded after Open, because start-up draws random numbers too, for the nickname; the
            // seed is then spent on the choice of the race scene.
            TheRandom().Seed(seed);
            fresh.menu->StartRace();
            fresh.tw.RunFrames(1);
            seen.insert(fresh.world.ActiveSceneIndex());
        }
        // Comparing whole sets fails in both directions: for a race scene that was never drawn and
        // for an index outside the range.
        EXPECT_EQ(seen, c.expected) << c.names.size() << " race scenes";
    }
}

TEST(MenuStartUp, CarsInTheMenuAreDisplayModelsThatNeverMove)
{
    MenuScene scene;
    scene.Open();
    scene.tw.RunFrames(1);   // the shown car's own scene start
    CarController* car = scene.Shown();
    ASSERT_NE(car, nullptr);
    EXPECT_TRUE(car->isMenu);
    EXPECT_TRUE(CarController::isMenuScene());
    const glm::vec3 where = car->transform().Position();
    // Tries to provoke movement: the car is told to drive and given a speed, yet 120 frames later
    // it must stand where it stood.
    car->startDriving = true;
    car->currentSpeed = 100.0f;
    scene.tw.RunFrames(120);
    ExpectNear(car->transform().Position(), where, "after two seconds");

    // A world without a menu controller is no menu scene.
    scene.world.LoadSceneNow(1);
    EXPECT_FALSE(CarController::isMenuScene());
}

// ---------------------------------------------------------------- saved indexes the lists no longer hold

TEST(MenuStartUp, ASavedCarIndexOutsideTheListMeansNoCarChosen)
{
    // The list holds three cars, so 3 is the first index past its end; the negative values differ
    // from -1, which already means no car.
    for (int stored : {3, 17, -2, -40})
    {
        MenuScene fresh;
        fresh.store().SetInt(SaveKeys::kCurrentCarIndex, stored);
        fresh.Open();
        // The bad index is also replaced in the store, so later readers find -1 and not the old
        // value.
        EXPECT_EQ(fresh.store().GetInt(SaveKeys::kCurrentCarIndex), -1) << stored;
        EXPECT_EQ(fresh.Shown(), nullptr) << stored;
        EXPECT_FALSE(fresh.ui->menuUI.mainMenu.startGameButton->interactable) << stored;
        fresh.menu->StartRace();   // refused: no car is shown
        // StartRace is called directly, past the disabled button, so the refusal must come from
        // the method itself.
        EXPECT_FALSE(fresh.world.SceneLoadPending()) << stored;
        fresh.menu->OpenMenu("cars");
        ASSERT_NE(fresh.Shown(), nullptr) << stored;
        EXPECT_EQ(fresh.Shown()->carId, "menuCarA") << stored;
    }
}

// Unlike the car index, an avatar index has no "none" value, so -1 is as invalid as 3 or 99 and
// all of them become 0.
TEST(MenuStartUp, ASavedAvatarIndexOutsideTheListFallsBackToTheFirstAvatar)
{
    for (int stored : {3, 99, -1})
    {
        MenuScene fresh;
        fresh.store().SetInt(SaveKeys::kAvatarIndex, stored);
        fresh.Open();
        EXPECT_EQ(fresh.store().GetInt(SaveKeys::kAvatarIndex), 0) << stored;
        EXPECT_EQ(fresh.menu->_currentAvatarIndex, 0) << stored;
        EXPECT_FALSE(fresh.menu->allDefaultAvatars[0]->interactable) << stored;
        fresh.menu->OpenMenu("profile");
        // The picture is checked as well as the index, since the profile screen must really show
        // the first avatar.
        EXPECT_EQ(fresh.ui->menuUI.profileMenu.changeAvatar->gameObject().GetComponent<RawImage>()->texture,
                  MenuScene::Avatar(0))
            << stored;
    }
}

TEST(MenuStartUp, ASavedLevelOutsideTheTableBecomesTheNearestLevelThatExists)
{
    struct Case
    {
        int stored, score, expected;
        const char* levelText;
        const char* nextText;
    };
    // The score plays no part in the correction: a stored 3 becomes 2 even with a score of 100,
    // far below that level's limit of 2500. At the last level there is no next one, so its text is
    // empty.
    const Case cases[] = {
        {7, 9000, 2, "lvl 3\n(2500)", ""},
        {3, 100, 2, "lvl 3\n(2500)", ""},
        {-4, 100, 0, "lvl 1\n(0)", "lvl 2\n(1000)"},
    };
    for (const Case& c : cases)
    {
        MenuScene fresh;
        fresh.store().SetInt(SaveKeys::kCurrentLevel, c.stored);
        fresh.store().SetInt(SaveKeys::kCurrentScore, c.score);
        fresh.Open();
        EXPECT_EQ(fresh.store().GetInt(SaveKeys::kCurrentLevel), c.expected) << c.stored;
        fresh.menu->OpenMenu("profile");
        // Read again after the profile screen is opened, so opening it must not work out another
        // level from the score.
        EXPECT_EQ(fresh.menu->currentLevel, c.expected) << c.stored;
        EXPECT_EQ(fresh.ui->menuUI.profileMenu.currentLevel->text, c.levelText) << c.stored;
        EXPECT_EQ(fresh.ui->menuUI.profileMenu.nextLevel->text, c.nextText) << c.stored;
    }
}

TEST(MenuStartUp, WithoutAPanelHolderTheTemplateIsCopiedAndWithoutEitherTheGarageStillRuns)
{
    // The template registry outlives each scene, so the entry is kept here and put back on the
    // last line for the tests that follow.
    GameObject* previous = TheResources().FindTemplate(UIManager::kTemplateName);
    {
        // A packaged panel holder with just the main menu's start button.
        GameObject* uiTemplate = Templates().CreateTemplate("Menu UI Template");
        // Every other field of the panel holder stays unset, so start-up also has to cope with a
        // copy that has almost no widgets.
        UIManager* templateUI = uiTemplate->AddComponent<UIManager>();
        templateUI->menuUI.mainMenu.startGameButton =
            Templates().CreateTemplate("start", uiTemplate)->AddComponent<Button>();
        TheResources().AddTemplate(UIManager::kTemplateName, uiTemplate);

        MenuScene fresh;
        fresh.designer.withUIManager = false;
        fresh.Open();
        ASSERT_NE(fresh.ui, nullptr);
        EXPECT_FALSE(fresh.ui->gameObject().IsTemplate());
        EXPECT_NE(fresh.ui, templateUI);
        ASSERT_TRUE(IsLive(fresh.ui->menuUI.mainMenu.startGameButton));
        // The button reference inside the copy must point at the copy's own button; one still
        // aimed at the template would wire the shared original.
        EXPECT_FALSE(fresh.ui->menuUI.mainMenu.startGameButton->gameObject().IsTemplate());
        // One listener means the copied button was wired exactly once.
        EXPECT_EQ(fresh.ui->menuUI.mainMenu.startGameButton->onClick.ListenerCount(), 1u);
    }
    {
        // With no template registered and no holder in the scene, the controller must still end up
        // with a panel holder, an empty one.
        TheResources().AddTemplate(UIManager::kTemplateName, nullptr);
        MenuScene fresh;
        fresh.designer.withUIManager = false;
        fresh.store().SetInt(SaveKeys::kCurrentMoney, 5000);
        fresh.Open();
        ASSERT_NE(fresh.ui, nullptr);
        // Visits each screen with no panels behind the names, so every access to a widget has to
        // tolerate its absence.
        for (const char* type : {"cars", "profile", "avatars", "upgrade", "settings", "menu"})
            fresh.menu->OpenMenu(type);
        fresh.menu->BuyUpgrade();
        fresh.menu->ResetAllData();
        // 1000 is the amount a reset leaves; starting from 5000, it shows that the reset did its
        // work without any widgets to update.
        EXPECT_EQ(fresh.store().GetInt(SaveKeys::kCurrentMoney), 1000);
    }
    TheResources().AddTemplate(UIManager::kTemplateName, previous);
}
