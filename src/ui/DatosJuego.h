#pragma once
// The race display's speed readout: shows the speed the race controller keeps in the saved
// progress ("CurrentSpeed", km/h) in the unit the player chose in the menu.

#include "platform/Object.h"

class Text;

class DatosJuego : public ComponentOf<DatosJuego>
{
public:
    static constexpr const char* kKindName = "DatosJuego";

    Text* currentSpeedText = nullptr;
    int currentSpeedInt = 0;          // the stored speed, km/h
    float currentSpeedFloat = 0.0f;   // set in mph mode
    float speedMph = 0.0f;            // set in mph mode
    int speedMphInt = 0;              // set in mph mode
    int isKmhOrMph = 0;               // 1 = mph, anything else km/h
    int generalMoney = 0;             // unused

    void Fields(FieldVisitor& v) override;

    // The unit is read once per race scene: a change in the menu shows in the next race.
    void OnSceneStart() override;
    void OnFrame() override;
};
