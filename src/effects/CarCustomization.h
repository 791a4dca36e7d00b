#pragma once
// On the player's car: paints the car's body material on request. The material is shared, so
// every object drawn with it changes colour; the colour lasts as long as the material, and every
// run starts with the material's own colour.

#include "platform/Object.h"

class Material;

class CarCustomization : public ComponentOf<CarCustomization>
{
public:
    static constexpr const char* kKindName = "CarCustomization";

    Material* materialBodyColor = nullptr;   // the car's body material

    // Sets the body material's main colour.
    void setColor(const Color& c);

    void Fields(FieldVisitor& v) override;
};
