#include "app/Scenes.h"

#include "app/GarageDesign.h"
#include "app/Settings.h"
#include "data/GameAssets.h"
#include "effects/PaintColors.h"
#include "effects/UiCarCustomization.h"
#include "menu/MenuManager.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "services/InterstitialAdManager.h"
#include "services/PrivacyStatement.h"
#include "services/UserConsent.h"
#include "ui/DatosMenu.h"
#include "ui/UIManager.h"

#include <functional>
#include <iterator>
#include <string>

namespace
{
// ---------------------------------------------------------------- scenes from files

template<class T>
T* FindAmong(const std::vector<GameObject*>& objects)
{
    for (GameObject* o : objects)
        if (T* found = o->GetComponent<T>())
            return found;
    return nullptr;
}

std::string PathOf(const GameObject& object)
{
    std::string path = object.name;
    for (const GameObject* p = object.Parent(); p; p = p->Parent())
        path = p->name + "/" + path;
    return path;
}

struct NamedAction
{
    std::string name;
    std::function<void()> action;
};

// Gives each named Button below `holder` its action; a missing one is an error of the file.
void BindButtons(const std::string& file, GameObject& holder, const std::vector<NamedAction>& buttons,
                 ContentErrors& errors)
{
    for (const NamedAction& b : buttons)
    {
        GameObject* object = holder.FindDescendant(b.name);
        Button* button = object ? object->GetComponent<Button>() : nullptr;
        if (!button)
        {
            errors.push_back({file, PathOf(holder), b.name, "missing; this Button is needed here"});
            continue;
        }
        button->onClick.AddPersistentListener(b.action);
    }
}

// The screen of the game's own privacy statement, a copy of its template laid over everything the
// scene has made so far, with its close button wired. Null (and an error) without the template.
PrivacyStatement* PlacePrivacyStatement(ContentErrors& errors)
{
    const GameObject* original = TheResources().FindTemplate(kPrivacyStatementTemplate);
    PrivacyStatement* statement =
        original ? TheWorld().Instantiate(*original)->GetComponent<PrivacyStatement>() : nullptr;
    if (!statement)
    {
        errors.push_back({kPrivacyStatementTemplate, "", "PrivacyStatement",
                          "no such template with a PrivacyStatement; the privacy buttons show it"});
        return nullptr;
    }
    if (!statement->closeButton)
    {
        errors.push_back({kPrivacyStatementTemplate, PathOf(statement->gameObject()),
                          "PrivacyStatement.closeButton", "empty; the statement closes with its button"});
        return nullptr;
    }
    statement->closeButton->onClick.AddPersistentListener([statement] { statement->Close(); });
    return statement;
}

// The consent dialog's buttons get their actions, and the two build settings their places: the
// advert unit on the advert manager and the privacy-policy address on the consent screen, whose
// privacy button shows the game's own statement when the build names no address.
bool WireConsent(const std::string& file, const std::vector<GameObject*>& created, ContentErrors& errors)
{
    const size_t before = errors.size();
    UserConsent* consent = FindAmong<UserConsent>(created);
    InterstitialAdManager* ads = FindAmong<InterstitialAdManager>(created);
    if (!consent)
        errors.push_back(
            {file, "", "UserConsent", "missing; the consent scene needs an object with a UserConsent"});
    if (!ads)
        errors.push_back(
            {file, "", "InterstitialAdManager",
             "missing; the consent scene carries the advert manager that lives on through the game"});
    if (!consent || !ads)
        return false;
    if (!consent->privacyPolicyCanvas)
    {
        errors.push_back({file, PathOf(consent->gameObject()), "UserConsent.privacyPolicyCanvas",
                          "empty; the consent dialog holds the answer buttons"});
        return false;
    }

    ads->intersticialID = BuildSettings().adUnitId;
    consent->privacyPolicyLink = BuildSettings().privacyPolicyUrl;
    consent->privacyStatement = PlacePrivacyStatement(errors);

    BindButtons(file, *consent->privacyPolicyCanvas,
                {
                    {"Personalized Button",
                     [consent]
                     {
                         consent->buttonPersonalizedAds();
                     }},
                    {"Non Personalized Button",
                     [consent]
                     {
                         consent->buttonNonPersonalizedAds();
                     }},
                    {"Privacy Policy Button",
                     [consent]
                     {
                         consent->urlManager(consent->privacyPolicyLink);
                     }},
                },
                errors);
    return errors.size() == before;
}

// The name of the paint button of a colour: "Red Paint", "Yellow Paint" ...
std::string PaintButtonName(const PaintColorEntry& paint)
{
    return std::string(paint.name) + " Paint";
}

// The showroom's nine paint buttons, in the panels' copy, to the colours of the painter beside them.
void WirePaintButtons(GameObject& panels, ContentErrors& errors)
{
    UiCarCustomization* painter = panels.GetComponentInChildren<UiCarCustomization>();
    if (!painter)
        errors.push_back(
            {UIManager::kTemplateName, "", "UiCarCustomization",
             "missing; the showroom's paint buttons sit on an object with a UiCarCustomization"});
    else
    {
        using Paint = void (UiCarCustomization::*)();
        // In the order of kPaintColors.
        const Paint operations[] = {
            &UiCarCustomization::setColorRed,     &UiCarCustomization::setColorGreen,
            &UiCarCustomization::setColorWhite,   &UiCarCustomization::setColorBlack,
            &UiCarCustomization::setColorGray,    &UiCarCustomization::setColorYellow,
            &UiCarCustomization::setColorBlue,    &UiCarCustomization::setColorCyan,
            &UiCarCustomization::setColorMagenta,
        };
        static_assert(std::size(operations) == kPaintColors.size());
        std::vector<NamedAction> buttons;
        for (size_t i = 0; i < kPaintColors.size(); ++i)
        {
            const Paint operation = operations[i];
            buttons.push_back({PaintButtonName(kPaintColors[i]), [painter, operation]
                               {
                                   (painter->*operation)();
                               }});
        }
        BindButtons(UIManager::kTemplateName, painter->gameObject(), buttons, errors);
    }

}

// The header's buttons, and the privacy-policy address it opens (or the game's own statement,
// laid over the garage's panels, when there is none).
void WireHeader(const std::string& file, DatosMenu& header, ContentErrors& errors)
{
    header.privacyPolicyLink = BuildSettings().privacyPolicyUrl;
    header.privacyStatement = PlacePrivacyStatement(errors);
    BindButtons(file, header.gameObject(),
                {
                    {"Kmh Button",
                     [&header]
                     {
                         header.setKmh();
                     }},
                    {"Mph Button",
                     [&header]
                     {
                         header.setMph();
                     }},
                    {"Privacy Policy Button",
                     [&header]
                     {
                         header.urlManager(header.privacyPolicyLink);
                     }},
                    {"Advert Settings Button",
                     [&header]
                     {
                         header.buttonOpenAdsSettings();
                     }},
                    {"Quit Button",
                     [&header]
                     {
                         header.exitGameButton();
                     }},
                },
                errors);
}

// The garage: its designer lists from the catalogue and the garage design, its panels (a copy of
// the "UI Manager" template, made here so that the showroom's paint buttons can be wired), the
// header's buttons and the build settings it shows or opens.
bool WireMenu(const std::string& file, const std::vector<GameObject*>& created, ContentErrors& errors)
{
    const size_t before = errors.size();
    MenuManager* menu = FindAmong<MenuManager>(created);
    DatosMenu* header = FindAmong<DatosMenu>(created);
    const GameAssets* catalogue = FindGameAssets();
    const GarageDesign* design = FindGarageDesign();
    const GameObject* panelsTemplate = TheResources().FindTemplate(UIManager::kTemplateName);
    if (!menu)
        errors.push_back(
            {file, "", "MenuManager", "missing; the garage scene needs an object with a MenuManager"});
    if (!header)
        errors.push_back({file, "", "DatosMenu", "missing; the garage's header bar carries a DatosMenu"});
    if (!catalogue)
        errors.push_back({file, "", "GameAssets", "no catalogue is loaded; the garage shows its cars"});
    if (!design)
        errors.push_back({file, "", "GarageDesign",
                          std::string("no garage design is loaded from ") + GarageDesignLoader::kFile});
    if (!panelsTemplate)
        errors.push_back(
            {file, "", UIManager::kTemplateName, "no such template; the garage shows its panels"});
    if (errors.size() != before)
        return false;

    FillMenuManager(*menu, *catalogue, *design);

    WirePaintButtons(*TheWorld().Instantiate(*panelsTemplate), errors);
    WireHeader(file, *header, errors);
    return errors.size() == before;
}

SceneDef FileScene(size_t index)
{
    return {kSceneFiles[index].name, [index]
            {
                ContentErrors errors;
                if (BuildSceneFile(index, errors))
                    return;
                // The files were checked at start-up, so this one changed or broke since; the game
                // cannot go on without its scene.
                LogContentErrors(errors);
                LogError(std::string("the scene \"") + kSceneFiles[index].name +
                         "\" cannot be built; the game stops");
                TheWorld().Quit();
            }};
}

}   // namespace

bool BuildSceneFile(size_t index, ContentErrors& errors)
{
    World& world = TheWorld();
    const std::string file = kSceneFiles[index].file;
    const size_t firstNew = world.Objects().size();
    if (!LoadSceneFile(file, world, errors))
        return false;
    const std::vector<GameObject*> created(world.Objects().begin() + std::ptrdiff_t(firstNew),
                                           world.Objects().end());
    if (index == 0)
        return WireConsent(file, created, errors);
    if (kSceneFiles[index].name == std::string(kMenuSceneName))
        return WireMenu(file, created, errors);
    return true;
}

bool CheckSceneFiles(ContentErrors& errors)
{
    World* previous = HasWorld() ? &TheWorld() : nullptr;
    const size_t before = errors.size();
    {
        World scratch;   // the current world while it lives
        std::vector<SceneDef> scenes;
        for (size_t i = 0; i < std::size(kSceneFiles); ++i)
            scenes.push_back({kSceneFiles[i].name, [&scratch, &errors, i]
                              {
                                  BuildSceneFile(i, errors);
                                  // Gone before their creation steps run: a check must not start
                                  // the game's components (the advert manager would claim its
                                  // single instance).
                                  scratch.Clear();
                              }});
        scratch.SetBuildList(std::move(scenes));
        for (size_t i = 0; i < std::size(kSceneFiles); ++i)
            scratch.LoadSceneNow(int(i));
    }
    SetCurrentWorld(previous);
    return errors.size() == before;
}

std::vector<SceneDef> BuildList()
{
    std::vector<SceneDef> scenes;
    for (size_t i = 0; i < std::size(kSceneFiles); ++i)
        scenes.push_back(FileScene(i));
    return scenes;
}
