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
//   - races per second on one core (taskset -c 0) from the whole-race benchmark;
//   - peak resident set of the game headless and windowed, from the kernel's accounting.
// Windowed rows need a display; without DISPLAY they say so (./benchmark starts this program
// under xvfb-run when it can).
#include <nlohmann/json.hpp>

#include <algorithm>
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

// A directory of its own under /tmp for one run's progress database and log.
class TempDir
{
public:
    TempDir()
    {
        char pattern[] = "/tmp/dragstrip-benchtable-XXXXXX";
        if (const char* made = mkdtemp(pattern))
            path = made;
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;
};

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
    const std::vector<std::string> wanted = {"RaceFrameAtSpeed/process_time", "BM_StoreGetInt",
                                             "BM_StoreCommitFrame"};
    std::string missing;
    for (const std::string& name : wanted)
        if (!figures.count(name))
            missing +=
                (missing.empty() ? "" : "|") + std::string("^") + name.substr(0, name.find('/')) + "(/|$)";
    std::string benchFailure;
    if (!missing.empty())
    {
        TempDir dir;
        const std::string out = dir.path + "/bench.json";
        std::fprintf(stderr, "benchmark table: running %s\n", missing.c_str());
        const RunResult r = Run(
            {bench, "--benchmark_filter=" + missing, "--benchmark_out=" + out, "--benchmark_out_format=json"},
            {});
        ReadBenchJson(out, figures);
        if (r.exitStatus != 0)
            benchFailure = Tail(r.output);
    }

    // ---- start-up to the first drawn frame: the floor and the game in turns.
    if (display)
    {
        std::vector<double> floorMs, gameMs, gameOwnMs;
        std::string failure;
        for (int round = 0; round < kStartRounds && failure.empty(); ++round)
        {
            RunOptions o;
            o.matchLine = "first frame drawn";
            o.stopOnMatch = true;
            o.timeoutSeconds = 60;
            const RunResult f = Run({floorProgram}, o);
            if (f.matchMs)
                floorMs.push_back(*f.matchMs);
            else
                failure = "floor program: " + Tail(f.output);

            TempDir data;
            const RunResult g = Run({game, "--scene", "Menu", "--seed", "1", "--data-dir", data.path}, o);
            if (g.matchMs)
            {
                gameMs.push_back(*g.matchMs);
                if (auto own = NumberBefore(LineWith(g.output, "first frame drawn"), " ms after start"))
                    gameOwnMs.push_back(*own);
                if (glLine.empty())
                    glLine = LineWith(g.output, "OpenGL: ");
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
        TempDir data;
        const RunResult g = Run({game, "--scene", "Menu", "--seed", "1", "--data-dir", data.path}, cold);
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
            const double ms = ToMs(f->cpuTime, f->unit);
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
        TempDir data;
        const RunResult g = Run({game, "--scene", "Race1", "--autoplay", "--seed", "1", "--max-seconds",
                                 Fixed(kRaceSeconds, 0), "--data-dir", data.path},
                                {});
        const std::string fl = LineWith(f.output, "drew "), gl = LineWith(g.output, "drew ");
        const auto floorCpu = NumberBefore(fl, " ms of processor time per frame");
        const auto gameCpu = NumberBefore(gl, " ms of processor time per frame");
        const auto gameBusy = NumberBefore(gl, " ms busy per frame");
        const auto floorBusy = NumberBefore(fl, " ms busy per frame");
        const auto calls = NumberBefore(gl, " draw calls in the last frame");
        const auto frames = NumberBefore(gl, " frames:");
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
            rows.push_back({"Draw calls per frame, race at speed (last frame of that run)", Fixed(*calls, 0),
                            "floor 0 (a clear only)", "—", ""});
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

    // ---- races per second on one core: scene load to results.
    {
        TempDir dir;
        const std::string out = dir.path + "/race.json";
        const RunResult r = Run({"taskset", "-c", "0", bench, "--benchmark_filter=^WholeRace(/|$)",
                                 "--benchmark_out=" + out, "--benchmark_out_format=json"},
                                {});
        std::map<std::string, BenchFigure> one;
        ReadBenchJson(out, one);
        const BenchFigure* f = one.count("WholeRace/process_time") ? &one["WholeRace/process_time"] : nullptr;
        if (f && f->error.empty() && f->realTime > 0.0)
        {
            const double ms = ToMs(f->realTime, f->unit);
            const double frames = f->counters.count("frames") ? f->counters.at("frames") : 0.0;
            rows.push_back(
                {"Autoplayed races per second, headless, one core (taskset -c 0), scene load to results",
                 Fixed(1000.0 / ms, 1) + " races/s",
                 Fixed(ms, 1) + " ms per race of " + Fixed(frames, 0) + " frames (" +
                     Fixed(frames > 0.0 ? ms / frames * 1000.0 : 0.0, 0) + " µs per frame)",
                 "—", ""});
        }
        else
            rows.push_back({"Autoplayed races per second, one core", "failed", "", "—",
                            f ? f->error : "not measured " + Tail(r.output)});
    }

    // ---- peak memory: headless three races from the first screen; windowed one race.
    {
        TempDir data;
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
        TempDir data;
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
        const BenchFigure* read = figures.count("BM_StoreGetInt") ? &figures["BM_StoreGetInt"] : nullptr;
        const BenchFigure* commit =
            figures.count("BM_StoreCommitFrame") ? &figures["BM_StoreCommitFrame"] : nullptr;
        if (read && read->error.empty())
            rows.push_back({"Store: one read (an integer, from memory)",
                            Fixed(ToMs(read->cpuTime, read->unit) * 1e6, 0) + " ns", "", "—", ""});
        if (commit && commit->error.empty())
        {
            const double wall = ToMs(commit->realTime, commit->unit);
            rows.push_back({"Store: commit of one frame's writes (5 integers, one transaction, to disk)",
                            Fixed(wall * 1000.0, 0) + " µs wall, " +
                                Fixed(ToMs(commit->cpuTime, commit->unit) * 1000.0, 0) + " µs CPU",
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
    for (const std::string& n : notes)
        std::printf("\n%s", n.c_str());
    std::printf("\n");
    return 0;
}
