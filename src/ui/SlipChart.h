#pragma once
// The slip screen's chart: speed against time for both cars, the player's revs on a scale of
// their own, each of the player's shifts marked (a perfect one filled), the stretch with nitro
// burning shaded, with axes, ticks, labels and a legend. The layout is arithmetic on plain
// records (DrawSlipChart); ShowSlipChart puts a drawing onto the chart's widgets.
//
// Everything is in reference pixels from the chart's top-left corner, y down, as the UI's shapes
// and labels are placed.

#include "data/TimeSlip.h"
#include "platform/UI.h"
#include "platform/UIShape.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

class GameObject;

struct ChartPoint
{
    double time = 0.0;
    float value = 0.0f;
};

// Fewer points for drawing a trace: the first and the last, and in each of `buckets` equal spans
// of time the lowest and the highest point, in time order. So every peak and dip (a shift's drop,
// the top speed) stays where it was, and two traces thinned alike still cross where they crossed.
// With no more points than two a bucket the points are kept as they are.
std::vector<ChartPoint> ThinPoints(const std::vector<ChartPoint>& points, int buckets);

// An axis from 0 to a round top at or above `highest`, in steps of 1, 2, 2.5 or 5 times a power of
// ten, with at most maxSteps steps (at least one). The ticks run from 0 to the top.
struct ChartAxis
{
    double top = 1.0;
    double step = 1.0;
    std::vector<double> ticks;
};
ChartAxis RoundAxis(double highest, int maxSteps);
// A tick's text: no decimals on whole steps, else as many as the step needs ("2.5").
std::string TickText(double value, double step);

// Where the plot lies in the chart and how figures map onto it.
struct ChartFrame
{
    Rect plot;         // the plotting area
    ChartAxis time;    // seconds, along the bottom
    ChartAxis speed;   // the chosen unit, on the left
    ChartAxis revs;    // rpm, on the right: 0 to kRpmAtFullRevs
    float X(double seconds) const;
    // Clamped to the plot's height.
    float YSpeed(double speed) const;
    float YRevs(double rpm) const;
};
ChartFrame FrameChart(glm::vec2 size, double seconds, double topSpeed);

// A sample's speed in the chosen unit.
float ChartSpeed(const RunSample& sample, bool mph);
// A run's speed trace in the chosen unit: 0 until the car first moves (on the line the figure is
// the engine revving), then the samples' speeds.
std::vector<ChartPoint> SpeedTrace(const std::vector<RunSample>& samples, bool mph);
// A run's value at a time, between the samples around it (the nearest end outside the run).
float SpeedAt(const std::vector<RunSample>& samples, double time, bool mph);

struct ShiftMarker
{
    double time = 0.0;
    glm::vec2 at{0.0f};   // on the player's speed trace
    bool perfect = false;
    int toGear = 1;
};
std::vector<ShiftMarker> ShiftMarkers(const ChartFrame& frame, const RunRecord& run, bool mph);

// The spans of time in which nitro burned, from the samples' flags.
struct TimeSpan
{
    double from = 0.0;
    double to = 0.0;
};
std::vector<TimeSpan> NitroSpans(const std::vector<RunSample>& samples);

struct ChartLabel
{
    Rect area;
    std::string text;
    Text::Align alignment = Text::Align::MiddleCenter;
    Color color{1, 1, 1, 1};
    int fontSize = 16;
};

struct SlipChartColors
{
    Color player{1.0f, 0.66f, 0.15f, 1.0f};
    Color opponent{0.3f, 0.78f, 1.0f, 1.0f};
    Color revs{0.86f, 0.5f, 1.0f, 0.9f};
    Color nitro{0.25f, 0.5f, 1.0f, 0.24f};
    Color perfectShift{0.0f, 1.0f, 0.13f, 1.0f};
    Color shift{1.0f, 1.0f, 1.0f, 1.0f};
    Color axis{1.0f, 1.0f, 1.0f, 0.7f};
    Color grid{1.0f, 1.0f, 1.0f, 0.12f};
    Color text{0.88f, 0.9f, 0.94f, 1.0f};
};

struct SlipChartDrawing
{
    ChartFrame frame;
    std::vector<ShapePart> parts;   // in drawing order
    std::vector<ChartLabel> labels;
    std::vector<ShiftMarker> shifts;
};

SlipChartDrawing DrawSlipChart(glm::vec2 size, const RunRecord& player, const RunRecord& opponent, bool mph,
                               const std::string& playerName, const std::string& opponentName,
                               const SlipChartColors& colors = {});

// Puts the drawing on the chart object: a Shape on it gets the parts, and its child "Labels" one
// Text a label (made when first needed, the ones left over hidden).
void ShowSlipChart(GameObject& chart, const SlipChartDrawing& drawing);
