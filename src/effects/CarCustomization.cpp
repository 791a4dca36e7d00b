#include "effects/CarCustomization.h"

#include "platform/Log.h"
#include "platform/Render.h"

void CarCustomization::Fields(FieldVisitor& v)
{
    v.Field("materialBodyColor", materialBodyColor);
}

void CarCustomization::setColor(const Color& c)
{
    if (materialBodyColor == nullptr)
    {
        LogError("CarCustomization on \"" + gameObject().name + "\": materialBodyColor is not set");
        return;
    }
    materialBodyColor->color = c;
}
