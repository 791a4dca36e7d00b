// The content loader reads designer files that a person edits by hand. Whatever the bytes, it
// refuses a bad file with errors and never crashes, hangs or throws; and it keeps its promise of
// "all or nothing": a load that reports an error built nothing, one that built something reported
// nothing.
//
// The first byte of an input picks the reader, the rest is the file's text:
//   0  a template file     (LoadTemplateText; templates named "@Name" are the game's own)
//   1  a scene file        (LoadSceneText into a scratch world, where no component starts)
//   2  the catalogue       (CatalogueLoader::ReadText, then Validate)
#include "app/GameContent.h"
#include "app/CatalogueLoader.h"
#include "data/GameAssets.h"
#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace
{
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// The game's own templates by name, as loaded at start-up, so an input's template of the same
// name can be undone and every input sees the same templates whatever ran before it.
std::map<std::string, GameObject*>& GameTemplates()
{
    static std::map<std::string, GameObject*> templates;
    return templates;
}

void CheckErrors(const ContentErrors& errors, const std::string& file)
{
    for (const ContentError& e : errors)
        Require(e.file == file && !e.message.empty());
    FormatContentErrors(errors);
}

void FuzzTemplate(const std::string& text)
{
    ContentErrors errors;
    GameObject* root = LoadTemplateText(text, "fuzz.json", errors);
    Require((root != nullptr) == errors.empty());
    CheckErrors(errors, "fuzz.json");
    if (!root)
        return;
    // Templates cannot be unloaded; a name the game does not use is made to find nothing again.
    const auto own = GameTemplates().find(root->name);
    TheResources().AddTemplate(root->name, own == GameTemplates().end() ? nullptr : own->second);
}

void FuzzScene(const std::string& text)
{
    ContentErrors errors;
    bool loaded = false;
    {
        World scratch;
        scratch.SetBuildList({{"Fuzz", [&]
                               {
                                   loaded = LoadSceneText(text, "fuzz.json", scratch, errors);
                                   // Gone before their creation steps: only the loader is under test.
                                   scratch.Clear();
                               }}});
        scratch.LoadSceneNow(0);
    }
    SetCurrentWorld(nullptr);
    Require(loaded == errors.empty());
    CheckErrors(errors, "fuzz.json");
}

void FuzzCatalogue(const std::string& text)
{
    ContentErrors errors;
    GameAssets catalogue;
    const bool read = CatalogueLoader::ReadText(text, "catalogue.json", catalogue, errors);
    Require(read == errors.empty());
    if (read)
        CatalogueLoader::Validate("catalogue.json", catalogue, errors);
    CheckErrors(errors, "catalogue.json");
}
}   // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The game's templates, catalogue and generated pictures, as at a real start-up.
    setenv("DRAGSTRIP_ASSETS", DRAGSTRIP_SOURCE_ASSETS_DIR, 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    SetLogQuiet(true);
    ContentErrors errors;
    if (!LoadGameContent(errors))
    {
        std::fprintf(stderr, "ContentFuzz: the game's own content does not load:\n%s",
                     FormatContentErrors(errors).c_str());
        std::abort();
    }
    for (const auto& object : Templates().All())
        if (!object->Parent())
            GameTemplates().emplace(object->name, object.get());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3)
    {
    case 0:
        FuzzTemplate(text);
        break;
    case 1:
        FuzzScene(text);
        break;
    default:
        FuzzCatalogue(text);
        break;
    }
    return 0;
}
