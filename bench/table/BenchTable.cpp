// Prints the benchmark table: every figure beside its floor or goal, all measured in this run.
//
//   dragstrip_bench_table [--results FILE]
//
// FILE is the JSON a full run of dragstrip_bench just wrote (--benchmark_out); benchmarks the
// table needs and FILE lacks (a filtered run) are run here. The rest is measured on the real
// programs, each started as a player starts it:
//   - start-up: the game at the garage (--scene Menu) and the floor program, in turns, from the
//     moment the process is started to the moment its "first frame drawn" line arrives;
//   - the windowed race (the first race scene, autoplayed) against the floor's cleared frames,
//     both paced to the display by their own loops, processor time of every thread;
//   - the race frame drawn with and without the motion blur's passes (the in-process benchmarks);
//   - races per second on one core (taskset, the idlest core): the whole-race benchmark, and the game itself
//     autoplaying headless with its progress database on disk;
//   - peak resident set of the game headless and windowed, from the kernel's accounting.
// Data directories and databases go under the build directory (DRAGSTRIP_BENCH_SCRATCH), on the
// disk a player's progress would live on: /tmp is often in memory, where a flush costs nothing.
// Windowed rows need a display; without DISPLAY they say so (./benchmark starts this program
// under xvfb-run when it can).
#include "ScratchDir.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr int kStartRounds = 7;
constexpr double kRaceSeconds = 25.0;   // of the race scene, windowed: countdown and the race at speed
constexpr long kFloorFrames = 600;

// ---------------------------------------------------------------- running a program

struct RunResult
{
    bool started = false;
    int exitStatus = -1;             // -1 when it ended on a signal
    std::string output;              // stdout and stderr, interleaved
    std::optional<double> matchMs;   // from the start to the line that matched
    double maxRssMiB = 0.0;
    double cpuSeconds = 0.0;
    double wallSeconds = 0.0;
};

struct RunOptions
{
    std::string matchLine;      // the line to time; empty for none
    bool stopOnMatch = false;   // SIGTERM once it arrived (SDL makes it a quit event)
    double timeoutSeconds = 300.0;
    std::vector<std::pair<std::string, std::string>> env;   // set in the child only
};

// Starts argv[0] with the arguments, its output in a pipe, and waits for it to end. The start
// time is taken just before fork, so loading the program and its libraries counts.
RunResult Run(const std::vector<std::string>& argv, const RunOptions& options)
{
    RunResult result;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return result;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return result;
    if (pid == 0)
    {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        for (const auto& [name, value] : options.env)
            setenv(name.c_str(), value.c_str(), 1);
        execvp(args[0], args.data());
        std::fprintf(stderr, "cannot start %s: %s\n", args[0], std::strerror(errno));
        _exit(127);
    }
    close(fds[1]);
    result.started = true;

    std::string pending;
    bool stopped = false;
    bool killed = false;
    for (;;)
    {
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (elapsed > options.timeoutSeconds && !killed)
        {
            kill(pid, SIGKILL);
            killed = true;
            result.output +=
                "\n(benchmark table: stopped after " + std::to_string(int(options.timeoutSeconds)) + " s)\n";
        }
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        const Clock::time_point now = Clock::now();
        pending.append(buffer, size_t(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;)
        {
            const std::string line = pending.substr(0, end + 1);
            pending.erase(0, end + 1);
            result.output += line;
            if (!options.matchLine.empty() && !result.matchMs &&
                line.find(options.matchLine) != std::string::npos)
            {
                result.matchMs = std::chrono::duration<double, std::milli>(now - start).count();
                if (options.stopOnMatch && !stopped)
                {
                    kill(pid, SIGTERM);
                    stopped = true;
                }
            }
        }
    }
    result.output += pending;
    close(fds[0]);

    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.maxRssMiB = double(usage.ru_maxrss) / 1024.0;   // the kernel counts KiB
    result.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return result;
}

// The last line of the output holding `marker`, or empty.
std::string LineWith(const std::string& output, const std::string& marker)
{
    const size_t at = output.rfind(marker);
    if (at == std::string::npos)
        return "";
    const size_t begin = output.rfind('\n', at);
    const size_t end = output.find('\n', at);
    return output.substr(begin == std::string::npos ? 0 : begin + 1,
                         end == std::string::npos ? std::string::npos
                                                  : end - (begin == std::string::npos ? 0 : begin + 1));
}

// The number just before `unit` in the line, e.g. NumberBefore(line, " ms of processor time").
std::optional<double> NumberBefore(const std::string& line, const std::string& unit)
{
    const size_t at = line.find(unit);
    if (at == std::string::npos)
        return std::nullopt;
    size_t begin = at;
    while (begin > 0 && (std::isdigit(static_cast<unsigned char>(line[begin - 1])) || line[begin - 1] == '.'))
        --begin;
    if (begin == at)
        return std::nullopt;
    try
    {
        return std::stod(line.substr(begin, at - begin));
    }
    catch (const std::exception&)
    {
        return std::nullopt;   // a lone "." before the unit
    }
}

// The last lines of a failed run's output on one line, short enough for a table cell.
std::string Tail(const std::string& output, size_t lines = 2)
{
    std::string text = output;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    size_t begin = text.size();
    for (size_t i = 0; i < lines && begin > 0; ++i)
    {
        const size_t at = text.rfind('\n', begin - 1);
        begin = at == std::string::npos ? 0 : at;
    }
    text = text.substr(begin);
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '|', '/');
    constexpr size_t kLimit = 240;
    if (text.empty())
        return "(no output)";
    return text.size() > kLimit ? "..." + text.substr(text.size() - kLimit) : text;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// ---------------------------------------------------------------- Google Benchmark figures

struct BenchFigure
{
    double realTime = 0.0;   // in the benchmark's own unit
    double cpuTime = 0.0;
    std::string unit;
    std::map<std::string, double> counters;
    std::string error;

    // The two times in milliseconds.
    double RealMs() const;
    double CpuMs() const;
};

void ReadBenchJson(const std::string& path, std::map<std::string, BenchFigure>& figures)
{
    std::ifstream in(path);
    if (!in)
        return;
    nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.contains("benchmarks"))
        return;
    for (const nlohmann::json& b : json["benchmarks"])
    {
        if (b.value("run_type", "iteration") != "iteration")
            continue;
        BenchFigure f;
        const std::string name = b.value("run_name", b.value("name", ""));
        if (b.contains("error_occurred") && b["error_occurred"].get<bool>())
            f.error = b.value("error_message", "error");
        f.realTime = b.value("real_time", 0.0);
        f.cpuTime = b.value("cpu_time", 0.0);
        f.unit = b.value("time_unit", "ns");
        for (const auto& [key, value] : b.items())
            if (value.is_number() && key != "real_time" && key != "cpu_time" && key != "iterations")
                f.counters[key] = value.get<double>();
        figures[name] = f;
    }
}

double ToMs(double value, const std::string& unit)
{
    if (unit == "ns")
        return value / 1e6;
    if (unit == "us")
        return value / 1e3;
    if (unit == "s")
        return value * 1e3;
    return value;
}

double BenchFigure::RealMs() const
{
    return ToMs(realTime, unit);
}

double BenchFigure::CpuMs() const
{
    return ToMs(cpuTime, unit);
}

// ---------------------------------------------------------------- the table

struct Row
{
    std::string figure;
    std::string measured;
    std::string against;   // the floor or budget it is held against, measured in this run
    std::string goal;
    std::string verdict;   // "met", "missed", or a note
};

std::string Verdict(bool met)
{
    return met ? "met" : "**missed**";
}

// The core of this process's set that was idlest over a fifth of a second, for the figures of
// one core: on a shared machine core 0 is as likely as any to be busy with someone else's work.
int IdlestCore()
{
    const auto idleTimes = []
    {
        std::map<int, std::pair<long long, long long>> times;   // core -> (idle, total)
        std::ifstream stat("/proc/stat");
        std::string line;
        while (std::getline(stat, line))
        {
            if (line.rfind("cpu", 0) != 0 || line.size() < 4 ||
                !std::isdigit(static_cast<unsigned char>(line[3])))
                continue;
            std::istringstream in(line.substr(3));
            int core = 0;
            long long value = 0, total = 0, idle = 0;
            in >> core;
            for (int field = 0; in >> value; ++field)
            {
                total += value;
                if (field == 3 || field == 4)   // idle, iowait
                    idle += value;
            }
            times[core] = {idle, total};
        }
        return times;
    };
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return 0;
    const auto before = idleTimes();
    usleep(200 * 1000);
    const auto after = idleTimes();
    int best = -1;
    double bestIdle = -1.0;
    for (const auto& [core, now] : after)
    {
        const auto then = before.find(core);
        if (!CPU_ISSET(core, &allowed) || then == before.end())
            continue;
        const long long total = now.second - then->second.second;
        const double idle = total > 0 ? double(now.first - then->second.first) / double(total) : 0.0;
        if (idle > bestIdle)
        {
            best = core;
            bestIdle = idle;
        }
    }
    return best < 0 ? 0 : best;
}

std::string MachineLine()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line, model;
    while (std::getline(cpuinfo, line))
        if (line.rfind("model name", 0) == 0)
        {
            model = line.substr(line.find(':') + 2);
            break;
        }
    return std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " cores, " +
           (model.empty() ? "unknown CPU" : model);
}
}   // namespace

int main(int argc, char** argv)
{
    std::string resultsPath;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--results") == 0 && i + 1 < argc)
            resultsPath = argv[++i];
        else
        {
            std::fprintf(stderr, "usage: %s [--results FILE]\n", argv[0]);
            return 2;
        }
    }
    const std::string game = DRAGSTRIP_GAME_PATH;
    const std::string floorProgram = DRAGSTRIP_FLOOR_PATH;
    const std::string bench = DRAGSTRIP_BENCH_PATH;

    // No sound device is wanted in any of these runs; the same null output for every program.
    setenv("ALSOFT_DRIVERS", "null", 1);
    const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    std::vector<Row> rows;
    std::vector<std::string> notes;
    std::string glLine;

    // ---- Google Benchmark figures: from the full run when given, else run here.
    std::map<std::string, BenchFigure> figures;
    if (!resultsPath.empty())
        ReadBenchJson(resultsPath, figures);
    const std::string kBlurOff = "MotionBlurRaceFrame/0/process_time/real_time";
    const std::string kBlurOn = "MotionBlurRaceFrame/1/process_time/real_time";
    const std::string kBlurPasses = "MotionBlurPasses/process_time/real_time";
    // The race frame at speed drawn at the level a new player starts on (2).
    const std::string kRaceDrawn = "GameRaceDrawn/2/iterations:40/process_time/real_time";
    const std::string kBlurPaired = "MotionBlurRaceFramePaired/iterations:20/process_time/real_time";
    // At the level a new player starts on (2, the top one) and at the lowest.
    const std::string kGarageFrame = "GarageFirstFrame/2/iterations:5/process_time/real_time";
    const std::string kGarageFrameLow = "GarageFirstFrame/0/iterations:5/process_time/real_time";
    const std::vector<std::string> wanted = {"RaceFrameAtSpeed/process_time",
                                             "BM_StoreGetInt",
                                             "BM_StoreCommitFrame",
                                             "BM_StoreCommitRaceFrame",
                                             kBlurOff,
                                             kBlurOn,
                                             kBlurPasses,
                                             kBlurPaired,
                                             kRaceDrawn,
                                             kGarageFrame,
                                             kGarageFrameLow,
                                             "BM_GenerateAllPictures",
                                             "BM_GenerateSounds"};
    std::string missing;
    for (const std::string& name : wanted)
        if (!figures.count(name))
            missing +=
                (missing.empty() ? "" : "|") + std::string("^") + name.substr(0, name.find('/')) + "(/|$)";
    std::string benchFailure;
    if (!missing.empty())
    {
        ScratchDir dir("table");
        const std::string out = dir.path + "/bench.json";
        std::fprintf(stderr, "benchmark table: running %s\n", missing.c_str());
        const RunResult r = Run(
            {bench, "--benchmark_filter=" + missing, "--benchmark_out=" + out, "--benchmark_out_format=json"},
            {});
        ReadBenchJson(out, figures);
        if (r.exitStatus != 0)
            benchFailure = Tail(r.output);
    }
    // A figure that was measured without an error, or null.
    const auto figure = [&figures](const std::string& name) -> const BenchFigure*
    {
        const auto it = figures.find(name);
        return it != figures.end() && it->second.error.empty() ? &it->second : nullptr;
    };

    // ---- start-up to the first drawn frame: the floor and the game in turns.
    if (display)
    {
        std::vector<double> floorMs, gameMs, gameOwnMs, floorOwnMs;
        std::string failure;
        std::string startLevel;   // the game's log line of the quality level it starts on
        for (int round = 0; round < kStartRounds && failure.empty(); ++round)
        {
            RunOptions o;
            o.matchLine = "first frame drawn";
            o.stopOnMatch = true;
            o.timeoutSeconds = 60;
            const RunResult f = Run({floorProgram}, o);
            if (f.matchMs)
            {
                floorMs.push_back(*f.matchMs);
                if (auto own = NumberBefore(LineWith(f.output, "first frame drawn"), " ms after start"))
                    floorOwnMs.push_back(*own);
            }
            else
                failure = "floor program: " + Tail(f.output);

            ScratchDir data("table");
            const RunResult g = Run({game, "--scene", "Menu", "--seed", "1", "--data-dir", data.path, "--verbose"}, o);
            if (g.matchMs)
            {
                gameMs.push_back(*g.matchMs);
                if (auto own = NumberBefore(LineWith(g.output, "first frame drawn"), " ms after start"))
                    gameOwnMs.push_back(*own);
                if (glLine.empty())
                    glLine = LineWith(g.output, "OpenGL: ");
                if (startLevel.empty())
                    startLevel = LineWith(g.output, "quality level ");
            }
            else
                failure = "game: " + Tail(g.output);
        }
        if (failure.empty())
        {
            const double f = Median(floorMs), g = Median(gameMs);
            rows.push_back({"Start-up to the first drawn frame of the garage (median of " +
                                std::to_string(kStartRounds) + ")",
                            Fixed(g, 0) + " ms (" + Fixed(Median(gameOwnMs), 0) + " ms of it after main)",
                            "floor " + Fixed(f, 0) + " ms", "≤ 1.5 × floor (" + Fixed(1.5 * f, 0) + " ms)",
                            Verdict(g <= 1.5 * f) + ", " + Fixed(g / f, 2) + " × floor"});
            // Where the game's start-up goes, from this run's figures: before main (the dynamic
            // loader), the content (generated pictures, sounds and meshes, the JSON files), and the
            // window with the renderer and the first garage frame (timed in-process).
            const double own = Median(gameOwnMs), floorOwn = Median(floorOwnMs);
            std::string line = "start-up, where it goes: the game " + Fixed(g - own, 0) +
                               " ms before main (floor " + Fixed(f - floorOwn, 0) + " ms)";
            // The in-process figures of the level the game started on: the lowest on a software
            // rasteriser, the top one elsewhere.
            const bool startsLow = startLevel.find("quality level Low ") != std::string::npos;
            if (const BenchFigure* w = figure(startsLow ? kGarageFrameLow : kGarageFrame))
            {
                const double window = w->RealMs();
                line += ", " + Fixed(std::max(own - window, 0.0), 0) +
                        " ms content and set-up after main (generating the pictures takes ";
                const BenchFigure* p = figure("BM_GenerateAllPictures");
                const BenchFigure* snd = figure("BM_GenerateSounds");
                line += (p ? Fixed(p->RealMs(), 0) : std::string("?")) + " ms, the sounds " +
                        (snd ? Fixed(snd->RealMs(), 0) : std::string("?")) + " ms), " +
                        Fixed(window, 0) + " ms window, renderer and first garage frame (in-process)" +
                        " against the floor's " + Fixed(floorOwn, 0) +
                        " ms window, context and cleared frame";
                const auto counter = [](const BenchFigure* b, const char* name)
                {
                    const auto it = b->counters.find(name);
                    return it == b->counters.end() ? std::string("?") : Fixed(it->second, 0);
                };
                line += "; of those " + Fixed(window, 0) + " ms: window and context " +
                        counter(w, "window_ms") + " ms, renderer " + counter(w, "renderer_ms") +
                        " ms, garage scene built " + counter(w, "scene_ms") + " ms, its first frame drawn " +
                        counter(w, "first_frame_ms") + " ms";
                line += startsLow ? " at the lowest quality level, where it starts" : " at the top quality level";
                if (const BenchFigure* other = figure(startsLow ? kGarageFrame : kGarageFrameLow))
                    line += std::string(" (at the ") + (startsLow ? "top" : "lowest") + " level " +
                            counter(other, "first_frame_ms") + " ms, all " +
                            Fixed(other->RealMs(), 0) + " ms)";
            }
            notes.push_back(line);
        }
        else
            rows.push_back(
                {"Start-up to the first drawn frame of the garage", "failed", "", "≤ 1.5 × floor", failure});

        // Once more each with Mesa's shader cache off: a first start after an install or a
        // driver update, when every shader is compiled afresh.
        RunOptions cold;
        cold.matchLine = "first frame drawn";
        cold.stopOnMatch = true;
        cold.timeoutSeconds = 60;
        cold.env = {{"MESA_SHADER_CACHE_DISABLE", "true"}};
        const RunResult f = Run({floorProgram}, cold);
        ScratchDir data("table");
        const RunResult g = Run({game, "--scene", "Menu", "--seed", "1", "--data-dir", data.path, "--verbose"}, cold);
        if (f.matchMs && g.matchMs)
            rows.push_back(
                {"Start-up as above, Mesa shader cache off (first start after an install; one run)",
                 Fixed(*g.matchMs, 0) + " ms", "floor " + Fixed(*f.matchMs, 0) + " ms",
                 "≤ 1.5 × floor (" + Fixed(1.5 * *f.matchMs, 0) + " ms)",
                 Verdict(*g.matchMs <= 1.5 * *f.matchMs) + ", " + Fixed(*g.matchMs / *f.matchMs, 2) +
                     " × floor"});
    }
    else
        rows.push_back(
            {"Start-up to the first drawn frame of the garage", "needs xvfb-run", "", "≤ 1.5 × floor", ""});

    // ---- the headless race at speed against the frame budget.
    {
        const BenchFigure* f = figures.count("RaceFrameAtSpeed/process_time")
                                   ? &figures["RaceFrameAtSpeed/process_time"]
                                   : nullptr;
        if (f && f->error.empty())
        {
            const double ms = f->CpuMs();
            const double share = ms / kFrameBudgetMs * 100.0;
            rows.push_back({"CPU time per frame, race at speed, headless (null renderer)",
                            Fixed(ms * 1000.0, 0) + " µs", "frame budget 16.7 ms", "< 3 % (500 µs)",
                            Verdict(share < 3.0) + ", " + Fixed(share, 2) + " %"});
        }
        else
            rows.push_back({"CPU time per frame, race at speed, headless", "failed", "frame budget 16.7 ms",
                            "< 3 %", f ? f->error : "not measured"});
    }

    // ---- the race with rendering on, against the floor's cleared frames.
    if (display)
    {
        const RunResult f = Run({floorProgram, "--frames", std::to_string(kFloorFrames)}, {});
        ScratchDir data("table");
        const RunResult g = Run({game, "--verbose", "--scene", "Race1", "--autoplay", "--seed", "1", "--max-seconds",
                                 Fixed(kRaceSeconds, 0), "--data-dir", data.path},
                                {});
        const std::string fl = LineWith(f.output, "drew "), gl = LineWith(g.output, "drew ");
        const auto floorCpu = NumberBefore(fl, " ms of processor time per frame");
        const auto gameCpu = NumberBefore(gl, " ms of processor time per frame");
        const auto gameBusy = NumberBefore(gl, " ms busy per frame");
        const auto floorBusy = NumberBefore(fl, " ms busy per frame");
        const auto calls = NumberBefore(gl, " draw calls in the last frame");
        const auto frames = NumberBefore(gl, " frames:");
        const auto workFps = NumberBefore(gl, " frames per second of work");
        if (floorCpu && gameCpu && calls)
        {
            rows.push_back({"CPU time per frame, race with rendering on (xvfb, " +
                                Fixed(frames.value_or(0), 0) + " frames of the race scene, all threads)",
                            Fixed(*gameCpu, 2) + " ms (busy " + Fixed(gameBusy.value_or(0), 2) + " ms)",
                            "floor cleared frame " + Fixed(*floorCpu, 2) + " ms (busy " +
                                Fixed(floorBusy.value_or(0), 2) + " ms)",
                            "—",
                            Fixed(*gameCpu / std::max(*floorCpu, 1e-3), 1) + " × floor, " +
                                Fixed(*gameCpu / kFrameBudgetMs * 100.0, 0) + " % of 16.7 ms"});
            // The last frame may be the results screen when the race ended within the run; the
            // in-process race frame at speed (GameRaceDrawn) counts them at speed.
            const auto perFrame = NumberBefore(gl, " per frame)");
            std::string measured = Fixed(perFrame.value_or(*calls), 0) + " on average, " + Fixed(*calls, 0) +
                                   " in the last frame";
            if (const BenchFigure* atSpeed = figure(kRaceDrawn);
                atSpeed && atSpeed->counters.count("draw_calls"))
                measured += "; " + Fixed(atSpeed->counters.at("draw_calls"), 0) + " at speed (in-process)";
            rows.push_back({"Draw calls per frame, race with rendering on (that run)", measured,
                            "floor 0 (a clear only)", "—", ""});
            const double floorFps =
                double(kFloorFrames) / std::max(f.wallSeconds, 1e-3);   // its start-up included
            rows.push_back({"Frames per second, race with rendering on (the same run, paced to 60 Hz)",
                            Fixed(frames.value_or(0) / kRaceSeconds, 1) + " fps (" +
                                Fixed(workFps.value_or(0), 1) + " fps of work)",
                            "floor " + Fixed(floorFps, 1) + " fps (" +
                                Fixed(1000.0 / std::max(floorBusy.value_or(0), 1e-3), 0) + " fps of work)",
                            "—", ""});
        }
        else
            rows.push_back({"CPU time per frame, race with rendering on", "failed", "", "—",
                            "floor: " + Tail(f.output, 1) + " game: " + Tail(g.output)});
        if (g.exitStatus == 0)
            notes.push_back("windowed race run: peak resident set " + Fixed(g.maxRssMiB, 1) +
                            " MiB; floor program " + Fixed(f.maxRssMiB, 1) + " MiB");
    }
    else
    {
        rows.push_back(
            {"CPU time per frame, race with rendering on", "needs xvfb-run", "floor cleared frame", "—", ""});
        rows.push_back({"Draw calls per frame, race at speed", "needs xvfb-run", "floor 0", "—", ""});
    }

    // ---- the motion blur: the race frame at speed with and without its passes (in-process).
    // Frames with and without in turns give both figures under the same load of the machine; the
    // two separate runs are the fall-back.
    {
        const BenchFigure* paired = figure(kBlurPaired);
        const BenchFigure* on = figure(kBlurOn);
        const BenchFigure* off = figure(kBlurOff);
        const BenchFigure* passes = figure(kBlurPasses);
        const std::string where = display ? "xvfb" : "off-screen";
        std::optional<double> onMs, offMs;
        std::string how;
        if (paired && paired->counters.count("blurred_ms") && paired->counters.count("plain_ms"))
        {
            onMs = paired->counters.at("blurred_ms");
            offMs = paired->counters.at("plain_ms");
            how = "frames with and without in turns";
        }
        else if (on && off)
        {
            onMs = on->RealMs();
            offMs = off->RealMs();
            how = "two runs, one after the other";
        }
        if (onMs && offMs)
        {
            std::string result = "the blur adds " + Fixed(*onMs - *offMs, 1) + " ms (" +
                                 Fixed((*onMs - *offMs) / std::max(*offMs, 1e-3) * 100.0, 0) + " %)";
            if (passes)
                result += "; its two passes alone " + Fixed(passes->RealMs(), 1) + " ms";
            rows.push_back({"Race frame at speed drawn, top quality, 1280 × 720, with motion blur (" + where +
                                ", in-process, finished with glFinish; " + how + ")",
                            Fixed(*onMs, 1) + " ms, " + Fixed(1000.0 / *onMs, 1) + " fps",
                            "the same frame without its passes " + Fixed(*offMs, 1) + " ms, " +
                                Fixed(1000.0 / *offMs, 1) + " fps",
                            "—", result});
        }
        else
            rows.push_back({"Race frame with and without motion blur", "failed", "", "—",
                            "not measured (needs the MotionBlur benchmarks)"});
    }

    // ---- races per second on one core: scene load to results.
    {
        ScratchDir dir("table");
        const std::string out = dir.path + "/race.json";
        const std::string core = std::to_string(IdlestCore());
        const RunResult r = Run({"taskset", "-c", core, bench, "--benchmark_filter=^WholeRace(/|$)",
                                 "--benchmark_out=" + out, "--benchmark_out_format=json"},
                                {});
        std::map<std::string, BenchFigure> one;
        ReadBenchJson(out, one);
        const BenchFigure* f = one.count("WholeRace/process_time") ? &one["WholeRace/process_time"] : nullptr;
        if (f && f->error.empty() && f->realTime > 0.0)
        {
            const double ms = f->RealMs();
            const double frames = f->counters.count("frames") ? f->counters.at("frames") : 0.0;
            rows.push_back({"Autoplayed races per second, headless, one core (taskset -c " + core +
                                ", the idlest), scene load to results",
                            Fixed(1000.0 / ms, 1) + " races/s",
                            Fixed(ms, 1) + " ms per race of " + Fixed(frames, 0) + " frames (" +
                                Fixed(frames > 0.0 ? ms / frames * 1000.0 : 0.0, 0) + " µs per frame)",
                            "—", ""});
        }
        else
            rows.push_back({"Autoplayed races per second, one core", "failed", "", "—",
                            f ? f->error : "not measured " + Tail(r.output)});
    }

    // ---- the game itself on one core: start, consent, garage and five autoplayed races, its
    // progress database on disk. Wall time well above processor time is time spent waiting on
    // something, such as the disk.
    {
        constexpr int kRaces = 5;
        ScratchDir data("table");
        const std::string core = std::to_string(IdlestCore());
        const RunResult r = Run({"taskset", "-c", core, game, "--headless", "--autoplay", "--races",
                                 std::to_string(kRaces), "--seed", "1", "--data-dir", data.path},
                                {});
        if (r.exitStatus == 0 && r.wallSeconds > 0.0)
            rows.push_back({"Autoplayed races per second, the headless game on one core (taskset -c " + core +
                                "; start, consent, garage, " + std::to_string(kRaces) +
                                " races, progress on disk)",
                            Fixed(kRaces / r.wallSeconds, 1) + " races/s",
                            Fixed(r.wallSeconds, 2) + " s wall, " + Fixed(r.cpuSeconds, 2) + " s CPU", "—",
                            "CPU is " + Fixed(r.cpuSeconds / r.wallSeconds * 100.0, 0) + " % of wall; " +
                                Fixed(kRaces / std::max(r.cpuSeconds, 1e-3), 1) + " races per CPU second"});
        else
            rows.push_back(
                {"Autoplayed races per second, the headless game", "failed", "", "—", Tail(r.output)});
    }

    // ---- peak memory: headless three races from the first screen; windowed one race.
    {
        ScratchDir data("table");
        const RunResult h = Run(
            {game, "--headless", "--autoplay", "--races", "3", "--seed", "1", "--data-dir", data.path}, {});
        if (h.exitStatus == 0)
            rows.push_back({"Peak resident set, headless (consent, garage, 3 autoplayed races)",
                            Fixed(h.maxRssMiB, 1) + " MiB", "", "< 40 MiB", Verdict(h.maxRssMiB < 40.0)});
        else
            rows.push_back({"Peak resident set, headless", "failed", "", "< 40 MiB", Tail(h.output)});
    }
    if (display)
    {
        ScratchDir data("table");
        const RunResult f = Run({floorProgram, "--frames", "60"}, {});
        const RunResult w =
            Run({game, "--autoplay", "--races", "1", "--seed", "1", "--data-dir", data.path}, {});
        if (w.exitStatus == 0)
            rows.push_back({"Peak resident set, windowed (consent, garage, 1 autoplayed race, xvfb)",
                            Fixed(w.maxRssMiB, 1) + " MiB", "floor program " + Fixed(f.maxRssMiB, 1) + " MiB",
                            "< 250 MiB", Verdict(w.maxRssMiB < 250.0)});
        else
            rows.push_back({"Peak resident set, windowed", "failed", "", "< 250 MiB", Tail(w.output)});
    }
    else
        rows.push_back({"Peak resident set, windowed", "needs xvfb-run", "", "< 250 MiB", ""});

    // ---- the store.
    {
        if (const BenchFigure* read = figure("BM_StoreGetInt"))
            rows.push_back({"Store: one read (an integer, from memory)",
                            Fixed(read->CpuMs() * 1e6, 0) + " ns", "", "—", ""});
        if (const BenchFigure* commit = figure("BM_StoreCommitFrame"))
        {
            const double wall = commit->RealMs();
            rows.push_back(
                {"Store: commit of one frame's writes (5 integers, one transaction, to the file on disk)",
                 Fixed(wall * 1000.0, 0) + " µs wall, " +
                     Fixed(commit->CpuMs() * 1000.0, 0) + " µs CPU",
                 "frame budget 16.7 ms", "—", Fixed(wall / kFrameBudgetMs * 100.0, 1) + " % of a frame"});
        }
        if (const BenchFigure* speed = figure("BM_StoreCommitRaceFrame"))
        {
            const double wall = speed->RealMs();
            rows.push_back({"Store: end of a race frame (the speed alone, set lazily: nothing written)",
                            Fixed(wall * 1000.0, 0) + " µs wall, " +
                                Fixed(speed->CpuMs() * 1000.0, 0) + " µs CPU",
                            "frame budget 16.7 ms", "—",
                            Fixed(wall / kFrameBudgetMs * 100.0, 1) + " % of a frame"});
        }
    }

    // ---- print.
    std::printf("\n## dragstrip benchmark table\n\n");
    std::printf("Machine: %s%s%s\n\n", MachineLine().c_str(), glLine.empty() ? "" : "; ",
                glLine.empty() ? "" : glLine.substr(glLine.find("OpenGL: ")).c_str());
    std::printf("| Figure | Measured | Floor / budget (same run) | Goal | Result |\n");
    std::printf("|---|---|---|---|---|\n");
    for (const Row& r : rows)
    {
        std::string verdict = r.verdict;
        std::replace(verdict.begin(), verdict.end(), '\n', ' ');
        std::printf("| %s | %s | %s | %s | %s |\n", r.figure.c_str(), r.measured.c_str(), r.against.c_str(),
                    r.goal.c_str(), verdict.c_str());
    }
    if (!benchFailure.empty())
        notes.push_back("the benchmarks this table ran itself failed: " + benchFailure);
    for (const std::string& n : notes)
        std::printf("\n%s", n.c_str());
    std::printf("\n");
    return 0;
}
