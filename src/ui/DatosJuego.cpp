#include "ui/DatosJuego.h"

#include "data/SaveKeys.h"
#include "data/SpeedUnits.h"
#include "platform/Store.h"
#include "platform/UI.h"

#include <string>

void DatosJuego::Fields(FieldVisitor& v)
{
    v.Field("currentSpeedText", currentSpeedText);
    v.Field("currentSpeedInt", currentSpeedInt);
    v.Field("currentSpeedFloat", currentSpeedFloat);
    v.Field("speedMph", speedMph);
    v.Field("speedMphInt", speedMphInt);
    v.Field("isKmhOrMph", isKmhOrMph);
    v.Field("generalMoney", generalMoney);
}

void DatosJuego::OnSceneStart()
{
    isKmhOrMph = TheStore().GetInt(SaveKeys::kIsKmhOrMph);
}

void DatosJuego::OnFrame()
{
    currentSpeedInt = TheStore().GetInt(SaveKeys::kCurrentSpeed);
    std::string text;
    if (isKmhOrMph == 1)
    {
        // Single precision on the whole km/h figure, so 100 shows 62 and 161 shows 100.
        const float kmh = static_cast<float>(currentSpeedInt);
        speedMph = kmh / kKmPerMile;
        speedMphInt = static_cast<int>(speedMph);
        currentSpeedFloat = kmh;
        text = std::to_string(speedMphInt) + " MPH";
    }
    else
    {
        text = std::to_string(currentSpeedInt) + " KMH";
    }
    if (IsLive(currentSpeedText))
        currentSpeedText->text = text;
}
