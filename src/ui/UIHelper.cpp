// The widget helpers: showing with parents, hiding, texts, interactable flags and a button's
// normal look, and the upgrade shop's preview of what the next stage changes in each statistic,
// as a signed value coloured by whether the change is good for the car.

#include "ui/UIHelper.h"

#include "data/Saturating.h"
#include "platform/Object.h"
#include "platform/UI.h"
#include "ui/UIManager.h"

#include <string>
#include <utility>

void UIHelper::EnableAllParents(GameObject& childObject)
{
    for (GameObject* object = &childObject; object != nullptr; object = object->Parent())
        object->SetActive(true);
}

void UIHelper::Hide(Component* widget)
{
    if (IsLive(widget))
        widget->gameObject().SetActive(false);
}

void UIHelper::Hide(GameObject* object)
{
    if (IsLive(object))
        object->SetActive(false);
}

void UIHelper::ShowShiftLight(RawImage& lamp, bool lit, bool atTop)
{
    const Color dark{0.16f, 0.18f, 0.20f, 1.0f};
    const Color inWindow{0.35f, 1.0f, 0.45f, 1.0f};
    const Color top{1.0f, 0.22f, 0.12f, 1.0f};
    lamp.color = !lit ? dark : atTop ? top : inWindow;
}

void UIHelper::SetText(Text* label, const std::string& text)
{
    if (IsLive(label))
        label->text = text;
}

void UIHelper::SetInteractable(Button* button, bool interactable)
{
    if (IsLive(button))
        button->interactable = interactable;
}

void UIHelper::AddClick(Button* button, std::function<void()> action)
{
    if (IsLive(button))
        button->onClick.AddListener(std::move(action));
}

void UIHelper::ChangeButtonColor(Button& button, const Color& color, Texture* sprite)
{
    switch (button.transition)
    {
    case Transition::ColorTint:
        button.colors.normalColor = color;
        break;
    case Transition::SpriteSwap:
        if (sprite != nullptr)
            if (Image* image = button.image(); IsLive(image))
                image->sprite = sprite;
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- the upgrade shop's previews

namespace
{
constexpr Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// The change a stage value makes, as previewed: a percentage is taken of the current value in
// single precision and truncated (a change beyond int's range shows its limit). It may differ by
// one from what AddPercent then installs.
int PreviewValue(int upgradeValue, float currentValue, GameHelper::UpgradesType upgradesType)
{
    if (upgradesType == GameHelper::UpgradesType::AddValue)
        return upgradeValue;
    return TruncateToInt(static_cast<float>(upgradeValue) / 100.0f * currentValue);
}

// Runs action on each preview label that is present, in statistic order.
void ForEachPreviewLabel(UIManager& currentUIManager, void (*action)(Text&))
{
    UpgradeMenu& shop = currentUIManager.menuUI.upgradeMenu;
    for (Text* label : {shop.maxSpeedAdditionalText, shop.accelerationAdditionalText,
                        shop.powerAdditionalText, shop.nitroTimeAdditionalText, shop.massAdditionalText})
        if (IsLive(label))
            action(*label);
}
}   // namespace

void UIHelper::SetUpgradeValues(UIManager& currentUIManager,
                                const GameHelper::UpgradeParameter& upgradeParameter,
                                const CarInfo& currentParameters,
                                GameHelper::UpgradesType upgradesType)
{
    UpgradeMenu& shop = currentUIManager.menuUI.upgradeMenu;
    struct Row
    {
        Text* label;
        int addValue;
        int current;
        bool inverseColor;   // a lighter car is better: a mass that drops is good news
    };
    const Row rows[] = {
        {shop.maxSpeedAdditionalText, upgradeParameter.addSpeedValue, currentParameters.MaxSpeed, false},
        {shop.accelerationAdditionalText, upgradeParameter.addAccelerationValue,
         currentParameters.Acceleration, false},
        {shop.powerAdditionalText, upgradeParameter.addPowerValue, currentParameters.Power, false},
        {shop.nitroTimeAdditionalText, upgradeParameter.addNitroValue, currentParameters.nitroTime, false},
        {shop.massAdditionalText, upgradeParameter.addMassValue, currentParameters.Mass, true},
    };
    for (const Row& row : rows)
        if (IsLive(row.label))
            SetValue(*row.label, PreviewValue(row.addValue, static_cast<float>(row.current), upgradesType),
                     row.inverseColor);
    EnableAllAdditionalTexts(currentUIManager);
}

void UIHelper::SetValue(Text& text, int value, bool inverseColor)
{
    // The label's own colour, not mark-up: the whole value is one colour.
    if (value >= 1)
    {
        text.color = inverseColor ? kRed : kGreen;
        text.text = "+" + std::to_string(value);
    }
    else if (value == 0)
    {
        text.color = kWhite;
        text.text = "0";
    }
    else
    {
        text.color = inverseColor ? kGreen : kRed;
        text.text = std::to_string(value);
    }
}

void UIHelper::SetValue(Text& text, int upgradeValue, float currentValue, bool inverseColor,
                        GameHelper::UpgradesType upgradesType)
{
    SetValue(text, PreviewValue(upgradeValue, currentValue, upgradesType), inverseColor);
}

void UIHelper::EnableAllAdditionalTexts(UIManager& currentUIManager)
{
    ForEachPreviewLabel(currentUIManager, [](Text& label) { EnableAllParents(label.gameObject()); });
}

void UIHelper::DisableAllAdditionalTexts(UIManager& currentUIManager)
{
    // Only the labels themselves: their parents hold the rest of the shop.
    ForEachPreviewLabel(currentUIManager, [](Text& label) { label.gameObject().SetActive(false); });
}
