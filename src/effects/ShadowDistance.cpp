#include "effects/ShadowDistance.h"

#include "platform/Render.h"

void ShadowDistance::Fields(FieldVisitor& v)
{
    v.Field("shadowDistance", shadowDistance, {0, 100000});
}

void ShadowDistance::OnCreate()
{
    // A run without a renderer draws no shadows to limit.
    if (Renderer* renderer = TheRenderer())
        renderer->SetShadowDistance(shadowDistance);
}
