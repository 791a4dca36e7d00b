// The real game saving its progress when the disk, the file or the data directory get in the
// way during the run: a nearly full disk still gets every race, a file that refuses writes is
// named at the end with what was not saved, and a data directory removed while the game runs is
// made again and written whole (or the game says it cannot).
#include "hardening/Hardening.h"
#include "platform/Store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include <sys/mount.h>

using namespace hardening;
using nlohmann::json;

namespace
{

// How many times `part` occurs in `text`.
size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The game's values of the keys a race changes, as the file holds them after the run.
json SavedRaceKeys(const GameScratch& scratch)
{
    Store store;
    EXPECT_TRUE(OpensWithoutAWord(store, scratch.Db()));
    return json{{"CurrentMoney", store.GetInt("CurrentMoney", -1)},
                {"CurrentScore", store.GetInt("CurrentScore", -1)},
                {"CurrentLevel", store.GetInt("CurrentLevel", -1)}};
}

json RaceKeys(const json& dump)
{
    return json{{"CurrentMoney", dump.value("CurrentMoney", -1)},
                {"CurrentScore", dump.value("CurrentScore", -1)},
                {"CurrentLevel", dump.value("CurrentLevel", -1)}};
}

// A small file system mounted over the data directory, for as long as it lives; not mounted
// (Mounted() false) where the test may not mount one.
class SmallDisk
{
public:
    SmallDisk(const fs::path& dir, const std::string& size) : dir(dir)
    {
        fs::create_directories(dir);
        mounted = mount("tmpfs", dir.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted)
            umount2(dir.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return mounted; }

private:
    fs::path dir;
    bool mounted = false;
};
}   // namespace

// Four autoplayed races on a disk with little room: every race reaches the file. The write-ahead
// log used to grow to about 4 MB in such a run, and on a disk without that room the file kept
// none of the races while the run ended with status 0 and no word at the end.
TEST(ProgressSaving, ANearlyFullDiskStillKeepsEveryRace)
{
    struct Case
    {
        const char* what;
        size_t fileSizeLimit;   // 0: a real small file system instead
    };
    const Case cases[] = {
        {"files of at most 96 KiB", 96 * 1024},
        {"files of at most 48 KiB, less than the log's bound", 48 * 1024},
        {"a 200 KiB file system", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameScratch scratch;
        std::unique_ptr<SmallDisk> disk;
        if (c.fileSizeLimit == 0)
        {
            disk = std::make_unique<SmallDisk>(scratch.Data(), "200k");
            if (!disk->Mounted())
            {
                std::printf("skipped \"%s\": this test may not mount a file system here\n", c.what);
                continue;
            }
        }
        fs::create_directories(scratch.Data());
        const std::string dump = (scratch.Out() / "dump.json").string();
        std::vector<std::string> args =
            scratch.Args({"--seed", "5", "--autoplay", "--races", "4", "--dump-store", dump});
        if (c.fileSizeLimit > 0)
        {
            // A write past the limit fails with an error, as on a full disk, instead of killing
            // the game; the ignored signal stays ignored through exec.
            const std::string limit = std::to_string(c.fileSizeLimit / 512);
            args.insert(args.begin(),
                        {"/bin/sh", "-c", "ulimit -f " + limit + " && trap '' XFSZ && exec \"$0\" \"$@\""});
        }
        const ProcessResult run = RunProcess(args, scratch.Options());
        ASSERT_EQ(run.status, 0) << run.err;
        // The progress has room; the race's telemetry beside it (tens of KiB) may not, and says so.
        EXPECT_EQ(run.err.find("cannot write the database"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("cannot write to the database"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("not saved"), std::string::npos) << run.err;
        const json inMemory = ReadDump(dump);
        ASSERT_GT(inMemory.value("CurrentScore", 0), 0) << "the races paid nothing\n" << run.err;
        EXPECT_EQ(SavedRaceKeys(scratch), RaceKeys(inMemory));
    }
}

// A trigger put into the file refuses every write: the run says so once while it plays, and at
// the end names what was not saved, with what the file keeps instead, and ends with status 1.
TEST(ProgressSaving, AFileThatRefusesWritesIsNamedAtTheEnd)
{
    GameScratch scratch;
    fs::create_directories(scratch.Data());
    WriteProgress(scratch.Db());
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(scratch.Db().c_str(), &db), SQLITE_OK);
        for (const char* event : {"INSERT", "UPDATE"})
        {
            const std::string sql = std::string("CREATE TRIGGER refuse_") + event + " BEFORE " + event +
                                    " ON kv BEGIN SELECT RAISE(ABORT, 'no more writes'); END";
            ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
                << sqlite3_errmsg(db);
        }
        sqlite3_close(db);
    }
    const std::string dump = (scratch.Out() / "dump.json").string();
    const ProcessResult run =
        scratch.Run({"--seed", "5", "--autoplay", "--races", "1", "--dump-store", dump});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(Count(run.err, "cannot write to the database"), 1u) << run.err;
    const json inMemory = ReadDump(dump);
    const int money = inMemory.value("CurrentMoney", -1);
    ASSERT_GT(inMemory.value("CurrentScore", 0), 0) << "the race paid nothing\n" << run.err;
    ASSERT_NE(money, 4321) << run.err;
    const size_t report = run.err.find("progress not saved to " + scratch.Db().string());
    ASSERT_NE(report, std::string::npos) << run.err;
    const std::string line = run.err.substr(report, run.err.find('\n', report) - report);
    EXPECT_NE(line.find("CurrentMoney " + std::to_string(money) + " (the file keeps 4321)"),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("no more writes"), std::string::npos) << "says why\n" << line;

    Store file;
    file.SetLogFunction([](const std::string&) {});
    ASSERT_TRUE(file.Open(scratch.Db().string()));
    EXPECT_EQ(file.GetInt("CurrentMoney"), 4321);
}

// The data directory removed while the game races: the next commit notices, says so in one
// line, makes the directory again and writes the whole store there, so the next start finds
// everything. Where it cannot be made again, the line says so and the end names what was lost.
TEST(ProgressSaving, TheDataDirectoryRemovedWhileRacingIsMadeAgain)
{
    struct Case
    {
        const char* what;
        std::function<void(const GameScratch&)> remove;
        bool canBeMadeAgain;
    };
    const Case cases[] = {
        {"removed", [](const GameScratch& s) { fs::remove_all(s.Data()); }, true},
        {"removed, with a file put in its place",
         [](const GameScratch& s)
         {
             fs::remove_all(s.Data());
             WriteFile(s.Data(), "in the way");
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameScratch scratch;
        fs::create_directories(scratch.Data());
        WriteProgress(scratch.Db());
        const std::string dump = (scratch.Out() / "dump.json").string();
        const ProcessOptions options = scratch.Options("run");
        const pid_t pid = StartProcess(
            scratch.Args({"--seed", "5", "--autoplay", "--races", "3", "--dump-store", dump}), options);
        ASSERT_GT(pid, 0);
        // Removed once the first race has paid, so that there is progress of this run to lose.
        const fs::path err = fs::path(options.outputDirectory) / "stderr.txt";
        for (int i = 0; i < 3000 && ReadFile(err).find("results screen 1:") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Held still meanwhile: a headless run writes beside its progress at every race, and a
        // removal racing those writes leaves a directory that will not go.
        kill(pid, SIGSTOP);
        c.remove(scratch);
        kill(pid, SIGCONT);
        const ProcessResult run = WaitProcess(pid, options.outputDirectory);
        ASSERT_NE(run.err.find("results screen 3:"), std::string::npos) << "the run did not play on\n"
                                                                        << run.err;
        EXPECT_EQ(Count(run.err, "was removed while the game ran"), 1u) << run.err;
        const json inMemory = ReadDump(dump);
        if (c.canBeMadeAgain)
        {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_NE(run.err.find("made it again and saved the whole store"), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find("not saved"), std::string::npos) << run.err;
            EXPECT_EQ(SavedRaceKeys(scratch), RaceKeys(inMemory));
            Store file;
            ASSERT_TRUE(OpensWithoutAWord(file, scratch.Db()));
            EXPECT_EQ(file.GetString("Nickname"), "Kept Name")
                << "the whole store, not only this run's changes";
        }
        else
        {
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_NE(run.err.find("cannot save there again"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("progress not saved to"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("CurrentMoney " + std::to_string(inMemory.value("CurrentMoney", -1)) +
                                   " (not in the file)"),
                      std::string::npos)
                << run.err;
            EXPECT_EQ(ReadFile(scratch.Data()), "in the way");
        }
    }
}
