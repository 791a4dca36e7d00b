#include "platform/Input.h"

void Input::SetPointer(const glm::vec2& position, bool isHeld)
{
    pointerPosition = position;
    if (isHeld && !pointerHeld)
        pointerPressedThisFrame = true;
    if (!isHeld && pointerHeld)
        pointerReleasedThisFrame = true;
    pointerHeld = isHeld;
}

void Input::SetKey(Key k, bool isHeld)
{
    if (isHeld && !held[int(k)])
        down[int(k)] = true;
    held[int(k)] = isHeld;
}

void Input::EndFrame()
{
    pointerPressedThisFrame = false;
    pointerReleasedThisFrame = false;
    for (bool& d : down)
        d = false;
}
