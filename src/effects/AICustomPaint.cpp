/*
 * Every colour change, whether the random draw at scene start or a named setter, goes through
 * setColor, which alone touches the material. Nothing is written to the store, so the draw is not
 * kept.
 */
#include "effects/AICustomPaint.h"

#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Render.h"

void AICustomPaint::Fields(FieldVisitor& v)
{
    v.Field("materialBodyColor", materialBodyColor);
}

void AICustomPaint::OnSceneStart()
{
    // A draw from 1 to 9 names the colour in table order (1 Red ... 9 Magenta).
    const int k = TheRandom().Range(1, 10);
    // The table counts from 0, so a draw of 6 reads entry 5, Yellow.
    setColor(kPaintColors[static_cast<size_t>(k - 1)].color);
}

void AICustomPaint::setColor(const Color& c)
{
    // An unset material costs one error line per call and changes nothing.
    if (materialBodyColor == nullptr)
    {
        LogError("AICustomPaint on \"" + gameObject().name + "\": materialBodyColor is not set");
        return;
    }
    materialBodyColor->color = c;
}

void AICustomPaint::setColorRed()
{
    // PaintColorValue indexes kPaintColors by enumerator, so the enum and the table must keep the
    // same order.
    setColor(PaintColorValue(PaintColor::Red));
}

void AICustomPaint::setColorGreen()
{
    setColor(PaintColorValue(PaintColor::Green));
}

void AICustomPaint::setColorWhite()
{
    setColor(PaintColorValue(PaintColor::White));
}

void AICustomPaint::setColorBlack()
{
    setColor(PaintColorValue(PaintColor::Black));
}

void AICustomPaint::setColorGray()
{
    setColor(PaintColorValue(PaintColor::Gray));
}

void AICustomPaint::setColorYellow()
{
    setColor(PaintColorValue(PaintColor::Yellow));
}

void AICustomPaint::setColorBlue()
{
    setColor(PaintColorValue(PaintColor::Blue));
}

void AICustomPaint::setColorCyan()
{
    setColor(PaintColorValue(PaintColor::Cyan));
}

void AICustomPaint::setColorMagenta()
{
    setColor(PaintColorValue(PaintColor::Magenta));
}
