// The upgrade shop: the stage line, the price line, the coloured previews, buying stages in order
// up to the last, and the statistics they make.

#include "menu/MenuManager.h"

#include "data/SaveKeys.h"
#include "menu/MenuScene.h"
#include "ui/UIHelper.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Label colours are compared with these values component by component, so a slightly different
// shade of green or red fails the tests.
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};

// The reference points into the interface the scene owns, so it is valid only while that scene
// lives. Tests that loop over scenes must fetch it again for each one.
UpgradeMenu& Shop(MenuScene& scene)
{
    return scene.ui->menuUI.upgradeMenu;
}

// Gathers the labels that hold the change a stage would make, apart from the labels with the
// current values, so that both checks below cover the same five statistics.
std::vector<Text*> Previews(MenuScene& scene)
{
    UpgradeMenu& shop = Shop(scene);
    return {shop.maxSpeedAdditionalText, shop.accelerationAdditionalText, shop.powerAdditionalText,
            shop.nitroTimeAdditionalText, shop.massAdditionalText};
}

// Not the opposite of AllPreviewsShown: with two of the five labels visible, this returns true and
// the other false. Expecting false here is therefore the strict way to say that every preview is
// hidden.
bool AnyPreviewShown(MenuScene& scene)
{
    for (Text* label : Previews(scene))
        if (label->gameObject().ActiveInHierarchy())
            return true;
    return false;
}

// One hidden label is enough to return false, so a shop that draws only some of the statistics
// does not pass as complete.
bool AllPreviewsShown(MenuScene& scene)
{
    for (Text* label : Previews(scene))
        if (!label->gameObject().ActiveInHierarchy())
            return false;
    return true;
}
}   // namespace

// Walks the whole life of one upgrade list through real button presses, then checks that the end
// state survives both a forced purchase and a reload of the car.
TEST(MenuUpgrade, BuyingEveryEngineStageInOrderEndsWithAllStagesInstalled)
{
    MenuScene scene;
    // The saved values are put in place before Open, because the menu takes its starting money and
    // level from the store.
    scene.store().SetInt(SaveKeys::kCurrentMoney, 1000);
    // Levels are stored counting from zero: index 1 is what the price line calls "current 2".
    scene.store().SetInt(SaveKeys::kCurrentLevel, 1);
    scene.store().SetInt(SaveKeys::kCurrentScore, 1500);
    scene.Open();
    const std::string key = SaveKeys::CarStageKey("menuCarA", SaveKeys::kEngineStage);
    // Opening the menu alone must not create the key. The read after the shop visit passes 99 as
    // its default, so a key that is still missing cannot be mistaken for a stored -1.
    EXPECT_FALSE(scene.store().HasKey(key));

    ASSERT_TRUE(MenuScene::Press(scene.ui->menuUI.mainMenu.upgradeButton));
    UpgradeMenu& shop = Shop(scene);
    // The first visit creates the key as "none bought" and offers stage 1.
    EXPECT_EQ(scene.store().GetInt(key, 99), -1);

    // The name and price are expected before the press of the buy button, the remaining fields
    // after it.
    struct Step
    {
        const char* name;
        const char* price;
        int storedAfter, moneyAfter;
        const char* speedAfter;
    };
    // Each stage adds ten percent of the speed reached so far, with the fraction dropped: 255 + 25
    // = 280, 280 + 28 = 308, 308 + 30 = 338. Money falls by each price in turn: 1000 - 100 = 900,
    // then 700, then 400. The stored number is the index of the last stage bought, so it trails
    // the displayed stage number by one.
    const Step steps[] = {
        {"Engine - Stage 1 | 3",
         "Required level 1 <color=#00FF21FF>(current 2)</color>\n$100 <color=#00FF21FF>($1000)</color>", 0,
         900, "Max Speed: 280"},
        {"Engine - Stage 2 | 3",
         "Required level 1 <color=#00FF21FF>(current 2)</color>\n$200 <color=#00FF21FF>($900)</color>", 1,
         700, "Max Speed: 308"},
        {"Engine - Stage 3 | 3",
         "Required level 2 <color=#00FF21FF>(current 2)</color>\n$300 <color=#00FF21FF>($700)</color>", 2,
         400, "Max Speed: 338"},
    };
    // Forgets everything recorded so far, so that the list compared after the loop holds the
    // purchases and nothing else.
    scene.events.clear();
    // The steps depend on each other: every pass starts from the money, stage and speed that the
    // previous purchase left, so the rows cannot be reordered.
    for (const Step& step : steps)
    {
        EXPECT_EQ(shop.nameText->text, step.name);
        EXPECT_EQ(shop.priceAndLevelText->text, step.price);
        EXPECT_TRUE(shop.priceAndLevelText->gameObject().ActiveInHierarchy());
        EXPECT_TRUE(AllPreviewsShown(scene)) << step.name;
        // A refused press ends the test here, since the later rows would only repeat the same
        // failure.
        ASSERT_TRUE(MenuScene::Press(shop.buyButton)) << step.name;
        EXPECT_EQ(scene.store().GetInt(key), step.storedAfter);
        EXPECT_EQ(scene.store().GetInt(SaveKeys::kCurrentMoney), step.moneyAfter);
        // The menu keeps its own copy of the money beside the stored one, and a purchase has to
        // update both or the next price line would disagree with the save.
        EXPECT_EQ(scene.menu->_currentMoney, step.moneyAfter);
        EXPECT_EQ(shop.maxSpeedText->text, step.speedAfter);
    }
    EXPECT_EQ(scene.events, (std::vector<std::string>{"upgrade", "upgrade", "upgrade"}));

    // With index 2 stored there is no fourth stage to offer, so the name stays on the last
    // installed stage instead of advancing to "Stage 4 | 3".
    EXPECT_EQ(shop.nameText->text, "Engine - Stage 3 | 3");
    EXPECT_EQ(shop.priceAndLevelText->text, "All stages are installed");
    EXPECT_FALSE(shop.buyButton->interactable);
    EXPECT_FALSE(AnyPreviewShown(scene));

    // Nothing is left to install: a buy that reaches the shop anyway changes nothing.
    scene.menu->BuyUpgrade();
    EXPECT_EQ(scene.store().GetInt(key), 2);
    EXPECT_EQ(scene.store().GetInt(SaveKeys::kCurrentMoney), 400);
    EXPECT_EQ(scene.events.size(), 3u);

    // The shown car's statistics are what reloading the car computes from the stored stages.
    scene.menu->OpenMenu("menu");
    // Stepping forward and back ends on the same car but loads it anew, so the values below come
    // from the stored stages and not from what the purchases left in memory.
    scene.menu->ChangeCar("+");
    scene.menu->ChangeCar("-");
    EXPECT_EQ(scene.Shown()->carInfo.MaxSpeed, 338);
    EXPECT_EQ(scene.Shown()->carInfo.Acceleration, 133);
}

// Follows the rounding of a single purchase: ten percent of 255 is 25.5, the preview shows 25, and
// the purchase must add that same 25. Rounding in only one of the two places would make the shop
// promise a different speed from the one it delivers.
TEST(MenuUpgrade, TenPercentOnASpeedOf255PreviewsPlus25AndMakes280)
{
    MenuScene scene;
    scene.store().SetInt(SaveKeys::kCurrentMoney, 1000);
    scene.Open();
    scene.menu->OpenMenu("upgrade");
    UpgradeMenu& shop = Shop(scene);
    EXPECT_EQ(shop.maxSpeedAdditionalText->text, "+25");
    EXPECT_EQ(shop.maxSpeedAdditionalText->color, kGreen);
    EXPECT_EQ(shop.accelerationAdditionalText->text, "+10");
    // A statistic the stage leaves alone shows a plain zero in white, with no sign.
    EXPECT_EQ(shop.nitroTimeAdditionalText->text, "0");
    EXPECT_EQ(shop.nitroTimeAdditionalText->color, kWhite);
    ASSERT_TRUE(MenuScene::Press(shop.buyButton));
    EXPECT_EQ(scene.Shown()->carInfo.MaxSpeed, 280);
    EXPECT_EQ(shop.maxSpeedText->text, "Max Speed: 280");
    // The next preview is taken from the new speed, ten percent of 280, and not from the original
    // 255.
    EXPECT_EQ(shop.maxSpeedAdditionalText->text, "+28");
}

// One made-up stage carries a positive, a zero and a negative change at once. Power and mass both
// change by -3 but expect opposite colours, because losing power is bad for a car and losing mass
// is good.
TEST(MenuUpgrade, AddValuePreviewsAreSignedAndColouredWithMassColoursSwapped)
{
    MenuScene scene;
    GameHelper::UpgradeParameter stage;
    stage.addSpeedValue = 5;
    stage.addAccelerationValue = 0;
    stage.addPowerValue = -3;
    stage.addNitroValue = 2;
    stage.addMassValue = -3;
    // The designer data is replaced before Open, so the menu is built with this single turbo
    // stage.
    scene.designer.upgrades.turboUpgrades = {stage};
    // With AddValue the numbers are added as they stand; read as percentages, the previews would
    // depend on the car's own statistics.
    scene.designer.upgradesType = GameHelper::UpgradesType::AddValue;
    scene.Open();
    scene.menu->OpenMenu("upgrade");
    ASSERT_TRUE(MenuScene::Press(Shop(scene).turboButton));

    struct Case
    {
        Text* label;
        const char* text;
        Color color;
    };
    UpgradeMenu& shop = Shop(scene);
    const Case cases[] = {
        {shop.maxSpeedAdditionalText, "+5", kGreen}, {shop.accelerationAdditionalText, "0", kWhite},
        {shop.powerAdditionalText, "-3", kRed},      {shop.nitroTimeAdditionalText, "+2", kGreen},
        {shop.massAdditionalText, "-3", kGreen},
    };
    // The label's object name goes into the failure message, as the loop alone would not tell
    // which statistic was wrong.
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.label->text, c.text) << c.label->gameObject().name;
        EXPECT_EQ(c.label->color, c.color) << c.label->gameObject().name;
    }
}

// Exercises the label helper directly, without a menu, in both of its forms: a ready value, and a
// stage value that must first be turned into a change.
TEST(MenuUpgrade, SetValueWritesTheSignAndColourOfEachValue)
{
    struct Case
    {
        int value;
        bool inverse;
        const char* text;
        Color color;
    };
    // The inverse flag swaps green and red but touches neither the sign in the text nor the white
    // of zero: 1 gives "+1" in both modes, green normally and red when inverse.
    const Case cases[] = {
        {1, false, "+1", kGreen},   {40, false, "+40", kGreen}, {0, false, "0", kWhite},
        {-1, false, "-1", kRed},    {1, true, "+1", kRed},      {0, true, "0", kWhite},
        {-12, true, "-12", kGreen},
    };
    // One label serves all the cases, so each call has to overwrite the text and colour left by
    // the one before.
    Text label;
    for (const Case& c : cases)
    {
        UIHelper::SetValue(label, c.value, c.inverse);
        EXPECT_EQ(label.text, c.text) << c.value << (c.inverse ? " inverse" : "");
        EXPECT_EQ(label.color, c.color) << c.value << (c.inverse ? " inverse" : "");
    }

    // The stage form converts first: a percentage of the current value, truncated.
    struct StageCase
    {
        int upgradeValue;
        float currentValue;
        GameHelper::UpgradesType type;
        const char* text;
    };
    // Percentages are cut towards zero: 10% of 255 is 25.5 and shows "+25", while -10% of 3 is
    // -0.3 and shows "0" without a minus sign. Under AddValue the current value plays no part, so
    // 10 on 255 stays "+10".
    const StageCase stageCases[] = {
        {10, 255.0f, GameHelper::UpgradesType::AddPercent, "+25"},
        {5, 100.0f, GameHelper::UpgradesType::AddPercent, "+5"},
        {-10, 3.0f, GameHelper::UpgradesType::AddPercent, "0"},
        {-10, 1100.0f, GameHelper::UpgradesType::AddPercent, "-110"},
        {10, 255.0f, GameHelper::UpgradesType::AddValue, "+10"},
        // A change beyond int shows its limit.
        {2147483647, 1100.0f, GameHelper::UpgradesType::AddPercent, "+2147483647"},
        {-2147483647 - 1, 1100.0f, GameHelper::UpgradesType::AddPercent, "-2147483648"},
        {10, 3e38f, GameHelper::UpgradesType::AddPercent, "+2147483647"},
    };
    for (const StageCase& c : stageCases)
    {
        UIHelper::SetValue(label, c.upgradeValue, c.currentValue, false, c.type);
        EXPECT_EQ(label.text, c.text) << c.upgradeValue << " on " << c.currentValue;
    }
}

// Each refused case fails exactly one requirement: 249 is one short of the price at a sufficient
// level, and 900 is ample money at level 2 where 3 is needed. That shows each half of the line is
// coloured on its own, and that either one is enough to disable the button.
TEST(MenuUpgrade, ThePriceLineMarksUnmetRequirementsInRedAndBuyingExactlyLeavesNoMoney)
{
    struct Case
    {
        int money, levelIndex;
        const char* price;
        bool enabled;
    };
    // Transmission stage 2 of car A: 250 money, level 3 (stage 1 already bought).
    const Case cases[] = {
        {250, 2,
         "Required level 3 <color=#00FF21FF>(current 3)</color>\n$250 <color=#00FF21FF>($250)</color>", true},
        {249, 2, "Required level 3 <color=#00FF21FF>(current 3)</color>\n$250 <color=red>($249)</color>",
         false},
        {900, 1, "Required level 3 <color=red>(current 2)</color>\n$250 <color=#00FF21FF>($900)</color>",
         false},
    };
    for (const Case& c : cases)
    {
        // A fresh scene per case keeps the purchase made in the first from carrying its stage or
        // money into the next.
        MenuScene scene;
        scene.store().SetInt(SaveKeys::kCurrentMoney, c.money);
        scene.store().SetInt(SaveKeys::kCurrentLevel, c.levelIndex);
        // Storing index 0 means stage 1 is owned, which makes stage 2 the one on offer.
        scene.store().SetInt(SaveKeys::CarStageKey("menuCarA", SaveKeys::kTransmissionStage), 0);
        scene.Open();
        scene.menu->OpenMenu("upgrade");
        ASSERT_TRUE(MenuScene::Press(Shop(scene).transmissionButton));
        EXPECT_EQ(Shop(scene).nameText->text, "Transmission - Stage 2 | 2");
        EXPECT_EQ(Shop(scene).priceAndLevelText->text, c.price) << c.money;
        EXPECT_EQ(Shop(scene).buyButton->interactable, c.enabled) << c.money;
        if (c.enabled)
        {
            ASSERT_TRUE(MenuScene::Press(Shop(scene).buyButton));
            // The default of -1 tells a stored zero from a missing key: spending everything must
            // still write the balance.
            EXPECT_EQ(scene.store().GetInt(SaveKeys::kCurrentMoney, -1), 0);
            continue;
        }
        // Forced past the disabled button (as a press meeting a button drawn for another state
        // would be), the purchase refuses by itself and announces nothing.
        const std::string key = SaveKeys::CarStageKey("menuCarA", SaveKeys::kTransmissionStage);
        // Remembered before the forced attempts, so a refusal that still changed the car would be
        // noticed even though the money stayed the same.
        const int speed = scene.Shown()->carInfo.MaxSpeed;
        scene.events.clear();
        scene.menu->BuyUpgrade();
        // AddValues is the second way into a purchase and is called here with the key and list
        // directly, so it too must check money and level for itself.
        scene.menu->AddValues(key, scene.menu->upgradeParameters.transmissionUpgrades);
        EXPECT_EQ(scene.store().GetInt(key), 0) << c.money;
        EXPECT_EQ(scene.store().GetInt(SaveKeys::kCurrentMoney), c.money);
        EXPECT_EQ(scene.menu->_currentMoney, c.money);
        EXPECT_EQ(scene.Shown()->carInfo.MaxSpeed, speed);
        EXPECT_TRUE(scene.events.empty());
        EXPECT_EQ(Shop(scene).priceAndLevelText->text, c.price) << "the shop is drawn again as it was";
    }
}

// The rows run in order on one scene, because the last two words are unknown and their expected
// result is whatever the row before them selected. "Turbo" with a capital counts as unknown, so
// the match is case-sensitive.
TEST(MenuUpgrade, TabsMarkTheOpenKindAndAnUnknownWordKeepsThePreviousKind)
{
    MenuScene scene;
    scene.store().SetInt(SaveKeys::kCurrentMoney, 1000);
    scene.Open();
    scene.menu->OpenMenu("upgrade");
    UpgradeMenu& shop = Shop(scene);
    struct Case
    {
        const char* word;
        int slot;
        const char* name;
    };
    const Case cases[] = {
        {"turbo", 1, "Turbo - Stage 1 | 1"},   {"transmission", 2, "Transmission - Stage 1 | 2"},
        {"nitro", 3, "Nitro - Stage 1 | 1"},   {"weight", 4, "No upgrades available"},
        {"engine", 0, "Engine - Stage 1 | 3"}, {"Turbo", 0, "Engine - Stage 1 | 3"},
        {"brakes", 0, "Engine - Stage 1 | 3"},
    };
    // The tabs are listed in slot order, so the index in the inner loop can be compared directly
    // with the slot number.
    Button* tabs[] = {shop.engineButton, shop.turboButton, shop.transmissionButton, shop.nitroButton,
                      shop.weightButton};
    for (const Case& c : cases)
    {
        scene.menu->ChooseUpgrade(c.word, true);
        EXPECT_EQ(scene.menu->_currentUpgradeSlot, c.slot) << c.word;
        EXPECT_EQ(shop.nameText->text, c.name) << c.word;
        // Slot 0 is ambiguous: it is expected both for "engine" and for the unknown words that
        // keep it. Only the word itself tells them apart. After a known word its tab alone is
        // disabled; after an unknown one all five are expected to be pressable, although the slot
        // is kept.
        const bool known = std::string(c.word) == "engine" || c.slot != 0;
        for (int t = 0; t < 5; ++t)
            EXPECT_EQ(tabs[t]->interactable, !(known && t == c.slot)) << c.word << " tab " << t;
    }
}

// An empty list needs its own state, distinct from a list bought to the end: a different name
// text, a hidden price line and no stored stage.
TEST(MenuUpgrade, AKindWithoutStagesCannotBeBought)
{
    MenuScene scene;
    scene.store().SetInt(SaveKeys::kCurrentMoney, 1000);
    scene.Open();
    scene.menu->OpenMenu("upgrade");
    ASSERT_TRUE(MenuScene::Press(Shop(scene).weightButton));
    UpgradeMenu& shop = Shop(scene);
    EXPECT_EQ(shop.nameText->text, "No upgrades available");
    EXPECT_FALSE(shop.priceAndLevelText->gameObject().ActiveSelf());
    EXPECT_FALSE(shop.buyButton->interactable);
    EXPECT_FALSE(AnyPreviewShown(scene));
    // A visit to the engine tab stores -1 for "none bought", but a kind that has nothing to buy
    // must leave the save untouched.
    EXPECT_FALSE(scene.store().HasKey(SaveKeys::CarStageKey("menuCarA", SaveKeys::kWeightStage)));
    scene.menu->BuyUpgrade();
    EXPECT_EQ(scene.store().GetInt(SaveKeys::kCurrentMoney), 1000);
}

// The stored index is 9 while only indices 0 to 2 exist. Loading the car applies the three real
// stages, and the shop treats the list as finished instead of looking up a tenth entry.
TEST(MenuUpgrade, AStoredStageBeyondAShortenedListCountsAsAllInstalledAndNeverReadsPastIt)
{
    MenuScene scene;
    const std::string key = SaveKeys::CarStageKey("menuCarA", SaveKeys::kEngineStage);
    scene.store().SetInt(key, 9);
    scene.store().SetInt(SaveKeys::kCurrentMoney, 1000);
    scene.Open();
    // The shown car has the three stages the list still has: 255 -> 280 -> 308 -> 338.
    EXPECT_EQ(scene.Shown()->carInfo.MaxSpeed, 338);

    scene.menu->OpenMenu("upgrade");
    UpgradeMenu& shop = Shop(scene);
    // The number is the stored index plus one, shown without being cut down to the length of the
    // list.
    EXPECT_EQ(shop.nameText->text, "Engine - Stage 10 | 3");
    EXPECT_EQ(shop.priceAndLevelText->text, "All stages are installed");
    EXPECT_FALSE(shop.buyButton->interactable);
    EXPECT_FALSE(AnyPreviewShown(scene));

    scene.events.clear();
    scene.menu->BuyUpgrade();
    scene.menu->AddValues(key, scene.menu->upgradeParameters.engineUpgrades);
    // The out-of-range index is tolerated, not corrected: neither entry point rewrites it, takes
    // money or applies a stage a second time.
    EXPECT_EQ(scene.store().GetInt(key), 9);
    EXPECT_EQ(scene.store().GetInt(SaveKeys::kCurrentMoney), 1000);
    EXPECT_EQ(scene.Shown()->carInfo.MaxSpeed, 338);
    EXPECT_TRUE(scene.events.empty());
}

// Subtracts far more than the car has, to show that the resulting statistics stop at 1 and do not
// become zero or negative.
TEST(MenuUpgrade, StagesThatDriveAStatisticBelowOneLeaveItAtOne)
{
    MenuScene scene;
    GameHelper::UpgradeParameter stage;
    // A free stage lets the purchase go through without any money in the save.
    stage.price = 0;
    stage.addNitroValue = -10;
    stage.addMassValue = -5000;
    scene.designer.upgrades.nitroUpgrades = {stage};
    scene.designer.upgradesType = GameHelper::UpgradesType::AddValue;
    scene.Open();
    // The kind is chosen before the shop is shown, and opening the shop must keep that choice,
    // since the checks below read the nitro stage.
    scene.menu->ChooseUpgrade("nitro", false);
    scene.menu->OpenMenu("upgrade");
    // The preview shows the full change of the stage; the lower limit applies only to the
    // statistic that results from it.
    EXPECT_EQ(Shop(scene).massAdditionalText->text, "-5000");
    EXPECT_EQ(Shop(scene).massAdditionalText->color, kGreen);
    ASSERT_TRUE(MenuScene::Press(Shop(scene).buyButton));
    EXPECT_EQ(scene.Shown()->carInfo.nitroTime, 1);
    EXPECT_EQ(scene.Shown()->carInfo.Mass, 1);
    EXPECT_EQ(Shop(scene).massText->text, "Mass: 1");
}

// An index of -1 selects no car. The marker text is written before the shop opens, so any drawing
// at all would replace it, and the forced purchase must also cope with having no car to improve.
TEST(MenuUpgrade, WithNoCarShownTheShopDrawsNothing)
{
    MenuScene scene;
    scene.store().SetInt(SaveKeys::kCurrentCarIndex, -1);
    scene.Open();
    Shop(scene).nameText->text = "untouched";
    scene.menu->OpenMenu("upgrade");
    EXPECT_EQ(Shop(scene).nameText->text, "untouched");
    scene.menu->BuyUpgrade();
    EXPECT_EQ(scene.store().GetInt(SaveKeys::kCurrentMoney), 0);
}

TEST(MenuUpgrade, TheShopOpenedInTheGaragesFirstFrameIsDrawnForTheCarBeforeTheFrameEnds)
{
    // A press of the first frame comes before the scene start that shows the chosen car.
    struct Case
    {
        int money;
        bool enabled;
    };
    for (const Case& c : {Case{0, false}, Case{100, true}})
    {
        MenuScene scene;
        scene.store().SetInt(SaveKeys::kCurrentMoney, c.money);
        // Create and Start are called separately here, so that the press can fall between them,
        // before any car is shown.
        scene.Create();
        ASSERT_TRUE(MenuScene::Press(scene.ui->menuUI.mainMenu.upgradeButton));
        scene.Start();
        UpgradeMenu& shop = Shop(scene);
        // The start of the scene must neither close the shop the player has just opened nor bring
        // the main panel back beside it.
        EXPECT_EQ(scene.VisiblePanels(), std::vector<std::string>{"upgrade"});
        EXPECT_EQ(shop.nameText->text, "Engine - Stage 1 | 3") << c.money;
        EXPECT_EQ(shop.maxSpeedText->text, "Max Speed: 255");
        EXPECT_EQ(shop.buyButton->interactable, c.enabled) << c.money;
        // Press reports whether the button accepted the click, so the disabled case expects false.
        // Stage 1 costs 100: the player with exactly that much spends it all, and the one with
        // nothing keeps nothing.
        EXPECT_EQ(MenuScene::Press(shop.buyButton), c.enabled);
        EXPECT_EQ(scene.store().GetInt(SaveKeys::kCurrentMoney), c.enabled ? 0 : c.money);
    }
}

TEST(MenuUpgrade, StoredStagesAndMoneyAtTheLimitsOfIntStayThere)
{
    // An edited stage at the top of int counts as every stage installed; its number does not wrap.
    {
        MenuScene scene;
        scene.store().SetInt(SaveKeys::kCurrentMoney, 1000);
        scene.store().SetInt(SaveKeys::CarStageKey("menuCarA", SaveKeys::kEngineStage), 2147483647);
        scene.Open();
        scene.menu->OpenMenu("upgrade");
        // Elsewhere the shown number is the stored index plus one, as with 9 shown as 10; at the
        // top of int the addition must stop at 2147483647.
        EXPECT_EQ(Shop(scene).nameText->text, "Engine - Stage 2147483647 | 3");
        EXPECT_EQ(Shop(scene).priceAndLevelText->text, "All stages are installed");
        scene.menu->BuyUpgrade();
        EXPECT_EQ(scene.store().GetInt(SaveKeys::kCurrentMoney), 1000);
    }
    // A negative price (the content check refuses it; the arithmetic must hold regardless) does not
    // carry the richest player past the top; a level index at the top still reads as a level.
    {
        MenuScene scene;
        scene.designer.levels.clear();   // nothing to repair the stored level against
        // The first two arguments are the price and the required level, as the price line below
        // shows.
        scene.designer.upgrades.engineUpgrades = {MenuScene::Stage(-5, 1, 10)};
        scene.store().SetInt(SaveKeys::kCurrentMoney, 2147483647);
        scene.store().SetInt(SaveKeys::kCurrentLevel, 2147483647);
        scene.Open();
        scene.menu->OpenMenu("upgrade");
        EXPECT_EQ(Shop(scene).priceAndLevelText->text,
                  "Required level 1 <color=#00FF21FF>(current 2147483647)</color>\n$-5 "
                  "<color=#00FF21FF>($2147483647)</color>");
        ASSERT_TRUE(MenuScene::Press(Shop(scene).buyButton));
        // Paying -5 would add 5 to a balance that is already the largest int, so the result has to
        // be held there and not wrap to a negative amount.
        EXPECT_EQ(scene.store().GetInt(SaveKeys::kCurrentMoney), 2147483647);
    }
}
