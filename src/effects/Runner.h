#pragma once
// The runner of the scrolling strip: moves its own object along world +z at a speed the player
// raises by holding the primary pointer (a finger, or the left mouse button), widens the main
// camera's view while speeding up, drives its engine sound, and lays tiles from the pool ahead of
// itself so that the strip never ends.
//
// Tiles are laid 50 units apart along z, at x = 0, y = 0, unrotated, until the next one would be
// at least 100 units ahead of the runner (at most one per frame), never two in a row from the same
// template. The pool (PoolManager::Instance) must exist before the runner's scene start.
//
// Fewer than two different templates cannot satisfy "never two in a row": with one, every tile
// comes from it; with none, no tile is laid. Either way the runner says so once in the log instead
// of searching for a different template for ever.

#include "platform/Object.h"

#include <vector>

class AudioSource;
class Camera;

class Runner : public ComponentOf<Runner>
{
public:
    static constexpr const char* kKindName = "Runner";

    // Designer fields.
    float speed = 0.0f;           // world units per frame, kept in [0, 1]
    float acceleration = 0.0f;    // change of speed per second, as last applied
    Camera* cam = nullptr;        // taken at scene start: the camera tagged "MainCamera"
    AudioSource* aud = nullptr;   // taken at scene start: the audio source on this object
    std::vector<GameObject*> Tiles;
    float zPos = 0.0f;   // world z of the next tile
    int starTiles = 2;   // tiles laid at scene start
    int prevRand = 0;    // key of the template of the last tile laid
    int num = 0;         // key of the template of the next tile

    void Fields(FieldVisitor& v) override;
    void OnSceneStart() override;
    void OnFrame() override;

private:
    void LayOneTile();
    // Picks num for the next tile; false when there is no template to pick.
    bool PickTemplate();

    bool fewTemplatesLogged = false;
    bool noPoolLogged = false;
};
