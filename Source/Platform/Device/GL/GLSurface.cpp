// Surfaces of textures and of the device.
#include "Platform/Device/GL/GLSurface.h"

#include "Platform/Device/GL/GLDevice.h"
#include "Platform/Device/GL/GLTexture.h"

namespace zelplat {

CGLSurface::CGLSurface(CGLDevice* device, CGLTexture* texture, UINT level)
    : TDeviceChild(device, false), m_Texture(texture), m_Level(level)
{
    m_Texture->AddRef();
}

CGLSurface::CGLSurface(CGLDevice* device, const D3DSURFACE_DESC& desc) : TDeviceChild(device, true), m_Desc(desc)
{
    DropInitialPublicReference();
}

CGLSurface::~CGLSurface()
{
    if (m_Texture)
        m_Texture->Release();
}

HRESULT CGLSurface::GetDesc(D3DSURFACE_DESC* pDesc)
{
    if (!pDesc)
        return D3DERR_INVALIDCALL;
    if (m_Texture)
        return m_Texture->GetLevelDesc(m_Level, pDesc);
    *pDesc = m_Desc;
    return D3D_OK;
}

HRESULT CGLSurface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    if (!m_Texture)
        return LockBackBuffer(pLockedRect, pRect, Flags);
    return m_Texture->LockRect(m_Level, pLockedRect, pRect, Flags);
}

HRESULT CGLSurface::UnlockRect()
{
    if (!m_Texture) {
        if (!m_Locked)
            return D3DERR_INVALIDCALL;
        m_Locked = false;
        return D3D_OK;
    }
    return m_Texture->UnlockRect(m_Level);
}

// As on Direct3D, only a back buffer made lockable can be locked. The lock
// reads the pixels drawn since the last Present; writes are not sent back, so
// a lock that does not promise to only read is refused rather than lost.
HRESULT CGLSurface::LockBackBuffer(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    if (!pLockedRect || m_Locked || !(m_Desc.Usage & D3DUSAGE_RENDERTARGET) || !(Flags & D3DLOCK_READONLY) ||
        !Device()->BackBufferLockable())
        return D3DERR_INVALIDCALL;
    UINT width = 0, height = 0;
    if (!Device()->Context().MakeCurrent())
        return D3DERR_INVALIDCALL;
    const HRESULT read = Device()->SwapChain().ReadBack(m_ReadBack, width, height);
    if (FAILED(read))
        return read;
    const RECT whole = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    const RECT& r = pRect ? *pRect : whole;
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > whole.right ||
        r.bottom > whole.bottom)
        return D3DERR_INVALIDCALL;
    pLockedRect->Pitch = static_cast<INT>(width * 4);
    pLockedRect->pBits = m_ReadBack.data() + static_cast<size_t>(r.top) * width + r.left;
    m_Locked = true;
    return D3D_OK;
}

}  // namespace zelplat
