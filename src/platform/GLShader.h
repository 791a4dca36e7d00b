#pragma once
// OpenGL shader programs built from the GLSL files in assets/shaders/.
//
// A program knows its sampler uniforms after linking and gives each its own texture unit once, so
// binding a material's textures is a walk over that list. Uniform locations are looked up once per
// name and remembered (also the misses: a material property the shader does not use costs one map
// look-up per draw, not a driver call).

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class GLProgram
{
public:
    struct Sampler
    {
        std::string name;
        int unit = 0;
        bool shadow = false;   // sampler2DShadow
    };

    // Compiles and links; null with `error` naming the program and the driver's log on failure.
    // `defines` ("#define NAME\n" lines) go into both stages, after their version line.
    static std::unique_ptr<GLProgram> Build(const std::string& name, const std::string& vertexSource,
                                            const std::string& fragmentSource, std::string& error,
                                            const std::string& defines = {});
    // Reads the two files under AssetPath("shaders/...") and builds them.
    static std::unique_ptr<GLProgram> FromFiles(const std::string& name, const std::string& vertexFile,
                                                const std::string& fragmentFile, std::string& error,
                                                const std::string& defines = {});
    ~GLProgram();
    GLProgram(const GLProgram&) = delete;
    GLProgram& operator=(const GLProgram&) = delete;

    void Use() const;
    // -1 when the program has no active uniform of that name.
    int Location(const std::string& uniform);
    const std::vector<Sampler>& Samplers() const { return samplers; }

private:
    GLProgram() = default;
    unsigned int id = 0;
    std::unordered_map<std::string, int> locations;
    std::vector<Sampler> samplers;
};

// A program built when it is first asked for rather than before the first frame: one that does
// not build is said once, with what goes without it, and is null from then on.
class ProgramOnFirstUse
{
public:
    ProgramOnFirstUse(std::string name, std::string vertexFile, std::string fragmentFile, std::string withoutIt);
    GLProgram* Get();
    bool Tried() const { return tried; }

private:
    std::string name, vertexFile, fragmentFile;
    std::string withoutIt;   // the log's words for what a failure costs: "shadows are not drawn"
    std::unique_ptr<GLProgram> program;
    bool tried = false;
};

// The text of AssetPath("shaders/" + file). False with `error` naming the path when it cannot be read.
bool ReadShaderFile(const std::string& file, std::string& text, std::string& error);
bool ShaderFileExists(const std::string& file);
