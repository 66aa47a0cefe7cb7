// Records that share: copies and sub-meshes on one position buffer, which a
// 2D rescale must scale once, a rectangle built before the back-buffer size is
// known, and handles of two managers, each released through its own.
#include <cmath>

#include <gtest/gtest.h>

#include "MeshFixture.h"

using namespace zelcore;
using namespace meshtest;

namespace {

class MeshSharing : public MeshFixture {
  protected:
    std::vector<float> Positions(const CMesh& mesh)
    {
        return Floats(m_Meshes->RecordOf<SMeshInfo>(mesh)->m_SubMeshes[0].m_VertexBuffers[0]);
    }
    const std::vector<float> kAt1024 = {100, 50, 0, 100, 150, 0, 300, 50, 0, 300, 50, 0, 100, 150, 0, 300, 150, 0};
    zelmath::Rect2<float> m_Rect = zelmath::Rect2<float>::FromCorners(100, 50, 300, 150);
};

// A copy sharing the original's vertex buffers holds the same positions: the
// second handle re-initialised must not scale them once more.
TEST_F(MeshSharing, RecordsSharingAPositionBufferAreRescaledOnce)
{
    m_Meshes->SetServices(Services(800, 600));
    CMesh original, copy;
    ASSERT_EQ(0, m_Meshes->CreateMesh2D(original, m_Rect));
    ASSERT_EQ(0, m_Meshes->CloneMesh(original, copy, 0, 0));
    m_Meshes->SetServices(Services(1024, 768));
    ASSERT_EQ(0, original.ReInit());
    ASSERT_EQ(0, copy.ReInit());
    const std::vector<float> got = Positions(copy);
    ASSERT_EQ(kAt1024.size(), got.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(kAt1024[i], got[i], 1e-3) << i;
    // And the other way round, from the copy first.
    m_Meshes->SetServices(Services(512, 384));
    ASSERT_EQ(0, copy.ReInit());
    ASSERT_EQ(0, original.ReInit());
    EXPECT_NEAR(50.0f, Positions(original)[0], 1e-3);
}

// A copy that has a sub-mesh of its own besides the shared ones: re-initialising
// the original first must rescale that one too.
TEST_F(MeshSharing, CopyWithASubMeshOfItsOwnIsRescaledWholeWithTheOriginal)
{
    m_Meshes->SetServices(Services(800, 600));
    CMesh original, copy, other;
    ASSERT_EQ(0, m_Meshes->CreateMesh2D(original, m_Rect));
    ASSERT_EQ(0, m_Meshes->CreateMesh2D(other, m_Rect));
    ASSERT_EQ(0, m_Meshes->CloneMesh(original, copy, 0, 0));
    CSubMesh own;
    ASSERT_EQ(0, other.GetSubMesh(0, own));
    other.Release();
    ASSERT_EQ(0, copy.AddSubMesh(own));
    m_Meshes->SetServices(Services(1024, 768));
    ASSERT_EQ(0, original.ReInit());
    ASSERT_EQ(0, copy.ReInit());
    for (const std::vector<float>& got :
         {Positions(copy), Floats(m_Meshes->RecordOf<SMeshInfo>(copy)->m_SubMeshes[1].m_VertexBuffers[0])}) {
        ASSERT_EQ(kAt1024.size(), got.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(kAt1024[i], got[i], 1e-3) << i;
    }
}

// Two sub-meshes of one record on one block: the positions are scaled once.
TEST_F(MeshSharing, SubMeshesSharingAPositionBufferAreRescaledOnce)
{
    m_Meshes->SetServices(Services(800, 600));
    CMesh mesh;
    ASSERT_EQ(0, m_Meshes->CreateMesh2D(mesh, m_Rect));
    CSubMesh subMesh;
    ASSERT_EQ(0, mesh.GetSubMesh(0, subMesh));
    ASSERT_EQ(0, mesh.AddSubMesh(subMesh));
    m_Meshes->SetServices(Services(1024, 768));
    ASSERT_EQ(0, mesh.ReInit());
    const std::vector<float> got = Positions(mesh);
    ASSERT_EQ(kAt1024.size(), got.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(kAt1024[i], got[i], 1e-3) << i;
}

// Without a back buffer the rectangle keeps its virtual-screen coordinates,
// and the first rescale fits them; it must not scale them to 0 for good.
TEST_F(MeshSharing, RectangleBuiltWithoutABackBufferIsFittedByTheFirstRescale)
{
    m_Meshes->SetServices(Services(0, 0));
    CMesh mesh;
    CMeshTri tri;
    ASSERT_EQ(0, m_Meshes->CreateMesh2D(mesh, m_Rect));
    ASSERT_EQ(0, m_Meshes->CreateMesh2D(tri, m_Rect));
    m_Meshes->SetServices(Services(1024, 768));
    ASSERT_EQ(0, mesh.ReInit());
    ASSERT_EQ(0, tri.ReInit());
    const std::vector<float> got = Positions(mesh);
    ASSERT_EQ(kAt1024.size(), got.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(kAt1024[i], got[i], 1e-3) << i;
    const zelmath::Vec3<float> d = tri.GetPoint(3, false);
    EXPECT_NEAR(300.0f, d.x, 1e-3);
    EXPECT_NEAR(150.0f, d.y, 1e-3);
}

// Two render systems give two managers: a handle assigned from the other
// one lets its own record go through its own manager.
TEST_F(MeshSharing, AssignmentFromAHandleOfAnotherManagerReleasesThroughItsOwn)
{
    TestMeshManager second(Services());
    CMesh mine, theirs;
    CMeshPoint minePoints, theirPoints;
    ASSERT_EQ(0, m_Meshes->CreateMesh(mine, 0));
    ASSERT_EQ(0, m_Meshes->CreateMesh(minePoints, 0));
    ASSERT_EQ(0, second.CreateMesh(theirs, 0));
    ASSERT_EQ(0, second.CreateMesh(theirPoints, 0));
    const int mineID = mine.GetID(), minePointsID = minePoints.GetID();
    mine = theirs;
    minePoints = theirPoints;
    EXPECT_EQ(&second, mine.GetManager());
    EXPECT_EQ(theirs.GetID(), mine.GetID());
    EXPECT_EQ(2, second.GetMeshPoint(theirs.GetID())->m_RefCount);
    EXPECT_EQ(2, second.GetMeshPoint(theirPoints.GetID())->m_RefCount);
    // The unique records of this manager had one handle each: they are gone.
    EXPECT_EQ(nullptr, m_Meshes->GetMeshPoint(mineID));
    EXPECT_EQ(nullptr, m_Meshes->GetMeshPoint(minePointsID));
    mine.Release();
    minePoints.Release();
}

// Every operation that fills a handle releases it first: through the
// manager the handle belongs to, not through the one asked to fill it.
TEST_F(MeshSharing, FillingAHandleOfAnotherManagerReleasesItThere)
{
    TestMeshManager second(Services());
    CMesh mesh, kept;
    CMeshTri tri;
    ASSERT_EQ(0, m_Meshes->CreateMesh(mesh, 0));
    ASSERT_EQ(0, m_Meshes->CreateMesh(tri, 0));
    ASSERT_EQ(0, second.CreateMesh(kept, 0));
    const int first = mesh.GetID(), firstTri = tri.GetID();
    ASSERT_EQ(0, second.CreateMesh(mesh, 0));
    zelmath::Rect2<float> rect = m_Rect;
    ASSERT_EQ(0, second.CreateMesh2D(tri, rect));
    EXPECT_EQ(nullptr, m_Meshes->GetMeshPoint(first));
    EXPECT_EQ(nullptr, m_Meshes->GetMeshPoint(firstTri));
    // The other manager's own records are untouched.
    EXPECT_NE(kept.GetID(), mesh.GetID());
    EXPECT_EQ(1, second.GetMeshPoint(kept.GetID())->m_RefCount);
    EXPECT_EQ(&second, mesh.GetManager());
    mesh.Release();
    tri.Release();
    kept.Release();
}

} // namespace
