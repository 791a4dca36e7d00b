#pragma once
// The keyboard and the game controller acting on the game's on-screen controls.
//
// The buttons on the screen stay the way to play; keys are shortcuts onto them, so a key does
// exactly what the matching press would (and nothing when the control is not on screen):
//
//   Space or W (controller A)           holds the gas button down while held (pointer down/up)
//   Up or E (right shoulder)            clicks the shift-up button
//   Down or Q (left shoulder)           clicks the shift-down button
//   N (controller X)                    clicks the nitro button
//   Enter                               clicks the main button of the screen shown (MainButtons);
//                                       on the garage's reset question that is Cancel, on the
//                                       time slip Back
//   Escape (back key, controller Start) pauses and resumes a race, or leaves its time slip for the
//                                       results (the race controller reads it);
//                                       steps back a screen in the garage, or answers its reset
//                                       question with Cancel (the garage controller reads it);
//                                       on the advert question it clicks "No, thank you"
//
// A control counts as shown when the pointer at its centre would reach it: it is active, and no
// panel, dialog or advert lies over it. Keys act in the frame they go down, after the pointer.

#include "platform/Input.h"

#include <string>
#include <vector>

class World;
class Button;
class Component;
class GameObject;

namespace KeyControlsTable
{
// A shortcut that clicks a button, by its place in the scene's UIManager (as scripts name it).
struct Shortcut
{
    Key key;
    const char* button;
};
// The click shortcuts of a race.
const std::vector<Shortcut>& RaceShortcuts();
// Candidates for "the screen's main button", first shown one wins: the pause and results screens
// of a race, then the garage's reset question and screens, the main menu last (the others lie
// over it).
const std::vector<const char*>& MainButtons();
}   // namespace KeyControlsTable

// The button at a field path such as "inGameUI.gameUI.nextGearButton" (as scripts name widgets),
// or null.
Button* ButtonAt(const World& world, const std::string& path);
// Whether a pointer press at the centre of the widget would reach it: live, active, enabled and
// not covered by another widget that takes the pointer.
bool ReachableByPointer(World& world, const Component& widget);

class KeyControls
{
public:
    explicit KeyControls(World& world);
    KeyControls(const KeyControls&) = delete;
    KeyControls& operator=(const KeyControls&) = delete;

    // Adds Step to the world's frame-start hooks; call after InstallUISystem, so the pointer acts
    // first. The object must outlive the world's frames.
    void Install();
    void Step();

private:
    void Gas(bool held);
    World& world;
    GameObject* gasHeldOn = nullptr;   // the gas button's object while a key holds it down
};
