#include "race/StartTree.h"

#include "car/CarController.h"
#include "platform/Engine.h"
#include "platform/Format.h"
#include "platform/Render.h"
#include "race/GameManager.h"

namespace StartTreeRule
{
Lamps TreeLamps(const CountdownState& countdown)
{
    Lamps lamps;
    if (!countdown.carsPlaced)
        return lamps;
    if (countdown.signalGiven)
    {
        lamps.green = countdown.sinceSignal < kGreenSeconds;
        return lamps;
    }
    // The count the label shows ("05" .. "01"; "00" reads "GO!"): the last three light a pair each.
    const std::string shown = Format00(countdown.remaining);
    const int count = shown.size() == 2 ? (shown[0] - '0') * 10 + (shown[1] - '0') : kAmberRows + 1;
    if (count == 0)
    {
        lamps.green = true;   // the frame that shows "GO!" before the clock has taken its first step
        return lamps;
    }
    const int lit = kAmberRows + 1 - count;
    for (int row = 0; row < kAmberRows; ++row)
        lamps.amber[size_t(row)] = row < lit;
    return lamps;
}
}   // namespace StartTreeRule

void StartTree::Fields(FieldVisitor& v)
{
    v.Field("amberLamps", amberLamps);
    v.Field("greenLamps", greenLamps);
    v.Field("amberOn", amberOn);
    v.Field("amberOff", amberOff);
    v.Field("greenOn", greenOn);
    v.Field("greenOff", greenOff);
}

void StartTree::OnSceneStart()
{
    // The tower stands with the strip's static scenery, but its lamps change: they are drawn on
    // their own instead of being merged with the rest.
    for (MeshRenderer* lamp : amberLamps)
        if (IsLive(lamp))
            lamp->isStatic = false;
    if (IsLive(greenLamps))
        greenLamps->isStatic = false;
    Show({});
}

StartTreeRule::CountdownState StartTree::CountdownOf(const GameManager& race)
{
    StartTreeRule::CountdownState c;
    c.carsPlaced = IsLive(race.playerController) && IsLive(race.opponentController);
    c.remaining = static_cast<float>(race.startGameTimerValue) - race.currentTimerValue;
    c.signalGiven = race.goStep >= 0;
    c.sinceSignal = race.RaceClock();
    return c;
}

void StartTree::OnLateFrame()
{
    // After the race loop and its sequences: the lamps show the count this frame's label shows.
    if (!IsLive(race))
        race = TheWorld().FindObjectOfType<GameManager>();
    Show(race ? StartTreeRule::TreeLamps(CountdownOf(*race)) : StartTreeRule::Lamps{});
}

void StartTree::Show(const StartTreeRule::Lamps& lamps)
{
    shown = lamps;
    for (size_t row = 0; row < amberLamps.size(); ++row)
        if (IsLive(amberLamps[row]))
        {
            const bool lit = row < lamps.amber.size() && lamps.amber[row];
            if (Material* look = lit ? amberOn : amberOff)
                amberLamps[row]->material = look;
        }
    if (IsLive(greenLamps))
        if (Material* look = lamps.green ? greenOn : greenOff)
            greenLamps->material = look;
}
