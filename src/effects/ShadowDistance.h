#pragma once
// Sets how far the renderer draws shadows, once, when its object is created. A later change of
// quality level applies that level's own distance.

#include "platform/Object.h"

class ShadowDistance : public ComponentOf<ShadowDistance>
{
public:
    static constexpr const char* kKindName = "ShadowDistance";

    float shadowDistance = 2000.0f;   // world units

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
};
