#pragma once
// Input state for one frame: the primary pointer (left mouse button or first touch) and keys.
// Backends (SDL, the script driver) write it before the frame; game code and widgets read it.

#include <glm/glm.hpp>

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

class Input
{
public:
    // Pointer position in reference UI pixels (1280 x 720, origin top-left).
    glm::vec2 pointerPosition{0.0f};
    bool pointerHeld = false;
    bool pointerPressedThisFrame = false;
    bool pointerReleasedThisFrame = false;

    bool KeyHeld(Key k) const { return held[int(k)]; }
    bool KeyDown(Key k) const { return down[int(k)]; }   // went down this frame

    // Writers.
    void SetPointer(const glm::vec2& position, bool isHeld);
    void SetKey(Key k, bool isHeld);
    // Clears the this-frame edges; the engine calls it at the end of every frame.
    void EndFrame();

private:
    bool held[int(Key::Count)] = {};
    bool down[int(Key::Count)] = {};
};

Input* TheInput();   // the world's input, or null
