// The car showroom: the shown car, browsing with wrap-around, the status line and the one action
// button, buying and selecting.

#include "menu/MenuManager.h"

#include "data/SaveKeys.h"
#include "menu/MenuScene.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The reference points into the scene's UI manager, so it is usable only after Create() or Open()
// has set scene.ui, and only while that scene lives.
const SelectCarMenu& Showroom(const MenuScene& scene)
{
    return scene.ui->menuUI.selectCarMenu;
}
}   // namespace

// Nothing is written to the store here, so this covers a fresh player: the first car of the
// designer list is expected on the spot without any press.
TEST(MenuShowroom, ShownCarStandsOnTheSpotWithItsNameStatisticsAndHiddenRaceLabels)
{
    MenuScene scene;
    scene.Open();
    CarController* car = scene.Shown();
    ASSERT_NE(car, nullptr);
    const GameObject& object = car->gameObject();
    EXPECT_EQ(object.name, "Menu Car A");
    EXPECT_EQ(object.transform.Position(), scene.spot->transform.Position());
    // A quaternion and its negation describe the same rotation, so the absolute dot product is
    // compared with 1 instead of comparing the components.
    EXPECT_NEAR(std::abs(glm::dot(object.transform.Rotation(), scene.spot->transform.Rotation())), 1.0f,
                1e-6f);
    EXPECT_FALSE(car->avatarPlaceholder->gameObject().ActiveSelf());
    EXPECT_FALSE(car->nicknamePlaceholder->gameObject().ActiveSelf());

    const SelectCarMenu& showroom = Showroom(scene);
    EXPECT_EQ(showroom.nameText->text, "Menu Car A");
    // The numbers are car A's template values, 255 / 100 / 100 / 3 / 1100, unchanged because no
    // upgrade is stored.
    EXPECT_EQ(showroom.maxSpeedText->text, "Max Speed: 255");
    EXPECT_EQ(showroom.accelerationText->text, "Acceleration: 100");
    EXPECT_EQ(showroom.powerText->text, "Power: 100");
    EXPECT_EQ(showroom.nitroTimeText->text, "Nitro Time: 3");
    EXPECT_EQ(showroom.massText->text, "Mass: 1100");
}

TEST(MenuShowroom, BrowsingWrapsAroundAtBothEnds)
{
    struct Case
    {
        int from;   // -1: no car shown
        const char* type;
        int expected;
    };
    // With three cars the valid indexes are 0 to 2, so "+" from 2 gives 0 and "-" from 0 gives 2.
    // From -1, "+" gives the first car and "-" the last. A type that is neither sign is expected
    // to take 1 to 0, where "-" would also land.
    const Case cases[] = {
        {0, "+", 1}, {1, "+", 2},  {2, "+", 0},  {0, "-", 2},
        {2, "-", 1}, {-1, "+", 0}, {-1, "-", 2}, {1, "anything", 0},
    };
    for (const Case& c : cases)
    {
        MenuScene scene;
        // The starting car goes in through the store, and must be there before Open() because the
        // scene start picks the shown car from it.
        scene.store().SetInt(SaveKeys::kCurrentCarIndex, c.from);
        scene.Open();
        scene.menu->ChangeCar(c.type);
        EXPECT_EQ(scene.menu->_currentCarInMenuIndex, c.expected) << c.from << " " << c.type;
        ASSERT_NE(scene.Shown(), nullptr);
        // The menu exposes the shown car both as an object and as a controller; after a change
        // both must belong to the same instance.
        EXPECT_EQ(scene.Shown(), scene.menu->currentCarInMenu->GetComponent<CarController>());
        EXPECT_EQ(Showroom(scene).nameText->text,
                  scene.designer.cars[size_t(c.expected)].carController->gameObject().name);
    }
}

TEST(MenuShowroom, WithOneCarBothDirectionsKeepTheSameInstance)
{
    MenuScene scene;
    // The list is cut before Open() because building the scene copies designer.cars into the menu;
    // a later change would not reach it.
    scene.designer.cars.resize(1);
    scene.Open();
    // Press() refuses a button on a hidden object, so the showroom has to be open before its
    // arrows can be used.
    scene.menu->OpenMenu("cars");
    GameObject* shown = scene.menu->currentCarInMenu;
    for (Button* arrow : {Showroom(scene).nextCar, Showroom(scene).previousCar})
    {
        ASSERT_TRUE(MenuScene::Press(arrow));
        // Comparing pointers proves the car was not destroyed and created again when the step from
        // 0 wraps back to 0.
        EXPECT_EQ(scene.menu->currentCarInMenu, shown);
        EXPECT_EQ(scene.menu->_currentCarInMenuIndex, 0);
    }
}

TEST(MenuShowroom, LoadingTheShownCarAgainChangesNothing)
{
    MenuScene scene;
    scene.Open();
    GameObject* shown = scene.menu->currentCarInMenu;
    // This edit marks the live instance: a car cloned anew from the template would show 255 again,
    // so finding 1 afterwards proves that nothing was reloaded.
    scene.Shown()->carInfo.MaxSpeed = 1;
    scene.menu->LoadCar(0);
    EXPECT_EQ(scene.menu->currentCarInMenu, shown);
    EXPECT_EQ(scene.Shown()->carInfo.MaxSpeed, 1);

    // An index outside the list leaves the shown car as it is.
    for (int index : {3, -1, 50})
    {
        scene.menu->LoadCar(index);
        EXPECT_EQ(scene.menu->currentCarInMenu, shown) << index;
        EXPECT_EQ(scene.menu->_currentCarInMenuIndex, 0) << index;
    }
}

TEST(MenuShowroom, StatusLineMarksEachRequirementAndEnablesBuyOnlyWhenBothAreMet)
{
    struct Case
    {
        // levelIndex counts from 0 as the store does, while the status line and a car's required
        // level count from 1: index 1 reads as "current 2".
        int money, levelIndex, car;
        const char* status;
        bool enabled;
    };
    // The rows cover both requirements met, each one missing alone, and both colours on each.
    // Exactly 700 money for a 700 car is enough and 699 is not; likewise a level equal to the
    // required one passes.
    const Case cases[] = {
        {700, 1, 2, "Required level 3 <color=red>(current 2)</color>\n$2000 <color=red>($700)</color>",
         false},
        {700, 1, 1,
         "Required level 2 <color=#00FF21FF>(current 2)</color>\n$700 <color=#00FF21FF>($700)</color>", true},
        {699, 1, 1, "Required level 2 <color=#00FF21FF>(current 2)</color>\n$700 <color=red>($699)</color>",
         false},
        {5000, 0, 1, "Required level 2 <color=red>(current 1)</color>\n$700 <color=#00FF21FF>($5000)</color>",
         false},
        {0, 0, 0, "Required level 1 <color=#00FF21FF>(current 1)</color>\n$500 <color=red>($0)</color>",
         false},
    };
    for (const Case& c : cases)
    {
        MenuScene scene;
        scene.store().SetInt(SaveKeys::kCurrentMoney, c.money);
        scene.store().SetInt(SaveKeys::kCurrentLevel, c.levelIndex);
        // The score is kept in step with the level: 1500 lies inside the second level's limits of
        // 1000 to 2500, and 0 inside the first's.
        scene.store().SetInt(SaveKeys::kCurrentScore, c.levelIndex == 1 ? 1500 : 0);
        scene.store().SetInt(SaveKeys::kCurrentCarIndex, c.car);
        scene.Open();
        scene.menu->OpenMenu("cars");
        const SelectCarMenu& showroom = Showroom(scene);
        EXPECT_EQ(showroom.carStatus->text, c.status) << c.money << " money, car " << c.car;
        EXPECT_EQ(showroom.selectButtonText->text, "Buy");
        EXPECT_EQ(showroom.selectCarButton->interactable, c.enabled) << c.money << " money, car " << c.car;
        // The default of -1 tells a missing key from a stored 0, so this also demands that the
        // flag of an unbought car has been written to the store.
        EXPECT_EQ(scene.store().GetInt(SaveKeys::CarOwnedKey(scene.Shown()->carId), -1), 0);
    }
}

TEST(MenuShowroom, BuyingPaysOnceStoresFlagMoneyAndSelectionAndLeavesTheButtonOnSelected)
{
    MenuScene scene;
    scene.store().SetInt(SaveKeys::kCurrentMoney, 1200);
    scene.store().SetInt(SaveKeys::kCurrentLevel, 1);
    scene.store().SetInt(SaveKeys::kCurrentScore, 1500);
    scene.Open();
    scene.menu->OpenMenu("cars");
    ASSERT_TRUE(MenuScene::Press(Showroom(scene).nextCar));   // car B: 700 money, level 2
    // Opening and browsing may have raised hooks already; clearing them leaves just those of the
    // purchase to compare.
    scene.events.clear();

    ASSERT_TRUE(MenuScene::Press(Showroom(scene).selectCarButton));
    Store& store = scene.store();
    // 1200 minus the price of 700 leaves 500, and the menu's own copy of the money must agree with
    // the store.
    EXPECT_EQ(scene.menu->_currentMoney, 500);
    EXPECT_EQ(store.GetInt(SaveKeys::kCurrentMoney), 500);
    EXPECT_EQ(store.GetInt(SaveKeys::CarOwnedKey("menuCarB")), 1);
    EXPECT_EQ(store.GetInt(SaveKeys::kCurrentCarIndex), 1);
    // Buying also selects the car, and the order matters: the purchase hook comes before the
    // select hook.
    EXPECT_EQ(scene.events, (std::vector<std::string>{"purchase", "select"}));

    const SelectCarMenu& showroom = Showroom(scene);
    EXPECT_EQ(showroom.carStatus->text, "Purchased");
    EXPECT_EQ(showroom.selectButtonText->text, "Selected");
    EXPECT_FALSE(showroom.selectCarButton->interactable);
    // A count of one shows that the button's action was replaced as its state changed. If actions
    // piled up, one press would run several of them.
    EXPECT_EQ(showroom.selectCarButton->onClick.ListenerCount(), 1u);
    EXPECT_FALSE(MenuScene::Press(showroom.selectCarButton));
    EXPECT_EQ(store.GetInt(SaveKeys::kCurrentMoney), 500);

    // The main menu now shows the bought car and lets the race start.
    scene.menu->OpenMenu("menu");
    EXPECT_EQ(scene.Shown()->carId, "menuCarB");
    EXPECT_TRUE(scene.ui->menuUI.mainMenu.startGameButton->interactable);
}

TEST(MenuShowroom, ABoughtCarThatIsNotChosenOffersSelectAndSelectingItChoosesIt)
{
    MenuScene scene;
    scene.store().SetInt(SaveKeys::CarOwnedKey("menuCarA"), 1);
    scene.store().SetInt(SaveKeys::CarOwnedKey("menuCarC"), 1);
    scene.store().SetInt(SaveKeys::kCurrentCarIndex, 0);
    scene.Open();
    scene.menu->OpenMenu("cars");
    const SelectCarMenu& showroom = Showroom(scene);
    EXPECT_EQ(showroom.carStatus->text, "Purchased");
    EXPECT_EQ(showroom.selectButtonText->text, "Selected");
    EXPECT_FALSE(showroom.selectCarButton->interactable);

    ASSERT_TRUE(MenuScene::Press(showroom.previousCar));   // wraps to car C
    EXPECT_EQ(showroom.carStatus->text, "Purchased");
    EXPECT_EQ(showroom.selectButtonText->text, "Select");
    EXPECT_TRUE(showroom.selectCarButton->interactable);
    // The label went from Selected to Select, yet there is still a single action on the button.
    EXPECT_EQ(showroom.selectCarButton->onClick.ListenerCount(), 1u);

    scene.events.clear();
    ASSERT_TRUE(MenuScene::Press(showroom.selectCarButton));
    EXPECT_EQ(scene.store().GetInt(SaveKeys::kCurrentCarIndex), 2);
    // Choosing a car already owned must not raise the purchase hook.
    EXPECT_EQ(scene.events, std::vector<std::string>{"select"});
    EXPECT_EQ(showroom.selectButtonText->text, "Selected");
    EXPECT_FALSE(showroom.selectCarButton->interactable);
}

TEST(MenuShowroom, TheActionButtonKeepsDesignerActionsAndCarriesOneRunTimeAction)
{
    MenuScene scene;
    int designerClicks = 0;
    // The hook runs at the end of Build(), when the widgets exist but the menu's creation steps
    // have not run, so the listener is in place before the menu touches the button, like one set
    // in the designer.
    scene.designer.beforeCreate = [&designerClicks](MenuScene& s)
    {
        s.ui->menuUI.selectCarMenu.selectCarButton->onClick.AddPersistentListener([&designerClicks]
                                                                                  { ++designerClicks; });
    };
    scene.store().SetInt(SaveKeys::kCurrentMoney, 10000);
    scene.store().SetInt(SaveKeys::kCurrentLevel, 1);
    scene.Open();
    scene.menu->OpenMenu("cars");
    // Four steps from car A pass B, C and A and end on B, giving leftover run-time actions several
    // chances to pile up.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(MenuScene::Press(Showroom(scene).nextCar));
    Button& action = *Showroom(scene).selectCarButton;
    // Two listeners in total, one of them persistent, leave exactly one run-time action after all
    // that browsing.
    EXPECT_EQ(action.onClick.ListenerCount(), 2u);
    EXPECT_EQ(action.onClick.PersistentListenerCount(), 1u);
    ASSERT_TRUE(MenuScene::Press(&action));   // buys car B once
    EXPECT_EQ(designerClicks, 1);
    // 10000 minus 700: the price was taken a single time.
    EXPECT_EQ(scene.store().GetInt(SaveKeys::kCurrentMoney), 9300);
    EXPECT_EQ(action.onClick.ListenerCount(), 2u);
}

TEST(MenuShowroom, AnEntryWithoutATemplateOrAMissingSpotIsRefusedAndThePreviousCarStays)
{
    MenuScene scene;
    // Only the second entry loses its template, so the scene still opens with car A and the "+"
    // below aims at the broken entry.
    scene.designer.cars[1].carController = nullptr;
    scene.Open();
    GameObject* shown = scene.menu->currentCarInMenu;
    scene.menu->ChangeCar("+");
    EXPECT_EQ(scene.menu->currentCarInMenu, shown);
    EXPECT_EQ(scene.menu->_currentCarInMenuIndex, 0);

    // The spot is removed after opening, because the first car needed it. Car C has a valid
    // template, so the missing spot is the only reason left to refuse it.
    scene.menu->carSpawnPoint = nullptr;
    scene.menu->LoadCar(2);
    EXPECT_EQ(scene.menu->currentCarInMenu, shown);
}

TEST(MenuShowroom, ABuyPressChecksMoneyLevelAndOwnershipItself)
{
    struct Case
    {
        const char* what;
        int money, levelIndex, car;
        bool owned;
        int moneyAfter;
    };
    // Car B: 700 money, level 2 (index 1).
    const Case cases[] = {
        {"too little money", 699, 1, 1, false, 699},
        {"too low a level", 5000, 0, 1, false, 5000},
        {"bought already", 5000, 1, 1, true, 5000},
        {"both enough", 700, 1, 1, false, 0},
    };
    for (const Case& c : cases)
    {
        MenuScene scene;
        scene.store().SetInt(SaveKeys::kCurrentMoney, c.money);
        scene.store().SetInt(SaveKeys::kCurrentLevel, c.levelIndex);
        scene.store().SetInt(SaveKeys::kCurrentScore, c.levelIndex == 1 ? 1500 : 0);
        scene.store().SetInt(SaveKeys::CarOwnedKey("menuCarB"), c.owned ? 1 : 0);
        // Car A is the stored choice at the start, so a change of the index to 1 can come only
        // from a purchase of car B.
        scene.store().SetInt(SaveKeys::kCurrentCarIndex, 0);
        scene.Open();
        scene.menu->OpenMenu("cars");
        ASSERT_TRUE(MenuScene::Press(Showroom(scene).nextCar));
        scene.events.clear();

        // The direct call bypasses the button's interactable state, which would stop Press() in
        // the rows where the purchase is not allowed.
        scene.menu->BuyCar();   // as a press meeting a button drawn for another state would
        Store& store = scene.store();
        EXPECT_EQ(store.GetInt(SaveKeys::kCurrentMoney), c.moneyAfter) << c.what;
        EXPECT_EQ(scene.menu->_currentMoney, c.moneyAfter) << c.what;
        // The rows need no separate result flag: 700 to 0 means bought, while 5000 staying 5000
        // means refused.
        const bool bought = c.moneyAfter != c.money;
        EXPECT_EQ(store.GetInt(SaveKeys::CarOwnedKey("menuCarB")), c.owned || bought ? 1 : 0) << c.what;
        // The row with car B already owned expects 0 here: a refused purchase does not select the
        // car either.
        EXPECT_EQ(store.GetInt(SaveKeys::kCurrentCarIndex), bought ? 1 : 0) << c.what;
        const std::vector<std::string> events =
            bought ? std::vector<std::string>{"purchase", "select"} : std::vector<std::string>{};
        EXPECT_EQ(scene.events, events) << c.what;
    }
}

TEST(MenuShowroom, TheShowroomOpenedInTheGaragesFirstFrameShowsTheChosenCarWithItsButton)
{
    struct Case
    {
        int chosen;   // -1: none, as after a reset
        const char* carId;
        const char* button;
        bool enabled;
    };
    // Car A is bought; B and C are not, and 600 money buys neither.
    for (const Case& c : {Case{2, "menuCarC", "Buy", false}, Case{0, "menuCarA", "Selected", false},
                          Case{-1, "menuCarA", "Select", true}})
    {
        MenuScene scene;
        scene.store().SetInt(SaveKeys::kCurrentMoney, 600);
        scene.store().SetInt(SaveKeys::CarOwnedKey("menuCarA"), 1);
        scene.store().SetInt(SaveKeys::kCurrentCarIndex, c.chosen);
        // Create() without Start() leaves the scene before its first frame, which is the moment
        // this test needs; Open() would run both.
        scene.Create();
        // Pressed before the scene start: the showroom puts car 0 up, then the start shows the
        // chosen car.
        ASSERT_TRUE(MenuScene::Press(scene.ui->menuUI.mainMenu.selectCarButton));
        scene.Start();

        const SelectCarMenu& showroom = Showroom(scene);
        ASSERT_NE(scene.Shown(), nullptr) << c.chosen;
        // With nothing chosen, the start has no car to switch to, so car A, put up by the early
        // press, stays.
        EXPECT_EQ(scene.Shown()->carId, c.carId) << c.chosen;
        EXPECT_EQ(showroom.nameText->text, scene.menu->currentCarInMenu->name) << c.chosen;
        EXPECT_EQ(showroom.selectButtonText->text, c.button) << c.chosen;
        EXPECT_EQ(showroom.selectCarButton->interactable, c.enabled) << c.chosen;
        // The action acts on the car shown: Select chooses car A; nothing else is pressable.
        if (c.enabled)
        {
            ASSERT_TRUE(MenuScene::Press(showroom.selectCarButton));
            // For the -1 row this changes the stored choice from none to car A, proving that the
            // button is bound to the car on show.
            EXPECT_EQ(scene.store().GetInt(SaveKeys::kCurrentCarIndex), 0);
        }
        // No row may cost money: the unowned cars are priced at 700 and 2000, above the 600 in
        // hand, and selecting is free.
        EXPECT_EQ(scene.store().GetInt(SaveKeys::kCurrentMoney), 600);
    }
}
