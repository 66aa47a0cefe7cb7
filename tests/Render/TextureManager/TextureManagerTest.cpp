// Texture manager on a real device: sharing by name, reference and load
// counts, lazy loading, the stage cache read from the device's statistics and
// textures carried across a device rebuild.
#include <cstring>
#include <stdexcept>

#include "Core/CoreTypes.h"
#include "Render/TextureManager/TextureManager.h"
#include "Support/DeviceFixture.h"
#include "TextureFiles.h"

using namespace zelcore;
using zeltest::MakeBmp;

namespace {

// Opens the manager's protected table and file search to the tests. It only reads the table, so
// the counts seen are the ones the manager itself keeps.
class CInspectedManager : public CTextureManager {
public:
    using CTextureManager::CTextureManager;
    using CTextureManager::FindFile;
    const STextureInfo& Entry(int id) const
    {
        // The check is against the capacity and not the live entries, so a slot that has been
        // freed can still be read. An ID outside the table throws, which fails the test instead of
        // reading stray memory.
        if (id < 0 || static_cast<std::size_t>(id) >= m_Textures.Capacity()) throw std::out_of_range("texture ID");
        return m_Textures[id];
    }
    std::vector<unsigned int> LiveIDs() const { return Unsigned(m_Textures.LiveIDs()); }
    std::vector<unsigned int> FreeIDs() const { return Unsigned(m_Textures.FreeIDs()); }

private:
    static std::vector<unsigned int> Unsigned(const std::vector<int>& ids) { return {ids.begin(), ids.end()}; }
};

const std::vector<uint32_t> kWood = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// Each test gets a manager on a real device, with one 2 by 2 file on its search path. Handles are
// locals of the test body, so they are destroyed before TearDown deletes the manager they refer
// to.
class TextureManagerTest : public zeltest::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        // A failed assertion in the base SetUp only returns from that function. Without this test
        // the manager would be built on a device that was never made; here it stays null, which
        // TearDown can delete.
        if (HasFatalFailure()) return;
        m_Manager = new CInspectedManager(m_Device);
        // ReleaseAndSave writes tmanager.ds here, and ReInit reads it back, so the tests can look
        // for the file in their own directory.
        m_Manager->SetSaveDirectory(m_Dir.Wide().c_str());
        m_Dir.Write("tex/wood.bmp", MakeBmp(2, 2, kWood));
        m_Manager->AddPath((m_Dir.Wide() + zelplat::Utf8ToWide("/tex")).c_str());
    }
    void TearDown() override
    {
        // The manager holds device textures, so it goes before the base class tears the device
        // down.
        delete m_Manager;
        DeviceFixture::TearDown();
    }

    // The pitch is in bytes and a texel is four, hence the division. A failed lock returns a value
    // no test expects, so it shows up as a mismatch. Locking loads a handle that is not loaded, so
    // reading a texel can change the load count.
    uint32_t Texel(CTexture& tex, unsigned int x, unsigned int y)
    {
        D3DLOCKED_RECT rect = {};
        if (FAILED(tex.LockRect(0, &rect, nullptr, D3DLOCK_READONLY))) return 0xDEADBEEF;
        const uint32_t texel = static_cast<const uint32_t*>(rect.pBits)[y * (rect.Pitch / 4) + x];
        tex.UnlockRect(0);
        return texel;
    }
    DWORD TextureCalls() { return Statistics().Textures; }

    zeltest::ScratchDirectory m_Dir;
    CInspectedManager* m_Manager = nullptr;
};

TEST_F(TextureManagerTest, RequestsForOneBareNameShareAnEntryThatStaysCachedUntilFreeNullMemory)
{
    // Made on the heap so that each destructor runs at a chosen point and the counts can be read
    // in between.
    CTexture* first = new CTexture;
    CTexture* second = new CTexture;
    ASSERT_EQ(m_Manager->CreateTextureFromFile(ZW("wood.bmp"), *first, true, false), ZEL_OK);
    ASSERT_EQ(m_Manager->CreateTextureFromFile(ZW("wood.bmp"), *second, true, false), ZEL_OK);
    const int id = first->GetID();
    EXPECT_EQ(second->GetID(), id);
    // Both requests asked for loading at once, so each adds one to the handle count and one to the
    // load count of the shared entry.
    EXPECT_EQ(m_Manager->Entry(id).m_RefCount, 2);
    EXPECT_EQ(m_Manager->Entry(id).m_RefLoad, 2);
    EXPECT_EQ(second->GetWidth(), 2u);
    unsigned short name[260];
    second->GetFullFileName(name);
    EXPECT_EQ(zelplat::ToWString(name), m_Manager->Entry(id).m_Path);

    delete first;
    // The second handle still holds a load reference, so the device texture stays.
    EXPECT_NE(m_Manager->Entry(id).m_Texture, nullptr);
    delete second;
    EXPECT_EQ(m_Manager->Entry(id).m_RefCount, 0);
    // The last load reference frees the device texture, but the entry with its name and path stays
    // in the table. A later request for the name finds it and gets the same ID.
    EXPECT_EQ(m_Manager->Entry(id).m_Texture, nullptr);
    EXPECT_EQ(m_Manager->LiveIDs().size(), 1u);

    CTexture again;
    ASSERT_EQ(m_Manager->CreateTextureFromFile(ZW("wood.bmp"), again, true, false), ZEL_OK);
    EXPECT_EQ(again.GetID(), id);
    again.Release();
    // Entries with no handles left are dropped only here, and their IDs go back to the free list.
    // The handle is released first because an entry still in use would not qualify.
    m_Manager->FreeNullMemory();
    EXPECT_TRUE(m_Manager->LiveIDs().empty());
    EXPECT_EQ(m_Manager->FreeIDs(), std::vector<unsigned int>{static_cast<unsigned int>(id)});
}

TEST_F(TextureManagerTest, UniqueRequestsAndNamesWithADirectoryNeverShare)
{
    CTexture a, b, c, d;
    ASSERT_EQ(m_Manager->CreateTextureFromFile(ZW("wood.bmp"), a, true, true), ZEL_OK);
    ASSERT_EQ(m_Manager->CreateTextureFromFile(ZW("wood.bmp"), b, true, true), ZEL_OK);
    EXPECT_NE(a.GetID(), b.GetID());
    // These two requests are not marked unique, yet each gets its own entry because the name
    // carries a directory. Only the bare file name is stored, as the next check on the name shows.
    ASSERT_EQ(m_Manager->CreateTextureFromFile(m_Dir.Wide().c_str(), ZW("tex\\wood.bmp"), c, true, false), ZEL_OK);
    ASSERT_EQ(m_Manager->CreateTextureFromFile(m_Dir.Wide().c_str(), ZW("tex\\wood.bmp"), d, true, false), ZEL_OK);
    EXPECT_NE(c.GetID(), d.GetID());
    EXPECT_EQ(m_Manager->Entry(c.GetID()).m_Name, zelplat::ToWString(ZW("wood.bmp")));
    EXPECT_EQ(m_Manager->LiveIDs().size(), 4u);
}

TEST_F(TextureManagerTest, FilesAreFoundInTheGivenDirectoryFirstThenTheSearchPath)
{
    m_Dir.Write("model/wood.bmp", MakeBmp(1, 1, {0x808080}));
    zelplat::WString found;
    const zelplat::WString modelDir = m_Dir.Wide() + zelplat::Utf8ToWide("/model");
    ASSERT_EQ(m_Manager->FindFile(found, ZW("wood.bmp"), modelDir.c_str()), 1);
    // The directory and the name are joined with a backslash whatever the directory itself uses,
    // so mixed separators in the result are expected.
    EXPECT_EQ(found, modelDir + zelplat::Utf8ToWide("\\wood.bmp"));
    // With no directory given, the same name resolves through the search path and gives the other
    // file.
    ASSERT_EQ(m_Manager->FindFile(found, ZW("wood.bmp")), 1);
    EXPECT_EQ(found, m_Dir.Wide() + zelplat::Utf8ToWide("/tex\\wood.bmp"));
    m_Manager->DeletePathes();
    EXPECT_EQ(m_Manager->FindFile(found, ZW("wood.bmp")), 0);

    CTexture tex;
    // A file that cannot be found leaves the handle empty, so no entry has to be cleaned up by the
    // caller.
    EXPECT_EQ(m_Manager->CreateTextureFromFile(ZW("wood.bmp"), tex, true, false), ZEL_FAIL);
    EXPECT_TRUE(tex.Empty());
    EXPECT_TRUE(Reported("CreateTextureFromFile. No find file wood.bmp"));
    m_Manager->AddPath(ZW(""));
    EXPECT_TRUE(Reported("AddPath. Invalid path."));
}

TEST_F(TextureManagerTest, AnUnloadedHandleGetsItsDeviceTextureOnFirstUse)
{
    // Each row is one way of using a texture that must load it first. The lambdas capture nothing,
    // so they fit a plain function pointer, and each returns 0 for success.
    struct Case {
        const char* what;
        ZELRESULT (*use)(CTextureManager&, CTexture&);
    };
    const Case cases[] = {
        {"BindTexture", [](CTextureManager& m, CTexture& t) { return m.BindTexture(0, t); }},
        {"Load", [](CTextureManager& m, CTexture& t) { return static_cast<ZELRESULT>(m.Load(t)) == 1 ? 0 : -1; }},
        {"GetLevelDesc", [](CTextureManager& m, CTexture& t) {
             D3DSURFACE_DESC desc;
             return m.GetLevelDesc(t, 1, &desc);
         }},
        {"LockRect", [](CTextureManager& m, CTexture& t) {
             D3DLOCKED_RECT rect;
             const ZELRESULT result = m.LockRect(t, 0, &rect, nullptr, 0);
             m.UnlockRect(t, 0);
             return result;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTexture tex;
        // Asking for a unique entry gives every round its own counts, so the load count of 1 below
        // comes from this round's call alone.
        ASSERT_EQ(m_Manager->CreateTextureFromFile(ZW("wood.bmp"), tex, false, true), ZEL_OK);
        const STextureInfo& entry = m_Manager->Entry(tex.GetID());
        EXPECT_EQ(entry.m_Texture, nullptr);
        D3DSURFACE_DESC desc = {};
        // Asking the handle itself for the description succeeds but gives zeros and loads nothing,
        // while the manager's GetLevelDesc in the table above does load.
        ASSERT_EQ(tex.GetLevelDesc(0, &desc), ZEL_OK);
        EXPECT_EQ(desc.Width, 0u);
        EXPECT_EQ(entry.m_Texture, nullptr);

        EXPECT_EQ(c.use(*m_Manager, tex), 0);
        EXPECT_NE(entry.m_Texture, nullptr);
        EXPECT_TRUE(tex.IsLoaded());
        EXPECT_EQ(entry.m_RefLoad, 1);
        // The use added a single load reference, so one UnLoad brings the count to zero and frees
        // the device texture while the handle stays valid.
        EXPECT_EQ(tex.UnLoad(), 1);
        EXPECT_EQ(entry.m_Texture, nullptr);
    }
}

TEST_F(TextureManagerTest, BindingTheSameTextureAgainSkipsTheDevice)
{
    CTexture wood, blank, empty;
    ASSERT_EQ(m_Manager->CreateTextureFromFile(ZW("wood.bmp"), wood, true, false), ZEL_OK);
    ASSERT_EQ(m_Manager->CreateTexture(blank, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true), ZEL_OK);
    // Creating textures may count as well, so the checks use the difference from this point.
    const DWORD before = TextureCalls();
    EXPECT_EQ(m_Manager->BindTexture(3, wood), ZEL_OK);
    EXPECT_EQ(m_Manager->BindTexture(3, wood), ZEL_OK);
    EXPECT_EQ(TextureCalls() - before, 1u);
    // This forgets what is bound at each stage, so the same texture goes to the device once more
    // and the count becomes 2.
    m_Manager->ClearTextureStage();
    EXPECT_EQ(m_Manager->BindTexture(3, wood), ZEL_OK);
    EXPECT_EQ(TextureCalls() - before, 2u);
    EXPECT_EQ(m_Manager->BindTexture(3, blank), ZEL_OK);
    // The cache is kept per stage: the texture just bound to stage 3 is still new to stage 4,
    // which brings the count from 3 to 4.
    EXPECT_EQ(m_Manager->BindTexture(4, blank), ZEL_OK);
    EXPECT_EQ(TextureCalls() - before, 4u);
    m_Manager->Reset();

    // An empty handle clears the stage even when nothing is known about it.
    EXPECT_EQ(m_Manager->BindTexture(3, empty), ZEL_OK);
    EXPECT_EQ(TextureCalls() - before, 5u);
    // Starting from a pointer that is not null proves that the device wrote the null, and that the
    // stage was not just left unread.
    IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
    m_Device->GetTexture(3, &bound);
    EXPECT_EQ(bound, nullptr);
    // The cleared stage is now known to be empty, so a second empty handle costs no call.
    EXPECT_EQ(m_Manager->BindTexture(3, empty), ZEL_OK);
    EXPECT_EQ(TextureCalls() - before, 5u);
}

TEST_F(TextureManagerTest, ATextureReleasedWhileBoundIsBoundAgainOnceReloaded)
{
    CTexture loaded, lazy;
    ASSERT_EQ(m_Manager->CreateTextureFromFile(ZW("wood.bmp"), loaded, true, false), ZEL_OK);
    // Both handles share one entry, but this one takes no load reference. Releasing the other
    // frees the device texture while the entry and its ID live on.
    ASSERT_EQ(m_Manager->CreateTextureFromFile(ZW("wood.bmp"), lazy, false, false), ZEL_OK);
    ASSERT_EQ(m_Manager->BindTexture(0, loaded), ZEL_OK);
    const DWORD before = TextureCalls();
    loaded.Release();
    EXPECT_EQ(m_Manager->Entry(lazy.GetID()).m_Texture, nullptr);
    // The bind reloads the file under the same ID. One device call proves that the stage was not
    // still taken as holding this texture; otherwise the new texture would never reach the device.
    ASSERT_EQ(m_Manager->BindTexture(0, lazy), ZEL_OK);
    EXPECT_EQ(TextureCalls() - before, 1u);
}

TEST_F(TextureManagerTest, CopiesAndAssignmentCountReferencesAndLoadReferences)
{
    CTexture source;
    ASSERT_EQ(m_Manager->CreateTextureFromFile(ZW("wood.bmp"), source, true, false), ZEL_OK);
    // The frame count belongs to the handle and not to the entry, so the copies below have to
    // carry it along.
    source.SetCountCadr(4);
    const int id = source.GetID();
    {
        CTexture copy(source);
        CTexture assigned;
        assigned = copy;
        // Assigning a handle to itself must leave the counts as they were. With source, copy and
        // assigned alive, both counts stay at 3.
        assigned = assigned;
        EXPECT_EQ(assigned.GetCountCadr(), 4);
        EXPECT_EQ(m_Manager->Entry(id).m_RefCount, 3);
        EXPECT_EQ(m_Manager->Entry(id).m_RefLoad, 3);
        // Assigning an empty handle gives up the old reference, which takes the handle count from
        // 3 to 2. The copy leaves with the scope and takes it to 1.
        assigned = CTexture();
        EXPECT_TRUE(assigned.Empty());
        EXPECT_EQ(m_Manager->Entry(id).m_RefCount, 2);
    }
    EXPECT_EQ(m_Manager->Entry(id).m_RefCount, 1);
    EXPECT_EQ(m_Manager->Entry(id).m_RefLoad, 1);
    // With the argument 1 the entry is removed at once, instead of staying cached until
    // FreeNullMemory.
    source.Release(1);
    EXPECT_TRUE(m_Manager->LiveIDs().empty());
}

TEST_F(TextureManagerTest, CloneCopiesLevelZeroIntoAOneLevelUniqueTexture)
{
    CTexture source, clone;
    // The source has three levels, 4, 2 and 1 texels wide, and is not unique, so the single level
    // and the unique mark of the clone cannot have come from it.
    ASSERT_EQ(m_Manager->CreateTexture(source, 4, 4, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false), ZEL_OK);
    D3DLOCKED_RECT rect = {};
    ASSERT_EQ(source.LockRect(0, &rect, nullptr, 0), ZEL_OK);
    // Every texel holds its own index, so a wrong pitch or offset in the copy shows. The one at
    // (3, 2) is 2 * 4 + 3 = 11, or 0x0B.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            static_cast<uint32_t*>(rect.pBits)[y * (rect.Pitch / 4) + x] = 0xFF000000u | (y * 4 + x);
    source.UnlockRect(0);

    ASSERT_EQ(clone.Clone(source), ZEL_OK);
    EXPECT_NE(clone.GetID(), source.GetID());
    const STextureInfo& entry = m_Manager->Entry(clone.GetID());
    EXPECT_TRUE(entry.m_Unique);
    EXPECT_EQ(entry.m_Texture->GetLevelCount(), 1u);
    EXPECT_EQ(Texel(clone, 3, 2), 0xFF00000Bu);
    EXPECT_EQ(Texel(clone, 0, 0), 0xFF000000u);
}

TEST_F(TextureManagerTest, TexturesSurviveReleaseAndSaveAndADeviceRebuild)
{
    // One texture of each kind: created with no file behind it, loaded from a file, and known by
    // name but not loaded. Each must come back in the state it had.
    CTexture blank, wood, lazy;
    ASSERT_EQ(m_Manager->CreateTexture(blank, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true), ZEL_OK);
    ASSERT_EQ(m_Manager->CreateTextureFromFile(ZW("wood.bmp"), wood, true, false), ZEL_OK);
    ASSERT_EQ(m_Manager->CreateTextureFromFile(ZW("wood.bmp"), lazy, false, true), ZEL_OK);
    D3DLOCKED_RECT rect = {};
    ASSERT_EQ(blank.LockRect(0, &rect, nullptr, 0), ZEL_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            static_cast<uint32_t*>(rect.pBits)[y * (rect.Pitch / 4) + x] = x < 2 ? 0xFF00FF00u : 0xFFFF0000u;
    blank.UnlockRect(0);

    ASSERT_EQ(m_Manager->ReleaseAndSave(), ZEL_OK);
    // Only the created texture's pixels are saved, 4 rows of 4 texels at 4 bytes each, 64 bytes in
    // all. The ones from files add nothing, because they can be read again.
    EXPECT_EQ(std::filesystem::file_size(m_Dir.Path() / "tmanager.ds"), 4u * 16u);
    EXPECT_EQ(m_Manager->Entry(blank.GetID()).m_Texture, nullptr);
    EXPECT_EQ(m_Manager->Entry(wood.GetID()).m_Texture, nullptr);
    // The device textures have to be gone before this call, since they belong to the old device.
    // The handles and their IDs stay valid throughout.
    ASSERT_NE(RecreateDevice(), nullptr);
    ASSERT_EQ(m_Manager->ReInit(m_Device), ZEL_OK);
    // A successful ReInit uses the save file up, so each rebuild needs a ReleaseAndSave before it.
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path() / "tmanager.ds"));
    // A texture that was not loaded before the rebuild is not loaded by it either.
    EXPECT_EQ(m_Manager->Entry(lazy.GetID()).m_Texture, nullptr);
    EXPECT_EQ(Texel(wood, 1, 0) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(Texel(blank, 0, 3), 0xFF00FF00u);
    EXPECT_EQ(Texel(blank, 3, 0), 0xFFFF0000u);

    struct SQuadVertex {
        float x, y, z, rhw, u, v;
    };
    // The corners are already in screen pixels, 64 by 64, so each of the 4 texels across covers 16
    // pixels. Pixel 8 falls in column 0, which is green, and pixel 56 in column 3, which is red.
    const SQuadVertex quad[4] = {
        {0, 0, 0.5f, 1, 0, 0}, {64, 0, 0.5f, 1, 1, 0}, {0, 64, 0.5f, 1, 0, 1}, {64, 64, 0.5f, 1, 1, 1}};
    // With culling off, the winding of the strip cannot hide the quad.
    m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
    ASSERT_EQ(m_Manager->BindTexture(0, blank), ZEL_OK);
    m_Device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SQuadVertex));
    EndFrame();
    EXPECT_EQ(ReadPixel(8, 32) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(ReadPixel(56, 32) & 0xFFFFFF, 0xFF0000u);
}

// A created texture has no file to be read from again, shared kind or not.
TEST_F(TextureManagerTest, ACreatedTextureThatIsNotUniqueKeepsItsPixelsAcrossARebuild)
{
    CTexture shared, unique;
    ASSERT_EQ(m_Manager->CreateTexture(shared, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false), ZEL_OK);
    ASSERT_EQ(m_Manager->CreateTexture(unique, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true), ZEL_OK);
    for (CTexture* tex : {&shared, &unique}) {
        D3DLOCKED_RECT rect = {};
        ASSERT_EQ(tex->LockRect(0, &rect, nullptr, 0), ZEL_OK);
        // The tag 0x10 or 0x20 tells the two textures apart and the low bits hold the position, so
        // pixels restored to the wrong texture would show. Shared at (1, 1) is 0x13, and unique at
        // (1, 0) is 0x21.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                static_cast<uint32_t*>(rect.pBits)[y * (rect.Pitch / 4) + x] =
                    0xFF000000u | (tex == &shared ? 0x10 : 0x20) | (y * 2 + x);
        tex->UnlockRect(0);
    }

    ASSERT_EQ(m_Manager->ReleaseAndSave(), ZEL_OK);
    ASSERT_NE(RecreateDevice(), nullptr);
    // Cleared here so that the check for a failed file load looks at ReInit alone.
    ClearReports();
    EXPECT_EQ(m_Manager->ReInit(m_Device), ZEL_OK);
    EXPECT_FALSE(Reported("CreateTextureFromFile. Failed create texture."));
    EXPECT_EQ(Texel(shared, 1, 1), 0xFF000013u);
    EXPECT_EQ(Texel(shared, 0, 0), 0xFF000010u);
    EXPECT_EQ(Texel(unique, 1, 0), 0xFF000021u);
}

TEST_F(TextureManagerTest, ReInitWhileTheTexturesAreStillHeldReleasesThemFirst)
{
    CTexture blank, wood;
    ASSERT_EQ(m_Manager->CreateTexture(blank, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true), ZEL_OK);
    ASSERT_EQ(m_Manager->CreateTextureFromFile(ZW("wood.bmp"), wood, true, false), ZEL_OK);
    D3DLOCKED_RECT rect = {};
    ASSERT_EQ(blank.LockRect(0, &rect, nullptr, 0), ZEL_OK);
    static_cast<uint32_t*>(rect.pBits)[1] = 0xFF123456u;
    blank.UnlockRect(0);
    ASSERT_EQ(m_Manager->ReleaseAndSave(), ZEL_OK);
    const std::filesystem::path save = m_Dir.Path() / "tmanager.ds";
    // ReInit deletes the save file when it succeeds, so a copy is kept and put back. The second
    // ReInit then finds a file to read although no ReleaseAndSave ran before it, and the entries
    // still hold their textures.
    std::filesystem::copy_file(save, m_Dir.Path() / "kept.ds");
    ASSERT_EQ(m_Manager->ReInit(m_Device), ZEL_OK);
    std::filesystem::rename(m_Dir.Path() / "kept.ds", save);

    IDirect3DTexture9* held[] = {m_Manager->Entry(blank.GetID()).m_Texture, m_Manager->Entry(wood.GetID()).m_Texture};
    // The extra reference keeps each old texture alive past the second ReInit. If the manager has
    // let go of its own, this one is the last and Release returns 0; a leak would leave 1 or more.
    for (IDirect3DTexture9* texture : held) texture->AddRef();
    ASSERT_EQ(m_Manager->ReInit(m_Device), ZEL_OK);
    for (IDirect3DTexture9* texture : held) EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(Texel(blank, 1, 0), 0xFF123456u);
    EXPECT_EQ(Texel(wood, 1, 0) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(TextureManagerTest, ReInitRefusesANullDeviceAndAMissingSaveFile)
{
    EXPECT_EQ(m_Manager->ReInit(nullptr), ZEL_FAIL);
    EXPECT_TRUE(Reported("Null memory"));
    // No ReleaseAndSave has run in this test, so a good device still fails for want of the file.
    EXPECT_EQ(m_Manager->ReInit(m_Device), ZEL_FAIL);
    EXPECT_TRUE(Reported("open save file."));
}

TEST_F(TextureManagerTest, ACorruptFileIsReportedAndLeavesNoEntry)
{
    std::vector<unsigned char> bad = MakeBmp(4, 4, std::vector<uint32_t>(16, 0));
    // Forty bytes end inside the 54 bytes of headers, so the file is found by name but cannot be
    // decoded.
    bad.resize(40);
    m_Dir.Write("tex/bad.bmp", bad);
    CTexture tex;
    EXPECT_EQ(m_Manager->CreateTextureFromFile(ZW("bad.bmp"), tex, true, false), ZEL_FAIL);
    EXPECT_TRUE(tex.Empty());
    EXPECT_TRUE(Reported("CreateTextureFromFile. Failed create texture. File "));
    // When loading at once fails, the entry made for the request is taken out again, so a later
    // request starts afresh.
    EXPECT_TRUE(m_Manager->LiveIDs().empty());

    // Without loading, the file only has to be found, so the damage goes unnoticed and the entry
    // is made.
    ASSERT_EQ(m_Manager->CreateTextureFromFile(ZW("bad.bmp"), tex, false, false), ZEL_OK);
    CTexture shared;
    // This request joins the existing entry and then fails to load. It must undo just its own
    // share: the first handle keeps its reference, and the load count stays 0.
    EXPECT_EQ(m_Manager->CreateTextureFromFile(ZW("bad.bmp"), shared, true, false), ZEL_FAIL);
    EXPECT_TRUE(shared.Empty());
    EXPECT_EQ(m_Manager->Entry(tex.GetID()).m_RefCount, 1);
    EXPECT_EQ(m_Manager->Entry(tex.GetID()).m_RefLoad, 0);
}

TEST_F(TextureManagerTest, InvalidHandlesAreReportedAndEmptied)
{
    CTexture tex;
    ASSERT_EQ(m_Manager->CreateTextureFromFile(ZW("wood.bmp"), tex, true, false), ZEL_OK);
    CTexture stale(tex);
    // Releasing the manager with handles still out reports the texture by name and clears the
    // table, which leaves both handles with an ID that no longer stands for anything.
    m_Manager->Release();
    EXPECT_TRUE(Reported("Release. No all free memory. NameTexture = "));
    // The stale ID is refused and reported, not used, and the handle is emptied all the same, so
    // its destructor has nothing left to give back. The ID is 0 because this was the first entry
    // made.
    EXPECT_EQ(stale.Release(), ZEL_FAIL);
    EXPECT_TRUE(stale.Empty());
    EXPECT_TRUE(Reported("DeleteTexture. Invalid ID texture. ID = 0"));
    tex.Release();
}

} // namespace
