// The benchmark scene drawn with plain OpenGL 4.5: the reference for the
// device's CPU cost per draw. Same geometry, one light, one texture, a world
// matrix per box and a streamed quad per 2D draw.
#pragma once

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <vector>

class CRawGLScene {
public:
    CRawGLScene(SDL_Window* window, const std::vector<float>& positionsNormals, const std::vector<float>& texcoords)
        : m_Window(window)
    {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        m_Context = SDL_GL_CreateContext(window);
        SDL_GL_MakeCurrent(window, m_Context);
        SDL_GL_SetSwapInterval(0);
        m_BoxProgram = Link(kBoxVS, kBoxFS);
        m_QuadProgram = Link(kQuadVS, kQuadFS);
        m_WorldLoc = glGetUniformLocation(m_BoxProgram, "uWorld");
        m_ViewProjLoc = glGetUniformLocation(m_BoxProgram, "uViewProj");

        GLuint buffers[3];
        glCreateBuffers(3, buffers);
        glNamedBufferData(buffers[0], positionsNormals.size() * 4, positionsNormals.data(), GL_STATIC_DRAW);
        glNamedBufferData(buffers[1], texcoords.size() * 4, texcoords.data(), GL_STATIC_DRAW);
        m_QuadBuffer = buffers[2];
        glNamedBufferData(m_QuadBuffer, 1 << 20, nullptr, GL_STREAM_DRAW);
        glCreateVertexArrays(1, &m_BoxVao);
        Attribute(m_BoxVao, 0, 3, 0, 0);
        Attribute(m_BoxVao, 1, 3, 12, 0);
        Attribute(m_BoxVao, 2, 2, 0, 1);
        glVertexArrayVertexBuffer(m_BoxVao, 0, buffers[0], 0, 24);
        glVertexArrayVertexBuffer(m_BoxVao, 1, buffers[1], 0, 8);
        glCreateVertexArrays(1, &m_QuadVao);
        Attribute(m_QuadVao, 0, 4, 0, 0);
        Attribute(m_QuadVao, 1, 2, 16, 0);

        std::vector<uint32_t> texels(64 * 64);
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = ((i / 8 + i / 512) % 2) ? 0xffffffffu : 0xff4080c0u;
        glCreateTextures(GL_TEXTURE_2D, 1, &m_Texture);
        glTextureStorage2D(m_Texture, 1, GL_RGBA8, 64, 64);
        glTextureSubImage2D(m_Texture, 0, 0, 0, 64, 64, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
        glTextureParameteri(m_Texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glBindTextureUnit(0, m_Texture);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
    }

    ~CRawGLScene() { SDL_GL_DeleteContext(m_Context); }

    // worlds: 16 floats a box, column-major; viewProj likewise.
    void Frame(const std::vector<float>& worlds, const float* viewProj, const std::vector<float>& quads, int quadCount)
    {
        SDL_GL_MakeCurrent(m_Window, m_Context);
        glClearColor(0.1f, 0.1f, 0.2f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(m_BoxProgram);
        glBindVertexArray(m_BoxVao);
        glUniformMatrix4fv(m_ViewProjLoc, 1, GL_FALSE, viewProj);
        for (size_t i = 0; i < worlds.size() / 16; ++i) {
            glUniformMatrix4fv(m_WorldLoc, 1, GL_FALSE, &worlds[i * 16]);
            glDrawArrays(GL_TRIANGLES, 0, 36);
        }
        glUseProgram(m_QuadProgram);
        glBindVertexArray(m_QuadVao);
        glDisable(GL_DEPTH_TEST);
        const size_t quadBytes = 6 * 6 * sizeof(float);
        for (int q = 0; q < quadCount; ++q) {
            glNamedBufferSubData(m_QuadBuffer, q * quadBytes, quadBytes, &quads[q * 36]);
            glVertexArrayVertexBuffer(m_QuadVao, 0, m_QuadBuffer, q * quadBytes, 24);
            glDrawArrays(GL_TRIANGLES, 0, 6);
        }
        glEnable(GL_DEPTH_TEST);
        SDL_GL_SwapWindow(m_Window);
    }

private:
    static void Attribute(GLuint vao, GLuint location, GLint size, GLuint offset, GLuint binding)
    {
        glEnableVertexArrayAttrib(vao, location);
        glVertexArrayAttribFormat(vao, location, size, GL_FLOAT, GL_FALSE, offset);
        glVertexArrayAttribBinding(vao, location, binding);
    }

    static GLuint Link(const char* vs, const char* fs)
    {
        const GLuint program = glCreateProgram();
        for (auto [type, text] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
            const GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        return program;
    }

    static constexpr const char* kBoxVS = R"(#version 450 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aTex;
uniform mat4 uWorld;
uniform mat4 uViewProj;
out vec3 vColor;
out vec2 vTex;
void main() {
    vec3 n = normalize(mat3(uWorld) * aNormal);
    vColor = vec3(0.2) + vec3(0.8) * max(dot(n, normalize(vec3(0.3, 0.8, -0.5))), 0.0);
    vTex = aTex;
    gl_Position = uViewProj * (uWorld * vec4(aPos, 1.0));
})";
    static constexpr const char* kBoxFS = R"(#version 450 core
in vec3 vColor;
in vec2 vTex;
layout(binding = 0) uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0) * texture(uTexture, vTex); })";
    static constexpr const char* kQuadVS = R"(#version 450 core
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec2 aTex;
out vec2 vTex;
void main() { vTex = aTex; gl_Position = vec4(aPos.x / 400.0 - 1.0, 1.0 - aPos.y / 300.0, 0.0, 1.0); })";
    static constexpr const char* kQuadFS = R"(#version 450 core
in vec2 vTex;
layout(binding = 0) uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vTex); })";

    SDL_Window* m_Window;
    SDL_GLContext m_Context;
    GLuint m_BoxProgram = 0, m_QuadProgram = 0, m_BoxVao = 0, m_QuadVao = 0, m_QuadBuffer = 0, m_Texture = 0;
    GLint m_WorldLoc = -1, m_ViewProjLoc = -1;
};
