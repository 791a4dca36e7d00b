#pragma once
// A piece of UI that lives in the 3D scene instead of on the screen: a name tag over a car, a
// picture on a sign.
//
// Put a WorldSpaceCanvas on a scene object and give it UI children (RectTransform with Text,
// RawImage or Image). Those widgets are laid out as usual, in UI pixels, but in a canvas of the
// object's own whose origin is the object's position: without a RectTransform on the canvas
// object its children's anchors all meet at that point; with one, its sizeDelta and pivot give the
// canvas a size around that point (its anchors are ignored). pixelsPerUnit UI pixels make one
// world unit (times the object's scale), x to the right and y upwards on the canvas' face.
//
// The renderer draws them in the scene after the meshes: depth-tested against the meshes (a car in
// front hides a label behind it) but not writing depth, blended, text rasterised at about the size
// it appears. With faceCamera the canvas turns to lie flat towards the camera (a billboard: level
// text at any view angle); without it the canvas keeps the object's rotation and is seen from both
// sides. The on-screen UI neither draws nor hit-tests anything below a WorldSpaceCanvas: such
// widgets take no pointer events. Headless runs lay them out the same and draw nothing.

#include "platform/Object.h"

class WorldSpaceCanvas : public ComponentOf<WorldSpaceCanvas>
{
public:
    static constexpr const char* kKindName = "WorldSpaceCanvas";
    float pixelsPerUnit = 100.0f;
    bool faceCamera = true;
    void Fields(FieldVisitor& v) override;
};

// Whether the object or one of its ancestors carries an enabled WorldSpaceCanvas: its widgets then
// belong to the scene, not to the screen.
bool InWorldSpaceCanvas(const GameObject& object);
// The canvas object's own WorldSpaceCanvas when it is enabled, else null.
const WorldSpaceCanvas* WorldCanvasOn(const GameObject& object);
