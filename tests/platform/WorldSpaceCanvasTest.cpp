// World-space canvases without a window: content makes them by name with their fields, and the
// pointer never reaches a widget below one (it is drawn in the 3D scene, not on the screen).
#include "platform/WorldSpaceCanvas.h"
#include "platform/Content.h"
#include "platform/UI.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

TEST(WorldSpaceCanvasContent, IsMadeByNameWithItsFields)
{
    TestWorld tw;
    ContentErrors errors;
    const char* text = R"({"objects": [
        {"name": "Car", "children": [
            {"name": "Labels", "components": [{"kind": "WorldSpaceCanvas", "pixelsPerUnit": 250, "faceCamera": false}]},
            {"name": "Plain", "components": [{"kind": "WorldSpaceCanvas"}]}]}]})";
    ASSERT_TRUE(LoadSceneText(text, "labels.json", tw.world, errors)) << FormatContentErrors(errors);
    GameObject* car = tw.world.Objects().front();
    const auto* labels = car->FindDescendant("Labels")->GetComponent<WorldSpaceCanvas>();
    const auto* plain = car->FindDescendant("Plain")->GetComponent<WorldSpaceCanvas>();
    ASSERT_TRUE(labels && plain);
    EXPECT_FLOAT_EQ(labels->pixelsPerUnit, 250.0f);
    EXPECT_FALSE(labels->faceCamera);
    EXPECT_FLOAT_EQ(plain->pixelsPerUnit, 100.0f);
    EXPECT_TRUE(plain->faceCamera);
}

TEST(WorldSpaceCanvasPointer, WidgetsBelowAnEnabledCanvasTakeNoHits)
{
    TestWorld tw;
    UISystem& ui = tw.InstallUI();
    // A canvas object under a screen panel, as a car's labels could sit under anything.
    GameObject* panel = tw.world.CreateObject("Panel");
    auto* panelRect = panel->AddComponent<RectTransform>();
    panelRect->anchorMin = {0, 0};
    panelRect->anchorMax = {1, 1};
    panelRect->sizeDelta = {0, 0};
    GameObject* labels = tw.world.CreateObject("Labels", panel);
    auto* canvas = labels->AddComponent<WorldSpaceCanvas>();
    GameObject* tag = tw.world.CreateObject("Tag", labels);
    auto* rt = tag->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->anchoredPosition = {100, 100};
    rt->sizeDelta = {200, 100};
    tag->AddComponent<Image>();
    int clicks = 0;
    tag->AddComponent<Button>()->onClick.AddPersistentListener([&] { ++clicks; });

    EXPECT_EQ(ui.HitTest(tw.world, {100, 100}), nullptr);
    EXPECT_TRUE(InWorldSpaceCanvas(*tag));
    tw.input.SetPointer({100, 100}, true);
    tw.RunFrames(1);
    tw.input.SetPointer({100, 100}, false);
    tw.RunFrames(1);
    EXPECT_EQ(clicks, 0);

    // Switched off, the canvas is no more: its widgets are screen UI again.
    canvas->enabled = false;
    EXPECT_FALSE(InWorldSpaceCanvas(*tag));
    ASSERT_NE(ui.HitTest(tw.world, {100, 100}), nullptr);
    EXPECT_EQ(&ui.HitTest(tw.world, {100, 100})->gameObject(), tag);
}
