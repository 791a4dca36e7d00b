/*
 * Builds UI objects in a test's world; ButtonAt goes through WidgetAt, so both follow the same
 * placement rule.
 */
#include "support/Widgets.h"

GameObject* WidgetAt(World& world, GameObject* parent, const std::string& name, glm::vec2 centre,
                     glm::vec2 size)
{
    GameObject* object = world.CreateObject(name, parent);
    auto* rect = object->AddComponent<RectTransform>();
    // With both anchors on one point the parent's size adds nothing, and sizeDelta is the widget's
    // full size.
    rect->anchorMin = rect->anchorMax = {0, 0};
    rect->anchoredPosition = centre;
    rect->sizeDelta = size;
    return object;
}

GameObject* StretchedWidget(World& world, GameObject* parent, const std::string& name)
{
    GameObject* object = world.CreateObject(name, parent);
    auto* rect = object->AddComponent<RectTransform>();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    // The anchors already span the parent; zero here means no margin is added or taken away.
    rect->sizeDelta = {0, 0};
    return object;
}

Button* ButtonAt(World& world, GameObject* parent, const std::string& name, glm::vec2 centre, glm::vec2 size)
{
    GameObject* object = WidgetAt(world, parent, name, centre, size);
    Image* image = object->AddComponent<Image>();
    Button* button = object->AddComponent<Button>();
    button->targetGraphic = image;
    return button;
}
