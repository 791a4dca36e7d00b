#pragma once
// The build list of the game: which scenes exist, in which order, and the code that lays out
// each of them.
//
// Build index 0 is the consent scene, 1 to 3 the race scenes, then "Menu" (the garage); the
// consent scene and the race's exit load "Menu" by name, the garage's start button a race by
// index. Every scene is laid out by its file under assets/scenes/; the builder then adds what a
// file cannot say: the button actions of the consent dialog and of the garage's header and paint
// buttons, the privacy statement's screen over both, the values that are settings of the build
// (the advert unit, the privacy-policy address, the probe address), and the garage's designer
// lists, which come from the catalogue and assets/garage.json so that the garage and the race read
// the same cars, levels and rewards.

#include "platform/Content.h"
#include "platform/Engine.h"

#include <cstddef>
#include <vector>

struct SceneFile
{
    const char* name;
    const char* file;   // under the assets directory
};

// The scenes laid out from files, at their build indices.
inline constexpr SceneFile kSceneFiles[] = {
    {"Consent", "scenes/consent.json"}, {"Race1", "scenes/race1.json"}, {"Race2", "scenes/race2.json"},
    {"Race3", "scenes/race3.json"},     {"Menu", "scenes/menu.json"},
};
inline constexpr const char* kMenuSceneName = "Menu";
// The template of the privacy statement's screen, placed in the consent scene and the garage.
inline constexpr const char* kPrivacyStatementTemplate = "Privacy Statement";
// Build indices 1 to this count are the race scenes.
inline constexpr size_t kRaceSceneCount = 3;

std::vector<SceneDef> BuildList();

// Lays out the file of build index `index` (one of kSceneFiles) into the current world and wires
// it. False, with the errors, when the file is refused or lacks what its builder needs. Call it
// where a scene is built (a SceneDef's build), so creation steps wait for the whole scene.
bool BuildSceneFile(size_t index, ContentErrors& errors);

// Builds every scene file into a scratch world, where no component's entry point runs, so that
// content errors stop the game before its first frame. The current world stays current.
bool CheckSceneFiles(ContentErrors& errors);
