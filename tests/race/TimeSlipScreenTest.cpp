// The time slip screen in a race: its button on the results of a timed race, the slip printed
// from the race's own timing in the player's unit, the opponent followed until it arrives, the
// player's new bests marked, and the way back (Back, Escape, Enter) to the results as they were.
//
// The cars are moved by hand at every physics step along a steady acceleration from "GO!", so
// each car's run is a plain curve the slip times.

#include "race/RaceFixture.h"

#include "app/KeyControls.h"
#include "data/SpeedUnits.h"
#include "data/TimeSlip.h"
#include "platform/UIShape.h"
#include "ui/SlipSheet.h"

#include <gtest/gtest.h>

#include <sstream>
#include <tuple>

namespace
{
constexpr float kQuarterUnits = 1320.0f * kMetresPerFoot / kMetresPerWorldUnit + 1.0f;
constexpr float kEighthUnits = 660.0f * kMetresPerFoot / kMetresPerWorldUnit + 1.0f;

struct SlipRace
{
    explicit SlipRace(float finishFlagDistance) : race(Setup(finishFlagDistance)) {}
    static RaceSetup Setup(float distance)
    {
        RaceSetup setup;
        setup.finishFlagDistance = distance;
        return setup;
    }

    // Up to the start signal, then steps with each car at half its acceleration times the square
    // of the time since "GO!" (metres a second squared), until `done`.
    void Drive(float playerAcceleration, float opponentAcceleration, const std::function<bool()>& done)
    {
        if (!started)
        {
            race.Load();
            ASSERT_TRUE(race.RunUntilCars());
            ASSERT_TRUE(race.RunUntil([&] { return race.gm->goStep >= 0; }, 8.0f));
            started = true;
        }
        for (int guard = 0; guard < 5000 && !done(); ++guard)
        {
            const double t = race.gm->RaceClock() + race.tw.world.time.fixedDeltaTime;
            const auto place = [t](CarController& car, float x, float a)
            {
                car.transform().SetPosition({x, 0.0f, float(0.5 * a * t * t) / kMetresPerWorldUnit});
            };
            place(race.Player(), -2.0f, playerAcceleration);
            place(race.Opponent(), 2.0f, opponentAcceleration);
            race.tw.world.RunFrame(race.tw.world.time.fixedDeltaTime);
        }
        ASSERT_TRUE(done());
    }

    std::vector<std::string> Lines(const Text* label) const
    {
        std::vector<std::string> lines;
        std::istringstream in(label->DisplayedText());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The printed figure of a row, for the player or the opponent, without a "New best" before it.
    std::string Figure(const std::string& row, bool player) const
    {
        const std::string marked = MarkedFigure(row, player);
        const std::string mark = std::string(kNewBest) + "  ";
        return marked.rfind(mark, 0) == 0 ? marked.substr(mark.size()) : marked;
    }
    std::string MarkedFigure(const std::string& row, bool player) const
    {
        const std::vector<std::string> labels = Lines(race.Slip().labels);
        const std::vector<std::string> figures =
            Lines(player ? race.Slip().playerColumn : race.Slip().opponentColumn);
        for (size_t i = 0; i < labels.size() && i < figures.size(); ++i)
            if (labels[i] == row)
                return figures[i];
        return "(no row " + row + ")";
    }

    RaceScene race;
    bool started = false;
};

// Every object of the results with its state and text, to compare before and after.
std::vector<std::tuple<std::string, bool, std::string>> Snapshot(const GameObject& root)
{
    std::vector<std::tuple<std::string, bool, std::string>> all;
    std::function<void(const GameObject&)> visit = [&](const GameObject& o)
    {
        const Text* text = o.GetComponent<Text>();
        all.emplace_back(o.name, o.ActiveSelf(), text ? text->text : "");
        for (const GameObject* child : o.Children())
            visit(*child);
    };
    visit(root);
    return all;
}
}   // namespace

TEST(TimeSlipScreen, TheSlipPrintsTheRacesTimingInThePlayersUnitAndFollowsTheOpponentHome)
{
    for (const bool mph : {false, true})
    {
        SCOPED_TRACE(mph ? "mph" : "km/h");
        SlipRace s(kQuarterUnits);
        RaceScene& race = s.race;
        race.tw.store.SetInt(SaveKeys::kIsKmhOrMph, mph ? 1 : 0);
        UISystem& pointer = race.tw.InstallUI();
        s.Drive(12.0f, 9.0f, [&] { return race.gm->hasPlayerFinished; });
        GameManager& gm = *race.gm;
        ASSERT_TRUE(gm.slipTimed);
        ASSERT_FALSE(gm.hasOpponentFinished);
        ASSERT_TRUE(race.Shown(race.Results().timeSlipButton)) << "a timed race offers its slip";
        EXPECT_FALSE(race.Slip().IsShown());

        ASSERT_TRUE(pointer.Click(*race.Results().timeSlipButton));
        ASSERT_TRUE(race.Slip().IsShown());
        EXPECT_FALSE(race.Results().mainObject->ActiveSelf()) << "the slip takes the results' place";
        const std::string unit = mph ? "mph" : "km/h";
        EXPECT_EQ(race.Slip().title->text, "Time slip - 1/4 mile");
        EXPECT_EQ(s.Lines(race.Slip().labels),
                  (std::vector<std::string>{"", "Reaction time", "60 ft", "330 ft", "1/8 mile",
                                            "1/8 mile " + unit, "1000 ft", "1/4 mile ET", "1/4 mile " + unit,
                                            "Top gear", "Perfect shifts", "Nitro"}));
        // The player's figures are the race's timing, times to the thousandth; the first run on
        // the strip sets the car's bests.
        const CarSlip& p = gm.slip.player;
        EXPECT_EQ(s.MarkedFigure("1/4 mile ET", true), std::string(kNewBest) + "  " + SlipSeconds(p.et));
        EXPECT_EQ(s.Figure("Reaction time", true), SlipSeconds(p.reaction));
        EXPECT_EQ(s.Figure("1/4 mile ET", true), SlipSeconds(p.et));
        EXPECT_EQ(s.Figure("330 ft", true), SlipSeconds(p.marks[1].et));
        // At 12 m/s² from rest the car covers the last 66 ft before the quarter at about 97.7 m/s.
        ASSERT_TRUE(p.trapKmh1320);
        const float trap = mph ? *p.trapKmh1320 / kKmPerMile : *p.trapKmh1320;
        EXPECT_NEAR(std::stof(s.Figure("1/4 mile " + unit, true)), trap, mph ? 0.005f : 0.05f);
        EXPECT_EQ(s.Figure("1/4 mile " + unit, true).find('.') + (mph ? 3 : 2),
                  s.Figure("1/4 mile " + unit, true).size())
            << "two decimals in mph, one in km/h";
        EXPECT_EQ(s.Figure("Nitro", true), "no nitro");
        // The opponent, still running, shows the marks it has passed and dashes for the rest.
        EXPECT_NE(s.Lines(race.Slip().opponentColumn)[0].find("(running)"), std::string::npos);
        EXPECT_NE(s.Figure("1/8 mile", false), kNoFigure);
        EXPECT_EQ(s.Figure("1/4 mile ET", false), kNoFigure);
        EXPECT_NE(race.Slip().margin->text.find("still running"), std::string::npos)
            << race.Slip().margin->text;

        // Step by step it reaches 1000 ft, then its finish; the slip follows.
        const float thousand = 1000.0f * kMetresPerFoot;
        s.Drive(12.0f, 9.0f, [&] { return race.Opponent().run.samples.back().metres > thousand + 1.0f; });
        EXPECT_NE(s.Figure("1000 ft", false), kNoFigure) << "printed while it runs";
        s.Drive(12.0f, 9.0f, [&] { return gm.hasOpponentFinished; });
        ASSERT_TRUE(gm.slip.opponent.finished);
        EXPECT_EQ(s.Figure("1/4 mile ET", false), SlipSeconds(gm.slip.opponent.et));
        EXPECT_EQ(s.Lines(race.Slip().opponentColumn)[0].find("(running)"), std::string::npos);
        ASSERT_TRUE(gm.slip.marginSeconds);
        EXPECT_NE(race.Slip().margin->text.find(SlipSeconds(*gm.slip.marginSeconds) + " s"),
                  std::string::npos)
            << race.Slip().margin->text;
        // The chart is drawn on its object, with the unit on its speed axis.
        ASSERT_NE(race.Slip().chart->GetComponent<Shape>(), nullptr);
        EXPECT_FALSE(race.Slip().chart->GetComponent<Shape>()->parts.empty());
        bool unitLabel = false;
        for (const GameObject* label : race.Slip().chart->FindChild("Labels")->Children())
            unitLabel |= label->ActiveSelf() && label->GetComponent<Text>()->text == unit;
        EXPECT_TRUE(unitLabel);
    }
}

TEST(TimeSlipScreen, AnEighthMileSlipHasNoQuarterMarksAndShowsTheNewBests)
{
    SlipRace s(kEighthUnits);
    RaceScene& race = s.race;
    s.Drive(10.0f, 11.0f, [&] { return race.gm->hasPlayerFinished && race.gm->hasOpponentFinished; });
    ASSERT_TRUE(race.gm->slipTimed);
    EXPECT_EQ(race.Results().result->text, "Defeat");
    // The records mark what this run beat at the player's finish; the slip only shows it.
    race.gm->newBests = NewBests{true, false, true};
    race.Results().timeSlipButton->onClick.Invoke();
    ASSERT_TRUE(race.Slip().IsShown());
    EXPECT_EQ(race.Slip().title->text, "Time slip - 1/8 mile");
    EXPECT_EQ(s.Lines(race.Slip().labels),
              (std::vector<std::string>{"", "Reaction time", "60 ft", "330 ft", "1/8 mile ET",
                                        "1/8 mile km/h", "Top gear", "Perfect shifts", "Nitro"}));
    const std::string newBest = std::string(kNewBest) + "  ";
    EXPECT_EQ(s.MarkedFigure("1/8 mile ET", true), newBest + SlipSeconds(race.gm->slip.player.et));
    EXPECT_EQ(s.MarkedFigure("Reaction time", true), newBest + SlipSeconds(race.gm->slip.player.reaction));
    EXPECT_EQ(s.MarkedFigure("1/8 mile km/h", true).find(kNewBest), std::string::npos);
    EXPECT_EQ(s.Figure("1/8 mile ET", false), SlipSeconds(race.gm->slip.opponent.et));
    EXPECT_NE(race.Slip().margin->text.find("Winner: " + race.gm->opponentName), std::string::npos);
}

TEST(TimeSlipScreen, BackEscapeAndEnterReturnToTheResultsExactlyAsTheyWere)
{
    SlipRace s(kEighthUnits);
    RaceScene& race = s.race;
    UISystem& pointer = race.tw.InstallUI();
    KeyControls keys{race.tw.world};
    keys.Install();
    s.Drive(10.0f, 6.0f, [&] { return race.gm->hasPlayerFinished; });
    race.Frames(1);
    const auto before = Snapshot(*race.Results().mainObject);
    const auto key = [&](Key k)
    {
        race.tw.input.SetKey(k, true);
        race.Frames(1);
        race.tw.input.SetKey(k, false);
        race.Frames(1);
    };
    const struct
    {
        const char* how;
        std::function<void()> back;
    } ways[] = {
        {"the Back button",
         [&]
         {
             EXPECT_TRUE(pointer.Click(*race.Slip().backButton));
         }},
        {"the back key",
         [&]
         {
             key(Key::Escape);
         }},
        {"Enter",
         [&]
         {
             key(Key::Enter);
         }},
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.how);
        ASSERT_TRUE(pointer.Click(*race.Results().timeSlipButton));
        ASSERT_TRUE(race.Slip().IsShown());
        ASSERT_FALSE(ReachableByPointer(race.tw.world, *race.Results().restart)) << "hidden under the slip";
        way.back();
        EXPECT_FALSE(race.Slip().IsShown());
        EXPECT_FALSE(race.gm->pause) << "leaving the slip is not a pause";
        EXPECT_EQ(Snapshot(*race.Results().mainObject), before);
        EXPECT_TRUE(ReachableByPointer(race.tw.world, *race.Results().restart));
    }
    // On the results themselves the back key still pauses, as it always did.
    key(Key::Escape);
    EXPECT_TRUE(race.gm->pause);
}

TEST(TimeSlipScreen, AnUntimedRaceOffersNoSlip)
{
    RaceScene race;
    race.Load();
    ASSERT_TRUE(race.RunUntilCars());
    // Cars put at the line without a run from the start signal: the frame clocks judge the race.
    ASSERT_FALSE(race.gm->slipTimed);
    race.gm->ShowMenu(true);
    EXPECT_TRUE(race.Shown(race.Results().restart));
    EXPECT_FALSE(race.Shown(race.Results().timeSlipButton));
    race.gm->OpenTimeSlip();
    EXPECT_FALSE(race.Slip().IsShown());
    EXPECT_TRUE(race.Results().mainObject->ActiveSelf());
}
