#pragma once
// A scratch directory for runs of the real game binary, removed afterwards: assets/ (a copy of the
// game's, free to break), data/ (the data directory given to the game) and out/ (what the game
// printed).

#include "support/Files.h"
#include "support/GameProcess.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class GameScratch
{
    ScratchDir dir{"dragstrip-game"};   // first: made before `root` names it, removed last

public:
    GameScratch()
    {
        FreshAssets();
        std::filesystem::create_directories(Out());
    }

    const std::filesystem::path root = dir.path;

    std::filesystem::path Assets() const { return root / "assets"; }
    std::filesystem::path Data() const { return root / "data"; }
    std::filesystem::path Out() const { return root / "out"; }
    std::filesystem::path Db() const { return Data() / "progress.db"; }

    // Replaces assets/ with a new copy of the game's.
    void FreshAssets() const
    {
        std::filesystem::remove_all(Assets());
        std::filesystem::copy(DRAGSTRIP_SOURCE_ASSETS_DIR, Assets(),
                              std::filesystem::copy_options::recursive);
    }
    nlohmann::json ReadJson(const std::string& assetFile) const
    {
        return nlohmann::json::parse(ReadFile(Assets() / assetFile));
    }
    void WriteJson(const std::string& assetFile, const nlohmann::json& doc) const
    {
        WriteFile(Assets() / assetFile, doc.dump(2));
    }
    // Reads a copied file, changes it and writes it back.
    void EditJson(const std::string& assetFile, const std::function<void(nlohmann::json&)>& change) const
    {
        nlohmann::json doc = ReadJson(assetFile);
        change(doc);
        WriteJson(assetFile, doc);
    }

    // Environment of a headless run over the copied assets.
    ProcessOptions Options(const std::string& outName = "") const
    {
        ProcessOptions options;
        options.env = {{"DRAGSTRIP_ASSETS", Assets().string()},
                       {"SDL_VIDEODRIVER", "dummy"},
                       {"ALSOFT_DRIVERS", "null"}};
        options.outputDirectory = (outName.empty() ? Out() : Out() / outName).string();
        std::filesystem::create_directories(options.outputDirectory);
        return options;
    }
    // The game binary, headless, on this data directory, with the given options after those.
    std::vector<std::string> Args(const std::vector<std::string>& more) const
    {
        // Every log line on stderr, where the tests read them.
        std::vector<std::string> args = {DRAGSTRIP_EXE, "--headless", "--verbose", "--data-dir", Data().string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    ProcessResult Run(const std::vector<std::string>& more, const std::string& outName = "") const
    {
        return RunProcess(Args(more), Options(outName));
    }
};
