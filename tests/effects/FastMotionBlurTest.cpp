// The motion blur's bookkeeping without drawing: the blur target's size and its return to the pool,
// the order of the two passes, the matrix that relates consecutive frames, the distance and the
// mask handed to the shader, and the quality switch.
#include "effects/FastMotionBlur.h"

#include "platform/Render.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A renderer that draws nothing and writes down what the effect asks of it.
class RecordingRenderer : public Renderer
{
public:
    // One entry per Blit call, in call order. The tests rely on that order: with two passes a
    // frame, even entries are blur passes and odd ones composites.
    struct BlitCall
    {
        RenderTarget* source;
        RenderTarget* destination;
        int pass;
        RenderTarget* blurTex;   // the material's "_BlurTex" as the pass saw it
        bool destinationTaken;   // whether the destination was still taken while drawn into
    };

    RecordingRenderer(int w, int h) : width(w), height(h) {}

    // Draws nothing and only gives each camera in the world the recorder's screen size.
    void RenderFrame(World& world) override
    {
        for (Camera* c : world.FindObjectsOfType<Camera>())
        {
            c->pixelWidth = width;
            c->pixelHeight = height;
        }
    }
    int ScreenWidth() const override { return width; }
    int ScreenHeight() const override { return height; }
    // Logs each request, then hands out the first free target of exactly this size and makes a new
    // one only if there is none. A target that was not given back would therefore make the pool
    // grow on the next frame, which the pool size check notices.
    RenderTarget* GetTemporary(int w, int h) override
    {
        requested.push_back({w, h});
        for (auto& t : pool)
            if (!t->taken && t->width == w && t->height == h)
            {
                t->taken = true;
                return t.get();
            }
        // Held by unique_ptr so that a target's address stays the same when the vector grows; the
        // recorded blits keep raw pointers to it.
        pool.push_back(std::make_unique<RenderTarget>());
        pool.back()->width = w;
        pool.back()->height = h;
        pool.back()->taken = true;
        return pool.back().get();
    }
    // Only clears the flag. The target stays in the pool, so pointers in earlier blit records
    // remain valid until a test clears the pool.
    void ReleaseTemporary(RenderTarget* target) override
    {
        if (target)
            target->taken = false;
    }
    int TakenTemporaryCount() const override
    {
        int n = 0;
        for (const auto& t : pool)
            n += t->taken ? 1 : 0;
        return n;
    }
    // Looks the blur texture up during the call, since the material may hold something else by the
    // time a test reads the record. The count check comes first because at() throws for a missing
    // name.
    void Blit(RenderTarget* source, RenderTarget* destination, Material* material, int pass) override
    {
        RenderTarget* blurTex = nullptr;
        if (material && material->targetTextures.count(FastMotionBlur::blurTexString))
            blurTex = material->targetTextures.at(FastMotionBlur::blurTexString);
        // A null destination, which stands for the final image, is recorded as not taken; the null
        // check also keeps it from being dereferenced.
        blits.push_back({source, destination, pass, blurTex, destination && destination->taken});
    }
    using Renderer::SetGlobalTexture;
    // Render targets set globally are dropped; only the Texture overload below is recorded, since
    // that is the one the mask test reads.
    void SetGlobalTexture(const std::string&, RenderTarget*) override {}
    void SetGlobalTexture(const std::string& property, Texture* texture) override
    {
        globals[property] = texture;
    }
    // The same address every frame, so a test can recognise the frame's image by comparing a
    // blit's source with it.
    RenderTarget* CurrentFrameTarget() override { return &frame; }

    int width, height;
    RenderTarget frame;
    std::vector<std::unique_ptr<RenderTarget>> pool;
    std::vector<glm::ivec2> requested;
    std::vector<BlitCall> blits;
    std::map<std::string, Texture*> globals;
};

// Compares entry by entry with an absolute tolerance; a difference equal to the tolerance still
// passes. Indexing is column first, as in glm.
bool NearMatrix(const glm::mat4& a, const glm::mat4& b, float tolerance)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::abs(a[c][r] - b[c][r]) > tolerance)
                return false;
    return true;
}

class FastMotionBlurTest : public ::testing::Test
{
protected:
    RecordingRenderer recorder{1920, 1080};
    Material material;
    TestWorld tw;   // last: its scene goes before the renderer it uses

    void SetUp() override { tw.world.renderer = &recorder; }
    // Clears the scene while the recorder is still installed, then gives the world back its own
    // renderer, so it no longer points at the recorder when the fixture is destroyed.
    void TearDown() override
    {
        tw.world.Clear();
        tw.world.renderer = tw.renderer.get();
    }

    // The race camera: a camera with the effect on the same object.
    FastMotionBlur* BlurCamera(glm::vec3 position = {0, 2, -5})
    {
        GameObject* o = tw.world.CreateObject("Main Camera");
        o->tag = "MainCamera";
        o->transform.localPosition = position;
        o->AddComponent<Camera>();
        auto* blur = o->AddComponent<FastMotionBlur>();
        // The material belongs to the fixture, not to the camera, so it survives a cleared scene
        // and the tests can read the values the effect wrote to it.
        blur->motionBlurMaterial = &material;
        return blur;
    }
};
}   // namespace

// Each side is divided on its own and the fraction dropped: 1918 / 4 = 479.5 gives 479, and 1280 /
// 3 = 426.67 gives 426. For 3 x 2 with filter 4 both sides would come to 0, so they are raised to
// 1.
TEST(FastMotionBlurSize, IsTheScreenDividedByTheFilterRoundingDown)
{
    struct Case
    {
        int width, height, filter;
        glm::ivec2 expected;
    };
    for (const Case c : {Case{1920, 1080, 4, {480, 270}}, Case{1918, 1080, 4, {479, 270}},
                         Case{1920, 1080, 1, {1920, 1080}}, Case{1280, 720, 3, {426, 240}},
                         // Below 1 counts as 1: the full screen, never a division by zero or a flip.
                         Case{1920, 1080, 0, {1920, 1080}}, Case{1920, 1080, -2, {1920, 1080}},
                         // A screen smaller than the filter still gets a one-pixel target.
                         Case{3, 2, 4, {1, 1}}})
        EXPECT_EQ(FastMotionBlur::BlurSize(c.width, c.height, c.filter), c.expected)
            << c.width << " x " << c.height << " / " << c.filter;
}

TEST_F(FastMotionBlurTest, BlursIntoAPooledTargetThenCompositesToTheScreenAndGivesTheTargetBack)
{
    struct Case
    {
        int filter;
        glm::ivec2 expected;
    };
    for (const Case c : {Case{4, {480, 270}}, Case{0, {1920, 1080}}, Case{-2, {1920, 1080}}})
    {
        SCOPED_TRACE(c.filter);
        // Each case starts with empty records, an empty pool and no camera. Otherwise a target
        // from the case before would spoil the pool count, and its camera could add passes of its
        // own.
        recorder.requested.clear();
        recorder.blits.clear();
        recorder.pool.clear();
        tw.world.Clear();
        BlurCamera()->FastFilter = c.filter;

        for (int frame = 0; frame < 5; ++frame)
        {
            // One frame at a time, so that a target kept past the end of any single frame shows
            // up, not just one still held after the last.
            tw.RunFrames(1);
            EXPECT_EQ(recorder.TakenTemporaryCount(), 0) << "after frame " << frame;
        }
        // Five frames with two passes each make ten blits, and one target per frame makes five
        // requests. This has to be an ASSERT because the loop below reads the entries in pairs.
        ASSERT_EQ(recorder.blits.size(), 10u) << "two passes a frame";
        ASSERT_EQ(recorder.requested.size(), 5u);
        for (const glm::ivec2 size : recorder.requested)
            EXPECT_EQ(size, c.expected);
        EXPECT_EQ(recorder.pool.size(), 1u) << "the same pooled target every frame";

        RenderTarget* target = recorder.pool.front().get();
        for (size_t i = 0; i < recorder.blits.size(); i += 2)
        {
            const auto& blur = recorder.blits[i];
            const auto& composite = recorder.blits[i + 1];
            EXPECT_EQ(blur.pass, 0);
            EXPECT_EQ(blur.source, &recorder.frame);
            EXPECT_EQ(blur.destination, target);
            EXPECT_TRUE(blur.destinationTaken) << "the target is drawn into while taken";
            EXPECT_EQ(composite.pass, 1);
            EXPECT_EQ(composite.source, &recorder.frame);
            EXPECT_EQ(composite.destination, nullptr) << "the composite writes the final image";
            EXPECT_EQ(composite.blurTex, target) << "the composite reads the blur pass's result";
        }
    }
}

// The matrix equals the previous frame's view-projection times the inverse of the current one. It
// is zero while there is no previous frame, and the identity when both frames saw the same view.
TEST_F(FastMotionBlurTest, AStillCameraGivesTheIdentityAndAMovingOneCarriesPointsToTheirPreviousPlace)
{
    FastMotionBlur* blur = BlurCamera();
    tw.RunFrames(1);
    EXPECT_EQ(blur->currentToPreviousViewProjectionMatrix, glm::mat4(0.0f)) << "no previous frame yet";
    EXPECT_TRUE(material.matrices.count(FastMotionBlur::currentPrevString));

    tw.RunFrames(1);
    EXPECT_TRUE(NearMatrix(blur->currentToPreviousViewProjectionMatrix, glm::mat4(1.0f), 1e-4f))
        << "a camera that stands still";
    EXPECT_EQ(material.matrices.at(FastMotionBlur::currentPrevString),
              blur->currentToPreviousViewProjectionMatrix);

    // Moving, turning and zooming each change the matrix; it then takes a world point's place in
    // this frame's clip space to its place in the previous frame's.
    Camera* cam = blur->cam;
    ASSERT_EQ(cam, blur->gameObject().GetComponent<Camera>()) << "the camera on the same object";
    struct Step
    {
        const char* name;
        void (*change)(Camera&);
    };
    // The steps build on one another: each changes the camera as the last one left it, and the
    // still frame at the end of the loop makes previous and current equal again before the next
    // change.
    for (const Step step : {Step{"travel",
                                 [](Camera& c)
                                 {
                                     c.transform().localPosition.z += 0.8f;
                                 }},
                            Step{"turn",
                                 [](Camera& c)
                                 {
                                     c.transform().Rotate({0, 1, 0}, 2.0f);
                                 }},
                            Step{"zoom", [](Camera& c)
                                 {
                                     c.fieldOfView += 3.0f;
                                 }}})
    {
        SCOPED_TRACE(step.name);
        // Taken before the change, so it is the view-projection of the frame that has just run,
        // the one the effect must have remembered.
        const glm::mat4 before = cam->ProjectionMatrix() * cam->WorldToCameraMatrix();
        step.change(*cam);
        tw.RunFrames(1);
        const glm::mat4 after = cam->ProjectionMatrix() * cam->WorldToCameraMatrix();
        const glm::mat4& m = blur->currentToPreviousViewProjectionMatrix;
        // Shows that the change reached the matrix at all; an identity left over from the still
        // frame would fail here.
        EXPECT_FALSE(NearMatrix(m, glm::mat4(1.0f), 1e-3f));
        for (const glm::vec4 world :
             {glm::vec4(0, 0, 20, 1), glm::vec4(-3, 1, 8, 1), glm::vec4(4, -1, 60, 1)})
        {
            const glm::vec4 carried = m * (after * world);
            const glm::vec4 previous = before * world;
            // Dividing by w compares the places the points project to, depth included, rather than
            // their raw homogeneous coordinates.
            EXPECT_NEAR(carried.x / carried.w, previous.x / previous.w, 1e-4f);
            EXPECT_NEAR(carried.y / carried.w, previous.y / previous.w, 1e-4f);
            EXPECT_NEAR(carried.z / carried.w, previous.z / previous.w, 1e-4f);
        }
        tw.RunFrames(1);
        EXPECT_TRUE(NearMatrix(blur->currentToPreviousViewProjectionMatrix, glm::mat4(1.0f), 1e-4f))
            << "standing again after the change";
    }
}

// One effect runs through all three distances, so the value has to be handed over again each
// frame; setting it once at the start would leave 1.0 in place for 0.25, where 0.75 is expected.
TEST_F(FastMotionBlurTest, HandsTheShaderOneMinusTheDistance)
{
    FastMotionBlur* blur = BlurCamera();
    for (const auto& [distance, expected] :
         {std::pair{0.0f, 1.0f}, std::pair{0.25f, 0.75f}, std::pair{1.0f, 0.0f}})
    {
        blur->Distance = distance;
        tw.RunFrames(1);
        EXPECT_FLOAT_EQ(material.floats.at(FastMotionBlur::distanceString), expected) << distance;
    }
}

TEST_F(FastMotionBlurTest, TheGlobalMaskIsTheGivenPictureOrPlainWhite)
{
    BlurCamera();
    tw.RunFrames(1);
    Texture* white = recorder.globals.at(FastMotionBlur::maskTexString);
    ASSERT_NE(white, nullptr);
    ASSERT_GT(white->width * white->height, 0);
    // Four bytes a pixel. With every one of them at 255, the default mask is white and fully
    // opaque.
    ASSERT_EQ(white->pixels.size(), size_t(white->width * white->height * 4));
    for (unsigned char channel : white->pixels)
        EXPECT_EQ(channel, 255);

    // The second half needs a new effect whose mask is set before its first frame, so the camera
    // with the default mask goes first.
    tw.world.Clear();
    Texture picture;
    picture.width = picture.height = 1;
    picture.pixels = {0, 0, 0, 255};
    BlurCamera()->mask = &picture;
    tw.RunFrames(1);
    EXPECT_EQ(recorder.globals.at(FastMotionBlur::maskTexString), &picture);
}

TEST_F(FastMotionBlurTest, RunsItsPassesOnlyAtQualityLevelsWithMotionBlurAndKeepsTheMatrixEitherWay)
{
    QualityLevel plain, blurred;
    plain.name = "Plain";
    plain.motionBlur = false;
    blurred.name = "Blurred";
    recorder.qualityLevels = {plain, blurred};
    // Index 0 is the level without motion blur and index 1 the one with it, in the order of the
    // list above.
    recorder.SetQualityLevel(0);
    FastMotionBlur* blur = BlurCamera();

    tw.RunFrames(3);
    EXPECT_TRUE(recorder.blits.empty());
    EXPECT_TRUE(recorder.requested.empty());
    // No pass has run yet, but the matrix is already the identity instead of the zero of a first
    // frame, so the effect follows the camera even while its passes are off.
    EXPECT_TRUE(NearMatrix(blur->currentToPreviousViewProjectionMatrix, glm::mat4(1.0f), 1e-4f));

    recorder.SetQualityLevel(1);
    tw.RunFrames(1);
    EXPECT_EQ(recorder.blits.size(), 2u);
    // Switched on while standing, the first blurred frame already relates two real frames.
    EXPECT_TRUE(NearMatrix(blur->currentToPreviousViewProjectionMatrix, glm::mat4(1.0f), 1e-4f));
    EXPECT_EQ(recorder.TakenTemporaryCount(), 0);
}

// With a null material the effect must skip both passes and leave no pooled target taken.
TEST_F(FastMotionBlurTest, LeavesTheImageAloneWithoutAMaterial)
{
    BlurCamera()->motionBlurMaterial = nullptr;
    tw.RunFrames(2);
    EXPECT_TRUE(recorder.blits.empty());
    EXPECT_EQ(recorder.TakenTemporaryCount(), 0);
}
