#pragma once
// Files for tests: whole files read and written, and directories of a test's own.

#include <filesystem>
#include <string>

// The file's bytes; "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// Replaces the file with these bytes.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// A fresh directory <parent>/<prefix>-XXXXXX: ctest runs the tests in parallel processes, and no
// two of them may share one. Empty when none can be made.
std::filesystem::path
MakeScratchDir(const std::string& prefix,
               const std::filesystem::path& parent = std::filesystem::temp_directory_path());

// Such a directory for as long as this lives, then removed with everything in it (its owner's
// permissions given back first, for the tests that take them away). Throws std::runtime_error
// when none can be made, which fails the test that wanted it.
class ScratchDir
{
public:
    explicit ScratchDir(const std::string& prefix,
                        const std::filesystem::path& parent = std::filesystem::temp_directory_path());
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path path;
};
