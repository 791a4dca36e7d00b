// The motion blur drawn for real on the first race scene, in a hidden window of SDL's off-screen
// driver (Mesa's software OpenGL, as under xvfb-run): while the camera travels down the strip the
// picture loses its fine detail, while it stands the picture is exactly what the camera drew.
//
// The frames are written as PNGs into $DRAGSTRIP_TEST_SCREENSHOTS when that is set, so the pair
// can be looked at. Where no OpenGL 3.3 context can be had off screen, the test is skipped.
#include "app/GameContent.h"
#include "app/QualityLevels.h"
#include "effects/FastMotionBlur.h"
#include "platform/Content.h"
#include "platform/GLRenderer.h"
#include "platform/Screenshot.h"
#include "platform/Window.h"
#include "support/OffscreenWindow.h"
#include "support/TestWorld.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 640;
constexpr int kHeight = 360;

// A framebuffer's pixels (0 = the window's back buffer), bottom row first, RGBA.
std::vector<unsigned char> Read(unsigned int framebuffer)
{
    std::vector<unsigned char> rgba(size_t(kWidth * kHeight) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// Fine detail of a region: the sum of the colour differences between neighbouring pixels. A blur
// spreads every edge over many pixels and so lowers it.
long Detail(const std::vector<unsigned char>& rgba, int x0, int y0, int x1, int y1)
{
    long sum = 0;
    auto at = [&](int x, int y, int c)
    {
        return int(rgba[(size_t(y) * kWidth + size_t(x)) * 4 + size_t(c)]);
    };
    for (int y = y0; y < y1 - 1; ++y)
        for (int x = x0; x < x1 - 1; ++x)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(at(x + 1, y, c) - at(x, y, c)) + std::abs(at(x, y + 1, c) - at(x, y, c));
    return sum;
}

int LargestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

class FastMotionBlurImage : public ::testing::Test
{
protected:
    std::unique_ptr<Window> window;
    std::unique_ptr<GLRenderer> gl;
    TestWorld tw;   // declared last: its scene goes before the renderer and the context
    std::string shots;

    void SetUp() override
    {
        std::string error;
        window = OpenOffscreenWindow(kWidth, kHeight, error);
        if (!window)
            GTEST_SKIP() << error;
        gl = GLRenderer::Create(*window, error);
        ASSERT_TRUE(gl) << error;
        // The game's top level, and the same level without motion blur: the only difference between
        // the pictures compared below.
        gl->qualityLevels = StandardQualityLevels();
        QualityLevel sharp = gl->qualityLevels.back();
        sharp.name = "High without motion blur";
        sharp.motionBlur = false;
        gl->qualityLevels.push_back(sharp);
        tw.world.renderer = gl.get();
        if (const char* dir = std::getenv("DRAGSTRIP_TEST_SCREENSHOTS"))
            shots = dir;

        ContentErrors errors;
        ASSERT_TRUE(LoadGameContent(errors)) << FormatContentErrors(errors);
        tw.world.SetBuildList({{"Race1", [this]
                                {
                                    ContentErrors sceneErrors;
                                    EXPECT_TRUE(LoadSceneFile("scenes/race1.json", tw.world, sceneErrors))
                                        << FormatContentErrors(sceneErrors);
                                }}});
    }
    void TearDown() override
    {
        tw.world.Clear();
        tw.world.renderer = tw.renderer.get();
    }

    // Draws a frame at a quality level and reads the final image without the UI: what the blur's
    // composite wrote into the window, or else the camera's own picture.
    std::vector<unsigned char> Frame(int quality, const char* name)
    {
        gl->SetQualityLevel(quality);
        tw.world.RunFrame(TestWorld::kFrame);
        EXPECT_EQ(gl->FrameSize(), glm::ivec2(kWidth, kHeight));
        const bool composited = gl->qualityLevels[size_t(quality)].motionBlur;
        std::vector<unsigned char> image = Read(composited ? 0 : gl->CurrentFrameTarget()->gpuHandle);
        gl->Present();
        if (!shots.empty())
        {
            std::string error;
            std::filesystem::create_directories(shots);
            EXPECT_TRUE(SaveScreenshot((std::filesystem::path(shots) / name).string() + ".png", kWidth,
                                       kHeight, error))
                << error;
        }
        return image;
    }
};
}   // namespace

TEST_F(FastMotionBlurImage, TheRaceBlursWhileTheCameraTravelsAndStaysSharpWhileItStands)
{
    tw.world.LoadSceneNow(0);
    FastMotionBlur* blur = tw.world.FindObjectOfType<FastMotionBlur>();
    ASSERT_NE(blur, nullptr) << "the race camera carries the blur";
    ASSERT_TRUE(blur->motionBlurMaterial);
    const int blurred = kStandardQualityIndex;
    const int plain = int(gl->qualityLevels.size()) - 1;
    ASSERT_TRUE(gl->qualityLevels[size_t(blurred)].motionBlur);

    // Standing at the line (the race waits for the player): both levels show the same picture.
    for (int i = 0; i < 3; ++i)
        Frame(blurred, "warm-up");
    const std::vector<unsigned char> standing = Frame(blurred, "race-standing");
    const std::vector<unsigned char> standingPlain = Frame(plain, "race-standing-without-blur");
    EXPECT_LE(LargestDifference(standing, standingPlain), 2) << "a camera standing still gives no blur";

    // Travelling down the strip at about 170 km/h (0.8 units a frame at 60 frames a second). The
    // same step, drawn once with the blur and once without, compared over the picture's sides
    // (the road's edges, barriers and stands; the middle is kept clear by the focus mask).
    Transform& camera = blur->cam->transform();
    const glm::vec3 start = camera.Position();
    std::vector<unsigned char> moving, movingPlain;
    for (int step = 1; step <= 4; ++step)
    {
        camera.SetPosition(start + glm::vec3(0, 0, 0.8f * float(step)));
        Frame(blurred, "warm-up");
    }
    const glm::vec3 before = camera.Position();
    camera.SetPosition(before + glm::vec3(0, 0, 0.8f));
    moving = Frame(blurred, "race-moving");
    // The same two placements for the plain picture: back one step, then the same step again.
    camera.SetPosition(before);
    Frame(plain, "warm-up");
    camera.SetPosition(before + glm::vec3(0, 0, 0.8f));
    movingPlain = Frame(plain, "race-moving-without-blur");

    struct Region
    {
        const char* name;
        int x0, y0, x1, y1;
    };
    // Rows count from the bottom: the lower two thirds of each side, where the verges, barriers,
    // boards and stands pass by.
    long sharpTotal = 0, softTotal = 0;
    for (const Region r : {Region{"left side", 0, 0, kWidth / 3, kHeight * 2 / 3},
                           Region{"right side", kWidth * 2 / 3, 0, kWidth, kHeight * 2 / 3}})
    {
        const long sharp = Detail(movingPlain, r.x0, r.y0, r.x1, r.y1);
        const long soft = Detail(moving, r.x0, r.y0, r.x1, r.y1);
        ASSERT_GT(sharp, 0) << r.name;
        EXPECT_LT(double(soft), 0.9 * double(sharp))
            << r.name << " keeps its detail while the camera travels";
        sharpTotal += sharp;
        softTotal += soft;
    }
    EXPECT_LT(double(softTotal), 0.8 * double(sharpTotal))
        << softTotal << " blurred against " << sharpTotal << " sharp";
    EXPECT_EQ(gl->TakenTemporaryCount(), 0);
}
