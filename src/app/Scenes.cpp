#include "app/Scenes.h"

#include "platform/Log.h"
#include "platform/UI.h"

#include <functional>
#include <string>

void PlaceholderPanel::Fields(FieldVisitor& v)
{
    v.Field("title", title);
    v.Field("button", button);
}

void PlaceholderScreen::Fields(FieldVisitor& v)
{
    v.Field("placeholderUI", placeholderUI);
}

namespace
{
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

// A full-screen canvas with a title at the top and one button in the middle.
void BuildPlaceholder(const std::string& title, const std::string& buttonText, std::function<void()> onClick)
{
    World& world = TheWorld();
    GameObject* canvas = world.CreateObject("Canvas");
    AddRect(*canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});

    GameObject* titleObject = world.CreateObject("Title", canvas);
    AddRect(*titleObject, {0.5f, 0.2f}, {0.5f, 0.2f}, {0, 0}, {800, 80});
    Text* titleText = AddLabel(*titleObject, title, 48);

    GameObject* buttonObject = world.CreateObject("Button", canvas);
    AddRect(*buttonObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {320, 80});
    auto* image = buttonObject->AddComponent<Image>();
    image->color = {0.2f, 0.45f, 0.8f, 1.0f};
    auto* button = buttonObject->AddComponent<Button>();
    button->targetGraphic = image;
    button->onClick.AddPersistentListener(std::move(onClick));
    GameObject* labelObject = world.CreateObject("Label", buttonObject);
    AddLabel(*labelObject, buttonText, 32);

    GameObject* holder = world.CreateObject("Placeholder");
    auto* screen = holder->AddComponent<PlaceholderScreen>();
    screen->placeholderUI.title = titleText;
    screen->placeholderUI.button = button;
}

void BuildConsent()
{
    BuildPlaceholder("Consent", "Continue",
                     []
                     {
                         Log("placeholder consent: continuing to the menu");
                         TheWorld().LoadScene("Menu");
                     });
}

void BuildMenu()
{
    BuildPlaceholder("Menu", "Quit",
                     []
                     {
                         Log("placeholder menu: quit");
                         TheWorld().Quit();
                     });
}
}   // namespace

std::vector<SceneDef> BuildList()
{
    return {
        {"Consent", BuildConsent},
        {"Menu", BuildMenu},
    };
}
