#pragma once
// Loads the packaged catalogue (assets/catalogue.json) into the GameAssets asset and checks it.
//
// The file is the GameAssets record written out:
//   {"carsList": [{"carController": "@Car Template", "price": 0, "level": 1, "name": "..."}, ...],
//    "opponentCarsList": [{"carController": "@Rival Template", "avatar": "avatar_02"}, ...],
//    "avatarsList": ["avatar_01", ...],
//    "scoreValues": {"winRace": 100, ...}, "moneyValues": {...},
//    "levels": [{"limits": [0, 200]}, {"limits": [200, 500]}, ...],
//    "randomOpponents": false}
// Car templates are named by their registered template ("@Name"), so the templates are loaded
// first. Every problem is a ContentError naming the file, the entry ("carsList[2]", "levels[0]",
// or "GameAssets" for the top-level fields) and the field ("price", "carController.carId").

#include "platform/Content.h"

#include <string>

class GameAssets;

namespace CatalogueLoader
{
// The packaged catalogue, under the assets directory.
inline constexpr const char* kFile = "catalogue.json";

// Reads a catalogue into `out`: the file's shape, the fields every entry must give, their types
// and ranges (prices 0 or more, required levels from 1, rewards 0 or more, ...; each record's
// Fields() gives them) and the resources and templates they name. False when anything is wrong;
// `out` is then partly filled and must not be used.
bool Read(const std::string& file, GameAssets& out, ContentErrors& errors);
bool ReadText(const std::string& text, const std::string& file, GameAssets& out, ContentErrors& errors);

// The rules a read catalogue must keep, one error per broken rule:
// - at least one player car, one opponent car and one avatar;
// - every car names a template with a CarController that has its body, brake lights and nitro
//   exhaust, and statistics of at least 1;
// - player cars have non-empty, distinct carIds, and no per-car key (the carId followed by a
//   stage or statistics suffix, or the carId alone) equals a global key or another car's key;
// - level bands run upwards: the first starts at 0, each ends above its start and the next starts
//   where it ends (only the first break is reported: the bands after it cannot be judged).
void Validate(const std::string& file, const GameAssets& catalogue, ContentErrors& errors);

// Read and Validate; a catalogue that passes becomes the registered "GameAssets" (the object
// already registered keeps its identity and takes the new content). A refused file changes
// nothing.
bool Load(const std::string& file, ContentErrors& errors);
}   // namespace CatalogueLoader
