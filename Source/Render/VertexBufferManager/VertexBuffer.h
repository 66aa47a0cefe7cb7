// The handle through which the game and the engine hold vertex memory: a block
// of a device buffer owned by CVertexBufferManager. Copies and destruction
// count references on the block; the handle never owns the device buffer.
#pragma once

#include "Core/CoreTypes.h"
#include "Platform/Device/D3D9Interfaces.h"

namespace zelcore {

class CVertexBufferManager;

class CVertexBuffer {
public:
    CVertexBuffer() = default;
    // A copy of a bound handle is a second reference to the same block.
    CVertexBuffer(const CVertexBuffer& source);
    CVertexBuffer& operator=(const CVertexBuffer& source);
    // Drops the reference. The manager must outlive its handles.
    ~CVertexBuffer();

    // Drops the reference and empties the handle; the manager's result, 0
    // without a manager.
    ZELRESULT Release(int freeNow = 0);
    // This handle gets a block of its own holding a copy of src's bytes; an
    // empty src leaves this handle empty and returns 0.
    ZELRESULT Clone(const CVertexBuffer& src);

    // Lock size bytes at offset bytes into the block (size 0: the rest of the
    // block). 0x80004005 without a manager or when the lock fails.
    ZELRESULT Lock(unsigned int offset, unsigned int size, void** data, DWORD flags);
    ZELRESULT Lock(void** data);
    ZELRESULT Unlock(int unused = 0);

    DWORD GetFVF() const { return m_FVF; }
    D3DPOOL GetPool() const { return m_Pool; }
    unsigned int GetLength() const { return m_Length; }
    unsigned int GetSizeElement() const { return m_SizeElement; }
    bool Empty() const { return m_ID == -1 || m_IDL == -1; }
    int GetID() const { return m_ID; }
    int GetIDL() const { return m_IDL; }
    // Byte offset of the block inside its device buffer.
    unsigned int GetOffset() const { return m_Offset; }

private:
    friend class CVertexBufferManager;

    void MakeEmpty();

    int m_ID = -1;
    int m_IDL = -1;
    DWORD m_FVF = 0;
    DWORD m_Usage = 0;
    D3DPOOL m_Pool = D3DPOOL_DEFAULT;
    unsigned int m_Length = 0;
    unsigned int m_SizeElement = 0;
    unsigned int m_Offset = 0;
    CVertexBufferManager* m_Manager = nullptr;
};

} // namespace zelcore
