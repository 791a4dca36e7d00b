#include "app/Scenes.h"

#include "app/Settings.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/UI.h"
#include "services/InterstitialAdManager.h"
#include "services/UserConsent.h"

#include <functional>
#include <iterator>
#include <string>

void PlaceholderPanel::Fields(FieldVisitor& v)
{
    v.Field("title", title);
    v.Field("button", button);
    v.Field("raceButton", raceButton);
}

void PlaceholderScreen::Fields(FieldVisitor& v)
{
    v.Field("placeholderUI", placeholderUI);
}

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

// The consent dialog's buttons get their actions, and the two build settings their places: the
// advert unit on the advert manager and the privacy-policy address on the consent screen.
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

    const struct
    {
        const char* name;
        std::function<void()> action;
    } buttons[] = {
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
    };
    GameObject& dialog = *consent->privacyPolicyCanvas;
    for (const auto& b : buttons)
    {
        GameObject* object = dialog.FindDescendant(b.name);
        Button* button = object ? object->GetComponent<Button>() : nullptr;
        if (!button)
        {
            errors.push_back({file, PathOf(dialog), b.name, "missing; the consent dialog needs this Button"});
            continue;
        }
        button->onClick.AddPersistentListener(b.action);
    }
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

// ---------------------------------------------------------------- the temporary menu

RectTransform* AddRect(GameObject& object, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 position,
                       glm::vec2 size)
{
    auto* rect = object.AddComponent<RectTransform>();
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return rect;
}

Text* AddLabel(GameObject& object, const std::string& text, int fontSize)
{
    auto* label = object.AddComponent<Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->alignment = Text::Align::MiddleCenter;
    label->raycastTarget = false;
    return label;
}

Button* AddButton(GameObject& canvas, const std::string& name, const std::string& caption, glm::vec2 position,
                  Color color, std::function<void()> onClick)
{
    World& world = TheWorld();
    GameObject* buttonObject = world.CreateObject(name, &canvas);
    AddRect(*buttonObject, {0.5f, 0.5f}, {0.5f, 0.5f}, position, {320, 80});
    auto* image = buttonObject->AddComponent<Image>();
    image->color = color;
    auto* button = buttonObject->AddComponent<Button>();
    button->targetGraphic = image;
    button->onClick.AddPersistentListener(std::move(onClick));
    GameObject* labelObject = world.CreateObject("Label", buttonObject);
    AddLabel(*labelObject, caption, 32);
    return button;
}

// Stands in for the garage until it arrives: a race button (a random race scene, as the garage's
// start button will load) and a quit button.
void BuildMenu()
{
    World& world = TheWorld();
    GameObject* canvas = world.CreateObject("Canvas");
    AddRect(*canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});

    GameObject* titleObject = world.CreateObject("Title", canvas);
    AddRect(*titleObject, {0.5f, 0.2f}, {0.5f, 0.2f}, {0, 0}, {800, 80});
    Text* titleText = AddLabel(*titleObject, kMenuSceneName, 48);

    Button* race = AddButton(*canvas, "Race Button", "Race", {0, -20}, {0.16f, 0.68f, 0.30f, 1.0f},
                             []
                             {
                                 Random& random = TheWorld().random ? *TheWorld().random : GlobalRandom();
                                 const int index = random.Range(1, int(std::size(kSceneFiles)));
                                 Log("placeholder menu: racing in scene " + std::to_string(index));
                                 TheWorld().LoadScene(index);
                             });
    Button* quit = AddButton(*canvas, "Button", "Quit", {0, 90}, {0.2f, 0.45f, 0.8f, 1.0f},
                             []
                             {
                                 Log("placeholder menu: quit");
                                 TheWorld().Quit();
                             });

    GameObject* holder = world.CreateObject("Placeholder");
    auto* screen = holder->AddComponent<PlaceholderScreen>();
    screen->placeholderUI.title = titleText;
    screen->placeholderUI.button = quit;
    screen->placeholderUI.raceButton = race;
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
    scenes.push_back({kMenuSceneName, BuildMenu});
    return scenes;
}
