// Guards the paths the build bakes into the code: a game run from the build tree finds its
// content through the first, and end-to-end tests start the game through the second.
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(BuildSanity, SourceAssetsDirIsAnExistingFolder)
{
    const fs::path assets = DRAGSTRIP_SOURCE_ASSETS_DIR;
    EXPECT_TRUE(assets.is_absolute()) << assets;
    EXPECT_TRUE(fs::is_directory(assets)) << assets;
    EXPECT_EQ(assets.filename(), "assets") << assets;
}

TEST(BuildSanity, GameExecutableIsBuiltAndRunnable)
{
    const fs::path exe = DRAGSTRIP_EXE;
    ASSERT_TRUE(fs::is_regular_file(exe)) << exe;
    const fs::perms perms = fs::status(exe).permissions();
    EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none) << exe;
}
