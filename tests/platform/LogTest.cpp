/*
 * Checks the log through its three outlets: the list of recent lines in memory, standard error,
 * and a file that is open between OpenLogFile and CloseLogFile. Tests write with Log, LogNotice,
 * LogWarning and LogError, then read back with RecentLogLines, a stderr capture or ReadLines. The
 * log is state shared by the whole process, so the fixture silences the terminal and clears the
 * recent lines before a test, and closes the file and clears again after it. The size limit tests
 * follow lines from the current file into the one set aside as ".old".
 */
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetLogQuiet(true);
        ClearRecentLog();
        // The process id keeps test programs running side by side apart. Tests within one process
        // share the name, which is why TearDown removes the directory.
        dir = std::filesystem::temp_directory_path() / ("dragstrip-logtest-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }

    void TearDown() override
    {
        // Closing comes before the removal, so that no later test goes on logging into a file of
        // this one.
        CloseLogFile();
        ClearRecentLog();
        std::filesystem::remove_all(dir);
    }

    // The line break that ends the last line adds no empty entry, and a file that cannot be opened
    // reads as no lines at all.
    static std::vector<std::string> ReadLines(const std::filesystem::path& path)
    {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::filesystem::path dir;
};
}   // namespace

TEST_F(LogTest, KeepsLinesInOrderWithTheirLevel)
{
    Log("Player name is empty");
    LogWarning("no spawn points");
    LogError("there is no scene named \"x\"");
    // A plain line is kept without a prefix; warnings and errors carry theirs as part of the text.
    EXPECT_EQ(RecentLogLines(), (std::vector<std::string>{"Player name is empty", "warning: no spawn points",
                                                          "error: there is no scene named \"x\""}));
    ClearRecentLog();
    EXPECT_TRUE(RecentLogLines().empty());
}

TEST_F(LogTest, KeepsOnlyTheLastThousandLines)
{
    for (int i = 0; i < 1005; ++i)
        Log("line " + std::to_string(i));
    const std::vector<std::string> lines = RecentLogLines();
    ASSERT_EQ(lines.size(), 1000u);
    EXPECT_EQ(lines.front(), "line 5");
    EXPECT_EQ(lines.back(), "line 1004");
}

TEST_F(LogTest, EveryCallIsOneLine)
{
    // Each control character turns into one space, so "\r\n" leaves two of them between "second"
    // and "third".
    Log("first\nsecond\r\nthird");
    LogWarning("tab\there");
    EXPECT_EQ(RecentLogLines(), (std::vector<std::string>{"first second  third", "warning: tab here"}));
}

TEST_F(LogTest, TheTerminalGetsWarningsErrorsAndNoticesOrEveryLineWhenVerbose)
{
    SetLogQuiet(false);
    ::testing::internal::CaptureStderr();
    Log("0");   // a plain line, such as the advert manager's consent value, is for the file
    LogNotice("playing on a fresh data directory");
    LogWarning("careful");
    LogError("bad");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[dragstrip] playing on a fresh data directory\n[dragstrip] warning: careful\n"
              "[dragstrip] error: bad\n");
    EXPECT_EQ(RecentLogLines().front(), "0") << "kept all the same";

    SetLogVerbose(true);
    ::testing::internal::CaptureStderr();
    Log("hello");
    LogError("bad");
    // Verbose is shared state as well and SetUp does not touch it, so it is switched back here for
    // the tests that follow.
    SetLogVerbose(false);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[dragstrip] hello\n[dragstrip] error: bad\n");

    SetLogQuiet(true);
    ::testing::internal::CaptureStderr();
    Log("hidden");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(RecentLogLines().back(), "hidden");
}

TEST_F(LogTest, AppendsToTheLogFileUntilClosed)
{
    const std::filesystem::path path = dir / "dragstrip.log";
    // The temporary stream is closed at the end of the statement, so its line is on disk before
    // the log opens the same file.
    std::ofstream(path) << "from an earlier run\n";

    ASSERT_TRUE(OpenLogFile(path.string()));
    Log("one");
    LogWarning("two");
    // Written through at once, so a crash keeps it.
    EXPECT_EQ(ReadLines(path), (std::vector<std::string>{"from an earlier run", "one", "warning: two"}));
    CloseLogFile();
    Log("after close");
    EXPECT_EQ(ReadLines(path).size(), 3u);
}

TEST_F(LogTest, AFileGrownPastItsLimitIsSetAsideWhenOpened)
{
    const std::filesystem::path path = dir / "dragstrip.log";
    std::ofstream(dir / "dragstrip.log.old") << "from long ago\n";
    // "run one" and its line break are 8 bytes, below the limit of 16. "run two" brings the file
    // to exactly 16, which already counts as full at the next open.
    std::ofstream(path) << "run one\n";

    // Under the limit: the next run appends.
    ASSERT_TRUE(OpenLogFile(path.string(), 16));
    Log("run two");
    CloseLogFile();
    EXPECT_EQ(ReadLines(path), (std::vector<std::string>{"run one", "run two"}));
    EXPECT_EQ(ReadLines(dir / "dragstrip.log.old"), (std::vector<std::string>{"from long ago"}));

    // At the limit: the full file becomes the old one and the run starts a fresh file.
    ASSERT_TRUE(OpenLogFile(path.string(), 16));
    Log("run three");
    CloseLogFile();
    EXPECT_EQ(ReadLines(path), (std::vector<std::string>{"run three"}));
    // A single old file is kept: "from long ago" is gone, replaced by the file just set aside.
    EXPECT_EQ(ReadLines(dir / "dragstrip.log.old"), (std::vector<std::string>{"run one", "run two"}));
}

TEST_F(LogTest, ARunThatLogsPastTheLimitSetsTheFileAsideAndGoesOnInAFreshOne)
{
    const std::filesystem::path path = dir / "dragstrip.log";
    const std::filesystem::path old = dir / "dragstrip.log.old";
    std::ofstream(old) << "from long ago\n";
    std::ofstream(path) << "earlier\n";   // 8 bytes: the first run's line stays with the new ones
    constexpr std::uintmax_t kLimit = 40;

    ASSERT_TRUE(OpenLogFile(path.string(), kLimit));
    // Eight-byte lines: "line 00" and its line break.
    std::vector<std::string> logged{"earlier"};
    for (int i = 0; i < 30; ++i)
    {
        const std::string text = "line " + std::string(i < 10 ? "0" : "") + std::to_string(i);
        Log(text);
        logged.push_back(text);
        // Never past the limit while running, and the newest line always in the fresh file.
        ASSERT_LE(std::filesystem::file_size(path), kLimit) << "after " << text;
        ASSERT_EQ(ReadLines(path).back(), text);
    }
    // The two files hold the latest lines, in order, none lost between them.
    std::vector<std::string> kept = ReadLines(old);
    for (const std::string& line : ReadLines(path))
        kept.push_back(line);
    // With five lines to a file, the 31 logged lines leave five in the old file and one in the
    // fresh one. The check asks for five, enough to show that the old file was not lost.
    ASSERT_GE(kept.size(), 5u);
    // Compared from the newest line backwards, so the kept lines must be the unbroken tail of what
    // was logged; older lines may have been dropped.
    EXPECT_TRUE(std::equal(kept.rbegin(), kept.rend(), logged.rbegin()));
    EXPECT_LE(std::filesystem::file_size(old), kLimit);

    // A line longer than the limit is still written whole, in a file of its own.
    const std::string longLine(100, 'x');
    // 101 bytes with the line break against a limit of 40. The next line then finds the file over
    // its limit and sets it aside in turn.
    Log(longLine);
    EXPECT_EQ(ReadLines(path), (std::vector<std::string>{longLine}));
    Log("after it");
    EXPECT_EQ(ReadLines(path), (std::vector<std::string>{"after it"}));
    EXPECT_EQ(ReadLines(old), (std::vector<std::string>{longLine}));
}

TEST_F(LogTest, ALogThatCannotBeSetAsideKeepsItsLines)
{
    // The directory went away while the game ran: nothing to rename, the lines still go out to
    // the open file and the recent lines, and nothing is thrown.
    const std::filesystem::path sub = dir / "gone";
    std::filesystem::create_directories(sub);
    ASSERT_TRUE(OpenLogFile((sub / "dragstrip.log").string(), 16));
    // On POSIX systems an open file can still be written after its name is gone, so removing the
    // directory does not fail the writes.
    std::filesystem::remove_all(sub);
    for (int i = 0; i < 10; ++i)
        Log("line " + std::to_string(i));
    EXPECT_EQ(RecentLogLines().back(), "line 9");
    EXPECT_FALSE(std::filesystem::exists(sub));
}

TEST_F(LogTest, FailedOpenKeepsTheCurrentFile)
{
    const std::filesystem::path path = dir / "current.log";
    ASSERT_TRUE(OpenLogFile(path.string()));
    // The directory "missing" does not exist, so the open fails. The new file must therefore be
    // opened before the current one is given up.
    EXPECT_FALSE(OpenLogFile((dir / "missing" / "x.log").string()));
    Log("still here");
    EXPECT_EQ(ReadLines(path), (std::vector<std::string>{"still here"}));

    // Opening another file moves the log over to it.
    const std::filesystem::path next = dir / "next.log";
    ASSERT_TRUE(OpenLogFile(next.string()));
    Log("moved");
    EXPECT_EQ(ReadLines(path).size(), 1u);
    EXPECT_EQ(ReadLines(next), (std::vector<std::string>{"moved"}));
}

TEST_F(LogTest, LinesFromSeveralThreadsStayWhole)
{
    const std::filesystem::path path = dir / "threads.log";
    ASSERT_TRUE(OpenLogFile(path.string()));
    // 4 times 200 is 800 lines, fewer than the thousand that the recent list keeps, so both places
    // must hold them all.
    const int threads = 4;
    const int perThread = 200;
    const std::string filler(200, 'x');
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(
            [t, &filler]
            {
                // perThread needs no capture: it is a const int with a constant initialiser and
                // just its value is read.
                for (int i = 0; i < perThread; ++i)
                    Log("thread " + std::to_string(t) + " " + filler);
            });
    for (std::thread& w : workers)
        w.join();

    for (const std::vector<std::string>& lines : {RecentLogLines(), ReadLines(path)})
    {
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(threads * perThread));
        std::vector<int> counts(threads, 0);
        for (const std::string& line : lines)
        {
            // "thread 0 " is 9 characters, with the digit at index 7 and the filler from index 9.
            // Text of two threads mixed into one line would break the length or the filler.
            ASSERT_EQ(line.size(), std::string("thread 0 ").size() + filler.size()) << line;
            ASSERT_EQ(line.substr(9), filler);
            ++counts[static_cast<std::size_t>(line[7] - '0')];
        }
        for (int c : counts)
            EXPECT_EQ(c, perThread);
    }
}
