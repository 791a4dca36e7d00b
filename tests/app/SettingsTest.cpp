// Build settings files: the shipped one, and the refusal of bad ones naming file and field.
#include "app/Settings.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Drives the two ways a Settings record is filled: LoadSettings reads a file by its path, while
// ParseSettings takes the text itself and a name to use in messages. Both return false on failure
// and put one message in the error string. Accepted text overwrites the record, and the cases of
// refused text expect it unchanged. Each test builds its own record and error string, so the tests
// can run in any order.
TEST(Settings, TheShippedFileIsValidAndHoldsTestValues)
{
    Settings s;
    std::string error;
    ASSERT_TRUE(LoadSettings(DefaultSettingsPath(), s, error)) << error;
    EXPECT_NE(s.adUnitId.find("test"), std::string::npos) << s.adUnitId;
    // No privacy page of its own: the privacy buttons show the game's statement.
    EXPECT_EQ(s.privacyPolicyUrl, "");
    EXPECT_EQ(s.probeUrl.rfind("https://", 0), 0u);
}

TEST(Settings, ThePrivacyPolicyAddressMayBeEmptyOrLeftOut)
{
    for (const char* text : {R"({"adUnitId": "u", "privacyPolicyUrl": "", "probeUrl": "https://b.test/"})",
                             R"({"adUnitId": "u", "probeUrl": "https://b.test/"})"})
    {
        Settings s;
        // An old address is put in first, so the second text, which leaves the field out, passes
        // only if parsing clears it rather than skipping it.
        s.privacyPolicyUrl = "https://old.test/";
        std::string error;
        EXPECT_TRUE(ParseSettings(text, "s.json", s, error)) << text << ": " << error;
        EXPECT_EQ(s.privacyPolicyUrl, "") << text;
        EXPECT_EQ(s.adUnitId, "u");
    }
}

TEST(Settings, GoodTextFillsTheRecord)
{
    Settings s;
    std::string error;
    ASSERT_TRUE(ParseSettings(R"({"adUnitId": "unit-1", "privacyPolicyUrl": "http://a.test/p",
                                  "probeUrl": "https://b.test/"})",
                              "s.json", s, error))
        << error;
    EXPECT_EQ(s.adUnitId, "unit-1");
    EXPECT_EQ(s.privacyPolicyUrl, "http://a.test/p");
    EXPECT_EQ(s.probeUrl, "https://b.test/");
}

TEST(Settings, BadTextIsRefusedNamingFileAndField)
{
    // The members stand without their braces so that the last case can append one more. There all
    // three known fields are valid, and probeURL, differing from probeUrl only in case, is the
    // sole reason for refusal.
    const std::string good =
        R"("adUnitId": "u", "privacyPolicyUrl": "https://a.test/", "probeUrl": "https://b.test/")";
    struct Case
    {
        std::string text, message;
    };
    const Case cases[] = {
        {"{", "settings s.json: not valid JSON"},
        {"[1, 2]", "settings s.json: expected a JSON object"},
        {R"({"privacyPolicyUrl": "https://a.test/", "probeUrl": "https://b.test/"})",
         "settings s.json: field \"adUnitId\": missing"},
        {R"({"adUnitId": 5, "privacyPolicyUrl": "https://a.test/", "probeUrl": "https://b.test/"})",
         "settings s.json: field \"adUnitId\": expected a string"},
        {R"({"adUnitId": "", "privacyPolicyUrl": "https://a.test/", "probeUrl": "https://b.test/"})",
         "settings s.json: field \"adUnitId\": must not be empty"},
        {R"({"adUnitId": "u", "privacyPolicyUrl": "ftp://a.test/", "probeUrl": "https://b.test/"})",
         "settings s.json: field \"privacyPolicyUrl\": expected an http:// or https:// address, found "
         "\"ftp://a.test/\""},
        {R"({"adUnitId": "u", "privacyPolicyUrl": "https://a.test/", "probeUrl": ""})",
         "settings s.json: field \"probeUrl\": must not be empty"},
        {R"({"adUnitId": "u", "privacyPolicyUrl": 7, "probeUrl": "https://b.test/"})",
         "settings s.json: field \"privacyPolicyUrl\": expected a string"},
        {R"({"adUnitId": "u", "privacyPolicyUrl": "https://a.test/", "probeUrl": "https://"})",
         "settings s.json: field \"probeUrl\": expected an http:// or https:// address, found \"https://\""},
        {R"({"adUnitId": "u", "privacyPolicyUrl": "https://a.test/", "probeUrl": "https://b.test/ x"})",
         "settings s.json: field \"probeUrl\": expected an http:// or https:// address, found "
         "\"https://b.test/ x\""},
        {"{" + good + R"(, "probeURL": "https://c.test/"})",
         "settings s.json: field \"probeURL\": unknown field"},
    };
    for (const Case& c : cases)
    {
        Settings s;
        // A marker set before each parse. Several cases hold a valid adUnitId of "u" and fail on a
        // later field, so a parser that wrote fields as it went would leave "u" here.
        s.adUnitId = "kept";
        std::string error;
        EXPECT_FALSE(ParseSettings(c.text, "s.json", s, error)) << c.text;
        // The whole message is compared, so any change to its wording has to be made in the table
        // too.
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(s.adUnitId, "kept") << "a refused file must leave the record alone";
    }
}

TEST(Settings, AFileThatCannotBeReadIsNamed)
{
    const ScratchDir scratch("dragstrip-settings-test");
    const std::filesystem::path& dir = scratch.path;
    Settings s;
    std::string error;
    EXPECT_FALSE(LoadSettings((dir / "none.json").string(), s, error));
    EXPECT_EQ(error, "settings " + (dir / "none.json").string() + ": cannot be read");
    // The scratch directory itself exists but is no file, so a check for existence alone would not
    // be enough to give this message.
    EXPECT_FALSE(LoadSettings(dir.string(), s, error));
    EXPECT_EQ(error, "settings " + dir.string() + ": cannot be read");
}
