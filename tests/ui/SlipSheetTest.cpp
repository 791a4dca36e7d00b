// The printed slip: its rows in a strip's order, times to the thousandth, trap speeds as slips
// print them in the player's unit, marks the strip does not reach left out, a car still running
// shown with what it has, and the player's new bests marked.
#include "ui/SlipSheet.h"

#include "data/SpeedUnits.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Strip lengths in metres, as finishMetres wants them; the quarter comes to about 402.3 m.
constexpr float kQuarter = 1320.0f * kMetresPerFoot;
constexpr float kEighth = 660.0f * kMetresPerFoot;

// Builds a finished car's slip. Each split is et * sqrt(distance / finish), the time curve of
// steady acceleration from rest: 330 ft of a 1320 ft strip falls at half the ET. The finish must
// not be listed in feet, because it is added as the last mark.
CarSlip Car(std::vector<float> feet, float finishFeet, double reaction, double et, float trap)
{
    CarSlip car;
    car.finished = true;
    car.reaction = reaction;
    for (size_t i = 0; i < feet.size(); ++i)
        car.marks.push_back({feet[i], feet[i] * kMetresPerFoot, et * std::sqrt(feet[i] / finishFeet)});
    car.marks.push_back({finishFeet, finishFeet * kMetresPerFoot, et});
    car.et = et;
    // Elapsed time counts the reaction, so two cars' figures can be subtracted to get the margin
    // at the line.
    car.elapsed = reaction + et;
    car.trapKmh = trap;
    return car;
}

// The slip most tests here start from. The player's total is 0.412 + 12.3456 = 12.7576 s and the
// opponent's 0.5 + 12.9 = 13.4 s, which leaves a margin of 0.6424 s, printed as 0.642.
TimeSlip QuarterMile()
{
    TimeSlip slip;
    slip.finishMetres = kQuarter;
    slip.player = Car({60, 330, 660, 1000}, 1320, 0.412, 12.3456, 177.44f);
    // Car fills only the finish trap speed, so the figures for the 660 ft and 1320 ft traps are
    // set by hand.
    slip.player.trapKmh660 = 141.92f;
    slip.player.trapKmh1320 = 177.44f;
    slip.player.topGear = 6;
    slip.player.perfectShifts = 4;
    slip.player.nitroMetres = 250.0f;
    slip.opponent = Car({60, 330, 660, 1000}, 1320, 0.5, 12.9, 170.0f);
    slip.opponent.trapKmh660 = 138.0f;
    slip.opponent.trapKmh1320 = 170.0f;
    slip.opponent.topGear = 5;
    slip.playerWon = true;
    slip.marginSeconds = slip.opponent.elapsed - slip.player.elapsed;
    slip.marginMetres = 9.87f;
    return slip;
}

std::vector<std::string> Labels(const SlipSheet& sheet)
{
    std::vector<std::string> labels;
    for (const SlipRow& row : sheet.rows)
        labels.push_back(row.label);
    return labels;
}

// Returns the first row with this label, as a reference into the sheet, so the sheet must outlive
// it. A label that is not there records a failure and yields a static placeholder row, which lets
// the caller's comparison go on without a bad reference.
const SlipRow& Row(const SlipSheet& sheet, const std::string& label)
{
    for (const SlipRow& row : sheet.rows)
        if (row.label == label)
            return row;
    static const SlipRow none{"(missing)", "", ""};
    ADD_FAILURE() << "no row " << label;
    return none;
}
}   // namespace

TEST(SlipSheet, AQuarterMileSlipInEitherUnit)
{
    const struct
    {
        bool mph;
        const char* unit;
        const char* eighthTrap;
        const char* trap;
        const char* opponentTrap;
        const char* nitro;
        const char* margin;
    } cases[] = {
        // 141.92 km/h is 88.18499 mph; 177.44 km/h 110.256; 170 km/h 105.633; 250 m are 820 ft.
        {false, "km/h", "141.9", "177.4", "170.0", "at 250 m",
         "Margin of victory: 0.642 s, 9.9 m\nWinner: Ace"},
        {true, "mph", "88.18", "110.26", "105.63", "at 820 ft",
         "Margin of victory: 0.642 s, 32 ft\nWinner: Ace"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.unit);
        const SlipSheet sheet = MakeSlipSheet(QuarterMile(), {}, c.mph, "Ace", "Rival");
        const std::string u = c.unit;
        EXPECT_EQ(sheet.title, "Time slip - 1/4 mile");
        // The whole list is compared, so a row that is missing, extra or out of order fails here.
        // The speed rows carry the unit in their label, which is why the lookups below add u.
        EXPECT_EQ(Labels(sheet),
                  (std::vector<std::string>{"Reaction time", "60 ft", "330 ft", "1/8 mile", "1/8 mile " + u,
                                            "1000 ft", "1/4 mile ET", "1/4 mile " + u, "Top gear",
                                            "Perfect shifts", "Nitro"}));
        EXPECT_EQ(Row(sheet, "Reaction time").player, "0.412");
        EXPECT_EQ(Row(sheet, "Reaction time").opponent, "0.500");
        // 12.3456 rounds up to 12.346; this literal pins the rounding, while the 60 ft check below
        // borrows SlipSeconds and pins only the figure, about 2.632 s.
        EXPECT_EQ(Row(sheet, "1/4 mile ET").player, "12.346");
        EXPECT_EQ(Row(sheet, "1/4 mile ET").opponent, "12.900");
        EXPECT_EQ(Row(sheet, "60 ft").player, SlipSeconds(12.3456 * std::sqrt(60.0 / 1320.0)));
        EXPECT_EQ(Row(sheet, "1/8 mile " + u).player, c.eighthTrap);
        EXPECT_EQ(Row(sheet, "1/4 mile " + u).player, c.trap);
        EXPECT_EQ(Row(sheet, "1/4 mile " + u).opponent, c.opponentTrap);
        EXPECT_EQ(Row(sheet, "Top gear").player, "6");
        EXPECT_EQ(Row(sheet, "Perfect shifts").player, "4");
        EXPECT_EQ(Row(sheet, "Nitro").player, c.nitro);
        // QuarterMile never sets the opponent's nitro distance, so its column has words in place
        // of a distance.
        EXPECT_EQ(Row(sheet, "Nitro").opponent, "no nitro");
        EXPECT_EQ(sheet.margin, c.margin);
        // The strip's length stays in metres in both cases, also when the player reads mph.
        EXPECT_EQ(sheet.strip, "Strip: 1/4 mile (402.3 m)");
    }
}

// At 660 ft the finish takes over the 1/8 mile row: its label gains "ET" and there is no separate
// split. Its speed comes from trapKmh, since trapKmh660 is not set on this slip.
TEST(SlipSheet, AStripShorterThanAQuarterMileHasNoMarksBeyondItsFinish)
{
    TimeSlip slip;
    slip.finishMetres = kEighth;
    slip.player = Car({60, 330}, 660, 0.4, 7.9, 140.0f);
    slip.opponent = Car({60, 330}, 660, 0.45, 8.2, 136.0f);
    slip.playerWon = true;
    slip.marginSeconds = 0.35;
    const SlipSheet sheet = MakeSlipSheet(slip, {}, false, "Ace", "Rival");
    EXPECT_EQ(Labels(sheet),
              (std::vector<std::string>{"Reaction time", "60 ft", "330 ft", "1/8 mile ET", "1/8 mile km/h",
                                        "Top gear", "Perfect shifts", "Nitro"}));
    EXPECT_EQ(Row(sheet, "1/8 mile km/h").player, "140.0");

    // A strip of no standard length is named by its metres, and its marks stop short of it.
    slip.finishMetres = 250.0f;
    slip.player = Car({60, 330, 660}, 0, 0.4, 9.0, 150.0f);
    // The last mark, which Car made for a finish of 0 ft, is replaced by one at 250 m. The 660 ft
    // mark, about 201 m, lies before that finish and keeps its row, while 1000 ft, about 305 m,
    // would lie past it. Only the title and labels are checked on this sheet.
    slip.player.marks.back() = {0.0f, 250.0f, 9.0};
    slip.player.trapKmh660 = 120.0f;
    const SlipSheet odd = MakeSlipSheet(slip, {}, false, "Ace", "Rival");
    EXPECT_EQ(odd.title, "Time slip - 250 m");
    EXPECT_EQ(Labels(odd),
              (std::vector<std::string>{"Reaction time", "60 ft", "330 ft", "1/8 mile", "1/8 mile km/h",
                                        "250 m ET", "250 m km/h", "Top gear", "Perfect shifts", "Nitro"}));
}

TEST(SlipSheet, AnOpponentStillRunningShowsWhatItHasTimedSoFar)
{
    // A run at a steady 20 m/s after a 0.5 s reaction, stopped 120 m down a quarter mile.
    RunRecord run;
    // The last sample is at 6.6 s, where the car has covered 6.1 * 20 = 122 m: past 330 ft (100.6
    // m) and short of 660 ft (201.2 m).
    for (int i = 0; i <= 330; ++i)
    {
        const double t = i * 0.02;
        // The speed reads 72 km/h from the first sample on, even while the car stands, so the 0.5
        // s reaction shows only in the distance.
        run.samples.push_back({t, float(std::max(0.0, t - 0.5) * 20.0), 72.0f, 0.5f, 2, false});
    }
    run.shifts = {{1.0, 2, true}};
    const CarSlip soFar = SlipSoFar(run, kQuarter);
    EXPECT_FALSE(soFar.finished);
    EXPECT_NEAR(soFar.reaction, 0.5, 1e-9);
    ASSERT_EQ(soFar.marks.size(), 2u) << "60 ft and 330 ft are behind it, the 1/8 mile not yet";
    // 100.584 m at 20 m/s takes 5.0292 s, which falls between two samples 0.02 s apart. The
    // tolerance of 0.0001 s therefore needs a time interpolated between them.
    EXPECT_NEAR(soFar.marks[1].et, 330.0 * kMetresPerFoot / 20.0, 1e-4);
    EXPECT_EQ(soFar.perfectShifts, 1);
    EXPECT_EQ(soFar.topGear, 2);

    TimeSlip slip = QuarterMile();
    slip.opponent = soFar;
    // With no time gap to give, the margin line falls back on metres and says why.
    slip.marginSeconds.reset();
    const SlipSheet sheet = MakeSlipSheet(slip, {}, false, "Ace", "Rival");
    EXPECT_EQ(Row(sheet, "330 ft").opponent, SlipSeconds(330.0 * kMetresPerFoot / 20.0));
    // These rows stay because the player has figures for them; the opponent's side is filled with
    // kNoFigure.
    for (const char* label : {"1/8 mile", "1/8 mile km/h", "1000 ft", "1/4 mile ET", "1/4 mile km/h"})
        EXPECT_EQ(Row(sheet, label).opponent, kNoFigure) << label;
    EXPECT_EQ(sheet.margin, "Margin of victory: 9.9 m (the other car is still running)\nWinner: Ace");

    // Nothing timed before it moves.
    RunRecord standing;
    standing.samples = {{0.0, 0.0f, 0.0f, 0.0f, 1, false}, {0.02, 0.0f, 0.0f, 0.0f, 1, false}};
    EXPECT_TRUE(SlipSoFar(standing, kQuarter).marks.empty());
}

TEST(SlipSheet, NewBestsAreMarkedOnTheirLinesOnly)
{
    // The flags stand in the order ET, reaction, trap speed, while the expected labels follow the
    // order of the rows on the sheet.
    const struct
    {
        NewBests bests;
        std::vector<std::string> marked;
    } cases[] = {
        {{}, {}},
        {{true, false, false}, {"1/4 mile ET"}},
        {{false, true, true}, {"Reaction time", "1/4 mile km/h"}},
        {{true, true, true}, {"Reaction time", "1/4 mile ET", "1/4 mile km/h"}},
    };
    for (const auto& c : cases)
    {
        const SlipSheet sheet = MakeSlipSheet(QuarterMile(), c.bests, false, "Ace", "Rival");
        std::vector<std::string> marked;
        for (const SlipRow& row : sheet.rows)
            if (row.playerNewBest)
                marked.push_back(row.label);
        EXPECT_EQ(marked, c.marked);

        // In the printed columns the mark stands before the player's figure on its line.
        const SlipColumns columns = ColumnsOf(sheet, "Ace", "Rival");
        size_t lines = 0, tagged = 0;
        // Each search resumes one character past the last hit. A heading and one line a row, with
        // no newline at the end, give as many newlines as rows.
        for (size_t at = 0; (at = columns.player.find('\n', at)) != std::string::npos; ++at)
            ++lines;
        for (size_t at = 0; (at = columns.player.find(kNewBestTag, at)) != std::string::npos; ++at)
            ++tagged;
        EXPECT_EQ(lines, sheet.rows.size()) << "a heading line, then one a row";
        EXPECT_EQ(tagged, c.marked.size());
        EXPECT_EQ(columns.opponent.find(kNewBest), std::string::npos);
    }
    const SlipColumns columns =
        ColumnsOf(MakeSlipSheet(QuarterMile(), {true, false, false}, false, "Ace", "R"), "Ace", "R");
    // The newlines on both sides prove that the tag and the figure fill the line by themselves,
    // with nothing between or after them.
    EXPECT_NE(columns.player.find("\n" + kNewBestTag + "12.346\n"), std::string::npos) << columns.player;
}

// playerWon is still true from QuarterMile, so the zero margins alone must decide the wording, and
// no winner line may follow.
TEST(SlipSheet, ADeadHeatIsCalledOne)
{
    TimeSlip slip = QuarterMile();
    slip.opponent = slip.player;
    slip.marginSeconds = 0.0;
    slip.marginMetres = 0.0f;
    EXPECT_EQ(MakeSlipSheet(slip, {}, false, "Ace", "Rival").margin, "Dead heat");
}
