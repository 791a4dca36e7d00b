#pragma once
// The OpenGL 3.3 core renderer (through libepoxy).
//
// One frame: RenderFrame (inside World::RunFrame) draws the scene of the main camera into the
// frame's target: the shadow maps of the light first, then every active MeshRenderer, lit by one
// directional light, into a multisampled buffer that is resolved into the frame's target. The
// target is as large as the window's drawable times the quality level's resolution scale. The
// widgets of world-space canvases (WorldSpaceCanvas.h) are drawn into it after the meshes. Post
// effects then run in the components' OnAfterRender and may write the final image (see
// Renderer::CurrentFrameTarget). Present (after World::RunFrame, before the swap) shows the frame's
// picture, unless an effect already wrote it, and draws the UI on top.
//
// Fewer draws: the static meshes (MeshRenderer::isStatic) of one material are merged, in world
// space, into one batch drawn at once; a batch grows as static meshes are added after the last one
// and is merged anew when one of its meshes moves, goes or changes. Other meshes drawn more than
// once in a frame with one material (a car's wheels) are drawn instanced, one draw for them all.
// Each draw fills every shadow map in one go. Only programs of mesh.vert take part: a material
// with a vertex stage of its own is drawn mesh by mesh.
//
// Meshes and pictures are uploaded on first use and keep their OpenGL handle in gpuHandle; a mesh
// or picture changed after that is not uploaded again.
//
// Materials choose their program by name: a mesh material's shader "X" is X.frag under
// assets/shaders/ with X.vert, or mesh.vert when there is none ("lit" comes with the engine, and
// "unlit" is its program with the light left out); a full-screen pass (Blit) uses blit.vert with
// the material's X.frag. What those stages receive is written at the top of mesh.vert and
// blit.vert.

#include "platform/GLShader.h"
#include "platform/Render.h"

#include <glm/glm.hpp>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class Window;
class UIRenderer;
class MeshRenderer;
struct UIOverlayState;

// True when a context's GL_RENDERER names a rasteriser that draws on the processor (Mesa's
// llvmpipe, softpipe or swrast, also behind another driver, as in "zink (llvmpipe ...)").
bool IsSoftwareRasterizer(const std::string& glRenderer);

// Split distances of the shadow maps between near and far: each slice reaches further than the one
// before (mostly by ratio, partly evenly), so near shadows get the most texels. Returns count + 1
// distances, the first `near`, the last `far`.
std::vector<float> ShadowCascadeSplits(float nearClip, float farClip, int count);

class GLRenderer : public Renderer
{
public:
    // Needs the window's context to be current. Null with `error` when the engine's shaders that
    // every frame draws with are missing or do not build. Those no first frame needs (the shadow
    // maps', the world-space widgets') are built one a frame after the first frame has been
    // presented, or when first drawn with if that comes sooner; one that does not build is logged
    // and what it draws is left out.
    static std::unique_ptr<GLRenderer> Create(Window& window, std::string& error);
    ~GLRenderer() override;
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    bool HasWindow() const override { return true; }
    void RenderFrame(World& world) override;
    // Shows the frame in the window's back buffer: the frame's picture (unless a post effect wrote the
    // final image) and the UI over it. Screenshots read the back buffer after this, before the swap.
    void Present();

    int ScreenWidth() const override;
    int ScreenHeight() const override;

    RenderTarget* GetTemporary(int width, int height) override;
    void ReleaseTemporary(RenderTarget* target) override;
    int TakenTemporaryCount() const override;
    void Blit(RenderTarget* source, RenderTarget* destination, Material* material, int pass) override;
    void SetGlobalTexture(const std::string& property, RenderTarget* target) override;
    void SetGlobalTexture(const std::string& property, Texture* texture) override;
    int DrawCallsLastFrame() const override { return lastDrawCalls; }
    // Of the frame being drawn, so far (after Present: the whole frame, the UI included).
    int DrawCallsThisFrame() const { return drawCalls; }
    RenderTarget* CurrentFrameTarget() override;

    // While off, frames are not drawn: RenderFrame only tells the cameras their picture's size,
    // CurrentFrameTarget is null (post effects skip), Blit and Present do nothing. On by default.
    void SetDrawing(bool on) { drawing = on; }

    // The frame figures over the picture's top-left corner (the game's F3): frames per second, time
    // per frame, the process's processor time per frame (all threads) and the draw calls of the
    // last frame, averaged over half a second. Off by default.
    void SetFrameStatsShown(bool on) { statsShown = on; }
    bool FrameStatsShown() const { return statsShown; }

    UIOverlayState& Overlay();
    UIRenderer& UI() { return *ui; }
    // The level in force (a default one while the list is empty).
    const QualityLevel& ActiveQuality() const;
    // Size of the frame's target this frame (before the first frame, of the one it will make), and
    // its samples per pixel (0 = not multisampled).
    glm::ivec2 FrameSize() const;
    int FrameSamples() const { return msaaTarget.samples; }
    // Shadow maps drawn in the last frame (0 when shadows were off).
    int ShadowMapsLastFrame() const { return shadowMapsDrawn; }
    // The OpenGL texture of a picture, uploaded on first use (a white one for null).
    unsigned int TextureHandle(Texture* texture);

private:
    struct Target : RenderTarget
    {
        unsigned int color = 0;   // a texture, or a renderbuffer when multisampled
        unsigned int depth = 0;   // renderbuffer; 0 = no depth
        int samples = 0;
    };
    struct GLMesh
    {
        unsigned int vao = 0, vbo = 0, ebo = 0;
        int count = 0;
        bool indexed = false;
        unsigned int frontFace = 0;   // GL_CW or GL_CCW; 0 = mixed windings, drawn two-sided
    };
    struct GlobalTexture
    {
        RenderTarget* target = nullptr;
        Texture* texture = nullptr;
    };
    struct DrawItem
    {
        const MeshRenderer* renderer = nullptr;
        glm::mat4 model{1.0f};
        float viewDepth = 0.0f;
    };
    // One static mesh as it was merged into a batch: the batch is still right while all of these match.
    struct BatchMember
    {
        const MeshRenderer* renderer = nullptr;
        unsigned int vao = 0;   // the mesh's upload: a new mesh at the same address gets another
        glm::mat4 model{1.0f};
    };
    struct StaticBatch
    {
        std::vector<BatchMember> members;
        std::vector<Mesh::Vertex> vertices;   // world space
        std::vector<unsigned int> indices;
        GLMesh gl;
        size_t vertexCapacity = 0, indexCapacity = 0;       // of the buffers, in elements
        size_t uploadedVertices = 0, uploadedIndices = 0;   // of the vectors, in the buffers
        bool used = false;                                  // drawn this frame
    };
    // What one opaque draw of the frame draws: one mesh, a batch, or one mesh for several objects.
    struct DrawEntry
    {
        const DrawItem* item = nullptr;   // the mesh and material (of the first, for instances)
        StaticBatch* batch = nullptr;
        int firstInstance = 0;   // into instanceMatrices
        int instances = 0;       // 0 = not instanced
    };
    struct FrameDraws
    {
        std::vector<DrawEntry> opaque;              // in scene order, each at its first member
        std::vector<const DrawItem*> transparent;   // far to near
        // The static shadow casters of every material, merged, for the shadow maps (which need no
        // material); the opaque entries' batches are not drawn there.
        std::vector<StaticBatch*> staticCasters;
    };
    struct ShadowSetup
    {
        int cascades = 0;
        int size = 0;
        glm::mat4 worldToShadow[4];
        glm::vec4 ends{0.0f};   // far end of each slice, view depth
        glm::vec4 normalOffsets{0.0f};
        float distance = 0.0f;
    };

    explicit GLRenderer(Window& window);
    // The frame's target as the quality level in force sizes it for the window's drawable.
    glm::ivec2 TargetSizeForLevel() const;
    bool Init(std::string& error);
    void EnsureTarget(Target& target, int width, int height, int samples, bool depth);
    void FreeTarget(Target& target);
    Target* TargetOf(RenderTarget* target);
    const GLMesh& MeshOf(Mesh& mesh);
    // With the culling its winding allows, `instances` times in one draw.
    static void DrawMesh(const GLMesh& mesh, int instances = 1);
    FrameDraws GroupDraws(const std::vector<DrawItem>& items);
    void UpdateBatch(StaticBatch& batch, const std::vector<const DrawItem*>& members);
    void UploadBatch(StaticBatch& batch);
    // Points the instance placements of `mesh` at instanceMatrices from `first`, one per `divisor`
    // instances; Unbind turns them off again.
    void BindInstances(const GLMesh& mesh, int first, int divisor);
    static void UnbindInstances(const GLMesh& mesh);
    bool SharesMeshVertexStage(const std::string& shader);
    // The program of a mesh shader in the variant for levels that cast shadows, or for those that
    // do not (see meshPrograms).
    GLProgram* MeshProgram(const std::string& shader, bool shadows);
    // Whether the quality level draws shadow maps.
    bool CastsShadows() const;
    // Builds one program not built yet of those left out of Init; false when none is left.
    bool BuildOneDeferredProgram();
    GLProgram* BlitProgram(const std::string& shader);
    void RenderShadows(const FrameDraws& draws, const class Camera& camera, glm::vec3 lightDirection,
                       ShadowSetup& setup);
    void DrawScene(const FrameDraws& draws, const class Camera& camera, glm::vec3 lightDirection,
                   glm::vec3 lightColor, const ShadowSetup& shadow);
    void BindMaterial(GLProgram& program, const Material* material, unsigned int mainTexture,
                      bool fullScreen);
    void DrawFullScreen();

    Window& window;
    std::unique_ptr<UIRenderer> ui;
    // The plain copy of full-screen passes (Blit) and the shadow maps' program.
    ProgramOnFirstUse copyProgram{"copy", "blit.vert", "copy.frag",
                                  "full-screen passes without a program of their own are left out"};
    ProgramOnFirstUse shadowProgram{"shadow", "shadow.vert", "shadow.frag", "shadows are not drawn"};
    int framesPresented = 0;
    bool deferredProgramsBuilt = false;
    // Each mesh shader is built at most twice, on first use: as written, for quality levels that
    // cast shadows, and with NO_SHADOWS defined for those that do not. A software OpenGL compiles
    // every path of a program for each state it is drawn in, and the shadow look-ups are most of
    // "lit", which the lowest level, where a software OpenGL starts, never draws.
    std::map<std::string, std::unique_ptr<GLProgram>> meshPrograms[2];   // [shadows]; null = failed
    std::map<std::string, std::unique_ptr<GLProgram>> blitPrograms;
    std::map<std::string, bool> sharedVertexStage;   // mesh programs built on mesh.vert
    // Static batches by material, winding and whether they cast shadows; those of the shadow maps
    // under a null material.
    std::map<std::tuple<const Material*, unsigned int, bool>, std::unique_ptr<StaticBatch>> batches;
    std::vector<glm::mat4> instanceMatrices;   // this frame's instanced placements
    unsigned int instanceVbo = 0;
    std::unordered_map<unsigned int, GLMesh> meshes;   // by vertex array
    std::unordered_set<unsigned int> textures;         // uploaded pictures
    std::map<std::string, GlobalTexture> globals;
    std::vector<std::unique_ptr<Target>> temporaries;

    Target frameTarget;
    Target msaaTarget;
    unsigned int shadowFbo = 0;
    unsigned int shadowMap = 0;
    int shadowMapWidth = 0;
    int shadowMapHeight = 0;
    unsigned int noShadowMap = 0;   // a 1-texel depth texture bound while shadows are off
    unsigned int white = 0;
    unsigned int emptyVao = 0;
    unsigned int meshSampler = 0;    // repeat, mipmapped: pictures on meshes
    unsigned int clampSampler = 0;   // clamped, linear: render targets and full-screen passes
    int maxSamples = 0;

    // The frame figures: this half second so far, and the lines last shown.
    struct FrameStats
    {
        double wallStart = -1.0, cpuStart = 0.0;   // seconds, at the first frame of the period
        int frames = 0;
        std::vector<std::string> lines;
    };
    void MeasureFrame();
    bool statsShown = false;
    FrameStats stats;

    bool drawing = true;
    bool screenWritten = false;
    int drawCalls = 0;
    int lastDrawCalls = 0;
    int shadowMapsDrawn = 0;
};
