#pragma once
// The garage's own designer lists (assets/garage.json): the race scenes the start button picks
// from, how upgrade stages change statistics, and the stage lists of the five upgrade kinds.
// Everything else the garage shows (cars, opponents, levels, avatars, reward tables) is the
// catalogue's, so the menu and the race can never disagree about it.
//
// The file is the record written out:
//   {"levelsNames": ["Race1", "Race2", "Race3"],
//    "upgradesType": 0,
//    "upgradeParameters": {"engineUpgrades": [{"price": 450, "level": 1, "addSpeedValue": 10,
//                           "addAccelerationValue": 0, "addPowerValue": 8, "addNitroValue": 0,
//                           "addMassValue": 0}, ...], "turboUpgrades": [...], ...}}
// Every stage gives all seven of its fields: a stage's defaults would add small amounts nobody
// chose. Problems are ContentErrors naming the file, the entry ("engineUpgrades[2]", or
// "GarageDesign" for the top-level fields) and the field.

#include "data/GameHelper.h"
#include "platform/Content.h"
#include "platform/Resources.h"

#include <string>
#include <vector>

class GameAssets;
class MenuManager;

class GarageDesign : public Asset
{
public:
    static constexpr const char* kResourceName = "GarageDesign";

    std::vector<std::string> levelsNames;   // one entry per race scene; only the count is used
    GameHelper::UpgradesType upgradesType = GameHelper::UpgradesType::AddPercent;
    GameHelper::AllUpgradeParameters upgradeParameters;

    void Fields(FieldVisitor& v);
};

// The loaded garage design, or null before it was loaded.
GarageDesign* FindGarageDesign();

namespace GarageDesignLoader
{
// Under the assets directory.
inline constexpr const char* kFile = "garage.json";

bool Read(const std::string& file, GarageDesign& out, ContentErrors& errors);
bool ReadText(const std::string& text, const std::string& file, GarageDesign& out, ContentErrors& errors);

// The rules a read design must keep beyond the ranges of its fields (checked by Read), one error
// per broken rule:
// - one non-empty entry in levelsNames per race scene (raceScenes of them);
// - every kind has at least one stage; required levels go up to the catalogue's last level (a
//   stage that needs a level nobody reaches can never be bought), and neither the price nor the
//   required level falls from one stage to the next;
// - with AddPercent no add value is -100 or less, which would wipe the statistic out.
void Validate(const std::string& file, const GarageDesign& design, size_t raceScenes, const GameAssets& catalogue,
              ContentErrors& errors);

// Read and Validate; a design that passes becomes the registered "GarageDesign" (an object
// already registered keeps its identity). A refused file changes nothing.
bool Load(const std::string& file, size_t raceScenes, const GameAssets& catalogue, ContentErrors& errors);
}   // namespace GarageDesignLoader

// Fills the garage controller's designer lists: cars, opponents, levels, avatars, reward tables
// and the random-opponent flag from the catalogue (the reward tables as the very same records),
// the race scenes and upgrade stages from the garage design.
void FillMenuManager(MenuManager& menu, const GameAssets& catalogue, const GarageDesign& design);
