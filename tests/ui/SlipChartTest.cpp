// The slip chart's arithmetic: round axes, thinning that keeps what the eye reads off a trace
// (its peaks, dips and where two traces cross), the shifts marked where and when they happened,
// nitro's stretch, and a drawing that stays inside its area.
#include "ui/SlipChart.h"

#include "data/SpeedUnits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// A run on a 50 Hz clock that waits `reaction` seconds, then gains speed at `kmhPerSecond`,
// dropping 15 km/h at each shift time; revs climb from the shift and fall back.
RunRecord SyntheticRun(double reaction, float kmhPerSecond, std::vector<ShiftEvent> shifts, double seconds,
                       std::optional<std::pair<double, double>> nitro = std::nullopt)
{
    RunRecord run;
    run.shifts = shifts;
    float metres = 0.0f, kmh = 0.0f;
    double lastShift = reaction;
    size_t next = 0;
    for (int i = 0; i * 0.02 <= seconds + 1e-9; ++i)
    {
        const double t = i * 0.02;
        RunSample s;
        s.time = t;
        if (t > reaction)
        {
            kmh += kmhPerSecond * 0.02f;
            if (next < shifts.size() && t >= shifts[next].time)
            {
                kmh -= 15.0f;
                lastShift = t;
                ++next;
            }
            metres += kmh / 3.6f * 0.02f;
        }
        else
            kmh = 40.0f;   // the figure revving on the line
        s.metres = metres;
        s.kmh = kmh;
        s.revs = float(std::clamp((t - lastShift) / 2.0, 0.0, 1.0));
        s.nitro = nitro && t >= nitro->first && t <= nitro->second;
        run.samples.push_back(s);
    }
    return run;
}

// Where a polyline of points crosses another, by linear interpolation over a fine clock.
std::optional<double> FirstCrossing(const std::vector<ChartPoint>& a, const std::vector<ChartPoint>& b)
{
    const auto at = [](const std::vector<ChartPoint>& p, double t)
    {
        const auto after = std::find_if(p.begin(), p.end(), [t](const ChartPoint& c) { return c.time >= t; });
        if (after == p.end())
            return double(p.back().value);
        if (after == p.begin())
            return double(after->value);
        const ChartPoint& before = *std::prev(after);
        return before.value + (after->value - before.value) * (t - before.time) / (after->time - before.time);
    };
    const double start = std::max(a.front().time, b.front().time);
    double previous = at(a, start) - at(b, start);
    for (double t = start; t <= std::min(a.back().time, b.back().time); t += 0.001)
    {
        const double d = at(a, t) - at(b, t);
        if ((d > 0) != (previous > 0))
            return t;
        previous = d;
    }
    return std::nullopt;
}
}   // namespace

TEST(SlipChart, AxesRunFromZeroToARoundTopInRoundSteps)
{
    const struct
    {
        double highest;
        int maxSteps;
        double top, step;
    } cases[] = {
        {163.2, 8, 175.0, 25.0}, {163.2, 6, 200.0, 50.0},   {17.9, 8, 20.0, 2.5}, {12.0, 6, 12.0, 2.0},
        {0.37, 4, 0.4, 0.1},     {980.0, 5, 1000.0, 200.0}, {0.0, 5, 1.0, 0.2},   // nothing to show still
                                                                                  // makes an axis
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.highest);
        const ChartAxis axis = RoundAxis(c.highest, c.maxSteps);
        EXPECT_NEAR(axis.top, c.top, 1e-9);
        EXPECT_NEAR(axis.step, c.step, 1e-9);
        EXPECT_GE(axis.top, c.highest);
        EXPECT_LE(int(axis.ticks.size()) - 1, c.maxSteps);
        EXPECT_EQ(axis.ticks.front(), 0.0);
        EXPECT_NEAR(axis.ticks.back(), axis.top, 1e-9);
    }
    EXPECT_EQ(TickText(175.0, 25.0), "175");
    EXPECT_EQ(TickText(7.5, 2.5), "7.5");
    EXPECT_EQ(TickText(5.0, 2.5), "5.0");
    EXPECT_EQ(TickText(0.3, 0.1), "0.3");
    EXPECT_EQ(TickText(6000.0, 2000.0), "6000");
}

TEST(SlipChart, ThinningKeepsThePeaksTheDipsAndTheCrossings)
{
    const RunRecord fast = SyntheticRun(0.3, 30.0f, {{2.0, 2, true}, {4.5, 3, false}, {7.0, 4, true}}, 12.0);
    const RunRecord slow = SyntheticRun(0.6, 26.0f, {{2.6, 2, false}}, 12.0);
    const std::vector<ChartPoint> a = SpeedTrace(fast.samples, false);
    const std::vector<ChartPoint> b = SpeedTrace(slow.samples, false);
    const int buckets = 60;
    const std::vector<ChartPoint> thinA = ThinPoints(a, buckets), thinB = ThinPoints(b, buckets);
    EXPECT_LE(thinA.size(), size_t(2 * buckets + 2));
    EXPECT_LT(thinA.size(), a.size() / 3);

    const auto byValue = [](const ChartPoint& x, const ChartPoint& y)
    {
        return x.value < y.value;
    };
    EXPECT_EQ(std::max_element(thinA.begin(), thinA.end(), byValue)->value,
              std::max_element(a.begin(), a.end(), byValue)->value);
    EXPECT_EQ(std::min_element(thinA.begin(), thinA.end(), byValue)->value,
              std::min_element(a.begin(), a.end(), byValue)->value);
    // Each shift's drop is still there: the lowest point just after it.
    for (const ShiftEvent& shift : fast.shifts)
    {
        float lowest = 1e9f, kept = 1e9f;
        for (const ChartPoint& p : a)
            if (p.time >= shift.time && p.time < shift.time + 0.1)
                lowest = std::min(lowest, p.value);
        for (const ChartPoint& p : thinA)
            if (p.time >= shift.time && p.time < shift.time + 0.1)
                kept = std::min(kept, p.value);
        EXPECT_EQ(kept, lowest) << "the drop at " << shift.time;
    }
    EXPECT_EQ(thinA.front().time, a.front().time);
    EXPECT_EQ(thinA.back().time, a.back().time);
    EXPECT_TRUE(std::is_sorted(thinA.begin(), thinA.end(),
                               [](const ChartPoint& x, const ChartPoint& y) { return x.time < y.time; }));

    // The traces cross where they did, to within a bucket.
    const std::optional<double> crossed = FirstCrossing(a, b);
    const std::optional<double> thinCrossed = FirstCrossing(thinA, thinB);
    ASSERT_TRUE(crossed && thinCrossed);
    EXPECT_NEAR(*thinCrossed, *crossed, 12.0 / buckets);

    // Few points stay as they are.
    const std::vector<ChartPoint> few(a.begin(), a.begin() + 10);
    EXPECT_EQ(ThinPoints(few, 60).size(), few.size());
}

TEST(SlipChart, ShiftsAreMarkedAtTheirTimesOnTheSpeedTraceAndNitroIsShadedWhereItBurned)
{
    const RunRecord player = SyntheticRun(0.4, 30.0f, {{2.0, 2, true}, {4.5, 3, false}, {7.0, 4, true}}, 11.0,
                                          std::make_pair(5.0, 7.5));
    const RunRecord opponent = SyntheticRun(0.5, 25.0f, {}, 12.0);
    for (bool mph : {false, true})
    {
        SCOPED_TRACE(mph ? "mph" : "km/h");
        const SlipChartDrawing d = DrawSlipChart({640, 480}, player, opponent, mph, "Ace", "Rival");
        const ChartFrame& f = d.frame;
        // The plot inside the area, the longer run and the fastest speed on it.
        EXPECT_GE(f.plot.x, 0.0f);
        EXPECT_LE(f.plot.x + f.plot.width, 640.0f);
        EXPECT_LE(f.plot.y + f.plot.height, 480.0f);
        EXPECT_GE(f.time.top, 12.0);
        const float fastest = player.samples.back().kmh / (mph ? kKmPerMile : 1.0f);
        EXPECT_GE(f.speed.top, fastest);
        EXPECT_EQ(f.revs.top, double(kRpmAtFullRevs));

        ASSERT_EQ(d.shifts.size(), 3u);
        for (size_t i = 0; i < d.shifts.size(); ++i)
        {
            const ShiftEvent& shift = player.shifts[i];
            EXPECT_EQ(d.shifts[i].perfect, shift.perfect);
            EXPECT_FLOAT_EQ(d.shifts[i].at.x, f.plot.x + f.plot.width * float(shift.time / f.time.top));
            EXPECT_FLOAT_EQ(d.shifts[i].at.y, f.YSpeed(SpeedAt(player.samples, shift.time, mph)));
        }
        // Every part lies within the chart.
        for (const ShapePart& part : d.parts)
            for (const glm::vec2& p : part.points)
            {
                EXPECT_GE(p.x, -1.0f);
                EXPECT_LE(p.x, 641.0f);
                EXPECT_GE(p.y, -1.0f);
                EXPECT_LE(p.y, 481.0f);
            }
        // The labels name the unit, the revs' scale, both cars and the marks.
        const auto labelled = [&](const std::string& text)
        {
            return std::any_of(d.labels.begin(), d.labels.end(),
                               [&](const ChartLabel& l) { return l.text == text; });
        };
        for (const char* text :
             {"rpm", "8000", "Ace", "Rival", "shift", "perfect shift", "nitro", "time (s)"})
            EXPECT_TRUE(labelled(text)) << text;
        EXPECT_TRUE(labelled(mph ? "mph" : "km/h"));
        EXPECT_FALSE(labelled(mph ? "km/h" : "mph"));
    }

    const std::vector<TimeSpan> spans = NitroSpans(player.samples);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_NEAR(spans[0].from, 4.98, 1e-9) << "from the step in which it lit";
    EXPECT_NEAR(spans[0].to, 7.5, 1e-9);
    EXPECT_TRUE(NitroSpans(SyntheticRun(0.4, 30.0f, {}, 5.0).samples).empty());
}

TEST(SlipChart, TheSpeedTraceStandsAtZeroUntilTheCarMoves)
{
    const RunRecord run = SyntheticRun(0.5, 30.0f, {}, 2.0);
    const std::vector<ChartPoint> trace = SpeedTrace(run.samples, false);
    ASSERT_EQ(trace.size(), run.samples.size());
    for (size_t i = 0; i < trace.size(); ++i)
    {
        if (run.samples[i].time < 0.5)
            EXPECT_EQ(trace[i].value, 0.0f) << "at " << run.samples[i].time << ", revving on the line";
        else
            EXPECT_EQ(trace[i].value, run.samples[i].kmh);
    }
}

TEST(SlipChart, FiguresOffTheirAxesAreDrawnAtThePlotsEdge)
{
    RunRecord run = SyntheticRun(0.2, 30.0f, {}, 3.0);
    run.samples[40].revs = 1.3f;   // past the gear's limit
    run.samples[60].kmh = -5.0f;   // a figure below zero
    const SlipChartDrawing d = DrawSlipChart({500, 400}, run, run, false, "A", "B");
    const Rect& p = d.frame.plot;
    EXPECT_EQ(d.frame.YRevs(1.3 * kRpmAtFullRevs), p.y);
    EXPECT_EQ(d.frame.YSpeed(-5.0), p.y + p.height);
    // Nothing drawn goes below the plot or above the chart.
    for (const ShapePart& part : d.parts)
        for (const glm::vec2& point : part.points)
        {
            EXPECT_GE(point.y, 0.0f);
            EXPECT_LE(point.y, p.y + p.height + 1.0f);
        }
}
