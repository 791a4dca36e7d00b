#pragma once
// On the opponent's car: gives its body material one of the nine colours at random, each equally
// likely, when the car enters the scene (its scene start), and offers the same colour operations
// as the buttons of the player's car.

#include "effects/PaintColors.h"
#include "platform/Object.h"

class Material;

class AICustomPaint : public ComponentOf<AICustomPaint>
{
public:
    static constexpr const char* kKindName = "AICustomPaint";

    Material* materialBodyColor = nullptr;   // the car's body material

    void setColor(const Color& c);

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
    void OnSceneStart() override;
};
