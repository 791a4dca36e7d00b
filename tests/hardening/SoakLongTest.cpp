// A thousand autoplayed races headless in one process of the sanitizer build: the run ends
// cleanly (AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer each end the program
// with an error status when they find something), and its resident memory stays flat from race
// 100 to race 1,000, sampled from /proc while it runs.
#include "hardening/Hardening.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace hardening;

namespace
{
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr int kRaces = 1000;
constexpr int kFlatFrom = 100;
// What a thousand races may add to the resident set after race 100. Nothing the game keeps
// grows per race, so this is the sanitizer allocator's and SQLite's caches settling in.
constexpr long kAllowedGrowthKiB = 12 * 1024;
// Far beyond what a thousand races take on a slow machine; a run still going then is stuck.
constexpr auto kGiveUpAfter = std::chrono::minutes(45);

long ResidentKiB(pid_t pid)
{
    const std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
    const size_t at = status.find("VmRSS:");
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
}

// The data directory in memory where there is such a place: a thousand races commit a frame
// at a time, and a disk's flushes would make the run minutes longer without testing more.
fs::path FastTemporaryRoot()
{
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return fs::temp_directory_path();
}
}   // namespace

TEST(SoakLong, AThousandRacesWithoutALeakUndefinedBehaviourOrGrowingMemory)
{
    if (!kSanitized)
        GTEST_SKIP() << "the soak runs in the sanitizer build (./test --sanitize)";

    GameScratch scratch;
    const ScratchDir data("dragstrip-soak", FastTemporaryRoot());

    ProcessOptions options = scratch.Options("soak");
    // A small quarantine of freed memory, so the sanitizer's own holding of it is full long
    // before race 100 and does not pass for growth of the game's. Strict string checks off: they
    // make every strcmp (the type comparisons of the frame loop's casts) read both strings whole,
    // which takes a third of the run's time, and they find in race 1,000 nothing they would not
    // find in race 1, which every other test of the sanitizer build runs with them on.
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.env["ASAN_OPTIONS"] =
        std::string(asan ? asan : "") + ":detect_leaks=1:quarantine_size_mb=16:strict_string_checks=0";
    const std::vector<std::string> args = {DRAGSTRIP_EXE, "--headless", "--verbose", "--autoplay", "--races",
                                           std::to_string(kRaces), "--seed", "4242", "--data-dir",
                                           data.path.string()};
    const pid_t pid = StartProcess(args, options);
    ASSERT_GT(pid, 0);

    // Samples of (races finished, resident KiB) while the run goes on.
    std::vector<std::pair<int, long>> samples;
    const fs::path errPath = fs::path(options.outputDirectory) / "stderr.txt";
    const char* const kResultsLine = "autoplay: results screen ";
    size_t readUpTo = 0;
    int races = 0;
    int status = 0;
    const auto started = std::chrono::steady_clock::now();
    for (;;)
    {
        const long rss = ResidentKiB(pid);
        const std::string err = ReadFile(errPath);
        // Only whole lines: the last one may still be being written.
        const size_t end = err.rfind('\n');
        if (end != std::string::npos && end + 1 > readUpTo)
        {
            for (size_t at = err.find(kResultsLine, readUpTo); at != std::string::npos && at < end;
                 at = err.find(kResultsLine, at + 1))
            {
                // "autoplay: results screen N: ..." (the lines "... screen N labels: ..." have no colon there).
                const size_t number = at + std::strlen(kResultsLine);
                const size_t after = err.find_first_not_of("0123456789", number);
                if (after != number && after < err.size() && err[after] == ':')
                    races = std::max(races, std::atoi(err.c_str() + number));
            }
            readUpTo = end + 1;
        }
        if (rss > 0)
            samples.emplace_back(races, rss);
        if (waitpid(pid, &status, WNOHANG) == pid)
            break;
        if (std::chrono::steady_clock::now() - started > kGiveUpAfter)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "still running after " << kGiveUpAfter.count() << " minutes, at race " << races;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    const ProcessResult result{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                               WIFSIGNALED(status) ? WTERMSIG(status) : 0, "", ReadFile(errPath)};

    const auto tail = [&result] { return result.err.substr(result.err.size() > 6000 ? result.err.size() - 6000 : 0); };
    ASSERT_EQ(result.status, 0) << tail();
    for (const char* finding : {"runtime error:", "AddressSanitizer", "LeakSanitizer"})
        EXPECT_EQ(result.err.find(finding), std::string::npos) << finding << "\n" << tail();
    EXPECT_NE(result.err.find(std::to_string(kRaces) + " results screens seen"), std::string::npos) << tail();

    long atFlatStart = -1, highest = 0;
    for (const auto& [race, rss] : samples)
        if (race >= kFlatFrom)
        {
            if (atFlatStart < 0)
                atFlatStart = rss;
            highest = std::max(highest, rss);
        }
    ASSERT_GT(atFlatStart, 0) << "no sample after race " << kFlatFrom;
    std::printf("soak: %d races; resident %ld KiB at race %d, at most %ld KiB after it (%zu samples)\n", races,
                atFlatStart, kFlatFrom, highest, samples.size());
    EXPECT_LE(highest - atFlatStart, kAllowedGrowthKiB);
}
