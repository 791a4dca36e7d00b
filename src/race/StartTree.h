#pragma once
// The light tower beside the lane. It follows the race's countdown: dark while the race waits for
// an opponent and through the first counts, one pair of amber lamps more at each of the last three
// counts ("03", "02", "01"), the green pair alone at "GO!" and through the launch, then dark again.
//
// The rule is TreeLamps, a pure function of the countdown as the race controller keeps it; the
// component only finds the race and swaps its lamps' materials.

#include "platform/Object.h"

#include <array>
#include <vector>

class GameManager;
class Material;
class MeshRenderer;

namespace StartTreeRule
{
inline constexpr int kAmberRows = 3;
// The green stays lit this long after the start signal, then the tower goes dark.
inline constexpr double kGreenSeconds = 2.0;

// The countdown as the tower reads it.
struct CountdownState
{
    bool carsPlaced = false;    // false while "Finding an opponent..."
    float remaining = 0.0f;     // countdown seconds left (negative after zero)
    bool signalGiven = false;   // "GO!" has been shown: the race clock runs
    double sinceSignal = 0.0;   // race clock, seconds since "GO!"
};

struct Lamps
{
    std::array<bool, kAmberRows> amber{};   // top row first
    bool green = false;
    bool operator==(const Lamps&) const = default;
};

Lamps TreeLamps(const CountdownState& countdown);
}   // namespace StartTreeRule

class StartTree : public ComponentOf<StartTree>
{
public:
    static constexpr const char* kKindName = "StartTree";

    // Designer fields: the lamp rows, top first, and the looks of a lamp lit and unlit.
    std::vector<MeshRenderer*> amberLamps;
    MeshRenderer* greenLamps = nullptr;
    Material* amberOn = nullptr;
    Material* amberOff = nullptr;
    Material* greenOn = nullptr;
    Material* greenOff = nullptr;

    void Fields(FieldVisitor& v) override;
    void OnSceneStart() override;
    void OnLateFrame() override;

    // The tower's countdown as the race controller stands now.
    static StartTreeRule::CountdownState CountdownOf(const GameManager& race);
    StartTreeRule::Lamps Shown() const { return shown; }

private:
    void Show(const StartTreeRule::Lamps& lamps);
    StartTreeRule::Lamps shown;
    const GameManager* race = nullptr;
};
