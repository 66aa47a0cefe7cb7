// The mesh registry: shared, unique and copied records, the cache of unused
// shared records, ID reuse, references through handle copies, clones,
// deletion, search paths and the model file queries.
#include <filesystem>

#include <gtest/gtest.h>

#include "MeshBodyBuilder.h"
#include "MeshFixture.h"
#include "Platform/File/FileSystem.h"

using namespace zelcore;
using namespace modeltest;
using namespace meshtest;

namespace {

// Checks the manager's record table through the handles that refer to it. SetUp writes one file
// holding two models of six vertices, and Load fills a handle from it in mode 0 (shared), 1
// (unique) or 2 (copy). The tests then release, assign, clone or delete handles and watch the
// record's ID, reference count and kind, along with the texts the manager reports. The base SetUp
// has to run before the file is written, and ClearReports has to come before a step whose report
// is checked, so that an earlier one cannot satisfy it.
class MeshManagerTest : public MeshFixture {
  protected:
    void SetUp() override
    {
        MeshFixture::SetUp();
        SetUpFile();
    }

    // Kept apart from SetUp so that a test which removes the file can write it again under the
    // same name.
    void SetUpFile()
    {
        SStaticDesc a, b;
        a.name = "a";
        b.name = "b";
        for (SStaticDesc* s : {&a, &b}) {
            // Six vertices of six floats, position and normal, match the two triangles of the
            // single material below: 2 * 3 = 6 vertices, 36 floats.
            s->vertices.assign(6 * 6, 0.5f);
            s->materials.resize(1);
            s->materials[0].triangles = 2;
        }
        // The result names the directory as well, so loads through m_File need no search path; the
        // bare name "two.zelm" does.
        m_File = Write("two.zelm", BuildStatic(0x0C3A, {a, b}).bytes);
    }

    // The default model is the second in the file, so a load that ignored the name and took the
    // first would show up in the name and number checks.
    ZELRESULT Load(CMesh& mesh, int mode, const unsigned short* model = ZW("b"))
    {
        return m_Meshes->LoadMesh(m_File.c_str(), mesh, model, mode, true, false, false);
    }

    // GetMeshPoint returns null for an ID without a record, so call this only with a handle that
    // still holds one.
    int RefCount(const CBaseMesh& mesh) { return m_Meshes->GetMeshPoint(mesh.GetID())->m_RefCount; }

    zelplat::WString m_File;
};

TEST_F(MeshManagerTest, SharedLoadsGiveOneRecordCountedTwice)
{
    CMesh first, second;
    ASSERT_EQ(0, Load(first, 0));
    ASSERT_EQ(0, Load(second, 0));
    EXPECT_EQ(first.GetID(), second.GetID());
    EXPECT_EQ(2, RefCount(first));
    EXPECT_EQ("b", zelplat::WideToUtf8(second.GetNameModel()));
    // Model numbers count from 0 in file order: "a" is 0 and "b" is 1.
    EXPECT_EQ(1, second.GetNumberModel());
    EXPECT_EQ(m_File, zelplat::WString(second.GetNameMesh()));
    EXPECT_EQ(0, first.Release());
    EXPECT_TRUE(first.Empty());
    // The count went from 2 to 1, so the record must still be whole for the remaining handle.
    EXPECT_EQ(1, second.GetSubMeshCount());
    EXPECT_EQ(1, RefCount(second));
}

// The last release of a shared record leaves it in its slot with its ID; FreeNullMemory is what
// destroys it. Removing the file in between tells the two states apart, because only a cached
// record can still serve a load.
TEST_F(MeshManagerTest, UnusedSharedRecordStaysCachedUntilFreed)
{
    CMesh mesh;
    ASSERT_EQ(0, Load(mesh, 0));
    const int id = mesh.GetID();
    mesh.Release();
    // The file is gone, yet the cached record serves the load.
    std::filesystem::remove(m_Dir / "two.zelm");
    // The loader can go on holding a file it has read. Releasing it leaves the cached record as
    // the only possible source of the next load.
    m_Meshes->GetLoader()->Release();
    ASSERT_EQ(0, Load(mesh, 0));
    EXPECT_EQ(id, mesh.GetID());
    mesh.Release();
    // The handle has to be released first, since the call frees records that nobody uses.
    EXPECT_EQ(0, m_Meshes->FreeNullMemory());
    ClearReports();
    EXPECT_EQ(E_FAIL, Load(mesh, 0));
    EXPECT_TRUE(Reported("LoadMesh. No find file."));
    // After the free the file is read again, and the freed ID comes back.
    SetUpFile();
    ASSERT_EQ(0, Load(mesh, 0));
    EXPECT_EQ(id, mesh.GetID());
}

// Freed IDs behave like a stack. If a, b and c hold 0, 1 and 2, releasing a and then b makes the
// next loads take 1 and then 0. Unique mode matters here: shared loads would all give one record,
// and it would keep its slot after the release.
TEST_F(MeshManagerTest, FreedIDsAreReusedLastFreedFirst)
{
    CMesh a, b, c;
    ASSERT_EQ(0, Load(a, 1));
    ASSERT_EQ(0, Load(b, 1));
    ASSERT_EQ(0, Load(c, 1));
    const int idA = a.GetID(), idB = b.GetID();
    a.Release();
    b.Release();
    CMesh d, e;
    ASSERT_EQ(0, Load(d, 1));
    ASSERT_EQ(0, Load(e, 1));
    EXPECT_EQ(idB, d.GetID());
    EXPECT_EQ(idA, e.GetID());
}

TEST_F(MeshManagerTest, UniqueLoadsAreNeverShared)
{
    // The shared load comes last on purpose: it must not pick up either unique record of the same
    // model that is already registered.
    CMesh u1, u2, shared;
    ASSERT_EQ(0, Load(u1, 1));
    ASSERT_EQ(0, Load(u2, 1));
    ASSERT_EQ(0, Load(shared, 0));
    EXPECT_NE(u1.GetID(), u2.GetID());
    EXPECT_NE(u1.GetID(), shared.GetID());
    EXPECT_NE(u2.GetID(), shared.GetID());
    // A unique record is destroyed with its last handle.
    const int id = u1.GetID();
    // The ID is saved beforehand because a released handle no longer knows it.
    u1.Release();
    ClearReports();
    EXPECT_EQ(nullptr, m_Meshes->GetMeshPoint(id));
    EXPECT_TRUE(Reported("GetMeshPoint. Invalid ID Mesh. ID = " + std::to_string(id)));
}

// Mode 2 looks for a registered record of the same model and makes a new record on its vertex
// buffers. The record has its own ID and the kind MeshCopy, while the buffers keep the identity of
// the original's.
TEST_F(MeshManagerTest, CopyLoadSharesTheVertexBuffersOfTheRecordFound)
{
    CMesh original, copy, fresh;
    ASSERT_EQ(0, Load(original, 0));
    ASSERT_EQ(0, Load(copy, 2));
    EXPECT_NE(original.GetID(), copy.GetID());
    const CVertexBuffer& a = m_Meshes->RecordOf<SMeshInfo>(original)->m_SubMeshes[0].m_VertexBuffers[0];
    const CVertexBuffer& b = m_Meshes->RecordOf<SMeshInfo>(copy)->m_SubMeshes[0].m_VertexBuffers[0];
    EXPECT_EQ(a.GetID(), b.GetID());
    EXPECT_EQ(a.GetIDL(), b.GetIDL());
    EXPECT_EQ(MeshCopy, m_Meshes->GetMeshPoint(copy.GetID())->m_Kind);
    // Not registered yet: the copy mode simply loads a record of that kind.
    ASSERT_EQ(0, Load(fresh, 2, ZW("a")));
    EXPECT_EQ(MeshCopy, m_Meshes->GetMeshPoint(fresh.GetID())->m_Kind);
}

// The count follows the handles: 1 after the load, 2 with copy, 3 with assigned, still 3 after the
// self-assignment, 2 once assigned is emptied, and 1 when the scope ends and copy is destroyed.
TEST_F(MeshManagerTest, HandleCopiesCountReferencesAndEmptyAssignmentReleases)
{
    CMesh mesh;
    ASSERT_EQ(0, Load(mesh, 0));
    {
        CMesh copy(mesh);
        EXPECT_EQ(mesh.GetID(), copy.GetID());
        EXPECT_EQ(2, RefCount(mesh));
        CMesh assigned;
        assigned = copy;
        EXPECT_EQ(3, RefCount(mesh));
        // Releasing the target before looking at the source would lose the record here, so
        // assignment has to cope with both being one handle.
        assigned = assigned;
        EXPECT_EQ(3, RefCount(mesh));
        assigned = CMesh();
        EXPECT_TRUE(assigned.Empty());
        EXPECT_EQ(2, RefCount(mesh));
    }
    EXPECT_EQ(1, RefCount(mesh));
}

// A handle naming whatever ID a test gives it, as a stale handle would.
class StaleHandle : public CMesh {
  public:
    // Sets the members directly and takes no reference, so no record counts this handle.
    StaleHandle(int id, CMeshManager* manager)
    {
        m_ID = id;
        m_Manager = manager;
    }
    // Runs before the CMesh destructor, which would otherwise release a reference this handle
    // never took.
    ~StaleHandle() override
    {
        m_ID = -1;
        m_Manager = nullptr;
    }
};

// Deleting an empty handle succeeds silently, while an ID without a record gives E_FAIL and a
// report.
TEST_F(MeshManagerTest, DeleteOfEmptyAndStaleHandles)
{
    CMesh empty;
    ClearReports();
    EXPECT_EQ(0, m_Meshes->DeleteMesh(&empty, 0));
    EXPECT_FALSE(Reported("DeleteMesh"));
    StaleHandle far(12345, m_Meshes.get());
    EXPECT_EQ(E_FAIL, m_Meshes->DeleteMesh(&far, 0));
    EXPECT_TRUE(Reported("DeleteMesh. Invalid ID Mesh. ID = 12345"));
    // A failed delete leaves the handle as it was instead of emptying it.
    EXPECT_EQ(12345, far.GetID());
    // A freed slot is as stale as one never taken.
    CMesh mesh;
    ASSERT_EQ(0, Load(mesh, 1));
    // Takes the ID while the record is alive. The record is unique, so the release below really
    // frees the slot; a shared one would stay cached and the ID would remain valid.
    StaleHandle freed(mesh.GetID(), m_Meshes.get());
    mesh.Release();
    ClearReports();
    EXPECT_EQ(E_FAIL, m_Meshes->DeleteMesh(&freed, 0));
    EXPECT_TRUE(Reported("DeleteMesh. Invalid ID Mesh."));
}

TEST_F(MeshManagerTest, ForcedDeleteDestroysAnUnusedSharedRecordAtOnce)
{
    CMesh mesh;
    ASSERT_EQ(0, Load(mesh, 0));
    const int id = mesh.GetID();
    // The argument 1 forces destruction where a plain Release would leave the shared record
    // cached. The new mesh proves it: it can take the same ID only if the slot is free.
    EXPECT_EQ(0, mesh.Release(1));
    CMesh next;
    ASSERT_EQ(0, m_Meshes->CreateMesh(next, 0));
    EXPECT_EQ(id, next.GetID());
}

// Both arguments are the same object, so releasing the target also wipes the source, and the
// lookup then sees ID -1. Callers must pass two distinct handles; operator= is the one that
// accepts itself.
TEST_F(MeshManagerTest, AddRefOfAHandleOntoItselfReleasesItFirst)
{
    CMesh mesh;
    ASSERT_EQ(0, Load(mesh, 0));
    ClearReports();
    EXPECT_EQ(E_FAIL, m_Meshes->AddRefMesh(mesh, mesh));
    EXPECT_TRUE(Reported("AddRefMesh. Invalid ID Mesh. ID = -1"));
    EXPECT_TRUE(mesh.Empty());
}

// The flag 0 gives a MeshCopy record on the source's buffers, and 1 gives a MeshUnique record with
// buffers of its own that hold equal contents.
TEST_F(MeshManagerTest, ClonesShareOrCopyTheVertexBuffers)
{
    CMesh mesh, shared, owned;
    ASSERT_EQ(0, Load(mesh, 0));
    ASSERT_EQ(0, shared.Clone(mesh, 0, 0));
    ASSERT_EQ(0, owned.Clone(mesh, 1, 0));
    CVertexBuffer& source = m_Meshes->RecordOf<SMeshInfo>(mesh)->m_SubMeshes[0].m_VertexBuffers[0];
    CVertexBuffer& a = m_Meshes->RecordOf<SMeshInfo>(shared)->m_SubMeshes[0].m_VertexBuffers[0];
    CVertexBuffer& b = m_Meshes->RecordOf<SMeshInfo>(owned)->m_SubMeshes[0].m_VertexBuffers[0];
    // A buffer is identified by both IDs together: sharing needs both to match, and a buffer of
    // its own needs only one to differ.
    EXPECT_TRUE(a.GetID() == source.GetID() && a.GetIDL() == source.GetIDL());
    EXPECT_FALSE(b.GetID() == source.GetID() && b.GetIDL() == source.GetIDL());
    EXPECT_EQ(Floats(source), Floats(b));
    EXPECT_EQ(MeshCopy, m_Meshes->GetMeshPoint(shared.GetID())->m_Kind);
    EXPECT_EQ(MeshUnique, m_Meshes->GetMeshPoint(owned.GetID())->m_Kind);
    EXPECT_EQ(1, RefCount(owned));
    EXPECT_EQ(mesh.GetVertexCount(), owned.GetVertexCount());
    EXPECT_EQ("b", zelplat::WideToUtf8(owned.GetNameModel()));
}

TEST_F(MeshManagerTest, SearchPathsFindFilesByName)
{
    ClearReports();
    m_Meshes->AddPath(ZW(""));
    EXPECT_TRUE(Reported("AddPath. Invalid path."));
    CMesh mesh;
    ClearReports();
    EXPECT_EQ(E_FAIL, m_Meshes->LoadMesh(ZW("two.zelm"), mesh, 0, 0, true, false, false));
    EXPECT_TRUE(Reported("LoadMesh. No find file. two.zelm"));
    const zelplat::WString dir = zelplat::Utf8ToWide(m_Dir.string());
    m_Meshes->AddPath(dir.c_str());
    // Adding a directory twice must not change the answer: FindFile still returns 1.
    m_Meshes->AddPath(dir.c_str());
    unsigned short found[260] = {};
    ASSERT_EQ(1, m_Meshes->FindFile(found, ZW("two.zelm")));
    EXPECT_EQ(dir + ZW("\\two.zelm"), zelplat::WString(found));
    // This load also makes the reader hold the file, which the query after DeletePathes depends
    // on.
    ASSERT_EQ(0, m_Meshes->LoadMesh(ZW("two.zelm"), mesh, 0, 0, true, false, false));
    EXPECT_EQ(2u, m_Meshes->GetCountModel(ZW("two.zelm")));
    m_Meshes->DeletePathes();
    // The reader still holds the file, so the name alone is enough.
    EXPECT_EQ(2u, m_Meshes->GetCountModel(ZW("two.zelm")));
    ClearReports();
    EXPECT_EQ(0u, m_Meshes->GetCountModel(ZW("other.zelm")));
    EXPECT_TRUE(Reported("GetCountModel. No find file. other.zelm"));
}

TEST_F(MeshManagerTest, LoadsAfterReleaseFail)
{
    CMesh mesh;
    ASSERT_EQ(0, Load(mesh, 0));
    // The handle gives up its record while the manager still has it; after that the manager itself
    // is released and has no loader left.
    mesh.Release();
    m_Meshes->Release();
    ClearReports();
    EXPECT_EQ(E_FAIL, Load(mesh, 0));
    EXPECT_TRUE(Reported("LoadMesh. Null mesh loader!!!"));
    EXPECT_EQ(E_FAIL, m_Meshes->ConvertFileToFlash(m_File.c_str(), 1, 1));
}

// A handle without a record still answers queries with neutral values: an identity transform, no
// sub-meshes, setting -1, and E_FAIL where an object would have to be filled in.
TEST_F(MeshManagerTest, DefaultHandleIsEmpty)
{
    CMesh mesh;
    CSubMesh out;
    EXPECT_TRUE(mesh.Empty());
    EXPECT_EQ(zelmath::Mat4<float>::Identity().m[0], mesh.GetTransform().m[0]);
    EXPECT_EQ(1.0f, mesh.GetTransform().m[15]);
    EXPECT_EQ(0, mesh.GetSubMeshCount());
    EXPECT_EQ(-1, mesh.GetRenderSeting(0));
    EXPECT_EQ(E_FAIL, mesh.GetSubMesh(0, out));
}

// The model has one sub-mesh, so 0 is the only valid number and 1 is the first one past the end.
// The expected text also relies on the first record of a fresh manager having ID 0.
TEST_F(MeshManagerTest, SubMeshNumbersAreChecked)
{
    CMesh mesh;
    ASSERT_EQ(0, Load(mesh, 0));
    CSubMesh out;
    ClearReports();
    EXPECT_EQ(E_FAIL, mesh.GetSubMesh(1, out));
    EXPECT_TRUE(Reported("GetSubMesh. Invalid Number submesh. ID = 0 Number = 1"));
    EXPECT_EQ(0, mesh.GetSubMesh(0, out));
    EXPECT_EQ(6, out.m_VertexCount);
    // The setters return 1 on success, whereas GetSubMesh and AddSubMesh return 0.
    EXPECT_EQ(1, mesh.SetRenderSeting(0, 7));
    EXPECT_EQ(7, mesh.GetRenderSeting(0));
    EXPECT_EQ(1, mesh.SetAlphaAll(0.5f));
    EXPECT_EQ(0.5f, mesh.GetD3DMaterial(0).Diffuse.a);
    EXPECT_EQ(0, mesh.AddSubMesh(out));
    EXPECT_EQ(2, mesh.GetSubMeshCount());
    EXPECT_EQ(1, mesh.SetAllSmooth(0));
    // Number 1 is the sub-mesh just appended, so the call must reach added ones as well as loaded
    // ones.
    EXPECT_EQ(0, mesh.GetSmooth(1));
}

} // namespace

TEST_F(MeshManagerTest, CreatingAnEmptyMeshInAFilledHandleLeavesNoCountsOfTheOldOne)
{
    CMesh mesh;
    ASSERT_EQ(0, Load(mesh, 0));
    // Makes sure the handle really carries counts before it is refilled; otherwise the zeros below
    // would prove nothing.
    ASSERT_EQ(6u, mesh.GetVertexCount());
    ASSERT_EQ(0, m_Meshes->CreateMesh(mesh, 1));
    EXPECT_EQ(0u, mesh.GetVertexCount());
    EXPECT_EQ(0u, mesh.GetFacesCount());
    EXPECT_TRUE(zelplat::WString(mesh.GetNameMesh()).empty());
    EXPECT_EQ(1, mesh.Is2DModel());
}
