/*
 * Nine argument-free setters each fix one PaintColor and hand it to Paint, which refreshes both
 * references through attach before it uses them.
 */
#include "effects/UiCarCustomization.h"

#include "effects/CarCustomization.h"
#include "platform/Engine.h"

void UiCarCustomization::Fields(FieldVisitor& v)
{
    v.Field("player", player);
    v.Field("customizations", customizations);
}

void UiCarCustomization::attach()
{
    player = TheWorld().FindWithTag("Player");
    // Without a tagged object this becomes null too, so a component pointer from an earlier press
    // is not kept.
    customizations = player != nullptr ? player->GetComponent<CarCustomization>() : nullptr;
}

void UiCarCustomization::Paint(PaintColor paint)
{
    // Has to come before the null test: it overwrites whatever the fields held, so a designer-set
    // value never decides which car is painted.
    attach();
    if (customizations != nullptr)
        customizations->Paint(paint);
}

void UiCarCustomization::setColorRed()
{
    Paint(PaintColor::Red);
}

void UiCarCustomization::setColorGreen()
{
    Paint(PaintColor::Green);
}

void UiCarCustomization::setColorWhite()
{
    Paint(PaintColor::White);
}

void UiCarCustomization::setColorBlack()
{
    Paint(PaintColor::Black);
}

void UiCarCustomization::setColorGray()
{
    Paint(PaintColor::Gray);
}

void UiCarCustomization::setColorYellow()
{
    Paint(PaintColor::Yellow);
}

void UiCarCustomization::setColorBlue()
{
    Paint(PaintColor::Blue);
}

void UiCarCustomization::setColorCyan()
{
    Paint(PaintColor::Cyan);
}

void UiCarCustomization::setColorMagenta()
{
    Paint(PaintColor::Magenta);
}
