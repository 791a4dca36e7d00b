/*
 * Makes component types known by name, the engine's kinds first and then the game's own, through
 * one templated call per class. LoadGameContent runs this before it reads the first template,
 * because an object in a content file can name a component only once its kind is registered. A new
 * component class that templates or scenes should be able to name needs its own line here.
 * FastMotionBlur goes through its own function instead of the template, since it brings a material
 * along with the kind.
 */
#include "app/GameKinds.h"

#include "car/CarController.h"
#include "car/NitroCamera.h"
#include "data/SpawnPoint.h"
#include "effects/AICustomPaint.h"
#include "effects/CarCustomization.h"
#include "effects/FastMotionBlur.h"
#include "effects/FlameFlicker.h"
#include "effects/IgnoreUiRaycastWhenInactive.h"
#include "effects/PoolManager.h"
#include "effects/Runner.h"
#include "effects/ShadowDistance.h"
#include "effects/UiCarCustomization.h"
#include "menu/MenuManager.h"
#include "platform/Content.h"
#include "race/GameManager.h"
#include "race/StartTree.h"
#include "services/InterstitialAdManager.h"
#include "services/PrivacyStatement.h"
#include "services/UserConsent.h"
#include "ui/DatosJuego.h"
#include "ui/DatosMenu.h"
#include "ui/UIManager.h"

void RegisterGameKinds()
{
    RegisterEngineKinds();
    RegisterComponentKind<CarController>();
    RegisterComponentKind<NitroCamera>();
    RegisterComponentKind<GameManager>();
    RegisterComponentKind<StartTree>();
    RegisterComponentKind<SpawnPoint>();
    RegisterComponentKind<UIManager>();
    RegisterComponentKind<InterstitialAdManager>();
    RegisterComponentKind<UserConsent>();
    RegisterComponentKind<PrivacyStatement>();
    RegisterComponentKind<MenuManager>();
    RegisterComponentKind<DatosJuego>();
    RegisterComponentKind<DatosMenu>();
    RegisterComponentKind<CarCustomization>();
    RegisterComponentKind<UiCarCustomization>();
    RegisterComponentKind<AICustomPaint>();
    RegisterComponentKind<IgnoreUiRaycastWhenInactive>();
    RegisterComponentKind<PoolManager>();
    RegisterComponentKind<Runner>();
    RegisterComponentKind<ShadowDistance>();
    RegisterComponentKind<FlameFlicker>();
    FastMotionBlur::Register();   // the kind and its material
}
