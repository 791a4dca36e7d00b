// The garage's sounds and volumes: a click for every button that clicks, the purchase chime for a
// car or a stage bought, the refusal for a purchase out of reach, and the music and effects
// volumes kept in the store and heard through the audio groups.

#include "menu/MenuManager.h"

#include "data/SaveKeys.h"
#include "data/SoundSettings.h"
#include "menu/MenuScene.h"
#include "platform/Audio.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The menu scene with the three sounds on sources of its own and the volume sliders on the
// settings screen; the UI system is installed so the garage can hook every button's click.
struct SoundScene
{
    MenuScene scene;
    AudioSource* click = nullptr;
    AudioSource* purchase = nullptr;
    AudioSource* refused = nullptr;

    SoundScene()
    {
        scene.tw.InstallUI();
        scene.designer.beforeCreate = [this](MenuScene& s)
        {
            const auto source = [&s](const char* name)
            {
                return s.world.CreateObject(name)->AddComponent<AudioSource>();
            };
            click = s.menu->clickSound = source("click");
            purchase = s.menu->purchaseSound = source("purchase");
            refused = s.menu->refusedSound = source("refused");
            for (AudioSource* a : {click, purchase, refused})
                a->clip = &Silence();
        };
    }

    static AudioClip& Silence()
    {
        static AudioClip clip = []
        {
            AudioClip c;
            c.sampleRate = 100;
            c.samples.assign(500, 0);
            return c;
        }();
        return clip;
    }

    // Which of the three are playing, as "click purchase refused" in that order.
    std::string Heard() const
    {
        std::string out;
        for (const auto& [source, name] :
             {std::pair{click, "click"}, std::pair{purchase, "purchase"}, std::pair{refused, "refused"}})
            if (source->playing)
                out += out.empty() ? name : std::string(" ") + name;
        return out;
    }
    void Quiet()
    {
        for (AudioSource* a : {click, purchase, refused})
            a->Stop();
    }

    // A press as the pointer makes it: the down (the buy buttons' refusal listens there), then,
    // on an interactable button, the garage's click hook and the button's own actions.
    void Press(Button* button)
    {
        Quiet();
        ASSERT_TRUE(IsLive(button));
        if (EventTrigger* trigger = button->gameObject().GetComponent<EventTrigger>())
            trigger->onPointerDown.Invoke();
        if (!button->interactable)
            return;
        UISystem* ui = TheUISystem();
        ASSERT_TRUE(ui && ui->onButtonClicked) << "the garage hears every click";
        ui->onButtonClicked(*button);
        button->onClick.Invoke();
    }
};
}   // namespace

TEST(MenuSounds, EachPressIsHeardAsItsOutcome)
{
    // Car B costs 700 at level 2; the engine's first stage 100 at level 1.
    struct Case
    {
        const char* what;
        int money, level;
        const char* screen;
        std::string heard;
    };
    for (const Case& c : {Case{"a plain navigation button", 0, 0, "menu", "click"},
                          Case{"buying a car", 1000, 1, "cars", "click purchase"},
                          Case{"a car out of reach", 600, 1, "cars", "refused"},
                          Case{"buying an upgrade", 1000, 1, "upgrade", "click purchase"},
                          Case{"an upgrade out of reach", 50, 1, "upgrade", "refused"}})
    {
        SoundScene s;
        s.scene.store().SetInt(SaveKeys::kCurrentMoney, c.money);
        s.scene.store().SetInt(SaveKeys::kCurrentLevel, c.level);
        s.scene.store().SetInt(SaveKeys::CarOwnedKey("menuCarA"), 1);
        s.scene.Open();
        MenuUI& ui = s.scene.ui->menuUI;
        const std::string screen = c.screen;
        Button* pressed = ui.mainMenu.settingsButton;
        if (screen == "cars")
        {
            s.scene.menu->OpenMenu("cars");
            MenuScene::Press(ui.selectCarMenu.nextCar);   // car B, for sale
            pressed = ui.selectCarMenu.selectCarButton;
        }
        else if (screen == "upgrade")
        {
            s.scene.menu->OpenMenu("upgrade");
            pressed = ui.upgradeMenu.buyButton;
        }
        const int moneyBefore = s.scene.store().GetInt(SaveKeys::kCurrentMoney);
        s.Press(pressed);
        EXPECT_EQ(s.Heard(), c.heard) << c.what;
        const bool bought = c.heard.find("purchase") != std::string::npos;
        EXPECT_EQ(s.scene.store().GetInt(SaveKeys::kCurrentMoney) != moneyBefore, bought) << c.what;
    }
}

TEST(MenuSounds, ADisabledButtonThatSellsNothingStaysSilent)
{
    SoundScene s;
    s.scene.store().SetInt(SaveKeys::CarOwnedKey("menuCarA"), 1);
    s.scene.store().SetInt(SaveKeys::kCurrentCarIndex, 0);
    s.scene.Open();
    s.scene.menu->OpenMenu("cars");
    Button* action = s.scene.ui->menuUI.selectCarMenu.selectCarButton;
    ASSERT_FALSE(action->interactable) << "the chosen car's Selected";
    s.Press(action);
    EXPECT_EQ(s.Heard(), "") << "nothing is refused: there is nothing to buy";
}

TEST(MenuSounds, APurchaseThatChecksAndFindsTheMoneyShortIsRefusedAloud)
{
    // The button drawn for an affordable car, the money gone by the time of the press.
    SoundScene s;
    s.scene.store().SetInt(SaveKeys::kCurrentMoney, 1000);
    s.scene.store().SetInt(SaveKeys::kCurrentLevel, 1);
    s.scene.Open();
    s.scene.menu->OpenMenu("cars");
    MenuScene::Press(s.scene.ui->menuUI.selectCarMenu.nextCar);
    s.scene.menu->_currentMoney = 100;
    s.Quiet();
    s.scene.menu->BuyCar();
    EXPECT_EQ(s.Heard(), "refused");
}

TEST(MenuSounds, TheClickHookGoesWithTheGarage)
{
    SoundScene s;
    s.scene.Open();
    ASSERT_TRUE(TheUISystem()->onButtonClicked);
    s.scene.world.Destroy(&s.scene.menu->gameObject());
    s.scene.tw.RunFrames(1);
    EXPECT_FALSE(TheUISystem()->onButtonClicked) << "no click reaches a garage that is gone";
}

TEST(MenuVolumes, TheSlidersShowTheStoreAndMovingThemKeepsAndAppliesTheVolume)
{
    SoundScene s;
    s.scene.designer.beforeCreate = [inner = s.scene.designer.beforeCreate](MenuScene& m)
    {
        inner(m);
        SettingsMenu& settings = m.ui->menuUI.settingsMenu;
        GameObject* card = settings.mainObject;
        settings.musicVolumeSlider = m.world.CreateObject("music", card)->AddComponent<Slider>();
        settings.effectsVolumeSlider = m.world.CreateObject("effects", card)->AddComponent<Slider>();
        settings.musicVolumeText = m.world.CreateObject("music %", card)->AddComponent<Text>();
        settings.effectsVolumeText = m.world.CreateObject("effects %", card)->AddComponent<Text>();
    };
    s.scene.store().SetInt(SaveKeys::kMusicVolume, 40);   // effects never set: full
    s.scene.Open();
    SettingsMenu& settings = s.scene.ui->menuUI.settingsMenu;
    EXPECT_FLOAT_EQ(settings.musicVolumeSlider->value, 0.4f);
    EXPECT_FLOAT_EQ(settings.effectsVolumeSlider->value, 1.0f);
    EXPECT_EQ(settings.musicVolumeText->text, "40%");
    EXPECT_EQ(settings.effectsVolumeText->text, "100%");

    AudioDevice& audio = *s.scene.tw.audio;
    settings.musicVolumeSlider->SetValue(0.734f);
    settings.effectsVolumeSlider->SetValue(0.0f);
    EXPECT_EQ(s.scene.store().GetInt(SaveKeys::kMusicVolume), 73);
    EXPECT_EQ(s.scene.store().GetInt(SaveKeys::kEffectsVolume), 0);
    EXPECT_FLOAT_EQ(audio.GroupVolume(SoundSettings::kMusicGroup), 0.73f);
    EXPECT_FLOAT_EQ(audio.GroupVolume(SoundSettings::kEffectsGroup), 0.0f);
    EXPECT_EQ(settings.musicVolumeText->text, "73%");
    EXPECT_EQ(settings.effectsVolumeText->text, "0%");

    // A data reset wipes the progress, not the settings.
    s.scene.menu->ResetAllData();
    EXPECT_EQ(s.scene.store().GetInt(SaveKeys::kMusicVolume), 73);
    EXPECT_EQ(s.scene.store().GetInt(SaveKeys::kEffectsVolume), 0);
}

TEST(MenuVolumes, StoredVolumesAreReadWithinTheirRangeAndAppliedToBothGroups)
{
    struct Case
    {
        bool stored;
        int value;
        float read;
    };
    for (const Case& c : {Case{false, 0, 1.0f}, Case{true, 0, 0.0f}, Case{true, 55, 0.55f},
                          Case{true, 100, 1.0f}, Case{true, 250, 1.0f}, Case{true, -9, 0.0f}})
    {
        Store store;
        if (c.stored)
            store.SetInt(SaveKeys::kEffectsVolume, c.value);
        store.SetInt(SaveKeys::kMusicVolume, 20);
        EXPECT_FLOAT_EQ(SoundSettings::StoredVolume(store, SaveKeys::kEffectsVolume), c.read) << c.value;
        std::unique_ptr<AudioDevice> audio = CreateNullAudioDevice();
        SoundSettings::ApplyStoredVolumes(store, *audio);
        EXPECT_FLOAT_EQ(audio->GroupVolume(SoundSettings::kEffectsGroup), c.read) << c.value;
        EXPECT_FLOAT_EQ(audio->GroupVolume(SoundSettings::kMusicGroup), 0.2f);
    }
    Store store;
    for (const auto& [volume, kept] : {std::pair{0.004f, 0}, std::pair{0.996f, 100}, std::pair{1.5f, 100},
                                       std::pair{-1.0f, 0}, std::pair{std::nanf(""), 100}})
    {
        SoundSettings::StoreVolume(store, SaveKeys::kMusicVolume, volume);
        EXPECT_EQ(store.GetInt(SaveKeys::kMusicVolume), kept) << volume;
    }
}
