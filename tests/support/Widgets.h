#pragma once
// UI widgets made in code for tests, placed as a designer places them: by their centre measured
// from the parent's top-left corner (the canvas's for a root), in reference units, or stretched
// over the whole parent.

#include "platform/Engine.h"
#include "platform/UI.h"

#include <glm/glm.hpp>

#include <string>

// An object with a RectTransform of `size` centred at `centre`; parent null for a root.
GameObject* WidgetAt(World& world, GameObject* parent, const std::string& name, glm::vec2 centre,
                     glm::vec2 size);
// An object with a RectTransform that covers its parent (the canvas for a root).
GameObject* StretchedWidget(World& world, GameObject* parent, const std::string& name);
// A Button drawn by an Image of its own, placed as WidgetAt places it.
Button* ButtonAt(World& world, GameObject* parent, const std::string& name, glm::vec2 centre, glm::vec2 size);
