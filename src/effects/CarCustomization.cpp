#include "effects/CarCustomization.h"

#include "data/CarInfo.h"
#include "data/SaveKeys.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/Store.h"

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

void CarCustomization::Paint(PaintColor paint)
{
    setColor(PaintColorValue(paint));
    // Without a body nothing was painted, and without a carId the key would be the bare suffix,
    // which no car owns: in both cases nothing is kept.
    const std::string carId = CarId();
    if (materialBodyColor != nullptr && !carId.empty())
        TheStore().SetString(SaveKeys::CarPaintKey(carId), PaintColorName(paint));
}

void CarCustomization::ShowStoredPaint()
{
    const std::string carId = CarId();
    if (carId.empty())
        return;
    const std::string stored = TheStore().GetString(SaveKeys::CarPaintKey(carId));
    if (stored.empty())
        return;
    const std::optional<PaintColor> paint = PaintColorNamed(stored);
    if (!paint)
    {
        // A hand-edited or damaged value: the car keeps its colour rather than a made-up one.
        LogWarning("Car \"" + carId + "\" has the paint \"" + stored +
                   "\" saved, which is none of the nine colours: it keeps its own colour");
        return;
    }
    setColor(PaintColorValue(*paint));
}

std::string CarCustomization::CarId() const
{
    const CarParameters* car = gameObject().GetComponent<CarParameters>();
    return car != nullptr ? car->carId : std::string();
}
