// A vertex buffer: a GL buffer with a system-memory copy. Locks write into the
// copy and unlocks upload the range that was locked, so every pool keeps its
// contents across a device reset and reads of a locked range see the data.
#pragma once

#include "Platform/Device/GL/DeviceChild.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace zelplat {

class CGLVertexBuffer : public TDeviceChild<IDirect3DVertexBuffer9> {
public:
    // A new buffer in *out; E_OUTOFMEMORY, with a report, when memory or GL
    // gives none of the length.
    static HRESULT Create(CGLDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                          IDirect3DVertexBuffer9** out);
    ~CGLVertexBuffer() override;

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;

    GLuint Name() const { return m_Buffer; }
    UINT Length() const { return static_cast<UINT>(m_Bytes.size()); }
    uint64_t Serial() const { return m_Serial; }

private:
    CGLVertexBuffer(CGLDevice* device, DWORD usage, DWORD fvf, D3DPOOL pool);
    HRESULT AllocateStorage(UINT length);

    std::vector<uint8_t> m_Bytes;
    DWORD m_Usage;
    DWORD m_FVF;
    D3DPOOL m_Pool;
    GLuint m_Buffer = 0;
    uint64_t m_Serial = NewObjectSerial();
    bool m_Locked = false;
    bool m_ReadOnly = false;
    UINT m_LockOffset = 0;
    UINT m_LockSize = 0;
};

}  // namespace zelplat
