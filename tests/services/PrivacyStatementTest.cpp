// The game's own privacy statement: its words as the packaged file gives them and the rules the
// file keeps, and the screen that the privacy buttons bring up and Escape or its button close.
#include "services/PrivacyStatement.h"

#include "app/PrivacyStatementLoader.h"
#include "platform/Browser.h"
#include "platform/Content.h"
#include "platform/Log.h"
#include "platform/UI.h"
#include "support/Files.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> Messages(const ContentErrors& errors)
{
    std::vector<std::string> out;
    for (const ContentError& e : errors)
        out.push_back(FormatContentError(e));
    return out;
}

class PrivacyStatementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetLogQuiet(true);
        ClearRecentLog();
        SetBrowserDisabled(true);
        ContentErrors errors;
        ASSERT_TRUE(PrivacyStatementLoader::Load(PrivacyStatementLoader::kFile, errors))
            << FormatContentErrors(errors);
        // The screen as its template lays it out, in short.
        GameObject* root = tw.world.CreateObject("Privacy Statement");
        statement = root->AddComponent<PrivacyStatement>();
        statement->screen = tw.world.CreateObject("Screen", root);
        statement->screen->SetActive(false);
        statement->titleText = tw.world.CreateObject("Title", statement->screen)->AddComponent<Text>();
        statement->noticeText = tw.world.CreateObject("Notice", statement->screen)->AddComponent<Text>();
        statement->bodyText = tw.world.CreateObject("Body", statement->screen)->AddComponent<Text>();
        tw.RunFrames(1);
    }
    void TearDown() override { SetBrowserDisabled(false); }

    bool NoticeShown() const { return statement->noticeText->gameObject().ActiveInHierarchy(); }

    TestWorld tw;
    PrivacyStatement* statement = nullptr;
};
}   // namespace

TEST_F(PrivacyStatementTest, ThePackagedStatementSaysWhatIsKeptWhereAndThatNothingIsSent)
{
    const PrivacyText* text = FindPrivacyText();
    ASSERT_NE(text, nullptr);
    const std::string body = StatementBody(*text, "/home/ana/.local/share/dragstrip");
    for (const char* part : {"progress.db", "dragstrip.log", "/home/ana/.local/share/dragstrip",
                             "sends: nothing", "no connection"})
        EXPECT_NE(body.find(part), std::string::npos) << part;
    EXPECT_EQ(body.find(PrivacyText::kDataDirectory), std::string::npos) << "every placeholder is filled";
    EXPECT_NE(body.find("\n\n"), std::string::npos) << "paragraphs stand apart";
}

TEST_F(PrivacyStatementTest, AStatementFileThatBreaksARuleIsRefusedNamingEntryAndField)
{
    struct Case
    {
        std::string text;
        std::vector<std::string> messages;
    };
    const std::string longParagraph(PrivacyStatementLoader::kMaxCharacters, 'x');
    const Case cases[] = {
        {R"({"title": "T", "paragraphs": ["One.", "Two."]})", {}},
        {R"(["T"])", {"p.json: PrivacyText: expected an object with a title and paragraphs, found an array"}},
        {R"({"paragraphs": ["One."]})", {"p.json: PrivacyText: title: missing; the privacy screen shows it"}},
        {R"({"title": "T", "paragraphs": ["One."], "footer": "x"})",
         {"p.json: PrivacyText: footer: unknown field"}},
        {R"({"title": "", "paragraphs": []})",
         {"p.json: PrivacyText: title: empty; the privacy screen needs a heading",
          "p.json: PrivacyText: paragraphs: empty; the statement needs at least one paragraph"}},
        {R"({"title": "T", "paragraphs": ["One.", ""]})",
         {"p.json: paragraphs[1]: empty; leave the paragraph out instead"}},
        {R"({"title": "T", "paragraphs": [")" + longParagraph + R"("]})",
         {"p.json: PrivacyText: paragraphs: " + std::to_string(PrivacyStatementLoader::kMaxCharacters + 1) +
          " characters; the privacy screen does not scroll and holds " +
          std::to_string(PrivacyStatementLoader::kMaxCharacters)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text.substr(0, 60));
        PrivacyText read;
        ContentErrors errors;
        if (PrivacyStatementLoader::ReadText(c.text, "p.json", read, errors))
            PrivacyStatementLoader::Validate("p.json", read, errors);
        const std::vector<std::string> messages = Messages(errors);
        ASSERT_EQ(messages.size(), c.messages.size()) << FormatContentErrors(errors);
        for (size_t i = 0; i < messages.size(); ++i)
            EXPECT_EQ(messages[i].rfind(c.messages[i], 0), 0u) << messages[i];
    }
}

TEST_F(PrivacyStatementTest, ShowsTheStatementWithTheDataDirectoryAndClosesWithEscape)
{
    const ScratchDir scratch("dragstrip-privacy-test");
    Store onDisk;   // a store with a file, as the game's: the statement names its directory
    ASSERT_TRUE(onDisk.Open((scratch.path / "progress.db").string()));
    tw.world.store = &onDisk;
    statement->OpenPolicy("");   // no address in the build: the game's own statement
    ASSERT_TRUE(statement->IsShown());
    EXPECT_EQ(statement->titleText->text, FindPrivacyText()->title);
    EXPECT_NE(statement->bodyText->text.find(scratch.path.string()), std::string::npos)
        << statement->bodyText->text;
    EXPECT_FALSE(NoticeShown());

    tw.RunFrames(5);
    EXPECT_TRUE(statement->IsShown()) << "stays up until closed";
    tw.input.SetKey(Key::Escape, true);
    tw.RunFrames(1);
    tw.input.SetKey(Key::Escape, false);
    EXPECT_FALSE(statement->IsShown());
    tw.world.store = &tw.store;
}

TEST_F(PrivacyStatementTest, AnAddressThatCannotBeOpenedBringsTheStatementUpSayingSo)
{
    // Refused at once (only web addresses are opened); a browser that fails later is followed
    // frame by frame (the end-to-end test plays that with a real xdg-open that finds nothing).
    statement->OpenPolicy("ftp://privacy.test/policy");
    ASSERT_TRUE(statement->IsShown());
    EXPECT_TRUE(NoticeShown());
    EXPECT_EQ(statement->noticeText->text, BrowserFailedNotice("ftp://privacy.test/policy"));
    statement->Close();
    EXPECT_FALSE(statement->IsShown());

    // An address the browser takes: nothing comes up, and a later Show has no old notice.
    statement->OpenPolicy("https://privacy.test/policy");
    tw.RunFrames(2);
    EXPECT_FALSE(statement->IsShown());
    statement->Show();
    EXPECT_FALSE(NoticeShown());
}
