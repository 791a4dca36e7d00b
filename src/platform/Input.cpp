/*
 * Turns held or not-held reports into the state of one frame: each setter compares the new report
 * with the stored held flag, so only a change raises an edge and a repeated report raises none.
 * Edges stay until EndFrame, so a tap that starts and ends between two EndFrame calls still shows
 * its press.
 */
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

void Input::SetOtherTouch(long long id, const glm::vec2& position, bool isHeld)
{
    // A lifted entry takes no second lift, but a new touch with its id revives it, so both edges
    // can stand in one frame.
    for (TouchPointer& touch : otherTouches)
        if (touch.id == id && (touch.held || isHeld))
        {
            touch.position = position;
            if (isHeld && !touch.held)
                touch.pressedThisFrame = true;
            if (!isHeld && touch.held)
                touch.releasedThisFrame = true;
            touch.held = isHeld;
            return;
        }
    if (isHeld)
        otherTouches.push_back(TouchPointer{id, position, true, true, false});
}

void Input::ReleaseOtherTouches()
{
    for (TouchPointer& touch : otherTouches)
        if (touch.held)
        {
            touch.held = false;
            touch.releasedThisFrame = true;
        }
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
    std::erase_if(otherTouches, [](const TouchPointer& touch) { return !touch.held; });
    for (TouchPointer& touch : otherTouches)
        touch.pressedThisFrame = touch.releasedThisFrame = false;
    for (bool& d : down)
        d = false;
}
