// The replay file: what is written comes back exactly (the bits of every time step, bytes that are
// not UTF-8, every kind of input), and a file that is not a replay, is of another format, was cut
// short or has any one byte changed is refused with the reason. The slip's summary tells races
// apart to the last bit, and the best runs' file names cannot be steered by what they are built of.
#include "data/Replay.h"

#include "platform/ContentHash.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <regex>

namespace
{
// The bytes are copied because reading an integer through a float pointer is undefined. It reaches
// values that are awkward to type: FromBits(1) is the smallest positive float, about 1.4e-45.
float FromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The replay the file tests start from. It has 247 steps, 240 equal ones and 7 more, so its frames
// run from 0 to 246 and the last two inputs sit on the last frame. Adding or removing steps shifts
// that edge, which the cases on inputs below rely on.
Replay Sample()
{
    Replay r;
    // Above the largest signed 32-bit value, 2147483647, yet below 2^32, so a detour through int
    // would spoil it.
    r.seed = 4000000000u;
    r.random = {0xfedcba9876543210ULL, 0x000000000000006dULL};
    r.contentHash = 0x0123456789abcdefULL;
    r.scene = "Race2";
    r.timeScale = 1.0f;
    r.accumulator = 0.019999999552965164;
    // The first value is the lowest int, written as a difference because 2147483648 does not fit
    // an int. The last string is given its length, 3, or it would end at the NUL.
    r.store = {{"CurrentMoney", -2147483647 - 1},
               {"CurrentCarIndex", 2},
               {"Nickname", std::string("Jos\xc3\xa9 \xf0\x9f\x8f\x81")},
               // Stored byte for byte: not UTF-8, a NUL inside.
               {"Odd\xff", std::string("a\0\xfe", 3)}};
    // A run of equal steps, then steps of a window's clock, the smallest and largest a frame takes.
    r.steps.assign(240, 1.0f / 60.0f);
    for (float s : {0.0161f, 0.0172f, 0.0172f, 0.25f, 0.0f, FromBits(1), 0.0167f})
        r.steps.push_back(s);
    // Frames never go backwards, and two inputs on one frame keep the order they are listed in.
    r.inputs = {{0, RaceInput::GasDown, InputPhase::FrameStart},
                {0, RaceInput::GasUp, InputPhase::FrameStart},
                {3, RaceInput::Pause, InputPhase::RaceLoop},
                {5, RaceInput::Resume, InputPhase::FrameStart},
                {100, RaceInput::ShiftUp, InputPhase::FrameStart},
                {100, RaceInput::ShiftDown, InputPhase::FrameStart},
                {200, RaceInput::Nitro, InputPhase::FrameStart},
                {246, RaceInput::Restart, InputPhase::FrameStart},
                {246, RaceInput::Exit, InputPhase::FrameStart}};
    r.result = "player won et=11.110302802674976";
    return r;
}

// The file with its checksum made right again after the body was changed: what only the body's
// own checks can catch.
std::string Resealed(const std::string& text, const std::function<void(nlohmann::ordered_json&)>& change)
{
    // The ordered kind of JSON keeps the keys as they were written. The sorting kind would dump
    // the body in another order, and the checksum would then cover a different text.
    nlohmann::ordered_json file = nlohmann::ordered_json::parse(text);
    change(file["body"]);
    // Has to follow the change, since the checksum covers the compact dump of the body as it now
    // stands.
    file["checksum"] = Hex64(Fnv1a64(file["body"].dump()));
    return file.dump();
}
}   // namespace

TEST(Replay, WhatIsWrittenIsReadBackExactly)
{
    const Replay written = Sample();
    const std::string text = SerializeReplay(written);
    Replay read;
    std::string error;
    ASSERT_EQ(ParseReplay(text, read, error), ReplayProblem::None) << error;
    EXPECT_EQ(read, written);
    // Compared as bytes because == on floats calls 0.0 and -0.0 equal and would miss a lost sign.
    for (size_t i = 0; i < written.steps.size(); ++i)
        EXPECT_EQ(std::memcmp(&read.steps[i], &written.steps[i], sizeof(float)), 0) << "step " << i;
    EXPECT_EQ(SerializeReplay(read), text) << "written again, byte for byte the same";
    EXPECT_EQ(text.back(), '\n');
    // The equal headless steps take one entry.
    EXPECT_NE(text.find("\"3c888889*240\""), std::string::npos) << text;
}

TEST(Replay, FilesThatAreNotReplaysOrOfAnotherFormatAreRefusedSayingSo)
{
    const std::string good = SerializeReplay(Sample());
    const struct
    {
        const char* name;
        std::string text;
        ReplayProblem problem;
        // A fragment the message has to contain; the rest of its wording is free.
        const char* says;
    } cases[] = {
        {"empty", "", ReplayProblem::NotAReplay, "empty"},
        {"not JSON", "hello\n", ReplayProblem::NotAReplay, "not a replay"},
        {"other JSON", R"({"race": 1, "scene": "Race2"})", ReplayProblem::NotAReplay, "not a replay"},
        {"a JSON list", "[1,2,3]", ReplayProblem::NotAReplay, "not a replay"},
        {"cut short", good.substr(0, good.size() / 2), ReplayProblem::Damaged, "cut short"},
        {"cut at the end", good.substr(0, good.size() - 3), ReplayProblem::Damaged, "cut short"},
        {"a later format", R"({"dragstrip_replay": 2, "checksum": "0000000000000000", "body": {}})",
         ReplayProblem::OtherVersion, "format 2"},
        {"no body", R"({"dragstrip_replay": 1, "checksum": "0000000000000000"})", ReplayProblem::Damaged,
         "damaged"},
    };
    for (const auto& c : cases)
    {
        // Starts from a filled replay with a marked scene, so a parser that wrote into its output
        // before refusing the file would show.
        Replay read = Sample();
        read.scene = "untouched";
        std::string error;
        EXPECT_EQ(ParseReplay(c.text, read, error), c.problem) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.name << ": one line";
        EXPECT_EQ(read.scene, "untouched") << c.name << ": a refused file changes nothing";
    }
}

TEST(Replay, AnyOneByteChangedIsFound)
{
    const std::string good = SerializeReplay(Sample());
    // Every byte but the final newline, each changed to another printable byte.
    for (size_t i = 0; i + 1 < good.size(); ++i)
    {
        std::string edited = good;
        // The new byte differs from the old one in each branch: '0' becomes '1', a quote becomes
        // 'x', and anything else becomes '0'.
        edited[i] = edited[i] == '0' ? '1' : (edited[i] == '"' ? 'x' : '0');
        // Which problem is reported is left open, as it may depend on the byte hit; only None is
        // ruled out.
        Replay read;
        std::string error;
        EXPECT_NE(ParseReplay(edited, read, error), ReplayProblem::None)
            << "byte " << i << " changed went unnoticed: ..." << good.substr(i > 20 ? i - 20 : 0, 40)
            << "...";
    }
}

// Each case spoils one field and reseals the file, so the checksum matches and the refusal has to
// come from the check of that field. The message must give the field's name in quotes.
TEST(Replay, ABodyWithItsChecksumMadeRightIsStillCheckedFieldByField)
{
    using J = nlohmann::ordered_json;
    const std::string good = SerializeReplay(Sample());
    const struct
    {
        const char* field;
        std::function<void(J&)> change;
    } cases[] = {
        {"seed",
         [](J& b)
         {
             b["seed"] = -1;
         }},
        {"seed",
         [](J& b)
         {
             // This is 2^32, one past the largest 32-bit seed; narrowed without a check it would
             // turn into 0.
             b["seed"] = 4294967296ULL;
         }},
        {"random",
         [](J& b)
         {
             b["random"]["state"] = "12345";
         }},
        {"content",
         [](J& b)
         {
             // The sample's own hash in capitals: the same number, but refused, so a hash has one
             // accepted spelling.
             b["content"] = "0123456789ABCDEF";
         }},
        {"scene",
         [](J& b)
         {
             b["scene"] = "";
         }},
        {"time_scale",
         [](J& b)
         {
             // The same value as the sample's scale, refused because it is a plain JSON number.
             b["time_scale"] = 1.0;
         }},
        {"accumulator",
         [](J& b)
         {
             // A missing field is reported by name, just like a wrong one.
             b.erase("accumulator");
         }},
        {"store",
         [](J& b)
         {
             b["store"].push_back(J::array({"Money", 1.5}));
         }},
        {"store",
         [](J& b)
         {
             // A whole number, unlike the 1.5 above, but too large for an int.
             b["store"].push_back(J::array({"Money", 4294967296LL}));
         }},
        {"store",
         [](J& b)
         {
             b["store"].push_back(J::array({"Money", J{{"bytes", "abc"}}}));
         }},
        {"steps",
         [](J& b)
         {
             b["steps"].push_back("bf800000");
         }},   // a negative step
        {"steps",
         [](J& b)
         {
             // The sample holds a step of 0.25 that is accepted, so the cap lies at or above that
             // and below 0.5.
             b["steps"].push_back("3f000000");
         }},   // half a second: beyond the cap
        {"steps",
         [](J& b)
         {
             // Every ordered comparison with NaN is false, so a check that only asks whether a
             // step is below zero or above the cap would let it through.
             b["steps"].push_back("7fc00000");
         }},   // not a number
        {"steps",
         [](J& b)
         {
             // 3c888889 is the bit pattern of 1/60, the step the sample repeats 240 times. A
             // repeat count of 1 is refused.
             b["steps"].push_back("3c888889*1");
         }},
        {"steps",
         [](J& b)
         {
             // Expanding this count would take about 400 GB of floats, so it has to be refused
             // before any memory is set aside for it.
             b["steps"].push_back("3c888889*99999999999");
         }},
        {"inputs",
         [](J& b)
         {
             b["inputs"].push_back(J::array({100000, "nitro"}));
         }},   // past the last frame
        {"inputs",
         [](J& b)
         {
             // The sample's last input is on frame 246, so frame 1 after it goes backwards
             // although the frame itself exists.
             b["inputs"].push_back(J::array({1, "nitro"}));
         }},   // out of order
        {"inputs",
         [](J& b)
         {
             // Frame 246 exists and keeps the order, which leaves the unknown input name as the
             // only fault.
             b["inputs"].push_back(J::array({246, "jump"}));
         }},
        {"inputs",
         [](J& b)
         {
             // Frame and name are both good here, so the refusal comes from the third element.
             b["inputs"].push_back(J::array({246, "pause", "later"}));
         }},
        {"result",
         [](J& b)
         {
             b["result"] = 3;
         }},
    };
    for (const auto& c : cases)
    {
        Replay read;
        std::string error;
        EXPECT_EQ(ParseReplay(Resealed(good, c.change), read, error), ReplayProblem::Damaged) << c.field;
        EXPECT_NE(error.find(std::string("\"") + c.field + "\""), std::string::npos)
            << c.field << ": " << error;
    }
}

TEST(Replay, TheSlipSummaryTellsRacesApartToTheLastBit)
{
    // The figures are typed in rather than timed from a run; they only have to be different enough
    // for a change to show.
    TimeSlip slip;
    slip.finishMetres = 402.336f;
    slip.playerWon = true;
    slip.marginSeconds = 0.1234;
    slip.player.finished = true;
    slip.player.reaction = 0.42;
    slip.player.marks = {{60.0f, 18.288f, 1.9}, {1320.0f, 402.336f, 12.1}};
    slip.player.et = 12.1;
    slip.player.elapsed = 12.52;
    slip.player.trapKmh = 177.3f;
    slip.player.trapKmh1320 = 177.3f;
    slip.player.nitroMetres = 250.0f;
    const std::string summary = SlipSummary(slip);
    EXPECT_EQ(SlipSummary(slip), summary);

    // nextafter moves a figure to its nearest neighbour, a change that printing a few decimals
    // would hide. The two resets check that an absent figure reads differently from a present one.
    const std::function<void(TimeSlip&)> changes[] = {
        [](TimeSlip& s) { s.player.et = std::nextafter(s.player.et, 13.0); },
        [](TimeSlip& s) { s.player.marks[0].et = std::nextafter(s.player.marks[0].et, 2.0); },
        [](TimeSlip& s) { s.player.trapKmh = std::nextafter(s.player.trapKmh, 200.0f); },
        [](TimeSlip& s) { s.opponent.reaction = std::numeric_limits<double>::denorm_min(); },
        [](TimeSlip& s) { s.marginSeconds.reset(); },
        [](TimeSlip& s) { s.player.nitroMetres.reset(); },
        [](TimeSlip& s) { s.opponent.perfectShifts = 1; },
        [](TimeSlip& s) { s.playerWon = false; },
    };
    for (size_t i = 0; i < std::size(changes); ++i)
    {
        // A fresh copy each time, so one change cannot hide behind an earlier one.
        TimeSlip other = slip;
        changes[i](other);
        EXPECT_NE(SlipSummary(other), summary) << "change " << i;
    }
}

TEST(Replay, BestRunNamesAreBuiltOfLettersDigitsAndTheCarIndexOnly)
{
    // Other characters are dropped, not replaced: "Race 1" gives "Race1". What is left is cut to
    // 32 characters, a scene with nothing left becomes "race", and a negative car index gives no
    // name at all.
    const struct
    {
        const char* scene;
        int car;
        const char* name;
    } cases[] = {
        {"Race2", 0, "best-Race2-car0.replay"},
        {"Race 1", 12, "best-Race1-car12.replay"},
        {"../../etc/passwd", 3, "best-etcpasswd-car3.replay"},
        {"/abs\\olute:name*?", 1, "best-absolutename-car1.replay"},
        {"", 1, "best-race-car1.replay"},
        {"..", 1, "best-race-car1.replay"},
        {"\xc3\xa9t\xc3\xa9\n", 4, "best-t-car4.replay"},
        {"a-very-long-scene-name-that-goes-on-and-on-and-on", 5,
         "best-averylongscenenamethatgoesonando-car5.replay"},
        {"Race1", -1, ""},
    };
    const std::regex safe("best-[A-Za-z0-9]{1,32}-car[0-9]+\\.replay");
    for (const auto& c : cases)
    {
        const std::string name = BestRunReplayName(c.scene, c.car);
        EXPECT_EQ(name, c.name) << c.scene;
        // The empty name for a negative car is a valid answer that the pattern would reject, so it
        // is left out of this check.
        if (!name.empty())
            EXPECT_TRUE(std::regex_match(name, safe)) << name;
    }
}
