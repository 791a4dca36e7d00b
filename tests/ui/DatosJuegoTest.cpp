// The race display's speed readout.

#include "ui/DatosJuego.h"

#include "data/SaveKeys.h"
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
