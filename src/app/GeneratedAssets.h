#pragma once
// Pictures, sounds, meshes and materials made by code and registered by name in TheResources(),
// so that the content files can name them before real art and sound exist. The names are part of
// the content: when the real art arrives it takes the same names and no content file changes.

#include <memory>
#include <string>
#include <vector>

class AudioClip;
class Texture;

namespace GeneratedAssets
{
// Player and opponent avatars, eight distinct faces.
inline constexpr const char* kAvatars[] = {"avatar_01", "avatar_02", "avatar_03", "avatar_04",
                                           "avatar_05", "avatar_06", "avatar_07", "avatar_08"};

// Body paints. Each has a material "paint_<name>" and a progress-bar marker "car_marker_<name>".
inline constexpr const char* kPaints[] = {"red",   "blue",  "yellow", "green",
                                          "white", "black", "orange", "purple"};
std::string PaintMaterial(const std::string& paint);
std::string CarMarker(const std::string& paint);

// The strip shown on the race's progress bar.
inline constexpr const char* kRoadPicture = "road_progress";

// Dials and round buttons of the race display: a plain face, and one each for the tachometer,
// the speedometer (one in km/h, one in mph) and the nitro gauge with their scales; the arrow's
// foot is at its bottom.
inline constexpr const char* kDialFace = "ui_dial_face";
inline constexpr const char* kDialFaces[] = {"ui_dial_tacho", "ui_dial_speed", "ui_dial_nitro",
                                             "ui_dial_speed_mph"};
// The speedometer's faces in the order of the stored unit choice: 0 km/h, 1 mph.
inline constexpr const char* kSpeedometerFaces[] = {kDialFaces[1], kDialFaces[3]};
inline constexpr const char* kDialArrow = "ui_dial_arrow";
inline constexpr const char* kRoundButton = "ui_round_button";

// Car sounds: a seamless engine loop, a short gear-change knock and a nitro rush.
inline constexpr const char* kEngineClip = "engine_loop";
inline constexpr const char* kGearClip = "gear_shift";
inline constexpr const char* kNitroClip = "nitro_burst";

// Meshes and materials of the 3D world (see app/generated/Meshes.h for the models). Every name
// content may give a MeshRenderer is in these lists.
std::vector<std::string> MeshNames();
std::vector<std::string> PictureNames();   // every picture, the ones named above included
std::vector<std::string> MaterialNames();

// What a run makes of the pictures and sounds: all of them; or each with its maker, a picture to
// be made when it is first drawn and a sound when it is first played (MadeOnFirstUse), or by
// MakeNextDeferred, for a host without threads, whose first frame would otherwise wait for every
// picture and sound of the game; or, for a run that shows and plays nothing (headless), each as
// a named stand-in without pixels or samples, so content that names it still loads and is
// checked. Meshes and materials are always made.
enum class Media
{
    Made,
    Deferred,
    NamesOnly,
};

// The pictures of `names` (names of PictureNames()) as a run of `media` registers them.
std::vector<std::unique_ptr<Texture>> PicturesFor(const std::vector<std::string>& names, Media media);

// The clips of SoundGenerator::kClips, in that order, as a run of `media` registers them.
std::vector<std::unique_ptr<AudioClip>> SoundsFor(Media media);

// Makes one sound or picture still waiting for its maker (Media::Deferred), the sounds first, in
// the order of SoundGenerator::kClips and PictureNames(); false once none is left. A run calls
// it once a frame after its first, so what the first scene did not use is ready before another
// scene wants it.
bool MakeNextDeferred();

// Makes every asset above and registers it. Names already registered are left alone, so a second
// call changes nothing and pointers held by loaded templates stay valid.
void Register(Media media = Media::Made);

// Marks the tachometer face (registered above with its scale alone) with the perfect-shift and
// perfect-start windows and the arrow's limits of the race display in the "UI Manager" template,
// so the face shows the windows the race judges by. The picture is repainted in place; it is
// called once the templates are loaded, before the first frame draws the face.
void MarkTachometerFace();

// Draws the scales of the two speedometer faces (registered above without one) in km/h and in mph
// for the speed range and arrow limits of the same race display, each number where the arrow
// points at that speed. Called with MarkTachometerFace.
void MarkSpeedometerFaces();
}   // namespace GeneratedAssets
