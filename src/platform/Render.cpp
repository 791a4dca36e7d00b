/*
 * Builds a camera's view and projection matrices, exposes camera, mesh renderer and light fields
 * to a FieldVisitor, applies quality levels, and supplies a renderer that draws nothing. Both
 * matrices are computed afresh on each call, so a moved camera needs no refresh step. The null
 * renderer hands its fixed frame size to the cameras in RenderFrame and lends targets from a pool,
 * where GetTemporary takes one and ReleaseTemporary makes it reusable.
 */
#include "platform/Render.h"

#include "platform/Engine.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

glm::mat4 Camera::ProjectionMatrix() const
{
    return glm::perspective(glm::radians(fieldOfView), Aspect(), nearClip, farClip);
}

glm::mat4 Camera::WorldToCameraMatrix() const
{
    // The scene's frame has +Z forward; camera space looks down -Z, so z is mirrored.
    const glm::mat4 flipZ = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));
    const Transform& t = transform();
    // Scale is left out, so a scaled camera object does not stretch the view.
    const glm::mat4 cameraToWorld =
        glm::translate(glm::mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
    // For an unrotated camera at z = -10, a point at the origin gets z = 10 from the inverse and
    // -10 after the flip: in front of the camera.
    return flipZ * glm::inverse(cameraToWorld);
}

void Camera::Fields(FieldVisitor& v)
{
    // Degrees, and world units: the far plane always lies beyond the near one.
    v.Field("fieldOfView", fieldOfView, {1, 179});
    v.Field("nearClip", nearClip, {0.01, 5});
    v.Field("farClip", farClip, {10, 100000});
    v.Field("background", background);
}

void MeshRenderer::Fields(FieldVisitor& v)
{
    v.Field("mesh", mesh);
    v.Field("material", material);
    v.Field("castShadows", castShadows);
    v.Field("static", isStatic);
}

void MarkStatic(GameObject& root)
{
    std::vector<MeshRenderer*> renderers;
    root.GetComponentsInChildren(renderers);
    // Only renderers present now are marked; ones added under root later keep their own flag.
    for (MeshRenderer* r : renderers)
        r->isStatic = true;
}

void Light::Fields(FieldVisitor& v)
{
    v.Field("color", color);
    v.Field("intensity", intensity, {0, 8});
}

void Renderer::SetQualityLevel(int index)
{
    if (qualityLevels.empty())
    {
        qualityIndex = std::max(0, index);   // nothing to apply; remembered as asked
        return;
    }
    // Out-of-range asks take the nearest level, so QualityLevelIndex() always indexes qualityLevels.
    index = std::clamp(index, 0, int(qualityLevels.size()) - 1);
    qualityIndex = index;
    shadowDistance = qualityLevels[size_t(index)].shadowDistance;
}

namespace
{
// Draws nothing; keeps the target pool and the frame size so effects behave as with a window.
class NullRenderer : public Renderer
{
public:
    NullRenderer(int w, int h) : width(w), height(h) {}
    void RenderFrame(World& world) override
    {
        world.ForEachObjectOfType<Camera>(
            [this](Camera& c)
            {
                c.pixelWidth = width;
                c.pixelHeight = height;
            });
    }
    int ScreenWidth() const override { return width; }
    int ScreenHeight() const override { return height; }
    RenderTarget* GetTemporary(int w, int h) override
    {
        // Only an exact size match is reused. The pool holds pointers, so targets already lent out
        // stay where they are when it grows.
        for (auto& t : pool)
            if (!t->taken && t->width == w && t->height == h)
            {
                t->taken = true;
                return t.get();
            }
        pool.push_back(std::make_unique<RenderTarget>());
        pool.back()->width = w;
        pool.back()->height = h;
        pool.back()->taken = true;
        return pool.back().get();
    }
    void ReleaseTemporary(RenderTarget* target) override
    {
        // The target stays in the pool, owned by the renderer; null is ignored.
        if (target)
            target->taken = false;
    }
    int TakenTemporaryCount() const override
    {
        return int(std::count_if(pool.begin(), pool.end(), [](const auto& t) { return t->taken; }));
    }
    void Blit(RenderTarget*, RenderTarget*, Material*, int) override {}
    using Renderer::SetGlobalTexture;
    // Overriding this overload would hide the base's others, hence the using-declaration.
    void SetGlobalTexture(const std::string&, RenderTarget*) override {}

private:
    int width;
    int height;
    std::vector<std::unique_ptr<RenderTarget>> pool;
};
}

std::unique_ptr<Renderer> CreateNullRenderer(int width, int height)
{
    return std::make_unique<NullRenderer>(width, height);
}
