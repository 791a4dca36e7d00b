// The rivals of the ladder drive as their catalogue entries say: the odds of a perfect start and
// of a boost with each shift, drawn so that the default even odds are the draws they always were.

#include "car/CarScene.h"
#include "race/RaceFixture.h"

#include "data/GameHelper.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(RivalOdds, APercentIsOneDrawInLowestTermsAndEvenOddsAreTheOldDrawOfTwo)
{
    struct Case
    {
        int percent;
        int outOf;   // the draw's range, the odds in lowest terms
        double share;
    };
    for (const Case c : {Case{0, 1, 0.0}, Case{5, 20, 0.05}, Case{35, 20, 0.35}, Case{50, 2, 0.5},
                         Case{95, 20, 0.95}, Case{100, 1, 1.0}, Case{-10, 1, 0.0}, Case{150, 1, 1.0}})
    {
        int hits = 0;
        const int draws = 4000;
        Random random(7), same(7);
        for (int i = 0; i < draws; ++i)
        {
            const int drawn = same.Range(0, c.outOf);
            const bool hit = GameHelper::DrawChance(random, c.percent);
            hits += hit ? 1 : 0;
            // One draw each, true for the top values: the two sources stay in step.
            ASSERT_EQ(hit, drawn >= c.outOf - static_cast<int>(c.share * c.outOf + 0.5))
                << c.percent << " " << i;
        }
        EXPECT_NEAR(static_cast<double>(hits) / draws, c.share, 0.03) << c.percent;
    }
    // Even odds: true exactly when the draw of 0 or 1 the rivals always made comes up 1.
    for (uint32_t seed = 1; seed <= 50; ++seed)
    {
        Random random(seed), old(seed);
        EXPECT_EQ(GameHelper::DrawChance(random, 50), old.Range(0, 2) == 1) << seed;
    }
}

TEST(RivalOdds, TheLaddersRivalStartsAndShiftsWithItsOwnOdds)
{
    struct Case
    {
        int startChance, shiftChance;
        bool alwaysPerfect, neverPerfect;
    };
    for (const Case c : {Case{100, 100, true, false}, Case{0, 0, false, true}, Case{50, 50, false, false}})
    {
        int perfectStarts = 0;
        const int seeds = 12;
        for (uint32_t seed = 1; seed <= seeds; ++seed)
        {
            RaceScene race({}, seed);
            race.assets->opponentCarsList[0].perfectStartChance = c.startChance;
            race.assets->opponentCarsList[0].perfectShiftChance = c.shiftChance;
            race.Load();
            ASSERT_TRUE(race.RunUntilCars());
            EXPECT_EQ(race.Opponent().boostedShiftChance, c.shiftChance);
            race.gm->StartRace();
            perfectStarts += race.gm->opponentPerfectStart ? 1 : 0;
            // A perfect start keeps the rival's nitro for later, whatever its odds.
            EXPECT_EQ(race.Opponent().startNitroTimeout, race.gm->opponentPerfectStart ? 8.0f : 1.0f);
        }
        if (c.alwaysPerfect)
            EXPECT_EQ(perfectStarts, seeds);
        else if (c.neverPerfect)
            EXPECT_EQ(perfectStarts, 0);
        else
        {
            EXPECT_GT(perfectStarts, 0);
            EXPECT_LT(perfectStarts, seeds);
        }
    }
}

TEST(RivalOdds, ARivalSureOfItsShiftsBoostsEveryOneAndOneWithoutOddsNone)
{
    CarScene scene;
    TheRandom().Seed(3);
    for (const int chance : {100, 0})
    {
        int boosted = 0;
        const int shifts = 40;
        for (int i = 0; i < shifts; ++i)
        {
            CarController* car = scene.MakeDrivingCar(true);
            car->boostedShiftChance = chance;
            car->defaultEngineVolume = 1.0f;
            car->currentSpeed = 38.0f;   // near the full revs of first gear
            car->CheckNextGear();
            ASSERT_EQ(car->currentTransmission, 2);
            boosted += car->targetEngineVolume == 2.0f ? 1 : 0;
            Destroy(&car->gameObject());
        }
        EXPECT_EQ(boosted, chance == 100 ? shifts : 0) << chance;
    }
}
