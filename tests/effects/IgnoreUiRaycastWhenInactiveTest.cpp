/*
 * Checks a filter that lets a UI element be hit only while its object and all its ancestors are
 * active. One test asks the filter directly, with one object switched off at a time; the other
 * sends presses through the UI system and counts the clicks on two overlapping buttons. Both use
 * the scene built in SetUp, where the front button sits in a panel in a canvas and the back button
 * stands outside that chain.
 */
#include "effects/IgnoreUiRaycastWhenInactive.h"

#include "platform/UI.h"
#include "support/TestWorld.h"
#include "support/Widgets.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A full-screen back button and, above it, a front button in a panel inside a canvas; the front
// button carries the filter.
class IgnoreUiRaycastWhenInactiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui = &tw.InstallUI();
        ui->Reset();
        GameObject* back = StretchedWidget(tw.world, nullptr, "Back");
        back->AddComponent<Image>();
        back->AddComponent<Button>()->onClick.AddListener([this] { ++backClicks; });

        canvas = StretchedWidget(tw.world, nullptr, "Canvas");
        panel = tw.world.CreateObject("Panel", canvas);
        // Panel and front button must both cover (640, 360), the point the touch test presses.
        panel->AddComponent<RectTransform>()->sizeDelta = {400, 200};
        front = tw.world.CreateObject("Front", panel);
        front->AddComponent<RectTransform>()->sizeDelta = {200, 80};
        front->AddComponent<Image>();
        front->AddComponent<Button>()->onClick.AddListener([this] { ++frontClicks; });
        filter = front->AddComponent<IgnoreUiRaycastWhenInactive>();
    }

    TestWorld tw;
    UISystem* ui = nullptr;
    GameObject* canvas = nullptr;
    GameObject* panel = nullptr;
    GameObject* front = nullptr;
    IgnoreUiRaycastWhenInactive* filter = nullptr;
    int backClicks = 0;
    int frontClicks = 0;
};
}   // namespace

TEST_F(IgnoreUiRaycastWhenInactiveTest, AcceptsHitsExactlyWhileActiveInHierarchyWhereverThePointerIs)
{
    struct Case
    {
        const char* name;
        GameObject* deactivated;
        bool accepts;
    };
    // The cases climb the chain from the button to the canvas. Each object is switched on again at
    // the end of its case, so the next one tests a single inactive object.
    for (const Case c : {Case{"all active", nullptr, true}, Case{"its own object off", front, false},
                         Case{"its parent off", panel, false}, Case{"an ancestor off", canvas, false}})
    {
        SCOPED_TRACE(c.name);
        if (c.deactivated)
            c.deactivated->SetActive(false);
        // The middle of the screen, its corner and a point far outside it must all give the same
        // answer.
        for (const glm::vec2 point : {glm::vec2(640, 360), glm::vec2(0, 0), glm::vec2(-50, 9000)})
            EXPECT_EQ(filter->IsHitValid(point), c.accepts) << point.x << ", " << point.y;
        if (c.deactivated)
            c.deactivated->SetActive(true);
    }
}

TEST_F(IgnoreUiRaycastWhenInactiveTest, TheElementStopsTakingTouchesOnceAnAncestorIsDeactivated)
{
    const glm::vec2 centre(640, 360);
    EXPECT_EQ(ui->HitTest(tw.world, centre), front->GetComponent<Image>())
        << "the filter lets an active element be hit";
    ui->PointerDownAt(tw.world, centre);
    ui->PointerUpAt(tw.world, centre);
    EXPECT_EQ(frontClicks, 1);

    // The same press now goes to the back button. Its count ending at exactly 1 also shows that
    // the first press, taken by the front button, did not reach it as well.
    panel->SetActive(false);
    ui->PointerDownAt(tw.world, centre);
    ui->PointerUpAt(tw.world, centre);
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 1) << "the touch reaches what lies below";
}
