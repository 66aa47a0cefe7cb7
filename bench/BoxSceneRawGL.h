// The benchmark scene drawn with plain OpenGL 4.5 the way a GL programmer
// writes it for the same states: the reference for the device's CPU cost per
// draw. It asks GL for the same work the device should: an off-screen colour
// and depth-stencil pair that takes turns with a second colour buffer, blitted
// upside down to the window; one upload of two matrices and one glDrawArrays a
// box; a quad's vertices copied into a persistently mapped ring bound once, and
// one glDrawArrays from where they start. Its shaders are the minimal ones for
// the scene: what is constant for a draw (the combined matrix with the
// half-pixel shift folded in, the lit colours) is worked out once on the CPU.
// In the changing mode every box draw also binds the other texture and the
// other material (blending, alpha test and alpha modulation on or off).
#pragma once

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

class CRawGLScene {
public:
    // The device's half-pixel shift: Direct3D's pixel centres on integer coordinates.
    static constexpr float kPixelShift = 0.5f - 1.f / 128.f;

    CRawGLScene(SDL_Window* window, int width, int height, const std::vector<float>& positionsNormals,
                const std::vector<float>& texcoords)
        : m_Window(window), m_Width(width), m_Height(height)
    {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        m_Context = SDL_GL_CreateContext(window);
        SDL_GL_MakeCurrent(window, m_Context);
        SDL_GL_SetSwapInterval(0);
        glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
        glFrontFace(GL_CW);
        glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
        glEnable(GL_CULL_FACE);
        glDepthFunc(GL_LEQUAL);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

        m_BoxPrograms[0] = Link(kBoxVS, kBoxFS);
        m_BoxPrograms[1] = Link(kBoxVS, kBoxAlphaFS);
        m_QuadProgram = Link(kQuadVS, kQuadFS);
        for (int i = 0; i < 2; ++i)
            m_MatricesLoc[i] = glGetUniformLocation(m_BoxPrograms[i], "uMatrices");
        // Screen to clip space, the half-pixel shift included.
        glProgramUniform4f(m_QuadProgram, glGetUniformLocation(m_QuadProgram, "uScreenToClip"), 2.f / width,
                           -2.f / height, 2.f * kPixelShift / width - 1.f, 1.f - 2.f * kPixelShift / height);

        GLuint buffers[4];
        glCreateBuffers(4, buffers);
        glNamedBufferData(buffers[0], positionsNormals.size() * 4, positionsNormals.data(), GL_STATIC_DRAW);
        glNamedBufferData(buffers[1], texcoords.size() * 4, texcoords.data(), GL_STATIC_DRAW);
        m_QuadBuffer = buffers[2];
        const GLbitfield mapping = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
        glNamedBufferStorage(m_QuadBuffer, kStreamBytes, nullptr, mapping);
        m_QuadMemory = static_cast<uint8_t*>(glMapNamedBufferRange(m_QuadBuffer, 0, kStreamBytes, mapping));
        // Light 0 towards the light in camera space, the material's diffuse
        // times the light's, and emissive plus ambient times the global
        // ambient, with the material's alpha: set once, as the lights do not change.
        const float d[3] = {-0.3f, -0.8f, 0.5f}, length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const float ambient = 0x33 / 255.f;
        const float block[] = {-d[0] / length, -d[1] / length, -d[2] / length, 0, 0.8f, 0.8f, 0.8f, 0,
                               ambient,        ambient,        ambient,        1};
        glNamedBufferData(buffers[3], sizeof(block), block, GL_STATIC_DRAW);
        glBindBufferBase(GL_UNIFORM_BUFFER, 1, buffers[3]);

        glCreateVertexArrays(1, &m_BoxVao);
        Attribute(m_BoxVao, 0, 3, 0, 0);
        Attribute(m_BoxVao, 2, 3, 12, 0);
        Attribute(m_BoxVao, 6, 2, 0, 1);
        glVertexArrayVertexBuffer(m_BoxVao, 0, buffers[0], 0, 24);
        glVertexArrayVertexBuffer(m_BoxVao, 1, buffers[1], 0, 8);
        glCreateVertexArrays(1, &m_QuadVao);
        Attribute(m_QuadVao, 0, 4, 0, 0);
        Attribute(m_QuadVao, 6, 2, 16, 0);
        glVertexArrayVertexBuffer(m_QuadVao, 0, m_QuadBuffer, 0, kQuadStride);

        glCreateTextures(GL_TEXTURE_2D, 2, m_Textures);
        for (int t = 0; t < 2; ++t) {
            const std::vector<uint32_t> texels = Checker(t);
            glTextureStorage2D(m_Textures[t], 1, GL_RGBA8, 64, 64);
            glTextureSubImage2D(m_Textures[t], 0, 0, 0, 64, 64, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
        }
        glCreateSamplers(1, &m_Sampler);
        glSamplerParameteri(m_Sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(m_Sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTextureUnit(0, m_Textures[0]);
        glBindSampler(0, m_Sampler);

        glCreateRenderbuffers(3, m_Renderbuffers);
        glNamedRenderbufferStorage(m_Renderbuffers[0], GL_RGBA8, width, height);
        glNamedRenderbufferStorage(m_Renderbuffers[1], GL_RGBA8, width, height);
        glNamedRenderbufferStorage(m_Renderbuffers[2], GL_DEPTH24_STENCIL8, width, height);
        glCreateFramebuffers(2, m_Fbos);
        for (int i = 0; i < 2; ++i) {
            glNamedFramebufferRenderbuffer(m_Fbos[i], GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffers[i]);
            glNamedFramebufferRenderbuffer(m_Fbos[i], GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_Renderbuffers[2]);
        }
    }

    ~CRawGLScene() { SDL_GL_DeleteContext(m_Context); }

    // The two textures: an opaque checker, and one whose dark squares are
    // nearly transparent, so the alpha test cuts them out.
    static std::vector<uint32_t> Checker(int which)
    {
        std::vector<uint32_t> texels(64 * 64);
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = ((i / 8 + i / 512) % 2) ? 0xffffffffu : (which ? 0x04c08040u : 0xff4080c0u);
        return texels;
    }

    // boxes: a world-view-projection matrix (half-pixel shift included) and
    // a normal matrix a box, 32 floats, in Direct3D's row-major order.
    __attribute__((noinline)) void Frame(const std::vector<float>& boxes, const std::vector<float>& quads, int quadCount,
                                         bool changeEveryDraw)
    {
        SDL_GL_MakeCurrent(m_Window, m_Context);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Fbos[0]);
        glClearColor(0.1f, 0.1f, 0.2f, 1.f);
        glClearDepthf(1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glUseProgram(m_BoxPrograms[0]);
        glBindVertexArray(m_BoxVao);
        for (size_t i = 0; i < boxes.size() / 32; ++i) {
            const int k = changeEveryDraw ? static_cast<int>(i & 1) : 0;
            if (changeEveryDraw) {
                glBindTextureUnit(0, m_Textures[k]);
                glUseProgram(m_BoxPrograms[k]);
                if (k)
                    glEnable(GL_BLEND);
                else
                    glDisable(GL_BLEND);
            }
            glUniformMatrix4fv(m_MatricesLoc[k], 2, GL_FALSE, &boxes[i * 32]);
            glDrawArrays(GL_TRIANGLES, 0, 36);
        }
        if (changeEveryDraw) {
            glBindTextureUnit(0, m_Textures[0]);
            glDisable(GL_BLEND);
        }
        glDisable(GL_DEPTH_TEST);
        glUseProgram(m_QuadProgram);
        glBindVertexArray(m_QuadVao);
        const GLsizeiptr quadBytes = 6 * kQuadStride;
        for (int q = 0; q < quadCount; ++q) {
            if (m_StreamOffset + quadBytes > kStreamBytes) {
                // Coming round to the start: what drew from it must be done.
                GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
                glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, ~0ull);
                glDeleteSync(fence);
                m_StreamOffset = 0;
            }
            std::memcpy(m_QuadMemory + m_StreamOffset, &quads[q * 36], quadBytes);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(m_StreamOffset / kQuadStride), 6);
            m_StreamOffset += quadBytes;
        }
        glBlitNamedFramebuffer(m_Fbos[0], 0, 0, 0, m_Width, m_Height, 0, m_Height, m_Width, 0, GL_COLOR_BUFFER_BIT,
                               GL_LINEAR);
        SDL_GL_SwapWindow(m_Window);
        std::swap(m_Fbos[0], m_Fbos[1]);
    }

private:
    static constexpr GLsizeiptr kStreamBytes = 4 << 20;
    static constexpr GLsizei kQuadStride = 6 * sizeof(float);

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
            GLint ok = GL_FALSE;
            glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
            if (!ok)
                std::fprintf(stderr, "raw scene: a shader does not compile\n");
            glAttachShader(program, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        return program;
    }

    // One directional light on a material colour, one modulating texture.
    static constexpr const char* kBoxVS = R"(#version 450 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec3 aNormal;
layout(location = 6) in vec2 aTex0;
uniform mat4 uMatrices[2];
layout(std140, binding = 1) uniform Light {
    vec4 uToLight, uLitColor, uUnlitColor;
};
out vec4 vColor;
out vec2 vTex0;
void main() {
    gl_Position = uMatrices[0] * vec4(aPosition, 1.0);
    vec3 N = mat3(uMatrices[1]) * aNormal;
    vColor = vec4(min(uUnlitColor.rgb + uLitColor.rgb * max(dot(N, uToLight.xyz), 0.0), 1.0), uUnlitColor.a);
    vTex0 = aTex0;
})";
    static constexpr const char* kBoxFS = R"(#version 450 core
in vec4 vColor;
in vec2 vTex0;
layout(binding = 0) uniform sampler2D uTexture0;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 tex0 = texture(uTexture0, vTex0);
    fragColor = vec4(tex0.rgb * vColor.rgb, tex0.a);
})";
    static constexpr const char* kBoxAlphaFS = R"(#version 450 core
in vec4 vColor;
in vec2 vTex0;
layout(binding = 0) uniform sampler2D uTexture0;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = texture(uTexture0, vTex0) * vColor;
    if (fragColor.a < 7.5 / 255.0) discard;
})";
    static constexpr const char* kQuadVS = R"(#version 450 core
layout(location = 0) in vec4 aPosition;
layout(location = 6) in vec2 aTex0;
uniform vec4 uScreenToClip;
out vec2 vTex0;
void main() {
    float w = 1.0 / aPosition.w;
    gl_Position = vec4((aPosition.xy * uScreenToClip.xy + uScreenToClip.zw) * w, aPosition.z * w, w);
    vTex0 = aTex0;
})";
    static constexpr const char* kQuadFS = R"(#version 450 core
in vec2 vTex0;
layout(binding = 0) uniform sampler2D uTexture0;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = texture(uTexture0, vTex0);
})";

    SDL_Window* m_Window;
    int m_Width, m_Height;
    SDL_GLContext m_Context;
    GLuint m_BoxPrograms[2] = {}, m_QuadProgram = 0, m_BoxVao = 0, m_QuadVao = 0, m_QuadBuffer = 0;
    GLuint m_Textures[2] = {}, m_Sampler = 0, m_Renderbuffers[3] = {}, m_Fbos[2] = {};
    GLint m_MatricesLoc[2] = {-1, -1};
    uint8_t* m_QuadMemory = nullptr;
    GLsizeiptr m_StreamOffset = 0;
};
