// The OpenGL renderer drawing for real, into a hidden window of SDL's off-screen driver (EGL with
// Mesa's software rasteriser): meshes lit and shadowed, shared materials, quality levels, the pool
// of temporary targets, full-screen passes of a material as a post effect writes them, the UI drawn
// over the frame, and SDL events turned into pointer, keys and text.
//
// Where no OpenGL 3.3 context can be had off screen, the tests are skipped.
#include "platform/GLRenderer.h"
#include "app/HouseAdvert.h"
#include "app/QualityLevels.h"
#include "app/generated/MeshBuilder.h"
#include "platform/Ads.h"
#include "platform/Log.h"
#include "platform/SDLInput.h"
#include "platform/UI.h"
#include "platform/UIRenderer.h"
#include "platform/UIShape.h"
#include "platform/Window.h"
#include "platform/WorldSpaceCanvas.h"

#include "support/OffscreenWindow.h"
#include "support/TestWorld.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kWidth = 640;   // half the reference canvas: the UI is drawn at scale 0.5
constexpr int kHeight = 360;

struct Pixel
{
    int r = 0, g = 0, b = 0;
    int Brightness() const { return r + g + b; }
};

std::ostream& operator<<(std::ostream& out, const Pixel& p)
{
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

// Pixels of a framebuffer, top row first, so (x, y) reads as on the screen.
class Pixels
{
public:
    Pixels(unsigned int framebuffer, int width, int height)
        : width(width), height(height), rgba(size_t(width * height) * 4)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }
    Pixel At(int x, int y) const
    {
        const size_t i = (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
        return Pixel{rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // How many pixels of a region pass a test.
    template<class Test>
    int Count(int x0, int y0, int x1, int y1, Test test) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(At(x, y)) ? 1 : 0;
        return n;
    }
    int width, height;

private:
    std::vector<unsigned char> rgba;
};

bool Near(const Pixel& p, int r, int g, int b, int tolerance = 8)
{
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

std::unique_ptr<Mesh> Box(glm::vec3 size)
{
    Generated::MeshBuilder builder;
    builder.Box(glm::vec3(0.0f), size);
    return builder.Make();
}

std::unique_ptr<Texture> Picture(int width, int height, const std::vector<Pixel>& pixels)
{
    auto t = std::make_unique<Texture>();
    t->width = width;
    t->height = height;
    for (const Pixel& p : pixels)
        t->pixels.insert(t->pixels.end(), {(unsigned char)p.r, (unsigned char)p.g, (unsigned char)p.b, 255});
    return t;
}

class GLRendererTest : public ::testing::Test
{
protected:
    std::unique_ptr<Window> window;
    std::unique_ptr<GLRenderer> gl;
    TestWorld tw;   // declared last: its scene goes before the renderer and the context
    std::vector<std::unique_ptr<Mesh>> meshes;
    std::vector<std::unique_ptr<Material>> materials;
    std::vector<std::unique_ptr<Texture>> pictures;

    void SetUp() override
    {
        std::string error;
        window = OpenOffscreenWindow(kWidth, kHeight, error);
        if (!window)
            GTEST_SKIP() << error;
        gl = GLRenderer::Create(*window, error);
        ASSERT_TRUE(gl) << error;
        gl->qualityLevels = StandardQualityLevels();
        gl->SetQualityLevel(kStandardQualityIndex);
        tw.world.renderer = gl.get();
    }
    void TearDown() override
    {
        tw.world.Clear();
        tw.world.renderer = tw.renderer.get();
    }

    void Frame()
    {
        tw.world.RunFrame(TestWorld::kFrame);
        gl->Present();
    }
    Pixels Frame_()
    {
        return Pixels(gl->CurrentFrameTarget()->gpuHandle, gl->FrameSize().x, gl->FrameSize().y);
    }
    Pixels Screen() const { return Pixels(0, kWidth, kHeight); }

    Mesh* NewMesh(std::unique_ptr<Mesh> m)
    {
        meshes.push_back(std::move(m));
        return meshes.back().get();
    }
    Material* NewMaterial(Color c, const std::string& shader = "lit")
    {
        materials.push_back(std::make_unique<Material>());
        materials.back()->color = c;
        materials.back()->shader = shader;
        return materials.back().get();
    }
    Texture* NewPicture(std::unique_ptr<Texture> t)
    {
        pictures.push_back(std::move(t));
        return pictures.back().get();
    }
    MeshRenderer* Place(Mesh* mesh, Material* material, glm::vec3 position, const std::string& name = "Mesh")
    {
        GameObject* o = tw.world.CreateObject(name);
        o->transform.localPosition = position;
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = mesh;
        r->material = material;
        return r;
    }
    // Looking straight down on the origin from `height`, the scene's +Z up the screen.
    Camera* TopCamera(float height, Color background = {0.2f, 0.4f, 0.6f, 1})
    {
        GameObject* o = tw.world.CreateObject("Camera");
        o->tag = "MainCamera";
        o->transform.localPosition = {0, height, 0};
        o->transform.SetEulerAngles({90, 0, 0});
        auto* c = o->AddComponent<Camera>();
        c->background = background;
        c->fieldOfView = 60.0f;
        return c;
    }
    Light* SunFromAbove(glm::vec3 euler = {90, 0, 0})
    {
        GameObject* o = tw.world.CreateObject("Sun");
        o->transform.SetEulerAngles(euler);
        return o->AddComponent<Light>();
    }
    GameObject* Canvas()
    {
        GameObject* canvas = tw.world.CreateObject("Canvas");
        auto* rt = canvas->AddComponent<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
        return canvas;
    }
    // A widget centred at a canvas point, of a size in reference units.
    GameObject* Widget(GameObject* parent, glm::vec2 centre, glm::vec2 size,
                       const std::string& name = "Widget")
    {
        GameObject* o = tw.world.CreateObject(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->anchoredPosition = centre;
        rt->sizeDelta = size;
        return o;
    }
    // A text widget of the canvas.
    Text* Label(GameObject* parent, glm::vec2 centre, glm::vec2 size, const std::string& name,
                const std::string& text, int fontSize, Text::Align alignment)
    {
        auto* label = Widget(parent, centre, size, name)->AddComponent<Text>();
        label->text = text;
        label->fontSize = fontSize;
        label->alignment = alignment;
        return label;
    }
};
}   // namespace

TEST_F(GLRendererTest, MeshesAreLitByTheLightAndUploadedOnce)
{
    TopCamera(10.0f);
    SunFromAbove();
    Mesh* box = NewMesh(Box({4, 1, 4}));
    Material* red = NewMaterial({1, 0, 0, 1});
    Place(box, red, {0, 0, 0});
    Frame();

    const Pixels frame = Frame_();
    // The box's top faces the light: red times (ambient + light), clipped to full red.
    const Pixel centre = frame.At(frame.width / 2, frame.height / 2);
    EXPECT_GT(centre.r, 240) << centre;
    EXPECT_LT(centre.g, 10) << centre;
    // Around it, the camera's background.
    EXPECT_TRUE(Near(frame.At(5, 5), 51, 102, 153)) << frame.At(5, 5);

    const unsigned int handle = box->gpuHandle;
    EXPECT_NE(handle, 0u);
    Frame();
    EXPECT_EQ(box->gpuHandle, handle);

    // A light from the side leaves the top face with the ambient light only.
    tw.world.Find("Sun")->transform.SetEulerAngles({0, 90, 0});
    Frame();
    const Pixel side = Frame_().At(frame.width / 2, frame.height / 2);
    EXPECT_GT(side.r, 60) << side;
    EXPECT_LT(side.r, 120) << side;
}

TEST_F(GLRendererTest, AnUnlitMeshKeepsItsColourInAnyLightBesideALitOne)
{
    TopCamera(12.0f);
    Light* sun = SunFromAbove();
    Mesh* box = NewMesh(Box({2, 1, 2}));
    Place(box, NewMaterial({0.2f, 0.6f, 1.0f, 1}, "lit"), {-3, 0, 0});
    Place(box, NewMaterial({0.2f, 0.6f, 1.0f, 1}, "unlit"), {3, 0, 0});
    const struct
    {
        const char* light;
        glm::vec3 euler;
        float intensity;
    } cases[] = {{"from above", {90, 0, 0}, 1.0f}, {"from the side", {0, 90, 0}, 1.0f}, {"off", {90, 0, 0}, 0.0f}};
    int litBrightness[3] = {};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        sun->transform().SetEulerAngles(cases[i].euler);
        sun->intensity = cases[i].intensity;
        Frame();
        const Pixels frame = Frame_();
        const int y = frame.height / 2;
        const Pixel lit = frame.At(frame.width / 2 - frame.width / 7, y);
        const Pixel unlit = frame.At(frame.width / 2 + frame.width / 7, y);
        EXPECT_TRUE(Near(unlit, 51, 153, 255)) << cases[i].light << ": " << unlit;
        litBrightness[i] = lit.Brightness();
    }
    // The lit one takes the light: brightest from above, the ambient light alone from the side.
    EXPECT_GT(litBrightness[0], litBrightness[1] + 60);
    EXPECT_NEAR(litBrightness[1], litBrightness[2], 6);
}

TEST_F(GLRendererTest, TheWindowShowsTheFrameAsDrawnWhereAnOpaquePictureIsSeeThrough)
{
    // An opaque material whose picture has no alpha: the frame's colour is what the window shows,
    // not a blend with what the window held before.
    TopCamera(10.0f);
    SunFromAbove();
    auto picture = std::make_unique<Texture>();
    picture->width = picture->height = 2;
    picture->pixels.assign(2 * 2 * 4, 0);
    for (size_t i = 0; i < picture->pixels.size(); i += 4)
        picture->pixels[i + 1] = 200;   // green, alpha 0
    Material* cutOut = NewMaterial({1, 1, 1, 1}, "unlit");
    cutOut->textures["_MainTex"] = NewPicture(std::move(picture));
    Place(NewMesh(Box({6, 1, 6})), cutOut, {0, 0, 0});
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    Frame();
    const Pixel shown = Screen().At(kWidth / 2, kHeight / 2);
    EXPECT_TRUE(Near(shown, 0, 200, 0)) << shown;
    // Around the box, the camera's background.
    EXPECT_TRUE(Near(Screen().At(5, 5), 51, 102, 153)) << Screen().At(5, 5);
}

TEST_F(GLRendererTest, AColourChangeOfASharedMaterialShowsOnEveryObjectUsingIt)
{
    TopCamera(12.0f);
    SunFromAbove();
    Mesh* box = NewMesh(Box({2, 1, 2}));
    Material* shared = NewMaterial({0, 0, 1, 1});
    Place(box, shared, {-3, 0, 0});
    Place(box, shared, {3, 0, 0});
    Frame();
    Pixels before = Frame_();
    const int left = before.width / 2 - before.width / 7, right = before.width / 2 + before.width / 7;
    const int y = before.height / 2;
    EXPECT_GT(before.At(left, y).b, 200) << before.At(left, y);
    EXPECT_GT(before.At(right, y).b, 200) << before.At(right, y);

    shared->color = {0, 1, 0, 1};
    Frame();
    const Pixels after = Frame_();
    for (int x : {left, right})
    {
        EXPECT_GT(after.At(x, y).g, 200) << after.At(x, y);
        EXPECT_LT(after.At(x, y).b, 10) << after.At(x, y);
    }
}

TEST_F(GLRendererTest, ShadowsFallOnTheGroundWhenTheQualityLevelHasThem)
{
    // A slab above a ground, the sun straight above: the ground under the slab is darker.
    Camera* camera = TopCamera(20.0f);
    camera->transform().SetEulerAngles({60, 0, 0});
    camera->transform().localPosition = {0, 14, -8};
    SunFromAbove();
    Material* grey = NewMaterial({0.6f, 0.6f, 0.6f, 1});
    Place(NewMesh(Box({40, 0.2f, 40})), grey, {0, -0.1f, 0}, "Ground");
    MeshRenderer* slab = Place(NewMesh(Box({3, 0.2f, 3})), NewMaterial({1, 1, 1, 1}), {6, 3, 2}, "Slab");

    // Where the slab's shadow lands on the ground: straight below it.
    const auto groundPixel = [&](glm::vec3 world)
    {
        const glm::vec4 clip =
            camera->ProjectionMatrix() * camera->WorldToCameraMatrix() * glm::vec4(world, 1);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        const glm::ivec2 size = gl->FrameSize();
        return glm::ivec2(int((ndc.x * 0.5f + 0.5f) * float(size.x)),
                          int((0.5f - ndc.y * 0.5f) * float(size.y)));
    };
    struct Case
    {
        int level;
        bool shadows;
    };
    for (const Case c : {Case{2, true}, Case{1, true}, Case{0, false}})
    {
        gl->SetQualityLevel(c.level);
        Frame();
        const Pixels frame = Frame_();
        const glm::ivec2 under = groundPixel({6, 0, 2});
        const glm::ivec2 open = groundPixel({-6, 0, 2});
        const Pixel shaded = frame.At(under.x, under.y), lit = frame.At(open.x, open.y);
        EXPECT_EQ(gl->ShadowMapsLastFrame() > 0, c.shadows) << gl->ActiveQuality().name;
        if (c.shadows)
            EXPECT_LT(shaded.Brightness() + 150, lit.Brightness())
                << gl->ActiveQuality().name << ": under the slab " << shaded << ", in the open " << lit;
        else
            EXPECT_NEAR(shaded.Brightness(), lit.Brightness(), 6) << shaded << " " << lit;
    }
    // A caster that does not cast leaves the ground lit.
    gl->SetQualityLevel(2);
    slab->castShadows = false;
    Frame();
    const Pixels frame = Frame_();
    const glm::ivec2 under = groundPixel({6, 0, 2}), open = groundPixel({-6, 0, 2});
    EXPECT_NEAR(frame.At(under.x, under.y).Brightness(), frame.At(open.x, open.y).Brightness(), 6);
}

TEST_F(GLRendererTest, QualityLevelsChangeResolutionSamplesAndShadows)
{
    TopCamera(10.0f);
    Camera* camera = tw.world.FindObjectOfType<Camera>();
    const std::vector<QualityLevel> levels = StandardQualityLevels();
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].name, "Low");
    EXPECT_EQ(levels[1].name, "Medium");
    EXPECT_EQ(levels[2].name, "High");
    struct Case
    {
        int level;
        glm::ivec2 frame;
        int samples;
    };
    for (const Case c : {Case{0, {480, 270}, 0}, Case{1, {640, 360}, 2}, Case{2, {640, 360}, 4}})
    {
        gl->SetQualityLevel(c.level);
        Frame();
        EXPECT_EQ(gl->FrameSize(), c.frame) << levels[size_t(c.level)].name;
        EXPECT_EQ(camera->pixelWidth, c.frame.x);
        EXPECT_EQ(camera->pixelHeight, c.frame.y);
        EXPECT_EQ(gl->FrameSamples(), c.samples) << levels[size_t(c.level)].name;
        EXPECT_EQ(gl->ShadowDistance(), levels[size_t(c.level)].shadowDistance);
    }
    // The screen is the window's drawable whatever the level.
    EXPECT_EQ(gl->ScreenWidth(), kWidth);
    EXPECT_EQ(gl->ScreenHeight(), kHeight);
}

TEST_F(GLRendererTest, ShadowSlicesReachFurtherAndFurther)
{
    const std::vector<float> splits = ShadowCascadeSplits(0.3f, 120.0f, 3);
    ASSERT_EQ(splits.size(), 4u);
    EXPECT_FLOAT_EQ(splits.front(), 0.3f);
    EXPECT_FLOAT_EQ(splits.back(), 120.0f);
    for (size_t i = 1; i + 1 < splits.size(); ++i)
        EXPECT_GT(splits[i + 1] - splits[i], splits[i] - splits[i - 1]) << i;
    EXPECT_EQ(ShadowCascadeSplits(0.3f, 50.0f, 1), (std::vector<float>{0.3f, 50.0f}));
}

TEST_F(GLRendererTest, TemporaryTargetsComeFromAPoolAndGoBack)
{
    RenderTarget* a = gl->GetTemporary(160, 90);
    RenderTarget* b = gl->GetTemporary(160, 90);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->width, 160);
    EXPECT_EQ(a->height, 90);
    EXPECT_NE(a->gpuHandle, 0u);
    EXPECT_EQ(gl->TakenTemporaryCount(), 2);
    gl->ReleaseTemporary(a);
    EXPECT_EQ(gl->TakenTemporaryCount(), 1);
    // The released one is handed out again: nothing new per frame once the pool has it.
    EXPECT_EQ(gl->GetTemporary(160, 90), a);
    RenderTarget* other = gl->GetTemporary(80, 45);
    EXPECT_NE(other, a);
    gl->ReleaseTemporary(a);
    gl->ReleaseTemporary(b);
    gl->ReleaseTemporary(other);
    gl->ReleaseTemporary(nullptr);
    EXPECT_EQ(gl->TakenTemporaryCount(), 0);
}

namespace
{
// A post effect shaped like the motion blur: pass 0 into a quarter-size target, then pass 1 reads
// that target and writes the final image.
class TwoPassEffect : public ComponentOf<TwoPassEffect>
{
public:
    static constexpr const char* kKindName = "TwoPassEffect";
    Material* material = nullptr;
    glm::ivec2 blurSize{0};
    void OnAfterRender() override
    {
        Renderer* r = TheRenderer();
        RenderTarget* source = r->CurrentFrameTarget();
        RenderTarget* blur = r->GetTemporary(r->ScreenWidth() / 4, r->ScreenHeight() / 4);
        blurSize = {blur->width, blur->height};
        r->Blit(source, blur, material, 0);
        material->SetTexture("_BlurTex", blur);
        r->Blit(source, nullptr, material, 1);
        r->ReleaseTemporary(blur);
    }
};

// The engine's shaders and a probe pass in a scratch assets folder.
class ScratchAssets
{
public:
    ScratchAssets()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "dragstrip-gl-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        root = pattern;
        std::filesystem::copy(std::filesystem::path(DRAGSTRIP_SOURCE_ASSETS_DIR) / "shaders",
                              root / "shaders");
        std::ofstream(root / "shaders" / "probe.frag") << R"(#version 330 core
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform sampler2D _BlurTex;
uniform sampler2D _MaskTex;
uniform int _Pass;
uniform float _Gain;
uniform vec4 _Tint;
uniform vec4 _MainTex_TexelSize;
out vec4 fragColor;
void main()
{
    if (_Pass == 0)
        fragColor = vec4(texture(_MainTex, v_uv).rgb * _Gain, 1.0);
    else
        fragColor = vec4(texture(_BlurTex, v_uv).rgb * texture(_MaskTex, v_uv).rgb * _Tint.rgb, 1.0);
}
)";
        setenv("DRAGSTRIP_ASSETS", root.c_str(), 1);
    }
    // Replaces one of the copied shader files.
    void WriteShader(const std::string& file, const std::string& text) const
    {
        std::ofstream(root / "shaders" / file, std::ios::trunc) << text;
    }
    ~ScratchAssets()
    {
        unsetenv("DRAGSTRIP_ASSETS");
        if (!root.empty())
            std::filesystem::remove_all(root);
    }

private:
    std::filesystem::path root;
};
}   // namespace

TEST_F(GLRendererTest, APostEffectReadsTheFrameAndWritesTheFinalImageThroughMaterialPasses)
{
    ScratchAssets assets;
    TopCamera(10.0f, {0.4f, 0.8f, 0.6f, 1});   // nothing but the background: (102, 204, 153)
    gl->SetQualityLevel(1);

    // Without an effect the screen shows the frame.
    Frame();
    EXPECT_TRUE(Near(Screen().At(kWidth / 2, kHeight / 2), 102, 204, 153))
        << Screen().At(kWidth / 2, kHeight / 2);

    Material* probe = NewMaterial({1, 1, 1, 1}, "probe");
    probe->SetFloat("_Gain", 0.5f);
    probe->SetVector("_Tint", {1, 1, 0.5f, 1});
    gl->SetGlobalTexture("_MaskTex", NewPicture(Picture(1, 1, {{255, 128, 255}})));
    auto* effect = tw.world.FindObjectOfType<Camera>()->gameObject().AddComponent<TwoPassEffect>();
    effect->material = probe;
    Frame();
    Frame();
    // (102, 204, 153) halved by pass 0, then masked (1, 0.5, 1) and tinted (1, 1, 0.5) by pass 1.
    const Pixel shown = Screen().At(kWidth / 2, kHeight / 2);
    EXPECT_TRUE(Near(shown, 51, 51, 38, 4)) << shown;
    EXPECT_EQ(effect->blurSize, glm::ivec2(kWidth / 4, kHeight / 4));
    EXPECT_EQ(gl->TakenTemporaryCount(), 0);
    // Two passes, the frame's scene draws none (no meshes): the blits are counted.
    EXPECT_GE(gl->DrawCallsLastFrame(), 2);

    // A pass whose shader is missing copies its source instead of failing.
    Material* missing = NewMaterial({1, 1, 1, 1}, "no-such-shader");
    effect->material = missing;
    Frame();
    const Pixel copied = Screen().At(kWidth / 2, kHeight / 2);
    EXPECT_TRUE(Near(copied, 102, 204, 153)) << copied;
}

TEST_F(GLRendererTest, TheProgramsNoFirstFrameNeedsAreBuiltLaterAndOneThatFailsOnlyLeavesItsPartOut)
{
    // The shadow maps' program is built when first drawn with (or in the frames after the first),
    // not when the renderer starts: broken by then, it costs the shadows and nothing else. So is
    // the copy of full-screen passes, which the frame does not need to reach the window.
    ScratchAssets assets;
    assets.WriteShader("shadow.frag", "#version 330 core\nthis is not GLSL\n");
    assets.WriteShader("copy.frag", "#version 330 core\nthis is not GLSL either\n");
    Camera* camera = TopCamera(20.0f);
    camera->transform().SetEulerAngles({60, 0, 0});
    camera->transform().localPosition = {0, 14, -8};
    SunFromAbove();
    Place(NewMesh(Box({40, 0.2f, 40})), NewMaterial({0.6f, 0.6f, 0.6f, 1}), {0, -0.1f, 0}, "Ground");
    Place(NewMesh(Box({3, 0.2f, 3})), NewMaterial({1, 0, 0, 1}), {6, 3, 2}, "Slab");
    gl->SetQualityLevel(2);
    ClearRecentLog();
    Frame();
    Frame();
    const Pixels frame = Frame_();
    EXPECT_EQ(gl->ShadowMapsLastFrame(), 0);
    const auto red = [](const Pixel& p)
    {
        return p.r > 120 && p.g < 60 && p.b < 60;
    };
    EXPECT_GT(frame.Count(0, 0, frame.width, frame.height, red), 50) << "the slab is still drawn";
    // The frames after the first build the rest; a pass with nothing to draw it with is left out.
    for (int i = 0; i < 20; ++i)
        Frame();
    gl->Blit(gl->CurrentFrameTarget(), gl->CurrentFrameTarget(), nullptr, 0);
    gl->Blit(gl->CurrentFrameTarget(), nullptr, nullptr, 0);
    const Pixels screen = Screen();
    EXPECT_GT(screen.Count(0, 0, screen.width, screen.height, red), 50) << "the window still shows the frame";
    for (const char* broken : {"shader shadow", "shader copy"})
    {
        int said = 0;
        for (const std::string& line : RecentLogLines())
            said += line.find(broken) != std::string::npos;
        EXPECT_EQ(said, 1) << broken << ": said once, not every frame";
    }
}

TEST_F(GLRendererTest, GameControllersCanWaitForTheFirstFrameAndStartOnce)
{
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0)
        GTEST_SKIP() << "game controllers were started elsewhere in this process";
    {
        SDLInput sdl(*window, tw.input, &gl->Overlay(), SDLInput::Controllers::Later);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
        sdl.StartControllers();
        sdl.StartControllers();
        EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    }
    // Started once, so stopping them once with the input leaves none running.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
}

TEST_F(GLRendererTest, TheUIIsDrawnOverTheFrameInOrderScaledFromTheReferenceCanvas)
{
    TopCamera(10.0f, {0, 0, 0, 1});
    GameObject* canvas = Canvas();
    // A red panel, a blue square drawn over its left part, and white text in its right part.
    GameObject* panel = Widget(canvas, {640, 360}, {400, 200}, "Panel");
    panel->AddComponent<Image>()->color = {1, 0, 0, 1};
    Widget(panel, {100, 100}, {100, 100}, "Square")->AddComponent<Image>()->color = {0, 0, 1, 1};
    Text* label = Label(panel, {300, 100}, {200, 200}, "Label", "WWW", 60, Text::Align::MiddleCenter);
    // Rich text: a green word and a white word on black.
    Label(canvas, {640, 600}, {600, 80}, "Rich", "<color=#00FF00FF>GREEN</color> WHITE", 50,
          Text::Align::MiddleCenter);
    // A bar filled to one half.
    GameObject* bar = Widget(canvas, {640, 100}, {400, 40}, "Bar");
    auto* fill = bar->AddComponent<Image>();
    fill->color = {1, 1, 0, 1};
    fill->type = Image::Type::Filled;
    fill->fillAmount = 0.5f;

    Frame();
    const Pixels screen = Screen();
    // Reference (640, 360) is pixel (320, 180); the panel spans pixels 220..420 x 130..230.
    EXPECT_TRUE(Near(screen.At(230, 140), 255, 0, 0)) << screen.At(230, 140);
    EXPECT_TRUE(Near(screen.At(270, 180), 0, 0, 255)) << screen.At(270, 180);   // the child, on top
    EXPECT_TRUE(Near(screen.At(210, 180), 0, 0, 0)) << screen.At(210, 180);     // outside the panel
    const auto white = [](const Pixel& p)
    {
        return p.r > 200 && p.g > 200 && p.b > 200;
    };
    const auto green = [](const Pixel& p)
    {
        return p.g > 200 && p.r < 60 && p.b < 60;
    };
    EXPECT_GT(screen.Count(320, 130, 420, 230, white), 100);   // the label's glyphs
    EXPECT_EQ(screen.Count(220, 130, 320, 230, white), 0);
    EXPECT_GT(screen.Count(170, 280, 320, 320, green), 50);   // "GREEN" on the left half
    EXPECT_GT(screen.Count(320, 280, 470, 320, white), 50);   // " WHITE" on the right half
    EXPECT_EQ(screen.Count(320, 280, 470, 320, green), 0);
    EXPECT_TRUE(Near(screen.At(250, 50), 255, 255, 0)) << screen.At(250, 50);   // filled half
    EXPECT_TRUE(Near(screen.At(390, 50), 0, 0, 0)) << screen.At(390, 50);       // empty half

    // Nothing changed: no text is drawn again, and the frame costs the same calls.
    const long rendered = gl->UI().TextImages().RenderCount();
    Frame();
    const int calls = gl->DrawCallsLastFrame();
    Frame();
    EXPECT_EQ(gl->UI().TextImages().RenderCount(), rendered);
    EXPECT_EQ(gl->DrawCallsLastFrame(), calls);
    label->text = "MMM";
    Frame();
    EXPECT_GT(gl->UI().TextImages().RenderCount(), rendered);

    // Hidden objects are not drawn.
    panel->SetActive(false);
    Frame();
    EXPECT_TRUE(Near(Screen().At(270, 180), 0, 0, 0)) << Screen().At(270, 180);
}

TEST_F(GLRendererTest, ShapesDrawLinesAndFilledAreasInReferencePixelsOfTheirRectangle)
{
    TopCamera(10.0f, {0, 0, 0, 1});
    GameObject* canvas = Canvas();
    // A drawing area whose top-left corner is at reference (200, 100); its parts are placed from
    // there, in reference pixels, so at half the reference size everything is half as far.
    Shape* shape = Widget(canvas, {400, 300}, {400, 400}, "Drawing")->AddComponent<Shape>();
    shape->AddRect(Rect{0, 0, 100, 100}, Color{0, 0, 1, 1});
    shape->AddLine({{0, 200}, {400, 200}}, 8.0f, Color{1, 0, 0, 1});
    shape->AddStrip({{200, 300}, {200, 400}, {400, 300}, {400, 400}}, Color{0, 1, 0, 1});
    // Drawn in order: the line goes over the filled area it crosses.
    shape->AddRect(Rect{300, 150, 60, 100}, Color{1, 1, 0, 1});
    shape->AddLine({{300, 180}, {360, 180}}, 8.0f, Color{1, 0, 0, 1});

    Frame();
    const Pixels screen = Screen();
    // Reference (200 + x, 100 + y) is pixel ((200 + x) / 2, (100 + y) / 2).
    EXPECT_TRUE(Near(screen.At(125, 75), 0, 0, 255)) << screen.At(125, 75);      // inside the square
    EXPECT_TRUE(Near(screen.At(155, 75), 0, 0, 0)) << screen.At(155, 75);        // beside it
    EXPECT_TRUE(Near(screen.At(150, 150), 255, 0, 0)) << screen.At(150, 150);    // on the line
    EXPECT_TRUE(Near(screen.At(150, 154), 0, 0, 0)) << screen.At(150, 154);      // 4 px below: off it
    EXPECT_TRUE(Near(screen.At(250, 220), 0, 255, 0)) << screen.At(250, 220);    // inside the strip
    EXPECT_TRUE(Near(screen.At(240, 140), 0, 0, 0)) << screen.At(240, 140);      // above it
    EXPECT_TRUE(Near(screen.At(265, 140), 255, 0, 0)) << screen.At(265, 140);    // the line over the fill
    EXPECT_TRUE(Near(screen.At(265, 160), 255, 255, 0)) << screen.At(265, 160);  // the fill itself

    // Hidden with its object, like any widget.
    shape->gameObject().SetActive(false);
    Frame();
    EXPECT_TRUE(Near(Screen().At(125, 75), 0, 0, 0)) << Screen().At(125, 75);
}

TEST_F(GLRendererTest, AWordWiderThanItsBoxIsDrawnSmallerToFitIt)
{
    TopCamera(10.0f, {0, 0, 0, 1});
    GameObject* canvas = Canvas();
    // A nickname of sixteen wide letters in a header box: it cannot wrap, so it must shrink
    // rather than run into the next label. A word that fits keeps its size.
    Label(canvas, {400, 200}, {290, 64}, "Name", "WWWWWWWWWWWWWWWW", 26, Text::Align::MiddleLeft);
    Label(canvas, {400, 500}, {290, 64}, "Short", "WWW", 26, Text::Align::MiddleLeft);

    Frame();
    const Pixels screen = Screen();
    const auto lit = [](const Pixel& p) { return p.Brightness() > 300; };
    // Reference box 255..545 x 168..232 is pixels 127..273 x 84..116 at this window's half scale.
    EXPECT_GT(screen.Count(127, 84, 273, 116, lit), 200) << "the name is drawn";
    EXPECT_EQ(screen.Count(274, 80, 320, 120, lit), 0) << "and stays inside its box";
    // The short word is drawn at its full size: taller glyphs than the shrunk ones.
    const auto rowsLit = [&](int y0, int y1)
    {
        int rows = 0;
        for (int y = y0; y < y1; ++y)
            rows += screen.Count(127, y, 273, y + 1, lit) > 0 ? 1 : 0;
        return rows;
    };
    EXPECT_GT(rowsLit(234, 266), rowsLit(84, 116));
}

TEST_F(GLRendererTest, RawImagesTurnWithTheirObjectAndButtonsShowTheirState)
{
    TopCamera(10.0f, {0, 0, 0, 1});
    GameObject* canvas = Canvas();
    tw.InstallUI();

    // A dial arrow: red on its left half, green on its right; turned 90 degrees the green points up.
    Texture* arrow = NewPicture(Picture(4, 1, {{255, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 255, 0}}));
    GameObject* dial = Widget(canvas, {200, 200}, {200, 100}, "Arrow");
    dial->AddComponent<RawImage>()->texture = arrow;
    // (200, 200) is pixel (100, 100); the arrow is 100 x 50 pixels.
    Frame();
    EXPECT_TRUE(Near(Screen().At(75, 100), 255, 0, 0)) << Screen().At(75, 100);
    EXPECT_TRUE(Near(Screen().At(125, 100), 0, 255, 0)) << Screen().At(125, 100);
    dial->transform.SetLocalEulerAngles({0, 0, 90});
    Frame();
    EXPECT_TRUE(Near(Screen().At(100, 75), 0, 255, 0)) << Screen().At(100, 75);
    EXPECT_TRUE(Near(Screen().At(100, 125), 255, 0, 0)) << Screen().At(100, 125);
    EXPECT_TRUE(Near(Screen().At(65, 100), 0, 0, 0)) << Screen().At(65, 100);   // now only 50 wide

    // A picture that comes with its maker instead of its pixels is made when it is first drawn.
    Texture* later = NewPicture(std::make_unique<Texture>());
    int makes = 0;
    later->maker = [&makes](Texture& t)
    {
        ++makes;
        t = *Picture(1, 1, {{255, 255, 0}});
    };
    dial->GetComponent<RawImage>()->texture = later;
    dial->transform.SetLocalEulerAngles({0, 0, 0});
    Frame();
    Frame();
    EXPECT_TRUE(Near(Screen().At(100, 100), 255, 255, 0)) << Screen().At(100, 100);
    EXPECT_EQ(makes, 1);
    EXPECT_FALSE(later->Pending());
    dial->GetComponent<RawImage>()->texture = arrow;

    // A colour-tint button: its normal colour, then its pressed colour while held.
    GameObject* tintObject = Widget(canvas, {600, 200}, {200, 100}, "Tint");
    auto* tintImage = tintObject->AddComponent<Image>();
    auto* tint = tintObject->AddComponent<Button>();
    tint->targetGraphic = tintImage;
    tint->colors.normalColor = {0, 1, 0, 1};
    tint->colors.pressedColor = {0.5f, 0, 0, 1};
    // A sprite-swap button: its image's red picture, then the blue pressed sprite.
    GameObject* swapObject = Widget(canvas, {1000, 200}, {200, 100}, "Swap");
    auto* swapImage = swapObject->AddComponent<Image>();
    swapImage->sprite = NewPicture(Picture(1, 1, {{255, 0, 0}}));
    auto* swap = swapObject->AddComponent<Button>();
    swap->transition = Transition::SpriteSwap;
    swap->spriteState.pressedSprite = NewPicture(Picture(1, 1, {{0, 0, 255}}));
    Frame();
    EXPECT_TRUE(Near(Screen().At(300, 100), 0, 255, 0)) << Screen().At(300, 100);
    EXPECT_TRUE(Near(Screen().At(500, 100), 255, 0, 0)) << Screen().At(500, 100);

    TheUISystem()->PointerDown(*tint);
    Frame();
    EXPECT_TRUE(Near(Screen().At(300, 100), 128, 0, 0)) << Screen().At(300, 100);
    TheUISystem()->PointerUp(*tint);
    TheUISystem()->PointerDown(*swap);
    Frame();
    EXPECT_TRUE(Near(Screen().At(500, 100), 0, 0, 255)) << Screen().At(500, 100);
    TheUISystem()->PointerUp(*swap);
}

namespace
{
SDL_Event MouseButton(bool down, int x, int y)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = 0;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event KeyEvent(bool down, SDL_Keycode code)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = code;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
    return e;
}
}   // namespace

TEST_F(GLRendererTest, SDLEventsBecomeThePointerKeysAndTypedText)
{
    SDLInput sdl(*window, tw.input, &gl->Overlay());
    Input& in = tw.input;

    // The mouse in a 640 x 360 window: reference pixels are twice the window's.
    sdl.Handle(tw.world, MouseButton(true, 100, 50));
    EXPECT_TRUE(in.pointerHeld);
    EXPECT_TRUE(in.pointerPressedThisFrame);
    EXPECT_EQ(in.pointerPosition, glm::vec2(200, 100));
    sdl.Handle(tw.world, MouseButton(false, 110, 60));
    EXPECT_FALSE(in.pointerHeld);
    in.EndFrame();

    // The first finger is the pointer; a second one is a touch of its own, and SDL's mouse copies
    // of touches are nothing.
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 7;
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.5f;
    sdl.Handle(tw.world, finger);
    EXPECT_TRUE(in.pointerHeld);
    EXPECT_EQ(in.pointerPosition, glm::vec2(320, 360));
    SDL_Event second = finger;
    second.tfinger.fingerId = 8;
    second.tfinger.x = 0.9f;
    sdl.Handle(tw.world, second);
    ASSERT_EQ(in.otherTouches.size(), 1u);
    EXPECT_EQ(in.otherTouches[0].id, 8);
    EXPECT_TRUE(in.otherTouches[0].held && in.otherTouches[0].pressedThisFrame);
    EXPECT_EQ(in.otherTouches[0].position, glm::vec2(1152, 360));
    SDL_Event copy = MouseButton(false, 600, 300);
    copy.button.which = SDL_TOUCH_MOUSEID;
    sdl.Handle(tw.world, copy);
    EXPECT_TRUE(in.pointerHeld);
    EXPECT_EQ(in.pointerPosition, glm::vec2(320, 360));
    finger.type = SDL_FINGERUP;
    sdl.Handle(tw.world, finger);
    EXPECT_FALSE(in.pointerHeld);
    EXPECT_TRUE(in.otherTouches[0].held) << "the second finger stays down when the first lifts";
    second.type = SDL_FINGERUP;
    sdl.Handle(tw.world, second);
    EXPECT_TRUE(in.otherTouches[0].releasedThisFrame);
    in.EndFrame();
    EXPECT_TRUE(in.otherTouches.empty());

    // A key held by the keyboard and by a controller stays held until both let go.
    sdl.Handle(tw.world, KeyEvent(true, SDLK_SPACE));
    EXPECT_TRUE(in.KeyDown(Key::Space));
    SDL_Event pad{};
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    pad.cbutton.which = 3;
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    sdl.Handle(tw.world, pad);
    sdl.Handle(tw.world, KeyEvent(false, SDLK_SPACE));
    EXPECT_TRUE(in.KeyHeld(Key::Space));
    pad.type = SDL_CONTROLLERBUTTONUP;
    sdl.Handle(tw.world, pad);
    EXPECT_FALSE(in.KeyHeld(Key::Space));
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_START;
    sdl.Handle(tw.world, pad);
    EXPECT_TRUE(in.KeyDown(Key::Escape));
    in.EndFrame();

    // Closing the window ends the run.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    sdl.Handle(tw.world, quit);
    EXPECT_TRUE(tw.world.quitRequested);
}

TEST_F(GLRendererTest, AFocusedInputFieldTakesTypedTextAndTheFirstKeyReplacesItsSelectedText)
{
    TopCamera(10.0f, {0, 0, 0, 1});
    GameObject* canvas = Canvas();
    tw.InstallUI();
    GameObject* fieldObject = Widget(canvas, {640, 360}, {400, 80}, "Nickname");
    fieldObject->AddComponent<Image>()->color = {0.2f, 0.2f, 0.2f, 1};
    auto* field = fieldObject->AddComponent<InputField>();
    GameObject* textObject = Widget(fieldObject, {200, 40}, {380, 70}, "Text");
    auto* text = textObject->AddComponent<Text>();
    text->fontSize = 40;
    text->raycastTarget = false;
    field->textComponent = text;
    field->SetText("Player");
    std::vector<std::string> changes;
    field->onValueChanged.AddListener([&](const std::string& v) { changes.push_back(v); });

    SDLInput sdl(*window, tw.input, &gl->Overlay());
    const auto pump = [&]
    {
        sdl.PumpEvents(tw.world);
        tw.world.RunFrame(TestWorld::kFrame);
        gl->Present();
    };
    SDL_Event e = MouseButton(true, 320, 180);
    SDL_PushEvent(&e);
    pump();
    e = MouseButton(false, 320, 180);
    SDL_PushEvent(&e);
    pump();
    ASSERT_EQ(TheUISystem()->FocusedInputField(), field);
    pump();
    EXPECT_EQ(gl->Overlay().selectedAllIn, field);   // the whole text is selected on focus
    EXPECT_TRUE(SDL_IsTextInputActive());
    // The selection is drawn behind the text.
    const auto selection = [](const Pixel& p)
    {
        return p.b > 200 && p.r > 120 && p.r < 210;
    };
    EXPECT_GT(Screen().Count(230, 160, 410, 200, selection), 100);

    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::snprintf(typed.text.text, sizeof typed.text.text, "%s", "Zoë");
    SDL_PushEvent(&typed);
    pump();
    EXPECT_EQ(field->text, "Zoë");
    EXPECT_EQ(text->text, "Zoë");
    EXPECT_EQ(gl->Overlay().selectedAllIn, nullptr);
    e = KeyEvent(true, SDLK_BACKSPACE);
    SDL_PushEvent(&e);
    pump();
    EXPECT_EQ(field->text, "Zo");
    // Letters typed into the field are not game keys.
    e = KeyEvent(true, SDLK_w);
    SDL_PushEvent(&e);
    sdl.PumpEvents(tw.world);
    EXPECT_FALSE(tw.input.KeyHeld(Key::W));
    EXPECT_EQ(changes, (std::vector<std::string>{"", "Z", "Zo", "Zoë", "Zo"}));

    // A press elsewhere takes the keyboard away from the field.
    e = MouseButton(true, 20, 20);
    SDL_PushEvent(&e);
    pump();
    e = MouseButton(false, 20, 20);
    SDL_PushEvent(&e);
    pump();
    pump();
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(GLRendererTest, AClickedDropdownOpensItsListAndAPressOnAnOptionChoosesIt)
{
    TopCamera(10.0f, {0, 0, 0, 1});
    GameObject* canvas = Canvas();
    tw.InstallUI();
    // A button under where the list opens: the list must take the press, not the button.
    GameObject* under = Widget(canvas, {640, 440}, {300, 60}, "Under");
    under->AddComponent<Image>();
    int underClicks = 0;
    under->AddComponent<Button>()->onClick.AddListener([&] { ++underClicks; });

    GameObject* dropObject = Widget(canvas, {640, 360}, {300, 60}, "Regions");
    dropObject->AddComponent<Image>()->color = {0.3f, 0.3f, 0.3f, 1};
    auto* dropdown = dropObject->AddComponent<Dropdown>();
    dropdown->options = {"Europe", "Asia", "America"};
    int chosen = -1;
    dropdown->onValueChanged.AddListener([&](int v) { chosen = v; });

    SDLInput sdl(*window, tw.input, &gl->Overlay());
    const auto click = [&](int x, int y)
    {
        SDL_Event e = MouseButton(true, x, y);
        SDL_PushEvent(&e);
        sdl.PumpEvents(tw.world);
        tw.world.RunFrame(TestWorld::kFrame);
        e = MouseButton(false, x, y);
        SDL_PushEvent(&e);
        sdl.PumpEvents(tw.world);
        tw.world.RunFrame(TestWorld::kFrame);
        sdl.PumpEvents(tw.world);
        tw.world.RunFrame(TestWorld::kFrame);
        gl->Present();
    };
    click(320, 180);   // the drop-down, reference (640, 360)
    ASSERT_EQ(gl->Overlay().openDropdown, dropdown);
    // The list is drawn: light rows below the drop-down (reference rows from 390 down, 60 high).
    EXPECT_GT(Screen().At(320, 230).Brightness(), 600) << Screen().At(320, 230);

    click(320, 275);   // the third row: reference y 510..570
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(dropdown->value, 2);
    EXPECT_EQ(gl->Overlay().openDropdown, nullptr);
    click(320, 220);   // the list is closed: now the button below takes the click
    EXPECT_EQ(underClicks, 1);

    // A press outside an open list closes it and chooses nothing.
    click(320, 180);
    ASSERT_EQ(gl->Overlay().openDropdown, dropdown);
    click(20, 20);
    EXPECT_EQ(gl->Overlay().openDropdown, nullptr);
    EXPECT_EQ(dropdown->value, 2);
    EXPECT_EQ(underClicks, 1);
}

TEST_F(GLRendererTest, WorldSpaceCanvasWidgetsAreDrawnInTheSceneFacingTheCameraAndHiddenBehindMeshes)
{
    // A camera looking along +Z; a 200 x 100 pixel red tag on a canvas 10 units ahead, at 100
    // pixels per unit: 2 x 1 units, so 62 x 31 pixels of a 360-pixel-high frame at 60 degrees.
    GameObject* eye = tw.world.CreateObject("Camera");
    eye->tag = "MainCamera";
    Camera* camera = eye->AddComponent<Camera>();
    camera->background = {0.2f, 0.4f, 0.6f, 1};
    SunFromAbove();
    GameObject* labels = tw.world.CreateObject("Labels");
    labels->transform.localPosition = {0, 0, 10};
    auto* canvas = labels->AddComponent<WorldSpaceCanvas>();
    GameObject* tag = Widget(labels, {0, 0}, {200, 100}, "Tag");
    tag->GetComponent<RectTransform>()->anchorMin =
        tag->GetComponent<RectTransform>()->anchorMax = {0.5f, 0.5f};
    tag->AddComponent<RawImage>()->color = {1, 0, 0, 1};

    const auto isRed = [](const Pixel& p)
    {
        return p.r > 200 && p.g < 40 && p.b < 40;
    };
    const auto redPixels = [&]
    {
        Frame();
        const Pixels frame = Frame_();
        return frame.Count(0, 0, frame.width, frame.height, isRed);
    };
    const glm::ivec2 size = gl->FrameSize();
    ASSERT_EQ(size.y, kHeight);
    const float focal = float(size.y) / (2.0f * std::tan(glm::radians(30.0f)));
    const float expected = (2.0f * focal / 10.0f) * (1.0f * focal / 10.0f);

    // Turned away from the camera, it still faces it; told not to, it is seen edge on.
    struct Case
    {
        float yaw;
        bool faceCamera;
        bool seen;
    };
    for (const Case c :
         {Case{0, true, true}, Case{90, true, true}, Case{0, false, true}, Case{90, false, false}})
    {
        labels->transform.SetEulerAngles({0, c.yaw, 0});
        canvas->faceCamera = c.faceCamera;
        const int red = redPixels();
        if (c.seen)
            EXPECT_NEAR(float(red), expected, expected * 0.2f)
                << "yaw " << c.yaw << " facing " << c.faceCamera;
        else
            EXPECT_LT(red, 40) << "yaw " << c.yaw << " facing " << c.faceCamera;
    }
    labels->transform.SetEulerAngles({0, 0, 0});
    canvas->faceCamera = true;

    // In the scene, not over it: the screen overlay leaves the tag out, and a box in front of it
    // hides its middle.
    Frame();
    const Pixels frame = Frame_();
    const Pixels screen = Screen();
    EXPECT_TRUE(isRed(frame.At(size.x / 2, size.y / 2))) << frame.At(size.x / 2, size.y / 2);
    EXPECT_EQ(screen.Count(0, 0, 60, 40, isRed), 0) << "drawn at the canvas' top left as screen UI";
    Place(NewMesh(Box({0.5f, 0.5f, 0.5f})), NewMaterial({0, 1, 0, 1}), {0, 0, 5}, "Blocker");
    Frame();
    const Pixels hidden = Frame_();
    EXPECT_FALSE(isRed(hidden.At(size.x / 2, size.y / 2))) << hidden.At(size.x / 2, size.y / 2);
    EXPECT_TRUE(isRed(hidden.At(size.x / 2 - 25, size.y / 2 - 12)))
        << "the corner of the tag shows beside the box";

    // Behind the camera it is not drawn at all.
    labels->transform.localPosition = {0, 0, -10};
    EXPECT_EQ(redPixels(), 0);
}

TEST_F(GLRendererTest, WorldSpaceCanvasTextIsDrawnInItsColours)
{
    GameObject* eye = tw.world.CreateObject("Camera");
    eye->tag = "MainCamera";
    eye->AddComponent<Camera>()->background = {0, 0, 0, 1};
    GameObject* labels = tw.world.CreateObject("Labels");
    labels->transform.localPosition = {0, 0, 4};
    labels->AddComponent<WorldSpaceCanvas>();
    GameObject* name = Widget(labels, {0, 0}, {300, 80}, "Name");
    name->GetComponent<RectTransform>()->anchorMin =
        name->GetComponent<RectTransform>()->anchorMax = {0.5f, 0.5f};
    Text* text = name->AddComponent<Text>();
    text->text = "<color=#00FF21FF>Player</color>4711";
    text->fontSize = 40;
    text->alignment = Text::Align::MiddleCenter;
    Frame();
    const Pixels frame = Frame_();
    const int green =
        frame.Count(0, 0, frame.width, frame.height, [](const Pixel& p) { return p.g > 180 && p.r < 60; });
    const int white = frame.Count(0, 0, frame.width, frame.height,
                                  [](const Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; });
    EXPECT_GT(green, 60);
    EXPECT_GT(white, 60);
    // The coloured word comes first: its pixels lie left of the white ones.
    int greenX = 0, whiteX = 0, greens = 0, whites = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
        {
            const Pixel p = frame.At(x, y);
            if (p.g > 180 && p.r < 60)
                greenX += x, ++greens;
            else if (p.r > 200 && p.g > 200 && p.b > 200)
                whiteX += x, ++whites;
        }
    ASSERT_GT(greens * whites, 0);
    EXPECT_LT(greenX / greens, whiteX / whites);
}

TEST_F(GLRendererTest, ButtonsShowEveryStateInBothTransitionModes)
{
    TopCamera(10.0f, {0, 0, 0, 1});
    GameObject* canvas = Canvas();
    tw.InstallUI();
    const auto plain = [&](Pixel p)
    {
        return NewPicture(Picture(1, 1, {p}));
    };

    GameObject* tintObject = Widget(canvas, {300, 200}, {200, 100}, "Tint");
    tintObject->AddComponent<Image>();
    auto* tint = tintObject->AddComponent<Button>();
    tint->colors.normalColor = {0, 1, 0, 1};
    tint->colors.highlightedColor = {1, 1, 0, 1};
    tint->colors.pressedColor = {0.5f, 0, 0, 1};
    tint->colors.disabledColor = {0, 0, 1, 1};
    GameObject* swapObject = Widget(canvas, {900, 200}, {200, 100}, "Swap");
    swapObject->AddComponent<Image>()->sprite = plain({255, 0, 0});
    auto* swap = swapObject->AddComponent<Button>();
    swap->transition = Transition::SpriteSwap;
    swap->colors.pressedColor = {0, 0, 0, 1};   // not used by a sprite swap
    swap->spriteState.highlightedSprite = plain({255, 255, 0});
    swap->spriteState.pressedSprite = plain({0, 0, 255});
    swap->spriteState.disabledSprite = plain({128, 128, 128});

    struct Look
    {
        Button* button;
        glm::vec2 centre;   // reference units
        Pixel normal, highlighted, pressed, disabled;
    };
    for (const Look& look :
         {Look{tint, {300, 200}, {0, 255, 0}, {255, 255, 0}, {128, 0, 0}, {0, 0, 255}},
          Look{swap, {900, 200}, {255, 0, 0}, {255, 255, 0}, {0, 0, 255}, {128, 128, 128}}})
    {
        const std::string mode = look.button == tint ? "colour tint" : "sprite swap";
        const glm::ivec2 pixel(look.centre * 0.5f);
        const auto shows = [&](const Pixel& expected, const char* state)
        {
            Frame();
            const Pixel p = Screen().At(pixel.x, pixel.y);
            EXPECT_TRUE(Near(p, expected.r, expected.g, expected.b)) << mode << ", " << state << ": " << p;
        };
        tw.input.SetPointer({640, 600}, false);
        shows(look.normal, "normal");
        tw.input.SetPointer(look.centre, false);
        shows(look.highlighted, "highlighted");
        tw.input.SetPointer(look.centre, true);
        shows(look.pressed, "pressed");
        tw.input.SetPointer({640, 600}, false);
        Frame();
        TheUISystem()->Reset();
        look.button->interactable = false;
        tw.input.SetPointer(look.centre, false);
        shows(look.disabled, "disabled, under the pointer");
    }
}

TEST_F(GLRendererTest, AShowingAdvertCoversTheGameAndTakesThePointerAndKeysUntilClosed)
{
    const AdsSimulation before = GetAdsSimulation();
    SetAdsSimulation(AdsSimulation{0.0, -1.0, ""});   // loads at once, closes only when told
    SDLInput sdl(*window, tw.input, &gl->Overlay());
    gl->UI().advert = HouseAdvertArtwork();   // the card as the game shows it
    TopCamera(10.0f, {0, 0, 0, 1});
    GameObject* canvas = Canvas();
    tw.InstallUI();
    // A game button in the middle of the screen, where the advert's card will lie.
    GameObject* object = Widget(canvas, {640, 360}, {300, 120}, "Play");
    object->AddComponent<Image>()->color = {0, 1, 0, 1};
    int clicks = 0;
    object->AddComponent<Button>()->onClick.AddPersistentListener([&] { ++clicks; });
    const auto click = [&](glm::vec2 reference)
    {
        const glm::ivec2 at(reference * 0.5f);
        sdl.PumpEvents(tw.world);
        sdl.Handle(tw.world, MouseButton(true, at.x, at.y));
        Frame();
        sdl.PumpEvents(tw.world);
        sdl.Handle(tw.world, MouseButton(false, at.x, at.y));
        Frame();
    };
    click({640, 360});
    ASSERT_EQ(clicks, 1);

    auto ad = std::make_unique<InterstitialAd>("test-unit");
    ad->LoadAd(AdRequest{});
    for (int i = 0; i < 200 && !ad->IsLoaded(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(ad->IsLoaded());
    // Space is held for the gas as the advert comes up: the game lets go of it.
    sdl.Handle(tw.world, KeyEvent(true, SDLK_SPACE));
    ASSERT_TRUE(ad->Show());
    sdl.PumpEvents(tw.world);
    EXPECT_FALSE(tw.input.KeyHeld(Key::Space));
    Frame();

    // Drawn over everything: the game darkened at the edge, the card's yellow and blue in the middle.
    const Pixels covered = Screen();
    const Rect card = AdvertCardRect();
    const auto pixelOf = [](glm::vec2 reference)
    {
        return glm::ivec2(reference * 0.5f);
    };
    const glm::ivec2 yellow = pixelOf({card.x + 20, card.y + card.height * 0.6f});
    const glm::ivec2 blue = pixelOf({card.x + card.width - 20, card.y + card.height * 0.6f});
    EXPECT_TRUE(Near(covered.At(yellow.x, yellow.y), 250, 194, 26, 12)) << covered.At(yellow.x, yellow.y);
    EXPECT_TRUE(Near(covered.At(blue.x, blue.y), 26, 84, 209, 12)) << covered.At(blue.x, blue.y);

    // The game's button below gets no click, keys do not reach the game; a click beside the close
    // button leaves the advert up.
    click({640, 360});
    sdl.Handle(tw.world, KeyEvent(true, SDLK_n));
    EXPECT_FALSE(tw.input.KeyHeld(Key::N));
    sdl.Handle(tw.world, KeyEvent(false, SDLK_n));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(ad->IsShowing());

    // Its close button closes it, and the game has the pointer again.
    click(AdvertCloseButtonRect().Center());
    EXPECT_FALSE(ad->IsShowing());
    click({640, 360});
    EXPECT_EQ(clicks, 2);
    // Uncovered (tinted by the button's selected look).
    EXPECT_TRUE(Near(Screen().At(320, 180), 0, 245, 0)) << Screen().At(320, 180);

    // Escape (the back key) closes an advert as well.
    auto second = std::make_unique<InterstitialAd>("test-unit");
    second->LoadAd(AdRequest{});
    for (int i = 0; i < 200 && !second->IsLoaded(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(second->Show());
    sdl.PumpEvents(tw.world);
    sdl.Handle(tw.world, KeyEvent(true, SDLK_ESCAPE));
    EXPECT_FALSE(second->IsShowing());
    EXPECT_FALSE(tw.input.KeyDown(Key::Escape)) << "the back key closed the advert; it does not also pause";
    sdl.Handle(tw.world, KeyEvent(false, SDLK_ESCAPE));
    SetAdsSimulation(before);
}

namespace
{
// The frame's pixel a world point is drawn at.
glm::ivec2 PixelOf(const Camera& camera, glm::ivec2 frameSize, glm::vec3 world)
{
    const glm::vec4 clip = camera.ProjectionMatrix() * camera.WorldToCameraMatrix() * glm::vec4(world, 1);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {int((ndc.x * 0.5f + 0.5f) * float(frameSize.x)), int((0.5f - ndc.y * 0.5f) * float(frameSize.y))};
}
}   // namespace

// Static meshes of one material are one draw, and stay right as the scene changes under them: a
// mesh laid later shows, a moved one shows where it went and not where it was, a hidden one goes;
// meshes that move, drawn instanced, each show where they are. Every case takes as many draws as
// a single box would: the shadow maps included.
TEST_F(GLRendererTest, StaticMeshesAreMergedAndRepeatedMeshesInstancedAndBothFollowTheScene)
{
    const Camera* camera = TopCamera(24.0f);
    SunFromAbove({70, 20, 0});
    Mesh* box = NewMesh(Box({1.5f, 1, 1.5f}));
    Material* red = NewMaterial({1, 0, 0, 1});
    Material* green = NewMaterial({0, 1, 0, 1});
    std::vector<MeshRenderer*> still, moving;
    for (int i = 0; i < 4; ++i)
    {
        still.push_back(Place(box, red, {-6.0f + 4.0f * float(i), 0, 4}, "Still"));
        still.back()->isStatic = true;
        moving.push_back(Place(box, green, {-6.0f + 4.0f * float(i), 0, -4}, "Moving"));
    }
    const auto isRed = [](const Pixel& p) { return p.r > 150 && p.g < 60 && p.b < 60; };
    const auto isGreen = [](const Pixel& p) { return p.g > 150 && p.r < 60 && p.b < 60; };
    const auto expectBoxes = [&](const char* step)
    {
        const Pixels frame = Frame_();
        for (const auto* group : {&still, &moving})
            for (const MeshRenderer* r : *group)
            {
                const glm::ivec2 at = PixelOf(*camera, gl->FrameSize(), r->transform().Position());
                const Pixel p = frame.At(at.x, at.y);
                const bool shown = r->IsActiveAndEnabled();
                EXPECT_EQ(group == &still ? isRed(p) : isGreen(p), shown)
                    << step << ": " << r->gameObject().name << " at " << r->transform().Position().x << ", "
                    << r->transform().Position().z << " reads " << p;
            }
    };

    for (const int level : {0, 2})   // without shadows, and with three shadow maps
    {
        gl->SetQualityLevel(level);
        Frame();
        Frame();
        const int draws = gl->DrawCallsThisFrame();
        expectBoxes("all laid");

        // One more of each: no more draws.
        still.push_back(Place(box, red, {10, 0, 4}, "Still"));
        still.back()->isStatic = true;
        moving.push_back(Place(box, green, {10, 0, -4}, "Moving"));
        Frame();
        EXPECT_EQ(gl->DrawCallsThisFrame(), draws) << "level " << level;
        expectBoxes("one more laid");

        // A static box moved anyway, a moving one moved, one of each hidden.
        const glm::vec3 stillWas = still[1]->transform().Position();
        still[1]->transform().localPosition = {-2, 0, 8};
        moving[2]->transform().localPosition = {2, 0, -8};
        still[3]->gameObject().SetActive(false);
        moving[0]->gameObject().SetActive(false);
        Frame();
        EXPECT_EQ(gl->DrawCallsThisFrame(), draws) << "level " << level;
        expectBoxes("moved and hidden");
        const glm::ivec2 was = PixelOf(*camera, gl->FrameSize(), stillWas);
        EXPECT_FALSE(isRed(Frame_().At(was.x, was.y))) << "the moved static box is still drawn where it was";

        still[1]->transform().localPosition = stillWas;
        moving[2]->transform().localPosition = {2, 0, -4};
        still[3]->gameObject().SetActive(true);
        moving[0]->gameObject().SetActive(true);
        tw.world.Destroy(&still.back()->gameObject());
        tw.world.Destroy(&moving.back()->gameObject());
        still.pop_back();
        moving.pop_back();
        Frame();
    }
}
