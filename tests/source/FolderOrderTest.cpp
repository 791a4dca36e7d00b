// The folders of src/ depend one way. docs/architecture.md gives each folder a layer; a file may
// include headers of its own folder and of lower layers only, so there is no cycle between
// folders and the engine (layer 0) knows nothing of the game. The order is written once, in that
// document: this test reads it there and holds every #include of src/ to it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const fs::path kRoot = fs::path(__FILE__).parent_path().parent_path().parent_path();

// Folder name -> layer, from the rows "| 2 | `services`, `effects` | ..." of the document's
// table of folders.
std::map<std::string, int> ReadLayers(const std::string& document)
{
    std::map<std::string, int> layers;
    const std::regex row(R"(^\|\s*(\d+)\s*\|([^|]*)\|)");
    const std::regex name("`([a-z]+)`");
    std::istringstream lines(document);
    for (std::string line; std::getline(lines, line);)
    {
        std::smatch m;
        if (!std::regex_search(line, m, row))
            continue;
        const int layer = std::stoi(m[1]);
        const std::string cell = m[2];
        for (auto it = std::sregex_iterator(cell.begin(), cell.end(), name); it != std::sregex_iterator(); ++it)
            layers[(*it)[1]] = layer;
    }
    return layers;
}

struct Source
{
    std::string path;   // below src/, e.g. "car/CarController.cpp"
    std::string text;
};

// Every include against the order, as "file:line: includes folder/..." lines; an include of a
// folder the table does not know is one too.
std::vector<std::string> IncludesAgainstTheOrder(const std::map<std::string, int>& layers,
                                                 const std::vector<Source>& sources)
{
    std::vector<std::string> found;
    const std::regex include(R"rx(^\s*#\s*include\s*"([a-z]+)/)rx");
    for (const Source& source : sources)
    {
        const std::string folder = source.path.substr(0, source.path.find('/'));
        const auto own = layers.find(folder);
        std::istringstream lines(source.text);
        int number = 0;
        for (std::string line; std::getline(lines, line);)
        {
            ++number;
            std::smatch m;
            if (!std::regex_search(line, m, include))
                continue;
            const std::string target = m[1];
            const auto other = layers.find(target);
            if (target == folder)
                continue;
            if (own == layers.end() || other == layers.end() || other->second >= own->second)
                found.push_back(source.path + ":" + std::to_string(number) + ": includes " + target + "/");
        }
    }
    return found;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
}   // namespace

TEST(FolderOrder, AnIncludeOfAHigherOrTheSameLayerIsFound)
{
    const std::map<std::string, int> layers = {{"platform", 0}, {"data", 1}, {"car", 2}, {"race", 3}, {"menu", 3}};
    const std::vector<Source> sources = {
        {"car/Car.cpp", "#include \"car/Car.h\"\n#include \"data/Keys.h\"\n#include \"platform/UI.h\"\n"},
        {"data/Keys.cpp", "#include \"data/Keys.h\"\n\n  #  include \"car/Car.h\"\n"},
        {"race/Race.cpp", "#include \"menu/Menu.h\"   // a sibling layer\n#include <vector>\n"},
        {"menu/Menu.cpp", "#include \"extra/Thing.h\"\n"},
        {"extra/Thing.cpp", "#include \"platform/UI.h\"\n"},
    };
    const std::vector<std::string> expected = {
        "data/Keys.cpp:3: includes car/",
        "race/Race.cpp:1: includes menu/",
        "menu/Menu.cpp:1: includes extra/",
        "extra/Thing.cpp:1: includes platform/",
    };
    EXPECT_EQ(IncludesAgainstTheOrder(layers, sources), expected);
}

TEST(FolderOrder, EveryIncludeOfTheGameKeepsTheDocumentedOrder)
{
    const std::map<std::string, int> layers = ReadLayers(ReadFile(kRoot / "docs" / "architecture.md"));
    ASSERT_FALSE(layers.empty()) << "docs/architecture.md has no table of folders and layers";
    EXPECT_EQ(layers.at("platform"), 0) << "the engine comes first";

    std::vector<Source> sources;
    for (const fs::directory_entry& folder : fs::directory_iterator(kRoot / "src"))
    {
        if (!folder.is_directory())
            continue;
        EXPECT_TRUE(layers.count(folder.path().filename().string()))
            << "src/" << folder.path().filename().string() << " has no layer in docs/architecture.md";
        for (const fs::directory_entry& file : fs::recursive_directory_iterator(folder.path()))
        {
            const std::string extension = file.path().extension().string();
            if (file.is_regular_file() && (extension == ".h" || extension == ".cpp"))
                sources.push_back({fs::relative(file.path(), kRoot / "src").string(), ReadFile(file.path())});
        }
    }
    ASSERT_FALSE(sources.empty()) << "the source tree was not found at " << kRoot;
    const std::vector<std::string> against = IncludesAgainstTheOrder(layers, sources);
    std::string list;
    for (const std::string& line : against)
        list += line + "\n";
    EXPECT_TRUE(against.empty()) << list;
}
