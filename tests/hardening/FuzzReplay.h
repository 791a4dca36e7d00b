#pragma once
// Replays the files of a fuzz corpus (fuzz/corpus/<Target>/) through the same checks the
// libFuzzer target makes, in the everyday and sanitizer builds. An input that once crashed a
// target is kept in its corpus, so it stays a regular test long after the fuzz run.
#include "support/Files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

inline void ReplayCorpus(const std::string& target, const std::function<int(const uint8_t*, size_t)>& one)
{
    const std::filesystem::path dir =
        std::filesystem::path(DRAGSTRIP_SOURCE_ASSETS_DIR) / ".." / "fuzz" / "corpus" / target;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    ASSERT_FALSE(files.empty()) << "no corpus in " << dir;
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.string());
        const std::string data = ReadFile(file);
        // A broken promise aborts the program, as in the fuzz run; the trace names the input.
        std::fprintf(stderr, "replaying %s\n", file.string().c_str());
        EXPECT_EQ(one(reinterpret_cast<const uint8_t*>(data.data()), data.size()), 0);
    }
}
