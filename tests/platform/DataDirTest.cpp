// The default data directory and its creation.
#include "platform/DataDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace
{
// A fresh directory of its own for each test: ctest runs tests in parallel processes.
std::filesystem::path MakeScratchDir(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp fills in the X's in place, so pattern then holds the real path; on failure the
    // caller gets an empty path and has to check for it.
    return mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : name(name)
    {
        // Copied before the variable changes, since setenv and unsetenv may invalidate the pointer
        // from getenv.
        if (const char* old = std::getenv(name))
            previous = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    // Kept as a bare pointer and read again in the destructor, so the string must outlive this
    // object, as a literal does.
    const char* name;
    // No value means the variable was unset, which is restored differently from one that was set
    // but empty.
    std::optional<std::string> previous;
};
}   // namespace

TEST(DataDir, FollowsXdgDataHomeElseHome)
{
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/xdg/data");
        ScopedEnv home("HOME", "/home/someone");
        EXPECT_EQ(DefaultDataDir(), "/xdg/data/dragstrip");
    }
    // The cast gives the list one element type; a plain nullptr beside string literals would not
    // compile.
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/dir"})
    {
        ScopedEnv xdg("XDG_DATA_HOME", ignored);
        ScopedEnv home("HOME", "/home/someone");
        EXPECT_EQ(DefaultDataDir(), "/home/someone/.local/share/dragstrip")
            << (ignored ? ignored : "(unset)");
    }
}

TEST(DataDir, EnsureDirectoryCreatesParentsAndRefusesAFile)
{
    const std::filesystem::path root = MakeScratchDir("dragstrip-datadir-test");
    // With an empty root the paths below would be relative and land in the working directory.
    ASSERT_FALSE(root.empty());
    std::string error;
    const std::filesystem::path deep = root / "a" / "b" / "c";
    EXPECT_TRUE(EnsureDirectory(deep.string(), error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_TRUE(EnsureDirectory(deep.string(), error)) << "an existing directory is fine";

    const std::filesystem::path file = root / "file";
    std::ofstream(file) << "x";
    EXPECT_FALSE(EnsureDirectory(file.string(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(EnsureDirectory((file / "below").string(), error));
    EXPECT_FALSE(EnsureDirectory("", error));
    std::filesystem::remove_all(root);
}
