#pragma once
// A small garage built in code: a build list with a consent scene, three race scenes and the menu;
// the menu scene holds a panel holder whose six menu panels have every widget assigned, a display
// spot, a camera, and the menu controller with three tiny cars, three levels, upgrade stages, three
// avatars and three graphics-quality buttons.
//
//   MenuScene scene;                      // designer data in scene.designer, store in scene.store()
//   scene.store().SetInt("CurrentMoney", 900);
//   scene.Open();                         // creation steps, then one frame (scene start)
//   scene.Press(scene.ui->menuUI.mainMenu.selectCarButton);
//
// Widgets are reached through the panels: scene.ui->menuUI.selectCarMenu.carStatus and so on.

#include "car/CarController.h"
#include "data/GameAssets.h"
#include "data/GameHelper.h"
#include "menu/MenuManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/MathUtil.h"
#include "platform/Render.h"
#include "platform/Store.h"
#include "platform/UI.h"
#include "support/PanelWidgets.h"
#include "support/TestWorld.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MenuScene
{
public:
    static constexpr int kRaceScenes = 3;
    static constexpr int kMenuIndex = kRaceScenes + 1;

    // The car templates, made once: templates live for the whole run.
    struct Cars
    {
        CarController* a = nullptr;   // "Menu Car A", 255 / 100 / 100 / 3 / 1100
        CarController* b = nullptr;   // "Menu Car B", 300 / 120 / 150 / 4 / 1200
        CarController* c = nullptr;   // "Menu Car C", 350 / 140 / 200 / 5 / 1000
    };
    static const Cars& CarTemplates()
    {
        static const Cars cars = []
        {
            Cars made;
            made.a = MakeTemplate("Menu Car A", "menuCarA", {255, 100, 100, 3, 1100});
            made.b = MakeTemplate("Menu Car B", "menuCarB", {300, 120, 150, 4, 1200});
            made.c = MakeTemplate("Menu Car C", "menuCarC", {350, 140, 200, 5, 1000});
            return made;
        }();
        return cars;
    }
    static Texture* Avatar(int i)
    {
        static Texture pictures[3];
        return &pictures[i];
    }
    static GameHelper::CameraPosition View(glm::vec3 position, float yawDegrees)
    {
        GameHelper::CameraPosition view;
        view.position = position;
        view.rotation = AngleAxis(yawDegrees, kWorldUp);
        return view;
    }

    // What the designer put on the menu controller; tests change it before Create().
    struct Designer
    {
        std::vector<GameHelper::Car> cars;
        std::vector<GameHelper::Car> opponentCars;
        std::vector<GameHelper::LevelParameters> levels;
        std::vector<std::string> levelsNames{"Strip 1", "Strip 2", "Strip 3"};
        GameHelper::AllUpgradeParameters upgrades;
        GameHelper::UpgradesType upgradesType = GameHelper::UpgradesType::AddPercent;
        std::vector<Texture*> avatars{Avatar(0), Avatar(1), Avatar(2)};
        GameHelper::CameraPosition mainView = View({0, 2, -6}, 0);
        GameHelper::CameraPosition carsView = View({3, 2, -4}, 40);
        GameHelper::CameraPosition upgradeView = View({-3, 1, -3}, -60);
        bool randomOpponents = true;
        bool withUIManager = true;
        // Runs on the built scene before the creation steps (remove a widget, add a listener ...).
        std::function<void(MenuScene&)> beforeCreate;
    } designer;

    TestWorld tw;
    World& world = tw.world;
    GameAssets* assets = nullptr;
    MenuManager* menu = nullptr;
    UIManager* ui = nullptr;
    GameObject* spot = nullptr;
    GameObject* camera = nullptr;
    std::vector<std::string> events;   // the menu's hooks, in the order they were raised

    MenuScene()
    {
        SetLogQuiet(true);
        ClearRecentLog();
        const Cars& t = CarTemplates();
        designer.cars = {Car(t.a, 500, 1), Car(t.b, 700, 2), Car(t.c, 2000, 3)};
        designer.opponentCars = {Car(t.b, 0, 1), Car(t.c, 0, 1)};
        designer.levels = {Level(0, 1000), Level(1000, 2500), Level(2500, 5000)};
        designer.upgrades.engineUpgrades = {Stage(100, 1, 10), Stage(200, 1, 10), Stage(300, 2, 10)};
        designer.upgrades.turboUpgrades = {Stage(150, 1, 5)};
        designer.upgrades.transmissionUpgrades = {Stage(150, 1, 5), Stage(250, 3, 5)};
        designer.upgrades.nitroUpgrades = {Stage(120, 1, 20)};
        // weightUpgrades stays empty: the shop shows that none are available.

        tw.renderer->qualityLevels = {QualityLevel{"Low"}, QualityLevel{"Medium"}, QualityLevel{"High"}};
        // A fresh catalogue for every test: the one the menu fills is the one the test reads.
        assets = TheResources().Add(GameAssets::kResourceName, std::make_unique<GameAssets>());

        std::vector<SceneDef> scenes;
        scenes.push_back({"Consent", [] {
                          }});
        for (int i = 1; i <= kRaceScenes; ++i)
            scenes.push_back({"Race " + std::to_string(i), [] {
                              }});
        scenes.push_back({"Menu", [this]
                          {
                              Build();
                          }});
        world.SetBuildList(std::move(scenes));
    }
    ~MenuScene() { SetLogQuiet(false); }

    Store& store() { return tw.store; }

    // The creation steps of every object of the menu scene (the scene is built anew each time).
    void Create()
    {
        world.LoadSceneNow(kMenuIndex);
        ui = menu->currentUIManager;
    }
    // One frame: scene start of the new objects, the first camera step, then the end-of-frame destroys.
    void Start() { tw.RunFrames(1); }
    void Open()
    {
        Create();
        Start();
    }

    // A press as the pointer would make it: only an interactable button on a shown object clicks.
    static bool Press(Button* button)
    {
        if (!IsLive(button) || !button->interactable || !button->gameObject().ActiveInHierarchy())
            return false;
        button->onClick.Invoke();
        return true;
    }

    CarController* Shown() const { return menu->ShownCar(); }
    // Which menu panels are showing, by their main objects.
    std::vector<std::string> VisiblePanels() const
    {
        const MenuUI& m = ui->menuUI;
        std::vector<std::string> out;
        const std::pair<const char*, GameObject*> panels[] = {
            {"main", m.mainMenu.mainObject},       {"cars", m.selectCarMenu.mainObject},
            {"profile", m.profileMenu.mainObject}, {"settings", m.settingsMenu.mainObject},
            {"upgrade", m.upgradeMenu.mainObject}, {"avatars", m.avatarsMenu.mainObject}};
        for (const auto& [name, object] : panels)
            if (IsLive(object) && object->ActiveInHierarchy())
                out.push_back(name);
        return out;
    }
    int LogCount(const std::string& line) const
    {
        int n = 0;
        for (const std::string& l : RecentLogLines())
            n += l == line ? 1 : 0;
        return n;
    }

    static GameHelper::Car Car(CarController* car, int price, int level)
    {
        GameHelper::Car entry;
        entry.carController = car;
        entry.price = price;
        entry.level = level;
        return entry;
    }
    static GameHelper::LevelParameters Level(float from, float to)
    {
        GameHelper::LevelParameters level;
        level.limits = {from, to};
        return level;
    }
    // A stage that raises speed, acceleration and power by `add`, nitro by 0 and mass by 0.
    static GameHelper::UpgradeParameter Stage(int price, int level, int add)
    {
        GameHelper::UpgradeParameter stage;
        stage.price = price;
        stage.level = level;
        stage.addSpeedValue = add;
        stage.addAccelerationValue = add;
        stage.addPowerValue = add;
        stage.addNitroValue = 0;
        stage.addMassValue = 0;
        return stage;
    }

private:
    static CarController* MakeTemplate(const std::string& name, const std::string& carId,
                                       CarHelper::CarInfo info)
    {
        GameObject* root = Templates().CreateTemplate(name);
        CarController* car = root->AddComponent<CarController>();
        car->carId = carId;
        car->carInfo = info;
        GameObject* body = Templates().CreateTemplate("Body", root);
        car->rotationPart = body;
        car->brakeLights = Templates().CreateTemplate("Brake Lights", body);
        car->nitroExhaustEffect = Templates().CreateTemplate("Nitro Flame", body);
        GameObject* labels = Templates().CreateTemplate("Labels", root);
        car->avatarPlaceholder = Templates().CreateTemplate("Avatar", labels)->AddComponent<RawImage>();
        car->nicknamePlaceholder = Templates().CreateTemplate("Nickname", labels)->AddComponent<Text>();
        return car;
    }

    void Build()
    {
        if (designer.withUIManager)
        {
            GameObject* canvas = world.CreateObject("UI Manager");
            ui = canvas->AddComponent<UIManager>();
            PanelWidgets widgets(world, canvas);
            ui->menuUI.Fields(widgets);

            // The profile's avatar button shows the chosen picture.
            ui->menuUI.profileMenu.changeAvatar->gameObject().AddComponent<RawImage>();

            // The avatar picture template sits inside the list's content, hidden until cloned.
            AvatarsMenu& avatars = ui->menuUI.avatarsMenu;
            avatars.avatarPlaceholder->gameObject().SetParent(avatars.content, false);
            avatars.avatarPlaceholder->gameObject().SetActive(false);

            // Three quality options: two colour-tint buttons and one sprite-swap button.
            static Texture highPicture, highPressed;
            GameObject* options = world.CreateObject("quality options", ui->menuUI.settingsMenu.mainObject);
            for (int quality = 0; quality < 3; ++quality)
            {
                GraphicsButtons option;
                GameObject* object = world.CreateObject("quality " + std::to_string(quality), options);
                option.button = object->AddComponent<Button>();
                option.qualityIndex = quality;
                option.button->colors.normalColor = Color{0.1f * float(quality + 1), 0.5f, 0.5f, 1.0f};
                if (quality == 2)
                {
                    option.button->transition = Transition::SpriteSwap;
                    object->AddComponent<Image>()->sprite = &highPicture;
                    option.button->spriteState.pressedSprite = &highPressed;
                }
                ui->menuUI.settingsMenu.graphicsButtons.push_back(option);
            }
        }

        spot = world.CreateObject("Car Spot");
        spot->transform.localPosition = glm::vec3(1.0f, 0.0f, 5.0f);
        spot->transform.localRotation = AngleAxis(150.0f, kWorldUp);
        camera = world.CreateObject("Menu Camera");
        camera->AddComponent<Camera>();

        GameObject* controller = world.CreateObject("Menu Manager");
        menu = controller->AddComponent<MenuManager>();
        menu->cars = designer.cars;
        menu->opponentCars = designer.opponentCars;
        menu->levels = designer.levels;
        menu->levelsNames = designer.levelsNames;
        menu->upgradeParameters = designer.upgrades;
        menu->upgradesType = designer.upgradesType;
        menu->defaultAvatars = designer.avatars;
        menu->carSpawnPoint = spot;
        menu->defaultCamera = camera;
        menu->mainMenuPositions = designer.mainView;
        menu->carSelectionPositions = designer.carsView;
        menu->carUpgradePositions = designer.upgradeView;
        menu->randomOpponents = designer.randomOpponents;
        menu->scoreValues->winRace = 50;
        menu->moneyValues->winRace = 200;
        menu->carPurchaseEvent.AddListener([this] { events.push_back("purchase"); });
        menu->carSelectEvent.AddListener([this] { events.push_back("select"); });
        menu->upgradeInstallEvent.AddListener([this] { events.push_back("upgrade"); });
        menu->startRaceEvent.AddListener([this] { events.push_back("start"); });
        menu->resetAllDataEvent.AddListener([this] { events.push_back("reset"); });

        if (designer.beforeCreate)
            designer.beforeCreate(*this);
    }
};
