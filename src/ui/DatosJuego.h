#pragma once
// The race display's speed readout: shows the speed the race controller keeps in the saved
// progress ("CurrentSpeed", km/h) in the unit the player chose in the menu, and puts the
// speedometer's face for that unit behind the arrow.

#include "platform/Object.h"

class RawImage;
class Text;
class Texture;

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
    // The speedometer whose face shows the scale in the chosen unit, and its two faces. Any of
    // them may be left empty: the face then stays as it is.
    RawImage* speedometerFace = nullptr;
    Texture* kmhFace = nullptr;
    Texture* mphFace = nullptr;

    void Fields(FieldVisitor& v) override;

    // The unit is read when the readout is made and again at its scene start: a change in the menu
    // shows in the next race. Reading it on creation already puts the right unit and face on the
    // first frame the race display is shown, which comes before the readout's own first step.
    void OnCreate() override;
    void OnSceneStart() override;
    void OnFrame() override;

private:
    void ReadUnit();
    // Shows currentSpeedInt in the chosen unit.
    void ShowSpeed();
};
