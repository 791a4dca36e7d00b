#pragma once
// --frame-stats: one JSON object per frame, one line each, for anyone who measures the game:
// the frame's number, the time since the frame before as the frame took it (dt_ms), the
// processor time of the frame's work on the game's own thread (cpu_ms: input, the frame's steps,
// the drawing calls and the swap, not the wait for the next frame nor a software renderer's own
// threads), the draw calls it made (0 without a window, or for a frame not drawn) and the name of
// the quality level it ran at. The line is a pure function of the figures; FrameStats writes it.

#include <cstdio>
#include <string>

class World;

struct FrameFigures
{
    long frame = 0;
    double dtMs = 0.0;
    double cpuMs = 0.0;
    int drawCalls = 0;
    std::string quality;
};

// {"frame":1,"dt_ms":16.667,"cpu_ms":0.012,"draw_calls":0,"quality":"High"}, no line break;
// times to the microsecond.
std::string FrameStatsLine(const FrameFigures& figures);

class FrameStats
{
public:
    // path: "" for none, "-" for stdout, else a file (emptied when opened).
    explicit FrameStats(std::string path);
    ~FrameStats();
    FrameStats(const FrameStats&) = delete;
    FrameStats& operator=(const FrameStats&) = delete;

    // False with `error` set when the file cannot be written.
    bool Open(std::string& error);
    // Around one frame: Begin before its input, End once it is drawn (or not), with the seconds
    // the frame was given and its draw calls. Nothing is measured when no file is open.
    void Begin();
    void End(const World& world, double frameSeconds, int drawCalls);

private:
    void Close();

    std::string path;
    std::FILE* file = nullptr;
    double cpuAtBegin = 0.0;
};
