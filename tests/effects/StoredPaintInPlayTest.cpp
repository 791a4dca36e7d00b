// Body paint in the shipped garage and races: a colour chosen with the showroom's paint buttons
// is kept per car, and the next garage load and the race show it; a car never painted, and the
// rival, keep their own colours.
//
// A restart is played in one process: a new run makes every material anew with its designer's
// colour and reads the saved progress back, so the test puts the materials' colours back and
// keeps the store.
#include "app/Scenes.h"
#include "car/CarController.h"
#include "data/SaveKeys.h"
#include "effects/AICustomPaint.h"
#include "effects/CarCustomization.h"
#include "effects/PaintColors.h"
#include "menu/MenuManager.h"
#include "platform/Render.h"
#include "platform/UI.h"
#include "support/PackagedContent.h"
#include "support/TestWorld.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
class StoredPaintInPlay : public PackagedContent
{
protected:
    void SetUp() override
    {
        PackagedContent::SetUp();
        for (const GameHelper::Car& car : catalogue->carsList)
            designerColours[Body(*car.carController)] = Body(*car.carController)->color;
        ASSERT_EQ(designerColours.size(), catalogue->carsList.size()) << "each player car has its own paint";
        pointer = &tw.InstallUI();
        tw.world.SetBuildList(BuildList());
    }

    static Material* Body(const CarController& car)
    {
        const CarCustomization* paint = car.gameObject().GetComponent<CarCustomization>();
        return paint ? paint->materialBodyColor : nullptr;
    }
    const std::string& CarId(size_t index) const { return catalogue->carsList[index].carController->carId; }
    // As a new run finds them.
    void Restart()
    {
        for (auto& [material, colour] : designerColours)
            material->color = colour;
    }
    MenuManager* OpenGarage()
    {
        tw.world.LoadSceneNow(tw.world.BuildIndexOf(kMenuSceneName));
        tw.RunFrames(1);
        return tw.world.FindObjectOfType<MenuManager>();
    }
    bool Click(Button* button)
    {
        const bool reached = button != nullptr && pointer->Click(*button);
        tw.RunFrames(1);
        return reached;
    }
    Button* PaintButton(const MenuManager& garage, PaintColor paint)
    {
        const GameObject* panels = &garage.currentUIManager->gameObject();
        const GameObject* found =
            panels->FindDescendant(std::string("Showroom/Paint/") + PaintColorName(paint) + " Paint");
        return found ? found->GetComponent<Button>() : nullptr;
    }
    // The race scene's cars once they stand on the line.
    const CarController* RaceCar(bool rival)
    {
        for (int frame = 0; frame < 6 * 60; ++frame)
        {
            for (const CarController* car : tw.world.FindObjectsOfType<CarController>())
                if (car->ai == rival)
                    return car;
            tw.RunFrames(1);
        }
        return nullptr;
    }

    TestWorld tw;
    UISystem* pointer = nullptr;
    std::map<Material*, Color> designerColours;
};

void ExpectColour(const Color& actual, const Color& expected, const std::string& what)
{
    EXPECT_FLOAT_EQ(actual.r, expected.r) << what;
    EXPECT_FLOAT_EQ(actual.g, expected.g) << what;
    EXPECT_FLOAT_EQ(actual.b, expected.b) << what;
    EXPECT_FLOAT_EQ(actual.a, expected.a) << what;
}
}   // namespace

TEST_F(StoredPaintInPlay, EachCarKeepsItsColourThroughARestartIntoTheGarageAndTheRace)
{
    const Color yellow = PaintColorValue(PaintColor::Yellow);
    const Color cyan = PaintColorValue(PaintColor::Cyan);
    ASSERT_GE(catalogue->carsList.size(), 3u);
    Material* first = Body(*catalogue->carsList[0].carController);
    Material* second = Body(*catalogue->carsList[1].carController);
    Material* third = Body(*catalogue->carsList[2].carController);

    // In the showroom: the first car yellow, the second cyan, the third left alone.
    MenuManager* garage = OpenGarage();
    ASSERT_NE(garage, nullptr);
    SelectCarMenu& showroom = garage->currentUIManager->menuUI.selectCarMenu;
    ASSERT_TRUE(Click(garage->currentUIManager->menuUI.mainMenu.selectCarButton));
    ASSERT_EQ(garage->_currentCarInMenuIndex, 0);
    ASSERT_TRUE(Click(PaintButton(*garage, PaintColor::Yellow)));
    EXPECT_EQ(tw.store.GetString(CarId(0) + "paintColor"), "Yellow");
    ExpectColour(first->color, yellow, "the first car, painted");
    ASSERT_TRUE(Click(showroom.nextCar));
    ExpectColour(second->color, designerColours[second], "the second car before its paint");
    ASSERT_TRUE(Click(PaintButton(*garage, PaintColor::Cyan)));
    EXPECT_EQ(tw.store.GetString(SaveKeys::CarPaintKey(CarId(1))), "Cyan");
    EXPECT_EQ(tw.store.GetString(SaveKeys::CarPaintKey(CarId(0))), "Yellow") << "the first car keeps its own";
    ExpectColour(first->color, yellow, "the first car, after the second was painted");
    EXPECT_FALSE(tw.store.HasKey(SaveKeys::CarPaintKey(CarId(2))));

    // A restart: the garage shows the chosen (first) car yellow, the second cyan, the third as
    // its designer made it.
    Restart();
    garage = OpenGarage();
    ASSERT_EQ(garage->_currentCarInMenuIndex, 0);
    ExpectColour(first->color, yellow, "the first car in the next garage");
    garage->OpenMenu("cars");
    garage->ChangeCar("+");
    ExpectColour(second->color, cyan, "the second car in the next garage");
    garage->ChangeCar("+");
    ExpectColour(third->color, designerColours[third], "the car never painted");

    // A race after a restart: the player's car wears its colour; the rival's body is another
    // material, in its own random colour.
    for (size_t chosen : {0u, 1u})
    {
        SCOPED_TRACE("racing car " + std::to_string(chosen));
        Restart();
        tw.store.SetInt(SaveKeys::kCurrentCarIndex, int(chosen));
        tw.world.LoadSceneNow(1);
        const CarController* player = RaceCar(false);
        const CarController* rival = RaceCar(true);
        ASSERT_NE(player, nullptr);
        ASSERT_NE(rival, nullptr);
        ExpectColour(Body(*player)->color, chosen == 0 ? yellow : cyan, "the player's car in the race");
        const AICustomPaint* rivalPaint = rival->gameObject().GetComponent<AICustomPaint>();
        ASSERT_NE(rivalPaint, nullptr);
        EXPECT_NE(rivalPaint->materialBodyColor, Body(*player));
        EXPECT_EQ(designerColours.count(rivalPaint->materialBodyColor), 0u)
            << "the rival paints no player car";
    }
}
