// The player's nickname with awkward text in it: ten thousand characters, bytes that are no UTF-8,
// control characters and emoji.
//
// Typed into the profile's field (through the field's typing, as the keyboard's text events reach
// it), the name is stored as the field takes it and shown back in the garage header and the
// results row. Put into the store byte for byte (an older copy of the game, a file edited by
// hand), it stays as it is and is drawn in a window without a crash or a black bar where the text
// could not be drawn.
#include "hardening/Hardening.h"
#include "platform/Store.h"
#include "support/Picture.h"
#include "support/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using namespace hardening;
using nlohmann::json;

namespace
{
std::string Repeat(const std::string& part, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += part;
    return all;
}

// What the game's log makes of a text: one line, control characters as spaces.
std::string AsLogged(std::string text)
{
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    return text;
}

// The store of a data directory as the next start opens it: it must open without a word.
std::string StoredNickname(const GameScratch& scratch)
{
    Store store;
    EXPECT_TRUE(OpensWithoutAWord(store, scratch.Db()));
    EXPECT_TRUE(NamesStartingWith(scratch.Data(), "progress.db.damaged").empty());
    return store.GetString("Nickname");
}

// One autoplayed race on the scratch data directory; returns its log.
std::string RaceOnce(const GameScratch& scratch, const std::string& outName)
{
    const ProcessResult race =
        scratch.Run({"--scene", "Race1", "--seed", "3", "--autoplay", "--races", "1"}, outName);
    EXPECT_EQ(race.status, 0) << race.err;
    return race.err;
}

const std::string kTenThousand = Repeat("x\xc3\xa9", 5000);   // "xé" 5,000 times
const std::string kInvalid = "Ace\xff\xfe\xc3(\xed\xa0\x80\xf8\x88\x80\x80\x80\xc0\xaf" "end";
const std::string kEmoji = "\xf0\x9f\x8f\x8e\xef\xb8\x8f\xf0\x9f\x92\xa8 Zo\xc3\xab "   // racing car, dash, "Zoë"
                           "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d"   // family of four:
                           "\xf0\x9f\x91\xa7\xe2\x80\x8d\xf0\x9f\x91\xa6";              // 7 code points
const std::string kFlag = "\xf0\x9f\x87\xab\xf0\x9f\x87\xb7";                           // two regional letters

struct Case
{
    const char* what;
    std::string text;
};
const Case kCases[] = {
    {"ten thousand characters", kTenThousand},
    {"invalid UTF-8", kInvalid},
    {"control characters", std::string("A\tB\x01" "C\x1b[31mD\x7f" "E\rF", 15) + std::string("\0G", 2)},
    {"emoji", kEmoji + kFlag},
};
}   // namespace

// Typed as a player types: the field keeps its first 16 code points and drops what a keyboard
// does not send (broken bytes, control characters); the store holds exactly what the field kept,
// the header shows it, a race's results row shows it, and the file opens cleanly afterwards.
TEST(Nickname, ATypedNameIsStoredAsTheFieldTakesItAndShownInTheHeaderAndTheResults)
{
    const std::string kept[] = {
        Repeat("x\xc3\xa9", 8),   // 16 characters, 24 bytes: no "é" cut in half
        "Ace(end",
        "ABC[31mDEFG",
        kEmoji + "\xf0\x9f\x87\xab",   // 15 code points, then the first of the flag's two
    };
    for (size_t i = 0; i < std::size(kCases); ++i)
    {
        const Case& c = kCases[i];
        SCOPED_TRACE(c.what);
        GameScratch scratch;
        const fs::path script = scratch.root / "type.script";
        WriteFile(script, "wait-visible menuUI.mainMenu.profileButton\n"
                          "click menuUI.mainMenu.profileButton\n"
                          "wait-visible menuUI.profileMenu.nickname\n"
                          "click menuUI.profileMenu.nickname\n"
                          "type menuUI.profileMenu.nickname \"" + c.text + "\"\n"
                          "expect-text menuUI.profileMenu.nickname \"" + kept[i] + "\"\n"
                          "expect-store Nickname \"" + kept[i] + "\"\n"
                          "expect-text /Header/Nickname \"" + kept[i] + "\"\n"
                          "click menuUI.profileMenu.backButton\n"
                          "expect-text /Header/Nickname \"" + kept[i] + "\"\n");
        const std::string dump = (scratch.Out() / "dump.json").string();
        const ProcessResult typed =
            scratch.Run({"--scene", "Menu", "--seed", "5", "--script", script.string(), "--dump-store", dump}, "typed");
        ASSERT_EQ(typed.status, 0) << typed.err.substr(0, 4000);
        EXPECT_EQ(json::parse(ReadFile(dump)).value("Nickname", ""), kept[i]);
        EXPECT_TRUE(StoredNickname(scratch) == kept[i]);

        const std::string raced = RaceOnce(scratch, "race");
        EXPECT_TRUE(Contains(raced, "PlayerStats: " + kept[i] + " |  Time - ")) << raced.substr(0, 4000);
        EXPECT_TRUE(StoredNickname(scratch) == kept[i]) << "the race leaves the name as it was";
    }
}

namespace
{
bool NearWhite(const Rgb& p)
{
    return p.r > 200 && p.g > 200 && p.b > 200;
}
// Nothing the garage or the results screen draws is this black; a text picture the driver
// refused is.
bool Black(const Rgb& p)
{
    return p.r < 4 && p.g < 4 && p.b < 4;
}
}   // namespace

// Stored byte for byte, the name is left so by a visit to the garage and a race, and drawn in the
// header and the results row: some white text where the name begins, no black bar.
TEST(WindowNickname, AStoredNameOfAnyBytesIsKeptAndDrawnInTheHeaderAndTheResults)
{
    const std::string xvfbRun = FindOnPath("xvfb-run");
    if (xvfbRun.empty())
        GTEST_SKIP() << "xvfb-run is not installed (./setup installs xvfb)";
    struct Shot
    {
        const char* what;
        std::vector<std::string> args;
        double x0, y0, x1, y1;   // where the name is drawn
    };
    const Shot shots[] = {
        {"header", {"--scene", "Menu", "--at-frame", "90"}, 0.015, 0.0, 0.23, 0.085},
        {"results", {"--scene", "Race1", "--autoplay", "--races", "1", "--at-frame", "1900"}, 0.29, 0.17, 0.8, 0.43},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        GameScratch scratch;
        {
            Store store;
            ASSERT_TRUE(store.Open(scratch.Db().string()));
            store.SetInt("npa", 0);
            store.SetString("Nickname", c.text);
        }
        for (const Shot& shot : shots)
        {
            SCOPED_TRACE(shot.what);
            const fs::path png = scratch.Out() / (std::string(shot.what) + ".png");
            std::vector<std::string> game = {DRAGSTRIP_EXE, "--verbose", "--data-dir", scratch.Data().string(), "--seed", "3",
                                             "--screenshot", png.string()};
            game.insert(game.end(), shot.args.begin(), shot.args.end());
            ProcessOptions options = scratch.Options(shot.what);
            options.env["SDL_VIDEODRIVER"] = "";   // the game finds the virtual display itself
            const ProcessResult run = RunProcess(OnVirtualDisplay(xvfbRun, "1280x720x24", game), options);
            ASSERT_EQ(run.status, 0) << run.err.substr(0, 4000);
            if (std::string(shot.what) == "results")
            {
                EXPECT_TRUE(Contains(run.err, "PlayerStats: " + AsLogged(c.text) + " |  Time - "))
                    << "the name is in the row as it was stored\n"
                    << run.err.substr(0, 4000);
            }

            Picture picture;
            std::string error;
            ASSERT_TRUE(picture.Load(png, error)) << error;
            EXPECT_GE(picture.Share(shot.x0, shot.y0, shot.x1, shot.y1, NearWhite), 0.01) << "no text drawn";
            EXPECT_LE(picture.Share(shot.x0, shot.y0, shot.x1, shot.y1, Black), 0.01) << "a black bar";
            EXPECT_TRUE(StoredNickname(scratch) == c.text) << "the name is kept byte for byte";
        }
    }
}
