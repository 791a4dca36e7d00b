#include "app/GameKinds.h"

#include "car/CarController.h"
#include "data/SpawnPoint.h"
#include "platform/Content.h"
#include "race/GameManager.h"
#include "services/InterstitialAdManager.h"
#include "services/UserConsent.h"
#include "ui/UIManager.h"

void RegisterGameKinds()
{
    RegisterEngineKinds();
    RegisterComponentKind<CarController>();
    RegisterComponentKind<GameManager>();
    RegisterComponentKind<SpawnPoint>();
    RegisterComponentKind<UIManager>();
    RegisterComponentKind<InterstitialAdManager>();
    RegisterComponentKind<UserConsent>();
}
