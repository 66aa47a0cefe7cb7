// The device's swap chain: the back buffer it draws into (colour and the
// automatic depth-stencil buffer), the image presented last, and the copies
// out of them: to the window at Present, to a PNG file, and to memory. The two
// colour buffers take turns, so the shown image stays readable without a copy.
#pragma once

#include "Platform/Device/D3D9Interfaces.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace zelplat {

class CGLContext;
class CGLDevice;
class CGLSurface;

class CGLSwapChain {
public:
    CGLSwapChain() = default;
    CGLSwapChain(const CGLSwapChain&) = delete;
    CGLSwapChain& operator=(const CGLSwapChain&) = delete;

    // Makes the buffers params asks for, filling in its defaults (the size of
    // the window's drawable, X8R8G8B8), and binds the back buffer for drawing.
    // The context must be current. False, with a report, when GL refuses them.
    bool Create(CGLDevice* device, CGLContext& context, SDL_Window* window, D3DPRESENT_PARAMETERS& params);
    // Gives the buffers back to GL and lets the surfaces go; the context must be current.
    void Destroy();
    // Lets the surfaces go and forgets the buffers, for a context already gone.
    void Forget();

    GLuint Framebuffer() const { return m_Fbo; }
    bool HasDepth() const { return m_DepthBuffer != 0; }
    bool HasStencil() const { return m_DepthBuffer != 0 && m_Stencil; }
    UINT Width() const { return m_Width; }
    UINT Height() const { return m_Height; }
    CGLSurface* DepthSurface() const { return m_DepthSurface; }
    CGLSurface* BackBufferSurface() const { return m_BackBufferSurface; }

    // Copies the back buffer to the window, top row at the top, and swaps;
    // the back buffer becomes the presented image. The context must be current.
    void Present(CGLContext& context, SDL_Window* window);
    // The presented image as a PNG file; E_FAIL before the first Present.
    HRESULT SaveScreenshot(const unsigned short* file);
    // The back buffer as 0xAARRGGBB pixels, top row first. The context must be current.
    HRESULT ReadBack(std::vector<uint32_t>& pixels, UINT& width, UINT& height);

private:
    GLuint m_Fbo = 0, m_ColorBuffer = 0, m_DepthBuffer = 0;
    GLuint m_PresentedFbo = 0, m_PresentedBuffer = 0;
    UINT m_Width = 0, m_Height = 0;
    bool m_Stencil = false;
    bool m_HasPresented = false;
    CGLSurface* m_DepthSurface = nullptr;
    CGLSurface* m_BackBufferSurface = nullptr;
};

}  // namespace zelplat
