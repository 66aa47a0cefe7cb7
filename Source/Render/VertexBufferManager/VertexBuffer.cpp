// Reference counting of vertex buffer handles, forwarded to their manager.
#include "Render/VertexBufferManager/VertexBuffer.h"

#include "Core/CoreTypes.h"
#include "Core/Report.h"
#include "Render/VertexBufferManager/VertexBufferManager.h"

namespace zelcore {

// Handles hold no counting logic of their own: copying, assigning, cloning, locking and
// destruction all go to the manager stored in the handle. A handle without a manager is empty, so
// releasing it just resets it and locking it fails. The manager fills the handle's fields, which
// repeat what its registry holds for the block.
CVertexBuffer::CVertexBuffer(const CVertexBuffer& source)
{
    if (source.m_Manager) source.m_Manager->AddRefVertexBuffer(source, *this);
}

CVertexBuffer& CVertexBuffer::operator=(const CVertexBuffer& source)
{
    if (this == &source) return *this;
    if (source.m_Manager)
        source.m_Manager->AddRefVertexBuffer(source, *this);
    else
        Release(0);
    return *this;
}

CVertexBuffer::~CVertexBuffer()
{
    Release(0);
}

ZELRESULT CVertexBuffer::Release(int freeNow)
{
    if (!m_Manager) {
        MakeEmpty();
        return ZEL_OK;
    }
    return m_Manager->DeleteVertexBuffer(*this, freeNow);
}

ZELRESULT CVertexBuffer::Clone(const CVertexBuffer& src)
{
    if (this == &src) {
        // The extra handle keeps the block's count above 0 while this one lets go, so the old
        // bytes can still be read.
        const CVertexBuffer keep(src);
        return Clone(keep);
    }
    Release(0);
    if (!src.m_Manager || src.Empty()) return ZEL_OK;
    return src.m_Manager->CloneVertexBuffer(src, *this);
}

ZELRESULT CVertexBuffer::Lock(unsigned int offset, unsigned int size, void** data, DWORD flags)
{
    if (!m_Manager) {
        ZEL_ERROR("VertexBuffer. Lock buffer.");
        return ZEL_FAIL;
    }
    return m_Manager->LockBuffer(*this, offset, size, data, flags);
}

ZELRESULT CVertexBuffer::Lock(void** data)
{
    return Lock(0, 0, data, 0);
}

ZELRESULT CVertexBuffer::Unlock(int unused)
{
    if (!m_Manager) {
        ZEL_ERROR("VertexBuffer. Unlock buffer.");
        return ZEL_FAIL;
    }
    return m_Manager->UnlockBuffer(*this, unused);
}

// Touches no count: callers have dropped the reference first or found it invalid.
void CVertexBuffer::MakeEmpty()
{
    m_ID = -1;
    m_IDL = -1;
    m_FVF = 0;
    m_Usage = 0;
    m_Pool = D3DPOOL_DEFAULT;
    m_Length = 0;
    m_SizeElement = 0;
    m_Offset = 0;
    m_Manager = nullptr;
}

} // namespace zelcore
