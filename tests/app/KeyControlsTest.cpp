// Keys as shortcuts onto the on-screen controls: which key clicks which button, the gas held by
// either of its keys, the screen's main button and the garage's back buttons, and that a key
// never reaches a control a player could not press (hidden, covered or not interactable). Then
// the game itself played from the keyboard alone.
#include "app/KeyControls.h"

#include "platform/UI.h"
#include "services/UserConsent.h"
#include "ui/UIManager.h"

#include "support/Files.h"
#include "support/GameProcess.h"
#include "support/TestWorld.h"
#include "support/Widgets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace
{
// Builds a small UI in a test world, feeds it key states and counts what reaches the buttons. A
// test puts its buttons into the fields of the UI manager or a dialog, changes a key through the
// world's input and runs frames; the resulting click comes back through the button's own listener
// into a count kept by name. Setup installs the UI and the key controls before any button exists,
// so tests can wire only the controls they need. The last test leaves this fixture and plays the
// real binary.
class KeyControlsTest : public ::testing::Test
{
protected:
    TestWorld tw;
    // Built from the world above it, so tw must stay declared first.
    KeyControls keys{tw.world};
    UIManager* ui = nullptr;
    GameObject* canvas = nullptr;
    // Reading a missing name with [] inserts it with a count of 0. Checks on empty() or size()
    // therefore depend on which names were read before them.
    std::map<std::string, int> clicks;
    int gasDowns = 0, gasUps = 0;

    void SetUp() override
    {
        tw.InstallUI();
        keys.Install();
        GameObject* holder = tw.world.CreateObject("UI Manager");
        ui = holder->AddComponent<UIManager>();
        // Given by centre and size, so it spans 0 to 1280 across and 0 to 720 down.
        canvas = WidgetAt(tw.world, nullptr, "Canvas", {640, 360}, {1280, 720});
    }

    Button* NewButton(const std::string& name, glm::vec2 centre, GameObject* parent = nullptr)
    {
        Button* b = ButtonAt(tw.world, parent ? parent : canvas, name, centre, {100, 60});
        // The name is captured by value because the listener outlives this call's parameter.
        b->onClick.AddPersistentListener([this, name] { ++clicks[name]; });
        return b;
    }
    // One frame with `key` going down (and staying held) at its start.
    void Press(Key key)
    {
        // The key stays down until Release, so frames run in between count as holding it.
        tw.input.SetKey(key, true);
        tw.RunFrames(1);
    }
    void Release(Key key)
    {
        tw.input.SetKey(key, false);
        tw.RunFrames(1);
    }
    // Takes two frames, one with the key down and one with it up, so the next tap of the same key
    // is a new press.
    void Tap(Key key)
    {
        Press(key);
        Release(key);
    }
    // Sums the counts instead of using the map's size, so names that were only read and stand at 0
    // don't matter.
    int TotalClicks() const
    {
        int total = 0;
        for (const auto& [name, count] : clicks)
            total += count;
        return total;
    }
};
}   // namespace

TEST_F(KeyControlsTest, RaceKeysClickTheirButtons)
{
    GameUI& game = ui->inGameUI.gameUI;
    game.nextGearButton = NewButton("up", {1100, 300});
    game.previousGearButton = NewButton("down", {1100, 400});
    game.useNitroButton = NewButton("nitro", {100, 600});
    struct Case
    {
        Key key;
        const char* button;
    };
    for (const Case c : {Case{Key::Up, "up"}, Case{Key::E, "up"}, Case{Key::Down, "down"},
                         Case{Key::Q, "down"}, Case{Key::N, "nitro"}})
    {
        clicks.clear();
        Press(c.key);
        tw.RunFrames(5);   // held: one click, on the way down only
        Release(c.key);
        EXPECT_EQ(clicks[c.button], 1) << c.button;
        // The line above has already put the expected name in the map, so a size of 1 means no
        // other button was clicked.
        EXPECT_EQ(clicks.size(), 1u) << c.button;
    }
}

TEST_F(KeyControlsTest, EitherGasKeyHoldsTheGasButtonUntilBothAreUp)
{
    Button* gas = NewButton("gas", {1160, 600});
    ui->inGameUI.gameUI.gasButton = gas;
    // Holding the gas needs separate down and up events, which a click count could not tell apart.
    auto* trigger = gas->gameObject().AddComponent<EventTrigger>();
    trigger->onPointerDown.AddPersistentListener([this] { ++gasDowns; });
    trigger->onPointerUp.AddPersistentListener([this] { ++gasUps; });

    Press(Key::Space);
    tw.RunFrames(3);
    EXPECT_EQ(gasDowns, 1);
    // W goes down before Space comes up, so the gas is never without a key. The button sees one
    // down at Space and one up at W's release, not a pair for each key.
    Press(Key::W);
    Release(Key::Space);
    EXPECT_EQ(gasDowns, 1);
    EXPECT_EQ(gasUps, 0) << "W still holds the gas";
    Release(Key::W);
    EXPECT_EQ(gasUps, 1);

    // Hidden (the race has started): the key does nothing.
    gas->gameObject().SetActive(false);
    Tap(Key::Space);
    EXPECT_EQ(gasDowns, 1);
    EXPECT_EQ(gasUps, 1);
}

// Each obstacle is removed before the next is set up, so every tap tests one reason alone. The
// last tap does click, which shows the earlier zeros came from the obstacles and not from a key
// wired to nothing.
TEST_F(KeyControlsTest, AKeyNeverReachesAControlThePlayerCannotPress)
{
    Button* up = NewButton("up", {1100, 300});
    ui->inGameUI.gameUI.nextGearButton = up;

    up->interactable = false;
    Tap(Key::E);
    EXPECT_EQ(clicks["up"], 0) << "not interactable";
    up->interactable = true;

    up->gameObject().SetActive(false);
    Tap(Key::E);
    EXPECT_EQ(clicks["up"], 0) << "hidden";
    up->gameObject().SetActive(true);

    // A panel over the button (the pause screen, an advert) takes the pointer there.
    GameObject* cover = WidgetAt(tw.world, canvas, "Cover", {640, 360}, {1280, 720});
    cover->AddComponent<Image>();
    Tap(Key::E);
    EXPECT_EQ(clicks["up"], 0) << "covered";
    cover->SetActive(false);
    Tap(Key::E);
    EXPECT_EQ(clicks["up"], 1) << "shown again";
}

// Both main buttons are active at first, and the showroom's panel covers the start button, so
// Enter has to go to the one the player can reach. Hiding the showroom gives Enter back to the
// start button.
TEST_F(KeyControlsTest, EnterClicksTheMainButtonOfTheScreenShownAndLeavesEscapeToTheGarage)
{
    MenuUI& menu = ui->menuUI;
    menu.mainMenu.startGameButton = NewButton("start", {640, 600});
    GameObject* showroom = WidgetAt(tw.world, canvas, "Showroom", {640, 360}, {1280, 720});
    showroom->AddComponent<Image>();   // lies over the main menu
    menu.selectCarMenu.selectCarButton = NewButton("select", {640, 650}, showroom);
    menu.selectCarMenu.exitButton = NewButton("showroom back", {100, 60}, showroom);

    Tap(Key::Enter);
    EXPECT_EQ(clicks["select"], 1);
    EXPECT_EQ(clicks["start"], 0);
    // The garage controller steps back on Escape itself; a click of the back button here as well
    // would take the player two screens back.
    Tap(Key::Escape);
    EXPECT_EQ(clicks["showroom back"], 0);

    showroom->SetActive(false);
    Tap(Key::Enter);
    EXPECT_EQ(clicks["start"], 1);
    // One click each for select and start; the reads of other names above add only zeros.
    EXPECT_EQ(TotalClicks(), 2);
}

TEST_F(KeyControlsTest, OnTheResetQuestionEnterAnswersCancelAndNeverReset)
{
    SettingsMenu& settings = ui->menuUI.settingsMenu;
    GameObject* screen = WidgetAt(tw.world, canvas, "Settings", {640, 360}, {1280, 720});
    settings.backButton = NewButton("settings back", {140, 660}, screen);
    // The question lies over the whole screen, the settings' own buttons included.
    GameObject* question = WidgetAt(tw.world, screen, "Reset Question", {640, 360}, {1280, 720});
    question->AddComponent<Image>();
    settings.resetQuestion.mainObject = question;
    settings.resetQuestion.cancelButton = NewButton("cancel", {470, 440}, question);
    // Wired up like the cancel button, so a wrong choice by Enter would be counted and not go
    // unnoticed.
    settings.resetQuestion.confirmButton = NewButton("reset", {810, 440}, question);

    Tap(Key::Enter);
    EXPECT_EQ(clicks["cancel"], 1);
    question->SetActive(false);   // answered
    Tap(Key::Enter);
    EXPECT_EQ(clicks["settings back"], 1) << "without the question Enter is the screen's own again";
    EXPECT_EQ(clicks["reset"], 0);
    EXPECT_EQ(TotalClicks(), 2);
}

TEST_F(KeyControlsTest, EscapeDeclinesPersonalisedAdvertsAndNoKeyAcceptsThem)
{
    GameObject* dialog = WidgetAt(tw.world, canvas, "Dialog", {640, 360}, {860, 440});
    dialog->AddComponent<Image>();
    NewButton("Personalized Button", {440, 450}, dialog);
    NewButton("Non Personalized Button", {840, 450}, dialog);
    auto* consent = tw.world.CreateObject("Consent")->AddComponent<UserConsent>();
    // Only the dialog is handed over. Its two buttons are set in no field, so their object names
    // are what tells them apart.
    consent->privacyPolicyCanvas = dialog;

    // Enter and a selection of the race keys, each of which has a job on other screens.
    for (Key key : {Key::Enter, Key::Space, Key::W, Key::E, Key::Up, Key::N})
        Tap(key);
    // Has to come before any read of clicks by name, which would add an entry and make the map
    // non-empty.
    EXPECT_TRUE(clicks.empty()) << "only Escape answers, and only with no";
    Tap(Key::Escape);
    EXPECT_EQ(clicks["Non Personalized Button"], 1);
    EXPECT_EQ(clicks.size(), 1u);

    dialog->SetActive(false);   // answered: the dialog is gone
    Tap(Key::Escape);
    // Still 1 from the first Escape: with the dialog hidden, the second one clicks nothing.
    EXPECT_EQ(clicks["Non Personalized Button"], 1);
}

TEST(KeyControlsInTheGame, TheKeyboardAloneAnswersTheFirstScreenStartsARacePausesResumesAndShifts)
{
    const ScratchDir scratch("dragstrip-keys");
    const std::filesystem::path& dir = scratch.path;
    const std::filesystem::path script = dir / "keys.script";
    // The script carries the expectations itself. Each of the four shift keys is used once, and
    // the gear text follows: 1, then 2 with E, 3 with Up, 2 with Q and 1 with Down.
    WriteFile(script, R"(# The advert question, the garage's main button, then the race's keys.
wait 1
key escape
wait-visible menuUI.mainMenu.startGameButton
expect-store npa 1
wait 1
key enter
wait-visible inGameUI.gameUI.gasButton
wait 1
key escape
wait-visible inGameUI.pauseMenu.resumeButton
key enter
wait-visible inGameUI.gameUI.gasButton
wait 7
expect-text inGameUI.gameUI.currentGearText 1
key e
wait 0.1
expect-text inGameUI.gameUI.currentGearText 2
key up
wait 0.1
expect-text inGameUI.gameUI.currentGearText 3
key q
wait 0.1
expect-text inGameUI.gameUI.currentGearText 2
key down
wait 0.1
expect-text inGameUI.gameUI.currentGearText 1
)");
    // The data directory is new, so the advert question has no stored answer yet. No scene is
    // named either, so the game opens on its own first screen.
    const ProcessResult r = RunProcess({DRAGSTRIP_EXE, "--headless", "--data-dir", (dir / "data").string(),
                                        "--seed", "3", "--script", script.string()});
    EXPECT_EQ(r.status, 0) << r.err;
}
