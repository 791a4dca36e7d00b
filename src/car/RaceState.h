#pragma once
// What the cars see of the race: the part of the race controller's record that both car
// components read every physics step (the flags, the race camera, the panels, the hooks) and
// the one count the player's car writes. GameManager is one; a car holds it as its
// gameManager, so this folder needs nothing of race/.

#include "data/GameHelper.h"
#include "platform/Sequence.h"

class Camera;
class UIManager;

struct RaceState
{
    Camera* mainCamera = nullptr;            // the opponent's floating labels face it
    UIManager* currentUIManager = nullptr;   // the race display: gauges, gear text, pop-up
    int perfectShifts = 0;                   // the player's perfect up-shifts this race
    bool gameStarted = false;
    bool pause = false;
    bool pressGas = false;
    bool playerPerfectStart = false;
    bool opponentPerfectStart = false;
    bool playerGoodStart = false;
    // The world's physics step count at the start signal (the countdown's "GO!"), from which the
    // cars time their runs; -1 before it.
    long goStep = -1;
    GameEvent gearUpEvent;
    GameEvent gearDownEvent;
    GameEvent startUsingNitroEvent;
    GameEvent endUsingNitroEvent;
    GameEvent perfectShiftEvent;

    // Hides the race display's pop-up label 2 s of game time after it starts; the caller starts it
    // on itself (the race controller for its start messages, a car for "Perfect Shift").
    Sequence DisableGamePopup();
    // Seconds of race time since the start signal, at the end of the last physics step (0 before it).
    double RaceClock() const;
};
