// Pausing and resuming the race, and the two ways out of it: a new race or the menu. Both ways
// out count towards the interstitial advert shown on every third of them.

#include "race/GameManager.h"

#include "car/CarController.h"
#include "data/SaveKeys.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Store.h"
#include "platform/UI.h"
#include "services/InterstitialAdManager.h"
#include "ui/UIHelper.h"
#include "ui/UIManager.h"

#include <string>

using UIHelper::Hide;

namespace
{
// Game time and sound stop together and start together.
void SetGameRunning(bool running)
{
    TheWorld().time.timeScale = running ? 1.0f : 0.0f;
    SetAudioPaused(!running);
}

bool Showing(const GameObject* panelRoot)
{
    return IsLive(panelRoot) && panelRoot->ActiveInHierarchy();
}

// Whether resuming goes back to the race display: not before the wait is over, whose panel the
// pause leaves showing beneath it, and not after the player's finish, which put the results in
// its place (even when the finish came in the very frame of the pause).
bool RaceDisplayIsTheScreen(const InGameUI& ui, bool playerFinished)
{
    return !playerFinished && !Showing(ui.preGameTimer.mainObject) && !Showing(ui.gameOver.mainObject);
}
}   // namespace

void GameManager::Pause()
{
    NoteInput(pause ? RaceInput::Resume : RaceInput::Pause);
    InGameUI& ui = currentUIManager->inGameUI;
    if (pause)
    {
        // Back to the screen the pause covered.
        if (RaceDisplayIsTheScreen(ui, hasPlayerFinished))
        {
            ui.gameUI.ActivateAll();
            // The countdown label and the gas button belong to the countdown only.
            if (gameStarted)
            {
                Hide(ui.gameUI.countdownText);
                Hide(ui.gameUI.gasButton);
            }
        }
        // A pop-up shown before the pause is not shown again.
        Hide(ui.gameUI.gamePopUp);
        ui.pauseMenu.DisableAll();
        pause = false;
        SetGameRunning(true);
    }
    else
    {
        ui.gameUI.DisableAll();
        ui.pauseMenu.ActivateAll();
        pause = true;
        SetGameRunning(false);
    }
}

void GameManager::Restart()
{
    NoteInput(RaceInput::Restart);
    SetGameRunning(true);
    // The race scenes are build indices 1 to 3, whatever the menu lists.
    TheWorld().LoadScene(TheRandom().Range(1, 4));
    InterstitialCadence();
}

void GameManager::Exit()
{
    NoteInput(RaceInput::Exit);
    StopAllSequences();
    SetGameRunning(true);
    TheWorld().LoadScene("Menu");
    InterstitialCadence();
}

void GameManager::InterstitialCadence()
{
    Store& store = TheStore();
    const int v = store.GetInt(SaveKeys::kContadorIntersticial, 0);
    if (v == 2)
    {
        store.SetInt(SaveKeys::kContadorIntersticial, 0);
        Log(std::to_string(v));
        if (IsLive(InterstitialAdManager::include))
            InterstitialAdManager::include->showIntersticialAd();
    }
    else if (v >= 5)
    {
        store.SetInt(SaveKeys::kContadorIntersticial, 0);
    }
    else
    {
        Log(std::to_string(v));
        store.SetInt(SaveKeys::kContadorIntersticial, v + 1);
    }
}
