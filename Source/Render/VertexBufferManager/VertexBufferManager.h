// The registry of every vertex buffer of the library. Requests get a device
// buffer of their own or a block carved from a shared buffer of the same
// format, usage, pool and stride; handles name a block by (buffer ID, block
// index). It caches the stream sources last set and carries all buffer
// contents across a device rebuild through the save file "vbmanager.ds".
#pragma once

#include <cstdio>
#include <vector>

#include "Core/CoreTypes.h"
#include "Core/Registry.h"

#include "Platform/Device/D3D9Interfaces.h"
#include "Render/VertexBufferManager/VertexBuffer.h"

namespace zelcore {

// One class of buffers; the counters are statistics.
struct SInfoBuffer {
    DWORD m_FVF = 0;
    DWORD m_Usage = 0;
    D3DPOOL m_Pool = D3DPOOL_DEFAULT;
    // Capacity in bytes of new shared buffers of the class; 0 = the default.
    unsigned int m_HeapSize = 0;
    unsigned int m_CountBuffer = 0;
    unsigned int m_SizeElement = 0;
    unsigned int m_TotalLength = 0;
};

struct SVertexBlock {
    int m_RefCount = 0;
    unsigned int m_Offset = 0;
    unsigned int m_Length = 0;
};

// One device buffer and the blocks carved from it.
struct SVertexHeap {
    IDirect3DVertexBuffer9* m_VertexBuffer = nullptr;
    DWORD m_FVF = 0;
    DWORD m_Usage = 0;
    D3DPOOL m_Pool = D3DPOOL_DEFAULT;
    unsigned int m_Length = 0;
    // Bytes free at the end; holes between live blocks are not counted.
    unsigned int m_Free = 0;
    unsigned int m_SizeElement = 0;
    // Indexed by IDL; its live IDs are the blocks in use, in allocation order.
    CRegistry<SVertexBlock> m_Blocks;
    // Bytes the last save wrote for this buffer, 0 when it had no device
    // buffer or could not be locked; the restore reads exactly these.
    size_t m_SavedBytes = 0;
};

struct SStreamSource {
    int m_ID = -1;
    int m_IDL = -1;
    unsigned int m_Offset = 0;
};

class CVertexBufferManager {
public:
    static constexpr int kStreamCount = 8;

    // The device is borrowed, never released. A null device is reported and
    // kept; every device operation then fails.
    explicit CVertexBufferManager(IDirect3DDevice9* device);
    ~CVertexBufferManager();
    CVertexBufferManager(const CVertexBufferManager&) = delete;
    CVertexBufferManager& operator=(const CVertexBufferManager&) = delete;

    void SetSaveDirectory(const unsigned short* dir);
    void SetMaxVertexHeap(unsigned int vertices) { m_MaxVertexHeap = vertices; }
    void AddInfoBuffer(DWORD usage, DWORD fvf, D3DPOOL pool, int heapSize);
    // Logs one information line per class of buffers with its statistics.
    void AddLogInfoForBuffers() const;

    // 0, or 0x80004005 with vb empty.
    ZELRESULT CreateVertexBuffer(unsigned int length, unsigned int sizeElement, DWORD usage, DWORD fvf, D3DPOOL pool,
                            CVertexBuffer& vb, int share);
    ZELRESULT CreateVertexBuffer(unsigned int length, unsigned int sizeElement, DWORD fvf, CVertexBuffer& vb, int share);
    // Drops one reference of vb's block and empties vb; 0 for an empty handle.
    ZELRESULT DeleteVertexBuffer(CVertexBuffer& vb, int unused = 0);
    ZELRESULT AddRefVertexBuffer(const CVertexBuffer& src, CVertexBuffer& dst);
    // dst gets a new block with a copy of src's bytes; dst is empty on failure,
    // which includes a src that names no live block of its stride and length.
    ZELRESULT CloneVertexBuffer(const CVertexBuffer& src, CVertexBuffer& dst);

    // Size 0, or more than the rest of the block, locks up to the block's end;
    // an offset outside the block fails.
    ZELRESULT LockBuffer(const CVertexBuffer& vb, unsigned int offset, unsigned int size, void** data, DWORD flags);
    ZELRESULT LockBuffer(const CVertexBuffer& vb, void** data);
    ZELRESULT UnlockBuffer(const CVertexBuffer& vb, int unused = 0);

    // Skips the device call when the stream already has this block and
    // offset; an empty handle with offset 0 matches a stream nothing is known
    // about, and fails on any other. Streams from 8 on always reach the device.
    ZELRESULT SetVertexBuffer(unsigned int stream, const CVertexBuffer& vb, unsigned int offset);
    void Clear();
    ZELRESULT Reset();

    ZELRESULT FreeNullMemory();
    ZELRESULT DeleteNullPoint() { return 0; }
    void UnlockAllBuffers() {}

    // Writes every live block to the save file and releases all device
    // buffers; handles stay valid. No buffer may be created or dropped before
    // the matching ReInit, which reads the file back through the same lists.
    ZELRESULT ReleaseAndSave();
    ZELRESULT ReInit(IDirect3DDevice9* device);
    // Frees everything; handles still held afterwards are invalid.
    ZELRESULT Release();

private:
    SInfoBuffer* FindInfoBuffer(DWORD fvf, D3DPOOL pool, DWORD usage);
    int FindSharedHeap(unsigned int length, unsigned int sizeElement, DWORD usage, DWORD fvf, D3DPOOL pool) const;
    void CarveBlock(int id, unsigned int length, CVertexBuffer& vb);
    void FillHandle(CVertexBuffer& vb, int id, int idl);
    // IDs and IDLs are checked against the slots ever taken, live or not;
    // what a freed one still names is refused by the checks after these.
    bool ValidHeapID(int id) const { return id >= 0 && static_cast<std::size_t>(id) < m_Heaps.Capacity(); }
    bool ValidBlock(int id, int idl) const;
    // A live block whose stride and length are the handle's.
    bool LiveBlockMatches(const CVertexBuffer& vb) const;
    ZELRESULT FreeBlock(CVertexBuffer& vb);
    void ForgetStreamsOf(int id);
    bool SaveHeap(FILE* file, SVertexHeap& heap);
    bool RestoreHeap(FILE* file, SVertexHeap& heap);

protected:
    // The registry's records, readable by derived classes (statistics views).
    std::vector<SInfoBuffer> m_InfoBuffers;
    CRegistry<SVertexHeap> m_Heaps;
    unsigned int m_MaxVertexHeap = 2;
    IDirect3DDevice9* m_Device = nullptr;
    SStreamSource m_Streams[kStreamCount];
    unsigned short m_SaveFile[260] = {};
};

} // namespace zelcore
