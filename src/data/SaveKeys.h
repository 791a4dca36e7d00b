#pragma once
// Every key of the saved progress, spelled once. Per-car keys are the car's carId followed
// directly by a suffix, with no separator and no change of case.

#include <string>

namespace SaveKeys
{
// Global keys.
inline constexpr const char* kNpa = "npa";
inline constexpr const char* kCurrentMoney = "CurrentMoney";
inline constexpr const char* kCurrentScore = "CurrentScore";
inline constexpr const char* kCurrentLevel = "CurrentLevel";
inline constexpr const char* kCurrentOpponent = "CurrentOpponent";
inline constexpr const char* kNickname = "Nickname";
inline constexpr const char* kGraphicIndex = "GraphicIndex";
inline constexpr const char* kCurrentCarIndex = "CurrentCarIndex";
inline constexpr const char* kAvatarIndex = "AvatarIndex";
inline constexpr const char* kIsKmhOrMph = "IsKmhOrMph";
inline constexpr const char* kCurrentSpeed = "CurrentSpeed";
inline constexpr const char* kOpponentNickname = "OpponentNickname";
inline constexpr const char* kContadorIntersticial = "ContadorIntersticial";
inline constexpr const char* kGeneralMoneyFinal = "GeneralMoneyFinal";
// The settings' volumes, in percent (0 silent to 100 full); absent reads as full. A data reset
// leaves them, as it leaves the graphics quality.
inline constexpr const char* kMusicVolume = "MusicVolume";
inline constexpr const char* kEffectsVolume = "EffectsVolume";
inline constexpr int kFullVolume = 100;

// Stage key suffixes, in the order the kinds are applied.
inline constexpr const char* kEngineStage = "engineStage";
inline constexpr const char* kTurboStage = "turboStage";
inline constexpr const char* kTransmissionStage = "transmissionStage";
inline constexpr const char* kNitroStage = "nitroStage";
inline constexpr const char* kWeightStage = "weightStage";
inline constexpr const char* kStageSuffixes[] = {kEngineStage, kTurboStage, kTransmissionStage, kNitroStage,
                                                 kWeightStage};

// Statistics key suffixes, in the order they are read and written:
// MaxSpeed, Acceleration, Power, nitroTime, Mass.
inline constexpr const char* kSpeed = "speed";
inline constexpr const char* kAcceleration = "acceleration";
inline constexpr const char* kPower = "power";
inline constexpr const char* kNitro = "nitro";
inline constexpr const char* kMass = "mass";
inline constexpr const char* kStatisticSuffixes[] = {kSpeed, kAcceleration, kPower, kNitro, kMass};

// A stored stage number meaning no stage of that kind bought (also what an absent key means).
inline constexpr int kNoStage = -1;

// The body paint chosen for a car, a string: the colour's name ("Yellow"). Absent while the car
// wears its designer colour.
inline constexpr const char* kPaintColor = "paintColor";

// The player's bests with the car, a string: one JSON object keyed by strip name (data/StripRecords.h).
// Absent until the car first finishes a timed race.
inline constexpr const char* kRecords = "records";

// carId + suffix.
std::string CarKey(const std::string& carId, const char* suffix);
// Ownership of a car: the carId itself (0 not owned, 1 owned).
std::string CarOwnedKey(const std::string& carId);
// carId + "engineStage" and the like.
std::string CarStageKey(const std::string& carId, const char* stageSuffix);
// carId + "speed" and the like.
std::string CarStatisticKey(const std::string& carId, const char* statisticSuffix);
// carId + "paintColor".
std::string CarPaintKey(const std::string& carId);
// carId + "records".
std::string CarRecordsKey(const std::string& carId);
}   // namespace SaveKeys
