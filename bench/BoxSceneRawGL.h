// The benchmark scene drawn with plain OpenGL 4.5: the reference for the
// device's CPU cost per draw. It asks GL for the same work the device should:
// an off-screen colour and depth-stencil pair that takes turns with a second
// colour buffer, blitted upside down to the window; programs of the same
// shape as the device's fixed-function ones; one upload of two matrices and
// one glDrawArrays a box; a quad's vertices copied into a persistently mapped
// ring bound once, and one glDrawArrays from where they start.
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

        m_BoxProgram = Link(kBoxVS, kFS);
        m_QuadProgram = Link(kQuadVS, kFS);
        for (GLuint program : {m_BoxProgram, m_QuadProgram}) {
            glProgramUniform4f(program, glGetUniformLocation(program, "uViewport"), 0, 0, float(width), float(height));
            glProgramUniform4f(program, glGetUniformLocation(program, "uDepthRange"), 0, 1, 0, 0);
        }
        m_WorldLoc = glGetUniformLocation(m_BoxProgram, "uWorld");
        m_ProjectionLoc = glGetUniformLocation(m_BoxProgram, "uProjection");

        GLuint buffers[4];
        glCreateBuffers(4, buffers);
        glNamedBufferData(buffers[0], positionsNormals.size() * 4, positionsNormals.data(), GL_STATIC_DRAW);
        glNamedBufferData(buffers[1], texcoords.size() * 4, texcoords.data(), GL_STATIC_DRAW);
        m_QuadBuffer = buffers[2];
        const GLbitfield mapping = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
        glNamedBufferStorage(m_QuadBuffer, kStreamBytes, nullptr, mapping);
        m_QuadMemory = static_cast<uint8_t*>(glMapNamedBufferRange(m_QuadBuffer, 0, kStreamBytes, mapping));
        // Light 0 (towards the light, camera space) and the material, set once
        // as the device does for a scene whose lights do not change.
        const float d[3] = {-0.3f, -0.8f, 0.5f}, length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const float block[] = {0.8f, 0.8f, 0.8f, 1, 0, 0, 0, 0, -d[0] / length, -d[1] / length, -d[2] / length, 0,
                               1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                               0.2f, 0.2f, 0.2f, 1};
        glNamedBufferData(buffers[3], sizeof(block), block, GL_DYNAMIC_DRAW);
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

        std::vector<uint32_t> texels(64 * 64);
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = ((i / 8 + i / 512) % 2) ? 0xffffffffu : 0xff4080c0u;
        glCreateTextures(GL_TEXTURE_2D, 1, &m_Texture);
        glTextureStorage2D(m_Texture, 1, GL_RGBA8, 64, 64);
        glTextureSubImage2D(m_Texture, 0, 0, 0, 64, 64, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
        glCreateSamplers(1, &m_Sampler);
        glSamplerParameteri(m_Sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(m_Sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTextureUnit(0, m_Texture);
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

    // worlds: a world-view matrix and its normal matrix a box, 32 floats, in
    // Direct3D's row-major order as the device uploads them; projection likewise.
    void Frame(const std::vector<float>& worlds, const float* projection, const std::vector<float>& quads, int quadCount)
    {
        SDL_GL_MakeCurrent(m_Window, m_Context);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Fbos[0]);
        glClearColor(0.1f, 0.1f, 0.2f, 1.f);
        glClearDepthf(1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glUseProgram(m_BoxProgram);
        glBindVertexArray(m_BoxVao);
        glUniformMatrix4fv(m_ProjectionLoc, 1, GL_FALSE, projection);
        for (size_t i = 0; i < worlds.size() / 32; ++i) {
            glUniformMatrix4fv(m_WorldLoc, 2, GL_FALSE, &worlds[i * 32]);
            glDrawArrays(GL_TRIANGLES, 0, 36);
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

    // The device's programs for these two draws do this much work: a
    // world-view and normal matrix pair, one directional light, the half-pixel
    // shift, and one modulating texture stage.
    static constexpr const char* kBoxVS = R"(#version 450 core
layout(location = 0) in vec4 aPosition;
layout(location = 2) in vec3 aNormal;
layout(location = 6) in vec4 aTex0;
uniform mat4 uWorld[2];
uniform mat4 uProjection;
uniform vec4 uViewport;
layout(std140, binding = 1) uniform Scene {
    vec4 uLightDiffuse, uLightAmbient, uToLight;
    vec4 uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive;
    vec4 uGlobalAmbient;
};
const float kPixelShift = 0.5 - 1.0 / 128.0;
out vec4 vDiffuse;
out vec4 vSpecular;
out float vFog;
out vec4 vTex0;
void main() {
    vec3 viewPos = (uWorld[0] * vec4(aPosition.xyz, 1.0)).xyz;
    vec3 N = mat3(uWorld[1]) * aNormal;
    gl_Position = uProjection * vec4(viewPos, 1.0);
    gl_Position.xy += vec2(2.0 * kPixelShift / uViewport.z, -2.0 * kPixelShift / uViewport.w) * gl_Position.w;
    float NdotL = max(dot(N, uToLight.xyz), 0.0);
    vec3 ambientSum = uLightAmbient.rgb;
    vec3 diffuseSum = uLightDiffuse.rgb * NdotL;
    vDiffuse = vec4(clamp(uMatEmissive.rgb + uMatAmbient.rgb * (uGlobalAmbient.rgb + ambientSum)
                          + uMatDiffuse.rgb * diffuseSum, 0.0, 1.0), clamp(uMatDiffuse.a, 0.0, 1.0));
    vSpecular = vec4(0.0, 0.0, 0.0, clamp(uMatSpecular.a, 0.0, 1.0));
    vFog = 1.0;
    vTex0 = vec4(aTex0.xy, 1.0, 0.0);
})";
    static constexpr const char* kQuadVS = R"(#version 450 core
layout(location = 0) in vec4 aPosition;
layout(location = 6) in vec4 aTex0;
uniform vec4 uViewport;
uniform vec4 uDepthRange;
const float kPixelShift = 0.5 - 1.0 / 128.0;
out vec4 vDiffuse;
out vec4 vSpecular;
out float vFog;
out vec4 vTex0;
void main() {
    float w = aPosition.w == 0.0 ? 1.0 : 1.0 / aPosition.w;
    vec2 ndc = vec2((aPosition.x + kPixelShift - uViewport.x) / uViewport.z * 2.0 - 1.0,
                    1.0 - (aPosition.y + kPixelShift - uViewport.y) / uViewport.w * 2.0);
    float z = (aPosition.z - uDepthRange.x) / max(uDepthRange.y - uDepthRange.x, 1e-6);
    gl_Position = vec4(ndc * w, z * w, w);
    vDiffuse = vec4(1.0);
    vSpecular = vec4(0.0);
    vFog = 1.0;
    vTex0 = vec4(aTex0.xy, 1.0, 0.0);
})";
    static constexpr const char* kFS = R"(#version 450 core
in vec4 vDiffuse;
in vec4 vSpecular;
in float vFog;
in vec4 vTex0;
layout(binding = 0) uniform sampler2D uTexture0;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 tex0 = texture(uTexture0, vTex0.xy);
    fragColor = vec4(clamp(tex0.rgb * vDiffuse.rgb, 0.0, 1.0), clamp(tex0.a, 0.0, 1.0));
})";

    SDL_Window* m_Window;
    int m_Width, m_Height;
    SDL_GLContext m_Context;
    GLuint m_BoxProgram = 0, m_QuadProgram = 0, m_BoxVao = 0, m_QuadVao = 0, m_QuadBuffer = 0, m_Texture = 0;
    GLuint m_Sampler = 0, m_Renderbuffers[3] = {}, m_Fbos[2] = {};
    GLint m_WorldLoc = -1, m_ProjectionLoc = -1;
    uint8_t* m_QuadMemory = nullptr;
    GLsizeiptr m_StreamOffset = 0;
};
