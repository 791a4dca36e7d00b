#pragma once
// Small helpers shared by the hardening tests: a scratch directory with its own copy of the
// game's assets, and the real game binary started over it.
#include "platform/Store.h"
#include "support/GameProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace hardening
{
namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteText(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A fresh directory for one test, removed afterwards: assets/ (a copy of the game's, free to
// break), data/ (the data directory given to the game) and out/ (what the game printed).
class Scratch
{
public:
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "dragstrip-harden-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        root = pattern;
        fs::copy(DRAGSTRIP_SOURCE_ASSETS_DIR, Assets(), fs::copy_options::recursive);
        fs::create_directories(Out());
    }
    ~Scratch()
    {
        std::error_code ec;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    fs::path Assets() const { return root / "assets"; }
    fs::path Data() const { return root / "data"; }
    fs::path Out() const { return root / "out"; }
    fs::path Db() const { return Data() / "progress.db"; }

    nlohmann::json ReadJson(const std::string& assetFile) const
    {
        return nlohmann::json::parse(ReadText(Assets() / assetFile));
    }
    void WriteJson(const std::string& assetFile, const nlohmann::json& doc) const
    {
        WriteText(Assets() / assetFile, doc.dump(2));
    }

    // Environment of a headless run over the copied assets.
    ProcessOptions Options(const std::string& outName = "") const
    {
        ProcessOptions options;
        options.env = {{"DRAGSTRIP_ASSETS", Assets().string()},
                       {"SDL_VIDEODRIVER", "dummy"},
                       {"ALSOFT_DRIVERS", "null"}};
        options.outputDirectory = (outName.empty() ? Out() : Out() / outName).string();
        fs::create_directories(options.outputDirectory);
        return options;
    }
    // The game binary, headless, on this data directory, with the given options after those.
    std::vector<std::string> Args(const std::vector<std::string>& more) const
    {
        std::vector<std::string> args = {DRAGSTRIP_EXE, "--headless", "--data-dir", Data().string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    ProcessResult Run(const std::vector<std::string>& more, const std::string& outName = "") const
    {
        return RunProcess(Args(more), Options(outName));
    }

    fs::path root;
};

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
