// The results screen: winner, result rows, itemised rewards with their colour tags, payment into
// the saved progress, the opponent ladder and the level pop-up.
//
// Reward tables of the fixture: score (win 100, lose 20, perfect start 50, good start 25,
// perfect shift 10, distance bonus 2), money (200, 40, 100, 50, 20, 3); levels [0, 100),
// [100, 300), [300, 1000).

#include "race/RaceFixture.h"

#include <gtest/gtest.h>

namespace
{
// Opens the green that marks amounts, W the white used for separators, and E closes either. Each
// amount is wrapped separately, so a reward pair holds three coloured spans and the tests compare
// the raw text, tags included.
const std::string G = "<color=#00FF21FF>";
const std::string W = "<color=#FFFFFFFF>";
const std::string E = "</color>";

// Takes finished strings, not numbers, because a row can show a different figure from the one paid
// (25 shown, 24 paid). Amounts("100", "200") reads as green "100 points", white " | ", green
// "$200". Rows worth nothing do not use this form: they are the untagged "0 points | $0".
std::string Amounts(const std::string& points, const std::string& money)
{
    return G + points + " points" + E + W + " | " + E + G + "$" + money + E;
}

// A race at the line with both cars placed; the results come in the next frame.
struct Finish
{
    // The defaults describe a plain win, so a test names just the fields in which its race
    // differs.
    bool victory = true;
    bool perfectStart = false;
    bool goodStart = false;
    int perfectShifts = 0;
    float lead = 0.0f;   // how far the player leads when it arrives (victory only)
};

// Ends a race without driving it: the bonus flags are written straight into the controller and the
// cars are set down at their finish points. Both cars must already exist, so call it after
// RunUntilCars has succeeded. When it returns, the screen is filled and the rewards are stored,
// because the last frame does both.
void FinishRace(RaceScene& race, const Finish& f)
{
    GameManager& gm = *race.gm;
    gm.playerPerfectStart = f.perfectStart;
    gm.playerGoodStart = f.goodStart;
    gm.perfectShifts = f.perfectShifts;
    // In a defeat the opponent must cross in a frame of its own, before the player arrives. With
    // both cars arriving in the same frame the order of finishing would not be fixed by the test.
    if (!f.victory)
    {
        gm.opponentTime = 11.75f;
        race.PlaceBeforeFinish(race.Opponent(), race.OpponentFinish(), 0.0f);
        race.Frames(1);
    }
    // Set after the opponent's frame and directly before the deciding one, so that nothing an
    // earlier frame does to the clock can show up in the expected "Time - 12.5".
    gm.playerTime = 12.5f;
    race.PlaceBeforeFinish(race.Player(), race.PlayerFinish(), 0.0f);
    if (f.victory)
    {
        // The opponent one lane over would add 4 to the lead; put it behind in the player's lane.
        race.Opponent().transform().SetPosition(race.PlayerFinish() - glm::vec3(0.0f, 0.0f, f.lead));
    }
    race.Frames(1);
}
}   // namespace

TEST(GameManagerResults, VictoryWithPerfectStartShiftsAndLead)
{
    RaceScene race;
    // Saved values go in before Load, so the scene starts from them. Money starts at 1000 rather
    // than 0 to tell adding from overwriting: 1000 + 397 must give 1397.
    race.tw.store.SetInt(SaveKeys::kCurrentScore, 0);
    race.tw.store.SetInt(SaveKeys::kCurrentMoney, 1000);
    race.tw.store.SetInt(SaveKeys::kCurrentOpponent, 0);
    race.Load();
    ASSERT_TRUE(race.RunUntilCars());
    // Counters instead of flags, so that an event raised twice would be noticed as well.
    int victories = 0, losses = 0;
    race.gm->victoryEvent.AddListener([&] { ++victories; });
    race.gm->lossEvent.AddListener([&] { ++losses; });

    // Score: 100 for the win + 50 perfect start + 3 x 10 shifts + 24 distance = 204. Money: 200 +
    // 100 + 3 x 20 + 37 = 397.
    FinishRace(race, {.victory = true, .perfectStart = true, .perfectShifts = 3, .lead = 12.4f});

    GameOver& r = race.Results();
    const std::string& rival = race.gm->opponentName;
    EXPECT_EQ(r.result->text, "Victory");
    EXPECT_EQ(victories, 1);
    EXPECT_EQ(losses, 0);
    // The first row belongs to the winner. A car that has arrived gets one space before the bar,
    // one that has not gets two and "not finished" in place of a time.
    EXPECT_EQ(r.firstPlayerStats->text, "Ace |  Time - 12.5");
    EXPECT_EQ(r.secondPlayerStats->text, rival + "  |  Time - not finished");
    EXPECT_EQ(r.raceProfit->text, "Race Profit: " + Amounts("100", "200"));
    EXPECT_EQ(r.perfectStart->text, "Perfect Start: " + Amounts("50", "100"));
    EXPECT_EQ(r.perfectShifts->text, "Perfect Shifts: " + G + "x3" + E + W + " - " + E + Amounts("30", "60"));
    // 12.4 x 2 = 24.8 shows 25 but pays 24; 12.4 x 3 = 37.2 shows and pays 37.
    EXPECT_EQ(r.distanceBonus->text, "Distance Bonus: " + Amounts("25", "37"));
    // The total is built from the paid amounts, not from the rows as shown: adding up the
    // displayed points would give 100 + 50 + 30 + 25 = 205.
    EXPECT_EQ(r.generalRaceProfit->text, G + "+ 204 points" + E + W + " | " + E + G + "$397" + E);

    EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kCurrentScore), 204);
    EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kCurrentMoney), 1397);
    // This key holds the earnings of this race alone, while the one above holds the whole balance.
    EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kGeneralMoneyFinal), 397);
    EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kCurrentOpponent), 1);
    // 204 passes the first level's limit of 100: level index 1, shown as 2.
    EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kCurrentLevel), 1);
    EXPECT_TRUE(race.Shown(r.newLevelPopup));
    EXPECT_EQ(r.newLevelPopup->text, "New Level - 2!");

    // The highlight follows the player, not the winner; the defeat test below finds it on the
    // second row.
    EXPECT_EQ(r.firstPlayerBackground->color, r.currentPlayerHighlight);
    EXPECT_NE(r.secondPlayerBackground->color, r.currentPlayerHighlight);
    EXPECT_FALSE(race.Opponent().avatarPlaceholder->gameObject().ActiveSelf());
    EXPECT_FALSE(race.Opponent().nicknamePlaceholder->gameObject().ActiveSelf());
    // The results screen replaces the race display.
    EXPECT_TRUE(race.Shown(r.restart));
    EXPECT_FALSE(race.Display().mainObject->ActiveSelf());

    // Rewards are paid once, however long the screen stays up.
    race.Frames(30);
    EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kCurrentScore), 204);
    EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kCurrentOpponent), 1);
}

// A lost race still pays, with the lower result reward, and swaps the two rows: the opponent
// stands first with its own time.
TEST(GameManagerResults, DefeatWithoutBonuses)
{
    RaceScene race;
    // 40 + 20 = 60 stays below the first limit of 100, so neither the level nor the pop-up may
    // change.
    race.tw.store.SetInt(SaveKeys::kCurrentScore, 40);
    race.tw.store.SetInt(SaveKeys::kCurrentMoney, 5);
    // Index 1 is still on the ladder, so a win here would move it to 2; staying at 1 is therefore
    // due to the defeat.
    race.tw.store.SetInt(SaveKeys::kCurrentOpponent, 1);
    race.Load();
    ASSERT_TRUE(race.RunUntilCars());
    int losses = 0;
    race.gm->lossEvent.AddListener([&] { ++losses; });

    FinishRace(race, {.victory = false});

    GameOver& r = race.Results();
    EXPECT_EQ(r.result->text, "Defeat");
    EXPECT_EQ(losses, 1);
    EXPECT_EQ(r.firstPlayerStats->text, race.gm->opponentName + " |  Time - 11.75");
    EXPECT_EQ(r.secondPlayerStats->text, "Ace |  Time - 12.5");
    EXPECT_EQ(r.raceProfit->text, "Race Profit: " + Amounts("20", "40"));
    // A bonus that was not earned keeps its row, but in plain text without any colour tags.
    EXPECT_EQ(r.perfectStart->text, "Perfect Start: 0 points | $0");
    EXPECT_EQ(r.perfectShifts->text, "Perfect Shifts: 0 points | $0");
    EXPECT_EQ(r.distanceBonus->text, "Distance Bonus: 0 points | $0");
    EXPECT_EQ(r.generalRaceProfit->text, G + "+ 20 points" + E + W + " | " + E + G + "$40" + E);
    EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kCurrentScore), 60);
    EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kCurrentMoney), 45);
    EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kGeneralMoneyFinal), 40);
    EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kCurrentOpponent), 1);   // the ladder waits
    EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kCurrentLevel), 0);
    EXPECT_FALSE(race.Shown(r.newLevelPopup));
    EXPECT_EQ(r.secondPlayerBackground->color, r.currentPlayerHighlight);
    EXPECT_NE(r.firstPlayerBackground->color, r.currentPlayerHighlight);
}

TEST(GameManagerResults, RewardTotalsAddTheStartShiftsAndResult)
{
    struct Case
    {
        Finish finish;
        // Points and money as displayed, two digits each, with a bar between them. The amounts are
        // padded, which is why a single point is written "01".
        const char* distanceLabel;   // null: "Distance Bonus: 0 points | $0"
        int score, money;
    };
    // The first case separates rounding for display from cutting for payment: 0.4 x 2 = 0.8 shows
    // 01 but pays 0, and 0.4 x 3 = 1.2 shows 01 and pays 1. In the second, 5 x 2 = 10 and 5 x 3 =
    // 15 agree both ways. The defeats earn no distance bonus, yet keep their start and shift
    // rewards.
    const Case cases[] = {
        {{.victory = true, .goodStart = true, .lead = 0.4f}, "01|01", 25 + 100 + 0, 50 + 200 + 1},
        {{.victory = true, .lead = 5.0f}, "10|15", 100 + 10, 200 + 15},
        {{.victory = false, .goodStart = true, .perfectShifts = 2}, nullptr, 25 + 20 + 20, 50 + 40 + 40},
        {{.victory = false, .perfectStart = true, .perfectShifts = 1}, nullptr, 50 + 10 + 20, 100 + 20 + 40},
    };
    for (const Case& c : cases)
    {
        // A new scene for each case, as payments add to the saved values and the expected totals
        // assume a start from zero.
        RaceScene race;
        race.Load();
        ASSERT_TRUE(race.RunUntilCars());
        FinishRace(race, c.finish);
        GameOver& r = race.Results();
        const Finish& f = c.finish;
        // Both kinds of start share one label: a good start changes its heading to "Good Start",
        // and no bonus leaves the "Perfect Start" heading with zeros.
        std::string startLabel = "Perfect Start: 0 points | $0";
        if (f.perfectStart)
            startLabel = "Perfect Start: " + Amounts("50", "100");
        else if (f.goodStart)
            startLabel = "Good Start: " + Amounts("25", "50");
        EXPECT_EQ(r.perfectStart->text, startLabel);
        if (c.distanceLabel)
        {
            // Cuts the label at its fixed positions: "10|15" gives "10" from offset 0 and "15"
            // from offset 3.
            const std::string both = c.distanceLabel;
            EXPECT_EQ(r.distanceBonus->text,
                      "Distance Bonus: " + Amounts(both.substr(0, 2), both.substr(3, 2)));
        }
        else
        {
            EXPECT_EQ(r.distanceBonus->text, "Distance Bonus: 0 points | $0");
        }
        if (f.perfectShifts > 0)
        {
            EXPECT_EQ(r.perfectShifts->text, "Perfect Shifts: " + G + "x" + std::to_string(f.perfectShifts) +
                                                 E + W + " - " + E +
                                                 Amounts(std::to_string(10 * f.perfectShifts),
                                                         std::to_string(20 * f.perfectShifts)));
        }
        EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kCurrentScore), c.score) << c.score;
        EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kCurrentMoney), c.money) << c.money;
        EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kGeneralMoneyFinal), c.money);
        EXPECT_EQ(r.generalRaceProfit->text, G + "+ " + std::to_string(c.score) + " points" + E + W + " | " +
                                                 E + G + "$" + std::to_string(c.money) + E);
    }
}

TEST(GameManagerResults, OpponentLadderMovesOnlyAfterAVictoryOverTheNextOpponent)
{
    struct Case
    {
        // The saved ladder index before the race; the last field is the index expected after it.
        int before;
        bool randomOpponents, victory;
        int after;
    };
    // Two opponents: beating the last one leaves the index at 2, past the end, and there it stays.
    const Case cases[] = {{0, false, true, 1},  {1, false, true, 2}, {2, false, true, 2}, {5, false, true, 5},
                          {0, false, false, 0}, {0, true, true, 0},  {1, true, true, 1}};
    for (const Case& c : cases)
    {
        RaceScene race;
        // Must be set before the race is loaded. With random opponents the ladder is not being
        // climbed, so even a win leaves 0 at 0 and 1 at 1.
        race.assets->randomOpponents = c.randomOpponents;
        race.tw.store.SetInt(SaveKeys::kCurrentOpponent, c.before);
        race.Load();
        ASSERT_TRUE(race.RunUntilCars());
        // The lead has an effect in the winning cases only; FinishRace ignores it in a defeat.
        FinishRace(race, {.victory = c.victory, .lead = 3.0f});
        EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kCurrentOpponent), c.after)
            << c.before << (c.randomOpponents ? " random" : "") << (c.victory ? " won" : " lost");
    }
}

TEST(GameManagerResults, NewLevelPopUpOnlyWhenANextLevelExists)
{
    struct Case
    {
        // The level is a saved index counted from 0, while the pop-up counts from 1: index 1 is
        // announced as 2.
        int scoreBefore, levelBefore;
        int levelAfter;
        const char* popUp;   // null: hidden
        bool warned;
    };
    // A defeat pays 20 points.
    const Case cases[] = {
        {90, 0, 1, "New Level - 2!", false},    // 110 passes 100
        {80, 0, 0, nullptr, false},             // 100 is not past 100
        {290, 1, 2, "New Level - 3!", false},   // 310 passes 300
        {990, 2, 2, nullptr, false},            // past the last level's limit: nothing to reach
        {50, 7, 7, nullptr, true},              // a stored level outside the list moves nothing
        {50, -1, -1, nullptr, true},            // likewise below it
    };
    for (const Case& c : cases)
    {
        RaceScene race;
        race.tw.store.SetInt(SaveKeys::kCurrentScore, c.scoreBefore);
        race.tw.store.SetInt(SaveKeys::kCurrentLevel, c.levelBefore);
        race.Load();
        ASSERT_TRUE(race.RunUntilCars());
        // A defeat without bonuses adds a fixed 20, so each case reaches exactly scoreBefore + 20.
        // The limit has to be exceeded: 80 + 20 = 100 does not yet bring the next level.
        FinishRace(race, {.victory = false});
        GameOver& r = race.Results();
        EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kCurrentLevel), c.levelAfter) << c.scoreBefore;
        EXPECT_EQ(race.Shown(r.newLevelPopup), c.popUp != nullptr) << c.scoreBefore;
        if (c.popUp)
        {
            EXPECT_EQ(r.newLevelPopup->text, c.popUp);
        }
        // The warning is expected in the two cases with a bad index and must be absent in the
        // others, including the last valid level.
        EXPECT_EQ(race.Logged("\"CurrentLevel\" " + std::to_string(c.levelBefore) + " is outside"), c.warned)
            << c.levelBefore;
        EXPECT_EQ(r.result->text, "Defeat");   // the rest of the screen is filled all the same
    }
}

// Removes one label by destroying its object and another by clearing the reference, then checks
// that payment depends on neither.
TEST(GameManagerResults, MissingRowLabelSkipsRowsAndLadderButStillPays)
{
    RaceScene race;
    race.tw.store.SetInt(SaveKeys::kCurrentOpponent, 0);
    race.Load();
    ASSERT_TRUE(race.RunUntilCars());
    // The destroyed label belongs to the second row, yet the first row stays empty too: the rows
    // are filled together or not at all.
    race.tw.world.Destroy(&race.Results().secondPlayerStats->gameObject());
    race.Results().perfectStart = nullptr;
    race.Frames(1);   // the label object goes at the end of the frame

    FinishRace(race, {.victory = true, .lead = 1.0f});
    EXPECT_EQ(race.Results().result->text, "Victory");
    EXPECT_EQ(race.Results().firstPlayerStats->text, "");
    // A win over opponent 0 would normally store 1; the ladder step is skipped along with the
    // rows.
    EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kCurrentOpponent), 0);
    // A lead of 1 adds 1 x 2 points and 1 x 3 money to the result reward.
    EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kCurrentScore), 100 + 2);
    EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kCurrentMoney), 200 + 3);
}

TEST(GameManagerResults, AvatarIndexOutsideTheListShowsTheFirstAvatar)
{
    struct Case
    {
        int stored;
        bool victory;
    };
    // One index just past the end, one below zero and one far outside, with both outcomes, so that
    // the fallback is seen in either slot.
    for (const Case c : {Case{2, true}, Case{-1, false}, Case{40, false}})
    {
        RaceScene race;
        race.tw.store.SetInt(SaveKeys::kAvatarIndex, c.stored);
        race.Load();
        ASSERT_TRUE(race.RunUntilCars());
        FinishRace(race, {.victory = c.victory, .lead = 2.0f});
        GameOver& r = race.Results();
        // The player's picture sits in the first slot after a win and in the second after a
        // defeat.
        RawImage* playerSlot = c.victory ? r.firstPlayerAvatarPlaceholder : r.secondPlayerAvatarPlaceholder;
        EXPECT_EQ(playerSlot->texture, race.assets->avatarsList.front()) << c.stored;
        EXPECT_TRUE(race.Logged("\"AvatarIndex\" " + std::to_string(c.stored) + " is outside")) << c.stored;
        EXPECT_EQ(r.result->text, c.victory ? "Victory" : "Defeat");
        // The slot is the results screen's again for whoever fills it next.
        EXPECT_NE(c.victory ? r.firstPlayerAvatarPlaceholder : r.secondPlayerAvatarPlaceholder, nullptr);
    }
}
