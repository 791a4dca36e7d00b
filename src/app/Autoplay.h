#pragma once
// The built-in player of --autoplay: plays the game headless (or in the window) the way a good
// player would, through the same widgets a player uses.
//
// It answers the consent dialog (personalised adverts); in the menu it chooses a car in the
// showroom when none is chosen (after a reset of all progress: it buys the one it can afford),
// buys the cheapest upgrade stage it can afford, if any, and presses start; in the race it holds
// the gas during the countdown so that the tachometer sits in the middle of the perfect-start
// window at "GO!" (releasing and pressing again to stay there), shifts up when the revs reach the
// middle of the perfect-shift window and fires nitro once in a high gear; it closes an
// interstitial advert after a moment, and on the results screen presses restart and exit in turn.
// After --races results screens it asks the run to stop. When it cannot go on, where a player
// could not either (no car it can have, a start that stays disabled), it stops the run with the
// reason (Failure).
//
// Like the script driver it hooks into the world's frame start, before the UI system, and acts
// at most once a frame, so the game answers each press before the next decision. It reads what
// a player sees (the panels, the dials' values, the race controller's flags) but it never calls
// a game operation: every action is a pointer press on a widget. It uses no random draws of its
// own, so a seeded run is repeated exactly; its waits count unscaled game time, so the consent
// dialog's frozen scene does not stall it.
//
// The decisions themselves are the pure functions of AutoplayPolicy, tested on their own.

#include <glm/glm.hpp>

#include <optional>
#include <string>
#include <vector>

class World;
class UISystem;
class Component;
class GameManager;
class UIManager;
class UserConsent;
class GameObject;

namespace AutoplayPolicy
{
// The share of the current gear's revs that a tachometer angle stands for: 0 at rest (the angle
// tachometerLimits.y), 1 at the gear's transfer speed (tachometerLimits.x), clamped to [0, 1].
// Degenerate limits (x = y) read as 0.
float RevShare(float tacho, glm::vec2 tachometerLimits);

// The rev share at the middle of a window of angles (either end first), clamped to what the revs
// can reach.
float WindowMiddleShare(glm::vec2 window, glm::vec2 tachometerLimits);

// On the line: whether the gas should be held in the coming frame. The revs are kept in a narrow
// band around the middle of the perfect-start window; `holding` says whether the gas is held now,
// which gives the band its two edges (so the pedal is not pumped every frame).
bool HoldGasOnLine(float tacho, bool holding, glm::vec2 perfectStartRange, glm::vec2 tachometerLimits);

// In the race: whether to shift up now, judged on the tachometer as the shift will see it. True
// once the revs have reached the middle of the perfect-shift window, and also past it (a car
// held at its gear's limit only loses time). The gear and speed limits of a shift are the
// caller's to check.
bool ShiftUpNow(float tacho, glm::vec2 perfectShiftRange, glm::vec2 tachometerLimits);

// Nitro is fired once, from this gear on, when the car is fast enough for it to pay.
inline constexpr int kNitroGear = 3;
bool FireNitroNow(int gear, bool alreadyFired);

enum class ResultsChoice
{
    Restart,
    Exit
};
// What to press on the n-th results screen of the run (counted from 1): restart, exit, restart,
// ..., so both ways out of a race are taken.
ResultsChoice ChoiceOnResults(int resultsScreen);

// What the upgrade shop offers in one kind: whether its buy button can be pressed (money and
// level suffice) and the price on its price line (-1 when none is shown).
struct UpgradeOffer
{
    bool affordable = false;
    int price = -1;
};
// The offer to buy: the cheapest affordable one, the first of equal prices; -1 when none is.
int CheapestAffordable(const std::vector<UpgradeOffer>& offers);

// What the showroom offers for one car: whether it is bought already ("Purchased"), whether its
// action button (Select, or Buy when money and level suffice) can be pressed, and the price on
// its status line (-1 when none is shown).
struct CarOffer
{
    bool owned = false;
    bool pressable = false;
    int price = -1;
};
// The car to choose when none is: the first one bought already (it costs nothing more), else the
// cheapest one that can be bought, the first of equal prices; -1 when no car can be had.
int CarToChoose(const std::vector<CarOffer>& offers);
// The price on the shop's price line ("Required level 2 (current 1)\n$250 ($360)"): the first
// dollar amount; -1 without one.
int PriceOnLabel(const std::string& text);

enum class ConsentButton
{
    Personalised,
    NonPersonalised,
    PrivacyPolicy,
    Unknown
};
// Which answer a button of the consent dialog gives, read from its caption and object name as
// a player reads the dialog.
ConsentButton ClassifyConsentButton(const std::string& captionAndName);
}   // namespace AutoplayPolicy

struct AutoplayOptions
{
    std::optional<int> races;   // stop after this many results screens; none = play on
};

class Autoplay
{
public:
    // Waits, in seconds of unscaled game time: a player takes a moment to read a screen.
    static constexpr double kReadSeconds = 0.5;
    static constexpr double kResultsSeconds = 1.0;
    static constexpr double kAdvertSeconds = 1.0;

    Autoplay(World& world, UISystem& ui, AutoplayOptions options);
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    // Adds Step to the world's frame-start hooks; install it before the UI system's hook.
    void Install();
    // Looks at the screen and acts on it. Called at frame start.
    void Step();

    // One frame of play on a race controller's screens: countdown, race and results. Step calls
    // it for the race controller of the scene; a test may call it on a race record of its own
    // (its memory of the race starts afresh whenever the record changes).
    void PlayRace(GameManager& race);

    // True once --races results screens have been seen (their rewards are stored by then), or
    // once the game cannot be played on (then Failure says why).
    bool Done() const { return done; }
    // Why the autoplayer stopped before its races were played; empty while it plays or when it
    // stopped after them.
    const std::string& Failure() const { return failure; }
    int ResultsScreens() const { return resultsScreens; }
    int RacesStarted() const { return racesStarted; }

private:
    // What the driver remembers about the scene it is in; cleared at every scene load.
    struct SceneMemory
    {
        long sceneLoad = -1;
        double enteredAt = 0.0;
        GameManager* race = nullptr;
        GameManager* played = nullptr;   // the race record the race memory below is about
        UIManager* panels = nullptr;
        UserConsent* consent = nullptr;
        bool acted = false;        // the one-off action of this screen is done
        double lastTryAt = -1.0;   // when a press that may not have taken was last tried
        bool gasHeld = false;
        bool launched = false;   // the start has been seen
        bool nitroFired = false;
        int shiftFromGear = 0;   // gear a shift was pressed in, until the gear changes
        double shiftPressedAt = 0.0;
        // The tachometer is measured in physics steps, and a frame may run none: after the start
        // and after a shift the dial shows the old reading until the next step. A reading equal
        // to this one is not looked at (for at most half a second).
        std::optional<float> staleTacho;
        double staleSince = 0.0;
        bool resultsSeen = false;
        double resultsAt = 0.0;
        std::string lastWarning;   // the last warning logged, so it is not repeated

        // The visit to the showroom when no car is chosen, before anything else in the menu.
        enum class Showroom
        {
            Closed,      // not needed yet, or not opened yet
            Surveying,   // reading each car's offer, stepping with "next" until back at the first
            Choosing,    // stepping to the chosen car and pressing its action button
            Leaving,     // back to the main menu
            Checking,    // start must now be pressable
            Done
        };
        Showroom showroom = Showroom::Closed;
        std::vector<AutoplayPolicy::CarOffer> cars;
        std::vector<std::string> carNames;
        int carPosition = 0;   // the shown car, counted in "next" presses from the first one read
        int chosenCar = -1;

        // The visit to the upgrade shop before start is pressed.
        enum class Garage
        {
            Closed,      // not opened yet
            Surveying,   // reading each kind's offer, tab by tab
            Buying,      // going to the chosen tab and pressing buy
            Leaving,     // back to the main menu
            Done
        };
        Garage garage = Garage::Closed;
        int kind = 0;          // the kind being surveyed
        int tabPressed = -1;   // the tab pressed last, read in the next frame
        std::vector<AutoplayPolicy::UpgradeOffer> offers;
        std::vector<std::string> offerNames;
        int chosen = -1;
    };

    void EnterScene();
    bool StepAdvert(double now);
    void StepConsent(double now);
    void StepMenu(double now);
    // Before start is pressed: a visit to the upgrade shop, which reads the offer of every kind
    // and buys the cheapest stage the money and level allow, if any, then goes back to the main
    // menu. Returns true while the visit goes on (start waits). Each purchase is logged as
    // "autoplay: bought <the stage's name line> for $<price>": the end-to-end test takes the
    // money spent from those lines.
    bool StepGarage();
    // Before the upgrade shop: with no car chosen (start disabled), a visit to the showroom that
    // reads every car's offer, buys (or selects) the car CarToChoose picks and goes back to the
    // main menu. Returns true while the visit goes on. A purchase is logged as "autoplay: bought
    // <the car's name> for $<price>", like a stage's. With no car to be had it stops the run.
    bool StepShowroom();
    // Stops the run: the game cannot be played on from here.
    void Fail(const std::string& reason);
    void StepCountdown(GameManager& race);
    void StepDriving(GameManager& race, double now);
    void StepResults(GameManager& race, double now);
    void ReleaseGas(GameManager& race);

    // A click on a widget a player can see and press; false (and one log line per screen) when
    // it is hidden, not interactable or covered.
    bool Press(Component* widget, const char* what);
    void WarnOnce(const std::string& line);

    World& world;
    UISystem& ui;
    AutoplayOptions options;
    SceneMemory scene;
    bool done = false;
    std::string failure;
    int resultsScreens = 0;
    int racesStarted = 0;
    bool advertNoted = false;
    double advertSeenAt = 0.0;
};
