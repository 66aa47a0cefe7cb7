// A 2D texture with its mip chain. Every level keeps a system-memory copy in
// Direct3D's layout: locks hand out that copy, unlocks upload it, and a device
// reset leaves the texture as it was.
#pragma once

#include "Platform/Device/GL/DeviceChild.h"
#include "Platform/Device/GL/TextureFormat.h"

#include <cstdint>
#include <vector>

namespace zelplat {

class CGLTexture : public TDeviceChild<IDirect3DTexture9> {
public:
    // A new texture in *out; levels 0 asks for the full chain down to 1x1.
    // D3DERR_INVALIDCALL for a chain of more bytes than the device allows,
    // E_OUTOFMEMORY when memory or GL gives none; both reported.
    static HRESULT Create(CGLDevice* device, UINT width, UINT height, UINT levels, DWORD usage,
                          const STextureFormat& format, D3DPOOL pool, IDirect3DTexture9** out);
    ~CGLTexture() override;

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(m_Levels.size()); }
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) override;
    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect(UINT Level) override;

    GLuint Name() const { return m_Texture; }

    static UINT FullChainLength(UINT width, UINT height);

private:
    struct SLevel {
        uint32_t width;
        uint32_t height;
        std::vector<uint8_t> bytes;
        bool locked = false;
    };

    CGLTexture(CGLDevice* device, DWORD usage, const STextureFormat& format, D3DPOOL pool);
    HRESULT AllocateStorage(UINT width, UINT height, UINT count);
    bool Upload(UINT level);

    const STextureFormat& m_Format;
    DWORD m_Usage;
    D3DPOOL m_Pool;
    std::vector<SLevel> m_Levels;
    GLuint m_Texture = 0;
};

}  // namespace zelplat
