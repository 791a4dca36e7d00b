#include "app/GeneratedAssets.h"

#include "app/generated/Meshes.h"
#include "app/generated/Pictures.h"
#include "app/generated/SoundGenerator.h"
#include "car/CarModel.h"
#include "data/SpeedUnits.h"
#include "platform/Audio.h"
#include "platform/Host.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <thread>

namespace GeneratedAssets
{
std::string PaintMaterial(const std::string& paint)
{
    return "paint_" + paint;
}

std::string CarMarker(const std::string& paint)
{
    return "car_marker_" + paint;
}
}   // namespace GeneratedAssets

namespace
{
// A material of the world: its colour, its shader ("lit" takes the light and the shadows, "unlit"
// glows in any light) and the picture it wears, if any. A colour with alpha below 1 is drawn
// see-through.
struct MaterialRecipe
{
    const char* name;
    Color color;
    const char* shader;
    const char* picture;
};

const MaterialRecipe kMaterialRecipes[] = {
    // cars
    {"glass", {0.10f, 0.14f, 0.20f, 1}, "lit", nullptr},
    {"tyre", {0.08f, 0.08f, 0.09f, 1}, "lit", nullptr},
    {"rim", {0.78f, 0.80f, 0.84f, 1}, "lit", nullptr},
    {"trim", {0.12f, 0.12f, 0.14f, 1}, "lit", nullptr},
    {"headlight", {1.0f, 0.97f, 0.85f, 1}, "unlit", nullptr},
    {"tail_lamp", {0.45f, 0.04f, 0.04f, 1}, "lit", nullptr},
    {"brake_light", {1.0f, 0.12f, 0.10f, 1}, "unlit", nullptr},
    // the nitro flame: a see-through blue tongue round a white-hot core, both fading to the tip
    {"nitro_flame", {0.35f, 0.62f, 1.0f, 0.75f}, "unlit", "tex_flame"},
    {"nitro_core", {0.95f, 0.97f, 1.0f, 0.95f}, "unlit", "tex_flame"},
    {"exhaust_metal", {0.55f, 0.56f, 0.6f, 1}, "lit", nullptr},
    // the strip
    {"asphalt", {0.30f, 0.30f, 0.33f, 1}, "lit", "tex_asphalt"},
    {"road_marking", {0.95f, 0.95f, 0.92f, 1}, "lit", nullptr},
    {"grass", {0.34f, 0.55f, 0.24f, 1}, "lit", "tex_grass"},
    {"gravel", {0.62f, 0.58f, 0.52f, 1}, "lit", "tex_gravel"},
    {"concrete", {0.66f, 0.66f, 0.64f, 1}, "lit", nullptr},
    {"barrier", {1, 1, 1, 1}, "lit", "tex_barrier"},
    {"lamp", {1.0f, 0.92f, 0.68f, 1}, "unlit", nullptr},      // lit at dusk and at night
    {"lamp_off", {0.82f, 0.84f, 0.86f, 1}, "lit", nullptr},   // the same lamp by day
    {"lamp_pool", {1.0f, 0.88f, 0.6f, 0.5f}, "unlit", "tex_glow"},
    {"stand", {0.42f, 0.46f, 0.58f, 1}, "lit", nullptr},
    {"crowd", {1, 1, 1, 1}, "lit", "tex_crowd"},
    {"billboard", {1, 1, 1, 1}, "lit", "tex_billboards"},
    {"billboard_lit", {0.9f, 0.9f, 0.9f, 1}, "unlit", "tex_billboards"},
    {"pole_metal", {0.72f, 0.74f, 0.78f, 1}, "lit", nullptr},
    {"finish_checker", {1, 1, 1, 1}, "lit", "finish_checker_picture"},
    {"finish_sign", {1, 1, 1, 1}, "unlit", "tex_finish_sign"},
    // the start tower's lamps: glowing when lit, dark glass when not
    {"start_amber_on", {1.0f, 0.72f, 0.1f, 1}, "unlit", nullptr},
    {"start_amber_off", {0.22f, 0.15f, 0.05f, 1}, "lit", nullptr},
    {"start_green_on", {0.25f, 1.0f, 0.35f, 1}, "unlit", nullptr},
    {"start_green_off", {0.05f, 0.18f, 0.07f, 1}, "lit", nullptr},
    {"tree_trunk", {0.40f, 0.27f, 0.16f, 1}, "lit", nullptr},
    {"tree_crown", {0.18f, 0.45f, 0.20f, 1}, "lit", nullptr},
    // the three skies and their horizons
    {"sky_day", {1, 1, 1, 1}, "unlit", "tex_sky_day"},
    {"sky_dusk", {1, 1, 1, 1}, "unlit", "tex_sky_dusk"},
    {"sky_night", {1, 1, 1, 1}, "unlit", "tex_sky_night"},
    {"hills_day", {0.50f, 0.66f, 0.62f, 1}, "unlit", nullptr},
    {"hills_dusk", {0.42f, 0.26f, 0.36f, 1}, "unlit", nullptr},
    {"hills_night", {0.03f, 0.04f, 0.08f, 1}, "unlit", nullptr},
    {"skyline_night", {1, 1, 1, 1}, "unlit", "tex_windows"},
    {"sun_day", {1.0f, 0.98f, 0.85f, 1}, "unlit", nullptr},
    {"sun_dusk", {1.0f, 0.72f, 0.35f, 1}, "unlit", nullptr},
    {"moon", {0.88f, 0.90f, 0.96f, 1}, "unlit", nullptr},
};

// The pictures of `names`, in that order. Each is a pure function of its name and together they
// are most of the time a start spends making content, so they are made on several threads where
// the host has them; what is made does not depend on which thread made it.
std::vector<std::unique_ptr<Texture>> MakePictures(const std::vector<std::string>& names)
{
    std::vector<std::unique_ptr<Texture>> made(names.size());
    std::atomic<size_t> next{0};
    const auto makeSome = [&names, &made, &next]
    {
        for (size_t i = next++; i < names.size(); i = next++)
            made[i] = Generated::MakePicture(names[i]);
    };
    constexpr unsigned kMostThreads = 8;
    const unsigned threads =
        HostHasThreads() ? std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads) : 1u;
    std::vector<std::future<void>> helpers;
    for (unsigned t = 1; t < threads && t < names.size(); ++t)
        helpers.push_back(std::async(std::launch::async, makeSome));
    makeSome();
    for (std::future<void>& helper : helpers)
        helper.get();   // rethrows what a helper threw
    return made;
}

// Paints a registered picture anew in place, so every reference to it shows the new one.
void Repaint(Texture& picture, std::unique_ptr<Texture> painted)
{
    picture.width = painted->width;
    picture.height = painted->height;
    picture.pixels = std::move(painted->pixels);
}

template<class T>
void AddOnce(const std::string& name, const std::function<std::unique_ptr<T>()>& make)
{
    if (!TheResources().Find<Asset>(name))
        TheResources().Add<T>(name, make());
}
}   // namespace

std::vector<std::string> GeneratedAssets::MeshNames()
{
    return Generated::MeshNames();
}

std::vector<std::string> GeneratedAssets::PictureNames()
{
    return Generated::PictureNames();
}

std::vector<std::unique_ptr<Texture>> GeneratedAssets::PicturesFor(const std::vector<std::string>& names,
                                                                   Media media)
{
    if (media == Media::Made)
        return MakePictures(names);
    std::vector<std::unique_ptr<Texture>> pictures;
    for (const std::string& name : names)
    {
        pictures.push_back(std::make_unique<Texture>());
        if (media == Media::Deferred)
            pictures.back()->maker = [name](Texture& t)
            {
                Repaint(t, Generated::MakePicture(name));
            };
    }
    return pictures;
}

std::vector<std::unique_ptr<AudioClip>> GeneratedAssets::SoundsFor(Media media)
{
    std::vector<std::unique_ptr<AudioClip>> clips;
    for (const char* name : SoundGenerator::kClips)
    {
        clips.push_back(media == Media::Made ? MakeSound(name) : std::make_unique<AudioClip>());
        if (media == Media::Deferred)
            clips.back()->maker = [name](AudioClip& clip)
            {
                const std::unique_ptr<AudioClip> made = MakeSound(name);
                clip.sampleRate = made->sampleRate;
                clip.samples = std::move(made->samples);
            };
    }
    return clips;
}

std::vector<std::string> GeneratedAssets::MaterialNames()
{
    std::vector<std::string> names;
    for (const char* paint : kPaints)
        names.push_back(PaintMaterial(paint));
    for (const MaterialRecipe& m : kMaterialRecipes)
        names.push_back(m.name);
    return names;
}

void GeneratedAssets::Register(Media media)
{
    // The sounds are made while the pictures are (neither touches what the other does); both are
    // registered afterwards, pictures first, as materials wear them.
    const bool soundsWanted = !TheResources().Find<AudioClip>(kEngineClip);
    std::future<std::vector<GeneratedSound>> sounds;
    if (media == Media::Made && soundsWanted)
        sounds = std::async(HostHasThreads() ? std::launch::async : std::launch::deferred, MakeSounds);
    std::vector<std::string> pictures;
    for (const std::string& name : Generated::PictureNames())
        if (!TheResources().Find<Asset>(name))
            pictures.push_back(name);
    std::vector<std::unique_ptr<Texture>> painted = PicturesFor(pictures, media);
    for (size_t i = 0; i < pictures.size(); ++i)
        TheResources().Add<Texture>(pictures[i], std::move(painted[i]));

    // The sounds come from the sound generator under the same names, made once.
    if (soundsWanted)
    {
        if (media == Media::Made)
            AddSounds(TheResources(), sounds.get());
        else
        {
            std::vector<std::unique_ptr<AudioClip>> clips = SoundsFor(media);
            for (size_t i = 0; i < clips.size(); ++i)
                TheResources().Add<AudioClip>(SoundGenerator::kClips[i], std::move(clips[i]));
        }
    }

    for (const std::string& name : Generated::MeshNames())
        AddOnce<Mesh>(name, [&name] { return Generated::MakeMesh(name); });

    for (int i = 0; i < int(std::size(kPaints)); ++i)
        AddOnce<Material>(PaintMaterial(kPaints[i]),
                          [i]
                          {
                              auto material = std::make_unique<Material>();
                              material->color = Generated::PaintColor(i);
                              return material;
                          });
    for (const MaterialRecipe& recipe : kMaterialRecipes)
        AddOnce<Material>(recipe.name,
                          [&recipe]
                          {
                              auto material = std::make_unique<Material>();
                              material->color = recipe.color;
                              material->shader = recipe.shader;
                              if (recipe.picture)
                                  material->SetTexture("_MainTex",
                                                       TheResources().Find<Texture>(recipe.picture));
                              return material;
                          });
}

namespace
{
// The race display of the packaged "UI Manager" template, or null before the templates are loaded.
const GameUI* PackagedRaceDisplay()
{
    const GameObject* panels = TheResources().FindTemplate(UIManager::kTemplateName);
    const UIManager* manager = panels ? panels->GetComponent<UIManager>() : nullptr;
    return manager ? &manager->inGameUI.gameUI : nullptr;
}

// A speedometer scale: the readings per unit of the speed figure and the steps of its ticks and
// numbers, chosen so that the numbers stand clear of each other on the face.
struct SpeedUnitScale
{
    float perSpeedFigure;
    int tick, longTick, number;
};
constexpr SpeedUnitScale kSpeedUnitScales[] = {
    {kKmhPerSpeed, 10, 50, 100},              // km/h
    {kKmhPerSpeed / kKmPerMile, 5, 25, 50},   // mph
};
static_assert(std::size(kSpeedUnitScales) == std::size(GeneratedAssets::kSpeedometerFaces));

// A face with pixels or waiting for its maker is marked; a headless stand-in stays one.
bool Markable(const Texture* face)
{
    return face && (!face->pixels.empty() || face->Pending());
}

// Paints the marked face now, or, for one still waiting to be made, makes it marked when it is.
void Mark(Texture& face, std::function<void(Texture&)> paint)
{
    if (face.Pending())
        face.maker = std::move(paint);
    else
        paint(face);
}
}   // namespace

void GeneratedAssets::MarkTachometerFace()
{
    Texture* face = TheResources().Find<Texture>(kDialFaces[0]);
    const GameUI* display = PackagedRaceDisplay();
    if (!Markable(face) || !display)
        return;
    Mark(*face, [windows = Generated::TachometerMarks{display->tachometerLimits, display->perfectShiftRange,
                                                      display->perfectStartRange}](Texture& t)
         { Repaint(t, Generated::TachometerFace(windows)); });
}

void GeneratedAssets::MarkSpeedometerFaces()
{
    const GameUI* display = PackagedRaceDisplay();
    if (!display)
        return;
    // Each unit's face is painted on a thread of its own where the host has threads: they are the
    // largest pictures, and each repaints only its own.
    const auto paint = [display](size_t unit)
    {
        Texture* face = TheResources().Find<Texture>(kSpeedometerFaces[unit]);
        if (!Markable(face))
            return;
        const SpeedUnitScale& s = kSpeedUnitScales[unit];
        // By value: std::minmax of two temporaries would hand back references to them.
        const float atMin = display->minSpeed * s.perSpeedFigure;
        const float atMax = display->maxSpeed * s.perSpeedFigure;
        const float lowest = std::min(atMin, atMax);
        const float highest = std::max(atMin, atMax);
        // The arrow's own arithmetic, so the arrow stands on the number of the speed it shows; by
        // value, as a deferred face is painted later.
        const auto arrowAngle = [minSpeed = display->minSpeed, maxSpeed = display->maxSpeed,
                                 limits = display->speedometerLimits,
                                 perSpeedFigure = s.perSpeedFigure](float reading)
        {
            return CarModel::SpeedometerAngle(reading / perSpeedFigure, minSpeed, maxSpeed, limits);
        };
        Mark(*face,
             [scale = Generated::SpeedometerScale{arrowAngle, lowest, highest, s.tick, s.longTick, s.number}](
                 Texture& t) { Repaint(t, Generated::SpeedometerFace(scale)); });
    };
    std::vector<std::future<void>> others;
    for (size_t unit = 1; unit < std::size(kSpeedometerFaces); ++unit)
        others.push_back(
            std::async(HostHasThreads() ? std::launch::async : std::launch::deferred, paint, unit));
    paint(0);
    for (std::future<void>& other : others)
        other.get();
}

bool GeneratedAssets::MakeNextDeferred()
{
    // The sounds first: the garage's music plays from the first frame on, waiting for its clip.
    for (const char* name : SoundGenerator::kClips)
        if (AudioClip* clip = TheResources().Find<AudioClip>(name); clip && clip->Pending())
        {
            clip->Realize();
            return true;
        }
    for (const std::string& name : Generated::PictureNames())
        if (Texture* picture = TheResources().Find<Texture>(name); picture && picture->Pending())
        {
            picture->Realize();
            return true;
        }
    return false;
}
