#include "ui/DatosJuego.h"

#include "data/SaveKeys.h"
#include "data/SpeedUnits.h"
#include "platform/Store.h"
#include "platform/UI.h"

#include <string>

void DatosJuego::Fields(FieldVisitor& v)
{
    v.Field("currentSpeedText", currentSpeedText);
    // Readings the race writes; a file may only start them at what a race could show.
    v.Field("currentSpeedInt", currentSpeedInt, {0, 10000});
    v.Field("currentSpeedFloat", currentSpeedFloat, {0, 10000});
    v.Field("speedMph", speedMph, {0, 10000});
    v.Field("speedMphInt", speedMphInt, {0, 10000});
    v.Field("isKmhOrMph", isKmhOrMph, {0, 1});
    v.Field("generalMoney", generalMoney, {0, 2147483647});
    v.Field("speedometerFace", speedometerFace);
    v.Field("kmhFace", kmhFace);
    v.Field("mphFace", mphFace);
}

void DatosJuego::OnCreate()
{
    ReadUnit();
    // Nothing has moved yet: the readout starts at the speed it holds, 0 on a new one.
    ShowSpeed();
}

void DatosJuego::OnSceneStart()
{
    ReadUnit();
}

void DatosJuego::OnFrame()
{
    currentSpeedInt = TheStore().GetInt(SaveKeys::kCurrentSpeed);
    ShowSpeed();
}

void DatosJuego::ReadUnit()
{
    isKmhOrMph = TheStore().GetInt(SaveKeys::kIsKmhOrMph);
    Texture* face = isKmhOrMph == 1 ? mphFace : kmhFace;
    if (IsLive(speedometerFace) && face != nullptr)
        speedometerFace->texture = face;
}

void DatosJuego::ShowSpeed()
{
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
