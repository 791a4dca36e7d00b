/*
 * Finds the enabled canvas on an object or its ancestors, and hands the component's fields to a
 * visitor.
 */
#include "platform/WorldSpaceCanvas.h"

void WorldSpaceCanvas::Fields(FieldVisitor& v)
{
    v.Field("pixelsPerUnit", pixelsPerUnit, {1, 10000});
    v.Field("faceCamera", faceCamera);
}

const WorldSpaceCanvas* WorldCanvasOn(const GameObject& object)
{
    const WorldSpaceCanvas* canvas = object.GetComponent<WorldSpaceCanvas>();
    return canvas && canvas->enabled ? canvas : nullptr;
}

bool InWorldSpaceCanvas(const GameObject& object)
{
    // A disabled canvas does not stop the climb: an enabled one higher up still counts.
    for (const GameObject* o = &object; o; o = o->Parent())
        if (WorldCanvasOn(*o))
            return true;
    return false;
}
