/*
 * Checks the region table, random names, event code numbers and page probe of MultiplayerHelper.
 * The region and name tests need no fixture; the probe tests fetch from a local HTTP server whose
 * replies Page picks by path. A probe answers in two ways, the returned text and an error value
 * that separates an unusable address from a failed transfer, so both are checked. Accepted pages
 * give 80 characters, which Padded builds for short texts.
 */
#include "services/MultiplayerHelper.h"

#include "platform/Random.h"
#include "support/LocalHttpServer.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

TEST(MultiplayerHelperRegions, ConvertBothWaysByTheTable)
{
    struct Row
    {
        int index;
        const char* name;
        const char* code;
    };
    const Row table[] = {{0, "Asia", "asia"},      {1, "Australia", "au"},     {2, "Canada, East", "cae"},
                         {3, "Europe", "eu"},      {4, "India", "in"},         {5, "Japan", "jp"},
                         {6, "Russia", "ru"},      {7, "Russia, East", "rue"}, {8, "South America", "sa"},
                         {9, "South Korea", "kr"}, {10, "USA, East", "us"},    {11, "USA, West", "usw"}};
    // This must stop the test on a mismatch, because the loop indexes RegionNames with every row
    // and would read past the end of a shorter array.
    ASSERT_EQ(MultiplayerHelper::RegionNames.size(), std::size(table));
    for (const Row& row : table)
    {
        EXPECT_EQ(MultiplayerHelper::RegionNames[size_t(row.index)], row.name);
        EXPECT_EQ(MultiplayerHelper::ConvertRegionToCode(row.index), row.code);
        EXPECT_EQ(MultiplayerHelper::ConvertCodeToRegion(row.code), row.index) << row.code;
        EXPECT_EQ(MultiplayerHelper::ConvertCodeToRegion(MultiplayerHelper::ConvertRegionToCode(row.index)),
                  row.index);
    }
}

TEST(MultiplayerHelperRegions, AnythingOutsideTheTableFallsBack)
{
    // Matching is exact: another case, a stray space or a display name is no code. The fallback 0
    // is also Asia's index, so the result alone can't tell an unknown code from asia.
    for (const char* code : {"USW", "Usw", "", "usw ", " eu", "xx", "Asia"})
        EXPECT_EQ(MultiplayerHelper::ConvertCodeToRegion(code), 0) << code;
    // The explicit length keeps the trailing NUL as a third character; a comparison that stopped
    // there would find eu and return 3.
    EXPECT_EQ(MultiplayerHelper::ConvertCodeToRegion(std::string("eu\0", 3)), 0);
    for (int index : {-1, 12, 100, -100})
        EXPECT_EQ(MultiplayerHelper::ConvertRegionToCode(index), "") << index;
}

TEST(MultiplayerHelperNames, TwentyLowerCaseLettersOrDigitsFromTheSeededSource)
{
    TestWorld tw;
    TheRandom().Seed(42);
    const std::string first = MultiplayerHelper::GenerateRandomName();
    bool sawDigit = false, sawLetter = false;
    for (int i = 0; i < 200; ++i)
    {
        const std::string name = MultiplayerHelper::GenerateRandomName();
        ASSERT_EQ(name.size(), 20u) << name;
        for (char c : name)
        {
            ASSERT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << name;
            sawDigit |= c >= '0' && c <= '9';
            sawLetter |= c >= 'a' && c <= 'z';
        }
    }
    EXPECT_TRUE(sawDigit && sawLetter) << "both halves of the alphabet are drawn";
    // Reseeding rewinds the shared generator past the 200 names drawn above, so the next name must
    // equal the first.
    TheRandom().Seed(42);
    EXPECT_EQ(MultiplayerHelper::GenerateRandomName(), first) << "the same seed gives the same name";
}

TEST(MultiplayerHelperNames, EventCodes)
{
    EXPECT_EQ(static_cast<int>(NetworkEventCodes::SendTime), 0);
    EXPECT_EQ(static_cast<int>(NetworkEventCodes::IsFinished), 1);
    EXPECT_EQ(static_cast<int>(NetworkEventCodes::SendAnswer), 2);
}

namespace
{
// The count is in decoded characters, not bytes, and must not exceed 80 or the unsigned
// subtraction wraps. For "hé" it is 2, so three bytes are followed by 78 NULs.
std::string Padded(const std::string& text, size_t characters)
{
    return text + std::string(80 - characters, '\0');
}

LocalHttpReply Page(const std::string& path)
{
    if (path == "/short")
        return {200, "0123456789", {}, false};
    if (path == "/missing")
        return {404, "<html>not found</html>", {}, false};
    if (path == "/long")
        return {200, std::string(500, 'a'), {}, false};
    if (path == "/298")
        return {298, "edge", {}, false};
    if (path == "/299")
        return {299, "edge", {}, false};
    if (path == "/199")
        return {199, "edge", {}, false};
    if (path == "/empty")
        return {204, "", {}, false};
    if (path == "/utf8")   // BOM, then "é" and "€" followed by 100 letters
        return {200, "\xEF\xBB\xBF\xC3\xA9\xE2\x82\xAC" + std::string(100, 'b'), {}, false};
    // The UTF-16 and UTF-32 replies pass their length because they contain NUL bytes, where a
    // plain literal would end.
    if (path == "/utf16le")   // BOM, then "hé"
        return {200,
                std::string("\xFF\xFE"
                            "h\0\xE9\0",
                            6),
                {},
                false};
    if (path == "/utf16be")   // BOM, then "hi" and U+1F600 as a surrogate pair
        return {200, std::string("\xFE\xFF\0h\0i\xD8\x3D\xDE\x00", 10), {}, false};
    // Its first two bytes equal the UTF-16 little-endian mark, so a decoder has to look for the
    // four-byte mark first.
    if (path == "/utf32le")   // BOM, then "ok"
        return {200, std::string("\xFF\xFE\0\0o\0\0\0k\0\0\0", 12), {}, false};
    // The literal is split before b, a hex digit that would otherwise be read as part of the \x80
    // escape.
    if (path == "/badutf8")   // a stray continuation byte and a cut-off sequence
        return {200,
                "a\x80"
                "b\xE2\x82",
                {},
                false};
    return {404, "", {}, false};
}

class GetHtmlFromUriTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv("no_proxy", "*", 1);
        ASSERT_TRUE(server.Ok());
    }
    LocalHttpServer server{&Page};
};
}   // namespace

TEST_F(GetHtmlFromUriTest, ReturnsEightyCharactersOfAPageInTheStatusWindow)
{
    struct Case
    {
        const char* path;
        std::string expected;
    };
    // Byte order marks are dropped and the limit counts characters: /utf8 keeps 2 + 78 letters, 83
    // bytes in all. The surrogate pair in /utf16be counts as one character, and the cut-off
    // sequence in /badutf8 becomes a single replacement character.
    const Case cases[] = {
        {"/short", Padded("0123456789", 10)},
        {"/long", std::string(80, 'a')},
        {"/298", Padded("edge", 4)},
        {"/empty", std::string(80, '\0')},
        {"/utf8", "\xC3\xA9\xE2\x82\xAC" + std::string(78, 'b')},
        {"/utf16le", Padded("h\xC3\xA9", 2)},
        {"/utf16be", Padded("hi\xF0\x9F\x98\x80", 3)},
        {"/utf32le", Padded("ok", 2)},
        {"/badutf8", Padded("a\xEF\xBF\xBD"
                            "b\xEF\xBF\xBD",
                            4)},
    };
    for (const Case& c : cases)
    {
        // Starts at the opposite of the expected value, so the check for None passes only if the
        // call wrote it.
        HtmlProbeError error = HtmlProbeError::NotWebAddress;
        EXPECT_EQ(MultiplayerHelper::GetHtmlFromUri(server.Url(c.path), &error), c.expected) << c.path;
        EXPECT_EQ(error, HtmlProbeError::None) << c.path;
    }
}

TEST_F(GetHtmlFromUriTest, AnyOtherStatusOrANetworkErrorGivesTheEmptyText)
{
    ClosedLocalPort closed;
    for (const std::string& url :
         {server.Url("/missing"), server.Url("/299"), server.Url("/199"), closed.Url("/short")})
    {
        HtmlProbeError error = HtmlProbeError::NotWebAddress;
        EXPECT_EQ(MultiplayerHelper::GetHtmlFromUri(url, &error), "") << url;
        EXPECT_EQ(error, HtmlProbeError::None) << url << " is a web address; only the transfer failed";
    }
}

TEST_F(GetHtmlFromUriTest, AnAddressThatIsNotAWebAddressIsReportedAndNothingIsSent)
{
    const std::string port = std::to_string(server.Port());
    // The ftp and scheme-less addresses use the server's real port, so a request sent by mistake
    // would show up in Paths.
    for (const std::string& url :
         {"ftp://127.0.0.1:" + port + "/short", std::string("file:///etc/hostname"), std::string(""),
          "127.0.0.1:" + port + "/short", std::string("::not a uri::")})
    {
        HtmlProbeError error = HtmlProbeError::None;
        EXPECT_EQ(MultiplayerHelper::GetHtmlFromUri(url, &error), "") << url;
        EXPECT_EQ(error, HtmlProbeError::NotWebAddress) << url;
    }
    EXPECT_TRUE(server.Paths().empty());
}
