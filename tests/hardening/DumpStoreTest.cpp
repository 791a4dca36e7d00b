// --dump-store writes the store at exit, --slips the races' slips and --frame-stats a line per
// frame, and opening their files empties them: pointed at one of the game's own files in the data
// directory (by name, by another spelling, by a link) each is refused with status 2 before
// anything is opened, and the saved progress stays as it was.

#include "support/GameScratch.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(DumpStore, NeverOverwritesTheStoreItsJournalsItsLockOrTheLog)
{
    const GameScratch game;
    ASSERT_EQ(game.Run({"--autoplay", "--races", "1", "--seed", "5"}, "first").status, 0);
    const fs::path before = game.root / "before.json";
    ASSERT_EQ(game.Run({"--max-seconds", "0.1", "--dump-store", before.string()}, "before").status, 0);

    const fs::path data = game.Data();
    fs::create_hard_link(data / "progress.db", game.root / "hard-link.json");
    fs::create_symlink(data / "progress.db", game.root / "soft-link.json");
    const std::string targets[] = {
        (data / "progress.db").string(),
        (data / "progress.db-wal").string(),
        (data / "progress.db-journal").string(),
        (data / "progress.db-shm").string(),
        (data / "progress.db.lock").string(),
        (data / "dragstrip.log").string(),
        (data / "slips.csv").string(),
        (data / "last-race.csv").string(),
        (data / ".." / "data" / "progress.db").string(),
        (game.root / "hard-link.json").string(),
        (game.root / "soft-link.json").string(),
    };
    for (const std::string option : {"--dump-store", "--slips", "--frame-stats"})
        for (const std::string& target : targets)
        {
            const ProcessResult r = game.Run({"--max-seconds", "0.1", option, target}, "refused");
            EXPECT_EQ(r.status, 2) << option << " " << target << "\n" << r.err;
            EXPECT_TRUE(Contains(r.err, option + ": " + target + " is the game's own ")) << r.err;
        }

    const fs::path after = game.root / "after.json";
    ASSERT_EQ(game.Run({"--max-seconds", "0.1", "--dump-store", after.string()}, "after").status, 0);
    EXPECT_EQ(ReadFile(after), ReadFile(before)) << "the saved progress changed";
    EXPECT_FALSE(fs::exists(data / "progress.db-journal")) << "a refused dump made a file of its own";
}
