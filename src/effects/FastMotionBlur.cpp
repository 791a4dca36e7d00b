#include "effects/FastMotionBlur.h"

#include "platform/Content.h"
#include "platform/Render.h"
#include "platform/Resources.h"

#include <algorithm>

const std::string FastMotionBlur::currentPrevString = "_CurrentToPreviousViewProjectionMatrix";
const std::string FastMotionBlur::distanceString = "_Distance";
const std::string FastMotionBlur::blurTexString = "_BlurTex";
const std::string FastMotionBlur::maskTexString = "_MaskTex";

namespace
{
// Clear in an oval around the lower middle of the screen, where the race camera keeps the player's
// car, rising to full blur towards the edges: the car stays crisp while the world streams past.
std::unique_ptr<Texture> FocusMask()
{
    constexpr int kSize = 64;
    auto t = std::make_unique<Texture>();
    t->width = t->height = kSize;
    t->pixels.resize(size_t(kSize * kSize * 4));
    for (int row = 0; row < kSize; ++row)
        for (int x = 0; x < kSize; ++x)
        {
            // Pictures are stored top row first; v runs up the screen.
            const float u = (float(x) + 0.5f) / kSize;
            const float v = 1.0f - (float(row) + 0.5f) / kSize;
            const float d = glm::length(glm::vec2(u - 0.5f, (v - 0.42f) * 1.4f));
            const float t01 = std::clamp((d - 0.14f) / (0.40f - 0.14f), 0.0f, 1.0f);
            const auto value = static_cast<unsigned char>(255.0f * t01 * t01 * (3.0f - 2.0f * t01) + 0.5f);
            unsigned char* p = &t->pixels[size_t((row * kSize + x) * 4)];
            p[0] = p[1] = p[2] = value;
            p[3] = 255;
        }
    return t;
}
}   // namespace

void FastMotionBlur::Register()
{
    RegisterComponentKind<FastMotionBlur>();
    if (!TheResources().Find<Asset>(kMaterialName))
    {
        auto material = std::make_unique<Material>();
        material->shader = kMaterialName;
        TheResources().Add<Material>(kMaterialName, std::move(material));
    }
    if (!TheResources().Find<Asset>(kFocusMaskName))
        TheResources().Add<Texture>(kFocusMaskName, FocusMask());
}

Texture* FastMotionBlur::WhiteMask()
{
    static Texture white = []
    {
        Texture t;
        t.width = 1;
        t.height = 1;
        t.pixels = {255, 255, 255, 255};
        return t;
    }();
    return &white;
}

glm::ivec2 FastMotionBlur::BlurSize(int screenWidth, int screenHeight, int fastFilter)
{
    const int filter = std::max(1, fastFilter);
    return {std::max(1, screenWidth / filter), std::max(1, screenHeight / filter)};
}

bool FastMotionBlur::QualityWantsBlur(const Renderer& renderer)
{
    const int index = renderer.QualityLevelIndex();
    if (index < 0 || index >= int(renderer.qualityLevels.size()))
        return true;
    return renderer.qualityLevels[size_t(index)].motionBlur;
}

void FastMotionBlur::Fields(FieldVisitor& v)
{
    v.Field("Distance", Distance, {0, 1});
    v.Field("FastFilter", FastFilter, {1, 16});
    v.Field("cam", cam);
    v.Field("motionBlurMaterial", motionBlurMaterial);
    v.Field("mask", mask);
}

void FastMotionBlur::OnSceneStart()
{
    cam = gameObject().GetComponent<Camera>();
    if (Renderer* renderer = TheRenderer())
        renderer->SetGlobalTexture(maskTexString, mask ? mask : WhiteMask());
}

void FastMotionBlur::OnLateFrame()
{
    if (!IsLive(cam))
        return;
    // The camera's own projection: the passes work in the same clip space the matrix describes,
    // whatever the device does with depth afterwards.
    viewProj = cam->ProjectionMatrix() * cam->WorldToCameraMatrix();
    currentToPreviousViewProjectionMatrix = previousViewProjection * glm::inverse(viewProj);
    if (motionBlurMaterial)
    {
        motionBlurMaterial->SetMatrix(currentPrevString, currentToPreviousViewProjectionMatrix);
        motionBlurMaterial->SetFloat(distanceString, 1.0f - Distance);
    }
    previousViewProjection = viewProj;
}

void FastMotionBlur::OnAfterRender()
{
    Renderer* renderer = TheRenderer();
    if (!renderer || !IsLive(cam) || !motionBlurMaterial || !QualityWantsBlur(*renderer))
        return;
    RenderTarget* source = renderer->CurrentFrameTarget();
    // A window with nothing drawn this frame has nothing to blur; without a window the passes
    // still run so that the target pool is used as it would be.
    if (!source && renderer->HasWindow())
        return;

    // The screen's size, not the frame's: a lower resolution scale does not shrink the blur further.
    const glm::ivec2 size = BlurSize(renderer->ScreenWidth(), renderer->ScreenHeight(), FastFilter);
    RenderTarget* blurred = renderer->GetTemporary(size.x, size.y);
    renderer->Blit(source, blurred, motionBlurMaterial, 0);
    motionBlurMaterial->SetTexture(blurTexString, blurred);
    renderer->Blit(source, nullptr, motionBlurMaterial, 1);
    // Pass 1 has been drawn, so the target may go back; the next frame takes it again.
    renderer->ReleaseTemporary(blurred);
}
