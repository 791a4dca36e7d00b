// The packaged content: everything under assets/ loads without errors, the catalogue has the shape
// and balance the game is designed around, every car template carries the parts the car needs,
// the "UI Manager" template lays out every race and garage widget, every scene file builds, and
// each garage screen keeps its buttons apart and reachable, its labels readable and the car in view.
#include "app/GameContent.h"
#include "app/QualityLevels.h"
#include "app/Scenes.h"
#include "app/Settings.h"
#include "car/CarController.h"
#include "data/GameAssets.h"
#include "data/SpawnPoint.h"
#include "data/SpeedUnits.h"
#include "data/TimeSlip.h"
#include "menu/MenuManager.h"
#include "platform/Audio.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "race/GameManager.h"
#include "services/InterstitialAdManager.h"
#include "services/UserConsent.h"
#include "support/PackagedContent.h"
#include "support/TestWorld.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{
class Content : public PackagedContent
{
};

std::vector<const CarController*> AllCars(const GameAssets& catalogue)
{
    std::vector<const CarController*> cars;
    for (const auto* list : {&catalogue.carsList, &catalogue.opponentCarsList})
        for (const GameHelper::Car& car : *list)
            cars.push_back(car.carController);
    return cars;
}

TEST_F(Content, EveryTemplateFileIsRegisteredUnderItsRootsName)
{
    const std::vector<std::string> files = TemplateFiles();
    EXPECT_GE(files.size(), 12u + 4u + 1u);   // cars, road pieces and the flag, the UI Manager
    EXPECT_TRUE(std::is_sorted(files.begin(), files.end()));
    for (const std::string& file : files)
    {
        nlohmann::json doc;
        ContentErrors errors;
        ASSERT_TRUE(ReadContentFile(file, doc, errors)) << FormatContentErrors(errors);
        const GameObject* registered = TheResources().FindTemplate(doc["name"].get<std::string>());
        ASSERT_NE(registered, nullptr) << file;
        EXPECT_TRUE(registered->IsTemplate()) << file;
    }
    for (const char* name :
         {UIManager::kTemplateName, "Road Straight", "Road Lamps", "Road Grandstand", "Finish Flag"})
        EXPECT_NE(TheResources().FindTemplate(name), nullptr) << name;
}

TEST_F(Content, CatalogueHasTheDesignedShape)
{
    const auto& cars = catalogue->carsList;
    ASSERT_GE(cars.size(), 5u);
    EXPECT_EQ(cars[0].level, 1);
    EXPECT_LE(cars[0].price, 100) << "the first car is free or cheap";
    std::set<std::string> ids;
    for (size_t i = 0; i < cars.size(); ++i)
    {
        ids.insert(cars[i].carController->carId);
        if (i == 0)
            continue;
        EXPECT_GT(cars[i].price, cars[i - 1].price) << "carsList[" << i << "]";
        EXPECT_GT(cars[i].level, cars[i - 1].level) << "carsList[" << i << "]";
        EXPECT_GT(cars[i].carController->carInfo.MaxSpeed, cars[i - 1].carController->carInfo.MaxSpeed);
    }
    EXPECT_EQ(ids.size(), cars.size());

    // The ladder gets harder rung by rung, and each opponent has a face of its own.
    const auto& rivals = catalogue->opponentCarsList;
    ASSERT_GE(rivals.size(), 6u);
    std::set<const Texture*> faces;
    for (size_t i = 0; i < rivals.size(); ++i)
    {
        ASSERT_NE(rivals[i].avatar, nullptr) << "opponentCarsList[" << i << "]";
        faces.insert(rivals[i].avatar);
        if (i == 0)
            continue;
        const CarHelper::CarInfo& a = rivals[i - 1].carController->carInfo;
        const CarHelper::CarInfo& b = rivals[i].carController->carInfo;
        EXPECT_GT(b.MaxSpeed, a.MaxSpeed) << "opponentCarsList[" << i << "]";
        EXPECT_GT(b.Acceleration, a.Acceleration) << "opponentCarsList[" << i << "]";
    }
    EXPECT_EQ(faces.size(), rivals.size());

    EXPECT_EQ(catalogue->avatarsList.size(), 8u);
    EXPECT_EQ(std::set<const Texture*>(catalogue->avatarsList.begin(), catalogue->avatarsList.end()).size(),
              8u);
    EXPECT_GE(catalogue->levels.size(), 10u);
    EXPECT_FALSE(catalogue->randomOpponents);
}

// What a new player earns by racing well, against what the garage asks: the first upgrade stage
// (300 to 600) within three such races, the second car within about ten.
TEST_F(Content, RewardsLetAGoodPlayerUpgradeWithinThreeRacesAndBuyTheSecondCarWithinTen)
{
    // A good race: a win from a perfect start with three perfect shifts and a lead of ten units.
    const auto pays = [](const GameHelper::ScoreAndMoneyValues& v)
    {
        return v.winRace + v.perfectStart + 3 * v.perfectShift + 10 * v.distanceBonus;
    };
    const int money = pays(*catalogue->moneyValues);
    const int score = pays(*catalogue->scoreValues);

    EXPECT_GE(3 * money, 450) << "three good races buy a first upgrade stage";
    EXPECT_LE(3 * money, 1200) << "but not the whole shop";
    const GameHelper::Car& second = catalogue->carsList[1];
    EXPECT_GE(10 * money, second.price) << "ten good races buy the second car";
    EXPECT_LT(7 * money, second.price) << "and seven do not";

    // The level the player reaches in those ten races allows the second car.
    const int tenRacesScore = 10 * score;
    int level = 0;
    while (level + 1 < int(catalogue->levels.size()) &&
           catalogue->levels[size_t(level)].limits.y <= tenRacesScore)
        ++level;
    EXPECT_GE(level + 1, second.level);

    // A lost race still pays something, and less than a won one.
    EXPECT_GT(catalogue->moneyValues->loseRace, 0);
    EXPECT_LT(catalogue->moneyValues->loseRace, catalogue->moneyValues->winRace);
    EXPECT_LT(catalogue->moneyValues->goodStart, catalogue->moneyValues->perfectStart);
}

TEST_F(Content, EveryCarTemplateCarriesThePartsTheCarNeeds)
{
    for (const CarController* car : AllCars(*catalogue))
    {
        ASSERT_NE(car, nullptr);
        const std::string name = car->gameObject().name;
        SCOPED_TRACE(name);
        ASSERT_NE(car->rotationPart, nullptr);
        EXPECT_EQ(car->rotationPart->Parent(), &car->gameObject());
        ASSERT_EQ(car->wheels.size(), 4u);
        EXPECT_EQ(std::set<GameObject*>(car->wheels.begin(), car->wheels.end()).size(), 4u);
        for (GameObject* wheel : car->wheels)
        {
            ASSERT_NE(wheel, nullptr);
            // Wheels turn on their own, not with the leaning body.
            EXPECT_EQ(wheel->Parent(), &car->gameObject()) << wheel->name;
        }
        ASSERT_NE(car->brakeLights, nullptr);
        ASSERT_NE(car->nitroExhaustEffect, nullptr);
        EXPECT_FALSE(car->brakeLights->ActiveSelf()) << "brake lights start off";
        EXPECT_FALSE(car->nitroExhaustEffect->ActiveSelf()) << "the exhaust flame starts off";

        const std::pair<const AudioSource*, const AudioClip*> sounds[] = {
            {car->engineAudioSource, car->engineAudioClip},
            {car->switchGearAudioSource, car->switchGearAudioClip},
            {car->nitroAudioSource, car->nitroAudioClip},
        };
        std::set<const AudioSource*> sources;
        for (const auto& [source, clip] : sounds)
        {
            ASSERT_NE(source, nullptr);
            ASSERT_NE(clip, nullptr);
            EXPECT_FALSE(clip->samples.empty());
            EXPECT_EQ(source->clip, clip);
            sources.insert(source);
        }
        EXPECT_EQ(sources.size(), 3u);
        EXPECT_TRUE(car->engineAudioSource->loop);
        EXPECT_GT(car->engineAudioSource->volume, 0.0f)
            << "the engine's default volume is read from its source";

        EXPECT_NE(car->avatarPlaceholder, nullptr);
        EXPECT_NE(car->nicknamePlaceholder, nullptr);
        EXPECT_NE(car->carImage, nullptr);
        EXPECT_FALSE(car->carId.empty());
        EXPECT_GE(car->rotationOffset, 0.0f);
        EXPECT_LE(car->rotationOffset, 180.0f);

        std::vector<MeshRenderer*> renderers;
        car->gameObject().GetComponentsInChildren(renderers);
        EXPECT_GE(renderers.size(), 6u);
        for (const MeshRenderer* r : renderers)
        {
            EXPECT_NE(r->mesh, nullptr) << r->gameObject().name;
            EXPECT_NE(r->material, nullptr) << r->gameObject().name;
            if (r->mesh)
            {
                EXPECT_FALSE(r->mesh->vertices.empty()) << r->gameObject().name;
            }
        }
    }
}

// Lists every reference field of a record that is empty, by its path.
class EmptyReferences : public FieldVisitor
{
public:
    std::vector<std::string> empty;
    using FieldVisitor::Field;
    void Field(const char* name, GameObject*& value) override { Note(name, value != nullptr); }
    void ComponentField(const char* name, Component*& value, bool (*)(const Component*)) override
    {
        Note(name, value != nullptr);
    }
    bool BeginRecord(const char* name) override
    {
        path.push_back(name);
        return true;
    }
    void EndRecord() override { path.pop_back(); }

private:
    void Note(const char* name, bool set)
    {
        if (set)
            return;
        std::string full;
        for (const std::string& p : path)
            full += p + ".";
        empty.push_back(full + name);
    }
    std::vector<std::string> path;
};

Rect ScreenRect(const Component& widget)
{
    Rect r;
    EXPECT_TRUE(UIScreenRect(widget.gameObject(), r)) << widget.gameObject().name;
    return r;
}

bool Overlap(const Rect& a, const Rect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_F(Content, UIManagerTemplateAssignsEveryRaceWidgetAtThePackagedRanges)
{
    GameObject* templateRoot = TheResources().FindTemplate(UIManager::kTemplateName);
    ASSERT_NE(templateRoot, nullptr);
    UIManager* templateManager = templateRoot->GetComponent<UIManager>();
    ASSERT_NE(templateManager, nullptr);

    EmptyReferences finder;
    templateManager->inGameUI.Fields(finder);
    EXPECT_TRUE(finder.empty.empty()) << "empty: " << ::testing::PrintToString(finder.empty);

    const GameUI& g = templateManager->inGameUI.gameUI;
    // The arrow stands at +100 at rest and at -100 at the gear's transfer speed: the launch is
    // judged at 25 to 75 % of first gear's revs, a perfect shift needs 60 to 98 % of the gear's
    // (not the limiter).
    EXPECT_EQ(g.perfectStartRange, glm::vec2(-50, 50));
    EXPECT_EQ(g.perfectShiftRange, glm::vec2(-20, -96));
    EXPECT_EQ(g.tachometerLimits, glm::vec2(-100, 100));
    EXPECT_EQ(g.speedometerLimits, glm::vec2(-100, 100));
    EXPECT_EQ(g.nitrometerLimits, glm::vec2(-100, 100));
    EXPECT_EQ(g.maxSpeed, 280.0f);
    EXPECT_EQ(g.minSpeed, 20.0f);
}

TEST_F(Content, UIManagerLayoutPutsTheControlsWherePlayersReachThem)
{
    TestWorld tw;
    GameObject* root = Instantiate(*TheResources().FindTemplate(UIManager::kTemplateName));
    UIManager& ui = *root->GetComponent<UIManager>();
    ui.HideAllInGameUI();
    GameUI& g = ui.inGameUI.gameUI;
    g.ActivateAll();

    const Rect canvas = CanvasRect();
    const Rect gas = ScreenRect(*g.gasButton), up = ScreenRect(*g.nextGearButton),
               down = ScreenRect(*g.previousGearButton), nitro = ScreenRect(*g.useNitroButton),
               pause = ScreenRect(*g.pauseButton),
               tacho = ScreenRect(*g.tachometerArrow->gameObject().Parent()->GetComponent<RawImage>()),
               road = ScreenRect(*g.roadPlaceholder);
    EXPECT_GT(gas.Center().x, canvas.width * 0.75f);
    EXPECT_GT(gas.Center().y, canvas.height * 0.7f);
    EXPECT_LT(nitro.Center().x, canvas.width * 0.25f);
    EXPECT_GT(nitro.Center().y, canvas.height * 0.7f);
    EXPECT_GT(pause.Center().x, canvas.width * 0.85f);
    EXPECT_LT(pause.Center().y, canvas.height * 0.2f);
    EXPECT_NEAR(tacho.Center().x, canvas.width * 0.5f, 1.0f);
    EXPECT_GT(tacho.Center().y, canvas.height * 0.6f);
    EXPECT_LT(road.Center().y, canvas.height * 0.15f);
    // The gears sit above the gas, up above down.
    EXPECT_LE(down.y + down.height, gas.y);
    EXPECT_LE(up.y + up.height, down.y);
    EXPECT_NEAR(up.Center().x, gas.Center().x, 1.0f);

    const std::vector<Rect> controls = {gas, up, down, nitro, pause, tacho};
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const Rect& r = controls[i];
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= canvas.width && r.y + r.height <= canvas.height)
            << "control " << i << " leaves the screen";
        for (size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(Overlap(r, controls[j])) << "controls " << i << " and " << j << " overlap";
    }

    // Every button of each panel takes the pointer when its panel is the one shown.
    UISystem& pointer = *TheUISystem();
    for (Button* b : {g.gasButton, g.nextGearButton, g.previousGearButton, g.useNitroButton, g.pauseButton})
        EXPECT_TRUE(pointer.Click(*b)) << b->gameObject().name;
    const auto only = [&](auto& panel)
    {
        ui.HideAllInGameUI();
        panel.ActivateAll();
    };
    only(ui.inGameUI.gameOver);
    EXPECT_TRUE(pointer.Click(*ui.inGameUI.gameOver.exit));
    EXPECT_TRUE(pointer.Click(*ui.inGameUI.gameOver.restart));
    EXPECT_TRUE(pointer.Click(*ui.inGameUI.gameOver.timeSlipButton));
    only(ui.inGameUI.timeSlip);
    EXPECT_TRUE(pointer.Click(*ui.inGameUI.timeSlip.backButton));
    // The slip's columns, its chart and its button stay on the screen and clear of one another.
    const TimeSlipScreen& slip = ui.inGameUI.timeSlip;
    std::vector<Rect> slipParts;
    for (const Component* part : std::initializer_list<const Component*>{
             slip.labels, slip.playerColumn, slip.opponentColumn, slip.margin, slip.strip, slip.backButton})
        slipParts.push_back(ScreenRect(*part));
    slipParts.push_back(ScreenRect(*slip.chart->GetComponent<RectTransform>()));
    for (size_t i = 0; i < slipParts.size(); ++i)
    {
        const Rect& r = slipParts[i];
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= canvas.width && r.y + r.height <= canvas.height)
            << "slip part " << i << " leaves the screen";
        for (size_t j = i + 1; j < slipParts.size(); ++j)
            EXPECT_FALSE(Overlap(r, slipParts[j])) << "slip parts " << i << " and " << j << " overlap";
    }
    only(ui.inGameUI.pauseMenu);
    EXPECT_TRUE(pointer.Click(*ui.inGameUI.pauseMenu.resumeButton));
    EXPECT_TRUE(pointer.Click(*ui.inGameUI.pauseMenu.exitButton));
    only(ui.inGameUI.preGameTimer);
    EXPECT_TRUE(pointer.Click(*ui.inGameUI.preGameTimer.exitButton));
    EXPECT_EQ(ui.inGameUI.preGameTimer.status->text, "Finding an opponent...");

    // The progress markers start just inside the road's left end, where the race puts them.
    const Rect marker = ScreenRect(*g.playerCarPlaceholder);
    EXPECT_NEAR(marker.x, road.x + 5.0f, 1.0f);
}

TEST_F(Content, UIManagerTemplateAssignsEveryMenuWidget)
{
    UIManager* templateManager =
        TheResources().FindTemplate(UIManager::kTemplateName)->GetComponent<UIManager>();
    ASSERT_NE(templateManager, nullptr);
    EmptyReferences finder;
    templateManager->menuUI.Fields(finder);
    // The online mode's two widgets stay out of this single-player garage, and no operation ever
    // sets the settings screen's "current" button.
    const std::vector<std::string> leftEmpty = {"mainMenu.connectionStatus", "mainMenu.regionsDropdown",
                                                "settingsMenu.currentSelectedGraphicButton"};
    EXPECT_EQ(finder.empty, leftEmpty);
}

// One quality button per level of the renderer, in level order, and its caption says what the
// level changes, so the settings screen cannot drift from what the renderer does.
TEST_F(Content, EveryGraphicsQualityLevelHasAButtonThatSaysWhatItChanges)
{
    const UIManager* templateManager =
        TheResources().FindTemplate(UIManager::kTemplateName)->GetComponent<UIManager>();
    const std::vector<GraphicsButtons>& options = templateManager->menuUI.settingsMenu.graphicsButtons;
    const std::vector<QualityLevel> levels = StandardQualityLevels();
    ASSERT_EQ(options.size(), levels.size());
    for (size_t i = 0; i < levels.size(); ++i)
    {
        const QualityLevel& level = levels[i];
        SCOPED_TRACE(level.name);
        EXPECT_EQ(options[i].qualityIndex, int(i));
        ASSERT_NE(options[i].button, nullptr);
        std::vector<Text*> labels;
        options[i].button->gameObject().GetComponentsInChildren(labels);
        std::string caption;
        for (const Text* label : labels)
            caption += label->text + "\n";
        const auto says = [&caption](const std::string& part)
        {
            EXPECT_NE(caption.find(part), std::string::npos) << "missing \"" << part << "\" in\n" << caption;
        };
        says(level.name);
        says(level.resolutionScale >= 1.0f
                 ? std::string("Full resolution")
                 : std::to_string(int(std::lround(level.resolutionScale * 100.0f))) + "% resolution");
        says(level.multisampling > 0 ? std::to_string(level.multisampling) + "× anti-aliasing"
                                     : std::string("No anti-aliasing"));
        says(level.shadows ? "Shadows to " + std::to_string(int(std::lround(level.shadowDistance))) + " m"
                           : std::string("No shadows"));
        says(level.motionBlur ? "Motion blur" : "No motion blur");
    }
}

namespace
{
// The garage scene built from its file, a frame run so that the avatar buttons are laid out.
class Garage : public Content
{
protected:
    void SetUp() override
    {
        Content::SetUp();
        pointer = &tw.InstallUI();
        tw.world.SetBuildList(BuildList());
        tw.world.LoadSceneNow(tw.world.BuildIndexOf(kMenuSceneName));
        tw.RunFrames(1);
        garage = tw.world.FindObjectOfType<MenuManager>();
        ASSERT_NE(garage, nullptr);
        ASSERT_NE(garage->currentUIManager, nullptr);
    }

    // Every button a player can see now: the shown screen's and the header's.
    std::vector<Button*> VisibleButtons()
    {
        std::vector<Button*> shown;
        for (Button* b : tw.world.FindObjectsOfType<Button>())
            if (b->IsActiveAndEnabled())
                shown.push_back(b);
        return shown;
    }

    // Where a world point appears on the 1280 x 720 canvas through the garage's camera.
    glm::vec2 OnCanvas(const glm::vec3& world)
    {
        const Camera* camera = garage->defaultCamera->GetComponent<Camera>();
        const glm::vec4 clip =
            camera->ProjectionMatrix() * camera->WorldToCameraMatrix() * glm::vec4(world, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return {(ndc.x + 1.0f) * 0.5f * kReferenceWidth, (1.0f - ndc.y) * 0.5f * kReferenceHeight};
    }

    TestWorld tw;
    UISystem* pointer = nullptr;
    MenuManager* garage = nullptr;
};

struct Screen
{
    const char* type;
    int buttons;   // of the screen itself, without the header's five
};
// Showroom: previous, next, back, the action button and nine paints; profile: avatar and back;
// avatars: eight faces and back; upgrades: five tabs, buy and back; settings: three qualities,
// reset and back.
constexpr Screen kScreens[] = {{"menu", 5},    {"cars", 13},   {"profile", 2},
                               {"avatars", 9}, {"upgrade", 7}, {"settings", 5}};
}   // namespace

TEST_F(Garage, EveryScreensButtonsLieOnTheCanvasApartAndWithinReach)
{
    constexpr int kHeaderButtons = 5;
    const Rect canvas = CanvasRect();
    for (const Screen& screen : kScreens)
    {
        SCOPED_TRACE(screen.type);
        garage->OpenMenu(screen.type);
        tw.RunFrames(1);
        const std::vector<Button*> buttons = VisibleButtons();
        EXPECT_EQ(int(buttons.size()), screen.buttons + kHeaderButtons);
        for (size_t i = 0; i < buttons.size(); ++i)
        {
            const Rect r = ScreenRect(*buttons[i]);
            const std::string name = buttons[i]->gameObject().name;
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= canvas.width &&
                        r.y + r.height <= canvas.height)
                << name << " leaves the screen";
            EXPECT_GE(std::min(r.width, r.height), 40.0f) << name << " is too small to hit";
            // What the pointer hits at the button's centre belongs to the button.
            const Component* hit = pointer->HitTest(tw.world, r.Center());
            ASSERT_NE(hit, nullptr) << name;
            const GameObject* o = &hit->gameObject();
            while (o && o != &buttons[i]->gameObject())
                o = o->Parent();
            EXPECT_NE(o, nullptr) << name << " is covered by " << hit->gameObject().name;
            for (size_t j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(Overlap(r, ScreenRect(*buttons[j])))
                    << name << " and " << buttons[j]->gameObject().name << " overlap";
        }
    }
}

// Labels are big enough to read on a phone held at arm's length, and their written lines fit
// their boxes (the renderer wraps long lines, but it cannot make a box taller).
TEST_F(Garage, EveryLabelIsReadableAndItsLinesFitItsBox)
{
    constexpr int kSmallestFont = 16;
    constexpr float kLineHeight = 1.17f;   // of the font size, as the UI font spaces its lines
    for (const Screen& screen : kScreens)
    {
        SCOPED_TRACE(screen.type);
        garage->OpenMenu(screen.type);
        tw.RunFrames(1);
        for (const Text* label : tw.world.FindObjectsOfType<Text>())
        {
            Rect r;
            if (!label->IsActiveAndEnabled() || !UIScreenRect(label->gameObject(), r))
                continue;
            const std::string shown = label->DisplayedText();
            const std::string name = label->gameObject().name + " \"" + shown + "\"";
            EXPECT_GE(label->fontSize, kSmallestFont) << name;
            const int lines = 1 + int(std::count(shown.begin(), shown.end(), '\n'));
            EXPECT_LE(float(lines) * float(label->fontSize) * kLineHeight, r.height + 1.0f) << name;
        }
    }
}

// The three screens with a camera view of their own frame the shown car where no panel, bar or
// card covers it. (Profile, avatars and settings are cards over whatever view was last taken.)
TEST_F(Garage, TheCarScreensFrameTheCarClearOfTheirPanels)
{
    for (const char* type : {"menu", "cars", "upgrade"})
    {
        SCOPED_TRACE(type);
        garage->OpenMenu(type);
        tw.RunFrames(60);   // the camera glides to the screen's view
        ASSERT_NE(garage->currentCarInMenu, nullptr);
        const glm::vec3 car = garage->currentCarInMenu->transform.Position() + glm::vec3(0.0f, 0.6f, 0.0f);
        const glm::vec2 point = OnCanvas(car);
        EXPECT_TRUE(CanvasRect().Contains(point)) << point.x << ", " << point.y;
        std::vector<Graphic*> covers;
        for (Image* image : tw.world.FindObjectsOfType<Image>())
            covers.push_back(image);
        for (RawImage* image : tw.world.FindObjectsOfType<RawImage>())
            covers.push_back(image);
        for (const Graphic* g : covers)
        {
            Rect r;
            if (!g->IsActiveAndEnabled() || g->color.a <= 0.0f || !UIScreenRect(g->gameObject(), r))
                continue;
            EXPECT_FALSE(r.Contains(point))
                << g->gameObject().name << " covers the car at " << point.x << ", " << point.y;
        }
    }
}

TEST_F(Content, RaceScenesBuildWithSpawnPointsCameraControllerAndRoad)
{
    // Each race scene is a standard drag strip.
    const char* const kStrips[] = {nullptr, "1000 ft", "1/4 mile", "1/8 mile"};
    for (int index = 1; index <= 3; ++index)
    {
        SCOPED_TRACE(kSceneFiles[index].name);
        TestWorld tw;
        tw.world.SetBuildList(BuildList());
        tw.world.LoadSceneNow(index);
        ASSERT_EQ(tw.world.ActiveSceneIndex(), index);

        const std::vector<GameManager*> controllers = tw.world.FindObjectsOfType<GameManager>();
        ASSERT_EQ(controllers.size(), 1u);
        const GameManager& gm = *controllers[0];
        ASSERT_NE(gm.playerSpawnPoint, nullptr);
        ASSERT_NE(gm.opponentSpawnPoint, nullptr);
        EXPECT_NE(gm.playerSpawnPoint, gm.opponentSpawnPoint);
        EXPECT_EQ(tw.world.FindObjectsOfType<SpawnPoint>().size(), 2u);
        const Transform& player = gm.playerSpawnPoint->transform();
        const Transform& opponent = gm.opponentSpawnPoint->transform();
        // Two parallel lanes side by side.
        EXPECT_NEAR(glm::dot(player.Forward(), opponent.Forward()), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(opponent.Position() - player.Position(), player.Forward()), 0.0f, 1e-4f);
        EXPECT_GT(glm::length(opponent.Position() - player.Position()), 2.5f);

        ASSERT_NE(gm.mainCamera, nullptr);
        EXPECT_EQ(gm.mainCamera->gameObject().tag, "MainCamera");
        EXPECT_EQ(tw.world.FindWithTag("MainCamera"), &gm.mainCamera->gameObject());
        EXPECT_FALSE(tw.world.FindObjectsOfType<Light>().empty());
        EXPECT_EQ(gm.roadImage, TheResources().Find<Texture>("road_progress"));
        EXPECT_EQ(gm.roadLength, 27.0f);
        ASSERT_NE(gm.lastRoadPart, nullptr);
        EXPECT_FALSE(gm.lastRoadPart->IsTemplate());

        const glm::vec3 forward = player.Forward();
        const auto along = [&](const glm::vec3& p)
        {
            return glm::dot(p - player.Position(), forward);
        };
        if (gm.roadType == GameHelper::RoadType::AutoGeneration)
        {
            ASSERT_FALSE(gm.roadPrefabs.empty());
            for (GameObject* piece : gm.roadPrefabs)
            {
                ASSERT_NE(piece, nullptr);
                EXPECT_TRUE(piece->IsTemplate()) << piece->name;
            }
            ASSERT_NE(gm.finishFlag, nullptr);
            EXPECT_TRUE(gm.finishFlag->IsTemplate());
            EXPECT_EQ(StripName((gm.finishFlagDistance - 1.0f) * kMetresPerWorldUnit), kStrips[index]);
            // The first piece lies under the start line.
            EXPECT_LE(std::abs(along(gm.lastRoadPart->transform.Position())), gm.roadLength);
        }
        else
        {
            ASSERT_NE(gm.finishFlag, nullptr);
            EXPECT_FALSE(gm.finishFlag->IsTemplate());
            const float finish = along(gm.finishFlag->transform.Position());
            EXPECT_EQ(StripName((finish - 1.0f) * kMetresPerWorldUnit), kStrips[index]);
            // The laid strip runs without gaps from behind the line to well past the finish.
            std::vector<float> starts;
            for (GameObject* piece : gm.lastRoadPart->Parent()->Children())
                starts.push_back(along(piece->transform.Position()));
            std::sort(starts.begin(), starts.end());
            ASSERT_FALSE(starts.empty());
            EXPECT_LT(starts.front() - gm.roadLength / 2, -5.0f);
            for (size_t i = 1; i < starts.size(); ++i)
                EXPECT_NEAR(starts[i] - starts[i - 1], gm.roadLength, 1e-3f);
            EXPECT_GT(starts.back() + gm.roadLength / 2, finish + 100.0f) << "room to brake past the finish";
            EXPECT_EQ(along(gm.lastRoadPart->transform.Position()), starts.back());
        }
    }
}

TEST_F(Content, ConsentSceneTakesTheBuildSettingsAndAnswersThroughItsDialog)
{
    const Settings saved = BuildSettings();
    SetBuildSettings({"unit-under-test", "https://example.com/privacy-under-test", "https://example.com/"});
    {
        TestWorld tw;
        UISystem& pointer = tw.InstallUI();
        tw.world.SetBuildList(BuildList());
        tw.world.LoadSceneNow(0);

        InterstitialAdManager* ads = tw.world.FindObjectOfType<InterstitialAdManager>();
        UserConsent* consent = tw.world.FindObjectOfType<UserConsent>();
        ASSERT_NE(ads, nullptr);
        ASSERT_NE(consent, nullptr);
        EXPECT_EQ(ads->intersticialID, "unit-under-test");
        EXPECT_EQ(ads->gameObject().tag, InterstitialAdManager::kTag);
        EXPECT_TRUE(ads->gameObject().surviveSceneLoad);
        EXPECT_EQ(consent->privacyPolicyLink, "https://example.com/privacy-under-test");
        ASSERT_NE(consent->privacyPolicyCanvas, nullptr);
        EXPECT_FALSE(consent->privacyPolicyCanvas->ActiveSelf()) << "the dialog waits for the consent check";

        GameObject& dialog = *consent->privacyPolicyCanvas;
        Button* privacy = dialog.FindDescendant("Privacy Policy Button")->GetComponent<Button>();
        EXPECT_EQ(privacy->onClick.PersistentListenerCount(), 1u);   // opens a browser: not pressed here

        tw.RunFrames(1);   // no answer stored: the dialog opens and the scene stands still
        ASSERT_TRUE(dialog.ActiveInHierarchy());
        EXPECT_EQ(tw.world.time.timeScale, 0.0f);
        Button* yes = dialog.FindDescendant("Personalized Button")->GetComponent<Button>();
        EXPECT_TRUE(pointer.Click(*yes));
        EXPECT_EQ(tw.store.GetInt("npa", -1), 0);
        EXPECT_FALSE(dialog.ActiveInHierarchy());
        EXPECT_EQ(tw.world.time.timeScale, 1.0f);

        tw.RunFrames(90);   // the loading delay, then the menu
        EXPECT_EQ(tw.world.ActiveSceneName(), kMenuSceneName);
        EXPECT_EQ(InterstitialAdManager::include, ads) << "the advert manager lives on";
    }
    {
        TestWorld tw;
        UISystem& pointer = tw.InstallUI();
        tw.world.SetBuildList(BuildList());
        tw.world.LoadSceneNow(0);
        tw.RunFrames(1);
        GameObject& dialog = *tw.world.FindObjectOfType<UserConsent>()->privacyPolicyCanvas;
        EXPECT_TRUE(pointer.Click(*dialog.FindDescendant("Non Personalized Button")->GetComponent<Button>()));
        EXPECT_EQ(tw.store.GetInt("npa", -1), 1);
    }
    SetBuildSettings(saved);
}

TEST_F(Content, TheGaragesStartButtonLaunchesARandomRaceScene)
{
    TestWorld tw;
    UISystem& pointer = tw.InstallUI();
    tw.world.SetBuildList(BuildList());
    std::set<int> reached;
    for (int attempt = 0; attempt < 40 && reached.size() < 3; ++attempt)
    {
        tw.world.LoadSceneNow(tw.world.BuildIndexOf(kMenuSceneName));
        tw.RunFrames(1);
        const MenuManager* garage = tw.world.FindObjectOfType<MenuManager>();
        ASSERT_NE(garage, nullptr);
        Button* start = garage->currentUIManager->menuUI.mainMenu.startGameButton;
        ASSERT_NE(start, nullptr);
        ASSERT_TRUE(pointer.Click(*start));
        tw.RunFrames(1);
        reached.insert(tw.world.ActiveSceneIndex());
    }
    EXPECT_EQ(reached, (std::set<int>{1, 2, 3}));
}

TEST_F(Content, CheckingTheScenesRunsNoComponentAndKeepsTheCurrentWorld)
{
    TestWorld tw;
    ContentErrors errors;
    EXPECT_TRUE(CheckSceneFiles(errors)) << FormatContentErrors(errors);
    EXPECT_EQ(&TheWorld(), &tw.world);
    EXPECT_TRUE(tw.world.Objects().empty());
    EXPECT_EQ(InterstitialAdManager::include, nullptr) << "no advert manager was started by the check";
}
}   // namespace
