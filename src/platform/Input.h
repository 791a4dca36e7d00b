#pragma once
// Input state for one frame: the primary pointer (left mouse button or first touch), the other
// fingers on a touch screen, and keys. Backends (SDL, the script driver) write it before the
// frame; game code and widgets read it.

#include <glm/glm.hpp>

#include <vector>

enum class Key
{
    Escape,   // also the platform's back key
    Space,
    W,
    Up,
    Down,
    E,
    Q,
    N,
    Enter,
    F11,
    F3,
    Count
};

// A finger on the screen besides the primary pointer's: each is a pointer of its own, so one thumb
// holds a button while another presses the others.
struct TouchPointer
{
    long long id = 0;           // the touch's own, as the backend numbers fingers
    glm::vec2 position{0.0f};   // reference UI pixels
    bool held = false;
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
};

class Input
{
public:
    // Pointer position in reference UI pixels (1280 x 720, origin top-left).
    glm::vec2 pointerPosition{0.0f};
    bool pointerHeld = false;
    bool pointerPressedThisFrame = false;
    bool pointerReleasedThisFrame = false;

    // The fingers besides the primary pointer's that touch now or were lifted this frame.
    std::vector<TouchPointer> otherTouches;

    bool KeyHeld(Key k) const { return held[int(k)]; }
    bool KeyDown(Key k) const { return down[int(k)]; }   // went down this frame

    // Writers.
    void SetPointer(const glm::vec2& position, bool isHeld);
    // A finger other than the primary pointer's touches at `position`, or (isHeld false) lifts.
    void SetOtherTouch(long long id, const glm::vec2& position, bool isHeld);
    // Lifts every other finger (an advert came up, the window lost its focus).
    void ReleaseOtherTouches();
    void SetKey(Key k, bool isHeld);
    // Clears the this-frame edges and forgets lifted fingers; the engine calls it at the end of
    // every frame.
    void EndFrame();

private:
    bool held[int(Key::Count)] = {};
    bool down[int(Key::Count)] = {};
};

Input* TheInput();   // the world's input, or null
