// The content's fingerprint: it changes with any change to what the game reads (a byte, a name, a
// file moved, added or removed) and with nothing else.
#include "platform/ContentHash.h"

#include "support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

namespace fs = std::filesystem;

namespace
{
// A failed hash is recorded against the running test without stopping it, and the error text is
// shown with it.
uint64_t HashOf(const fs::path& dir)
{
    uint64_t hash = 0;
    std::string error;
    EXPECT_TRUE(HashDirectory(dir.string(), hash, error)) << error;
    return hash;
}

// Replaces the whole folder with the given files, keyed by path relative to it. Wiping it first
// keeps a file of one case from lingering into the next.
void Lay(const fs::path& dir, const std::map<std::string, std::string>& files)
{
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& [name, bytes] : files)
    {
        // Names may hold folders, as scenes/race1.json does, so those are made first.
        fs::create_directories((dir / name).parent_path());
        WriteFile(dir / name, bytes);
    }
}
}   // namespace

TEST(ContentHash, FnvOfKnownTexts)
{
    // The published test values of 64-bit FNV-1a.
    EXPECT_EQ(Fnv1a64(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(Fnv1a64("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(Fnv1a64("foobar"), 0x85944171f73967e8ULL);
    // A number must survive the trip to text and back. The reader takes exactly 16 lower-case hex
    // digits: the refused texts are empty, too short, in upper case, ending in a non-digit, and
    // one digit too long.
    uint64_t back = 0;
    EXPECT_TRUE(ParseHex64(Hex64(0x0123456789abcdefULL), back));
    EXPECT_EQ(back, 0x0123456789abcdefULL);
    for (const char* bad : {"", "123", "0123456789ABCDEF", "0123456789abcdeg", "0123456789abcdef0"})
        EXPECT_FALSE(ParseHex64(bad, back)) << bad;
}

TEST(ContentHash, AnyChangeToTheFilesChangesTheFingerprintAndNothingElseDoes)
{
    const ScratchDir scratch("dragstrip-hash");
    const fs::path dir = scratch.path / "content";
    const std::map<std::string, std::string> base = {
        {"catalogue.json", "{\"cars\": []}"}, {"scenes/race1.json", "{}"}, {"scenes/race2.json", "{}"}};
    Lay(dir, base);
    const uint64_t original = HashOf(dir);

    // Each case edits a copy of the base files. The empty file adds no bytes, so its name alone
    // must alter the hash. In the last case the two race files joined give {}{} both before and
    // after, so the hash must also depend on where one file ends and the next begins.
    const struct
    {
        const char* name;
        std::function<void(std::map<std::string, std::string>&)> change;
        bool changes;
    } cases[] = {
        {"the same files laid again", [](auto&) {}, false},
        {"a file nothing reads (hidden)", [](auto& f) { f[".catalogue.json.swp"] = "x"; }, false},
        {"a hidden folder", [](auto& f) { f[".git/HEAD"] = "ref"; }, false},
        {"one byte", [](auto& f) { f["catalogue.json"][2] = 'C'; }, true},
        {"a byte added", [](auto& f) { f["scenes/race1.json"] += " "; }, true},
        {"a file renamed",
         [](auto& f)
         {
             // The text is copied to the new name before the old entry is erased, which would
             // destroy it.
             f["scenes/race3.json"] = f["scenes/race2.json"];
             f.erase("scenes/race2.json");
         },
         true},
        {"a file moved to another folder",
         [](auto& f)
         {
             f["race2.json"] = f["scenes/race2.json"];
             f.erase("scenes/race2.json");
         },
         true},
        {"a file added", [](auto& f) { f["templates/car.json"] = "{}"; }, true},
        {"an empty file added", [](auto& f) { f["scenes/empty.json"] = ""; }, true},
        {"a file removed", [](auto& f) { f.erase("scenes/race1.json"); }, true},
        {"bytes moved from one file to the next",
         [](auto& f)
         {
             f["scenes/race1.json"] = "{";
             f["scenes/race2.json"] = "}{}";
         },
         true},
    };
    for (const auto& c : cases)
    {
        std::map<std::string, std::string> files = base;
        c.change(files);
        Lay(dir, files);
        if (c.changes)
            EXPECT_NE(HashOf(dir), original) << c.name;
        else
            EXPECT_EQ(HashOf(dir), original) << c.name;
    }

    uint64_t hash = 0;
    std::string error;
    // A folder that does not exist is an error naming the path, not the hash of an empty folder.
    EXPECT_FALSE(HashDirectory((scratch.path / "missing").string(), hash, error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}
