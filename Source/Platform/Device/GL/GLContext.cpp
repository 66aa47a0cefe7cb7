// OpenGL context creation and the filtered GL state setters.
#include "Platform/Device/GL/GLContext.h"

#include "Platform/Device/GL/DeviceReport.h"
#include "Platform/Window/WindowObject.h"

#include <cstring>

namespace zelplat {

using namespace literals;

namespace {

// Creates the OpenGL context with its hidden fallback window, and filters state changes. A setter
// compares its arguments with m_Shadow, returns when they match, and otherwise calls GL and
// records them. This holds only while the shadow agrees with GL, so code that changes such a state
// directly has to call Invalidate or a Forget method. The position of a capability in kCaps is its
// bit in the shadow's known and enabled masks; bit 31 of known is taken by the blend colour.
constexpr GLenum kCaps[] = {GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE, GL_SCISSOR_TEST,
                            GL_FRAMEBUFFER_SRGB};

}  // namespace

CGLContext::CGLContext(SDL_Window* window) : m_Window(window)
{
    // The window layer made the device's window with these attributes; the
    // hidden window shares its configuration, so the context is current on either.
    SetOpenGLAttributes();
    m_Fallback = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // Whatever was current may not be after this.
    s_Current = nullptr;
    m_Context = SDL_GL_CreateContext(window);
    if (!m_Context)
        return;
    // The hidden window is tried first and the device's window second, so that the latter is the
    // current one on return.
    const bool fallbackFits = m_Fallback && SDL_GL_MakeCurrent(m_Fallback, m_Context) == 0;
    // Without a context that can be current the object is of no use; deleting it here makes
    // IsValid answer false.
    if (SDL_GL_MakeCurrent(window, m_Context) != 0) {
        SDL_GL_DeleteContext(m_Context);
        m_Context = nullptr;
        return;
    }
    // A hidden window that cannot take the context is dropped, and LeaveWindow then finds no place
    // to move to.
    if (!fallbackFits && m_Fallback) {
        SDL_DestroyWindow(m_Fallback);
        m_Fallback = nullptr;
    }
    s_Current = this;
    Invalidate();
}

CGLContext::~CGLContext()
{
    // MakeCurrentForDraw compares this pointer with its own, so a stale one could match a later
    // context built at the same address.
    if (s_Current == this)
        s_Current = nullptr;
    if (m_Context)
        SDL_GL_DeleteContext(m_Context);
    if (m_Fallback)
        SDL_DestroyWindow(m_Fallback);
}

bool CGLContext::MakeCurrent()
{
    // Gone with a window that left it no place; its objects went with it.
    if (!m_Context)
        return false;
    // Asked of SDL rather than remembered: other code may make its own contexts current.
    if (SDL_GL_GetCurrentContext() == m_Context || SDL_GL_MakeCurrent(m_Window, m_Context) == 0) {
        s_Current = this;
        return true;
    }
    s_Current = nullptr;
    ReportDeviceFailure(u"MakeCurrent. The OpenGL context cannot be made current: %S"_w, SDL_GetError());
    return false;
}

void CGLContext::LeaveWindow()
{
    // A second call finds the window already replaced and does nothing.
    if (!m_Context || m_Window == m_Fallback)
        return;
    const bool current = SDL_GL_GetCurrentContext() == m_Context;
    // When the context is not current, changing the window is enough: the next MakeCurrent uses
    // the hidden one.
    m_Window = m_Fallback;
    // Moved before the window's surface goes, which must not be current then.
    if (m_Fallback && (!current || SDL_GL_MakeCurrent(m_Fallback, m_Context) == 0))
        return;
    ReportDeviceFailure(u"LeaveWindow. The OpenGL context has no place left and goes with its objects."_w);
    SDL_GL_DeleteContext(m_Context);
    m_Context = nullptr;
    if (s_Current == this)
        s_Current = nullptr;
}

bool CGLContext::OutOfMemory()
{
    bool outOfMemory = false;
    // GL can hold several error flags at once, so the loop reads until none is left; errors of
    // earlier calls are taken too.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        outOfMemory = outOfMemory || error == GL_OUT_OF_MEMORY;
    return outOfMemory;
}

void CGLContext::Invalidate()
{
    m_Shadow = SShadow();
    // SShadow gives the two arrays no initial value of their own. A 0 would read as "nothing
    // bound" and swallow a first bind of 0, while -1 equals no GL name.
    m_Shadow.textures.fill(-1);
    m_Shadow.samplers.fill(-1);
}

int CGLContext::CapIndex(GLenum cap)
{
    for (size_t i = 0; i < sizeof(kCaps) / sizeof(kCaps[0]); ++i)
        if (kCaps[i] == cap)
            return static_cast<int>(i);
    return -1;
}

void CGLContext::Enable(GLenum cap, bool on)
{
    const int index = CapIndex(cap);
    const uint32_t bit = 1u << index;
    // The known bit is needed because a clear enabled bit alone could mean either off or never
    // set.
    if (index >= 0 && (m_Shadow.known & bit) && ((m_Shadow.enabled & bit) != 0) == on)
        return;
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
    // A capability outside kCaps is passed to GL on each call and not remembered.
    if (index < 0)
        return;
    m_Shadow.known |= bit;
    m_Shadow.enabled = on ? (m_Shadow.enabled | bit) : (m_Shadow.enabled & ~bit);
}

void CGLContext::BlendFunc(GLenum srcRgb, GLenum dstRgb, GLenum srcAlpha, GLenum dstAlpha)
{
    const GLenum next[4] = {srcRgb, dstRgb, srcAlpha, dstAlpha};
    if (std::memcmp(next, m_Shadow.blend, sizeof(next)) == 0)
        return;
    glBlendFuncSeparate(srcRgb, dstRgb, srcAlpha, dstAlpha);
    std::memcpy(m_Shadow.blend, next, sizeof(next));
}

void CGLContext::BlendEquation(GLenum rgb, GLenum alpha)
{
    if (m_Shadow.blendEq[0] == rgb && m_Shadow.blendEq[1] == alpha)
        return;
    glBlendEquationSeparate(rgb, alpha);
    m_Shadow.blendEq[0] = rgb;
    m_Shadow.blendEq[1] = alpha;
}

void CGLContext::BlendColor(uint32_t argb)
{
    // Any 32-bit value is a valid colour, so no value can stand for "unknown"; the top bit of
    // known does that instead.
    if (m_Shadow.blendColor == argb && (m_Shadow.known & 0x80000000u))
        return;
    // The bytes run alpha, red, green, blue from the top: 0x80ff0000 gives red 1.0, green and blue
    // 0, and alpha 128/255, about 0.502.
    glBlendColor(((argb >> 16) & 0xff) / 255.f, ((argb >> 8) & 0xff) / 255.f, (argb & 0xff) / 255.f,
                 (argb >> 24) / 255.f);
    m_Shadow.blendColor = argb;
    m_Shadow.known |= 0x80000000u;
}

void CGLContext::DepthFunc(GLenum func)
{
    if (m_Shadow.depthFunc == func)
        return;
    glDepthFunc(func);
    m_Shadow.depthFunc = func;
}

void CGLContext::DepthMask(bool on)
{
    // The shadow is an int so that -1 can mean unknown next to 0 and 1.
    if (m_Shadow.depthMask == static_cast<int>(on))
        return;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
    m_Shadow.depthMask = on;
}

void CGLContext::DepthRange(float nearZ, float farZ)
{
    if (m_Shadow.depthRange[0] == nearZ && m_Shadow.depthRange[1] == farZ)
        return;
    glDepthRangef(nearZ, farZ);
    m_Shadow.depthRange[0] = nearZ;
    m_Shadow.depthRange[1] = farZ;
}

void CGLContext::StencilFunc(GLenum face, GLenum func, GLint ref, GLuint mask)
{
    // Slot 1 is the back face and slot 0 takes any other value, so a call should name one face at
    // a time.
    SStencilFace& s = m_Shadow.stencil[face == GL_BACK ? 1 : 0];
    if (s.funcKnown && s.func == func && s.ref == ref && s.mask == mask)
        return;
    glStencilFuncSeparate(face, func, ref, mask);
    s.func = func;
    s.ref = ref;
    s.mask = mask;
    s.funcKnown = true;
}

void CGLContext::StencilOp(GLenum face, GLenum sfail, GLenum zfail, GLenum zpass)
{
    SStencilFace& s = m_Shadow.stencil[face == GL_BACK ? 1 : 0];
    if (s.opKnown && s.sfail == sfail && s.zfail == zfail && s.zpass == zpass)
        return;
    glStencilOpSeparate(face, sfail, zfail, zpass);
    s.sfail = sfail;
    s.zfail = zfail;
    s.zpass = zpass;
    s.opKnown = true;
}

void CGLContext::StencilMask(GLuint mask)
{
    // Compared in 64 bits so that a mask of 0xffffffff, 4294967295, stays distinct from the -1 of
    // an unknown mask.
    if (m_Shadow.stencilMask == static_cast<int64_t>(mask))
        return;
    glStencilMask(mask);
    m_Shadow.stencilMask = mask;
}

void CGLContext::CullFace(GLenum face)
{
    if (m_Shadow.cullFace == face)
        return;
    glCullFace(face);
    m_Shadow.cullFace = face;
}

void CGLContext::PolygonMode(GLenum mode)
{
    if (m_Shadow.polygonMode == mode)
        return;
    glPolygonMode(GL_FRONT_AND_BACK, mode);
    m_Shadow.polygonMode = mode;
}

void CGLContext::ColorMask(uint32_t rgbaBits)
{
    if (m_Shadow.colorMask == static_cast<int64_t>(rgbaBits))
        return;
    // Bit 0 is red, 1 green, 2 blue and 3 alpha, so 0x7 writes the colours and leaves alpha alone.
    glColorMask(rgbaBits & 1, (rgbaBits >> 1) & 1, (rgbaBits >> 2) & 1, (rgbaBits >> 3) & 1);
    m_Shadow.colorMask = rgbaBits;
}

void CGLContext::Viewport(GLint x, GLint y, GLsizei w, GLsizei h)
{
    const GLint next[4] = {x, y, w, h};
    if (std::memcmp(next, m_Shadow.viewport, sizeof(next)) == 0)
        return;
    glViewport(x, y, w, h);
    std::memcpy(m_Shadow.viewport, next, sizeof(next));
}

void CGLContext::Scissor(GLint x, GLint y, GLsizei w, GLsizei h)
{
    const GLint next[4] = {x, y, w, h};
    if (std::memcmp(next, m_Shadow.scissor, sizeof(next)) == 0)
        return;
    glScissor(x, y, w, h);
    std::memcpy(m_Shadow.scissor, next, sizeof(next));
}

void CGLContext::UseProgram(GLuint program)
{
    if (m_Shadow.program == static_cast<int64_t>(program))
        return;
    glUseProgram(program);
    m_Shadow.program = program;
}

void CGLContext::BindVertexArray(GLuint vao)
{
    if (m_Shadow.vao == static_cast<int64_t>(vao))
        return;
    glBindVertexArray(vao);
    m_Shadow.vao = vao;
}

void CGLContext::BindTexture(int unit, GLuint texture)
{
    // The unit indexes the shadow array unchecked and must lie in 0 to 15.
    if (m_Shadow.textures[unit] == static_cast<int64_t>(texture))
        return;
    glBindTextureUnit(unit, texture);
    m_Shadow.textures[unit] = texture;
}

void CGLContext::BindSampler(int unit, GLuint sampler)
{
    if (m_Shadow.samplers[unit] == static_cast<int64_t>(sampler))
        return;
    glBindSampler(unit, sampler);
    m_Shadow.samplers[unit] = sampler;
}

void CGLContext::BindDrawFramebuffer(GLuint fbo)
{
    if (m_Shadow.drawFbo == static_cast<int64_t>(fbo))
        return;
    // This target binds the framebuffer for reading as well as drawing, though only one name is
    // recorded.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    m_Shadow.drawFbo = fbo;
}

void CGLContext::ForgetTexture(GLuint texture)
{
    // If texture 7 is deleted and a new one gets the name 7, a shadow still holding 7 would skip
    // the bind and leave the unit empty.
    for (int64_t& bound : m_Shadow.textures)
        if (bound == static_cast<int64_t>(texture))
            bound = 0;
}

void CGLContext::ForgetVertexArray(GLuint vao)
{
    if (m_Shadow.vao == static_cast<int64_t>(vao))
        m_Shadow.vao = 0;
}

void CGLContext::ClearColor(uint32_t argb)
{
    if (m_Shadow.clearColor == static_cast<int64_t>(argb))
        return;
    glClearColor(((argb >> 16) & 0xff) / 255.f, ((argb >> 8) & 0xff) / 255.f, (argb & 0xff) / 255.f,
                 (argb >> 24) / 255.f);
    m_Shadow.clearColor = argb;
}

void CGLContext::ClearDepth(float depth)
{
    if (m_Shadow.clearDepth == depth)
        return;
    glClearDepthf(depth);
    m_Shadow.clearDepth = depth;
}

void CGLContext::ClearStencil(GLint stencil)
{
    if (m_Shadow.clearStencil == stencil)
        return;
    glClearStencil(stencil);
    m_Shadow.clearStencil = stencil;
}

}  // namespace zelplat
