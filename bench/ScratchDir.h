#pragma once
// A directory of its own under the benchmarks' scratch folder (DRAGSTRIP_BENCH_SCRATCH, under the
// build directory: on the disk a player's progress would live on, where a flush to disk costs what
// it costs), removed with all it holds when this goes. Header only, for the benchmarks and the
// table program alike.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class ScratchDir
{
public:
    // Named <prefix>-XXXXXX; `path` stays empty when the directory cannot be made.
    explicit ScratchDir(const std::string& prefix)
    {
        std::error_code ec;
        std::filesystem::create_directories(DRAGSTRIP_BENCH_SCRATCH, ec);
        std::string pattern = std::string(DRAGSTRIP_BENCH_SCRATCH) + "/" + prefix + "-XXXXXX";
        if (const char* made = mkdtemp(pattern.data()))
            path = made;
    }
    ~ScratchDir()
    {
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string path;
};
