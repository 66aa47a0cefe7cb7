// Vertex buffer registry: block carving, reference counts, the stream cache
// and the save file that carries buffer contents across a device rebuild.
#include "Render/VertexBufferManager/VertexBufferManager.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "Core/CoreTypes.h"
#include "Core/Report.h"
#include "Platform/File/FileSystem.h"
#include "Platform/Text/WideFormat.h"

namespace zelcore {

namespace {

// Vertex memory is handed out as blocks cut from the tail of larger device buffers, the heaps, so
// that small requests can share one. A request takes a heap of equal format, usage, pool and
// stride with room left, or makes a new one, and the handle names its place by heap ID and block
// ID. Deleting lowers a count and frees the block at 0; FreeNullMemory later releases heaps left
// without blocks. ReleaseAndSave must precede ReInit: the file holds raw bytes only, so both walk
// the same live heaps and blocks in the same order.
unsigned int ClampToUInt(uint64_t value)
{
    return value > UINT32_MAX ? UINT32_MAX : static_cast<unsigned int>(value);
}

// fseek takes a long, which is 32 bits on Windows, so a larger distance is covered in steps of at
// most LONG_MAX. A failed seek ends the loop with the position short of the target.
void SkipBytes(FILE* file, size_t bytes)
{
    while (bytes > 0) {
        const long step = static_cast<long>(std::min<size_t>(bytes, LONG_MAX));
        if (std::fseek(file, step, SEEK_CUR) != 0) return;
        bytes -= static_cast<size_t>(step);
    }
}

} // namespace

CVertexBufferManager::CVertexBufferManager(IDirect3DDevice9* device) : m_Device(device)
{
    if (!device) ZEL_ERROR("Null device!!! Vertex buffer manager.");
    m_InfoBuffers.reserve(10);
    m_Heaps.Reserve(30);
    // Gives the save file a path from the start, so ReleaseAndSave and ReInit work without a call
    // to SetSaveDirectory.
    SetSaveDirectory(zelplat::CurrentDirectory().c_str());
}

CVertexBufferManager::~CVertexBufferManager()
{
    Release();
}

void CVertexBufferManager::SetSaveDirectory(const unsigned short* dir)
{
    const zelplat::WString path = zelplat::WideFormat(ZW("%s\\vbmanager.ds"), dir);
    zelplat::WideCopyTruncated(m_SaveFile, 260, path.c_str());
}

// Sets the byte size of device buffers made later for this format, usage and pool; heaps that
// exist keep theirs. A heapSize of 0 or less is stored as 0, which leaves CreateVertexBuffer to
// work out the capacity itself. Calling again for the same combination changes the size and keeps
// the counters.
void CVertexBufferManager::AddInfoBuffer(DWORD usage, DWORD fvf, D3DPOOL pool, int heapSize)
{
    const unsigned int size = heapSize > 0 ? static_cast<unsigned int>(heapSize) : 0;
    if (SInfoBuffer* info = FindInfoBuffer(fvf, pool, usage)) {
        info->m_HeapSize = size;
        return;
    }
    SInfoBuffer info;
    info.m_FVF = fvf;
    info.m_Usage = usage;
    info.m_Pool = pool;
    info.m_HeapSize = size;
    m_InfoBuffers.push_back(info);
}

void CVertexBufferManager::AddLogInfoForBuffers() const
{
    for (const SInfoBuffer& info : m_InfoBuffers)
        ZEL_INFO("AddLogInfoForBuffers. FVF = %i Usage = %i Pool = %i HeapSize = %i CountBuffer = %i SizeElement = %i "
                 "TotalLength = %i",
                 static_cast<int>(info.m_FVF), static_cast<int>(info.m_Usage), static_cast<int>(info.m_Pool),
                 static_cast<int>(info.m_HeapSize), static_cast<int>(info.m_CountBuffer),
                 static_cast<int>(info.m_SizeElement), static_cast<int>(info.m_TotalLength));
}

// The pointer leads into m_InfoBuffers, so it must not be used after an entry is added there.
SInfoBuffer* CVertexBufferManager::FindInfoBuffer(DWORD fvf, D3DPOOL pool, DWORD usage)
{
    for (SInfoBuffer& info : m_InfoBuffers) {
        if (info.m_FVF == fvf && info.m_Pool == pool && info.m_Usage == usage) return &info;
    }
    return nullptr;
}

// The stride takes part in the match: deletion checks a handle's stride
// against its buffer's, so a block carved with another stride could never be
// freed.
int CVertexBufferManager::FindSharedHeap(unsigned int length, unsigned int sizeElement, DWORD usage, DWORD fvf,
                                         D3DPOOL pool) const
{
    // The first heap that fits is taken. One without a device buffer, after a failed creation or
    // between ReleaseAndSave and ReInit, is passed over.
    for (const int id : m_Heaps.LiveIDs()) {
        const SVertexHeap& heap = m_Heaps[id];
        if (heap.m_VertexBuffer && heap.m_FVF == fvf && heap.m_Pool == pool && heap.m_Usage == usage &&
            heap.m_SizeElement == sizeElement && heap.m_Free >= length)
            return id;
    }
    return -1;
}

// The caller must have made sure that the heap has length bytes free; the subtraction below would
// wrap otherwise.
void CVertexBufferManager::CarveBlock(int id, unsigned int length, CVertexBuffer& vb)
{
    SVertexHeap& heap = m_Heaps[id];
    const int idl = heap.m_Blocks.Take();
    SVertexBlock& block = heap.m_Blocks[idl];
    block.m_RefCount = 1;
    // m_Free counts only the unused tail, so the new block starts where the tail does. In a heap
    // of 1000 bytes with 700 free, a block of 200 gets offset 300 and leaves 500 free.
    block.m_Offset = heap.m_Length - heap.m_Free;
    block.m_Length = length;
    heap.m_Free -= length;
    FillHandle(vb, id, idl);
}

// The length and stride copied here are what DeleteVertexBuffer and LiveBlockMatches later compare
// with the registry to recognise a stale handle.
void CVertexBufferManager::FillHandle(CVertexBuffer& vb, int id, int idl)
{
    const SVertexHeap& heap = m_Heaps[id];
    const SVertexBlock& block = heap.m_Blocks[idl];
    vb.m_ID = id;
    vb.m_IDL = idl;
    vb.m_FVF = heap.m_FVF;
    vb.m_Usage = heap.m_Usage;
    vb.m_Pool = heap.m_Pool;
    vb.m_Length = block.m_Length;
    vb.m_SizeElement = heap.m_SizeElement;
    vb.m_Offset = block.m_Offset;
    vb.m_Manager = this;
}

ZELRESULT CVertexBufferManager::CreateVertexBuffer(unsigned int length, unsigned int sizeElement, DWORD fvf,
                                              CVertexBuffer& vb, int share)
{
    return CreateVertexBuffer(length, sizeElement, 0, fvf, D3DPOOL_MANAGED, vb, share);
}

ZELRESULT CVertexBufferManager::CreateVertexBuffer(unsigned int length, unsigned int sizeElement, DWORD usage, DWORD fvf,
                                              D3DPOOL pool, CVertexBuffer& vb, int share)
{
    if (!m_Device) {
        ZEL_ERROR("CreateVertexBuffer. Null device!!!");
        return ZEL_FAIL;
    }
    DeleteVertexBuffer(vb);
    // DeleteVertexBuffer can fail and leave the handle filled, so it is emptied in any case; a
    // creation that fails further down then returns an empty handle.
    vb.MakeEmpty();

    SInfoBuffer* info = FindInfoBuffer(fvf, pool, usage);
    // m_MaxVertexHeap counts elements, while a registered heap size is in bytes and replaces the
    // product. The multiplication is done in 64 bits and clamped: 200,000,000 elements of 32 bytes
    // would otherwise wrap past 32 bits.
    unsigned int capacity = ClampToUInt(uint64_t(m_MaxVertexHeap) * sizeElement);
    if (info && info->m_HeapSize != 0) capacity = info->m_HeapSize;

    // A request as large as the capacity would fill a heap alone, so it skips the search and gets
    // its own buffer.
    const bool trySharing = share != 0 && length < capacity;
    if (trySharing) {
        const int id = FindSharedHeap(length, sizeElement, usage, fvf, pool);
        if (id >= 0) {
            CarveBlock(id, length, vb);
            if (info) {
                info->m_TotalLength += length;
                info->m_SizeElement = sizeElement;
            }
            return ZEL_OK;
        }
    }

    // With a registered heap size of 65536, a request for 1200 bytes makes a device buffer of
    // 65536 and leaves 64336 for later blocks. A request for 70000 gets a buffer of exactly 70000.
    unsigned int size = length;
    if (trySharing)
        size = capacity;
    else if (info && info->m_HeapSize >= length)
        size = info->m_HeapSize;

    const int id = m_Heaps.Take();
    if (info) {
        info->m_CountBuffer += 1;
        info->m_TotalLength += length;
    }
    SVertexHeap& heap = m_Heaps[id];
    IDirect3DVertexBuffer9* buffer = nullptr;
    if (FAILED(m_Device->CreateVertexBuffer(size, usage, fvf, pool, &buffer, nullptr)) || !buffer) {
        // The slot stays live, empty and zero-sized until FreeNullMemory.
        ZEL_ERROR("CreateVertexBuffer. Create vertex buffer.");
        return ZEL_FAIL;
    }
    heap.m_VertexBuffer = buffer;
    heap.m_FVF = fvf;
    heap.m_Usage = usage;
    heap.m_Pool = pool;
    heap.m_Length = size;
    heap.m_Free = size;
    heap.m_SizeElement = sizeElement;
    CarveBlock(id, length, vb);

    // A combination nobody registered gets its entry with its first buffer, so that later requests
    // are counted too.
    if (!info) {
        SInfoBuffer added;
        added.m_FVF = fvf;
        added.m_Usage = usage;
        added.m_Pool = pool;
        added.m_CountBuffer = 1;
        added.m_SizeElement = sizeElement;
        added.m_TotalLength = length;
        m_InfoBuffers.push_back(added);
    }
    return ZEL_OK;
}

// Checks only that both indices are in range. A freed block's slot still passes, so callers that
// need a live block must also look at its count or at IsLive.
bool CVertexBufferManager::ValidBlock(int id, int idl) const
{
    return ValidHeapID(id) && idl >= 0 && static_cast<std::size_t>(idl) < m_Heaps[id].m_Blocks.Capacity();
}

// Tells whether a handle still describes a referenced block, by its count, stride and length.
// Copying and cloning rely on it before they use the handle's values.
bool CVertexBufferManager::LiveBlockMatches(const CVertexBuffer& vb) const
{
    if (!ValidBlock(vb.m_ID, vb.m_IDL)) return false;
    const SVertexHeap& heap = m_Heaps[vb.m_ID];
    const SVertexBlock& block = heap.m_Blocks[vb.m_IDL];
    return block.m_RefCount >= 1 && vb.m_SizeElement == heap.m_SizeElement && vb.m_Length == block.m_Length;
}

// The second argument is ignored: a block whose count reaches 0 is freed at once, while its device
// buffer stays for reuse.
ZELRESULT CVertexBufferManager::DeleteVertexBuffer(CVertexBuffer& vb, int)
{
    if (!m_Device) {
        ZEL_ERROR("DeleteVertexBuffer. Null device!!!");
        return ZEL_FAIL;
    }
    if (vb.Empty()) return ZEL_OK;

    const int id = vb.m_ID;
    const int idl = vb.m_IDL;
    if (!ValidHeapID(id)) {
        // Emptying a refused handle also clears its manager, so its destructor does not report the
        // same bad ID again.
        vb.MakeEmpty();
        ZEL_ERROR("DeleteVertexBuffer. Invalid ID vertex buffer. ID = %i", id);
        return ZEL_FAIL;
    }
    if (!ValidBlock(id, idl)) {
        vb.MakeEmpty();
        ZEL_ERROR("DeleteVertexBuffer. Invalid IDL vertex buffer. ID = %i IDL = %i", id, idl);
        return ZEL_FAIL;
    }
    SVertexHeap& heap = m_Heaps[id];
    SVertexBlock& block = heap.m_Blocks[idl];
    if (vb.m_SizeElement != heap.m_SizeElement || vb.m_Length != block.m_Length) {
        vb.MakeEmpty();
        ZEL_ERROR("DeleteVertexBuffer. Invalid vertex buffer. ID = %i IDL = %i", id, idl);
        return ZEL_FAIL;
    }

    block.m_RefCount -= 1;
    if (block.m_RefCount > 0) {
        vb.MakeEmpty();
        Clear();
        return ZEL_OK;
    }
    // A negative result means that no reference was left to drop, so there is nothing to free.
    if (block.m_RefCount < 0) {
        ZEL_ERROR("DeleteVertexBuffer. Invalid point vertex buffer ID = %i IDL = %i", id, idl);
        vb.MakeEmpty();
        return ZEL_FAIL;
    }
    return FreeBlock(vb);
}

// Expects a count that has just reached 0. The free tail is measured again from the end of the
// furthest block still referenced, so a hole between blocks is not reused until everything behind
// it is gone.
ZELRESULT CVertexBufferManager::FreeBlock(CVertexBuffer& vb)
{
    const int id = vb.m_ID;
    const int idl = vb.m_IDL;
    SVertexHeap& heap = m_Heaps[id];
    if (!heap.m_Blocks.IsLive(idl)) {
        ZEL_ERROR("DeleteVertexBuffer. Invalid vertex buffer. ID = %i IDL = %i", id, idl);
        return ZEL_FAIL;
    }
    unsigned int end = 0;
    heap.m_Blocks.ForEachLive([&](int live, const SVertexBlock& other) {
        // Take a heap of 1000 with blocks at 0 to 300, 300 to 500 and 500 to 600. Freeing the
        // middle one gives end 600 and 400 free; freeing the last one afterwards gives end 300 and
        // 700 free, which recovers both. The block being freed is still live here and has to be
        // left out by its ID.
        if (live != idl && other.m_RefCount > 0) end = std::max(end, other.m_Offset + other.m_Length);
    });
    heap.m_Free = heap.m_Length - end;
    ForgetStreamsOf(id);
    heap.m_Blocks.Free(idl);
    vb.MakeEmpty();
    Clear();
    return ZEL_OK;
}

// Without this, a later bind with the same IDs could match the cache and never reach the device.
void CVertexBufferManager::ForgetStreamsOf(int id)
{
    for (SStreamSource& stream : m_Streams) {
        if (stream.m_ID == id) stream = SStreamSource();
    }
}

// dst lets go of its old block before src is checked, so a refused src leaves dst empty. When both
// already name one block with a count of 2, it goes to 1 and back to 2.
ZELRESULT CVertexBufferManager::AddRefVertexBuffer(const CVertexBuffer& src, CVertexBuffer& dst)
{
    if (&src == &dst) return ZEL_OK;
    if (FAILED(DeleteVertexBuffer(dst))) {
        ZEL_ERROR("AddRefVertexBuffer. Delete clone buffer.");
        return ZEL_FAIL;
    }
    if (!ValidHeapID(src.m_ID)) {
        ZEL_ERROR("AddRefVertexBuffer. Invalid ID vertex buffer. ID = %i", src.m_ID);
        return ZEL_FAIL;
    }
    if (!ValidBlock(src.m_ID, src.m_IDL)) {
        ZEL_ERROR("AddRefVertexBuffer. Invalid IDL vertex buffer. ID = %i IDL = %i", src.m_ID, src.m_IDL);
        return ZEL_FAIL;
    }
    if (!LiveBlockMatches(src)) {
        ZEL_ERROR("AddRefVertexBuffer. Invalid vertex buffer. ID = %i IDL = %i", src.m_ID, src.m_IDL);
        return ZEL_FAIL;
    }
    m_Heaps[src.m_ID].m_Blocks[src.m_IDL].m_RefCount += 1;
    dst.m_ID = src.m_ID;
    dst.m_IDL = src.m_IDL;
    dst.m_FVF = src.m_FVF;
    dst.m_Usage = src.m_Usage;
    dst.m_Pool = src.m_Pool;
    dst.m_Length = src.m_Length;
    dst.m_SizeElement = src.m_SizeElement;
    dst.m_Offset = src.m_Offset;
    dst.m_Manager = src.m_Manager;
    return ZEL_OK;
}

// The source is read into memory before the new block is locked: both blocks
// may lie in one device buffer. The copy's length comes from the source
// handle, so a stale one is refused before it is read through; it is checked
// after dst lets go, which may free the very block src names.
ZELRESULT CVertexBufferManager::CloneVertexBuffer(const CVertexBuffer& src, CVertexBuffer& dst)
{
    if (&src == &dst) {
        // The temporary handle holds a second reference, so the source block outlives the release
        // of dst.
        const CVertexBuffer keep(src);
        return CloneVertexBuffer(keep, dst);
    }
    if (FAILED(DeleteVertexBuffer(dst))) {
        ZEL_ERROR("CloneVertexBuffer. Delete clone buffer.");
        return ZEL_FAIL;
    }
    if (!LiveBlockMatches(src)) {
        ZEL_ERROR("CloneVertexBuffer. Invalid vertex buffer. ID = %i IDL = %i", src.m_ID, src.m_IDL);
        return ZEL_FAIL;
    }
    // Sharing is requested, so the copy may be carved from the very heap that holds the source.
    if (FAILED(CreateVertexBuffer(src.m_Length, src.m_SizeElement, src.m_Usage, src.m_FVF, src.m_Pool, dst, 1))) {
        ZEL_ERROR("CloneVertexBuffer. Create new buffer.");
        return ZEL_FAIL;
    }
    void* data = nullptr;
    if (FAILED(LockBuffer(src, &data))) {
        ZEL_ERROR("CloneVertexBuffer. Lock buffer.");
        // A block whose contents could not be copied is given back, so the caller gets an empty
        // handle with the error.
        DeleteVertexBuffer(dst);
        return ZEL_FAIL;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    const std::vector<unsigned char> copy(bytes, bytes + src.m_Length);
    UnlockBuffer(src);
    if (FAILED(LockBuffer(dst, &data))) {
        ZEL_ERROR("CloneVertexBuffer. Lock new buffer.");
        DeleteVertexBuffer(dst);
        return ZEL_FAIL;
    }
    if (!copy.empty()) std::memcpy(data, copy.data(), copy.size());
    UnlockBuffer(dst);
    return ZEL_OK;
}

ZELRESULT CVertexBufferManager::LockBuffer(const CVertexBuffer& vb, void** data)
{
    return LockBuffer(vb, 0, 0, data, 0);
}

ZELRESULT CVertexBufferManager::LockBuffer(const CVertexBuffer& vb, unsigned int offset, unsigned int size, void** data,
                                      DWORD flags)
{
    if (!ValidHeapID(vb.m_ID)) {
        ZEL_ERROR("LockBuffer. Invalid ID vertex buffer. ID = %i", vb.m_ID);
        return ZEL_FAIL;
    }
    if (!ValidBlock(vb.m_ID, vb.m_IDL)) {
        ZEL_ERROR("LockBuffer. Invalid ID vertex buffer ID = %i IDL = %i", vb.m_ID, vb.m_IDL);
        return ZEL_FAIL;
    }
    SVertexHeap& heap = m_Heaps[vb.m_ID];
    const SVertexBlock& block = heap.m_Blocks[vb.m_IDL];
    // A range past the block would reach a neighbour's vertices.
    if (!heap.m_VertexBuffer || offset > block.m_Length) {
        ZEL_ERROR("LockBuffer. Lock vertex buffer ID = %i IDL = %i", vb.m_ID, vb.m_IDL);
        return ZEL_FAIL;
    }
    // The offset was checked against the length, so this cannot wrap. For a block of 200 at 300,
    // an offset of 50 with size 0 or 500 leaves a rest of 150, and the device locks 150 bytes from
    // 350.
    const unsigned int rest = block.m_Length - offset;
    if (size == 0 || size > rest) size = rest;
    if (FAILED(heap.m_VertexBuffer->Lock(block.m_Offset + offset, size, data, flags))) {
        ZEL_ERROR("LockBuffer. Lock vertex buffer ID = %i IDL = %i", vb.m_ID, vb.m_IDL);
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

// The unlock applies to the whole device buffer, whichever of its blocks was locked; the second
// argument is ignored.
ZELRESULT CVertexBufferManager::UnlockBuffer(const CVertexBuffer& vb, int)
{
    if (!ValidHeapID(vb.m_ID)) {
        ZEL_ERROR("UnlockBuffer. Invalid ID vertex buffer. ID = %i", vb.m_ID);
        return ZEL_FAIL;
    }
    if (!ValidBlock(vb.m_ID, vb.m_IDL)) {
        ZEL_ERROR("UnlockBuffer. Invalid ID vertex buffer ID = %i IDL = %i", vb.m_ID, vb.m_IDL);
        return ZEL_FAIL;
    }
    IDirect3DVertexBuffer9* buffer = m_Heaps[vb.m_ID].m_VertexBuffer;
    if (!buffer || FAILED(buffer->Unlock())) {
        ZEL_ERROR("UnlockBuffer. Unlock vertex buffer ID = %i IDL = %i", vb.m_ID, vb.m_IDL);
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

ZELRESULT CVertexBufferManager::SetVertexBuffer(unsigned int stream, const CVertexBuffer& vb, unsigned int offset)
{
    if (!m_Device) {
        ZEL_ERROR("SetVertexBuffer. Null device!!!");
        return ZEL_FAIL;
    }
    // Streams from kStreamCount on have no cache entry, so binding them always reaches the device.
    SStreamSource* cached = stream < kStreamCount ? &m_Streams[stream] : nullptr;
    // A hit returns before the handle is checked. That holds because deleting a reference clears
    // the cache, so an entry does not outlast its block.
    if (cached && cached->m_ID == vb.m_ID && cached->m_IDL == vb.m_IDL && cached->m_Offset == offset) return ZEL_OK;
    if (!ValidHeapID(vb.m_ID)) {
        ZEL_ERROR("SetVertexBuffer. Invalid ID vertex buffer. ID = %i", vb.m_ID);
        return ZEL_FAIL;
    }
    if (!ValidBlock(vb.m_ID, vb.m_IDL)) {
        ZEL_ERROR("SetVertexBuffer. Invalid ID vertex buffer ID = %i IDL = %i", vb.m_ID, vb.m_IDL);
        return ZEL_FAIL;
    }
    const SVertexHeap& heap = m_Heaps[vb.m_ID];
    const SVertexBlock& block = heap.m_Blocks[vb.m_IDL];
    if (!heap.m_VertexBuffer ||
        FAILED(m_Device->SetStreamSource(stream, heap.m_VertexBuffer, block.m_Offset + offset, vb.m_SizeElement))) {
        ZEL_ERROR("SetVertexBuffer. Set stream source. ID = %i IDL = %i", vb.m_ID, vb.m_IDL);
        return ZEL_FAIL;
    }
    // Recorded only after the device accepted the source, so a failed bind is tried again next
    // time.
    if (cached) {
        cached->m_ID = vb.m_ID;
        cached->m_IDL = vb.m_IDL;
        cached->m_Offset = offset;
    }
    return ZEL_OK;
}

// Forgets what was bound without touching the device; the next bind of each stream is sent again.
// The cache knows only binds made through SetVertexBuffer, so it has to be cleared when the
// device's streams change by another route.
void CVertexBufferManager::Clear()
{
    for (SStreamSource& stream : m_Streams) stream = SStreamSource();
}

// Drops the cached binds only; device buffers and their contents are left as they are.
ZELRESULT CVertexBufferManager::Reset()
{
    Clear();
    return ZEL_OK;
}

ZELRESULT CVertexBufferManager::FreeNullMemory()
{
    // A heap counts as used while it has a live block. Slots left by a failed creation have none,
    // so they go too, which is why the buffer is tested for null.
    m_Heaps.FreeUnused([](const SVertexHeap& heap) { return !heap.m_Blocks.LiveIDs().empty(); },
                       [this](int id, SVertexHeap& heap) {
                           if (heap.m_VertexBuffer) heap.m_VertexBuffer->Release();
                           heap.m_VertexBuffer = nullptr;
                           ForgetStreamsOf(id);
                       });
    return ZEL_OK;
}

// Writes the live blocks one after another with no header or offsets, so the holes between them
// are left out. RestoreHeap finds each block's place again from the registry alone.
bool CVertexBufferManager::SaveHeap(FILE* file, SVertexHeap& heap)
{
    // Cleared first, so that a heap whose lock fails counts as 0 bytes and the restore reads
    // nothing for it.
    heap.m_SavedBytes = 0;
    // A slot whose creation failed has nothing to save.
    if (!heap.m_VertexBuffer) return true;
    void* data = nullptr;
    if (FAILED(heap.m_VertexBuffer->Lock(0, heap.m_Length, &data, 0))) {
        ZEL_ERROR("Lock vertex buffer");
        return false;
    }
    bool saved = true;
    for (const int idl : heap.m_Blocks.LiveIDs()) {
        const SVertexBlock& block = heap.m_Blocks[idl];
        if (block.m_Length == 0) {
            ZEL_ERROR("relase and save length buffer = 0");
            continue;
        }
        const size_t written =
            std::fwrite(static_cast<unsigned char*>(data) + block.m_Offset, 1, block.m_Length, file);
        // Counts what really went into the file, so the restore moves on by the same amount for
        // this heap.
        heap.m_SavedBytes += written;
        if (written != block.m_Length) {
            ZEL_ERROR("save data buffer.");
            saved = false;
        }
    }
    if (FAILED(heap.m_VertexBuffer->Unlock())) ZEL_ERROR("Unlock vertex buffer");
    return saved;
}

// Only the device buffers go; heaps, blocks and counts stay, which keeps handles valid. Blocks
// must not be added or freed before ReInit, since that would change the order or the lengths by
// which the file is read.
ZELRESULT CVertexBufferManager::ReleaseAndSave()
{
    FILE* file = zelplat::OpenFile(m_SaveFile, "wb");
    ZEL_INFO("%s", m_SaveFile);
    if (!file) {
        ZEL_ERROR("Create save file.");
        // Without a file nothing is released, so the contents stay in their device buffers.
        return ZEL_FAIL;
    }
    bool saved = true;
    // SaveHeap stands before the && so that it still runs for the remaining heaps after one has
    // failed.
    m_Heaps.ForEachLive([&](int, SVertexHeap& heap) { saved = SaveHeap(file, heap) && saved; });
    std::fclose(file);
    // Freed slots hold no device buffer: freeing releases it first.
    m_Heaps.ForEachLive([](int, SVertexHeap& heap) {
        if (heap.m_VertexBuffer) heap.m_VertexBuffer->Release();
        heap.m_VertexBuffer = nullptr;
    });
    return saved ? ZEL_OK : ZEL_FAIL;
}

// A buffer that cannot be rebuilt still steps over its bytes in the file, so
// the buffers after it read their own contents; the restore then fails. A
// buffer the save could not write gets its device buffer back but reads
// nothing: its loss was reported by the save.
bool CVertexBufferManager::RestoreHeap(FILE* file, SVertexHeap& heap)
{
    // A ReInit without a ReleaseAndSave before it finds the old buffer held.
    if (heap.m_VertexBuffer) heap.m_VertexBuffer->Release();
    heap.m_VertexBuffer = nullptr;
    // A slot from a failed creation has no length and wrote nothing, so the file position is
    // already right for the next heap.
    if (heap.m_Length == 0) return true;
    IDirect3DVertexBuffer9* buffer = nullptr;
    if (FAILED(m_Device->CreateVertexBuffer(heap.m_Length, heap.m_Usage, heap.m_FVF, heap.m_Pool, &buffer, nullptr)) ||
        !buffer) {
        ZEL_ERROR("Create vertex buffer.");
        SkipBytes(file, heap.m_SavedBytes);
        return false;
    }
    heap.m_VertexBuffer = buffer;
    if (heap.m_SavedBytes == 0) return true;
    void* data = nullptr;
    if (FAILED(buffer->Lock(0, heap.m_Length, &data, 0))) {
        ZEL_ERROR("Lock vertex buffer");
        SkipBytes(file, heap.m_SavedBytes);
        return false;
    }
    bool restored = true;
    size_t left = heap.m_SavedBytes;
    for (const int idl : heap.m_Blocks.LiveIDs()) {
        const SVertexBlock& block = heap.m_Blocks[idl];
        if (block.m_Length == 0) continue;
        // left is what this heap still has in the file. The limit keeps a block from reading into
        // the next heap's bytes: with blocks of 300 and 200 but 400 bytes saved, the second reads
        // 100 and is reported as short.
        const size_t wanted = std::min<size_t>(block.m_Length, left);
        const size_t got =
            wanted == 0 ? 0 : std::fread(static_cast<unsigned char*>(data) + block.m_Offset, 1, wanted, file);
        left -= got;
        if (got != block.m_Length) {
            ZEL_ERROR("read data buffer.");
            restored = false;
        }
    }
    // Steps over whatever was not read, so the next heap starts at its own first byte.
    SkipBytes(file, left);
    if (FAILED(buffer->Unlock())) ZEL_ERROR("Unlock vertex buffer");
    return restored;
}

// Rebuilds each heap at its old length and puts the bytes back at their old offsets, so existing
// handles need no update.
ZELRESULT CVertexBufferManager::ReInit(IDirect3DDevice9* device)
{
    if (!device) {
        ZEL_ERROR("Null memory\n");
        return ZEL_FAIL;
    }
    // The new device is taken before the file is opened, so later creations use it even when the
    // restore fails.
    m_Device = device;
    FILE* file = zelplat::OpenFile(m_SaveFile, "rb");
    if (!file) {
        ZEL_ERROR("Open save file.");
        return ZEL_FAIL;
    }
    bool restored = true;
    m_Heaps.ForEachLive([&](int, SVertexHeap& heap) { restored = RestoreHeap(file, heap) && restored; });
    std::fclose(file);
    // The file serves one restore; another ReInit needs a new ReleaseAndSave first.
    std::remove(zelplat::NativePath(m_SaveFile).c_str());
    // Nothing is bound on the new device yet, so cached entries must not suppress the first binds.
    Clear();
    return restored ? ZEL_OK : ZEL_FAIL;
}

// Also runs from the destructor. Heaps that still have blocks are reported and then released
// anyway, so handles kept beyond this point no longer lead to a buffer.
ZELRESULT CVertexBufferManager::Release()
{
    FreeNullMemory();
    if (!m_Heaps.LiveIDs().empty()) ZEL_ERROR("Release. No free memory!!!");
    m_Heaps.ForEachLive([](int, SVertexHeap& heap) {
        if (heap.m_VertexBuffer) heap.m_VertexBuffer->Release();
        heap.m_VertexBuffer = nullptr;
    });
    m_Heaps.Clear();
    // Registered heap sizes are lost here as well and must be added again before the manager is
    // reused with them.
    m_InfoBuffers.clear();
    Clear();
    return ZEL_OK;
}

} // namespace zelcore
