/*
 * Turns the active UI objects of a world into lists of textured, coloured quads and draws them
 * with OpenGL, in one pass for the screen and another for canvases that stand in the scene.
 * Collect and CollectWorld both walk the object tree through Visit, which places an object's
 * rectangle and appends quads to the list that out points at; Draw and DrawWorld then send the
 * lists through DrawQuads. Drawing reads just what was gathered, so collecting has to come first.
 * Text passes through two caches, one for layouts and one for rasterised pictures, which call back
 * into the renderer for fonts. The fields fit, resolve, out and worldRoot describe the walk in
 * progress, so the two collecting calls must not overlap.
 */
#include "platform/UIRenderer.h"

#include "platform/Ads.h"
#include "platform/Engine.h"
#include "platform/FileRead.h"
#include "platform/GL.h"
#include "platform/GLShader.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/UIShape.h"
#include "platform/WorldSpaceCanvas.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

// ---------------------------------------------------------------- placement

CanvasFit CanvasFit::For(glm::ivec2 drawable)
{
    // A drawable of zero size counts as one pixel, so the scale never becomes zero.
    const glm::vec2 size = glm::max(glm::vec2(drawable), glm::vec2(1.0f));
    CanvasFit fit;
    // The smaller ratio keeps the whole reference area visible, and the space left over is split
    // evenly between both sides. A drawable twice the reference width and three times its height
    // gets scale 2 and a vertical offset of half the reference height.
    fit.scale = std::min(size.x / kReferenceWidth, size.y / kReferenceHeight);
    fit.offset = (size - glm::vec2(kReferenceWidth, kReferenceHeight) * fit.scale) * 0.5f;
    return fit;
}

// The offset applies to the corner alone; width and height are lengths and are just scaled.
Rect CanvasFit::ToPixelRect(const Rect& reference) const
{
    const glm::vec2 p = ToPixels(glm::vec2(reference.x, reference.y));
    return Rect{p.x, p.y, reference.width * scale, reference.height * scale};
}

// Gives one row per option, in option order and in reference units, each as large as the closed
// box. The result is empty when the dropdown has no owner, no screen rectangle or no height, and
// AddDropdownList then draws nothing.
std::vector<Rect> DropdownOptionRects(const Dropdown& dropdown)
{
    std::vector<Rect> rows;
    Rect box;
    if (!dropdown.HasOwner() || !UIScreenRect(dropdown.gameObject(), box) || box.height <= 0.0f)
        return rows;
    const float listHeight = box.height * float(dropdown.options.size());
    // The list opens downwards unless it would pass the bottom edge and has room above; when
    // neither side fits, it stays below. Were the reference height 720, a box at y 600 with height
    // 40 and three options would end at 760, so the list would start at 480 instead.
    const bool below = box.y + box.height + listHeight <= kReferenceHeight || box.y - listHeight < 0.0f;
    const float top = below ? box.y + box.height : box.y - listHeight;
    for (size_t i = 0; i < dropdown.options.size(); ++i)
        rows.push_back(Rect{box.x, top + box.height * float(i), box.width, box.height});
    return rows;
}

Rect AdvertCardRect()
{
    return Rect{240.0f, 150.0f, 800.0f, 420.0f};
}

Rect AdvertCloseButtonRect()
{
    const Rect card = AdvertCardRect();
    // The button keeps 12 units from the card's top and right edges: x is 240 + 800 - 68 = 972,
    // and 972 + 56 = 1028 against the card's right edge at 1040.
    return Rect{card.x + card.width - 68.0f, card.y + 12.0f, 56.0f, 56.0f};
}

// ---------------------------------------------------------------- set-up

namespace
{
constexpr int kFloatsPerVertex = 8;   // position 2, uv 2, colour 4
constexpr size_t kMaxFontBytes = 64u << 20;   // the UI font is under a megabyte

// Channel by channel, alpha included, so white leaves a colour as it is and a tint can also fade
// it.
Color Multiply(const Color& a, const Color& b)
{
    return Color{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Expects tightly packed rows of four bytes per pixel. The caller owns the returned texture, which
// is also left bound to the active texture unit.
unsigned int UploadRGBA(int width, int height, const unsigned char* topRowFirst)
{
    // Stored bottom row first, as every texture of the renderer, so v = 0 is the picture's bottom.
    std::vector<unsigned char> flipped(size_t(width) * size_t(height) * 4);
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(&flipped[size_t(height - 1 - y) * row], topRowFirst + size_t(y) * row, row);
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Pixel store settings are global GL state, so the row alignment is set here and does not
    // depend on what earlier uploads left behind.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}
}   // namespace

// Needs a current GL context. A shader that fails to build gives null with the reason in error,
// while a missing font library is not fatal: the renderer then works without text.
std::unique_ptr<UIRenderer> UIRenderer::Create(std::string& error)
{
    std::unique_ptr<UIRenderer> ui(new UIRenderer());
    ui->program = GLProgram::FromFiles("ui", "ui.vert", "ui.frag", error);
    if (!ui->program)
        return nullptr;

    glGenVertexArrays(1, &ui->vao);
    glGenBuffers(1, &ui->vbo);
    glBindVertexArray(ui->vao);
    glBindBuffer(GL_ARRAY_BUFFER, ui->vbo);
    // One vertex takes 32 bytes: position at byte 0, uv at byte 8 and colour at byte 16. The push
    // in DrawQuads writes its floats in this same order.
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    // The attribute slots are 0, 2 and 3, with 1 left out. Both the screen and the world shaders
    // are fed through this vertex array, so their inputs must use the same slots.
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);

    const unsigned char whitePixel[4] = {255, 255, 255, 255};
    // Stands in wherever a quad has texture 0, so that plain coloured areas go through the same
    // shader and the same batching as pictures.
    ui->white = UploadRGBA(1, 1, whitePixel);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // RenderText crops to this size; the floor of 64 keeps it usable even if the query leaves
    // zero.
    ui->maxTextureSize = std::max(int(maxSize), 64);

    // Pictures are drawn scaled and rotated: linear filtering, and no wrapping at their edges.
    glGenSamplers(1, &ui->sampler);
    // A sampler bound to a texture unit overrides the texture's own filter and wrap settings, so
    // pictures that come from the resolver need no changes of their own.
    glSamplerParameteri(ui->sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(ui->sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(ui->sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(ui->sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // The ttfStarted flag pairs this call with TTF_Quit in the destructor. Setting fontFailed on
    // an error makes Font return null at once instead of trying to open a face.
    if (TTF_Init() == 0)
        ui->ttfStarted = true;
    else
    {
        LogError(std::string("SDL_ttf cannot start (") + TTF_GetError() + "); the UI is drawn without text");
        ui->fontFailed = true;
    }

    // The callbacks live in caches that the renderer itself owns, so they capture its plain
    // address. That address stays valid when the unique_ptr is moved out to the caller.
    UIRenderer* self = ui.get();
    ui->images =
        std::make_unique<TextImageCache>([self](const TextKey& key) { return self->RenderText(key); },
                                         [](const TextImage& image)
                                         {
                                             // Blank or failed text is cached with texture 0, and
                                             // there is nothing to free for it.
                                             if (image.texture)
                                                 glDeleteTextures(1, &image.texture);
                                         });
    ui->layouts = std::make_unique<TextLayoutCache>(
        [self](const LayoutKey& key)
        {
            // Without a font the layout has no lines, so nothing is drawn for the text.
            TTF_Font* font = self->Font(key.pixelSize);
            if (!font)
                return TextLayout{};
            // The key packs the colour as RGBA with red in the top byte: 0xFF8000FF becomes red 1,
            // green about 0.5, blue 0 and alpha 1.
            const Color base =
                Color{float((key.color >> 24) & 255) / 255.0f, float((key.color >> 16) & 255) / 255.0f,
                      float((key.color >> 8) & 255) / 255.0f, float(key.color & 255) / 255.0f};
            std::vector<TextRun> runs;
            if (key.richText)
                runs = ParseRichText(key.text, base);
            else if (!key.text.empty())
                runs.push_back(TextRun{key.text, base});
            // Widths are measured with the same face and size that RenderText rasterises with, so
            // the segments of a line meet where their pictures end. A string that cannot be
            // measured counts as having no width.
            return LayoutText(runs, float(key.wrapWidth), float(TTF_FontLineSkip(font)),
                              [font](const std::string& s)
                              {
                                  int w = 0, h = 0;
                                  if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0)
                                      return 0.0f;
                                  return float(w);
                              });
        });
    return ui;
}

UIRenderer::~UIRenderer()
{
    images.reset();   // frees the text textures while the context is still there
    layouts.reset();
    // Faces must be closed before TTF_Quit, and while fontBytes still exists, because they read
    // from that memory. As a member, it is destroyed after this body has run.
    for (auto& [size, font] : fonts)
        TTF_CloseFont(font);
    if (ttfStarted)
        TTF_Quit();
    if (sampler)
        glDeleteSamplers(1, &sampler);
    if (white)
        glDeleteTextures(1, &white);
    if (vbo)
        glDeleteBuffers(1, &vbo);
    if (vao)
        glDeleteVertexArrays(1, &vao);
}

// Opens a size the first time it is asked for and keeps it until the renderer goes. The first
// failure sets fontFailed for good, so it is logged once and later calls for text return quickly.
TTF_Font* UIRenderer::Font(int pixelSize)
{
    if (fontFailed)
        return nullptr;
    pixelSize = std::clamp(pixelSize, 1, 512);
    if (auto it = fonts.find(pixelSize); it != fonts.end())
        return it->second;
    // Each size is a face of its own, and FreeType reads its glyphs from the face's stream as it
    // draws them: from memory, not a seek and a read of the file for each.
    std::string problem;
    // The file is read when no bytes are held yet, thus before any face is open; the buffer must
    // not change afterwards, since open faces point into it. Whatever a failed read left behind is
    // dropped.
    if (fontBytes.empty() &&
        ReadRegularFile(kUIFontPath, kMaxFontBytes, fontBytes, problem) != FileReadStatus::Read)
        fontBytes.clear();
    // The argument 1 hands the SDL_RWops over to SDL_ttf, which frees it together with the font;
    // the bytes themselves stay with the renderer.
    TTF_Font* font = fontBytes.empty()
                         ? nullptr
                         : TTF_OpenFontRW(SDL_RWFromConstMem(fontBytes.data(), int(fontBytes.size())), 1, pixelSize);
    if (!font)
    {
        LogError(std::string("cannot open the UI font ") + kUIFontPath + " (" +
                 (problem.empty() ? std::string(TTF_GetError()) : problem) +
                 "); the UI is drawn without text. Install fonts-dejavu-core.");
        fontFailed = true;
        return nullptr;
    }
    fonts[pixelSize] = font;
    return font;
}

// Fills the picture cache. A result with texture 0 means there is nothing to show, which AddText
// checks before adding a quad.
TextImage UIRenderer::RenderText(const TextKey& key)
{
    TextImage image;
    TTF_Font* font = Font(key.pixelSize);
    if (!font || key.text.find_first_not_of(" ") == std::string::npos)
        return image;   // nothing visible to draw
    // Rasterised fully opaque, because AddText puts the alpha on the quad; using it here too would
    // apply it twice.
    const SDL_Color c{Uint8(key.color >> 24), Uint8(key.color >> 16), Uint8(key.color >> 8), 255};
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, key.text.c_str(), c);
    if (!rendered)
        return image;
    // RGBA32 means red, green, blue, alpha in byte order on every platform, which is what the
    // GL_RGBA upload of unsigned bytes expects.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba)
        return image;
    // A line longer than the driver takes in one texture (a name of thousands of letters) would
    // be refused by the upload and drawn as a black bar; its start is kept instead, which is all
    // of it that fits on any screen.
    const int width = std::min(rgba->w, maxTextureSize);
    const int height = std::min(rgba->h, maxTextureSize);
    // Rows of a surface may be padded; the upload wants them packed.
    std::vector<unsigned char> packed(size_t(width) * size_t(height) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < height; ++y)
        std::memcpy(&packed[size_t(y) * size_t(width) * 4],
                    static_cast<unsigned char*>(rgba->pixels) + y * rgba->pitch, size_t(width) * 4);
    SDL_UnlockSurface(rgba);
    image.width = width;
    image.height = height;
    image.texture = UploadRGBA(width, height, packed.data());
    SDL_FreeSurface(rgba);
    return image;
}

// ---------------------------------------------------------------- collecting

void UIRenderer::GatherTints(World& world)
{
    // Buttons tint the graphic they target (their own Image unless told otherwise).
    tintedBy.clear();
    // The map holds raw pointers, so both collecting calls rebuild it before they walk. If two
    // active buttons target one graphic, the one found last wins.
    for (const Button* b : world.FindObjectsOfType<Button>())
    {
        if (!b->IsActiveAndEnabled())
            continue;
        const Graphic* target =
            IsLive(b->targetGraphic) ? b->targetGraphic : b->gameObject().GetComponent<Image>();
        if (target)
            tintedBy[target] = b;
    }
}

// Quads are painted in the order they are added: first the object tree, then the open dropdown
// list, the advert and the corner lines, each over what came before. The fit and the tints must be
// ready before the first Visit.
void UIRenderer::Collect(World& world, glm::ivec2 drawable, const TextureResolver& textureOf, double seconds)
{
    quads.clear();
    out = &quads;
    worldRoot = nullptr;
    fit = CanvasFit::For(drawable);
    resolve = &textureOf;
    now = seconds;
    GatherTints(world);
    // Roots start as not being UI, so nothing is drawn on a branch until a RectTransform is met.
    for (const GameObject* object : world.Objects())
        if (!object->Parent())
            Visit(*object, CanvasRect(), false);
    AddDropdownList();
    AddAdvert(drawable);
    AddCornerLines();

    images->EndFrame();
    layouts->EndFrame();
    // It points at the caller's function object, which need not outlive this call.
    resolve = nullptr;
}

namespace
{
// Text is rasterised at the size it appears, in steps of a half octave so that a label moving
// towards the camera is not drawn again every frame.
float QuantisedRasterScale(float scale)
{
    // Clamping first keeps zero and negative scales away from the logarithm and limits how large a
    // text picture can get.
    scale = std::clamp(scale, 1.0f / 16.0f, 4.0f);
    // Rounds to the nearest power of the square root of two: 1.1 becomes 1, while 1.3 has a
    // doubled logarithm of 0.76, which rounds to 1 and gives about 1.41.
    return std::exp2(std::round(std::log2(scale) * 2.0f) / 2.0f);
}
}   // namespace

// Makes one batch per visible canvas: a run of quads in worldQuads plus the matrix that carries
// its raster pixels into the world.
void UIRenderer::CollectWorld(World& world, const WorldView& view, const TextureResolver& textureOf)
{
    worldQuads.clear();
    worldBatches.clear();
    resolve = &textureOf;
    GatherTints(world);
    out = &worldQuads;
    // Pixels on the screen per world unit at a view depth of one.
    const float focal =
        view.pixelHeight / (2.0f * std::tan(glm::radians(std::max(view.fieldOfView, 1.0f)) * 0.5f));
    for (const WorldSpaceCanvas* canvas : world.FindObjectsOfType<WorldSpaceCanvas>())
    {
        if (!canvas->IsActiveAndEnabled() || canvas->pixelsPerUnit <= 0.0f)
            continue;
        const GameObject& object = canvas->gameObject();
        const Transform& t = object.transform;
        const glm::vec3 position = t.Position();
        // The camera looks along its negative z axis, hence the sign. The test uses the canvas'
        // origin alone, so the canvas is kept or dropped as a whole.
        const float depth = -(view.worldToCamera * glm::vec4(position, 1.0f)).z;
        if (depth <= view.nearClip)
            continue;   // behind the camera
        const glm::vec3 scale = t.LossyScale();
        glm::mat4 base;
        // A canvas that faces the camera keeps its position and scale but takes the camera's
        // rotation in place of its own.
        if (canvas->faceCamera)
            base = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(view.rotation) *
                   glm::scale(glm::mat4(1.0f), scale);
        else
            base = t.LocalToWorldMatrix();
        // The larger of the two axes decides, so text is not rasterised too coarsely along either
        // one.
        const float worldScale = std::max(std::abs(scale.x), std::abs(scale.y));
        // With a view 1080 pixels high and a 60 degree field of view, focal is about 935. A canvas
        // at depth 5 with scale 1 and 100 pixels per unit needs 935 / 5 / 100 = 1.87, which is
        // quantised to 2.
        const float raster = QuantisedRasterScale(focal / depth * worldScale / canvas->pixelsPerUnit);

        WorldBatch batch;
        batch.first = worldQuads.size();
        batch.viewDepth = depth;
        // Raster pixels (y down) to the canvas' face (y up) in world units.
        const float unit = 1.0f / (canvas->pixelsPerUnit * raster);
        // The raster scale cancels out, so it changes sharpness and not size: at 100 pixels per
        // unit and raster 2, a unit is 0.005, and a 100 unit wide label is 200 raster pixels, or 1
        // world unit.
        batch.pixelToWorld = base * glm::scale(glm::mat4(1.0f), glm::vec3(unit, -unit, 1.0f));
        // Visit and the Add functions read the fit, so the canvas is laid out in its own raster
        // pixels without screen margins. Collect sets the fit anew for the screen.
        fit.scale = raster;
        fit.offset = glm::vec2(0.0f);
        // Lets Visit enter this canvas while it still skips other world-space canvases nested
        // below it. It also turns off the input field's selection and caret.
        worldRoot = &object;
        Visit(object, Rect{}, true);
        worldRoot = nullptr;
        batch.count = worldQuads.size() - batch.first;
        if (batch.count > 0)
            worldBatches.push_back(batch);
    }
    // Blending needs the farthest canvas first, since DrawWorld writes no depth. The stable sort
    // keeps canvases of equal depth in the order they were found, so they do not swap between
    // frames.
    std::stable_sort(worldBatches.begin(), worldBatches.end(),
                     [](const WorldBatch& a, const WorldBatch& b) { return a.viewDepth > b.viewDepth; });
    out = &quads;
    resolve = nullptr;
}

// Adds the object's own graphics and then its children, so children are painted over their parent.
// An inactive or destroyed object hides its whole subtree.
void UIRenderer::Visit(const GameObject& object, const Rect& parentRect, bool parentIsUI)
{
    // A world-space canvas is drawn in the scene, on its own.
    if (object.IsDestroyed() || !object.ActiveSelf() || (&object != worldRoot && WorldCanvasOn(object)))
        return;
    // An object without a RectTransform hands its parent's rectangle on unchanged, so plain
    // grouping objects do not disturb the layout.
    Rect rect = parentRect;
    bool isUI = parentIsUI;
    const RectTransform* rt = object.GetComponent<RectTransform>();
    if (rt)
    {
        rect = rt->RectIn(parentRect);
        isUI = true;
    }
    const InputField* focusedField = nullptr;
    Placement where;
    if (isUI)
    {
        where.pixels = fit.ToPixelRect(rect);
        const glm::vec2 pivot = rt ? rt->pivot : glm::vec2(0.5f);
        where.pivot = glm::vec2(where.pixels.x, where.pixels.y) +
                      glm::vec2(where.pixels.width, where.pixels.height) * pivot;
        // The dial arrows turn about the axis out of the screen: the object's own z angle. A
        // world-space canvas' own rotation is its place in the scene, not a turn on its face.
        if (&object != worldRoot)
            where.radians = glm::radians(object.transform.LocalEulerAngles().z);

        for (const auto& c : object.Components())
        {
            if (!c->enabled)
                continue;
            const Graphic* graphic = dynamic_cast<const Graphic*>(c.get());
            if (!graphic)
                continue;
            const auto tinter = tintedBy.find(graphic);
            const Button* button = tinter == tintedBy.end() ? nullptr : tinter->second;
            const Color tint = button ? button->CurrentTint() : Color{1, 1, 1, 1};
            // A graphic without a button is multiplied by white and keeps its colour.
            const Color color = Multiply(graphic->color, tint);

            if (const Image* image = dynamic_cast<const Image*>(graphic))
            {
                Texture* sprite = image->sprite;
                // The tint goes to the button's target, but the sprite is swapped just on the
                // image that the button reports as its own.
                if (button && button->image() == image)
                    sprite = button->CurrentSprite();
                const unsigned int texture = sprite ? (*resolve)(sprite) : 0;
                Rect r = where.pixels;
                glm::vec2 uv1{1.0f, 0.0f};
                // Cuts the rectangle and the texture range by the same fraction, so the picture is
                // cropped from the right and not squeezed. At fill 0.25, a 200 pixel wide image
                // becomes 50 wide and shows u from 0 to 0.25.
                if (image->type == Image::Type::Filled)
                {
                    const float fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
                    r.width *= fill;
                    uv1.x = fill;
                }
                // The top left corner gets v = 1 because textures are stored bottom row first. An
                // empty fill adds no quad.
                if (r.width > 0.0f)
                    AddRect(where, r, texture, color, {0.0f, 1.0f}, uv1);
            }
            else if (const RawImage* raw = dynamic_cast<const RawImage*>(graphic))
                AddRect(where, where.pixels, raw->texture ? (*resolve)(raw->texture) : 0, color);
            else if (const Text* label = dynamic_cast<const Text*>(graphic))
                AddText(where, where.pixels, label->text, label->richText, color, label->fontSize,
                        label->alignment);
            else if (const Shape* shape = dynamic_cast<const Shape*>(graphic))
                AddShape(where, *shape, color);
        }
        if (const InputField* field = object.GetComponent<InputField>();
            !worldRoot && field && field->enabled && field->interactable &&
            TheUISystem() && TheUISystem()->FocusedInputField() == field)
        {
            // The selection goes in before the children and the caret after them, so a text label
            // among the children lies over the highlight and under the caret.
            focusedField = field;
            AddInputFieldSelection(*field, where);
        }
    }
    for (const GameObject* child : object.Children())
        Visit(*child, rect, isUI);
    if (focusedField)
        AddInputFieldCaret(*focusedField, where);
}

glm::vec2 UIRenderer::Placement::Turned(glm::vec2 point) const
{
    // Most placements have no turn, and returning the point untouched keeps its pixel coordinates
    // exact.
    if (radians == 0.0f)
        return point;
    // Counter-clockwise as seen, with y pointing down the screen.
    const float c = std::cos(radians), s = std::sin(radians);
    // With the pivot at the origin and a quarter turn, the point (1, 0) goes to (0, -1): from the
    // right to the top of the screen.
    const glm::vec2 d = point - pivot;
    return pivot + glm::vec2(d.x * c + d.y * s, -d.x * s + d.y * c);
}

// Corners run clockwise from the top left, an order DrawQuads relies on. uv0 belongs to the top
// left corner and uv1 to the bottom right.
void UIRenderer::AddRect(const Placement& where, const Rect& r, unsigned int texture, Color color,
                         glm::vec2 uv0, glm::vec2 uv1)
{
    if (color.a <= 0.0f)
        return;
    Quad q;
    q.texture = texture;
    q.color = color;
    q.uv0 = uv0;
    q.uv1 = uv1;
    const glm::vec2 corners[4] = {
        {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    for (int i = 0; i < 4; ++i)
        q.corners[i] = where.Turned(corners[i]);
    out->push_back(q);
}

// Part points are offsets from the rectangle's top left corner in unscaled units. They are scaled
// before tessellation, so line widths are already in pixels when the triangles are made.
void UIRenderer::AddShape(const Placement& where, const Shape& shape, Color color)
{
    const glm::vec2 origin{where.pixels.x, where.pixels.y};
    std::vector<glm::vec2> pixels;
    for (const ShapePart& part : shape.parts)
    {
        const Color partColor = Multiply(part.color, color);
        if (partColor.a <= 0.0f)
            continue;
        pixels.clear();
        for (const glm::vec2& p : part.points)
            pixels.push_back(origin + p * fit.scale);
        // A line stays at least a pixel wide however small the window.
        const float width = std::max(part.width * fit.scale, 1.0f);
        // Each triangle goes out as a quad whose last corner repeats its third: the quads' list
        // and its batching serve pictures, text and shapes alike.
        for (const ShapeTriangle& t : TessellateShapePart(part.kind, pixels, width))
        {
            Quad q;
            q.color = partColor;
            q.uv0 = q.uv1 = glm::vec2(0.5f);
            q.corners[0] = where.Turned(t[0]);
            q.corners[1] = where.Turned(t[1]);
            // DrawQuads splits a quad into corners 0, 1, 2 and 0, 2, 3; with corners 2 and 3
            // equal, the second triangle has no area and draws nothing.
            q.corners[2] = q.corners[3] = where.Turned(t[2]);
            out->push_back(q);
        }
    }
}

// Finds the wrapped layout for a text and hands back, in pixelSize, the size it was really made
// at. Callers must rasterise with that size and not the one they asked for, or the pictures would
// not match the measured widths.
const TextLayout& UIRenderer::LayoutOf(const std::string& text, bool richText, Color color, int fontSize,
                                       const Rect& box, int& pixelSize)
{
    pixelSize = std::max(1, int(std::lround(float(fontSize) * fit.scale)));
    const int wrapWidth = int(std::floor(box.width + 0.5f));
    const TextLayout& layout = layouts->Get(LayoutKey{text, richText, PackColor(color), pixelSize, wrapWidth});
    // A word wider than its box (a nickname of wide letters, a long number) cannot wrap; it is
    // drawn smaller until it fits, down to kSmallestFit of the designed size, so it does not run
    // into the label beside it.
    constexpr float kSmallestFit = 0.6f;
    float widest = 0.0f;
    for (const TextLine& line : layout.lines)
        widest = std::max(widest, line.width);
    if (wrapWidth <= 0 || widest <= float(wrapWidth))
        return layout;
    // At size 30 in a box 100 wide, a widest line of 150 gives 30 * 100 / 150 = 20. A widest line
    // of 300 would give 10, but the limit holds it at 18 and the text may then overrun its box.
    const int fitted = std::max({1, int(std::ceil(float(pixelSize) * kSmallestFit)),
                                 int(std::floor(float(pixelSize) * float(wrapWidth) / widest))});
    if (fitted >= pixelSize)
        return layout;
    pixelSize = fitted;
    return layouts->Get(LayoutKey{text, richText, PackColor(color), pixelSize, wrapWidth});
}

void UIRenderer::AddText(const Placement& where, const Rect& box, const std::string& text, bool richText,
                         Color color, int fontSize, Text::Align alignment)
{
    if (text.empty() || color.a <= 0.0f)
        return;
    int pixelSize = 0;
    const TextLayout& layout = LayoutOf(text, richText, color, fontSize, box, pixelSize);
    for (size_t i = 0; i < layout.lines.size(); ++i)
    {
        // Whole pixels keep the linear filter from blurring unturned text.
        const glm::vec2 origin = glm::round(LineOrigin(layout, i, alignment, box));
        for (const TextSegment& seg : layout.lines[i].segments)
        {
            // Rich text can change colour within a line, so each segment is a picture of its own
            // with its own key.
            const TextImage& image = images->Get(TextKey{seg.text, pixelSize, PackColor(seg.color)});
            if (!image.texture)
                continue;
            // The picture carries the colour; the quad adds the alpha.
            const Rect r{origin.x + std::round(seg.x), origin.y, float(image.width), float(image.height)};
            AddRect(where, r, image.texture, Color{1, 1, 1, seg.color.a});
        }
    }
}

void UIRenderer::AddInputFieldSelection(const InputField& field, const Placement&)
{
    // The highlight marks a whole text as selected, so it needs this very field, some text and a
    // visible label.
    if (overlay.selectedAllIn != &field || field.text.empty() || !IsLive(field.textComponent) ||
        !field.textComponent->IsActiveAndEnabled())
        return;
    Rect box;
    if (!UIScreenRect(field.textComponent->gameObject(), box))
        return;
    // UIScreenRect answers in reference units, while layout and quads work in pixels.
    box = fit.ToPixelRect(box);
    const Text& label = *field.textComponent;
    int pixelSize = 0;
    const TextLayout& layout =
        LayoutOf(label.text, label.richText, label.color, label.fontSize, box, pixelSize);
    Placement flat;
    for (size_t i = 0; i < layout.lines.size(); ++i)
    {
        const glm::vec2 origin = glm::round(LineOrigin(layout, i, field.textComponent->alignment, box));
        // The minimum of two pixels keeps a blank line inside a selection visible.
        AddRect(flat, Rect{origin.x, origin.y, std::max(layout.lines[i].width, 2.0f), layout.lineHeight}, 0,
                Color{0.66f, 0.81f, 1.0f, 0.75f});
    }
}

void UIRenderer::AddInputFieldCaret(const InputField& field, const Placement&)
{
    if (!IsLive(field.textComponent) || overlay.selectedAllIn == &field)
        return;
    // Half a second on, half a second off, starting visible whenever the text changes.
    if (std::fmod(now - overlay.caretPhaseStart, 1.0) >= 0.5)
        return;
    const Text& label = *field.textComponent;
    Rect box;
    if (!UIScreenRect(label.gameObject(), box))
        return;
    box = fit.ToPixelRect(box);
    int pixelSize = 0;
    // Taken as a copy, not a reference, because the empty case below adds a line, which must not
    // end up in the cached layout.
    TextLayout layout = LayoutOf(label.text, label.richText, label.color, label.fontSize, box, pixelSize);
    // An empty field has no lines. One blank line gives the caret a place and a height, and keeps
    // the last index below from wrapping around.
    if (layout.lines.empty())
    {
        TTF_Font* font = Font(pixelSize);
        layout.lineHeight = font ? float(TTF_FontLineSkip(font)) : float(pixelSize);
        layout.lines.emplace_back();
    }
    const size_t last = layout.lines.size() - 1;
    const glm::vec2 origin = glm::round(LineOrigin(layout, last, label.alignment, box));
    const float width = std::max(1.0f, std::round(2.0f * fit.scale));
    Color color = label.color;
    // The caret stays easy to see even when the label's own colour is faint.
    color.a = std::max(color.a, 0.8f);
    AddRect(Placement{}, Rect{origin.x + layout.lines[last].width + 1.0f, origin.y, width, layout.lineHeight},
            0, color);
}

void UIRenderer::AddDropdownList()
{
    Dropdown* dropdown = overlay.openDropdown;
    // The pointer is forgotten once the dropdown is gone or hidden, so later frames do not keep a
    // reference to a dead object.
    if (!IsLive(dropdown) || !dropdown->gameObject().ActiveInHierarchy())
    {
        overlay.openDropdown = nullptr;
        return;
    }
    const std::vector<Rect> rows = DropdownOptionRects(*dropdown);
    if (rows.empty())
        return;
    // Without a caption to copy, the text takes half the row height but at least 8: rows of 40 get
    // size 20.
    const int fontSize = IsLive(dropdown->captionText) ? dropdown->captionText->fontSize
                                                       : std::max(8, int(rows[0].height * 0.5f));
    const Placement flat;
    // One unit larger than the rows on each side. It is painted first, so what the rows leave
    // uncovered becomes the border.
    Rect frame{rows.front().x - 1.0f, rows.front().y - 1.0f, rows.front().width + 2.0f,
               rows.back().y + rows.back().height - rows.front().y + 2.0f};
    AddRect(flat, fit.ToPixelRect(frame), 0, Color{0.25f, 0.25f, 0.28f, 1.0f});
    for (size_t i = 0; i < rows.size(); ++i)
    {
        Color background{0.97f, 0.97f, 0.97f, 1.0f};
        if (int(i) == dropdown->value)
            background = Color{0.85f, 0.88f, 0.93f, 1.0f};
        // Tested after the chosen value, so hovering wins when both fall on the same row.
        if (int(i) == overlay.hoveredOption)
            background = Color{0.75f, 0.85f, 1.0f, 1.0f};
        const Rect row = fit.ToPixelRect(rows[i]);
        AddRect(flat, row, 0, background);
        const Rect textBox{row.x + 10.0f * fit.scale, row.y, row.width - 20.0f * fit.scale, row.height};
        AddText(flat, textBox, dropdown->options[i], false, Color{0.1f, 0.1f, 0.12f, 1.0f}, fontSize,
                Text::Align::MiddleLeft);
    }
}

void UIRenderer::AddAdvert(glm::ivec2 drawable)
{
    if (!AdvertShowing())
        return;
    const Placement flat;
    // Uses the drawable's own size and not the fitted canvas, so the dimming also covers the
    // margins around it.
    AddRect(flat, Rect{0.0f, 0.0f, float(drawable.x), float(drawable.y)}, 0, Color{0.0f, 0.0f, 0.0f, 0.85f});
    const Rect card = AdvertCardRect();
    // Artwork areas are relative to the card's top left corner: an area at (20, 30) lands at (260,
    // 180) in reference units.
    const auto onCard = [&](const Rect& area)
    {
        return fit.ToPixelRect(Rect{card.x + area.x, card.y + area.y, area.width, area.height});
    };
    AddRect(flat, fit.ToPixelRect(card), 0, advert.card);
    for (const AdvertArtwork::Panel& panel : advert.panels)
        AddRect(flat, onCard(panel.area), 0, panel.color);
    for (const AdvertArtwork::Label& label : advert.labels)
        AddText(flat, onCard(label.area), label.text, false, label.color, label.fontSize, label.alignment);
    // The close button is the advert stand-in's own, whatever the card shows.
    const Color closeColor =
        overlay.advertCloseHovered ? Color{0.3f, 0.3f, 0.34f, 1.0f} : Color{0.08f, 0.08f, 0.1f, 1.0f};
    AddRect(flat, fit.ToPixelRect(AdvertCloseButtonRect()), 0, closeColor);
    AddText(flat, fit.ToPixelRect(AdvertCloseButtonRect()), "\xE2\x9C\x95" /* ✕ */, false, Color{1, 1, 1, 1},
            30, Text::Align::MiddleCenter);
}

void UIRenderer::AddCornerLines()
{
    if (cornerLines.empty())
        return;
    constexpr float kLineHeight = 22.0f, kWidth = 230.0f, kMargin = 8.0f;   // reference units
    const Placement flat;
    // Three lines take 3 * 22 + 2 * 8 = 82 units.
    const float height = kLineHeight * float(cornerLines.size()) + 2.0f * kMargin;
    AddRect(flat, fit.ToPixelRect(Rect{kMargin, kMargin, kWidth, height}), 0, Color{0.0f, 0.0f, 0.0f, 0.7f});
    for (size_t i = 0; i < cornerLines.size(); ++i)
    {
        const Rect line{2.0f * kMargin, 2.0f * kMargin + kLineHeight * float(i), kWidth - 2.0f * kMargin, kLineHeight};
        AddText(flat, fit.ToPixelRect(line), cornerLines[i], false, Color{1, 1, 1, 1}, 18, Text::Align::MiddleLeft);
    }
}

// ---------------------------------------------------------------- drawing

int UIRenderer::DrawQuads(const std::vector<Quad>& list, size_t first, size_t count)
{
    vertices.clear();
    // Six vertices of eight floats make 48 floats per quad. The vector is a member, so its memory
    // is reused from call to call.
    vertices.reserve(count * 6 * kFloatsPerVertex);
    const auto push = [this](glm::vec2 p, glm::vec2 uv, const Color& c)
    {
        vertices.insert(vertices.end(), {p.x, p.y, uv.x, uv.y, c.r, c.g, c.b, c.a});
    };
    for (size_t k = first; k < first + count; ++k)
    {
        const Quad& q = list[k];
        // Follows the corner order set by AddRect: top left, top right, bottom right, bottom left.
        const glm::vec2 uv[4] = {q.uv0, {q.uv1.x, q.uv0.y}, q.uv1, {q.uv0.x, q.uv1.y}};
        for (int i : {0, 1, 2, 0, 2, 3})
            push(q.corners[i], uv[i], q.color);
    }
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, sampler);

    // Neighbouring quads with one picture go out in one call.
    int calls = 0;
    size_t at = 0;
    while (at < count)
    {
        // Just neighbours are joined, since reordering would change what is painted over what.
        // Textures 5, 5, 0, 5 therefore take three calls.
        size_t end = at + 1;
        while (end < count && list[first + end].texture == list[first + at].texture)
            ++end;
        const unsigned int texture = list[first + at].texture;
        glBindTexture(GL_TEXTURE_2D, texture ? texture : white);
        // Vertex positions count from the start of this call's range and not from the start of the
        // list, because the buffer holds that range alone.
        glDrawArrays(GL_TRIANGLES, GLint(at * 6), GLsizei((end - at) * 6));
        ++calls;
        at = end;
    }
    // A sampler left bound would go on overriding the settings of textures drawn later on this
    // unit.
    glBindSampler(0, 0);
    glBindVertexArray(0);
    return calls;
}

// Paints the texture under, if it is not zero, across the whole drawable and then the collected
// quads over it. Returns the number of draw calls.
int UIRenderer::Draw(glm::ivec2 drawable, unsigned int under)
{
    if (quads.empty() && !under)
        return 0;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colour blends as usual, but alpha adds up as coverage: half over half gives 0.5 + 0.5 * 0.5
    // = 0.75 in the target.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, drawable.x, drawable.y);
    program->Use();
    glUniform2f(program->Location("_ScreenSize"), float(drawable.x), float(drawable.y));
    int calls = 0;
    if (under)
    {
        Quad whole;
        whole.texture = under;
        const glm::vec2 size(drawable);
        whole.corners[0] = {0.0f, 0.0f};
        whole.corners[1] = {size.x, 0.0f};
        whole.corners[2] = size;
        whole.corners[3] = {0.0f, size.y};
        calls += DrawQuads({whole}, 0, 1);
    }
    if (!quads.empty())
        calls += DrawQuads(quads, 0, quads.size());
    // Blending alone is switched back; depth testing and culling stay off for whatever is drawn
    // next.
    glDisable(GL_BLEND);
    return calls;
}

// Tells whether this call made the attempt, not whether the program was built. DrawWorld makes the
// attempt itself if it has not happened by then, and draws nothing if no program results.
bool UIRenderer::BuildWorldProgram()
{
    if (worldProgram.Tried())
        return false;
    worldProgram.Get();
    return true;
}

int UIRenderer::DrawWorld(const WorldView& view)
{
    if (worldBatches.empty())
        return 0;
    GLProgram* const program = worldProgram.Get();
    if (!program)
        return 0;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The scene can hide a canvas, but canvases write no depth themselves, so transparent parts of
    // their quads do not cut holes in what is drawn behind them later.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program->Use();
    const int location = program->Location("_PixelToClip");
    const glm::mat4 viewProjection = view.projection * view.worldToCamera;
    int calls = 0;
    for (const WorldBatch& batch : worldBatches)
    {
        // Read from right to left: raster pixels to world, world to camera, camera to clip space.
        // The matrix differs per canvas, so batches cannot share a draw call.
        const glm::mat4 toClip = viewProjection * batch.pixelToWorld;
        glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(toClip));
        calls += DrawQuads(worldQuads, batch.first, batch.count);
    }
    glDisable(GL_BLEND);
    // The depth mask also governs clearing, so leaving it off would keep the next depth clear from
    // working.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    return calls;
}
