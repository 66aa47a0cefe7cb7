// Surfaces of textures and of the device.
#include "Platform/Device/GL/GLSurface.h"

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
        return D3DERR_INVALIDCALL;
    return m_Texture->LockRect(m_Level, pLockedRect, pRect, Flags);
}

HRESULT CGLSurface::UnlockRect()
{
    if (!m_Texture)
        return D3DERR_INVALIDCALL;
    return m_Texture->UnlockRect(m_Level);
}

}  // namespace zelplat
