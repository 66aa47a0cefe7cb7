// Vertex buffer manager on a real device: block carving and reclaiming,
// reference counts through handles, the stream cache read from the device's
// statistics, and contents carried across a device rebuild.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <unistd.h>

#include "Core/CoreTypes.h"
#include "Platform/Text/WideConvert.h"
#include "Render/VertexBufferManager/VertexBufferManager.h"
#include "Support/DeviceFixture.h"

using namespace zelcore;

namespace {

// Positions in this format are already in screen pixels, so the drawing test needs no matrices.
// Other tests pair it with strides of 12 or 24 that do not match its 20 bytes; they never draw, so
// only the numbers matter there.
constexpr DWORD kFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// Member order must follow kFVF: four floats of position and rhw, then the colour, 20 bytes in
// all. The device reads the fields by that layout when the quad is drawn.
struct SScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
};

// Exposes the registry's records to the checks.
class CInspectedManager : public CVertexBufferManager {
public:
    using CVertexBufferManager::CVertexBufferManager;
    // The check is against capacity, not against live IDs, so the record of a freed buffer can
    // still be read. The FreeNullMemory test relies on this to see a null m_VertexBuffer. A
    // negative ID, such as the -1 of an empty handle, throws and fails the test instead of
    // indexing outside the registry.
    const SVertexHeap& Heap(int id) const
    {
        if (id < 0 || static_cast<std::size_t>(id) >= m_Heaps.Capacity()) throw std::out_of_range("buffer ID");
        return m_Heaps[id];
    }
    const SVertexHeap& Heap(const CVertexBuffer& vb) const { return Heap(vb.GetID()); }
    // The buffer ID is checked first, inside Heap, and then the block index against that buffer's
    // own registry. A slot in range may still belong to a freed block.
    const SVertexBlock& Block(const CVertexBuffer& vb) const
    {
        const CRegistry<SVertexBlock>& blocks = Heap(vb).m_Blocks;
        if (vb.GetIDL() < 0 || static_cast<std::size_t>(vb.GetIDL()) >= blocks.Capacity())
            throw std::out_of_range("block IDL");
        return blocks[vb.GetIDL()];
    }
    std::vector<unsigned int> LiveIDs() const { return Unsigned(m_Heaps.LiveIDs()); }
    std::vector<unsigned int> FreeIDs() const { return Unsigned(m_Heaps.FreeIDs()); }

private:
    static std::vector<unsigned int> Unsigned(const std::vector<int>& ids) { return {ids.begin(), ids.end()}; }
};

class VertexBufferManagerTest : public zeltest::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // tested here before m_Device is used.
        if (HasFatalFailure()) return;
        m_Manager = new CInspectedManager(m_Device);
        // Process ID and test name together keep save files apart when several test processes run
        // at once.
        m_Dir = std::filesystem::temp_directory_path() /
                ("zel_vb_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Dir);
        m_Manager->SetSaveDirectory(zelplat::Utf8ToWide(m_Dir.string()).c_str());
    }
    void TearDown() override
    {
        // Handles are locals of the test body and are gone by now. The manager goes before the
        // base TearDown because it was built on the fixture's device. After a failed SetUp the
        // pointer is still null and the delete does nothing.
        delete m_Manager;
        std::filesystem::remove_all(m_Dir);
        DeviceFixture::TearDown();
    }

    // Byte i becomes seed + i, wrapped at 256: seed 50 over 100 bytes gives 50 to 149. A block
    // read back from a shifted place therefore shows up as wrong, which a constant fill would not
    // reveal. The ASSERTs leave only this helper, not the calling test.
    void Fill(CVertexBuffer& vb, unsigned char seed)
    {
        void* data = nullptr;
        ASSERT_EQ(vb.Lock(&data), ZEL_OK);
        for (unsigned int i = 0; i < vb.GetLength(); ++i) static_cast<unsigned char*>(data)[i] = seed + i;
        ASSERT_EQ(vb.Unlock(), ZEL_OK);
    }
    void ExpectFilled(CVertexBuffer& vb, unsigned char seed)
    {
        void* data = nullptr;
        ASSERT_EQ(vb.Lock(&data), ZEL_OK);
        // Mismatches are counted and checked once, so a wholly wrong block gives one failure
        // instead of one per byte.
        unsigned int wrong = 0;
        for (unsigned int i = 0; i < vb.GetLength(); ++i)
            wrong += static_cast<unsigned char*>(data)[i] != static_cast<unsigned char>(seed + i);
        vb.Unlock();
        EXPECT_EQ(wrong, 0u);
    }

    CInspectedManager* m_Manager = nullptr;
    std::filesystem::path m_Dir;
};

TEST_F(VertexBufferManagerTest, BlocksOfASharedBufferLieBackToBackAndSpaceReturnsFromTheEnd)
{
    // Declaring a 1000-byte class gives both 100-byte blocks room in the same device buffer.
    m_Manager->AddInfoBuffer(0, kFVF, D3DPOOL_MANAGED, 1000);
    CVertexBuffer first, second;
    ASSERT_EQ(m_Manager->CreateVertexBuffer(100, 20, 0, kFVF, D3DPOOL_MANAGED, first, 1), ZEL_OK);
    ASSERT_EQ(m_Manager->CreateVertexBuffer(100, 20, 0, kFVF, D3DPOOL_MANAGED, second, 1), ZEL_OK);
    EXPECT_EQ(first.GetID(), second.GetID());
    EXPECT_EQ(first.GetOffset(), 0u);
    EXPECT_EQ(second.GetOffset(), 100u);
    const int id = first.GetID();
    EXPECT_EQ(m_Manager->Heap(first).m_Length, 1000u);

    first.Release();
    EXPECT_TRUE(first.Empty());
    // The first block is now a hole in front of a live one, so m_Free stays at 1000 - 200 = 800.
    // It counts only the space behind the last block.
    EXPECT_EQ(m_Manager->Heap(second).m_Free, 800u);
    second.Release();
    // Releasing the last block does not drop the device buffer. The next request finds it empty
    // and starts again at offset 0, leaving 1000 - 100 = 900.
    EXPECT_EQ(m_Manager->LiveIDs().size(), 1u);
    CVertexBuffer third;
    ASSERT_EQ(m_Manager->CreateVertexBuffer(100, 20, 0, kFVF, D3DPOOL_MANAGED, third, 1), ZEL_OK);
    EXPECT_EQ(third.GetID(), id);
    EXPECT_EQ(third.GetOffset(), 0u);
    EXPECT_EQ(m_Manager->Heap(third).m_Free, 900u);
}

TEST_F(VertexBufferManagerTest, AHoleInTheMiddleStaysUntilTheBlocksAfterItGoAndItsIndexIsReused)
{
    m_Manager->AddInfoBuffer(0, kFVF, D3DPOOL_MANAGED, 1000);
    CVertexBuffer a, b, c, d;
    for (CVertexBuffer* vb : {&a, &b, &c})
        ASSERT_EQ(m_Manager->CreateVertexBuffer(100, 20, 0, kFVF, D3DPOOL_MANAGED, *vb, 1), ZEL_OK);
    const int middle = b.GetIDL();
    b.Release();
    // Three blocks leave 700 bytes at the end, and the hole at 100 to 199 is not added to them.
    EXPECT_EQ(m_Manager->Heap(a).m_Free, 700u);

    ASSERT_EQ(m_Manager->CreateVertexBuffer(100, 20, 0, kFVF, D3DPOOL_MANAGED, d, 1), ZEL_OK);
    // The new block takes over the freed index but not the freed space: it is carved from the end,
    // at offset 300. Index order therefore says nothing about offset order.
    EXPECT_EQ(d.GetIDL(), middle);
    EXPECT_EQ(d.GetOffset(), 300u);
    // Releasing c first gives nothing back, since d lies behind it. When d goes, the end moves
    // back over d, c and the old hole, from 400 to 100, so 900 bytes are free.
    c.Release();
    d.Release();
    EXPECT_EQ(m_Manager->Heap(a).m_Free, 900u);
}

TEST_F(VertexBufferManagerTest, SizeOfANewDeviceBufferFollowsTheHeapRules)
{
    // maxHeap counts vertices while classHeap, length and expected are bytes. A classHeap of 0
    // means that no class is declared for the case.
    struct Case {
        const char* what;
        unsigned int maxHeap;
        int classHeap;
        unsigned int length;
        int share;
        unsigned int expected;
    };
    // With a stride of 24, a default heap of 2 vertices is 48 bytes and one of 100 is 2400. A
    // declared class replaces the default, and a request larger than its heap gets a buffer of
    // exactly its own length: 5000 against 4096.
    const Case cases[] = {
        {"default heap of two vertices: 48 bytes get exactly 48", 2, 0, 48, 1, 48},
        {"below the default heap: a heap of two vertices", 2, 0, 20, 1, 48},
        {"raised default heap", 100, 0, 48, 1, 2400},
        {"declared class heap", 2, 4096, 48, 1, 4096},
        {"no sharing but a class heap big enough", 2, 4096, 48, 0, 4096},
        {"request above the class heap", 2, 4096, 5000, 1, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own manager, so no buffer left by an earlier case can serve the
        // request.
        CInspectedManager manager(m_Device);
        manager.SetMaxVertexHeap(c.maxHeap);
        if (c.classHeap) manager.AddInfoBuffer(0, kFVF, D3DPOOL_MANAGED, c.classHeap);
        CVertexBuffer vb;
        ASSERT_EQ(manager.CreateVertexBuffer(c.length, 24, kFVF, vb, c.share), ZEL_OK);
        EXPECT_EQ(manager.Heap(vb).m_Length, c.expected);
        EXPECT_EQ(vb.GetLength(), c.length);
        EXPECT_EQ(manager.Heap(vb).m_Free, c.expected - c.length);
    }
}

TEST_F(VertexBufferManagerTest, DeclaredClassPutsTwoRequestsIntoOneBuffer)
{
    m_Manager->AddInfoBuffer(0, kFVF, D3DPOOL_MANAGED, 65536);
    CVertexBuffer a, b;
    // This overload takes no pool, yet it must land in the class declared above with
    // D3DPOOL_MANAGED. Both blocks fit: 2 * 24000 = 48000 of 65536 bytes.
    ASSERT_EQ(m_Manager->CreateVertexBuffer(24000, 20, kFVF, a, 1), ZEL_OK);
    ASSERT_EQ(m_Manager->CreateVertexBuffer(24000, 20, kFVF, b, 1), ZEL_OK);
    EXPECT_EQ(a.GetID(), b.GetID());
    EXPECT_EQ(a.GetOffset(), 0u);
    EXPECT_EQ(b.GetOffset(), 24000u);
    EXPECT_EQ(m_Manager->Heap(a).m_Length, 65536u);
}

TEST_F(VertexBufferManagerTest, BlocksOfAnotherStrideGetABufferOfTheirOwn)
{
    m_Manager->AddInfoBuffer(0, kFVF, D3DPOOL_MANAGED, 1000);
    CVertexBuffer a, b;
    ASSERT_EQ(m_Manager->CreateVertexBuffer(100, 20, kFVF, a, 1), ZEL_OK);
    // The first buffer still has 900 bytes free, so it is the stride of 24 against 20, not lack of
    // room, that forces a second buffer.
    ASSERT_EQ(m_Manager->CreateVertexBuffer(96, 24, kFVF, b, 1), ZEL_OK);
    EXPECT_NE(a.GetID(), b.GetID());
    b.Release();
    EXPECT_TRUE(b.Empty());
    EXPECT_TRUE(m_Manager->Heap(a).m_Blocks.LiveIDs().size() == 1);
}

TEST_F(VertexBufferManagerTest, CopiesCountReferencesAndTheBufferStaysUntilFreeNullMemory)
{
    CVertexBuffer original;
    ASSERT_EQ(m_Manager->CreateVertexBuffer(48, 24, kFVF, original, 1), ZEL_OK);
    const int id = original.GetID();
    {
        CVertexBuffer copy(original);
        CVertexBuffer assigned;
        assigned = copy;
        // Self-assignment must leave the count alone: original, copy and assigned make 3 before
        // and after it.
        assigned = assigned;
        EXPECT_EQ(m_Manager->Block(original).m_RefCount, 3);
        // Assigning an empty handle gives up the reference held so far, taking the count to 2. The
        // end of the scope drops the one in copy.
        assigned = CVertexBuffer();
        EXPECT_TRUE(assigned.Empty());
        EXPECT_EQ(m_Manager->Block(original).m_RefCount, 2);
    }
    EXPECT_EQ(m_Manager->Block(original).m_RefCount, 1);
    original.Release();
    // The last reference frees the block only. The device buffer waits for FreeNullMemory, which
    // also puts its ID on the free list, where the next creation picks it up.
    EXPECT_TRUE(m_Manager->Heap(id).m_Blocks.LiveIDs().empty());
    EXPECT_NE(m_Manager->Heap(id).m_VertexBuffer, nullptr);

    m_Manager->FreeNullMemory();
    EXPECT_EQ(m_Manager->Heap(id).m_VertexBuffer, nullptr);
    EXPECT_TRUE(m_Manager->LiveIDs().empty());
    ASSERT_EQ(m_Manager->FreeIDs().size(), 1u);
    CVertexBuffer reused;
    ASSERT_EQ(m_Manager->CreateVertexBuffer(96, 24, kFVF, reused, 1), ZEL_OK);
    EXPECT_EQ(reused.GetID(), id);
}

TEST_F(VertexBufferManagerTest, AStaleHandleWithAnotherStrideIsEmptiedAndLeavesTheBlockAlone)
{
    CVertexBuffer stale;
    ASSERT_EQ(m_Manager->CreateVertexBuffer(48, 24, kFVF, stale, 0), ZEL_OK);
    // The manager forgets its buffers, but the handle keeps its old ID and IDL. The next creation
    // hands out the same pair, so the numbers alone cannot tell stale from fresh; here the
    // strides, 24 and 12, can.
    m_Manager->Release();
    CVertexBuffer fresh;
    ASSERT_EQ(m_Manager->CreateVertexBuffer(48, 12, kFVF, fresh, 0), ZEL_OK);
    ASSERT_EQ(fresh.GetID(), stale.GetID());
    ASSERT_EQ(fresh.GetIDL(), stale.GetIDL());

    // The refused handle is emptied without touching the count of the block that now owns the
    // slot, which stays at 1.
    EXPECT_EQ(m_Manager->DeleteVertexBuffer(stale), ZEL_FAIL);
    EXPECT_TRUE(stale.Empty());
    EXPECT_TRUE(Reported("DeleteVertexBuffer. Invalid vertex buffer. ID = 0 IDL = 0"));
    EXPECT_EQ(m_Manager->Block(fresh).m_RefCount, 1);
}

TEST_F(VertexBufferManagerTest, CloneCopiesTheBytesIntoABlockOfItsOwn)
{
    m_Manager->AddInfoBuffer(0, kFVF, D3DPOOL_MANAGED, 1000);
    CVertexBuffer source, clone;
    ASSERT_EQ(m_Manager->CreateVertexBuffer(100, 20, kFVF, source, 1), ZEL_OK);
    Fill(source, 7);
    ASSERT_EQ(clone.Clone(source), ZEL_OK);
    EXPECT_EQ(clone.GetID(), source.GetID());
    EXPECT_NE(clone.GetIDL(), source.GetIDL());
    // Unlike a copied handle, a clone adds no reference to the source block; it shares only the
    // device buffer.
    EXPECT_EQ(m_Manager->Block(source).m_RefCount, 1);
    ExpectFilled(clone, 7);
    // Cloning a handle onto itself has to succeed and keep its bytes.
    ASSERT_EQ(clone.Clone(clone), ZEL_OK);
    ExpectFilled(clone, 7);
}

// The copy takes its length from the source handle, so a stale handle must be
// refused before anything is read through it.
TEST_F(VertexBufferManagerTest, CloneRefusesAStaleSourceHandle)
{
    // In both cases the stale handle says 48 bytes. Either the slot now holds a block of 24, so a
    // copy would run 24 bytes past it, or the slot has the right length but no live block.
    struct Case {
        const char* what;
        unsigned int freshLength;
        bool freeFresh;
    };
    const Case cases[] = {
        {"the block is now shorter than the handle says", 24, false},
        {"the block was freed", 48, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the report from the first case would satisfy the check in the second.
        ClearReports();
        CVertexBuffer stale;
        ASSERT_EQ(m_Manager->CreateVertexBuffer(48, 24, kFVF, stale, 0), ZEL_OK);
        m_Manager->Release();
        CVertexBuffer fresh, clone;
        ASSERT_EQ(m_Manager->CreateVertexBuffer(c.freshLength, 24, kFVF, fresh, 0), ZEL_OK);
        ASSERT_EQ(fresh.GetID(), stale.GetID());
        ASSERT_EQ(fresh.GetIDL(), stale.GetIDL());
        if (c.freeFresh) fresh.Release();

        EXPECT_EQ(m_Manager->CloneVertexBuffer(stale, clone), ZEL_FAIL);
        EXPECT_TRUE(clone.Empty());
        EXPECT_TRUE(Reported("CloneVertexBuffer. Invalid vertex buffer. ID = 0 IDL = 0"));
        // Dropping everything lets the next case start again at ID 0 and IDL 0, the numbers the
        // expected report names.
        m_Manager->Release();
    }
}

TEST_F(VertexBufferManagerTest, LocksStayInsideTheBlock)
{
    m_Manager->AddInfoBuffer(0, kFVF, D3DPOOL_MANAGED, 1000);
    CVertexBuffer first, second;
    ASSERT_EQ(m_Manager->CreateVertexBuffer(100, 20, kFVF, first, 1), ZEL_OK);
    ASSERT_EQ(m_Manager->CreateVertexBuffer(100, 20, kFVF, second, 1), ZEL_OK);
    Fill(second, 50);

    void* data = nullptr;
    // A size beyond the rest of the block stops at the block's end.
    ASSERT_EQ(first.Lock(60, 1000, &data, 0), ZEL_OK);
    // Exactly 40 bytes are left: the block is 100 long and the lock starts at 60. The second block
    // begins right after them, so its pattern shows whether anything spilled over.
    std::memset(data, 0xEE, 40);
    first.Unlock();
    ExpectFilled(second, 50);

    // An offset of 101 lies outside the 100-byte block and fails, whereas an oversized length is
    // merely cut down.
    EXPECT_EQ(first.Lock(101, 0, &data, 0), ZEL_FAIL);
    CVertexBuffer empty;
    EXPECT_EQ(empty.Lock(&data), ZEL_FAIL);
    EXPECT_TRUE(Reported("VertexBuffer. Lock buffer."));
}

TEST_F(VertexBufferManagerTest, TheStreamCacheSkipsRepeatedStreamSources)
{
    CVertexBuffer a, b;
    ASSERT_EQ(m_Manager->CreateVertexBuffer(96, 24, kFVF, a, 1), ZEL_OK);
    ASSERT_EQ(m_Manager->CreateVertexBuffer(96, 24, kFVF, b, 1), ZEL_OK);
    // Creating the buffers may have changed the counter, so all later counts are taken relative to
    // this value.
    const DWORD before = Statistics().StreamSources;

    EXPECT_EQ(m_Manager->SetVertexBuffer(0, a, 0), ZEL_OK);
    EXPECT_EQ(m_Manager->SetVertexBuffer(0, a, 0), ZEL_OK);
    EXPECT_EQ(Statistics().StreamSources - before, 1u);
    // Clear makes the manager forget what is bound, so the same call reaches the device again and
    // the count goes to 2.
    m_Manager->Clear();
    EXPECT_EQ(m_Manager->SetVertexBuffer(0, a, 0), ZEL_OK);
    EXPECT_EQ(Statistics().StreamSources - before, 2u);

    // A new offset, a new stream and a new buffer each miss the cache, taking the count from 2 to
    // 5.
    EXPECT_EQ(m_Manager->SetVertexBuffer(0, a, 24), ZEL_OK);
    EXPECT_EQ(m_Manager->SetVertexBuffer(1, a, 24), ZEL_OK);
    EXPECT_EQ(m_Manager->SetVertexBuffer(0, b, 24), ZEL_OK);
    // Reset and the repeated set after it add one together, giving 6; the two calls on stream 9
    // make 8.
    EXPECT_EQ(m_Manager->Reset(), ZEL_OK);
    EXPECT_EQ(m_Manager->SetVertexBuffer(0, b, 24), ZEL_OK);
    // Streams outside the cache always reach the device.
    EXPECT_EQ(m_Manager->SetVertexBuffer(9, b, 0), ZEL_OK);
    EXPECT_EQ(m_Manager->SetVertexBuffer(9, b, 0), ZEL_OK);
    EXPECT_EQ(Statistics().StreamSources - before, 8u);

    // A stream nothing is known about already matches an empty handle; one
    // that holds a block does not, and an empty handle cannot be set.
    CVertexBuffer empty;
    EXPECT_EQ(m_Manager->SetVertexBuffer(2, empty, 0), ZEL_OK);
    EXPECT_FALSE(Reported("SetVertexBuffer."));
    EXPECT_EQ(m_Manager->SetVertexBuffer(0, empty, 0), ZEL_FAIL);
    EXPECT_TRUE(Reported("SetVertexBuffer. Invalid ID vertex buffer. ID = -1"));
    EXPECT_EQ(Statistics().StreamSources - before, 8u);
}

TEST_F(VertexBufferManagerTest, ContentsSurviveReleaseAndSaveAndADeviceRebuild)
{
    // The heap holds exactly three quads, 3 * 80 = 240 bytes, so spare, gone and quad fill it in
    // that order.
    m_Manager->AddInfoBuffer(0, kFVF, D3DPOOL_MANAGED, 4 * sizeof(SScreenVertex) * 3);
    CVertexBuffer quad, spare, gone, other;
    const unsigned int quadBytes = 4 * sizeof(SScreenVertex);
    ASSERT_EQ(m_Manager->CreateVertexBuffer(quadBytes, sizeof(SScreenVertex), kFVF, spare, 1), ZEL_OK);
    ASSERT_EQ(m_Manager->CreateVertexBuffer(quadBytes, sizeof(SScreenVertex), kFVF, gone, 1), ZEL_OK);
    ASSERT_EQ(m_Manager->CreateVertexBuffer(quadBytes, sizeof(SScreenVertex), kFVF, quad, 1), ZEL_OK);
    // This block differs in stride, format and pool, so the save has to cover more than one device
    // buffer. D3DPOOL_DEFAULT contents do not outlive the device by themselves.
    ASSERT_EQ(m_Manager->CreateVertexBuffer(64, 16, 0, D3DFVF_XYZ, D3DPOOL_DEFAULT, other, 0), ZEL_OK);
    // Freeing the middle block leaves a hole between two live ones, which the save must skip.
    gone.Release();
    Fill(spare, 1);
    Fill(other, 99);
    const SScreenVertex vertices[4] = {
        {16, 16, 0.5f, 1, D3DCOLOR_XRGB(255, 0, 0)},
        {48, 16, 0.5f, 1, D3DCOLOR_XRGB(255, 0, 0)},
        {16, 48, 0.5f, 1, D3DCOLOR_XRGB(255, 0, 0)},
        {48, 48, 0.5f, 1, D3DCOLOR_XRGB(255, 0, 0)},
    };
    void* data = nullptr;
    ASSERT_EQ(quad.Lock(&data), ZEL_OK);
    std::memcpy(data, vertices, sizeof(vertices));
    quad.Unlock();

    ASSERT_EQ(m_Manager->ReleaseAndSave(), ZEL_OK);
    EXPECT_TRUE(std::filesystem::exists(m_Dir / "vbmanager.ds"));
    // Only live blocks are written: 2 * 80 + 64 = 224 bytes, with nothing for the freed quad.
    EXPECT_EQ(std::filesystem::file_size(m_Dir / "vbmanager.ds"), 2u * quadBytes + 64u);
    ASSERT_NE(RecreateDevice(), nullptr);
    // The order is fixed: save, rebuild the device, then ReInit with the new one. ReInit reads the
    // file back and removes it, and the old handles stay valid.
    ASSERT_EQ(m_Manager->ReInit(m_Device), ZEL_OK);
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "vbmanager.ds"));

    ExpectFilled(spare, 1);
    ExpectFilled(other, 99);
    // With culling off, both triangles of the strip are drawn whatever their winding.
    m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    BeginFrame(D3DCOLOR_XRGB(0, 0, 255));
    m_Device->SetFVF(kFVF);
    ASSERT_EQ(m_Manager->SetVertexBuffer(0, quad, 0), ZEL_OK);
    m_Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    EndFrame();
    // The quad spans 16 to 48 on both axes, so (32, 32) is red and (4, 4) shows the blue clear
    // colour. The mask drops the top byte, which is not under test.
    EXPECT_EQ(ReadPixel(32, 32) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(ReadPixel(4, 4) & 0xFFFFFF, 0x0000FFu);
}

// A buffer still locked by the game cannot be saved; the buffers after it
// must still read their own bytes back.
TEST_F(VertexBufferManagerTest, ABufferThatCouldNotBeSavedLeavesTheOthersTheirOwnBytes)
{
    CVertexBuffer locked, after;
    ASSERT_EQ(m_Manager->CreateVertexBuffer(96, 24, kFVF, locked, 0), ZEL_OK);
    ASSERT_EQ(m_Manager->CreateVertexBuffer(96, 24, kFVF, after, 0), ZEL_OK);
    Fill(locked, 1);
    Fill(after, 77);
    void* data = nullptr;
    ASSERT_EQ(locked.Lock(&data), ZEL_OK);

    // The failed lock is reported, but saving goes on with the next buffer. The file holds 96
    // bytes, those of the second buffer alone.
    EXPECT_EQ(m_Manager->ReleaseAndSave(), ZEL_FAIL);
    EXPECT_TRUE(Reported("Lock vertex buffer"));
    EXPECT_EQ(std::filesystem::file_size(m_Dir / "vbmanager.ds"), 96u);
    ASSERT_NE(RecreateDevice(), nullptr);
    // Reports from the save are dropped so that the check below sees only what ReInit says.
    ClearReports();
    EXPECT_EQ(m_Manager->ReInit(m_Device), ZEL_OK);
    EXPECT_FALSE(Reported("read data buffer."));
    ExpectFilled(after, 77);
    // The buffer that was not saved still gets a device buffer and can be locked; its contents are
    // not checked.
    ASSERT_EQ(locked.Lock(&data), ZEL_OK);
    locked.Unlock();
}

TEST_F(VertexBufferManagerTest, ReInitWhileTheBuffersAreStillHeldReleasesThemFirst)
{
    CVertexBuffer vb;
    ASSERT_EQ(m_Manager->CreateVertexBuffer(96, 24, kFVF, vb, 0), ZEL_OK);
    Fill(vb, 5);
    ASSERT_EQ(m_Manager->ReleaseAndSave(), ZEL_OK);
    const std::filesystem::path save = m_Dir / "vbmanager.ds";
    // ReInit removes the save file, so a copy is kept and moved back. The second ReInit then finds
    // a valid file while the manager still holds its buffers.
    std::filesystem::copy_file(save, m_Dir / "kept.ds");
    ASSERT_EQ(m_Manager->ReInit(m_Device), ZEL_OK);
    std::filesystem::rename(m_Dir / "kept.ds", save);

    IDirect3DVertexBuffer9* held = m_Manager->Heap(vb).m_VertexBuffer;
    // The extra reference keeps the old buffer alive, so a new one cannot appear at the same
    // address and spoil the comparison. The final Release returning 0 shows that the manager gave
    // up its own reference.
    held->AddRef();
    ASSERT_EQ(m_Manager->ReInit(m_Device), ZEL_OK);
    EXPECT_NE(m_Manager->Heap(vb).m_VertexBuffer, held);
    EXPECT_EQ(held->Release(), 0u);
    ExpectFilled(vb, 5);
}

TEST_F(VertexBufferManagerTest, ReInitRefusesANullDeviceAndAMissingSaveFile)
{
    EXPECT_EQ(m_Manager->ReInit(nullptr), ZEL_FAIL);
    EXPECT_TRUE(Reported("Null memory"));
    // Nothing was saved in this test, so a valid device gets past the first check and fails on the
    // file.
    EXPECT_EQ(m_Manager->ReInit(m_Device), ZEL_FAIL);
    EXPECT_TRUE(Reported("Open save file."));
}

TEST_F(VertexBufferManagerTest, AShortSaveFileIsReportedAndTheLaterBuffersStillGetTheirDeviceBuffers)
{
    CVertexBuffer a, b;
    ASSERT_EQ(m_Manager->CreateVertexBuffer(96, 24, kFVF, a, 0), ZEL_OK);
    ASSERT_EQ(m_Manager->CreateVertexBuffer(96, 24, kFVF, b, 0), ZEL_OK);
    ASSERT_EQ(m_Manager->ReleaseAndSave(), ZEL_OK);
    // The file held 2 * 96 = 192 bytes. At 100, one block can be read whole and only 4 bytes are
    // left for the other.
    std::filesystem::resize_file(m_Dir / "vbmanager.ds", 100);
    ASSERT_NE(RecreateDevice(), nullptr);
    EXPECT_EQ(m_Manager->ReInit(m_Device), ZEL_FAIL);
    EXPECT_TRUE(Reported("read data buffer."));
    void* data = nullptr;
    // The failed read does not stop ReInit from creating the device buffer, so the lock works
    // although the bytes were lost.
    EXPECT_EQ(b.Lock(&data), ZEL_OK);
    b.Unlock();
}

TEST_F(VertexBufferManagerTest, OperationsWithoutADeviceFail)
{
    // The constructor cannot return an error, so it reports the null device and each later
    // operation fails by itself.
    CVertexBufferManager manager(nullptr);
    EXPECT_TRUE(Reported("Null device!!! Vertex buffer manager."));
    CVertexBuffer vb;
    EXPECT_EQ(manager.CreateVertexBuffer(48, 24, kFVF, vb, 1), ZEL_FAIL);
    EXPECT_TRUE(vb.Empty());
    // With a device, an empty handle on an untouched stream counts as already set and succeeds;
    // without one the same request fails.
    EXPECT_EQ(manager.SetVertexBuffer(0, vb, 0), ZEL_FAIL);
    EXPECT_TRUE(Reported("CreateVertexBuffer. Null device!!!"));
}

} // namespace
