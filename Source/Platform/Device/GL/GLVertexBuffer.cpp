// Vertex buffer storage and locks.
#include "Platform/Device/GL/GLVertexBuffer.h"

#include "Platform/Device/GL/DeviceReport.h"
#include "Platform/Device/GL/GLDevice.h"

#include <new>

namespace zelplat {

using namespace literals;

// Keeps vertex data in a system-memory array and mirrors it in a GL buffer. Create constructs the
// object and then sizes both through AllocateStorage; from then on Lock hands out a pointer into
// the array and records the range, and Unlock copies that range to GL. One lock may be open at a
// time, and the array is not resized after creation, so the pointer stays valid.
HRESULT CGLVertexBuffer::Create(CGLDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                IDirect3DVertexBuffer9** out)
{
    CGLVertexBuffer* buffer = nullptr;
    try {
        buffer = new CGLVertexBuffer(device, usage, fvf, pool);
    } catch (const std::bad_alloc&) {
        ReportDeviceFailure(u"CreateVertexBuffer. Out of memory."_w);
        return E_OUTOFMEMORY;
    }
    // The storage comes after construction, so that a failure takes the
    // ordinary road out and gives the device its reference back.
    const HRESULT stored = buffer->AllocateStorage(length);
    if (FAILED(stored)) {
        buffer->Release();
        return stored;
    }
    *out = buffer;
    return D3D_OK;
}

CGLVertexBuffer::CGLVertexBuffer(CGLDevice* device, DWORD usage, DWORD fvf, D3DPOOL pool)
    : TDeviceChild(device, pool == D3DPOOL_DEFAULT), m_Usage(usage), m_FVF(fvf), m_Pool(pool)
{
}

HRESULT CGLVertexBuffer::AllocateStorage(UINT length)
{
    try {
        m_Bytes.assign(length, 0);
    } catch (const std::bad_alloc&) {
        ReportDeviceFailure(u"CreateVertexBuffer. Out of memory for %u bytes."_w, length);
        return E_OUTOFMEMORY;
    }
    CGLContext& context = Device()->Context();
    if (!context.MakeCurrent())
        return D3DERR_INVALIDCALL;
    glCreateBuffers(1, &m_Buffer);
    // The dynamic usage only changes the hint given to GL; locks work the same way for both kinds.
    glNamedBufferData(m_Buffer, length, m_Bytes.data(), (m_Usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    if (CGLContext::OutOfMemory()) {
        ReportDeviceFailure(u"CreateVertexBuffer. GL is out of memory for %u bytes."_w, length);
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

CGLVertexBuffer::~CGLVertexBuffer()
{
    if (m_Buffer && Device()->Context().MakeCurrent())
        glDeleteBuffers(1, &m_Buffer);
}

HRESULT CGLVertexBuffer::Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags)
{
    if (!ppbData || m_Locked)
        return D3DERR_INVALIDCALL;
    const UINT length = static_cast<UINT>(m_Bytes.size());
    // This must come before the subtractions below, which would wrap around for an offset past the
    // end.
    if (OffsetToLock > length)
        return D3DERR_INVALIDCALL;
    // A size of 0 means everything from the offset on: in a buffer of 64 bytes, offset 16 and size
    // 0 lock 48 bytes.
    const UINT size = (OffsetToLock == 0 && SizeToLock == 0) ? length : SizeToLock == 0 ? length - OffsetToLock : SizeToLock;
    // Comparing with the remaining length avoids the sum of offset and size, which could overflow
    // and pass.
    if (size > length - OffsetToLock)
        return D3DERR_INVALIDCALL;
    m_Locked = true;
    // Of the flags only this one has an effect; it spares the upload at Unlock.
    m_ReadOnly = (Flags & D3DLOCK_READONLY) != 0;
    m_LockOffset = OffsetToLock;
    m_LockSize = size;
    *ppbData = m_Bytes.data() + OffsetToLock;
    return D3D_OK;
}

HRESULT CGLVertexBuffer::Unlock()
{
    if (!m_Locked)
        return D3DERR_INVALIDCALL;
    // Cleared first, so the buffer can be locked again even if the context cannot be made current.
    m_Locked = false;
    // The size is 0 when the lock began exactly at the end of the buffer.
    if (m_ReadOnly || m_LockSize == 0)
        return D3D_OK;
    if (!Device()->Context().MakeCurrent())
        return D3DERR_INVALIDCALL;
    glNamedBufferSubData(m_Buffer, m_LockOffset, m_LockSize, m_Bytes.data() + m_LockOffset);
    return D3D_OK;
}

HRESULT CGLVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* pDesc)
{
    if (!pDesc)
        return D3DERR_INVALIDCALL;
    *pDesc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, m_Usage, m_Pool, static_cast<UINT>(m_Bytes.size()), m_FVF};
    return D3D_OK;
}

}  // namespace zelplat
