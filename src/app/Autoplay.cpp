#include "app/Autoplay.h"

#include "car/CarController.h"
#include "platform/Ads.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/UI.h"
#include "race/GameManager.h"
#include "services/UserConsent.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

// ---------------------------------------------------------------- the decisions

namespace AutoplayPolicy
{
namespace
{
// The share of an angle between the rest angle (y) and the full-revs angle (x), not clamped.
float RawShare(float angle, glm::vec2 limits)
{
    const float span = limits.x - limits.y;
    return span == 0.0f ? 0.0f : (angle - limits.y) / span;
}

struct ShareWindow
{
    float low = 0.0f, high = 0.0f, middle = 0.0f;
};

// The part of a window of angles that the revs can reach, in shares, and its middle.
ShareWindow ReachableWindow(glm::vec2 window, glm::vec2 limits)
{
    const float a = RawShare(window.x, limits);
    const float b = RawShare(window.y, limits);
    ShareWindow w;
    w.low = std::max(std::min(a, b), 0.0f);
    w.high = std::min(std::max(a, b), 1.0f);
    if (w.low > w.high)
    {
        // Out of reach altogether: get as near to it as the revs go.
        w.low = w.high = std::clamp((a + b) * 0.5f, 0.0f, 1.0f);
    }
    w.middle = (w.low + w.high) * 0.5f;
    return w;
}
}   // namespace

float RevShare(float tacho, glm::vec2 tachometerLimits)
{
    return std::clamp(RawShare(tacho, tachometerLimits), 0.0f, 1.0f);
}

float WindowMiddleShare(glm::vec2 window, glm::vec2 tachometerLimits)
{
    return ReachableWindow(window, tachometerLimits).middle;
}

bool HoldGasOnLine(float tacho, bool holding, glm::vec2 perfectStartRange, glm::vec2 tachometerLimits)
{
    const ShareWindow w = ReachableWindow(perfectStartRange, tachometerLimits);
    // A band of a quarter of the window around its middle: wide enough that the pedal is not
    // pumped every frame, narrow enough that one physics step of revs never leaves the window.
    const float band = std::max((w.high - w.low) * 0.125f, 0.002f);
    const float share = RevShare(tacho, tachometerLimits);
    return holding ? share < w.middle + band : share < w.middle - band;
}

bool ShiftUpNow(float tacho, glm::vec2 perfectShiftRange, glm::vec2 tachometerLimits)
{
    return RevShare(tacho, tachometerLimits) >= WindowMiddleShare(perfectShiftRange, tachometerLimits);
}

bool FireNitroNow(int gear, bool alreadyFired)
{
    return !alreadyFired && gear >= kNitroGear;
}

ResultsChoice ChoiceOnResults(int resultsScreen)
{
    return resultsScreen % 2 == 1 ? ResultsChoice::Restart : ResultsChoice::Exit;
}

int CheapestAffordable(const std::vector<UpgradeOffer>& offers)
{
    int best = -1;
    for (size_t i = 0; i < offers.size(); ++i)
        if (offers[i].affordable && offers[i].price >= 0 &&
            (best < 0 || offers[i].price < offers[size_t(best)].price))
            best = int(i);
    return best;
}

int CarToChoose(const std::vector<CarOffer>& offers)
{
    for (size_t i = 0; i < offers.size(); ++i)
        if (offers[i].owned && offers[i].pressable)
            return int(i);
    // Otherwise a purchase: the cheapest car whose Buy can be pressed.
    std::vector<UpgradeOffer> forSale;
    for (const CarOffer& offer : offers)
        forSale.push_back({!offer.owned && offer.pressable, offer.price});
    return CheapestAffordable(forSale);
}

int PriceOnLabel(const std::string& text)
{
    for (size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at + 1))
    {
        size_t end = at + 1;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        if (end > at + 1 && end - at - 1 <= 9)
            return std::stoi(text.substr(at + 1, end - at - 1));
    }
    return -1;
}

ConsentButton ClassifyConsentButton(const std::string& captionAndName)
{
    std::string text;
    for (const char c : captionAndName)
        text += char(std::tolower(static_cast<unsigned char>(c)));
    if (text.find("privacy") != std::string::npos || text.find("policy") != std::string::npos)
        return ConsentButton::PrivacyPolicy;
    const size_t at = text.find("personal");
    if (at == std::string::npos)
        return ConsentButton::Unknown;
    // "non-personalised", "Non personalized", "NonPersonalizedButton", "not personalised".
    std::string before = text.substr(0, at);
    while (!before.empty() && (before.back() == ' ' || before.back() == '-' || before.back() == '_'))
        before.pop_back();
    const auto endsWith = [&before](const std::string& word)
    {
        return before.size() >= word.size() &&
               before.compare(before.size() - word.size(), word.size(), word) == 0;
    };
    return endsWith("non") || endsWith("not") || endsWith("no") || endsWith("n't")
               ? ConsentButton::NonPersonalised
               : ConsentButton::Personalised;
}
}   // namespace AutoplayPolicy

// ---------------------------------------------------------------- the driver

namespace
{
bool Shown(const GameObject* object)
{
    return IsLive(object) && object->ActiveInHierarchy();
}

bool Shown(const Component* widget)
{
    return IsLive(widget) && widget->IsActiveAndEnabled();
}

std::string Label(const Text* label)
{
    return IsLive(label) ? label->DisplayedText() : std::string("(none)");
}

std::string Angle(float degrees)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", degrees);
    return text;
}

std::string Window(glm::vec2 window)
{
    return Angle(window.x) + ".." + Angle(window.y);
}

// What a player reads on a button: its caption, else its object's name.
std::string Caption(const Button& button)
{
    if (const Text* caption = button.gameObject().GetComponentInChildren<Text>(); caption)
        return caption->DisplayedText();
    return "";
}
}   // namespace

Autoplay::Autoplay(World& world, UISystem& ui, AutoplayOptions options)
    : world(world), ui(ui), options(std::move(options))
{
}

void Autoplay::Install()
{
    world.frameStartHooks.push_back([this] { Step(); });
}

void Autoplay::WarnOnce(const std::string& line)
{
    if (scene.lastWarning == line)
        return;
    scene.lastWarning = line;
    LogWarning("autoplay: " + line);
}

bool Autoplay::Press(Component* widget, const char* what)
{
    if (!Shown(widget))
    {
        WarnOnce(std::string("cannot press ") + what + ": it is not on screen");
        return false;
    }
    if (const Button* button = dynamic_cast<const Button*>(widget); button && !button->interactable)
    {
        WarnOnce(std::string("cannot press ") + what + ": it is not interactable");
        return false;
    }
    // The click lands on whatever is on top at the widget's centre, as a player's tap would.
    if (!ui.Click(*widget))
    {
        WarnOnce(std::string("pressed ") + what + ", but something covered it");
        return false;
    }
    return true;
}

void Autoplay::EnterScene()
{
    if (world.SceneLoadCount() == scene.sceneLoad && (scene.race || scene.panels || scene.consent))
        return;
    if (world.SceneLoadCount() != scene.sceneLoad)
    {
        // Whatever was held belonged to the scene that is gone.
        if (scene.gasHeld && world.input)
            world.input->pointerHeld = false;
        scene = SceneMemory{};
        scene.sceneLoad = world.SceneLoadCount();
        scene.enteredAt = world.time.unscaledTime;
    }
    // Found once a scene; searched again each frame only while the scene shows nothing known.
    scene.race = world.FindObjectOfType<GameManager>();
    scene.panels = scene.race ? scene.race->currentUIManager : world.FindObjectOfType<UIManager>();
    scene.consent = world.FindObjectOfType<UserConsent>();
}

void Autoplay::Step()
{
    if (done)
        return;
    EnterScene();
    const double now = world.time.unscaledTime;
    if (StepAdvert(now))
        return;
    if (IsLive(scene.race))
        PlayRace(*scene.race);
    else if (IsLive(scene.consent))
        StepConsent(now);
    else if (IsLive(scene.panels))
        StepMenu(now);
}

bool Autoplay::StepAdvert(double now)
{
    // A full-screen advert covers the game: a player waits a moment and closes it.
    if (!AdvertShowing())
    {
        advertNoted = false;
        return false;
    }
    if (!advertNoted)
    {
        advertNoted = true;
        advertSeenAt = now;
        Log("autoplay: an interstitial advert covers the screen");
    }
    if (now - advertSeenAt >= kAdvertSeconds && CloseShowingAdvert())
    {
        advertNoted = false;
        Log("autoplay: closed the interstitial advert");
    }
    return true;
}

void Autoplay::StepConsent(double now)
{
    GameObject* dialog = scene.consent->privacyPolicyCanvas;
    // Without the dialog the scene opens the menu by itself.
    if (!Shown(dialog) || scene.acted || now - scene.enteredAt < kReadSeconds)
        return;
    std::vector<Button*> buttons;
    dialog->GetComponentsInChildren(buttons);
    for (Button* button : buttons)
    {
        if (!Shown(button) || !button->interactable)
            continue;
        AutoplayPolicy::ConsentButton kind = AutoplayPolicy::ClassifyConsentButton(Caption(*button));
        if (kind == AutoplayPolicy::ConsentButton::Unknown)
            kind = AutoplayPolicy::ClassifyConsentButton(button->gameObject().name);
        if (kind != AutoplayPolicy::ConsentButton::Personalised)
            continue;
        if (Press(button, "the consent dialog's personalised-adverts button"))
        {
            scene.acted = true;
            Log("autoplay: answered the consent dialog: personalised adverts");
        }
        return;
    }
    WarnOnce("the consent dialog shows no button for personalised adverts");
}

void Autoplay::Fail(const std::string& reason)
{
    failure = "autoplay: " + reason;
    done = true;
}

// One case per state of the showroom visit, in the order they follow each other (open the
// showroom, read every car's offer, step to the chosen car and press its button, leave, check).
bool Autoplay::StepShowroom()
{
    using Showroom = SceneMemory::Showroom;
    MenuUI& menu = scene.panels->menuUI;
    SelectCarMenu& room = menu.selectCarMenu;
    Button* start = menu.mainMenu.startGameButton;
    // A list longer than this is not read to its end: the choice is made among the cars read.
    constexpr size_t kMostCarsRead = 64;

    switch (scene.showroom)
    {
    case Showroom::Done:
        return false;

    case Showroom::Closed:
        // Start is disabled exactly while no car is chosen; a menu without start is left as it was.
        if (!Shown(start) || start->interactable)
        {
            scene.showroom = Showroom::Done;
            return false;
        }
        if (!Press(menu.mainMenu.selectCarButton, "menuUI.mainMenu.selectCarButton"))
        {
            Fail("no car is chosen, and the showroom cannot be opened to choose one");
            return true;
        }
        Log("autoplay: no car is chosen; looking for one in the showroom");
        scene.showroom = Showroom::Surveying;
        return true;

    case Showroom::Surveying:
    {
        if (IsLive(room.mainObject) && !Shown(room.mainObject))
        {
            Fail("no car is chosen, and the showroom did not open");
            return true;
        }
        const std::string name = Label(room.nameText);
        const bool backAtFirst = !scene.carNames.empty() && name == scene.carNames.front();
        if (!backAtFirst && scene.cars.size() < kMostCarsRead)
        {
            const std::string status = Label(room.carStatus);
            scene.carNames.push_back(name);
            scene.cars.push_back({status == "Purchased",
                                  Shown(room.selectCarButton) && room.selectCarButton->interactable,
                                  AutoplayPolicy::PriceOnLabel(status)});
            if (Press(room.nextCar, "menuUI.selectCarMenu.nextCar"))
            {
                ++scene.carPosition;
                return true;   // the next car is read in the next frame
            }
        }
        if (backAtFirst)
            scene.carPosition = 0;
        scene.chosenCar = AutoplayPolicy::CarToChoose(scene.cars);
        if (scene.chosenCar < 0)
        {
            int cheapest = -1;
            for (const AutoplayPolicy::CarOffer& offer : scene.cars)
                if (!offer.owned && offer.price >= 0 && (cheapest < 0 || offer.price < cheapest))
                    cheapest = offer.price;
            Fail("no car is chosen, and none of the " + std::to_string(scene.cars.size()) +
                 " cars of the showroom can be bought with the money and level the player has" +
                 (cheapest >= 0 ? " (the cheapest costs $" + std::to_string(cheapest) + ")" : std::string()));
            return true;
        }
        scene.showroom = Showroom::Choosing;
        return true;
    }

    case Showroom::Choosing:
    {
        const size_t chosen = size_t(scene.chosenCar);
        const std::string& name = scene.carNames[chosen];
        if (scene.carPosition != scene.chosenCar)
        {
            const bool forward = scene.carPosition < scene.chosenCar;
            if (!Press(forward ? room.nextCar : room.previousCar,
                       forward ? "menuUI.selectCarMenu.nextCar" : "menuUI.selectCarMenu.previousCar"))
            {
                Fail("the showroom cannot step to " + name);
                return true;
            }
            scene.carPosition += forward ? 1 : -1;
            return true;
        }
        if (Label(room.nameText) != name)
        {
            Fail("the showroom shows " + Label(room.nameText) + " where it showed " + name);
            return true;
        }
        if (!Press(room.selectCarButton, "menuUI.selectCarMenu.selectCarButton"))
        {
            Fail("the showroom's button for " + name + " cannot be pressed");
            return true;
        }
        const AutoplayPolicy::CarOffer& offer = scene.cars[chosen];
        Log(offer.owned ? "autoplay: chose " + name
                        : "autoplay: bought " + name + " for $" + std::to_string(offer.price));
        scene.showroom = Showroom::Leaving;
        return true;
    }

    case Showroom::Leaving:
        scene.showroom = Showroom::Checking;
        Press(room.exitButton, "menuUI.selectCarMenu.exitButton");
        return true;

    case Showroom::Checking:
        if (!Shown(start) || !start->interactable)
        {
            Fail("a car was chosen in the showroom, but the main menu's start cannot be pressed");
            return true;
        }
        scene.showroom = Showroom::Done;
        return false;
    }
    return false;
}

// One case per state of the garage visit, in the order they follow each other (open the shop,
// read every tab's offer, buy the cheapest affordable one, leave): the whole visit reads top to
// bottom here, which splitting it by state would lose.
bool Autoplay::StepGarage()
{
    using Garage = SceneMemory::Garage;
    MenuUI& menu = scene.panels->menuUI;
    UpgradeMenu& shop = menu.upgradeMenu;
    Button* const tabs[] = {shop.engineButton, shop.turboButton, shop.transmissionButton, shop.nitroButton,
                            shop.weightButton};
    constexpr int kKinds = int(std::size(tabs));
    // The open tab is the one that cannot be pressed; a tab pressed in the last frame counts as
    // open even if it still can be, so a shop that marks no tab is read all the same.
    const auto isOpen = [&](int kind)
    {
        return !tabs[kind]->interactable || scene.tabPressed == kind;
    };

    switch (scene.garage)
    {
    case Garage::Done:
        return false;

    case Garage::Closed:
    {
        Button* open = menu.mainMenu.upgradeButton;
        if (!Shown(open) || !open->interactable || !IsLive(shop.buyButton))
        {
            scene.garage = Garage::Done;
            return false;
        }
        if (!Press(open, "menuUI.mainMenu.upgradeButton"))
        {
            scene.garage = Garage::Done;
            return false;
        }
        scene.garage = Garage::Surveying;
        scene.kind = 0;
        scene.tabPressed = -1;
        scene.offers.assign(kKinds, {});
        scene.offerNames.assign(kKinds, "");
        return true;
    }

    case Garage::Surveying:
        if (IsLive(shop.mainObject) && !Shown(shop.mainObject))
        {
            WarnOnce("the upgrade shop did not open");
            scene.garage = Garage::Done;
            return false;
        }
        for (; scene.kind < kKinds; ++scene.kind)
        {
            Button* tab = tabs[scene.kind];
            if (!Shown(tab))
                continue;   // a kind the shop does not show
            if (!isOpen(scene.kind))
            {
                scene.tabPressed = Press(tab, "an upgrade tab") ? scene.kind : -1;
                if (scene.tabPressed >= 0)
                    return true;   // read in the next frame
                continue;
            }
            scene.offers[size_t(scene.kind)] = {Shown(shop.buyButton) && shop.buyButton->interactable,
                                                AutoplayPolicy::PriceOnLabel(Label(shop.priceAndLevelText))};
            scene.offerNames[size_t(scene.kind)] = Label(shop.nameText);
        }
        scene.tabPressed = -1;
        scene.chosen = AutoplayPolicy::CheapestAffordable(scene.offers);
        scene.garage = scene.chosen >= 0 ? Garage::Buying : Garage::Leaving;
        return true;

    case Garage::Buying:
    {
        if (!isOpen(scene.chosen))
        {
            scene.tabPressed = Press(tabs[scene.chosen], "an upgrade tab") ? scene.chosen : -1;
            if (scene.tabPressed >= 0)
                return true;
        }
        const size_t chosen = size_t(scene.chosen);
        if (Press(shop.buyButton, "menuUI.upgradeMenu.buyButton"))
            Log("autoplay: bought " + scene.offerNames[chosen] + " for $" +
                std::to_string(scene.offers[chosen].price));
        scene.garage = Garage::Leaving;
        return true;
    }

    case Garage::Leaving:
        scene.garage = Garage::Done;
        Press(shop.backButton, "menuUI.upgradeMenu.backButton");
        return true;
    }
    return false;
}

void Autoplay::StepMenu(double now)
{
    if (now - scene.enteredAt < kReadSeconds || world.SceneLoadPending())
        return;
    if (StepShowroom() || StepGarage())
        return;
    Button* start = scene.panels->menuUI.mainMenu.startGameButton;
    if (!Shown(start))
        return;
    // Pressed once; pressed again only if the menu is still there two seconds later.
    if (scene.acted && now - scene.lastTryAt < 2.0)
        return;
    if (Press(start, "menuUI.mainMenu.startGameButton"))
    {
        if (scene.acted)
            WarnOnce("start did not open a race; pressing it again");
        scene.acted = true;
        scene.lastTryAt = now;
        Log("autoplay: pressed start for race " + std::to_string(racesStarted + 1));
    }
}

void Autoplay::PlayRace(GameManager& race)
{
    const double now = world.time.unscaledTime;
    if (scene.played != &race)
    {
        // A new race record: what was remembered of another one does not apply.
        const SceneMemory kept = scene;
        scene = SceneMemory{};
        scene.sceneLoad = kept.sceneLoad;
        scene.enteredAt = kept.enteredAt;
        scene.race = kept.race;
        scene.panels = kept.panels;
        scene.consent = kept.consent;
        scene.played = &race;
    }
    if (!IsLive(race.currentUIManager))
    {
        WarnOnce("the race scene has no panels to play with");
        return;
    }
    InGameUI& panels = race.currentUIManager->inGameUI;
    const GameOver& results = panels.gameOver;
    if (race.hasPlayerFinished && (Shown(results.mainObject) || Shown(results.result)))
        StepResults(race, now);
    else if (race.pause)
    {
        // Nobody here pauses; a pause that happened anyway is resumed.
        if (Press(panels.pauseMenu.resumeButton, "inGameUI.pauseMenu.resumeButton"))
            Log("autoplay: resumed the paused race");
    }
    else if (IsLive(race.playerController) && !race.gameStarted)
        StepCountdown(race);
    else if (race.gameStarted && !race.hasPlayerFinished && IsLive(race.playerController))
        StepDriving(race, now);
}

void Autoplay::StepCountdown(GameManager& race)
{
    const GameUI& g = race.currentUIManager->inGameUI.gameUI;
    const bool hold = AutoplayPolicy::HoldGasOnLine(race.playerController->currentTacho, scene.gasHeld,
                                                    g.perfectStartRange, g.tachometerLimits);
    if (hold == scene.gasHeld)
        return;
    if (!hold)
    {
        ReleaseGas(race);
        return;
    }
    if (!Shown(g.gasButton))
    {
        WarnOnce("cannot hold the gas: inGameUI.gameUI.gasButton is not on screen");
        return;
    }
    if (!ui.PointerDown(*g.gasButton))
    {
        // Something else took the press: lift the pointer again.
        ui.PointerUp(*g.gasButton);
        WarnOnce("pressed the gas, but something covered it");
        return;
    }
    scene.gasHeld = true;
    if (world.input)
    {
        // Game code that asks whether the pointer is held sees the finger on the pedal.
        Rect rect;
        if (UIScreenRect(g.gasButton->gameObject(), rect))
            world.input->pointerPosition = rect.Center();
        world.input->pointerHeld = true;
    }
}

void Autoplay::ReleaseGas(GameManager& race)
{
    if (!scene.gasHeld)
        return;
    scene.gasHeld = false;
    // The release goes to the pedal even when it has just been hidden (at "GO!"): the pointer
    // lifts all the same.
    if (IsLive(race.currentUIManager))
        if (Button* gas = race.currentUIManager->inGameUI.gameUI.gasButton; IsLive(gas))
            ui.PointerUp(*gas);
    if (world.input)
        world.input->pointerHeld = false;
}

void Autoplay::StepDriving(GameManager& race, double now)
{
    const GameUI& g = race.currentUIManager->inGameUI.gameUI;
    const CarController& car = *race.playerController;
    if (!scene.launched)
    {
        // The first frame after "GO!": nothing has moved the arrow since the start was judged.
        scene.launched = true;
        ++racesStarted;
        const char* judged = race.playerPerfectStart ? "perfect start"
                             : race.playerGoodStart  ? "good start"
                                                     : "neither a perfect nor a good start";
        Log("autoplay: race " + std::to_string(racesStarted) + " started: tachometer at " +
            Angle(car.currentTacho) + " (perfect-start window " + Window(g.perfectStartRange) + "), " +
            judged);
        ReleaseGas(race);
        // Still the revs on the line, judged for the start: no shift is decided on them.
        scene.staleTacho = car.currentTacho;
        scene.staleSince = now;
    }

    if (AutoplayPolicy::FireNitroNow(car.currentTransmission, scene.nitroFired))
    {
        if (Press(g.useNitroButton, "inGameUI.gameUI.useNitroButton"))
            Log("autoplay: fired nitro in gear " + std::to_string(car.currentTransmission));
        // Once, whether or not the button was there: no retry every frame.
        scene.nitroFired = true;
        return;
    }

    // A shift takes at once; wait for the gear to change (or give up after half a second).
    if (scene.shiftFromGear != 0)
    {
        if (car.currentTransmission == scene.shiftFromGear && now - scene.shiftPressedAt < 0.5)
            return;
        scene.shiftFromGear = 0;
    }
    // Without a fresh reading the new gear would be judged on the revs of the old one, and shifted
    // straight on.
    if (scene.staleTacho)
    {
        if (car.currentTacho == *scene.staleTacho && now - scene.staleSince < 0.5)
            return;
        scene.staleTacho.reset();
    }
    const bool shiftPossible = car.currentTransmission < 6 && car.currentSpeed <= car.carInfo.MaxSpeed - 5.0f;
    if (shiftPossible &&
        AutoplayPolicy::ShiftUpNow(car.currentTacho, g.perfectShiftRange, g.tachometerLimits))
    {
        const int gear = car.currentTransmission;
        const float tacho = car.currentTacho;
        if (Press(g.nextGearButton, "inGameUI.gameUI.nextGearButton"))
        {
            scene.shiftFromGear = gear;
            scene.shiftPressedAt = now;
            scene.staleTacho = tacho;
            scene.staleSince = now;
            Log("autoplay: shifted up from gear " + std::to_string(gear) + " with the tachometer at " +
                Angle(tacho) + " (perfect-shift window " + Window(g.perfectShiftRange) + ")");
        }
    }
}

void Autoplay::StepResults(GameManager& race, double now)
{
    const GameOver& results = race.currentUIManager->inGameUI.gameOver;
    if (!scene.resultsSeen)
    {
        // The screen opened in an earlier frame, whose end stored its rewards.
        scene.resultsSeen = true;
        scene.resultsAt = now;
        ++resultsScreens;
        const std::string n = std::to_string(resultsScreens);
        const char* start = race.playerPerfectStart ? "perfect start"
                            : race.playerGoodStart  ? "good start"
                                                    : "no start bonus";
        Log("autoplay: results screen " + n + ": " + Label(results.result) + ", " + start + ", " +
            std::to_string(race.perfectShifts) + " perfect shifts, nitro " +
            (scene.nitroFired ? "fired" : "not fired"));
        Log("autoplay: results screen " + n + " labels: result: " + Label(results.result) +
            "; firstPlayerStats: " + Label(results.firstPlayerStats) +
            "; secondPlayerStats: " + Label(results.secondPlayerStats) +
            "; raceProfit: " + Label(results.raceProfit) + "; perfectStart: " + Label(results.perfectStart) +
            "; perfectShifts: " + Label(results.perfectShifts) + "; distanceBonus: " +
            Label(results.distanceBonus) + "; generalRaceProfit: " + Label(results.generalRaceProfit) +
            "; newLevelPopup: " + (Shown(results.newLevelPopup) ? Label(results.newLevelPopup) : "(hidden)"));
        if (options.races && resultsScreens >= *options.races)
        {
            done = true;
            Log("autoplay: " + n + " results screens seen; stopping");
            return;
        }
    }
    if (scene.acted || now - scene.resultsAt < kResultsSeconds)
        return;
    const bool restart =
        AutoplayPolicy::ChoiceOnResults(resultsScreens) == AutoplayPolicy::ResultsChoice::Restart;
    Button* button = restart ? results.restart : results.exit;
    if (Press(button, restart ? "inGameUI.gameOver.restart" : "inGameUI.gameOver.exit"))
    {
        scene.acted = true;
        Log(std::string("autoplay: pressed ") + (restart ? "restart" : "exit") + " on results screen " +
            std::to_string(resultsScreens));
    }
}
