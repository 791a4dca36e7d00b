#include "car/RaceState.h"

#include "platform/Engine.h"
#include "platform/UI.h"
#include "ui/UIHelper.h"
#include "ui/UIManager.h"

// The timer does not care which message is up by then: it hides whatever the label shows.
Sequence RaceState::DisableGamePopup()
{
    co_await WaitSeconds{2.0f};
    if (IsLive(currentUIManager))
        UIHelper::Hide(currentUIManager->inGameUI.gameUI.gamePopUp);
}

double RaceState::RaceClock() const
{
    if (goStep < 0)
        return 0.0;
    const TimeState& time = Time();
    return double(time.physicsStepCount - goStep) * double(time.fixedDeltaTime);
}
