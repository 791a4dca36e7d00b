#pragma once
// Makes a flame lick: every frame of running game time its object is stretched to a new length
// between `shortest` and `longest` of its modelled one, from the flame's near end (the end at the
// pipe stays put). The lengths come from a stream of its own, seeded from the names of the object
// and its owners, so a seeded run draws the same flames and the game's own random draws, which
// decide the race, are left alone.

#include "platform/Object.h"
#include "platform/Random.h"

class FlameFlicker : public ComponentOf<FlameFlicker>
{
public:
    static constexpr const char* kKindName = "FlameFlicker";

    float shortest = 0.8f;   // share of the modelled length
    float longest = 1.15f;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnFrame() override;

    // Where the flame's near end sits on the object's own Z axis, found from its mesh.
    float NearEnd() const { return nearEnd; }

private:
    Random random;
    float nearEnd = 0.0f;
    float restZ = 0.0f;   // the object's own place along Z when the flame is at full length
};
