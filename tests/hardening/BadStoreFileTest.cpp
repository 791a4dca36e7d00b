// The real game started on a data directory whose progress file is bad in one way or another:
// it starts all the same, says in its log what happened, keeps the bad file aside, and goes on
// with everything the file still let it read. Two copies on one data directory leave the file
// as the first one wrote it, and values edited in beyond the game's range are repaired.
#include "hardening/Hardening.h"
#include "platform/Store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <functional>
#include <random>
#include <thread>

#include <unistd.h>

using namespace hardening;
using nlohmann::json;

TEST(BadStoreFile, TheGameStartsSaysWhatHappenedKeepsTheFileAsideAndWhatItCouldRead)
{
    struct Case
    {
        const char* what;
        std::function<void(const GameScratch&)> spoil;
        const char* says;   // in the game's log; "" for nothing to say
        bool movedAside;
        bool progressKept;   // CurrentMoney and Nickname come through
        bool asRestrictedUser = false;
    };
    const Case cases[] = {
        {"an empty file", [](const GameScratch& s) { WriteFile(s.Db(), ""); }, "", false, false},
        {"a truncated file",
         [](const GameScratch& s)
         {
             WriteProgress(s.Db(), 300);
             fs::resize_file(s.Db(), fs::file_size(s.Db()) * 6 / 10);
         },
         "values that could still be read", true, true},
        {"random bytes",
         [](const GameScratch& s)
         {
             std::mt19937 random(8);
             std::string bytes(16384, '\0');
             for (char& c : bytes)
                 c = char(random() & 0xff);
             WriteFile(s.Db(), bytes);
         },
         "cannot be used", true, false},
        {"a directory",
         [](const GameScratch& s)
         {
             fs::create_directories(s.Db());
             WriteFile(s.Db() / "inside", "kept");
         },
         "it is a directory", true, false},
        {"a read-only file",
         [](const GameScratch& s)
         {
             WriteProgress(s.Db(), 300);
             fs::permissions(s.Db(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         "progress is kept in memory only", false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameScratch scratch;
        fs::create_directories(scratch.Data());
        c.spoil(scratch);
        const bool wasDirectory = fs::is_directory(scratch.Db());
        const std::string before = wasDirectory ? "" : ReadFile(scratch.Db());
        const std::string dump = (scratch.Out() / "dump.json").string();

        std::vector<std::string> args = scratch.Args({"--max-seconds", "1", "--dump-store", dump});
        if (c.asRestrictedUser && geteuid() == 0)
        {
            // Root writes any file: the game runs as an ordinary user who may read it only.
            const std::string setpriv = FindOnPath("setpriv");
            if (setpriv.empty())
            {
                ADD_FAILURE() << "running as root without setpriv: cannot make the file read-only";
                continue;
            }
            args.insert(args.begin(), {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"});
            for (const fs::path& p : {scratch.root, scratch.Out()})
                fs::permissions(p, fs::perms::all, fs::perm_options::replace);
            fs::permissions(scratch.Data(), fs::perms::owner_all | fs::perms::group_read |
                                                fs::perms::group_exec | fs::perms::others_read |
                                                fs::perms::others_exec);
        }
        const ProcessResult run = RunProcess(args, scratch.Options());
        EXPECT_EQ(run.status, 0) << run.err;
        if (*c.says)
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        else
            EXPECT_EQ(run.err.find("Store:"), std::string::npos) << run.err;

        const std::vector<std::string> aside = NamesStartingWith(scratch.Data(), "progress.db.damaged-");
        if (c.movedAside)
        {
            ASSERT_EQ(aside.size(), 1u) << run.err;
            EXPECT_NE(run.err.find(aside[0]), std::string::npos) << "the log names where it went\n"
                                                                 << run.err;
            if (wasDirectory)
                EXPECT_EQ(ReadFile(scratch.Data() / aside[0] / "inside"), "kept");
            else
                EXPECT_TRUE(ReadFile(scratch.Data() / aside[0]) == before) << "moved aside as it was";
        }
        else
        {
            EXPECT_TRUE(aside.empty());
            EXPECT_TRUE(ReadFile(scratch.Db()) == before || before.empty()) << "a usable file is left alone";
        }

        const json saved = ReadDump(dump);
        ASSERT_TRUE(saved.is_object()) << run.err;
        if (c.progressKept)
        {
            EXPECT_EQ(saved.value("CurrentMoney", -1), 4321) << saved.dump();
            EXPECT_EQ(saved.value("Nickname", ""), "Kept Name") << saved.dump();
        }
        // What the run saved (or kept in memory) opens cleanly the next time.
        if (!c.asRestrictedUser)
        {
            Store next;
            EXPECT_TRUE(OpensWithoutAWord(next, scratch.Db()));
            EXPECT_EQ(next.GetInt("CurrentMoney", -1), saved.value("CurrentMoney", -1));
        }
    }
}

// A second copy started while the first one plays: it says so, starts from the first copy's
// progress and plays on in memory; the file ends exactly as the first copy left it.
TEST(BadStoreFile, ASecondCopyOnTheSameDataDirectoryReadsButDoesNotWrite)
{
    GameScratch scratch;
    fs::create_directories(scratch.Data());
    WriteProgress(scratch.Db(), 300);
    const std::string firstDump = (scratch.Out() / "first.json").string();
    const std::string secondDump = (scratch.Out() / "second.json").string();

    const ProcessOptions firstOptions = scratch.Options("first");
    const pid_t first =
        StartProcess(scratch.Args({"--seed", "11", "--autoplay", "--races", "3", "--dump-store", firstDump}),
                     firstOptions);
    ASSERT_GT(first, 0);
    // Wait until the first copy holds the file and has begun to play.
    const fs::path firstErr = fs::path(firstOptions.outputDirectory) / "stderr.txt";
    for (int i = 0; i < 600 && ReadFile(firstErr).find("pressed start for race 1") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Held there while the second copy runs: a headless run is over in moments, and on a busy
    // machine the first could end before the second has opened the file.
    kill(first, SIGSTOP);
    const ProcessResult second =
        scratch.Run({"--seed", "12", "--autoplay", "--races", "1", "--dump-store", secondDump}, "second");
    kill(first, SIGCONT);
    const ProcessResult firstResult = WaitProcess(first, firstOptions.outputDirectory);
    ASSERT_EQ(firstResult.status, 0) << firstResult.err;
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.err.find("another copy of the game is using"), std::string::npos) << second.err;
    EXPECT_EQ(firstResult.err.find("another copy"), std::string::npos) << firstResult.err;

    const json secondSaw = ReadDump(secondDump);
    EXPECT_EQ(secondSaw.value("Nickname", ""), "Kept Name")
        << "the second copy started from the saved progress";
    EXPECT_GT(secondSaw.value("CurrentScore", 0), 0) << "and played on in memory";

    Store file;
    ASSERT_TRUE(OpensWithoutAWord(file, scratch.Db()));
    EXPECT_EQ(json::parse(file.DumpJson()), ReadDump(firstDump)) << "the file is the first copy's alone";
}

// A directory where the lock file belongs used to let every copy write: two copies started on
// it both saved, the later one's values over the earlier one's races. Now each copy says why it
// cannot lock, plays on in memory, and the file stays as it was.
TEST(BadStoreFile, ALockThatCannotBeTakenKeepsEveryCopyFromWriting)
{
    GameScratch scratch;
    fs::create_directories(scratch.Data());
    WriteProgress(scratch.Db());
    fs::remove(scratch.Data() / "progress.db.lock");
    fs::create_directories(scratch.Data() / "progress.db.lock");
    const std::string before = ReadFile(scratch.Db());

    const ProcessOptions firstOptions = scratch.Options("first");
    const pid_t first =
        StartProcess(scratch.Args({"--seed", "11", "--autoplay", "--races", "2"}), firstOptions);
    ASSERT_GT(first, 0);
    const ProcessResult second = scratch.Run({"--seed", "12", "--autoplay", "--races", "1"}, "second");
    const ProcessResult firstResult = WaitProcess(first, firstOptions.outputDirectory);
    for (const ProcessResult* run : {&firstResult, &second})
    {
        EXPECT_EQ(run->status, 0) << run->err;
        EXPECT_NE(
            run->err.find("progress.db.lock', which keeps a second copy of the game from writing the same "
                          "file, is a directory"),
            std::string::npos)
            << run->err;
        EXPECT_NE(run->err.find("keeps its own progress in memory only"), std::string::npos) << run->err;
        // The end says what the run won and did not save.
        EXPECT_NE(run->err.find("progress of this run kept in memory only"), std::string::npos) << run->err;
        EXPECT_NE(run->err.find("CurrentScore"), std::string::npos) << run->err;
    }
    EXPECT_TRUE(ReadFile(scratch.Db()) == before) << "a copy wrote the file";
    EXPECT_TRUE(fs::is_directory(scratch.Data() / "progress.db.lock")) << "left for the player to remove";
}

// Values edited into the file beyond what the game uses: integers wider than 32 bits are brought
// to the nearest limit, negative money and score to 0, each with a warning, and the file is
// mended. They used to be cut to their low 32 bits (INT64_MAX money read as -1).
TEST(BadStoreFile, ValuesBeyondTheGamesRangeAreRepairedWithAWarning)
{
    struct Case
    {
        const char* what;
        const char* money;   // as SQL puts it into the file
        const char* score;
        int repairedMoney;
        int repairedScore;
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {"wider than 32 bits",
         "9223372036854775807",
         "4294967796",
         INT_MAX,
         INT_MAX,
         {"'CurrentMoney' in", "holds 9223372036854775807", "'CurrentScore' in", "holds 4294967796"}},
        {"negative", "-450", "-20", 0, 0, {"Saved money -450 is below 0", "Saved score -20 is below 0"}},
        {"negative beyond 32 bits",
         "-9223372036854775808",
         "7",
         0,
         7,
         {"holds -9223372036854775808", "it is read as -2147483648", "Saved money -2147483648 is below 0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameScratch scratch;
        fs::create_directories(scratch.Data());
        WriteProgress(scratch.Db());
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(scratch.Db().c_str(), &db), SQLITE_OK);
            const std::string sql = std::string("UPDATE kv SET ival = ") + c.money +
                                    " WHERE key = 'CurrentMoney';" +
                                    "INSERT OR REPLACE INTO kv VALUES('CurrentScore', " + c.score + ", NULL)";
            ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
                << sqlite3_errmsg(db);
            sqlite3_close(db);
        }
        const std::string dump = (scratch.Out() / "dump.json").string();
        // Long enough for the garage to start, where money and score are repaired.
        const ProcessResult run = scratch.Run({"--max-seconds", "3", "--dump-store", dump});
        EXPECT_EQ(run.status, 0) << run.err;
        for (const std::string& part : c.says)
            EXPECT_NE(run.err.find(part), std::string::npos) << part << "\n" << run.err;
        const json saw = ReadDump(dump);
        EXPECT_EQ(saw.value("CurrentMoney", -1), c.repairedMoney);
        EXPECT_EQ(saw.value("CurrentScore", -1), c.repairedScore);

        Store next;
        ASSERT_TRUE(OpensWithoutAWord(next, scratch.Db())) << "the file is mended";
        EXPECT_EQ(next.GetInt("CurrentMoney", -1), c.repairedMoney);
        EXPECT_EQ(next.GetInt("CurrentScore", -1), c.repairedScore);
    }
}
