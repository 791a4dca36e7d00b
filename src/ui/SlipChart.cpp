/*
 * Turns two recorded runs into a chart held as plain data, then puts that data onto widgets.
 * DrawSlipChart finds the longest time and the highest speed of both runs, and FrameChart derives
 * the plot area and the axes from them. Traces, shift marks, nitro bands and tick labels are all
 * placed through that one ChartFrame, which keeps them aligned. ShowSlipChart is the step that
 * touches game objects, and it reuses those of an earlier drawing.
 */
#include "ui/SlipChart.h"

#include "data/SpeedUnits.h"
#include "platform/Engine.h"
#include "platform/Object.h"
#include "ui/SlipSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// ---------------------------------------------------------------- arithmetic

std::vector<ChartPoint> ThinPoints(const std::vector<ChartPoint>& points, int buckets)
{
    // Reduces a trace to at most 2 * buckets + 2 points: the first, the last, and the lowest and
    // highest of each time slice between them. Keeping both extremes preserves short spikes that
    // plain skipping could lose. The points must be in time order.
    buckets = std::max(buckets, 1);
    // A trace that already fits is returned unchanged. This covers empty and one-point traces too,
    // so front and back exist below.
    if (points.size() <= size_t(buckets) * 2 + 2)
        return points;
    const double start = points.front().time;
    const double span = points.back().time - start;
    // With no time between the ends, the slice formula would divide by zero.
    if (span <= 0.0)
        return {points.front(), points.back()};
    struct Extremes
    {
        size_t low = 0, high = 0;
        bool any = false;
    };
    std::vector<Extremes> kept(static_cast<size_t>(buckets));
    for (size_t i = 1; i + 1 < points.size(); ++i)
    {
        // With start 0, span 10 and 5 buckets, time 4.2 gives 2.1 and lands in slice 2. A point at
        // the end time would give 5, which the clamp puts into slice 4.
        const int b = std::clamp(int((points[i].time - start) / span * buckets), 0, buckets - 1);
        Extremes& e = kept[size_t(b)];
        // The slice's first point starts as both extremes; on equal values the earlier point
        // stays.
        if (!e.any)
            e = {i, i, true};
        if (points[i].value < points[e.low].value)
            e.low = i;
        if (points[i].value > points[e.high].value)
            e.high = i;
    }
    std::vector<ChartPoint> thinned{points.front()};
    for (const Extremes& e : kept)
    {
        if (!e.any)
            continue;
        // The extremes are added in time order, so the line never runs backwards; a slice whose
        // lowest and highest are the same point adds it once.
        const size_t first = std::min(e.low, e.high), second = std::max(e.low, e.high);
        thinned.push_back(points[first]);
        if (second != first)
            thinned.push_back(points[second]);
    }
    thinned.push_back(points.back());
    return thinned;
}

// Takes the smallest step of 1, 2, 2.5, 5 or 10 times a power of ten that reaches highest within
// maxSteps. For 187 and 8 steps, raw is 23.375 and magnitude 10; steps of 10 and 20 reach only 80
// and 160, while 25 reaches 200. The axis then runs from 0 to 200 with nine ticks.
ChartAxis RoundAxis(double highest, int maxSteps)
{
    maxSteps = std::max(maxSteps, 1);
    // The logarithm below needs a positive number, so zero or a negative highest becomes 1.
    highest = highest > 0.0 ? highest : 1.0;
    const double raw = highest / maxSteps;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    ChartAxis axis;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    {
        axis.step = m * magnitude;
        // The tolerance keeps a rounding error from rejecting a step that fits exactly.
        if (axis.step * maxSteps >= highest * (1.0 - 1e-9))
            break;
    }
    // Uses only the steps needed: 100 with at most 7 steps gets a step of 20 and 5 steps. The
    // small subtraction keeps a highest that lies on a tick from gaining an extra step.
    const int steps = std::max(1, int(std::ceil(highest / axis.step - 1e-9)));
    axis.top = axis.step * steps;
    for (int i = 0; i <= steps; ++i)
        axis.ticks.push_back(axis.step * i);
    return axis;
}

std::string TickText(double value, double step)
{
    // Looks for the fewest decimals, up to 3, at which the step itself is exact, so the ticks of
    // one axis share a format. A step of 2.5 needs one decimal, and the value 5 then reads 5.0.
    int decimals = 0;
    while (decimals < 3)
    {
        const double scaled = step * std::pow(10.0, decimals);
        if (std::fabs(scaled - std::round(scaled)) < 1e-6)
            break;
        ++decimals;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

namespace
{
// Room around the plot: two legend rows and the axis titles above, tick labels beside and below.
constexpr float kLegendRow = 24.0f;
// This is 78 pixels: the legend rows fill 0 to 48, and the axis titles start 26 above the plot, at
// 52. Changing one of these means checking the offsets in DrawSlipChart.
constexpr float kPlotTop = 2.0f * kLegendRow + 30.0f;
constexpr float kPlotLeft = 58.0f;
constexpr float kPlotRight = 66.0f;
// Tick labels take 4 to 24 pixels below the plot and the time title 24 to 44.
constexpr float kPlotBottom = 48.0f;
constexpr double kRpmStep = 2000.0;
}   // namespace

float ChartFrame::X(double seconds) const
{
    // Not clamped, unlike the vertical figures: DrawSlipChart builds the time axis to reach at
    // least the last sample of both runs.
    return plot.x + plot.width * float(seconds / time.top);
}

// A figure off its axis (revs past the limit, a speed figure below zero) is drawn at the plot's
// edge rather than over the labels around it.
float ChartFrame::YSpeed(double value) const
{
    // Y grows downwards, so 0 lies on the bottom edge. In a plot 300 high with a top of 200, a
    // speed of 50 is drawn 225 below the plot's top.
    return plot.y + plot.height * (1.0f - std::clamp(float(value / speed.top), 0.0f, 1.0f));
}

float ChartFrame::YRevs(double rpm) const
{
    return plot.y + plot.height * (1.0f - std::clamp(float(rpm / revs.top), 0.0f, 1.0f));
}

ChartFrame FrameChart(glm::vec2 size, double seconds, double topSpeed)
{
    ChartFrame frame;
    // The minimum of 10 keeps the plot's size positive on a chart smaller than its margins.
    frame.plot = Rect{kPlotLeft, kPlotTop, std::max(size.x - kPlotLeft - kPlotRight, 10.0f),
                      std::max(size.y - kPlotTop - kPlotBottom, 10.0f)};
    // About one time tick every 70 pixels and one speed tick every 50.
    frame.time = RoundAxis(seconds, std::clamp(int(frame.plot.width / 70.0f), 2, 12));
    // A plot 300 high allows 6 steps; a top speed of 187 then gets steps of 50 and an axis up to
    // 200.
    frame.speed = RoundAxis(topSpeed, std::clamp(int(frame.plot.height / 50.0f), 2, 10));
    // The revs axis does not depend on the runs: its top is the rpm that RevsTrace gives for a
    // revs figure of 1.
    frame.revs.top = kRpmAtFullRevs;
    frame.revs.step = kRpmStep;
    for (double rpm = 0.0; rpm <= kRpmAtFullRevs + 1e-6; rpm += kRpmStep)
        frame.revs.ticks.push_back(rpm);
    return frame;
}

float ChartSpeed(const RunSample& sample, bool mph)
{
    return mph ? sample.kmh / kKmPerMile : sample.kmh;
}

float SpeedAt(const std::vector<RunSample>& samples, double time, bool mph)
{
    if (samples.empty())
        return 0.0f;
    // Finds the first sample at or after the time, which relies on samples being in time order.
    const auto after =
        std::find_if(samples.begin(), samples.end(), [time](const RunSample& s) { return s.time >= time; });
    if (after == samples.end())
        return ChartSpeed(samples.back(), mph);
    // Before the first sample its speed is used as it is. Testing for begin also guarantees that
    // std::prev below has a sample to return.
    if (after == samples.begin() || after->time == time)
        return ChartSpeed(*after, mph);
    const RunSample& before = *std::prev(after);
    // The time lies strictly between the two samples here, so the divisor is above zero. With 100
    // at 2.0 s and 120 at 2.5 s, time 2.2 gives a fraction of 0.4 and a speed of 108.
    const float fraction = float((time - before.time) / (after->time - before.time));
    return ChartSpeed(before, mph) + (ChartSpeed(*after, mph) - ChartSpeed(before, mph)) * fraction;
}

std::vector<ShiftMarker> ShiftMarkers(const ChartFrame& frame, const RunRecord& run, bool mph)
{
    std::vector<ShiftMarker> markers;
    // A shift can fall between two samples, so its height is interpolated by SpeedAt.
    for (const ShiftEvent& shift : run.shifts)
        markers.push_back({shift.time,
                           {frame.X(shift.time), frame.YSpeed(SpeedAt(run.samples, shift.time, mph))},
                           shift.perfect,
                           shift.toGear});
    return markers;
}

std::vector<TimeSpan> NitroSpans(const std::vector<RunSample>& samples)
{
    std::vector<TimeSpan> spans;
    bool burning = false;
    for (size_t i = 0; i < samples.size(); ++i)
    {
        // A span opens at the sample before the first burning one, which gives even a burn of one
        // sample some width. Off at 1.0, on at 1.1 and 1.2, off at 1.3 becomes 1.0 to 1.2. A burn
        // in the very first sample starts at that sample.
        if (samples[i].nitro && !burning)
            spans.push_back({i > 0 ? samples[i - 1].time : samples[i].time, samples[i].time});
        if (samples[i].nitro)
            spans.back().to = samples[i].time;
        burning = samples[i].nitro;
    }
    return spans;
}

std::vector<ChartPoint> SpeedTrace(const std::vector<RunSample>& samples, bool mph)
{
    // On the line the speed figure is the engine revving against the brake; the car stands until
    // its first move.
    const double moved = FirstMoveTime(samples).value_or(samples.empty() ? 0.0 : samples.back().time);
    std::vector<ChartPoint> points;
    points.reserve(samples.size());
    for (const RunSample& s : samples)
        points.push_back({s.time, s.time < moved ? 0.0f : ChartSpeed(s, mph)});
    return points;
}

// ---------------------------------------------------------------- the drawing

namespace
{
std::vector<glm::vec2> Circle(glm::vec2 centre, float radius, int corners, bool closed)
{
    std::vector<glm::vec2> points;
    // A closed circle repeats its first corner, as a line needs that to join up; the modulo makes
    // the repeated point identical. With 14 corners that is 15 points.
    for (int i = 0; i < corners + (closed ? 1 : 0); ++i)
    {
        const float a = 6.2831853f * float(i % corners) / float(corners);
        points.push_back(centre + radius * glm::vec2(std::cos(a), std::sin(a)));
    }
    return points;
}

void Marker(Shape& shape, glm::vec2 at, bool perfect, const SlipChartColors& colors)
{
    if (perfect)
        shape.AddPolygon(Circle(at, 6.0f, 14, false), colors.perfectShift);
    else
        shape.AddLine(Circle(at, 5.0f, 14, true), 2.0f, colors.shift);
}

std::vector<ChartPoint> RevsTrace(const std::vector<RunSample>& samples)
{
    std::vector<ChartPoint> points;
    points.reserve(samples.size());
    for (const RunSample& s : samples)
        points.push_back({s.time, s.revs * kRpmAtFullRevs});
    return points;
}

// A rough width of a label, for laying the legend out in a row (DejaVu Sans is about this wide).
float TextWidth(const std::string& text, int fontSize)
{
    // size() counts bytes, so a name with characters outside ASCII is estimated wider than its
    // letter count suggests.
    return 0.58f * float(fontSize) * float(text.size());
}
}   // namespace

SlipChartDrawing DrawSlipChart(glm::vec2 size, const RunRecord& player, const RunRecord& opponent, bool mph,
                               const std::string& playerName, const std::string& opponentName,
                               const SlipChartColors& colors)
{
    // These minimums give the axes a usable range even when both runs are empty.
    double seconds = 1.0;
    double topSpeed = 10.0;
    // Both runs share one scale, so their lines can be compared. Reading the speed trace instead
    // of the raw samples keeps revving before the start from stretching the speed axis.
    for (const RunRecord* run : {&player, &opponent})
        for (const ChartPoint& c : SpeedTrace(run->samples, mph))
        {
            seconds = std::max(seconds, c.time);
            topSpeed = std::max(topSpeed, double(c.value));
        }
    SlipChartDrawing d;
    d.frame = FrameChart(size, seconds, topSpeed);
    const ChartFrame& f = d.frame;
    const Rect& p = f.plot;
    const float right = p.x + p.width, bottom = p.y + p.height;
    Shape shape;
    constexpr int kTickFont = 15;

    // Bands are drawn for the player's nitro only, at least one pixel wide so that a very short
    // burn still shows.
    for (const TimeSpan& span : NitroSpans(player.samples))
        shape.AddRect(Rect{f.X(span.from), p.y, std::max(f.X(span.to) - f.X(span.from), 1.0f), p.height},
                      colors.nitro);

    for (double v : f.speed.ticks)
    {
        const float y = f.YSpeed(v);
        // Zero gets a label but no grid line, because the axis drawn below already runs there.
        if (v > 0.0)
            shape.AddLine({{p.x, y}, {right, y}}, 1.0f, colors.grid);
        d.labels.push_back({Rect{p.x - 54.0f, y - 10.0f, 48.0f, 20.0f}, TickText(v, f.speed.step),
                            Text::Align::MiddleRight, colors.text, kTickFont});
    }
    for (double t : f.time.ticks)
    {
        const float x = f.X(t);
        if (t > 0.0)
            shape.AddLine({{x, p.y}, {x, bottom}}, 1.0f, colors.grid);
        d.labels.push_back({Rect{x - 30.0f, bottom + 4.0f, 60.0f, 20.0f}, TickText(t, f.time.step),
                            Text::Align::UpperCenter, colors.text, kTickFont});
    }
    for (double rpm : f.revs.ticks)
        d.labels.push_back({Rect{right + 6.0f, f.YRevs(rpm) - 10.0f, 58.0f, 20.0f},
                            TickText(rpm, f.revs.step), Text::Align::MiddleLeft, colors.revs, kTickFont});
    shape.AddLine({{p.x, p.y}, {p.x, bottom}, {right, bottom}, {right, p.y}}, 1.5f, colors.axis);
    d.labels.push_back({Rect{p.x - 54.0f, p.y - 26.0f, 120.0f, 20.0f}, SpeedUnitName(mph),
                        Text::Align::MiddleLeft, colors.text, 16});
    d.labels.push_back(
        {Rect{right - 60.0f, p.y - 26.0f, 124.0f, 20.0f}, "rpm", Text::Align::MiddleRight, colors.revs, 16});
    d.labels.push_back({Rect{p.x + p.width * 0.5f - 80.0f, bottom + 24.0f, 160.0f, 20.0f}, "time (s)",
                        Text::Align::UpperCenter, colors.text, 16});

    // Two pixels of plot a bucket is finer than a line is wide.
    const int buckets = std::max(1, int(p.width / 2.0f));
    // Thins the trace before mapping it to pixels: a plot 700 wide has 350 buckets, so a line gets
    // at most 702 points. The flag selects the revs axis on the right or the speed axis on the
    // left.
    const auto plotLine = [&](const std::vector<ChartPoint>& trace, bool revs, float width, Color color)
    {
        std::vector<glm::vec2> points;
        for (const ChartPoint& c : ThinPoints(trace, buckets))
            points.push_back({f.X(c.time), revs ? f.YRevs(c.value) : f.YSpeed(c.value)});
        shape.AddLine(std::move(points), width, color);
    };
    plotLine(RevsTrace(player.samples), true, 1.5f, colors.revs);
    plotLine(SpeedTrace(opponent.samples, mph), false, 2.5f, colors.opponent);
    plotLine(SpeedTrace(player.samples, mph), false, 2.5f, colors.player);

    d.shifts = ShiftMarkers(f, player, mph);
    for (const ShiftMarker& m : d.shifts)
        Marker(shape, m.at, m.perfect, colors);

    // The legend: the two cars and the revs in the first row, the marks in the second.
    constexpr int kLegendFont = 16;
    float x = p.x;
    // Places one swatch and its label at x, then moves x on for the next entry, so the order of
    // the calls is the order in the row. "nitro" is estimated at 46.4, gets a label 54.4 wide and
    // advances x by 100.4. The cap of 230 limits how far a long name pushes the rest.
    const auto entry = [&](float y, const std::string& text, auto&& swatch)
    {
        swatch(glm::vec2(x + 12.0f, y + kLegendRow * 0.5f));
        const float width = std::min(TextWidth(text, kLegendFont) + 8.0f, 230.0f);
        d.labels.push_back(
            {Rect{x + 28.0f, y, width, kLegendRow}, text, Text::Align::MiddleLeft, colors.text, kLegendFont});
        x += 28.0f + width + 18.0f;
    };
    const auto lineSwatch = [&](Color color, float width)
    {
        // Colour and width are captured by value because the returned function runs after
        // lineSwatch has ended and its parameters are gone.
        return [&shape, color, width](glm::vec2 c)
        {
            shape.AddLine({c - glm::vec2(11, 0), c + glm::vec2(11, 0)}, width, color);
        };
    };
    entry(0.0f, playerName, lineSwatch(colors.player, 3.0f));
    entry(0.0f, opponentName, lineSwatch(colors.opponent, 3.0f));
    entry(0.0f, "revs", lineSwatch(colors.revs, 2.0f));
    // Back to the left edge for the second row.
    x = p.x;
    entry(kLegendRow, "shift", [&](glm::vec2 c) { Marker(shape, c, false, colors); });
    entry(kLegendRow, "perfect shift", [&](glm::vec2 c) { Marker(shape, c, true, colors); });
    entry(kLegendRow, "nitro",
          [&](glm::vec2 c) {
              shape.AddRect(Rect{c.x - 10.0f, c.y - 8.0f, 20.0f, 16.0f}, colors.nitro);
          });

    // Empties the local shape, so everything to be drawn has to be added before this.
    d.parts = std::move(shape.parts);
    return d;
}

// ---------------------------------------------------------------- onto the widgets

void ShowSlipChart(GameObject& chart, const SlipChartDrawing& drawing)
{
    // Reusing the component lets a new drawing replace the old one instead of adding a second
    // shape.
    Shape* shape = chart.GetComponent<Shape>();
    if (!shape)
        shape = chart.AddComponent<Shape>();
    shape->parts = drawing.parts;

    GameObject* labels = chart.FindChild("Labels");
    if (!labels)
    {
        labels = TheWorld().CreateObject("Labels", &chart);
        RectTransform* area = labels->AddComponent<RectTransform>();
        // Anchored to all four edges with no extra size, the container matches the chart's area,
        // so label positions can use the drawing's own coordinates.
        area->anchorMin = {0.0f, 0.0f};
        area->anchorMax = {1.0f, 1.0f};
        area->sizeDelta = {0.0f, 0.0f};
    }
    // Existing labels are matched to the drawing by index, and the code below uses their
    // RectTransform and Text unchecked. Nothing else may therefore be placed under this object.
    const std::vector<GameObject*> made = labels->Children();
    // Runs to the larger of the two counts: with 30 objects and 25 labels the last 5 are hidden,
    // with 35 labels 5 objects are made.
    for (size_t i = 0; i < std::max(made.size(), drawing.labels.size()); ++i)
    {
        if (i >= drawing.labels.size())
        {
            // Hidden rather than destroyed, so a later drawing with more labels can use it again.
            made[i]->SetActive(false);
            continue;
        }
        GameObject* object = i < made.size() ? made[i] : nullptr;
        if (!object)
        {
            object = TheWorld().CreateObject("Label " + std::to_string(i), labels);
            RectTransform* rt = object->AddComponent<RectTransform>();
            // Anchors and pivot share one corner, so anchoredPosition can take the corner of the
            // label's area directly.
            rt->anchorMin = rt->anchorMax = rt->pivot = {0.0f, 0.0f};
            Text* text = object->AddComponent<Text>();
            // Labels take no pointer hits, and with rich text off a name containing markup is
            // shown as written.
            text->raycastTarget = false;
            text->richText = false;
        }
        const ChartLabel& label = drawing.labels[i];
        RectTransform* rt = object->GetComponent<RectTransform>();
        rt->anchoredPosition = {label.area.x, label.area.y};
        rt->sizeDelta = {label.area.width, label.area.height};
        Text* text = object->GetComponent<Text>();
        text->text = label.text;
        text->alignment = label.alignment;
        text->color = label.color;
        text->fontSize = label.fontSize;
        // Brings back an object that an earlier, smaller drawing had hidden.
        object->SetActive(true);
    }
}
