/*
 * Tests the menu header, DatosMenu: the labels it fills from the store, its unit buttons, the
 * privacy button, quitting and the advert settings. The fixture registers two scenes but loads
 * neither; LoadMenu runs the menu's builder, which points `header` at a newly made component. A
 * test therefore loads the menu before it touches `header`, and a second load leaves it pointing
 * at another component. The tests then change the store or call a button's handler, run frames
 * where the effect needs them, and check labels, store, log or scene.
 */
#include "ui/DatosMenu.h"

#include "app/PrivacyStatementLoader.h"
#include "platform/Browser.h"
#include "platform/Content.h"
#include "platform/Log.h"
#include "platform/UI.h"
#include "services/PrivacyStatement.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Build index 0 is the consent scene, 1 the menu with the header.
class DatosMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetLogQuiet(true);
        ClearRecentLog();
        // A disabled browser leaves a "would open" line in the log, which the privacy test looks
        // for.
        SetBrowserDisabled(true);
        // The consent scene needs no content, because the tests only check that it became the
        // active one.
        tw.world.SetBuildList({{"Consent", {}},
                               {"Menu", [this]
                                {
                                    GameObject* bar = tw.world.CreateObject("Header");
                                    header = bar->AddComponent<DatosMenu>();
                                    header->currentNicknameText = Label(bar, "Nickname");
                                    header->currentMoneyText = Label(bar, "Money");
                                    header->currentLevelText = Label(bar, "Level");
                                    header->privacyPolicyLink = "https://privacy.test/policy";
                                }}});
    }
    // The browser switch is set through a free function and does not go away with the fixture's
    // world, so it is turned back here.
    void TearDown() override { SetBrowserDisabled(false); }

    Text* Label(GameObject* parent, const std::string& name)
    {
        return tw.world.CreateObject(name, parent)->AddComponent<Text>();
    }
    void LoadMenu() { tw.world.LoadSceneNow(1); }

    // Searches all the recent lines, so a test that expects a new line clears the log first;
    // otherwise an older match would pass.
    bool Logged(const std::string& part) const
    {
        const std::vector<std::string> lines = RecentLogLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != l.npos; });
    }

    TestWorld tw;
    DatosMenu* header = nullptr;
};
}   // namespace

TEST_F(DatosMenuTest, ShowsNicknameMoneyAndLevelFromTheStore)
{
    struct Case
    {
        const char* name;
        bool stored;
        std::string nickname;
        int money, level;
        std::string nicknameText, moneyText, levelText;
    };
    // The stored level counts from zero and is shown one higher: 4 gives "5 Lvl", and an empty
    // store gives "1 Lvl" and "0 $".
    for (const Case& c : {Case{"stored", true, "Ana", 1500, 4, "Ana", "1500 $", "5 Lvl"},
                          Case{"nothing stored", false, "", 0, 0, "", "0 $", "1 Lvl"},
                          Case{"negative money", true, "Zoë", -20, 0, "Zoë", "-20 $", "1 Lvl"}})
    {
        SCOPED_TRACE(c.name);
        // A world of its own for each case, so the "nothing stored" case does not see the values
        // of the one before.
        TestWorld fresh;
        if (c.stored)
        {
            fresh.store.SetString("Nickname", c.nickname);
            fresh.store.SetInt("CurrentMoney", c.money);
            fresh.store.SetInt("CurrentLevel", c.level);
        }
        // Built directly instead of through the menu scene, with the labels attached after the
        // component was added; the frame below is what fills them.
        GameObject* bar = fresh.world.CreateObject("Header");
        auto* menu = bar->AddComponent<DatosMenu>();
        menu->currentNicknameText = fresh.world.CreateObject("Nickname", bar)->AddComponent<Text>();
        menu->currentMoneyText = fresh.world.CreateObject("Money", bar)->AddComponent<Text>();
        menu->currentLevelText = fresh.world.CreateObject("Level", bar)->AddComponent<Text>();
        fresh.RunFrames(1);
        EXPECT_EQ(menu->currentNicknameText->text, c.nicknameText);
        EXPECT_EQ(menu->currentMoneyText->text, c.moneyText);
        EXPECT_EQ(menu->currentLevelText->text, c.levelText);
        EXPECT_EQ(menu->currentMoneyInt, c.money);
        EXPECT_EQ(menu->currentLevelInt, c.level + 1);
    }
    // The constructor of each fresh TestWorld made its own world the current one, so the fixture's
    // is put back before it is used or torn down.
    SetCurrentWorld(&tw.world);
}

TEST_F(DatosMenuTest, NicknameAndMoneyFollowTheStoreButTheLevelIsReadAtTheMenuLoadOrWhenAsked)
{
    tw.store.SetString("Nickname", "Ana");
    tw.store.SetInt("CurrentMoney", 900);
    tw.store.SetInt("CurrentLevel", 2);
    LoadMenu();
    tw.RunFrames(1);
    ASSERT_EQ(header->currentLevelText->text, "3 Lvl");

    // As after a data reset in the menu.
    tw.store.SetString("Nickname", "Player");
    tw.store.SetInt("CurrentMoney", 250);
    tw.store.SetInt("CurrentLevel", 0);
    // One frame is enough for the nickname and the money to follow the store. The level label
    // stays at "3 Lvl" although the store now says 0, because that value was read when the menu
    // loaded.
    tw.RunFrames(1);
    EXPECT_EQ(header->currentNicknameText->text, "Player");
    EXPECT_EQ(header->currentMoneyText->text, "250 $");
    EXPECT_EQ(header->currentLevelText->text, "3 Lvl");

    // The garage asks for the level again after its reset.
    header->ReadLevel();
    tw.RunFrames(1);
    EXPECT_EQ(header->currentLevelText->text, "1 Lvl");

    tw.store.SetInt("CurrentLevel", 4);
    // The second load builds a new header, which reads the stored 4 itself without a call to
    // ReadLevel.
    LoadMenu();
    tw.RunFrames(1);
    EXPECT_EQ(header->currentLevelText->text, "5 Lvl");
}

TEST_F(DatosMenuTest, WorksWithoutItsLabels)
{
    LoadMenu();
    // A label can be missing in two ways, and both are tried: the field is null, or the label's
    // object is destroyed while the field was set to it.
    header->currentNicknameText = nullptr;
    tw.world.Destroy(&header->currentMoneyText->gameObject());
    tw.RunFrames(2);
    tw.store.SetInt("CurrentMoney", 7);
    tw.RunFrames(1);
    // The money is still read without its label, and the label that remains is still written.
    EXPECT_EQ(header->currentMoneyInt, 7);
    EXPECT_EQ(header->currentLevelText->text, "1 Lvl");
}

TEST_F(DatosMenuTest, UnitButtonsStoreTheChoice)
{
    LoadMenu();
    header->setMph();
    // The fallback of -5 is neither unit, so a key that was never written cannot pass for a
    // choice.
    EXPECT_EQ(tw.store.GetInt("IsKmhOrMph", -5), 1);
    header->setKmh();
    EXPECT_EQ(tw.store.GetInt("IsKmhOrMph", -5), 0);
}

TEST_F(DatosMenuTest, TheChosenUnitsButtonIsShownAsChosen)
{
    LoadMenu();
    // The scene's builder makes no unit buttons, so they are attached here, after the load.
    header->kmhButton = tw.world.CreateObject("Kmh Button")->AddComponent<Button>();
    header->mphButton = tw.world.CreateObject("Mph Button")->AddComponent<Button>();
    struct Case
    {
        int stored;   // -1: no key
        bool kmhChosen;
    };
    // The cases share one store and nothing removes the key, so the one without a key has to come
    // first. Only 1 selects mph; the 2 shows that another value counts as km/h.
    for (const Case c : {Case{-1, true}, Case{0, true}, Case{1, false}, Case{2, true}})
    {
        if (c.stored >= 0)
            tw.store.SetInt("IsKmhOrMph", c.stored);
        tw.RunFrames(1);
        // The chosen unit's button is the one that cannot be pressed: with 1 stored, the km/h
        // button is interactable and the mph button is not.
        EXPECT_EQ(header->kmhButton->interactable, !c.kmhChosen) << c.stored;
        EXPECT_EQ(header->mphButton->interactable, c.kmhChosen) << c.stored;
    }
    header->mphButton = nullptr;   // either button may be left out
    header->setKmh();
    tw.RunFrames(1);
    EXPECT_FALSE(header->kmhButton->interactable);
}

// The header's privacy button: a build without a privacy page shows the game's own statement
// over the garage, one with a page hands it to the browser, and a page the browser cannot take
// brings the statement up with a line saying so.
TEST_F(DatosMenuTest, ThePrivacyButtonShowsTheGamesStatementOrOpensTheGivenAddress)
{
    struct Case
    {
        const char* link;
        bool statementShown;
        bool noticeShown;
        const char* logged;
    };
    const Case cases[] = {
        {"", true, false, nullptr},
        {"https://privacy.test/policy", false, false, "would open https://privacy.test/policy"},
        {"privacy.test/policy", true, true, "refused to open"},
    };
    ContentErrors errors;
    ASSERT_TRUE(PrivacyStatementLoader::Load(PrivacyStatementLoader::kFile, errors))
        << FormatContentErrors(errors);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("address \"") + c.link + "\"");
        LoadMenu();
        GameObject* root = tw.world.CreateObject("Privacy Statement");
        auto* statement = root->AddComponent<PrivacyStatement>();
        statement->screen = tw.world.CreateObject("Screen", root);
        // Starts hidden, so the statement can only be found shown if the button brought it up. The
        // notice is a child of this screen and stays inactive in the hierarchy as long as the
        // screen does.
        statement->screen->SetActive(false);
        statement->noticeText = tw.world.CreateObject("Notice", statement->screen)->AddComponent<Text>();
        header->privacyStatement = statement;
        header->privacyPolicyLink = c.link;
        // Cleared for each case, after the setup, so that the expected line must come from this
        // press.
        ClearRecentLog();

        header->urlManager(header->privacyPolicyLink);
        tw.RunFrames(1);
        EXPECT_EQ(statement->IsShown(), c.statementShown);
        EXPECT_EQ(statement->noticeText->gameObject().ActiveInHierarchy(), c.noticeShown);
        if (c.logged)
        {
            EXPECT_TRUE(Logged(c.logged));
        }
    }

    // Without a statement screen the button still opens a given address.
    header->privacyStatement = nullptr;
    ClearRecentLog();
    header->urlManager("https://privacy.test/policy");
    EXPECT_TRUE(Logged("would open https://privacy.test/policy"));
}

TEST_F(DatosMenuTest, QuitAsksThePlatformAndSaysSo)
{
    LoadMenu();
    EXPECT_FALSE(tw.world.quitRequested);
    header->exitGameButton();
    EXPECT_TRUE(tw.world.quitRequested);
    const std::vector<std::string> lines = RecentLogLines();
    ASSERT_FALSE(lines.empty());
    // Compares the last line, so nothing may be logged after the quit message.
    EXPECT_EQ(lines.back(), "Salimos del juego");
}

TEST_F(DatosMenuTest, AdvertSettingsForgetTheAnswerRemoveTheAdvertManagerAndOpenTheConsentScene)
{
    struct Case
    {
        const char* name;
        bool withManager;
    };
    for (const Case c : {Case{"with the advert manager", true}, Case{"without it", false}})
    {
        SCOPED_TRACE(c.name);
        LoadMenu();
        // Starts from a given answer so that the button has something to overwrite. It stores -1
        // instead of removing the key, and the fallback of 99 below would expose a missing one.
        tw.store.SetInt("npa", 1);
        GameObject* manager = nullptr;
        if (c.withManager)
        {
            manager = tw.world.CreateObject("Advert Manager");
            manager->tag = "VexilTag";
            // The manager would outlive the scene change on its own, so its absence afterwards is
            // the button's doing.
            manager->surviveSceneLoad = true;
        }
        // Survives loads like the manager but has no tag, which shows that the removal goes by the
        // tag and not by the flag.
        GameObject* bystander = tw.world.CreateObject("Survivor");
        bystander->surviveSceneLoad = true;

        header->buttonOpenAdsSettings();
        EXPECT_EQ(tw.store.GetInt("npa", 99), -1);
        EXPECT_EQ(tw.world.ActiveSceneName(), "Menu") << "the load takes effect after the frame";
        tw.world.RunFrame(TestWorld::kFrame);
        EXPECT_EQ(tw.world.ActiveSceneName(), "Consent");
        if (c.withManager)
        {
            EXPECT_FALSE(IsLive(manager));
        }
        EXPECT_TRUE(IsLive(bystander)) << "only the tagged object goes";
        EXPECT_EQ(tw.world.FindWithTag("VexilTag"), nullptr);
        // The bystander would also survive the next case's load, so it is destroyed and a frame is
        // run before that case starts.
        tw.world.Destroy(bystander);
        tw.world.RunFrame(TestWorld::kFrame);
    }
}
