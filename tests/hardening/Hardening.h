#pragma once
// Small helpers shared by the hardening tests, which run the real game binary over a scratch
// directory (GameScratch) and look at what it left there.
#include "platform/Store.h"
#include "support/Files.h"
#include "support/GameScratch.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace hardening
{
namespace fs = std::filesystem;

// Opens the progress database as the game's next start would: a success when it opens without a
// word in the store's log, else a failure naming the first line it logged.
inline ::testing::AssertionResult OpensWithoutAWord(Store& store, const fs::path& db)
{
    std::vector<std::string> lines;
    store.SetLogFunction([&lines](const std::string& line) { lines.push_back(line); });
    const bool opened = store.Open(db.string());
    store.SetLogFunction(nullptr);
    if (!opened)
        return ::testing::AssertionFailure() << db << " does not open";
    if (!lines.empty())
        return ::testing::AssertionFailure() << "opening " << db << " logged: " << lines.front();
    return ::testing::AssertionSuccess();
}

// A player's progress: the advert question answered, money, a level and a nickname, with
// `paddingRows` other rows of 200 bytes so that the file has many pages.
inline void WriteProgress(const fs::path& db, int paddingRows = 0)
{
    Store store;
    ASSERT_TRUE(store.Open(db.string()));
    store.SetInt("npa", 0);
    store.SetInt("CurrentMoney", 4321);
    store.SetInt("CurrentLevel", 2);
    store.SetString("Nickname", "Kept Name");
    for (int i = 0; i < paddingRows; ++i)
        store.SetString("padding" + std::to_string(1000 + i), std::string(200, char('a' + i % 26)));
    store.Commit();
}

// What the game wrote with --dump-store; null when it wrote nothing.
inline nlohmann::json ReadDump(const fs::path& file)
{
    const std::string text = ReadFile(file);
    return text.empty() ? nlohmann::json() : nlohmann::json::parse(text);
}

// Names in dir that start with prefix.
inline std::vector<std::string> NamesStartingWith(const fs::path& dir, const std::string& prefix)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}
}   // namespace hardening
