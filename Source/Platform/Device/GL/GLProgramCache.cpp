// Generation, compilation and linking of the fixed-function programs.
#include "Platform/Device/GL/GLProgramCache.h"

#include "Platform/Device/GL/DeviceReport.h"
#include "Platform/Device/GL/ShaderGenerator.h"

#include <string>

namespace zelplat {

using namespace literals;

namespace {

// Turns a fixed-function key into a linked GL program and keeps it for later draws. ProgramFor
// calls CompileProgram only when the key is new. CompileShader reports a failed compile but still
// returns the shader, so the link status in CompileProgram alone decides whether the program is
// usable.
GLuint CompileShader(GLenum type, const std::string& source)
{
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        ReportDeviceFailure(u"A fixed-function shader does not compile: %S"_w, log);
    }
    return shader;
}

}  // namespace

SProgram* CGLProgramCache::ProgramFor(const SFixedFunctionKey& key)
{
    // A failed build is stored too, with name 0, so it is reported once and not compiled again on
    // each draw. Map elements stay in place when the table grows, which keeps returned pointers
    // valid.
    auto it = m_Programs.find(key);
    if (it == m_Programs.end())
        it = m_Programs.emplace(key, CompileProgram(key)).first;
    return &it->second;
}

void CGLProgramCache::Destroy()
{
    for (auto& entry : m_Programs)
        glDeleteProgram(entry.second.name);
    m_Programs.clear();
}

SProgram CGLProgramCache::CompileProgram(const SFixedFunctionKey& key)
{
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, GenerateVertexShader(key));
    const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, GenerateFragmentShader(key));
    SProgram program;
    program.name = glCreateProgram();
    glAttachShader(program.name, vs);
    glAttachShader(program.name, fs);
    glLinkProgram(program.name);
    // Attached shaders are only marked here; GL frees them with the program, so Destroy has just
    // programs to delete.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program.name, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program.name, sizeof(log), nullptr, log);
        ReportDeviceFailure(u"A fixed-function program does not link: %S"_w, log);
        glDeleteProgram(program.name);
        return SProgram();
    }
    // A uniform the linked program does not use gives -1, which glUniform calls ignore.
    program.world = glGetUniformLocation(program.name, "uWorld");
    program.worldViewProj = glGetUniformLocation(program.name, "uWorldViewProj");
    program.projection = glGetUniformLocation(program.name, "uProjection");
    program.screenToClip = glGetUniformLocation(program.name, "uScreenToClip");
    program.depthToClip = glGetUniformLocation(program.name, "uDepthToClip");
    return program;
}

}  // namespace zelplat
