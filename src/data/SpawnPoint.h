#pragma once
// Marks where a car starts a race: its position, rotation and forward axis place the car, orient
// the strip and set the driving direction. No fields, no behaviour.

#include "platform/Object.h"

class SpawnPoint : public ComponentOf<SpawnPoint>
{
public:
    static constexpr const char* kKindName = "SpawnPoint";
};
