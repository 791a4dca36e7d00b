#pragma once
// Everything designers made, loaded and checked before the game's first frame: the component
// kinds, the generated placeholder assets, every template under assets/templates/, the catalogue,
// the garage design, the privacy statement and the scene files. A refused file stops the start-up
// with messages naming the file, the entry and the field.

#include "app/GeneratedAssets.h"
#include "platform/Content.h"

#include <string>
#include <vector>

// The template files under the assets directory, in the order they are loaded (by path).
std::vector<std::string> TemplateFiles();

// Loads and checks all of the game's content; true when nothing was refused. Templates and the
// catalogue are registered in TheResources() as they load. A headless run asks for the generated
// pictures and sounds by name only (GeneratedAssets::Media).
bool LoadGameContent(ContentErrors& errors, GeneratedAssets::Media media = GeneratedAssets::Media::Made);
