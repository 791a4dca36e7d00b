#pragma once
// Rendering service: cameras, materials, meshes, pictures, temporary render targets, quality levels.
// A real backend draws with OpenGL; the null backend keeps the bookkeeping so headless runs behave
// the same (matrices, properties, target pools) without drawing.

#include "platform/Object.h"
#include "platform/Resources.h"

#include <glm/glm.hpp>

#include <functional>
#include <map>
#include <string>
#include <vector>

// A picture (also used for sprites). Pixels are RGBA8; a headless run may keep only the size.
class Texture : public Asset, public MadeOnFirstUse<Texture>
{
public:
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
    unsigned int gpuHandle = 0;   // owned by the renderer backend
    // A picture made on first use (MadeOnFirstUse) is made by the renderer when first drawn.
};

class Mesh : public Asset
{
public:
    struct Vertex
    {
        glm::vec3 position;
        glm::vec3 normal;
        glm::vec2 uv;
    };
    std::vector<Vertex> vertices;
    std::vector<unsigned int> indices;
    unsigned int gpuHandle = 0;
};

struct RenderTarget;

// A material is shared: a change of colour or property is seen by every renderer that uses it.
class Material : public Asset
{
public:
    Color color{1, 1, 1, 1};
    std::string shader = "lit";
    std::map<std::string, float> floats;
    std::map<std::string, glm::vec4> vectors;
    std::map<std::string, glm::mat4> matrices;
    std::map<std::string, Texture*> textures;
    std::map<std::string, RenderTarget*> targetTextures;   // render targets read as textures

    void SetFloat(const std::string& property, float v) { floats[property] = v; }
    void SetVector(const std::string& property, const glm::vec4& v) { vectors[property] = v; }
    void SetMatrix(const std::string& property, const glm::mat4& m) { matrices[property] = m; }
    void SetTexture(const std::string& property, Texture* t) { textures[property] = t; }
    // The target's colour image, as it stands when the material is drawn.
    void SetTexture(const std::string& property, RenderTarget* t) { targetTextures[property] = t; }
};

class Camera : public ComponentOf<Camera>
{
public:
    static constexpr const char* kKindName = "Camera";
    float fieldOfView = 60.0f;   // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    Color background{0.4f, 0.6f, 0.9f, 1.0f};
    int pixelWidth = 1280;        // set by the renderer each frame from the target it draws into
    int pixelHeight = 720;

    float Aspect() const { return pixelHeight > 0 ? float(pixelWidth) / float(pixelHeight) : 1.0f; }
    // Camera space looks down -Z (the usual graphics convention); the scene's +Z forward is flipped here.
    glm::mat4 ProjectionMatrix() const;
    glm::mat4 WorldToCameraMatrix() const;
    void Fields(FieldVisitor& v) override;
};

class MeshRenderer : public ComponentOf<MeshRenderer>
{
public:
    static constexpr const char* kKindName = "MeshRenderer";
    Mesh* mesh = nullptr;
    Material* material = nullptr;
    bool castShadows = true;
    // Laid once and never moved, shown or hidden after that (a strip's road, its props, a garage's
    // walls): the renderer may merge it with the other static meshes of its material into one draw.
    // Moving one anyway is safe, only slow: the renderer sees it and merges that material anew.
    bool isStatic = false;
    void Fields(FieldVisitor& v) override;
};

// Marks every MeshRenderer of `root` and of its children, at any depth, static.
void MarkStatic(GameObject& root);

class Light : public ComponentOf<Light>
{
public:
    static constexpr const char* kKindName = "Light";
    Color color{1, 1, 1, 1};
    float intensity = 1.0f;
    void Fields(FieldVisitor& v) override;
};

// An off-screen target handed out by the renderer's pool.
struct RenderTarget
{
    int width = 0;
    int height = 0;
    unsigned int gpuHandle = 0;
    bool taken = false;
};

struct QualityLevel
{
    std::string name;
    float resolutionScale = 1.0f;
    int multisampling = 0;
    bool shadows = true;
    float shadowDistance = 50.0f;
    bool motionBlur = true;
    int shadowMapSize = 2048;   // texels along each side of one shadow map
    int shadowCascades = 3;     // shadow maps, each for a farther slice of the view up to shadowDistance
};

class Renderer
{
public:
    virtual ~Renderer() = default;
    virtual bool HasWindow() const { return false; }
    virtual void RenderFrame(World& world) = 0;
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;

    // Temporary targets come from a pool and go back to it; nothing is allocated per frame
    // once the pool holds a target of the asked size.
    virtual RenderTarget* GetTemporary(int width, int height) = 0;
    virtual void ReleaseTemporary(RenderTarget* target) = 0;
    virtual int TakenTemporaryCount() const = 0;
    // Draws a full-screen pass of a material from one target into another (null = the screen).
    virtual void Blit(RenderTarget* source, RenderTarget* destination, Material* material, int pass) = 0;
    // A texture visible to every shader under this name.
    virtual void SetGlobalTexture(const std::string& property, RenderTarget* target) = 0;
    virtual void SetGlobalTexture(const std::string& /*property*/, Texture* /*texture*/) {}
    virtual int DrawCallsLastFrame() const { return 0; }

    // Post effects: after RenderFrame the frame's picture (what the camera drew, before the UI) is in
    // CurrentFrameTarget(). A component's OnAfterRender may read it and write the final image with
    // Blit(CurrentFrameTarget(), nullptr, material, pass); when no effect writes the screen the
    // frame's picture is shown as it is. Null where nothing is drawn.
    virtual RenderTarget* CurrentFrameTarget() { return nullptr; }

    // Quality levels, as the settings screen offers them.
    std::vector<QualityLevel> qualityLevels;
    int QualityLevelIndex() const { return qualityIndex; }
    // Applies a level (its shadow distance); an index out of range takes the nearest level.
    virtual void SetQualityLevel(int index);
    float ShadowDistance() const { return shadowDistance; }
    void SetShadowDistance(float distance) { shadowDistance = distance; }

protected:
    int qualityIndex = 0;
    float shadowDistance = 50.0f;
};

std::unique_ptr<Renderer> CreateNullRenderer(int width = 1280, int height = 720);
Renderer* TheRenderer();   // the world's renderer, or null
