#include "app/FrameStats.h"

#include "platform/Engine.h"
#include "platform/FileWrite.h"
#include "platform/Log.h"
#include "platform/Render.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <utility>

namespace
{
// Processor time of the calling thread, in seconds.
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::string QualityName(const World& world)
{
    const Renderer* renderer = world.renderer;
    if (!renderer)
        return {};
    const int index = renderer->QualityLevelIndex();
    return index >= 0 && index < int(renderer->qualityLevels.size())
               ? renderer->qualityLevels[size_t(index)].name
               : std::string();
}

// Lines are flushed a second's worth at a time, so a reader following the file sees the frames
// as they come without a write per frame.
constexpr long kFramesPerFlush = 60;
}   // namespace

std::string FrameStatsLine(const FrameFigures& figures)
{
    char numbers[160];
    std::snprintf(numbers, sizeof numbers,
                  R"({"frame":%ld,"dt_ms":%.3f,"cpu_ms":%.3f,"draw_calls":%d,"quality":)", figures.frame,
                  figures.dtMs, figures.cpuMs, figures.drawCalls);
    // The level's name comes from content: quoted and escaped as JSON.
    return numbers +
           nlohmann::json(figures.quality).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
           "}";
}

FrameStats::FrameStats(std::string statsPath) : path(std::move(statsPath)) {}

FrameStats::~FrameStats()
{
    Close();
}

bool FrameStats::Open(std::string& error)
{
    if (path.empty())
        return true;
    file = OpenOutput(path);
    if (!file)
        error = "--frame-stats: cannot write " + path;
    return file != nullptr;
}

void FrameStats::Begin()
{
    if (file)
        cpuAtBegin = ThreadCpuSeconds();
}

void FrameStats::End(const World& world, double frameSeconds, int drawCalls)
{
    if (!file)
        return;
    const FrameFigures figures{world.time.frameCount, frameSeconds * 1000.0,
                               (ThreadCpuSeconds() - cpuAtBegin) * 1000.0, drawCalls, QualityName(world)};
    const std::string line = FrameStatsLine(figures) + "\n";
    if (std::fwrite(line.data(), 1, line.size(), file) != line.size() ||
        (figures.frame % kFramesPerFlush == 0 && std::fflush(file) != 0))
    {
        // A full disk, say: said once, and the game plays on without the figures.
        LogWarning("--frame-stats: cannot write to " + path + " after frame " +
                   std::to_string(figures.frame) + "; no more frame figures this run");
        Close();
    }
}

void FrameStats::Close()
{
    CloseOutput(file);
    file = nullptr;
}
