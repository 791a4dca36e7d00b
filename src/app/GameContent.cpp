#include "app/GameContent.h"

#include "app/CatalogueLoader.h"
#include "app/GameKinds.h"
#include "app/GarageDesign.h"
#include "app/GeneratedAssets.h"
#include "app/PrivacyStatementLoader.h"
#include "app/Scenes.h"
#include "data/GameAssets.h"
#include "platform/Host.h"
#include "platform/Object.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <map>

namespace fs = std::filesystem;

std::vector<std::string> TemplateFiles()
{
    std::vector<std::string> files;
    const fs::path root = AssetPath("templates");
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    {
        // Everything named .json but a directory is a template file: one that is no regular file
        // (a named pipe, a device, a broken link) is refused by its reader rather than left out.
        std::error_code kind;
        if (it->path().extension() == ".json" && !it->is_directory(kind))
            files.push_back("templates/" + it->path().lexically_relative(root).generic_string());
    }
    // The same order on every machine, whatever the directory listing gives.
    std::sort(files.begin(), files.end());
    return files;
}

bool LoadGameContent(ContentErrors& errors, GeneratedAssets::Media media)
{
    const size_t before = errors.size();
    RegisterGameKinds();
    GeneratedAssets::Register(media);

    const std::vector<std::string> templates = TemplateFiles();
    if (templates.empty())
        errors.push_back({"templates", "", "", "no template files under " + AssetPath("templates")});
    // Templates are named by their root object; two files of one name would leave whichever
    // loaded last in every "@Name" reference.
    std::map<std::string, std::string> fileOfName;
    for (const std::string& file : templates)
        if (const GameObject* root = LoadTemplate(file, errors))
            if (const auto [it, added] = fileOfName.emplace(root->name, file); !added)
                errors.push_back({file, root->name, "name",
                                  "the template " + root->name + " is already loaded from " + it->second +
                                      "; every template needs a name of its own"});

    // The catalogue and the scenes name templates, so they come after them; when a template was
    // refused they are left for the next run rather than reported again for every reference to it.
    if (errors.size() != before)
        return false;
    // The dial faces are painted anew with the race display's marks, side by side where the host
    // has threads: each repaints only its own picture, and nothing else runs meanwhile.
    std::future<void> tachometer = std::async(HostHasThreads() ? std::launch::async : std::launch::deferred,
                                              GeneratedAssets::MarkTachometerFace);
    GeneratedAssets::MarkSpeedometerFaces();
    tachometer.get();
    // The garage design is judged against the catalogue's levels, and the garage scene is built
    // from both.
    if (!CatalogueLoader::Load(CatalogueLoader::kFile, errors))
        return false;
    if (!GarageDesignLoader::Load(GarageDesignLoader::kFile, kRaceSceneCount, *FindGameAssets(), errors))
        return false;
    // The consent scene and the garage show the privacy statement.
    if (!PrivacyStatementLoader::Load(PrivacyStatementLoader::kFile, errors))
        return false;
    CheckSceneFiles(errors);
    return errors.size() == before;
}
