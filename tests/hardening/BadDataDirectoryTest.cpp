// Data directories that cannot be used: the game refuses them with status 2 and a line that names
// the directory and says what is wrong with it, before anything is written; it never aborts.

#include "support/Files.h"
#include "support/GameProcess.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(BadDataDirectory, IsRefusedWithStatusTwoNamingItAndWhatIsWrong)
{
    const ScratchDir scratch{"dragstrip-bad-data-dir"};
    const fs::path loop = scratch.path / "loop";
    fs::create_symlink(loop, loop);   // a link to itself
    const fs::path dangling = scratch.path / "dangling";
    fs::create_symlink(scratch.path / "nowhere", dangling);
    const fs::path file = scratch.path / "a-file";
    WriteFile(file, "not a directory");

    struct Case
    {
        std::string dataDir;
        std::string said;
    };
    const Case cases[] = {
        {loop.string(), loop.string() + ": Too many levels of symbolic links"},
        {dangling.string(), dangling.string() + ": is a symbolic link to " +
                                (scratch.path / "nowhere").string() + ", which does not exist"},
        {file.string(), file.string() + ": "},
        {"", "--data-dir: an empty path names no directory"},
    };
    for (const Case& c : cases)
    {
        const ProcessResult r =
            RunProcess({DRAGSTRIP_EXE, "--headless", "--data-dir", c.dataDir, "--max-seconds", "0.1"});
        EXPECT_EQ(r.signal, 0) << "\"" << c.dataDir << "\" ended the game with a signal";
        EXPECT_EQ(r.status, 2) << "\"" << c.dataDir << "\"\n" << r.err;
        EXPECT_TRUE(Contains(r.err, c.said)) << "\"" << c.dataDir << "\"\n" << r.err;
    }
    EXPECT_FALSE(fs::exists(scratch.path / "nowhere")) << "nothing is made where the link points";
}
