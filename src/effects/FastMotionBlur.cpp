#include "effects/FastMotionBlur.h"

#include "platform/Content.h"
#include "platform/Render.h"
#include "platform/Resources.h"

#include <algorithm>

const std::string FastMotionBlur::currentPrevString = "_CurrentToPreviousViewProjectionMatrix";
const std::string FastMotionBlur::distanceString = "_Distance";
const std::string FastMotionBlur::blurTexString = "_BlurTex";
const std::string FastMotionBlur::maskTexString = "_MaskTex";

void FastMotionBlur::Register()
{
    RegisterComponentKind<FastMotionBlur>();
    if (!TheResources().Find<Asset>(kMaterialName))
    {
        auto material = std::make_unique<Material>();
        material->shader = kMaterialName;
        TheResources().Add<Material>(kMaterialName, std::move(material));
    }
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
    v.Field("Distance", Distance);
    v.Field("FastFilter", FastFilter);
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
