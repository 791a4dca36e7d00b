#include "platform/GLRenderer.h"

#include "platform/Engine.h"
#include "platform/GL.h"
#include "platform/GLShader.h"
#include "platform/Log.h"
#include "platform/MipChain.h"
#include "platform/UIRenderer.h"
#include "platform/Window.h"

#include <SDL.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

// ---------------------------------------------------------------- the context and its shadows

bool IsSoftwareRasterizer(const std::string& glRenderer)
{
    std::string name = glRenderer;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // SwiftShader: the software rasteriser a browser falls back on for WebGL.
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"})
        if (name.find(software) != std::string::npos)
            return true;
    return false;
}

std::vector<float> ShadowCascadeSplits(float nearClip, float farClip, int count)
{
    count = std::max(1, count);
    nearClip = std::max(nearClip, 1e-3f);
    farClip = std::max(farClip, nearClip * 1.001f);
    // Mostly the ratio split (equal texels per unit of perspective) with a little of the even split,
    // so that the first slice is not absurdly short with a tiny near plane.
    constexpr float kRatioShare = 0.9f;
    std::vector<float> splits{nearClip};
    for (int i = 1; i < count; ++i)
    {
        const float f = float(i) / float(count);
        const float ratio = nearClip * std::pow(farClip / nearClip, f);
        const float even = nearClip + (farClip - nearClip) * f;
        splits.push_back(kRatioShare * ratio + (1.0f - kRatioShare) * even);
    }
    splits.push_back(farClip);
    return splits;
}

// ---------------------------------------------------------------- set-up

namespace
{
constexpr int kMaxCascades = 4;
// Casters this far behind a shadow map's slice (towards the light) still throw their shadow into it.
constexpr float kCasterReach = 60.0f;
const glm::vec3 kAmbient{0.34f, 0.36f, 0.40f};
// Without a Light in the scene: a sun high up, behind the viewer's left shoulder.
const glm::vec3 kDefaultLightDirection = glm::normalize(glm::vec3(0.35f, -0.85f, 0.4f));

unsigned int MakeColorTexture(int width, int height)
{
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

unsigned int MakeDepthTexture(int width, int height)
{
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
#ifdef __EMSCRIPTEN__
    // OpenGL ES takes only the type that matches the format, data or none.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
#else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                 nullptr);
#endif
    // Compared in the sampler, filtered: four taps of hardware PCF for every look-up.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    return id;
}

void SetMatrix(GLProgram& p, const char* name, const glm::mat4& m)
{
    if (const int loc = p.Location(name); loc >= 0)
        glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(m));
}

void SetVec3(GLProgram& p, const char* name, const glm::vec3& v)
{
    if (const int loc = p.Location(name); loc >= 0)
        glUniform3fv(loc, 1, glm::value_ptr(v));
}

void SetFloat(GLProgram& p, const char* name, float v)
{
    if (const int loc = p.Location(name); loc >= 0)
        glUniform1f(loc, v);
}

// Which winding faces the viewer, read from the mesh itself: a triangle whose corners turn
// clockwise about its normals (as the scene's left-handed frame has it) is seen from the front
// when it turns clockwise on the screen. Meshes that mix both windings are drawn two-sided.
unsigned int FrontFaceOf(const Mesh& mesh)
{
    const size_t count = mesh.indices.empty() ? mesh.vertices.size() : mesh.indices.size();
    size_t agree = 0, disagree = 0;
    for (size_t i = 0; i + 2 < count; i += 3)
    {
        const Mesh::Vertex* v[3];
        for (size_t k = 0; k < 3; ++k)
        {
            const size_t index = mesh.indices.empty() ? i + k : size_t(mesh.indices[i + k]);
            if (index >= mesh.vertices.size())
                return 0;
            v[k] = &mesh.vertices[index];
        }
        const glm::vec3 turn = glm::cross(v[1]->position - v[0]->position, v[2]->position - v[0]->position);
        const float d = glm::dot(turn, v[0]->normal + v[1]->normal + v[2]->normal);
        if (d > 0.0f)
            ++agree;
        else if (d < 0.0f)
            ++disagree;
    }
    if (agree > 0 && disagree == 0)
        return GL_CW;
    if (disagree > 0 && agree == 0)
        return GL_CCW;
    return 0;
}

bool IsTransparent(const Material& m)
{
    return m.color.a < 0.999f;
}

// The mesh vertex layout (locations 0 to 2) for the bound vertex array and array buffer.
void SetMeshVertexLayout()
{
    const GLsizei stride = sizeof(Mesh::Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Mesh::Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Mesh::Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Mesh::Vertex, uv)));
}

void SetInt(GLProgram& p, const char* name, int v)
{
    if (const int loc = p.Location(name); loc >= 0)
        glUniform1i(loc, v);
}

constexpr unsigned int kInstanceLocation = 4;   // a_instanceToWorld, a mat4 over four locations
constexpr const char* kNoShadows = "#define NO_SHADOWS\n";   // the mesh programs' other variant
constexpr const char* kUnlit = "unlit";
constexpr int kFramesBeforeDeferredPrograms = 10;
}   // namespace

GLRenderer::GLRenderer(Window& window) : window(window) {}

std::unique_ptr<GLRenderer> GLRenderer::Create(Window& window, std::string& error)
{
    std::unique_ptr<GLRenderer> r(new GLRenderer(window));
    if (!r->Init(error))
        return nullptr;
    return r;
}

bool GLRenderer::Init(std::string& error)
{
    // The engine's own programs for the first frame must be there: without them nothing at all
    // could be shown. The copy of full-screen passes is not one of them (the frame reaches the
    // window under the widgets) and follows the first frame.
    // "lit" for the levels without shadows, where a start on a software OpenGL draws; the other
    // follows the first frame (BuildOneDeferredProgram).
    auto lit = GLProgram::FromFiles("lit", "mesh.vert", "lit.frag", error, kNoShadows);
    if (!lit)
        return false;
    meshPrograms[0]["lit"] = std::move(lit);
    ui = UIRenderer::Create(error);
    if (!ui)
        return false;

    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    glGenVertexArrays(1, &emptyVao);

    const unsigned char whitePixel[4] = {255, 255, 255, 255};
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    noShadowMap = MakeDepthTexture(1, 1);

    glGenSamplers(1, &meshSampler);
    glSamplerParameteri(meshSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(meshSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(meshSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(meshSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glGenSamplers(1, &clampSampler);
    glSamplerParameteri(clampSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(clampSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(clampSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(clampSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The frame's target is made by the first frame, at the size its quality level asks for: one
    // made here at the window's size would be thrown away again on a level that scales it down,
    // and a software OpenGL takes milliseconds to make each.
    return true;
}

GLRenderer::~GLRenderer()
{
    ui.reset();
    for (auto& programs : meshPrograms)
        programs.clear();
    blitPrograms.clear();
    for (auto& [vao, m] : meshes)
    {
        glDeleteBuffers(1, &m.vbo);
        if (m.ebo)
            glDeleteBuffers(1, &m.ebo);
        glDeleteVertexArrays(1, &m.vao);
    }
    for (auto& [key, b] : batches)
    {
        glDeleteBuffers(1, &b->gl.vbo);
        glDeleteBuffers(1, &b->gl.ebo);
        glDeleteVertexArrays(1, &b->gl.vao);
    }
    if (instanceVbo)
        glDeleteBuffers(1, &instanceVbo);
    for (unsigned int t : textures)
        glDeleteTextures(1, &t);
    for (auto& t : temporaries)
        FreeTarget(*t);
    FreeTarget(frameTarget);
    FreeTarget(msaaTarget);
    if (shadowFbo)
        glDeleteFramebuffers(1, &shadowFbo);
    const unsigned int owned[] = {shadowMap, noShadowMap, white};
    for (unsigned int t : owned)
        if (t)
            glDeleteTextures(1, &t);
    if (emptyVao)
        glDeleteVertexArrays(1, &emptyVao);
    if (meshSampler)
        glDeleteSamplers(1, &meshSampler);
    if (clampSampler)
        glDeleteSamplers(1, &clampSampler);
}

// ---------------------------------------------------------------- targets

void GLRenderer::FreeTarget(Target& t)
{
    if (t.gpuHandle)
        glDeleteFramebuffers(1, &t.gpuHandle);
    if (t.color)
    {
        if (t.samples > 0)
            glDeleteRenderbuffers(1, &t.color);
        else
            glDeleteTextures(1, &t.color);
    }
    if (t.depth)
        glDeleteRenderbuffers(1, &t.depth);
    t.gpuHandle = t.color = t.depth = 0;
    t.width = t.height = t.samples = 0;
}

void GLRenderer::EnsureTarget(Target& t, int width, int height, int samples, bool depth)
{
    width = std::max(1, width);
    height = std::max(1, height);
    if (t.gpuHandle && t.width == width && t.height == height && t.samples == samples &&
        (t.depth != 0) == depth)
        return;
    FreeTarget(t);
    t.width = width;
    t.height = height;
    t.samples = samples;
    glGenFramebuffers(1, &t.gpuHandle);
    glBindFramebuffer(GL_FRAMEBUFFER, t.gpuHandle);
    if (samples > 0)
    {
        glGenRenderbuffers(1, &t.color);
        glBindRenderbuffer(GL_RENDERBUFFER, t.color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    }
    else
    {
        t.color = MakeColorTexture(width, height);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    }
    if (depth)
    {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        if (samples > 0)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        LogError("render target " + std::to_string(width) + " x " + std::to_string(height) + " with " +
                 std::to_string(samples) + " samples is not complete on this OpenGL");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

GLRenderer::Target* GLRenderer::TargetOf(RenderTarget* target)
{
    if (!target)
        return nullptr;
    if (target == &frameTarget)
        return &frameTarget;
    for (auto& t : temporaries)
        if (t.get() == target)
            return t.get();
    return nullptr;
}

RenderTarget* GLRenderer::GetTemporary(int width, int height)
{
    width = std::max(1, width);
    height = std::max(1, height);
    for (auto& t : temporaries)
        if (!t->taken && t->width == width && t->height == height)
        {
            t->taken = true;
            return t.get();
        }
    temporaries.push_back(std::make_unique<Target>());
    Target& t = *temporaries.back();
    EnsureTarget(t, width, height, 0, false);
    t.taken = true;
    return &t;
}

void GLRenderer::ReleaseTemporary(RenderTarget* target)
{
    if (Target* t = TargetOf(target); t && t != &frameTarget)
        t->taken = false;
}

int GLRenderer::TakenTemporaryCount() const
{
    return int(std::count_if(temporaries.begin(), temporaries.end(), [](const auto& t) { return t->taken; }));
}

RenderTarget* GLRenderer::CurrentFrameTarget()
{
    return drawing && frameTarget.gpuHandle ? &frameTarget : nullptr;
}

void GLRenderer::SetGlobalTexture(const std::string& property, RenderTarget* target)
{
    globals[property] = GlobalTexture{target, nullptr};
}

void GLRenderer::SetGlobalTexture(const std::string& property, Texture* texture)
{
    globals[property] = GlobalTexture{nullptr, texture};
}

UIOverlayState& GLRenderer::Overlay()
{
    return ui->overlay;
}

int GLRenderer::ScreenWidth() const
{
    return window.DrawableSize().x;
}

int GLRenderer::ScreenHeight() const
{
    return window.DrawableSize().y;
}

const QualityLevel& GLRenderer::ActiveQuality() const
{
    static const QualityLevel fallback{};
    if (qualityLevels.empty())
        return fallback;
    return qualityLevels[size_t(std::clamp(qualityIndex, 0, int(qualityLevels.size()) - 1))];
}

// ---------------------------------------------------------------- resources

unsigned int GLRenderer::TextureHandle(Texture* texture)
{
    if (!texture)
        return white;
    if (texture->gpuHandle && textures.count(texture->gpuHandle))
        return texture->gpuHandle;
    texture->Realize();   // a picture made on first use is made now
    const int w = texture->width, h = texture->height;
    const bool hasPixels = w > 0 && h > 0 && texture->pixels.size() == size_t(w) * size_t(h) * 4;
    if (!hasPixels)
        return white;   // a picture known by its size only (as a headless build may keep it)
    // Pictures are stored top row first; textures here bottom row first, so that v = 0 is the bottom
    // of the picture for meshes, full-screen passes and render targets alike.
    std::vector<unsigned char> flipped(texture->pixels.size());
    const size_t row = size_t(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(&flipped[size_t(h - 1 - y) * row], &texture->pixels[size_t(y) * row], row);
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    // The smaller levels are made here rather than by glGenerateMipmap: on a software OpenGL its
    // first call alone costs well over 100 ms of the first frame (see MipChain.h).
    const std::vector<MipLevel> levels = HalvedLevels(flipped.data(), w, h);
    for (size_t i = 0; i < levels.size(); ++i)
        glTexImage2D(GL_TEXTURE_2D, GLint(i + 1), GL_RGBA8, levels[i].width, levels[i].height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, levels[i].pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    textures.insert(id);
    texture->gpuHandle = id;
    return id;
}

const GLRenderer::GLMesh& GLRenderer::MeshOf(Mesh& mesh)
{
    if (mesh.gpuHandle)
        if (auto it = meshes.find(mesh.gpuHandle); it != meshes.end())
            return it->second;
    GLMesh m;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(Mesh::Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    SetMeshVertexLayout();
    m.frontFace = FrontFaceOf(mesh);
    if (!mesh.indices.empty())
    {
        glGenBuffers(1, &m.ebo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(unsigned int)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        m.indexed = true;
        m.count = int(mesh.indices.size());
    }
    else
        m.count = int(mesh.vertices.size());
    glBindVertexArray(0);
    mesh.gpuHandle = m.vao;
    return meshes[m.vao] = m;
}

void GLRenderer::DrawMesh(const GLMesh& m, int instances)
{
    if (m.frontFace)
    {
        glEnable(GL_CULL_FACE);
        glFrontFace(m.frontFace);
    }
    else
        glDisable(GL_CULL_FACE);
    glBindVertexArray(m.vao);
    if (m.indexed)
        glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr, instances);
    else
        glDrawArraysInstanced(GL_TRIANGLES, 0, m.count, instances);
}

void GLRenderer::BindInstances(const GLMesh& m, int first, int divisor)
{
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (unsigned int column = 0; column < 4; ++column)
    {
        const size_t offset = size_t(first) * sizeof(glm::mat4) + column * sizeof(glm::vec4);
        glEnableVertexAttribArray(kInstanceLocation + column);
        glVertexAttribPointer(kInstanceLocation + column, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<void*>(offset));
        glVertexAttribDivisor(kInstanceLocation + column, GLuint(divisor));
    }
}

void GLRenderer::UnbindInstances(const GLMesh& m)
{
    glBindVertexArray(m.vao);
    for (unsigned int column = 0; column < 4; ++column)
        glDisableVertexAttribArray(kInstanceLocation + column);
}

bool GLRenderer::SharesMeshVertexStage(const std::string& shader)
{
    auto it = sharedVertexStage.find(shader);
    if (it == sharedVertexStage.end())
    {
        const bool shadows = CastsShadows();
        MeshProgram(shader, shadows);   // a program that fails is drawn with "lit", on mesh.vert
        const auto& programs = meshPrograms[shadows];
        const auto built = programs.find(shader);
        const bool own = built != programs.end() && built->second && ShaderFileExists(shader + ".vert");
        it = sharedVertexStage.emplace(shader, !own).first;
    }
    return it->second;
}

// ---------------------------------------------------------------- batches

GLRenderer::FrameDraws GLRenderer::GroupDraws(const std::vector<DrawItem>& items)
{
    FrameDraws draws;
    instanceMatrices.clear();
    using BatchKey = std::tuple<const Material*, unsigned int, bool>;
    using InstanceKey = std::tuple<unsigned int, const Material*, bool>;
    std::map<BatchKey, size_t> batchAt;   // key to the entry that draws it
    std::map<InstanceKey, size_t> instancesAt;
    std::vector<std::vector<const DrawItem*>> members;              // by entry
    std::map<unsigned int, std::vector<const DrawItem*>> casters;   // static ones, by winding
    for (const DrawItem& item : items)
    {
        const MeshRenderer& r = *item.renderer;
        if (IsTransparent(*r.material))
        {
            draws.transparent.push_back(&item);
            continue;
        }
        const GLMesh& mesh = MeshOf(*r.mesh);
        size_t at = draws.opaque.size();
        if (SharesMeshVertexStage(r.material->shader))
        {
            if (r.isStatic)
            {
                at = batchAt.emplace(BatchKey{r.material, mesh.frontFace, r.castShadows}, at).first->second;
                if (r.castShadows)
                    casters[mesh.frontFace].push_back(&item);
            }
            else
                at = instancesAt.emplace(InstanceKey{mesh.vao, r.material, r.castShadows}, at).first->second;
        }
        if (at == draws.opaque.size())
        {
            draws.opaque.push_back(DrawEntry{&item});
            members.emplace_back();
        }
        members[at].push_back(&item);
    }
    std::stable_sort(draws.transparent.begin(), draws.transparent.end(),
                     [](const DrawItem* a, const DrawItem* b) { return a->viewDepth > b->viewDepth; });

    for (auto& [key, at] : batchAt)
    {
        std::unique_ptr<StaticBatch>& batch = batches[key];
        if (!batch)
        {
            batch = std::make_unique<StaticBatch>();
            batch->gl.frontFace = std::get<1>(key);
        }
        UpdateBatch(*batch, members[at]);
        draws.opaque[at].batch = batch.get();
    }
    for (auto& [frontFace, group] : casters)
    {
        std::unique_ptr<StaticBatch>& batch = batches[BatchKey{nullptr, frontFace, true}];
        if (!batch)
        {
            batch = std::make_unique<StaticBatch>();
            batch->gl.frontFace = frontFace;
        }
        UpdateBatch(*batch, group);
        draws.staticCasters.push_back(batch.get());
    }
    // Batches no static mesh of this frame belongs to are gone with their scene.
    for (auto it = batches.begin(); it != batches.end();)
    {
        StaticBatch& b = *it->second;
        if (b.used)
        {
            b.used = false;
            ++it;
            continue;
        }
        glDeleteBuffers(1, &b.gl.vbo);
        glDeleteBuffers(1, &b.gl.ebo);
        glDeleteVertexArrays(1, &b.gl.vao);
        it = batches.erase(it);
    }

    // A mesh drawn once is drawn as one instance too: every mesh draw on mesh.vert then has one
    // vertex layout, which a software OpenGL compiles its programs for once instead of twice.
    for (auto& [key, at] : instancesAt)
    {
        DrawEntry& entry = draws.opaque[at];
        entry.firstInstance = int(instanceMatrices.size());
        entry.instances = int(members[at].size());
        for (const DrawItem* item : members[at])
            instanceMatrices.push_back(item->model);
    }
    if (!instanceMatrices.empty())
    {
        if (!instanceVbo)
            glGenBuffers(1, &instanceVbo);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceMatrices.size() * sizeof(glm::mat4)),
                     instanceMatrices.data(), GL_STREAM_DRAW);
    }
    return draws;
}

void GLRenderer::UpdateBatch(StaticBatch& batch, const std::vector<const DrawItem*>& members)
{
    batch.used = true;
    // Still right when what it holds is where it was and the frame only adds meshes after them (the
    // race lays its road ahead); anything else merges the material anew.
    bool kept = batch.members.size() <= members.size();
    for (size_t i = 0; kept && i < batch.members.size(); ++i)
    {
        const BatchMember& m = batch.members[i];
        const DrawItem& item = *members[i];
        kept =
            m.renderer == item.renderer && m.vao == MeshOf(*item.renderer->mesh).vao && m.model == item.model;
    }
    if (!kept)
    {
        batch.members.clear();
        batch.vertices.clear();
        batch.indices.clear();
        batch.uploadedVertices = batch.uploadedIndices = 0;
    }
    if (batch.members.size() == members.size())
        return;
    for (size_t i = batch.members.size(); i < members.size(); ++i)
    {
        const DrawItem& item = *members[i];
        const Mesh& mesh = *item.renderer->mesh;
        batch.members.push_back(BatchMember{item.renderer, MeshOf(*item.renderer->mesh).vao, item.model});
        const unsigned int base = unsigned(batch.vertices.size());
        const glm::mat3 normal = glm::inverseTranspose(glm::mat3(item.model));
        for (const Mesh::Vertex& v : mesh.vertices)
            batch.vertices.push_back(
                Mesh::Vertex{glm::vec3(item.model * glm::vec4(v.position, 1.0f)), normal * v.normal, v.uv});
        if (mesh.indices.empty())
            for (unsigned int k = 0; k < unsigned(mesh.vertices.size()); ++k)
                batch.indices.push_back(base + k);
        else
            for (const unsigned int k : mesh.indices)
                batch.indices.push_back(base + k);
    }
    UploadBatch(batch);
}

void GLRenderer::UploadBatch(StaticBatch& b)
{
    if (!b.gl.vao)
    {
        glGenVertexArrays(1, &b.gl.vao);
        glGenBuffers(1, &b.gl.vbo);
        glGenBuffers(1, &b.gl.ebo);
        glBindVertexArray(b.gl.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.gl.vbo);
        SetMeshVertexLayout();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.gl.ebo);
        b.gl.indexed = true;
    }
    glBindVertexArray(b.gl.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.gl.vbo);
    // Room for twice as much when it runs out, so that a growing strip uploads only what it adds.
    if (b.vertices.size() > b.vertexCapacity)
    {
        b.vertexCapacity = std::max(b.vertices.size(), b.vertexCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.vertexCapacity * sizeof(Mesh::Vertex)), nullptr,
                     GL_STATIC_DRAW);
        b.uploadedVertices = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(b.uploadedVertices * sizeof(Mesh::Vertex)),
                    GLsizeiptr((b.vertices.size() - b.uploadedVertices) * sizeof(Mesh::Vertex)),
                    b.vertices.data() + b.uploadedVertices);
    b.uploadedVertices = b.vertices.size();
    if (b.indices.size() > b.indexCapacity)
    {
        b.indexCapacity = std::max(b.indices.size(), b.indexCapacity * 2);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(b.indexCapacity * sizeof(unsigned int)), nullptr,
                     GL_STATIC_DRAW);
        b.uploadedIndices = 0;
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(b.uploadedIndices * sizeof(unsigned int)),
                    GLsizeiptr((b.indices.size() - b.uploadedIndices) * sizeof(unsigned int)),
                    b.indices.data() + b.uploadedIndices);
    b.uploadedIndices = b.indices.size();
    b.gl.count = int(b.indices.size());
    glBindVertexArray(0);
}

GLProgram* GLRenderer::MeshProgram(const std::string& shader, bool shadows)
{
    // "unlit" is "lit" told to leave the light out (_Unlit): a program fewer to build, and on a
    // software OpenGL or in the browser one fewer to make machine code of at its first draw.
    if (shader == kUnlit)
        return MeshProgram("lit", shadows);
    auto& programs = meshPrograms[shadows];
    auto it = programs.find(shader);
    if (it == programs.end())
    {
        std::string error;
        const std::string vertex = ShaderFileExists(shader + ".vert") ? shader + ".vert" : "mesh.vert";
        auto program =
            GLProgram::FromFiles(shader, vertex, shader + ".frag", error, shadows ? "" : kNoShadows);
        if (!program)
            LogError(error + "; meshes with shader \"" + shader + "\" are drawn with \"lit\"");
        it = programs.emplace(shader, std::move(program)).first;
    }
    if (it->second)
        return it->second.get();
    // "lit" of this variant, else the one Init built, which is always there.
    return shader != "lit" ? MeshProgram("lit", shadows) : meshPrograms[0]["lit"].get();
}

bool GLRenderer::CastsShadows() const
{
    const QualityLevel& q = ActiveQuality();
    return q.shadows && q.shadowCascades > 0 && ShadowDistance() > 0.0f;
}

bool GLRenderer::BuildOneDeferredProgram()
{
    for (ProgramOnFirstUse* later : {&copyProgram, &shadowProgram})
        if (!later->Tried())
        {
            later->Get();
            return true;
        }
    if (ui->BuildWorldProgram())
        return true;
    // The variant of "lit" the level does not draw with.
    if (const bool other = !CastsShadows(); !meshPrograms[other].count("lit"))
    {
        MeshProgram("lit", other);
        return true;
    }
    return false;
}

GLProgram* GLRenderer::BlitProgram(const std::string& shader)
{
    auto it = blitPrograms.find(shader);
    if (it == blitPrograms.end())
    {
        std::string error;
        auto program = GLProgram::FromFiles(shader, "blit.vert", shader + ".frag", error);
        if (!program)
            LogError(error + "; full-screen passes of \"" + shader + "\" copy their source instead");
        it = blitPrograms.emplace(shader, std::move(program)).first;
    }
    return it->second ? it->second.get() : copyProgram.Get();
}

// ---------------------------------------------------------------- drawing

void GLRenderer::BindMaterial(GLProgram& p, const Material* material, unsigned int mainTexture,
                              bool fullScreen)
{
    if (const int loc = p.Location("_Color"); loc >= 0)
    {
        const Color c = material ? material->color : Color{1, 1, 1, 1};
        glUniform4f(loc, c.r, c.g, c.b, c.a);
    }
    if (material)
    {
        for (const auto& [name, v] : material->floats)
            if (const int loc = p.Location(name); loc >= 0)
                glUniform1f(loc, v);
        for (const auto& [name, v] : material->vectors)
            if (const int loc = p.Location(name); loc >= 0)
                glUniform4fv(loc, 1, glm::value_ptr(v));
        for (const auto& [name, m] : material->matrices)
            if (const int loc = p.Location(name); loc >= 0)
                glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(m));
    }
    for (const GLProgram::Sampler& s : p.Samplers())
    {
        unsigned int texture = 0;
        unsigned int sampler = fullScreen ? clampSampler : meshSampler;
        if (s.shadow)
        {
            texture = shadowMapsDrawn > 0 && shadowMap ? shadowMap : noShadowMap;
            sampler = 0;
        }
        else if (s.name == "_MainTex" && mainTexture)
        {
            texture = mainTexture;
            sampler = clampSampler;
        }
        else if (material && material->textures.count(s.name))
            texture = TextureHandle(material->textures.at(s.name));
        else if (Target* t = material && material->targetTextures.count(s.name)
                                 ? TargetOf(material->targetTextures.at(s.name))
                                 : nullptr;
                 t && t->samples == 0)
        {
            texture = t->color;
            sampler = clampSampler;
        }
        else if (auto g = globals.find(s.name); g != globals.end())
        {
            if (Target* t = TargetOf(g->second.target); t && t->samples == 0)
            {
                texture = t->color;
                sampler = clampSampler;
            }
            else
                texture = TextureHandle(g->second.texture);
        }
        if (!texture)
            texture = white;
        glActiveTexture(GLenum(GL_TEXTURE0 + s.unit));
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindSampler(GLuint(s.unit), sampler);
    }
    glActiveTexture(GL_TEXTURE0);
}

void GLRenderer::DrawFullScreen()
{
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++drawCalls;
}

void GLRenderer::RenderShadows(const FrameDraws& draws, const Camera& camera, glm::vec3 lightDirection,
                               ShadowSetup& setup)
{
    const QualityLevel& q = ActiveQuality();
    const float distance = std::min(ShadowDistance(), camera.farClip);
    setup.cascades = std::clamp(q.shadowCascades, 1, kMaxCascades);
    setup.size = std::clamp(q.shadowMapSize, 64, 8192);
    GLProgram* const program = shadowProgram.Get();
    if (distance <= camera.nearClip || !program)
    {
        setup.cascades = 0;
        return;
    }
    setup.distance = distance;

    const int width = setup.size * setup.cascades, height = setup.size;
    if (!shadowFbo || shadowMapWidth != width || shadowMapHeight != height)
    {
        if (shadowMap)
            glDeleteTextures(1, &shadowMap);
        if (!shadowFbo)
            glGenFramebuffers(1, &shadowFbo);
        shadowMap = MakeDepthTexture(width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
#ifdef __EMSCRIPTEN__
        const GLenum noColour = GL_NONE;   // OpenGL ES has only the list form
        glDrawBuffers(1, &noColour);
#else
        glDrawBuffer(GL_NONE);
#endif
        glReadBuffer(GL_NONE);
        shadowMapWidth = width;
        shadowMapHeight = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, width, height);   // all the maps, side by side
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    program->Use();

    const std::vector<float> splits = ShadowCascadeSplits(camera.nearClip, distance, setup.cascades);
    const glm::mat4 view = camera.WorldToCameraMatrix();
    const glm::vec3 up = std::abs(lightDirection.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 lightClips[kMaxCascades];
    for (int i = 0; i < setup.cascades; ++i)
    {
        // The slice of the view between two splits, in a sphere: its size does not change as the
        // camera turns, so shadow edges do not swim.
        const glm::mat4 slice = glm::perspective(glm::radians(camera.fieldOfView), camera.Aspect(),
                                                 splits[size_t(i)], splits[size_t(i) + 1]);
        const glm::mat4 toWorld = glm::inverse(slice * view);
        glm::vec3 corners[8];
        glm::vec3 centre{0.0f};
        for (int c = 0; c < 8; ++c)
        {
            const glm::vec4 ndc{(c & 1) ? 1.0f : -1.0f, (c & 2) ? 1.0f : -1.0f, (c & 4) ? 1.0f : -1.0f, 1.0f};
            const glm::vec4 w = toWorld * ndc;
            corners[c] = glm::vec3(w) / w.w;
            centre += corners[c] / 8.0f;
        }
        float radius = 0.0f;
        for (const glm::vec3& c : corners)
            radius = std::max(radius, glm::length(c - centre));
        radius = std::ceil(radius * 16.0f) / 16.0f;

        const glm::mat4 lightView =
            glm::lookAt(centre - lightDirection * (radius + kCasterReach), centre, up);
        glm::mat4 lightProj =
            glm::ortho(-radius, radius, -radius, radius, 0.0f, 2.0f * radius + kCasterReach);
        // Moves the map in whole texels only, for the same reason.
        glm::vec4 origin = lightProj * lightView * glm::vec4(0, 0, 0, 1);
        origin *= float(setup.size) * 0.5f;
        const glm::vec4 snapped = glm::round(origin);
        lightProj[3][0] += (snapped.x - origin.x) * 2.0f / float(setup.size);
        lightProj[3][1] += (snapped.y - origin.y) * 2.0f / float(setup.size);

        const glm::mat4 lightClip = lightProj * lightView;
        // Clip space to this cascade's part of the map: x to [i, i + 1] / count, y and depth to [0, 1].
        glm::mat4 toMap(1.0f);
        toMap[0][0] = 0.5f / float(setup.cascades);
        toMap[1][1] = 0.5f;
        toMap[2][2] = 0.5f;
        toMap[3] = glm::vec4((float(i) + 0.5f) / float(setup.cascades), 0.5f, 0.5f, 1.0f);
        setup.worldToShadow[i] = toMap * lightClip;
        setup.ends[i] = splits[size_t(i) + 1];
        setup.normalOffsets[i] = 1.5f * (2.0f * radius / float(setup.size));

        lightClips[i] = lightClip;
    }

    // Every map in each draw: instance i draws into map i % cascades (see shadow.vert).
    if (const int loc = program->Location("_WorldToLightClip[0]"); loc >= 0)
        glUniformMatrix4fv(loc, setup.cascades, GL_FALSE, glm::value_ptr(lightClips[0]));
    SetInt(*program, "_CascadeCount", setup.cascades);
#ifndef __EMSCRIPTEN__
    glEnable(GL_CLIP_DISTANCE0);   // WebGL has no clip planes: shadow.frag keeps each map's part
    glEnable(GL_CLIP_DISTANCE1);
#endif
    SetInt(*program, "_Instanced", 0);
    SetMatrix(*program, "_ObjectToWorld", glm::mat4(1.0f));
    for (const StaticBatch* batch : draws.staticCasters)
    {
        DrawMesh(batch->gl, setup.cascades);
        ++drawCalls;
    }
    for (const DrawEntry& entry : draws.opaque)
    {
        if (!entry.item->renderer->castShadows || entry.batch)
            continue;
        SetInt(*program, "_Instanced", entry.instances > 0 ? 1 : 0);
        if (entry.instances > 0)
        {
            const GLMesh& mesh = MeshOf(*entry.item->renderer->mesh);
            BindInstances(mesh, entry.firstInstance, setup.cascades);
            DrawMesh(mesh, entry.instances * setup.cascades);
            UnbindInstances(mesh);
        }
        else
        {
            SetMatrix(*program, "_ObjectToWorld", entry.item->model);
            DrawMesh(MeshOf(*entry.item->renderer->mesh), setup.cascades);
        }
        ++drawCalls;
    }
#ifndef __EMSCRIPTEN__
    glDisable(GL_CLIP_DISTANCE0);
    glDisable(GL_CLIP_DISTANCE1);
#endif
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_CULL_FACE);
    shadowMapsDrawn = setup.cascades;
}

void GLRenderer::DrawScene(const FrameDraws& draws, const Camera& camera, glm::vec3 lightDirection,
                           glm::vec3 lightColor, const ShadowSetup& shadow)
{
    const glm::mat4 viewProj = camera.ProjectionMatrix() * camera.WorldToCameraMatrix();
    const glm::vec3 cameraPos = camera.transform().Position();
    const glm::vec3 cameraForward = camera.transform().Forward();
    const bool shadows = CastsShadows();

    // Opaque first, in scene order; then the see-through ones from far to near over them.
    GLProgram* current = nullptr;
    const size_t count = draws.opaque.size() + draws.transparent.size();
    for (size_t i = 0; i < count; ++i)
    {
        const bool opaque = i < draws.opaque.size();
        const DrawEntry single{opaque ? nullptr : draws.transparent[i - draws.opaque.size()]};
        const DrawEntry& entry = opaque ? draws.opaque[i] : single;
        const DrawItem& item = *entry.item;
        const Material& material = *item.renderer->material;
        if (i == draws.opaque.size())
        {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        GLProgram* p = MeshProgram(material.shader, shadows);
        if (p != current)
        {
            current = p;
            p->Use();
            SetMatrix(*p, "_MatrixVP", viewProj);
            SetVec3(*p, "_WorldSpaceCameraPos", cameraPos);
            SetVec3(*p, "_CameraForward", cameraForward);
            SetVec3(*p, "_LightDirection", lightDirection);
            SetVec3(*p, "_LightColor", lightColor);
            SetVec3(*p, "_AmbientColor", kAmbient);
            if (const int loc = p->Location("_CascadeCount"); loc >= 0)
                glUniform1i(loc, shadow.cascades);
            if (shadow.cascades > 0)
            {
                if (const int loc = p->Location("_WorldToShadow[0]"); loc >= 0)
                    glUniformMatrix4fv(loc, shadow.cascades, GL_FALSE,
                                       glm::value_ptr(shadow.worldToShadow[0]));
                if (const int loc = p->Location("_CascadeEnds"); loc >= 0)
                    glUniform4fv(loc, 1, glm::value_ptr(shadow.ends));
                if (const int loc = p->Location("_ShadowNormalOffsets"); loc >= 0)
                    glUniform4fv(loc, 1, glm::value_ptr(shadow.normalOffsets));
                SetFloat(*p, "_ShadowDistance", shadow.distance);
                if (const int loc = p->Location("_ShadowTexel"); loc >= 0)
                    glUniform2f(loc, 1.0f / float(shadowMapWidth), 1.0f / float(shadowMapHeight));
            }
        }
        // A batch is in world space already.
        const glm::mat4 model = entry.batch ? glm::mat4(1.0f) : item.model;
        SetInt(*p, "_Instanced", entry.instances > 0 ? 1 : 0);
        SetInt(*p, "_Unlit", material.shader == kUnlit ? 1 : 0);
        SetMatrix(*p, "_ObjectToWorld", model);
        if (const int loc = p->Location("_ObjectToWorldNormal"); loc >= 0)
        {
            const glm::mat3 normal = glm::inverseTranspose(glm::mat3(model));
            glUniformMatrix3fv(loc, 1, GL_FALSE, glm::value_ptr(normal));
        }
        BindMaterial(*p, &material, 0, false);
        if (entry.batch)
            DrawMesh(entry.batch->gl);
        else if (entry.instances > 0)
        {
            const GLMesh& mesh = MeshOf(*item.renderer->mesh);
            BindInstances(mesh, entry.firstInstance, 1);
            DrawMesh(mesh, entry.instances);
            UnbindInstances(mesh);
        }
        else
            DrawMesh(MeshOf(*item.renderer->mesh));
        ++drawCalls;
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// The frame's passes in the order they draw (shadow cascades, the scene into the quality level's
// target, world-space widgets, post effects, the screen's widgets and the overlay): one function,
// so the order reads top to bottom.
void GLRenderer::MeasureFrame()
{
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    const double cpuNow = double(cpu.tv_sec) + double(cpu.tv_nsec) * 1e-9;
    const double wallNow = double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
    if (stats.wallStart < 0.0)
    {
        stats.wallStart = wallNow;
        stats.cpuStart = cpuNow;
    }
    const double wall = wallNow - stats.wallStart;
    if (stats.frames > 0 && (wall >= 0.5 || stats.lines.empty()))
    {
        const double frames = double(stats.frames);
        char text[4][64];
        std::snprintf(text[0], sizeof text[0], "%.1f fps", frames / wall);
        std::snprintf(text[1], sizeof text[1], "frame %.2f ms", wall / frames * 1000.0);
        std::snprintf(text[2], sizeof text[2], "CPU %.2f ms", (cpuNow - stats.cpuStart) / frames * 1000.0);
        std::snprintf(text[3], sizeof text[3], "%d draw calls", lastDrawCalls);
        stats.lines.assign(std::begin(text), std::end(text));
        stats.wallStart = wallNow;
        stats.cpuStart = cpuNow;
        stats.frames = 0;
    }
    ++stats.frames;
}

glm::ivec2 GLRenderer::TargetSizeForLevel() const
{
    const float scale = std::clamp(ActiveQuality().resolutionScale, 0.1f, 2.0f);
    return glm::max(glm::ivec2(glm::round(glm::vec2(window.DrawableSize()) * scale)), glm::ivec2(1));
}

glm::ivec2 GLRenderer::FrameSize() const
{
    return frameTarget.gpuHandle ? glm::ivec2(frameTarget.width, frameTarget.height) : TargetSizeForLevel();
}

void GLRenderer::RenderFrame(World& world)
{
    lastDrawCalls = drawCalls;
    MeasureFrame();
    drawCalls = 0;
    screenWritten = false;
    shadowMapsDrawn = 0;

    const glm::ivec2 drawable = window.DrawableSize();
    const QualityLevel& q = ActiveQuality();
    const glm::ivec2 size = TargetSizeForLevel();
    int samples = std::min(q.multisampling, maxSamples);
    if (samples < 2)
        samples = 0;
    EnsureTarget(frameTarget, size.x, size.y, 0, true);
    if (samples)
        EnsureTarget(msaaTarget, size.x, size.y, samples, true);
    else
        FreeTarget(msaaTarget);

    // Every camera learns the size of the picture it is drawn into; the first active one tagged
    // "MainCamera" (else the first active one) draws it.
    const Camera* camera = nullptr;
    for (Camera* c : world.FindObjectsOfType<Camera>())
    {
        c->pixelWidth = size.x;
        c->pixelHeight = size.y;
        if (!c->IsActiveAndEnabled())
            continue;
        if (!camera || (c->gameObject().tag == "MainCamera" && camera->gameObject().tag != "MainCamera"))
            camera = c;
    }

    if (!drawing)
        return;

    glm::vec3 lightDirection = kDefaultLightDirection;
    glm::vec3 lightColor{1.0f};
    for (const Light* l : world.FindObjectsOfType<Light>())
        if (l->IsActiveAndEnabled())
        {
            lightDirection = glm::normalize(l->transform().Forward());
            lightColor = glm::vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
            break;
        }

    Target& sceneTarget = samples ? msaaTarget : frameTarget;
    const UIRenderer::TextureResolver resolver = [this](Texture* t)
    {
        return TextureHandle(t);
    };
    ShadowSetup shadow;
    if (camera)
    {
        const glm::mat4 view = camera->WorldToCameraMatrix();
        std::vector<DrawItem> items;
        for (const MeshRenderer* r : world.FindObjectsOfType<MeshRenderer>())
        {
            if (!r->IsActiveAndEnabled() || !r->mesh || !r->material || r->mesh->vertices.empty())
                continue;
            DrawItem item;
            item.renderer = r;
            item.model = r->transform().LocalToWorldMatrix();
            item.viewDepth = -(view * item.model[3]).z;
            items.push_back(item);
        }
        const FrameDraws draws = GroupDraws(items);
        if (CastsShadows())
            RenderShadows(draws, *camera, lightDirection, shadow);

        glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget.gpuHandle);
        glViewport(0, 0, size.x, size.y);
        glDepthMask(GL_TRUE);
        const Color bg = camera->background;
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The frame's alpha stays the 1 it was cleared to: it is shown blended as the widgets are
        // (Present), so only its colour is drawn.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        DrawScene(draws, *camera, lightDirection, lightColor, shadow);
        // The widgets of world-space canvases, over the meshes and hidden behind them.
        UIRenderer::WorldView worldView;
        worldView.worldToCamera = view;
        worldView.projection = camera->ProjectionMatrix();
        worldView.rotation = camera->transform().Rotation();
        worldView.pixelHeight = float(size.y);
        worldView.fieldOfView = camera->fieldOfView;
        worldView.nearClip = camera->nearClip;
        ui->CollectWorld(world, worldView, resolver);
        drawCalls += ui->DrawWorld(worldView);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
    }
    else
    {
        glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget.gpuHandle);
        glViewport(0, 0, size.x, size.y);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (samples)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaTarget.gpuHandle);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameTarget.gpuHandle);
        glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    if (statsShown)
        ui->cornerLines = stats.lines;
    else
        ui->cornerLines.clear();
    ui->Collect(world, drawable, resolver, double(SDL_GetTicks()) / 1000.0);
}

void GLRenderer::Blit(RenderTarget* source, RenderTarget* destination, Material* material, int pass)
{
    Target* from = TargetOf(source);
    Target* to = TargetOf(destination);
    if (!drawing || (destination && !to))
        return;   // not drawing, or not one of ours: nothing sensible to draw into
    GLProgram* p = material ? BlitProgram(material->shader) : copyProgram.Get();
    if (!p || (from && from == to && !copyProgram.Get()))
        return;   // no program to draw the pass with (said when it was built)
    RenderTarget* borrowed = nullptr;
    if (from && from == to)
    {
        // Reading and writing one texture at once is undefined: read from a copy.
        borrowed = GetTemporary(from->width, from->height);
        Blit(source, borrowed, nullptr, 0);
        from = TargetOf(borrowed);
    }

    glm::ivec2 size = window.DrawableSize();
    if (to)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, to->gpuHandle);
        size = {to->width, to->height};
    }
    else
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        screenWritten = true;
    }
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);

    p->Use();
    if (const int loc = p->Location("_Pass"); loc >= 0)
        glUniform1i(loc, pass);
    if (const int loc = p->Location("_MainTex_TexelSize"); loc >= 0)
    {
        const glm::vec2 s = from ? glm::vec2(from->width, from->height) : glm::vec2(1.0f);
        glUniform4f(loc, 1.0f / s.x, 1.0f / s.y, s.x, s.y);
    }
    const unsigned int sourceTexture = from && from->samples == 0 ? from->color : white;
    BindMaterial(*p, material, sourceTexture, true);
    const bool intoFrame = to == &frameTarget;   // whose alpha stays 1 (RenderFrame)
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, intoFrame ? GL_FALSE : GL_TRUE);
    DrawFullScreen();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (borrowed)
        ReleaseTemporary(borrowed);
}

void GLRenderer::Present()
{
    if (!drawing)
        return;
    const glm::ivec2 drawable = window.DrawableSize();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawable.x, drawable.y);
    // The frame, unless a pass has drawn it to the screen already, goes under the widgets as one
    // more picture of theirs: a program and a draw state fewer to compile in the first frame,
    // which a software OpenGL pays for in milliseconds. Its alpha of 1 makes the blend a copy.
    drawCalls += ui->Draw(drawable, screenWritten ? 0 : frameTarget.color);
    // The programs left out of Init, one a frame once the first frames are out, so that none of
    // them makes a later frame late when it is first drawn with. Not in the frames right after
    // the first: in the browser, asking whether a program compiled waits for the graphics process,
    // which is still busy with the first frame's drawing.
    if (++framesPresented > kFramesBeforeDeferredPrograms && !deferredProgramsBuilt)
        deferredProgramsBuilt = !BuildOneDeferredProgram();
}
