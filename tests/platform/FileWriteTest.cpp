// The files kept beside the progress: replaced whole, or appended to in whole lines, a torn line
// from before cut off.

#include "platform/FileWrite.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(FileWrite, AReplacedFileIsTheNewOneWholeAndNoTemporaryStays)
{
    const ScratchDir dir("file-write");
    const fs::path file = dir.path / "last.csv";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(file.string(), "old\n", error)) << error;
    ASSERT_TRUE(WriteFileAtomically(file.string(), "new\nrows\n", error)) << error;
    EXPECT_EQ(ReadFile(file), "new\nrows\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);

    EXPECT_FALSE(WriteFileAtomically((dir.path / "missing" / "x.csv").string(), "x", error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST(FileWrite, AppendedLinesFollowOneHeaderAndATornLastLineIsCutOff)
{
    const ScratchDir dir("file-append");
    const fs::path file = dir.path / "rows.csv";
    std::string error;
    struct Case
    {
        const char* before;   // nullptr: no file yet
        const char* after;
    };
    const Case cases[] = {
        {nullptr, "h\nr1\n"},       {"", "h\nr1\n"},
        {"h\nr0\n", "h\nr0\nr1\n"}, {"h\nr0\nr", "h\nr0\nr1\n"},   // a row cut short
        {"h\nr0", "h\nr1\n"},   // a row cut short with no line before it but the header's
        {"h", "h\nr1\n"},       // the header itself torn
    };
    for (const Case& c : cases)
    {
        fs::remove(file);
        if (c.before)
            WriteFile(file, c.before);
        ASSERT_TRUE(AppendWholeLines(file.string(), "h\n", "r1\n", error)) << error;
        EXPECT_EQ(ReadFile(file), c.after) << (c.before ? c.before : "(none)");
    }
    EXPECT_FALSE(AppendWholeLines(dir.path.string(), "h\n", "r1\n", error)) << "a directory";
}
