#pragma once
// Draws the UI widgets over the frame, in the UI system's order: every root object in creation
// order, each object before its children, children in order (what is drawn later is on top, the
// same order the pointer's hit test uses).
//
// Widgets are placed on the 1280 x 720 reference canvas. The canvas is scaled to fit the window
// with its proportions kept (scaled by height on wide screens, by width on narrow ones) and
// centred; what lies beside it shows the 3D scene. Text is drawn with SDL2_ttf in DejaVu Sans at
// the scaled pixel size, so it stays sharp at any window size.
//
// Widgets below a WorldSpaceCanvas are left out of that overlay: CollectWorld and DrawWorld draw
// them inside the 3D scene (see WorldSpaceCanvas.h).

#include "platform/GLShader.h"
#include "platform/GLText.h"
#include "platform/UI.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class World;
class Texture;
class Dropdown;
class InputField;
class Shape;
struct _TTF_Font;

inline constexpr const char* kUIFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Where the reference canvas lies in a drawable of a given size, in pixels.
struct CanvasFit
{
    float scale = 1.0f;       // pixels per reference unit
    glm::vec2 offset{0.0f};   // pixel position of the canvas' top-left corner

    static CanvasFit For(glm::ivec2 drawable);
    glm::vec2 ToPixels(glm::vec2 reference) const { return offset + reference * scale; }
    glm::vec2 ToReference(glm::vec2 pixels) const { return (pixels - offset) / scale; }
    Rect ToPixelRect(const Rect& reference) const;
};

// UI state that only a window has: the open option list of a drop-down, and the input field whose
// whole text is selected (as it is right after the field takes the keyboard: typing replaces it).
// The input backend writes it; the renderer draws it.
struct UIOverlayState
{
    Dropdown* openDropdown = nullptr;
    int hoveredOption = -1;
    InputField* selectedAllIn = nullptr;
    double caretPhaseStart = 0.0;   // seconds; the caret is shown for the first half of each second after it
    bool advertCloseHovered = false;
};

// The option rectangles of an open drop-down's list, on the canvas: one row per option, each as
// tall and wide as the drop-down, below it, or above it when the list would leave the canvas.
std::vector<Rect> DropdownOptionRects(const Dropdown& dropdown);

// While an interstitial advert is showing (Ads.h) a house advert lies over the whole window, the
// game darkened below it: its card and the card's close button, on the canvas. The input backend
// gives the pointer and keys to it alone (see SDLInput.h).
Rect AdvertCardRect();
Rect AdvertCloseButtonRect();

// What the house advert's card shows. The engine has no sponsor of its own: the game fills this in
// once, and without it the card is left plain. Areas are in reference units from the card's top-left
// corner; panels are drawn in order over the card, labels in order over the panels.
struct AdvertArtwork
{
    struct Panel
    {
        Rect area;
        Color color{1, 1, 1, 1};
    };
    struct Label
    {
        Rect area;
        std::string text;
        Color color{0, 0, 0, 1};
        int fontSize = 24;
        Text::Align alignment = Text::Align::MiddleCenter;
    };
    Color card{1, 1, 1, 1};
    std::vector<Panel> panels;
    std::vector<Label> labels;
};

class UIRenderer
{
public:
    // Needs the current OpenGL context. Without the font, text is left out (logged once).
    static std::unique_ptr<UIRenderer> Create(std::string& error);
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    // The OpenGL texture of a picture (uploaded on first use).
    using TextureResolver = std::function<unsigned int(Texture*)>;

    // Builds this frame's list of quads from the live widgets; `seconds` times the caret.
    void Collect(World& world, glm::ivec2 drawable, const TextureResolver& textureOf, double seconds);
    // Draws the list into the bound framebuffer; returns the draw calls it took. A picture given
    // as `under` (an OpenGL texture, bottom row first) first covers the whole framebuffer, blended
    // as the widgets are: where its alpha is 1 it is copied as it is.
    int Draw(glm::ivec2 drawable, unsigned int under = 0);

    // The camera a world-space canvas is seen through.
    struct WorldView
    {
        glm::mat4 worldToCamera{1.0f};   // camera space looks down -Z
        glm::mat4 projection{1.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};   // the camera's, for canvases facing it
        float pixelHeight = 720.0f;                   // of the picture drawn
        float fieldOfView = 60.0f;                    // vertical, degrees
        float nearClip = 0.3f;
    };
    // Lays out the widgets of every active WorldSpaceCanvas for the camera, farthest first. Call
    // before Collect in the same frame (Collect ends the frame of the text caches).
    void CollectWorld(World& world, const WorldView& view, const TextureResolver& textureOf);
    // Draws them into the bound framebuffer, depth-tested against what it holds without writing
    // depth; returns the draw calls it took.
    int DrawWorld(const WorldView& view);
    // The world-space widgets' program is built when first drawn with, or by this call ahead of
    // that; true when this call built it (or found that it does not build, which is logged once).
    bool BuildWorldProgram();

    UIOverlayState overlay;
    AdvertArtwork advert;
    // Lines shown over everything else at the top left of the window on a dark plate (the
    // renderer's frame figures); none = nothing shown.
    std::vector<std::string> cornerLines;

    const TextImageCache& TextImages() const { return *images; }

private:
    struct Quad
    {
        unsigned int texture = 0;    // 0 = plain white
        glm::vec2 corners[4];        // pixels: top-left, top-right, bottom-right, bottom-left
        glm::vec2 uv0{0.0f, 1.0f};   // top-left texture coordinate (textures are stored bottom row first)
        glm::vec2 uv1{1.0f, 0.0f};   // bottom-right
        Color color{1, 1, 1, 1};
    };
    struct Placement
    {
        Rect pixels;             // the object's rectangle in pixels, before rotation
        glm::vec2 pivot{0.0f};   // rotation centre, pixels
        float radians = 0.0f;    // counter-clockwise as seen
        // A point of the object's drawing turned with it about the pivot.
        glm::vec2 Turned(glm::vec2 point) const;
    };

    // One world-space canvas: its quads in raster pixels and where those pixels are in the world.
    struct WorldBatch
    {
        glm::mat4 pixelToWorld{1.0f};
        size_t first = 0;
        size_t count = 0;
        float viewDepth = 0.0f;
    };

    UIRenderer() = default;
    void GatherTints(World& world);
    void Visit(const GameObject& object, const Rect& parentRect, bool parentIsUI);
    int DrawQuads(const std::vector<Quad>& list, size_t first, size_t count);
    void AddRect(const Placement& where, const Rect& pixels, unsigned int texture, Color color,
                 glm::vec2 uv0 = {0.0f, 1.0f}, glm::vec2 uv1 = {1.0f, 0.0f});
    void AddShape(const Placement& where, const Shape& shape, Color color);
    void AddText(const Placement& where, const Rect& box, const std::string& text, bool richText, Color color,
                 int fontSize, Text::Align alignment);
    const TextLayout& LayoutOf(const std::string& text, bool richText, Color color, int fontSize,
                               const Rect& box, int& pixelSize);
    void AddInputFieldSelection(const InputField& field, const Placement& where);
    void AddInputFieldCaret(const InputField& field, const Placement& where);
    void AddDropdownList();
    void AddAdvert(glm::ivec2 drawable);
    void AddCornerLines();
    _TTF_Font* Font(int pixelSize);
    TextImage RenderText(const TextKey& key);

    std::unique_ptr<GLProgram> program;
    ProgramOnFirstUse worldProgram{"ui_world", "ui_world.vert", "ui.frag",
                                   "the widgets of world-space canvases are not drawn"};
    unsigned int vao = 0;
    unsigned int vbo = 0;
    unsigned int white = 0;
    unsigned int sampler = 0;
    int maxTextureSize = 0;   // the driver's limit on either side of a texture
    bool fontFailed = false;
    bool ttfStarted = false;
    std::string fontBytes;   // the font file, read once: every size is opened from memory
    std::unordered_map<int, _TTF_Font*> fonts;
    std::unique_ptr<TextImageCache> images;
    std::unique_ptr<TextLayoutCache> layouts;

    // This frame's state while collecting.
    CanvasFit fit;
    const TextureResolver* resolve = nullptr;
    double now = 0.0;
    std::unordered_map<const Graphic*, const Button*> tintedBy;
    std::vector<Quad> quads;
    std::vector<Quad> worldQuads;
    std::vector<WorldBatch> worldBatches;
    std::vector<Quad>* out = &quads;         // where Visit puts its quads
    const GameObject* worldRoot = nullptr;   // the world-space canvas being laid out
    std::vector<float> vertices;
};
