/*
 * Turns GLSL source files into linked OpenGL programs and reports failures as text instead of
 * throwing. A program's two files are read, adapted to the running context's GLSL version,
 * compiled and linked; its samplers are then tied to texture units once, so drawing code only has
 * to bind textures to those units. ProgramOnFirstUse puts that work off until a program is first
 * asked for. Building, using and deleting programs all need the OpenGL context to be current.
 */
#include "platform/GLShader.h"

#include "platform/Content.h"
#include "platform/FileRead.h"
#include "platform/GL.h"
#include "platform/Log.h"

#include <algorithm>
#include <filesystem>

namespace
{
// The reported length counts the closing null, which is stripped along with trailing newlines so
// the text can sit inside a longer message. With no log the length is 0; the one-character buffer
// then holds just a null and the result is empty.
std::string ShaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n'))
        log.pop_back();
    return log;
}

std::string ProgramLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n'))
        log.pop_back();
    return log;
}

// The shader files are written for GLSL 3.30 core. The version line is replaced by this
// context's, followed by the program's defines; the line numbers in the compiler's messages stay
// those of the file. WebGL 2 takes GLSL ES 3.00, which differs in its first line and in wanting
// default precisions.
std::string ForThisContext(const std::string& source, const std::string& defines)
{
    constexpr const char* kDesktopVersion = "#version 330 core";
#ifdef __EMSCRIPTEN__
    constexpr const char* kVersion = "#version 300 es\n"
                                     "precision highp float; precision highp int; "
                                     "precision highp sampler2D; precision highp sampler2DShadow;\n";
#else
    constexpr const char* kVersion = "#version 330 core\n";
#endif
    if (source.rfind(kDesktopVersion, 0) != 0)
        return defines.empty() ? source : defines + "#line 1\n" + source;
    return kVersion + defines + "#line 2" + source.substr(std::char_traits<char>::length(kDesktopVersion));
}

// Returns 0 with the compiler's log in `error`, or a shader the caller has to delete; `error` is
// left alone on success.
GLuint Compile(GLenum stage, const std::string& source, const std::string& defines, std::string& error)
{
    GLuint shader = glCreateShader(stage);
    const std::string translated = ForThisContext(source, defines);
    const char* text = translated.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        error = ShaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
}   // namespace

// Both stages get the same defines. On failure it returns null, with `error` naming the program
// and the step that failed, and the GL objects made so far are deleted.
std::unique_ptr<GLProgram> GLProgram::Build(const std::string& name, const std::string& vertexSource,
                                            const std::string& fragmentSource, std::string& error,
                                            const std::string& defines)
{
    std::string log;
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, defines, log);
    if (!vs)
    {
        error = "shader " + name + ": the vertex stage does not compile: " + log;
        return nullptr;
    }
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, defines, log);
    if (!fs)
    {
        glDeleteShader(vs);
        error = "shader " + name + ": the fragment stage does not compile: " + log;
        return nullptr;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Mesh vertex attributes have fixed places, so one vertex layout serves every mesh program.
    glBindAttribLocation(program, 0, "a_position");
    // Attribute places take effect at the link, so they have to be set before it.
    glBindAttribLocation(program, 1, "a_normal");
    glBindAttribLocation(program, 2, "a_uv");
    glBindAttribLocation(program, 3, "a_color");
    glBindAttribLocation(program, 4, "a_instanceToWorld");   // a mat4: locations 4 to 7
#ifndef __EMSCRIPTEN__
    // GLSL ES gives a stage's only output location 0 by itself and has no call for it.
    glBindFragDataLocation(program, 0, "fragColor");
#endif
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        error = "shader " + name + " does not link: " + ProgramLog(program);
        glDeleteProgram(program);
        return nullptr;
    }

    std::unique_ptr<GLProgram> p(new GLProgram());
    p->id = program;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    // glUniform1i writes to the program in use, so this one must be current while its samplers are
    // set.
    glUseProgram(program);
    for (GLint i = 0; i < count; ++i)
    {
        char uniform[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, GLuint(i), sizeof uniform, &length, &size, &type, uniform);
        // Units count samplers only, so each one's unit is also its index in `samplers`: a matrix,
        // a sampler2D, a vector and a sampler2DShadow, listed in that order, give units 0 and 1.
        if (type != GL_SAMPLER_2D && type != GL_SAMPLER_2D_SHADOW)
            continue;
        Sampler s{std::string(uniform, size_t(length)), int(p->samplers.size()), type == GL_SAMPLER_2D_SHADOW};
        glUniform1i(glGetUniformLocation(program, s.name.c_str()), s.unit);
        p->samplers.push_back(std::move(s));
    }
    // No program is in use after a successful build, whatever was in use before, so a caller
    // building in the middle of drawing has to call Use again.
    glUseProgram(0);
    return p;
}

// Both files are read before any GL call, so an unreadable one leaves no GL object behind.
std::unique_ptr<GLProgram> GLProgram::FromFiles(const std::string& name, const std::string& vertexFile,
                                                const std::string& fragmentFile, std::string& error,
                                                const std::string& defines)
{
    std::string vs, fs;
    if (!ReadShaderFile(vertexFile, vs, error) || !ReadShaderFile(fragmentFile, fs, error))
        return nullptr;
    return Build(name, vs, fs, error, defines);
}

ProgramOnFirstUse::ProgramOnFirstUse(std::string name, std::string vertexFile, std::string fragmentFile,
                                     std::string withoutIt)
    : name(std::move(name)),
      vertexFile(std::move(vertexFile)),
      fragmentFile(std::move(fragmentFile)),
      withoutIt(std::move(withoutIt))
{
}

// `tried` is set before the build, so a failure is logged once and later calls return null without
// trying again. The program stays owned by this object.
GLProgram* ProgramOnFirstUse::Get()
{
    if (!tried)
    {
        tried = true;
        std::string error;
        program = GLProgram::FromFiles(name, vertexFile, fragmentFile, error);
        if (!program)
            LogError(error + "; " + withoutIt);
    }
    return program.get();
}

GLProgram::~GLProgram()
{
    if (id)
        glDeleteProgram(id);
}

void GLProgram::Use() const
{
    glUseProgram(id);
}

// Looks a name up in GL once and keeps the answer, including the -1 for a uniform the linked
// program does not have, which glUniform calls ignore.
int GLProgram::Location(const std::string& uniform)
{
    auto it = locations.find(uniform);
    if (it == locations.end())
        it = locations.emplace(uniform, glGetUniformLocation(id, uniform.c_str())).first;
    return it->second;
}

bool ReadShaderFile(const std::string& file, std::string& text, std::string& error)
{
    // Held to the content files' rules: a named pipe or a device is refused, not waited on.
    const std::string path = AssetPath("shaders/" + file);
    std::string problem;
    const FileReadStatus status = ReadRegularFile(path, kMaxContentFileBytes, text, problem);
    // `error` is written only on failure; the reader's own explanation is added except when the
    // file could not be opened.
    if (status != FileReadStatus::Read)
        error = "cannot read the shader file " + path +
                (status == FileReadStatus::CannotOpen ? "" : ": " + problem);
    return status == FileReadStatus::Read;
}

// With the error code passed in, a missing or unreachable path gives false instead of an
// exception.
bool ShaderFileExists(const std::string& file)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(AssetPath("shaders/" + file), ec);
}
