#pragma once
// Behind the nine colour buttons: finds the player's car (the object tagged "Player") again on
// every press, so a press paints whichever car carries the tag at that moment, and asks its
// CarCustomization for the colour, which that car then keeps in the saved progress. Without such
// a car, or without a CarCustomization on it, a press does nothing.

#include "effects/PaintColors.h"
#include "platform/Object.h"

class CarCustomization;

class UiCarCustomization : public ComponentOf<UiCarCustomization>
{
public:
    static constexpr const char* kKindName = "UiCarCustomization";

    // Designer fields, refreshed by attach() on every press.
    GameObject* player = nullptr;
    CarCustomization* customizations = nullptr;

    void attach();

    void setColorRed();
    void setColorGreen();
    void setColorWhite();
    void setColorBlack();
    void setColorGray();
    void setColorYellow();
    void setColorBlue();
    void setColorCyan();
    void setColorMagenta();

    void Fields(FieldVisitor& v) override;

private:
    void Paint(PaintColor paint);
};
