// The race display's speed readout.

#include "ui/DatosJuego.h"

#include "data/SaveKeys.h"
#include "platform/Engine.h"
#include "platform/Render.h"
#include "platform/UI.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
struct Readout
{
    TestWorld tw;
    DatosJuego* datos = nullptr;
    Text* label = nullptr;

    Readout()
    {
        GameObject* object = tw.world.CreateObject("Speed");
        label = object->AddComponent<Text>();
        datos = object->AddComponent<DatosJuego>();
        datos->currentSpeedText = label;
    }
};
}   // namespace

TEST(DatosJuego, ShowsTheStoredSpeedInTheChosenUnit)
{
    struct Case
    {
        int unit;   // -1: no unit stored
        int speed;
        const char* shown;
    };
    const Case cases[] = {
        {-1, 149, "149 KMH"}, {0, 0, "0 KMH"},    {0, 320, "320 KMH"}, {2, 100, "100 KMH"}, {1, 0, "0 MPH"},
        {1, 1, "0 MPH"},      {1, 100, "62 MPH"}, {1, 161, "100 MPH"}, {1, 443, "275 MPH"},
    };
    for (const Case& c : cases)
    {
        Readout r;
        if (c.unit >= 0)
            r.tw.store.SetInt(SaveKeys::kIsKmhOrMph, c.unit);
        r.tw.store.SetInt(SaveKeys::kCurrentSpeed, c.speed);
        r.tw.RunFrames(1);
        EXPECT_EQ(r.label->text, c.shown) << c.unit << " " << c.speed;
        EXPECT_EQ(r.datos->currentSpeedInt, c.speed);
        if (c.unit == 1)
        {
            EXPECT_FLOAT_EQ(r.datos->currentSpeedFloat, static_cast<float>(c.speed));
            EXPECT_FLOAT_EQ(r.datos->speedMph, static_cast<float>(c.speed) / 1.609344f);
        }
    }
}

TEST(DatosJuego, FollowsTheSpeedEveryFrameButReadsTheUnitOnce)
{
    Readout r;
    r.tw.RunFrames(1);
    EXPECT_EQ(r.label->text, "0 KMH");   // nothing stored yet
    r.tw.store.SetInt(SaveKeys::kCurrentSpeed, 88);
    r.tw.store.SetInt(SaveKeys::kIsKmhOrMph, 1);   // chosen in the menu: for the next race
    r.tw.RunFrames(1);
    EXPECT_EQ(r.label->text, "88 KMH");
    r.tw.store.SetInt(SaveKeys::kCurrentSpeed, 90);
    r.tw.RunFrames(1);
    EXPECT_EQ(r.label->text, "90 KMH");

    r.datos->currentSpeedText = nullptr;   // a missing label is skipped
    r.tw.RunFrames(1);
    EXPECT_EQ(r.datos->currentSpeedInt, 90);
}

// The speedometer behind the arrow shows the scale of the chosen unit, and the readout reads in it
// from the moment it is made: the race display may be drawn before the readout's first step.
TEST(DatosJuego, PutsTheFaceOfTheChosenUnitOnTheSpeedometerFromItsCreation)
{
    static Texture kmh, mph, designed;
    // The dial with its readout, made as the race makes it: a copy of a template, with the
    // readout's fields in place before its creation step.
    static GameObject* const dialTemplate = []
    {
        GameObject* dial = Templates().CreateTemplate("Speedometer");
        RawImage* face = dial->AddComponent<RawImage>();
        face->texture = &designed;
        GameObject* speed = Templates().CreateTemplate("Speed", dial);
        DatosJuego* datos = speed->AddComponent<DatosJuego>();
        datos->currentSpeedText = speed->AddComponent<Text>();
        datos->speedometerFace = face;
        datos->kmhFace = &kmh;
        datos->mphFace = &mph;
        return dial;
    }();
    struct Case
    {
        int unit;   // -1: no unit stored
        const Texture* face;
        const char* shown;
    };
    const Case cases[] = {{-1, &kmh, "0 KMH"}, {0, &kmh, "0 KMH"}, {1, &mph, "0 MPH"}, {2, &kmh, "0 KMH"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.unit);
        TestWorld tw;
        if (c.unit >= 0)
            tw.store.SetInt(SaveKeys::kIsKmhOrMph, c.unit);
        tw.store.SetInt(SaveKeys::kCurrentSpeed, 250);   // the last race's speed, not yet reset
        const GameObject* dial = tw.world.Instantiate(*dialTemplate);
        const RawImage* face = dial->GetComponent<RawImage>();
        const Text* label = dial->GetComponentInChildren<Text>();
        EXPECT_EQ(face->texture, c.face);
        EXPECT_EQ(label->text, c.shown);

        tw.RunFrames(1);
        EXPECT_EQ(face->texture, c.face);
        // Chosen again in the menu: for the next race, not this one.
        tw.store.SetInt(SaveKeys::kIsKmhOrMph, c.unit == 1 ? 0 : 1);
        tw.RunFrames(2);
        EXPECT_EQ(face->texture, c.face);
    }

    // Without the chosen unit's face the readout leaves the speedometer as designed.
    TestWorld tw;
    tw.store.SetInt(SaveKeys::kIsKmhOrMph, 1);
    RawImage* face = tw.world.CreateObject("Speedometer")->AddComponent<RawImage>();
    face->texture = &designed;
    DatosJuego* datos = tw.world.CreateObject("Speed")->AddComponent<DatosJuego>();
    datos->speedometerFace = face;
    datos->kmhFace = &kmh;
    tw.RunFrames(1);
    EXPECT_EQ(face->texture, &designed);
}
