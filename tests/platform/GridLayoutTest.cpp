// The grid layout of the engine's UI: the children that take a cell, where each cell lies, and the
// kind made by name from content without a game registering it.
#include "platform/GridLayout.h"

#include "platform/Content.h"
#include "platform/UI.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class GridLayoutTest : public ::testing::Test
{
protected:
    TestWorld tw;

    // A rectangle placed by its top-left corner on the canvas.
    GameObject* Box(const std::string& name, GameObject* parent, glm::vec2 topLeft, glm::vec2 size)
    {
        GameObject* o = tw.world.CreateObject(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = topLeft;
        rt->sizeDelta = size;
        return o;
    }
    static void ExpectRect(const GameObject& o, const Rect& expected)
    {
        const Rect r = o.GetComponent<RectTransform>()->ScreenRect();
        EXPECT_FLOAT_EQ(r.x, expected.x) << o.name;
        EXPECT_FLOAT_EQ(r.y, expected.y) << o.name;
        EXPECT_FLOAT_EQ(r.width, expected.width) << o.name;
        EXPECT_FLOAT_EQ(r.height, expected.height) << o.name;
    }
};
}   // namespace

TEST_F(GridLayoutTest, VisibleChildrenFillRowsOfCellsFromThePaddedTopLeftCorner)
{
    GameObject* content = Box("Content", nullptr, {100, 50}, {400, 300});
    auto* grid = content->AddComponent<GridLayout>();
    grid->cellSize = {50, 40};
    grid->spacing = {10, 5};
    grid->padding = {8, 4};
    grid->columns = 3;
    std::vector<GameObject*> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(Box("Cell" + std::to_string(i), content, {0, 0}, {1, 1}));
    cells[1]->SetActive(false);                              // hidden: takes no cell
    tw.world.CreateObject("NoRect", content);                // not UI: takes no cell
    cells.push_back(Box("Late", content, {0, 0}, {1, 1}));   // added after the others
    tw.RunFrames(1);

    // Cell k of the visible children: column k % 3, row k / 3.
    const auto cell = [](int k)
    {
        return Rect{100.0f + 8.0f + float(k % 3) * 60.0f, 50.0f + 4.0f + float(k / 3) * 45.0f, 50.0f, 40.0f};
    };
    ExpectRect(*cells[0], cell(0));
    ExpectRect(*cells[2], cell(1));
    ExpectRect(*cells[3], cell(2));
    ExpectRect(*cells[4], cell(3));
    ExpectRect(*cells[5], cell(4));

    // Shown again, the hidden child takes its place in the order, and the rest move on by one.
    cells[1]->SetActive(true);
    tw.RunFrames(1);
    for (int k = 0; k < 6; ++k)
        ExpectRect(*cells[size_t(k)], cell(k));

    // Fewer than one column counts as one: a single column down the left.
    grid->columns = 0;
    tw.RunFrames(1);
    ExpectRect(*cells[2], Rect{108.0f, 54.0f + 2.0f * 45.0f, 50.0f, 40.0f});
}

TEST(GridLayoutKind, IsMadeByNameWithTheEngineKindsAlone)
{
    RegisterEngineKinds();
    std::unique_ptr<Component> made = MakeComponent("GridLayout");
    ASSERT_NE(dynamic_cast<GridLayout*>(made.get()), nullptr);
}
