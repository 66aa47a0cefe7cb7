// A surface: one level of a texture, or one of the device's own buffers (the
// back buffer and the automatic depth-stencil buffer), which only describe
// themselves.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Device/GL/DeviceChild.h"

namespace zelplat {

class CGLTexture;

class CGLSurface : public TDeviceChild<IDirect3DSurface9> {
public:
    // A level of a texture; holds a reference to the texture.
    CGLSurface(CGLDevice* device, CGLTexture* texture, UINT level);
    // One of the device's buffers, owned by the device until handed out.
    CGLSurface(CGLDevice* device, const D3DSURFACE_DESC& desc);
    ~CGLSurface() override;

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect() override;

private:
    HRESULT LockBackBuffer(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags);

    CGLTexture* m_Texture = nullptr;
    // A read-back copy of the back buffer while it is locked.
    std::vector<uint32_t> m_ReadBack;
    bool m_Locked = false;
    UINT m_Level = 0;
    D3DSURFACE_DESC m_Desc = {};
};

}  // namespace zelplat
