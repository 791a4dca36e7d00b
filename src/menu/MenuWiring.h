#pragma once
// The menu's part of UIHelper: binding the menu controls to the menu controller's operations. It
// sits with the menu, as ui/ (where the rest of UIHelper is) comes before menu/.

#include "ui/UIHelper.h"

class MenuManager;
class UIManager;

namespace UIHelper
{
// Binds every control of the six menu panels to the menu controller and records the normal
// look of each graphics-quality button. Called once per menu scene, when the controller is created.
void AddListeners(UIManager& currentUIManager, MenuManager& menuManager);
}   // namespace UIHelper
