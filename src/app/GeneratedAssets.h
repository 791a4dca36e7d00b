#pragma once
// Pictures, sounds, meshes and materials made by code and registered by name in TheResources(),
// so that the content files can name them before real art and sound exist. The names are part of
// the content: when the real art arrives it takes the same names and no content file changes.

#include <string>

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

// Dials and round buttons of the race display.
inline constexpr const char* kDialFace = "ui_dial_face";
inline constexpr const char* kDialArrow = "ui_dial_arrow";
inline constexpr const char* kRoundButton = "ui_round_button";

// Car sounds: a seamless engine loop, a short gear-change knock and a nitro rush.
inline constexpr const char* kEngineClip = "engine_loop";
inline constexpr const char* kGearClip = "gear_shift";
inline constexpr const char* kNitroClip = "nitro_burst";

// Meshes. Car bodies come in three shapes; every mesh is centred on its node except where noted.
inline constexpr const char* kMeshes[] = {
    "car_body_coupe",  "car_body_muscle",   "car_body_wedge",    // body shells
    "car_cabin_coupe", "car_cabin_muscle",  "car_cabin_wedge",   // glasshouses on top of them
    "car_wheel",                                                 // a tyre turning about its X axis
    "car_light_bar",   "car_exhaust_flame",
    "road_asphalt",     // 12 wide, 27 long, top face at y = 0
    "road_dashes",      // the broken centre line of one piece
    "road_edge_line",   // a solid side line of one piece
    "road_ground",      // the verge either side, just below the asphalt
    "road_barrier",    "lamp_post",         "lamp_head",       "grandstand",
    "finish_pole",     "finish_banner",     "finish_line",
};

// Materials other than the paints.
inline constexpr const char* kMaterials[] = {
    "glass", "tyre",     "brake_light", "nitro_flame", "asphalt",    "road_marking",
    "grass", "concrete", "lamp",        "stand",       "pole_metal", "finish_checker",
};

// Makes every asset above and registers it. Names already registered are left alone, so a second
// call changes nothing and pointers held by loaded templates stay valid.
void Register();
}   // namespace GeneratedAssets
