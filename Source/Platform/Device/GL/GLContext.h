// The OpenGL context of one device window and the shadow of the GL state it
// holds. Every GL state change of the device goes through here, so a value that
// is already current costs no GL call. Invalidate() forgets the shadow, which
// makes the next setters re-issue everything (the device's debug re-apply).
#pragma once

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <cstdint>

namespace zelplat {

class CGLContext {
public:
    static constexpr int kTextureUnits = 16;

    // Creates an OpenGL 4.5 core context on the window, current on return,
    // and a hidden 1x1 window of the same configuration for it to stay current
    // on once the device's window is gone; IsValid() says whether the context
    // could be made.
    explicit CGLContext(SDL_Window* window);
    ~CGLContext();
    CGLContext(const CGLContext&) = delete;
    CGLContext& operator=(const CGLContext&) = delete;

    bool IsValid() const { return m_Context != nullptr; }
    // Makes this context current on the calling thread if another one was.
    // False when it cannot be (reported, unless the context is gone): no GL
    // call may follow then.
    [[nodiscard]] bool MakeCurrent();
    // The draw path: trusts the context this class made current last, which
    // spares SDL's query on every draw. Every other device call asks SDL, so
    // a context that other code made current is seen before the next scene.
    [[nodiscard]] bool MakeCurrentForDraw() { return s_Current == this || MakeCurrent(); }
    // The window the context was made on is about to go: from now on the
    // context is current on its own hidden window, which lives as long as it.
    // Where the driver gave no such window, the context goes now, and with it
    // every GL object of the device; MakeCurrent then says false.
    void LeaveWindow();
    void Invalidate();
    // Takes every pending GL error; true when one was GL_OUT_OF_MEMORY.
    static bool OutOfMemory();

    void Enable(GLenum cap, bool on);
    void BlendFunc(GLenum srcRgb, GLenum dstRgb, GLenum srcAlpha, GLenum dstAlpha);
    void BlendEquation(GLenum rgb, GLenum alpha);
    void BlendColor(uint32_t argb);
    void DepthFunc(GLenum func);
    void DepthMask(bool on);
    void DepthRange(float nearZ, float farZ);
    void StencilFunc(GLenum face, GLenum func, GLint ref, GLuint mask);
    void StencilOp(GLenum face, GLenum sfail, GLenum zfail, GLenum zpass);
    void StencilMask(GLuint mask);
    void CullFace(GLenum face);
    void PolygonMode(GLenum mode);
    void ColorMask(uint32_t rgbaBits);
    void Viewport(GLint x, GLint y, GLsizei w, GLsizei h);
    void Scissor(GLint x, GLint y, GLsizei w, GLsizei h);
    void UseProgram(GLuint program);
    void BindVertexArray(GLuint vao);
    void BindTexture(int unit, GLuint texture);
    void BindSampler(int unit, GLuint sampler);
    void BindDrawFramebuffer(GLuint fbo);
    // GL unbinds a deleted texture from every unit; its name may come back for another.
    void ForgetTexture(GLuint texture);
    // GL falls back to no vertex array when the bound one is deleted; its name may come back for another.
    void ForgetVertexArray(GLuint vao);
    void ClearColor(uint32_t argb);
    void ClearDepth(float depth);
    void ClearStencil(GLint stencil);

private:
    struct SStencilFace {
        GLenum func = GL_ALWAYS, sfail = GL_KEEP, zfail = GL_KEEP, zpass = GL_KEEP;
        GLint ref = 0;
        GLuint mask = ~0u;
        bool funcKnown = false;
        bool opKnown = false;
    };
    struct SShadow {
        uint32_t enabled = 0;
        uint32_t known = 0;
        GLenum blend[4] = {0, 0, 0, 0};
        GLenum blendEq[2] = {0, 0};
        uint32_t blendColor = 0;
        GLenum depthFunc = 0;
        int depthMask = -1;
        float depthRange[2] = {-1.f, -1.f};
        SStencilFace stencil[2];
        int64_t stencilMask = -1;
        GLenum cullFace = 0;
        GLenum polygonMode = 0;
        int64_t colorMask = -1;
        GLint viewport[4] = {-1, -1, -1, -1};
        GLint scissor[4] = {-1, -1, -1, -1};
        int64_t program = -1;
        int64_t vao = -1;
        int64_t drawFbo = -1;
        std::array<int64_t, kTextureUnits> textures;
        std::array<int64_t, kTextureUnits> samplers;
        int64_t clearColor = -1;
        float clearDepth = -1.f;
        int64_t clearStencil = -1;
    };

    static int CapIndex(GLenum cap);

    static inline CGLContext* s_Current = nullptr;

    SDL_Window* m_Window = nullptr;
    SDL_Window* m_Fallback = nullptr;
    SDL_GLContext m_Context = nullptr;
    SShadow m_Shadow;
};

}  // namespace zelplat
