#pragma once
// On the player's car: paints the car's body material on request. The material is shared, so
// every object drawn with it changes colour.
//
// A colour chosen with Paint is kept in the saved progress under the car's own key (its carId
// followed by "paintColor"), and ShowStoredPaint puts it back on the body: the garage and the race
// call it when they place the car, so a restart shows the car as the player left it. A car never
// painted keeps the colour its material was made with.

#include "effects/PaintColors.h"
#include "platform/Object.h"

#include <string>

class Material;

class CarCustomization : public ComponentOf<CarCustomization>
{
public:
    static constexpr const char* kKindName = "CarCustomization";

    Material* materialBodyColor = nullptr;   // the car's body material

    // Sets the body material's main colour; nothing is kept.
    void setColor(const Color& c);
    // Paints the body with one of the nine colours and keeps it as this car's colour.
    void Paint(PaintColor paint);
    // Paints the body with the colour kept for this car, if any.
    void ShowStoredPaint();

    void Fields(FieldVisitor& v) override;

private:
    // The carId of the car component beside this one; empty when there is none.
    std::string CarId() const;
};
