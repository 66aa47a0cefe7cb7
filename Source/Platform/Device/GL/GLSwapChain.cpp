// The back buffer, the presented image and the copies out of them.
#include "Platform/Device/GL/GLSwapChain.h"

#include "Platform/Device/GL/DeviceReport.h"
#include "Platform/Device/GL/GLContext.h"
#include "Platform/Device/GL/GLSurface.h"
#include "Platform/Device/GL/PngWriter.h"
#include "Platform/Text/WideConvert.h"

#include <algorithm>
#include <new>

namespace zelplat {

using namespace literals;

namespace {

// Gives the device an offscreen back buffer and a second, presented colour buffer, and copies
// images out of them. Create makes both framebuffers around one shared depth buffer, Present blits
// the back buffer to the window and then exchanges the two colour images, and SaveScreenshot and
// ReadBack read the presented and the current image respectively. The stored width and height
// serve all of these, so both colour buffers have the same size. Destroy frees the GL objects
// before it drops the surfaces through Forget.
GLenum DepthInternalFormat(D3DFORMAT f)
{
    switch (f) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE: return GL_DEPTH_COMPONENT16;
    case D3DFMT_D24X8: return GL_DEPTH_COMPONENT24;
    case D3DFMT_D32: return GL_DEPTH_COMPONENT32F;
    default: return GL_DEPTH24_STENCIL8;
    }
}

}  // namespace

bool CGLSwapChain::Create(CGLDevice* device, CGLContext& context, SDL_Window* window, D3DPRESENT_PARAMETERS& params)
{
    int w = 0, h = 0;
    // A window without a drawable area reports 0, and the clamps below then make a buffer of 1
    // pixel, as GL takes no empty framebuffer. The results go back into params, so the caller sees
    // the size and format chosen.
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (params.BackBufferWidth == 0)
        params.BackBufferWidth = static_cast<UINT>(std::max(w, 1));
    if (params.BackBufferHeight == 0)
        params.BackBufferHeight = static_cast<UINT>(std::max(h, 1));
    if (params.BackBufferFormat == D3DFMT_UNKNOWN)
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
    m_Width = params.BackBufferWidth;
    m_Height = params.BackBufferHeight;
    const GLsizei width = static_cast<GLsizei>(m_Width), height = static_cast<GLsizei>(m_Height);

    glCreateFramebuffers(1, &m_Fbo);
    glCreateRenderbuffers(1, &m_ColorBuffer);
    // The storage is GL_RGBA8 whatever BackBufferFormat says; the requested format only appears in
    // the surface's description further down.
    glNamedRenderbufferStorage(m_ColorBuffer, GL_RGBA8, width, height);
    glNamedFramebufferRenderbuffer(m_Fbo, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_ColorBuffer);
    GLenum depthAttachment = GL_DEPTH_ATTACHMENT;
    if (params.EnableAutoDepthStencil) {
        const D3DFORMAT format = params.AutoDepthStencilFormat;
        // A format with its own case in DepthInternalFormat has no stencil, while the default case
        // does. D3DFMT_D16 thus attaches as depth alone and D3DFMT_D24S8 as depth and stencil
        // together. The attachment point is kept for the second framebuffer, which must use the
        // same one.
        m_Stencil = DepthInternalFormat(format) == GL_DEPTH24_STENCIL8;
        depthAttachment = m_Stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        glCreateRenderbuffers(1, &m_DepthBuffer);
        glNamedRenderbufferStorage(m_DepthBuffer, DepthInternalFormat(format), width, height);
        glNamedFramebufferRenderbuffer(m_Fbo, depthAttachment, GL_RENDERBUFFER, m_DepthBuffer);
        D3DSURFACE_DESC desc = {format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
                                D3DMULTISAMPLE_NONE, 0, m_Width, m_Height};
        m_DepthSurface = new CGLSurface(device, desc);
    }
    D3DSURFACE_DESC backDesc = {params.BackBufferFormat, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                                D3DMULTISAMPLE_NONE, 0, m_Width, m_Height};
    m_BackBufferSurface = new CGLSurface(device, backDesc);

    glCreateFramebuffers(1, &m_PresentedFbo);
    glCreateRenderbuffers(1, &m_PresentedBuffer);
    glNamedRenderbufferStorage(m_PresentedBuffer, GL_RGBA8, width, height);
    glNamedFramebufferRenderbuffer(m_PresentedFbo, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_PresentedBuffer);
    // Both framebuffers share the one depth buffer, so Present exchanges colour only and depth
    // testing works with either of them.
    if (m_DepthBuffer)
        glNamedFramebufferRenderbuffer(m_PresentedFbo, depthAttachment, GL_RENDERBUFFER, m_DepthBuffer);
    m_HasPresented = false;
    context.BindDrawFramebuffer(m_Fbo);
    // Memory is checked first because a renderbuffer without storage also leaves the framebuffer
    // incomplete, and the report should name the real cause.
    if (CGLContext::OutOfMemory()) {
        ReportDeviceFailure(u"CreateSwapChain. Out of memory for a back buffer of %ix%i."_w, width, height);
        return false;
    }
    if (glCheckNamedFramebufferStatus(m_Fbo, GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        ReportDeviceFailure(u"The back buffer %ix%i is incomplete."_w, width, height);
        return false;
    }
    return true;
}

void CGLSwapChain::Destroy()
{
    // Names that were never created are 0, which the GL delete calls ignore, so this also works
    // for a chain without depth or one already destroyed.
    const GLuint fbos[2] = {m_Fbo, m_PresentedFbo};
    const GLuint rbs[3] = {m_ColorBuffer, m_DepthBuffer, m_PresentedBuffer};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(3, rbs);
    Forget();
}

// Makes no GL call itself. Clearing the names keeps a later Destroy from deleting them a second
// time, and clearing the surface pointers keeps them from being released twice.
void CGLSwapChain::Forget()
{
    if (m_DepthSurface)
        m_DepthSurface->ReleaseInternal();
    if (m_BackBufferSurface)
        m_BackBufferSurface->ReleaseInternal();
    m_DepthSurface = m_BackBufferSurface = nullptr;
    m_Fbo = m_PresentedFbo = m_ColorBuffer = m_DepthBuffer = m_PresentedBuffer = 0;
    m_Stencil = false;
}

void CGLSwapChain::Present(CGLContext& context, SDL_Window* window)
{
    const GLint w = static_cast<GLint>(m_Width), h = static_cast<GLint>(m_Height);
    // The scissor test clips blits as well, so a rectangle left by the last draw would cut the
    // image in the window. Framebuffer 0 in the blit is the window, and its swapped y coordinates,
    // wh to 0, turn the image over.
    context.Enable(GL_SCISSOR_TEST, false);
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window, &ww, &wh);
    // The back buffer's first row is the top of the image; the window's is the bottom.
    glBlitNamedFramebuffer(m_Fbo, 0, 0, 0, w, h, 0, wh, ww, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    SDL_GL_SwapWindow(window);
    // The swap effect lets the next frame start anew in the other buffer.
    std::swap(m_Fbo, m_PresentedFbo);
    // Each framebuffer keeps its own colour attachment, so names and buffers must be swapped
    // together. Framebuffer() gives another name from here on; a binding of the old name would
    // draw into the presented image.
    std::swap(m_ColorBuffer, m_PresentedBuffer);
    m_HasPresented = true;
}

HRESULT CGLSwapChain::SaveScreenshot(const unsigned short* file)
{
    if (!file || !m_HasPresented)
        return E_FAIL;
    const int w = static_cast<int>(m_Width), h = static_cast<int>(m_Height);
    std::vector<uint8_t> rgba;
    try {
        // The product is widened to size_t before it is multiplied. An image of 1920x1080 needs
        // 8,294,400 bytes.
        rgba.resize(static_cast<size_t>(w) * h * 4);
    } catch (const std::bad_alloc&) {
        ReportDeviceFailure(u"SaveScreenshot. Out of memory for %ix%i pixels."_w, w, h);
        return E_OUTOFMEMORY;
    }
    // Row 0 of the read is already the top of the image, so the rows go to the PNG writer without
    // being reversed.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_PresentedFbo);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // The presented image has no meaningful alpha.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 0xff;
    if (!WritePng(WideToUtf8(file), w, h, rgba.data())) {
        ReportDeviceFailure(u"The screenshot could not be written to %s"_w, file);
        return E_FAIL;
    }
    return D3D_OK;
}

HRESULT CGLSwapChain::ReadBack(std::vector<uint32_t>& pixels, UINT& width, UINT& height)
{
    width = m_Width;
    height = m_Height;
    try {
        pixels.resize(static_cast<size_t>(width) * height);
    } catch (const std::bad_alloc&) {
        ReportDeviceFailure(u"ReadBack. Out of memory for %ix%i pixels."_w, static_cast<int>(width),
                            static_cast<int>(height));
        return E_OUTOFMEMORY;
    }
    // This is the image being drawn, not the one shown last. BGRA bytes read as little-endian
    // words give the promised layout: opaque red is 00 00 FF FF in memory and 0xFFFF0000 as a
    // pixel.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Fbo);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA, GL_UNSIGNED_BYTE,
                 pixels.data());
    return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_INVALIDCALL;
}

}  // namespace zelplat
