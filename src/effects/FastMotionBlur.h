#pragma once
// Blurs the race camera's picture along the camera's own movement, as a two-pass post effect.
//
// After all frame steps it works out the matrix that carries a clip-space point of this frame to
// where the same world point was in the previous frame's clip space, and hands it to the blur
// material with the blur distance. Once the camera has drawn, pass 0 blurs the frame into a small
// temporary target (screen size / FastFilter, from the renderer's pool, back to it at once) and
// pass 1 composites the blur over the sharp frame into the final image. A camera that stands
// still gives the identity matrix, and the composite then shows the sharp frame untouched.
//
// The passes run only while the renderer's quality level has motion blur; the matrix is kept up
// to date either way, so turning the blur on never shows a jump from a stale previous frame.

#include "platform/Object.h"

#include <glm/glm.hpp>

#include <string>

class Camera;
class Material;
class Renderer;
class Texture;

class FastMotionBlur : public ComponentOf<FastMotionBlur>
{
public:
    static constexpr const char* kKindName = "FastMotionBlur";
    // The material the scenes name; its passes are assets/shaders/fast_motion_blur.frag.
    static constexpr const char* kMaterialName = "fast_motion_blur";
    // A mask for a camera that follows a car: clear over the lower middle, full towards the edges.
    static constexpr const char* kFocusMaskName = "fast_motion_blur_focus";

    // Designer fields.
    float Distance = 0.0f;   // the material receives 1 - Distance
    int FastFilter = 4;      // down-sampling of the blur pass; below 1 counts as 1
    Camera* cam = nullptr;   // taken at scene start: the camera on this object
    Material* motionBlurMaterial = nullptr;
    Texture* mask = nullptr;   // where blur may apply; null = everywhere (a plain white picture)

    // The shader's property names: the interface to the material's passes.
    static const std::string currentPrevString;   // "_CurrentToPreviousViewProjectionMatrix"
    static const std::string distanceString;      // "_Distance"
    static const std::string blurTexString;       // "_BlurTex"
    static const std::string maskTexString;       // "_MaskTex", global

    // Matrices, all zero until the first frame (so the first frame's matrix is all zero too).
    glm::mat4 previousViewProjection{0.0f};
    glm::mat4 viewProj{0.0f};
    glm::mat4 currentToPreviousViewProjectionMatrix{0.0f};

    // Size of the blur target for a screen: each side divided by the filter (at least 1), rounding
    // down, and never below one pixel.
    static glm::ivec2 BlurSize(int screenWidth, int screenHeight, int fastFilter);
    // Whether the renderer's quality level in force asks for motion blur (yes with no levels).
    static bool QualityWantsBlur(const Renderer& renderer);
    // The plain white picture that stands in for a missing mask.
    static Texture* WhiteMask();

    // Registers the kind, its material (shader "fast_motion_blur") and the focus mask, once.
    static void Register();

    void Fields(FieldVisitor& v) override;
    void OnSceneStart() override;
    void OnLateFrame() override;
    void OnAfterRender() override;
};
