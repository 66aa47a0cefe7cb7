// 2D rectangles and the rescale of 2D records to the back buffer, and the
// point and triangle sets read back through their handles.
#include <gtest/gtest.h>

#include "MeshBodyBuilder.h"
#include "MeshFixture.h"

using namespace zelcore;
using namespace modeltest;
using namespace meshtest;

namespace {

// Checks that 2D meshes, given in units of a 1024 x 768 virtual screen, are scaled to the
// back-buffer size held in the manager's services, and how point and triangle sets are read
// through their handles. Tests set that size with SetServices, create or load a mesh, then read
// its vertex buffers through the manager's record or its values through the handle. The size has
// to be set before the mesh is built, because positions are scaled at creation. An existing record
// follows a later change of size when ReInit is called on its handle.
class Mesh2D : public MeshFixture {
  protected:
    // Reads the first vertex buffer of the first sub-mesh, three floats a vertex. The mesh must
    // already have an SMeshInfo record, as the lookup result is used without a null check.
    std::vector<float> Positions(const CMesh& mesh)
    {
        return Floats(m_Meshes->RecordOf<SMeshInfo>(mesh)->m_SubMeshes[0].m_VertexBuffers[0]);
    }
    zelmath::Rect2<float> m_Rect = zelmath::Rect2<float>::FromCorners(100, 50, 300, 150);
};

TEST_F(Mesh2D, RectangleOnTheVirtualScreen)
{
    // At 1024 x 768 the scale is 1, so the buffer holds the rectangle's own numbers.
    m_Meshes->SetServices(Services(1024, 768));
    CMesh mesh;
    ASSERT_EQ(0, m_Meshes->CreateMesh2D(mesh, m_Rect));
    // Two triangles share the diagonal from (300, 50) to (100, 150), and both of its ends are
    // stored twice, which gives six vertices for four corners.
    EXPECT_EQ((std::vector<float>{100, 50, 0, 100, 150, 0, 300, 50, 0, 300, 50, 0, 100, 150, 0, 300, 150, 0}),
              Positions(mesh));
    EXPECT_EQ(1, mesh.Is2DModel());
    EXPECT_EQ(6u, mesh.GetVertexCount());
    EXPECT_EQ(2u, mesh.GetFacesCount());
    EXPECT_EQ(m_Setings->GetDeclarationID(ZW("XYZ")),
              m_Meshes->RecordOf<SMeshInfo>(mesh)->m_SubMeshes[0].m_Declaration);
}

TEST_F(Mesh2D, RectangleScaledToASmallerBackBufferKeepsItsBox)
{
    m_Meshes->SetServices(Services(800, 600));
    CMesh mesh;
    ASSERT_EQ(0, m_Meshes->CreateMesh2D(mesh, m_Rect));
    // Both axes scale by 0.78125 (800 / 1024 and 600 / 768), so the corner (100, 50) becomes
    // (78.125, 39.0625). Index 15 is the x of the sixth vertex, 5 * 3.
    const std::vector<float> p = Positions(mesh);
    EXPECT_FLOAT_EQ(78.125f, p[0]);
    EXPECT_FLOAT_EQ(39.0625f, p[1]);
    EXPECT_FLOAT_EQ(300 * 0.78125f, p[15]);
    // The box stays in virtual-screen units although the vertices were scaled.
    EXPECT_EQ(100.0f, mesh.GetBox().min.x);
    EXPECT_EQ(150.0f, mesh.GetBox().max.y);
}

TEST_F(Mesh2D, TexturedRectangleHasCoordinatesAndTheTexture)
{
    CTexture texture;
    ASSERT_EQ(0, m_Textures->CreateTextureFromFile(WriteBmp("r.bmp", 0xFF0000).c_str(), texture, true, false));
    CMesh mesh;
    ASSERT_EQ(0, m_Meshes->CreateMesh2D(mesh, m_Rect, texture));
    CSubMesh& s = m_Meshes->RecordOf<SMeshInfo>(mesh)->m_SubMeshes[0];
    ASSERT_EQ(2u, s.m_VertexBuffers.size());
    // Coordinates are in a second buffer and follow the vertex order of the positions: top left,
    // bottom left, top right, then top right, bottom left, bottom right.
    EXPECT_EQ((std::vector<float>{0, 0, 0, 1, 1, 0, 1, 0, 0, 1, 1, 1}), Floats(s.m_VertexBuffers[1]));
    EXPECT_EQ(m_Setings->GetDeclarationID(ZW("XYZ_Tex1")), s.m_Declaration);
    ASSERT_EQ(1, s.GetCountTextures());
    EXPECT_EQ(texture.GetID(), s.m_Textures[0].GetID());
    EXPECT_EQ(1.0f, s.m_D3DMaterial.Diffuse.a);
}

TEST_F(Mesh2D, MissingTextureFileIsReportedAndTheMeshBuilt)
{
    CMesh mesh;
    ClearReports();
    // A missing texture file gives a report, not an error code.
    EXPECT_EQ(0, m_Meshes->CreateMesh2D(mesh, m_Rect, ZW("nowhere.bmp"), true, false));
    EXPECT_TRUE(Reported("Load texture for mesh 2d."));
    EXPECT_EQ(1, mesh.GetSubMeshCount());
}

TEST_F(Mesh2D, TriangleSetOfARectangle)
{
    m_Meshes->SetServices(Services(1024, 768));
    CMeshTri tri;
    ASSERT_EQ(0, m_Meshes->CreateMesh2D(tri, m_Rect));
    EXPECT_EQ(2u, tri.GetCountTri());
    // The triangle set shares corners through indices, so it has four points where the drawn mesh
    // has six vertices.
    EXPECT_EQ(4u, tri.GetCountPoint());
    const zelmath::Triangle3<float> t = tri.GetTri(1, false);
    EXPECT_EQ((zelmath::Vec3<float>{300, 50, 0}), t.v[0]);
    EXPECT_EQ((zelmath::Vec3<float>{100, 150, 0}), t.v[1]);
    EXPECT_EQ((zelmath::Vec3<float>{300, 150, 0}), t.v[2]);
    // Index 2 is one past the last triangle and gives a zero triangle.
    EXPECT_EQ(zelmath::Triangle3<float>{}, tri.GetTri(2, false));
}

TEST_F(Mesh2D, RescaleAfterTheBackBufferGrowsMatchesADirectBuild)
{
    m_Meshes->SetServices(Services(800, 600));
    CMesh mesh;
    ASSERT_EQ(0, m_Meshes->CreateMesh2D(mesh, m_Rect));
    m_Meshes->SetServices(Services(1024, 768));
    // The vertices were built at 0.78125, so ReInit has to undo that factor as well as apply the
    // new one. The round trip may leave rounding errors, hence the tolerance below.
    ASSERT_EQ(0, mesh.ReInit());
    CMesh direct;
    ASSERT_EQ(0, m_Meshes->CreateMesh2D(direct, m_Rect));
    const std::vector<float> a = Positions(mesh), b = Positions(direct);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(b[i], a[i], 1e-3f) << i;
    // A second handle finds the record already fitted.
    CMesh second(mesh);
    // The copied handle uses the same record, so a second ReInit must leave the positions exactly
    // as they are and not scale them again.
    EXPECT_EQ(0, second.ReInit());
    EXPECT_EQ(a, Positions(second));
}

TEST_F(Mesh2D, FlatModelFilesFollowTheBackBuffer)
{
    SPointDesc desc;
    desc.points = {1024, 768, 5, 512, 384, 6};
    const zelplat::WString file = Write("flat.zelp", BuildPoints(0x0C3F, {desc}).bytes);
    m_Meshes->SetServices(Services(1024, 768));
    CMeshPoint points;
    ASSERT_EQ(0, m_Meshes->LoadMesh(file.c_str(), points, 0, 0));
    EXPECT_EQ(1, points.Is2DModel());
    EXPECT_EQ((zelmath::Vec3<float>{1024, 768, 5}), points.GetPoint(0, false));
    m_Meshes->SetServices(Services(800, 600));
    ASSERT_EQ(0, points.ReInit());
    // The factor 0.78125 takes 1024 to 800 and 384 to 300. The z values 5 and 6 are not scaled.
    EXPECT_EQ((zelmath::Vec3<float>{800, 600, 5}), points.GetPoint(0, false));
    EXPECT_EQ((zelmath::Vec3<float>{400, 300, 6}), points.GetPoint(1, false));
    // Back again: the previous scale is undone first.
    m_Meshes->SetServices(Services(1024, 768));
    ASSERT_EQ(0, points.ReInit());
    EXPECT_NEAR(1024.0f, points.GetPoint(0, false).x, 1e-3f);
    EXPECT_NEAR(768.0f, points.GetPoint(0, false).y, 1e-3f);
}

class PointSets : public MeshFixture {};

TEST_F(PointSets, TrianglesInFileOrderAndTransformedReads)
{
    SPointDesc desc;
    desc.points = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    desc.triangles = {0, 1, 2, 2, 1, 3};
    // Element 12 is the x translation in the row-vector layout, so a transformed read moves x by
    // 10.
    desc.transform[12] = 10;
    const zelplat::WString file = Write("t.zelt", BuildPoints(0x0C3B, {desc}).bytes);
    CMeshTri tri;
    ASSERT_EQ(0, m_Meshes->LoadMesh(file.c_str(), tri, 0, 0));
    EXPECT_EQ(4u, tri.GetCountPoint());
    ASSERT_EQ(2u, tri.GetCountTri());
    EXPECT_EQ((zelmath::Vec3<float>{1, 0, 0}), tri.GetTri(1, false).v[1]);
    // Triangle 1 has indices 2, 1, 3. Its last corner is point 3, (1, 1, 0), which the transform
    // moves to (11, 1, 0).
    EXPECT_EQ((zelmath::Vec3<float>{11, 1, 0}), tri.GetTri(1, true).v[2]);
    std::vector<zelmath::Triangle3<float>> list(5);
    DWORD count = 10;
    // The count goes in as the number wanted and comes back as the number written: 10 asked, 5
    // slots, 2 triangles, so 2. The vector keeps its size.
    tri.GetListTri(list, count, false);
    EXPECT_EQ(2u, count);
    EXPECT_EQ(5u, list.size());
}

TEST_F(PointSets, EmptySetsLoad)
{
    SPointDesc none;
    const zelplat::WString p = Write("none.zelp", BuildPoints(0x0C3C, {none}).bytes);
    CMeshPoint points;
    ASSERT_EQ(0, m_Meshes->LoadMesh(p.c_str(), points, 0, 0));
    EXPECT_EQ(0u, points.GetCountPoint());
    SPointDesc noTriangles;
    noTriangles.points = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    const zelplat::WString t = Write("none.zelt", BuildPoints(0x0C3B, {noTriangles}).bytes);
    CMeshTri tri;
    ASSERT_EQ(0, m_Meshes->LoadMesh(t.c_str(), tri, 0, 0));
    // The file holds four points, yet a set without triangles loads with no points either.
    EXPECT_EQ(0u, tri.GetCountPoint());
    EXPECT_EQ(0u, tri.GetCountTri());
}

TEST_F(PointSets, ListsStopAtTheOutputAndPointsPastTheEndAreZero)
{
    SPointDesc desc;
    for (int i = 0; i < 5; ++i)
        desc.points.insert(desc.points.end(), {float(i), 0, 0});
    const zelplat::WString file = Write("five.zelp", BuildPoints(0x0C3C, {desc}).bytes);
    CMeshPoint points;
    ASSERT_EQ(0, m_Meshes->LoadMesh(file.c_str(), points, 0, 0));
    std::vector<zelmath::Vec3<float>> three(3);
    DWORD count = 10;
    // Here the output is the limit: 10 asked, 5 points in the set, 3 slots, so 3 are written.
    points.GetListPoint(three, count, false);
    EXPECT_EQ(3u, count);
    EXPECT_EQ(3u, three.size());
    EXPECT_EQ(2.0f, three[2].x);
    ClearReports();
    EXPECT_EQ(zelmath::Vec3<float>{}, points.GetPoint(5, false));
    EXPECT_FALSE(Reported("GetPoint"));
    CMeshPoint copy;
    ASSERT_EQ(0, copy.Clone(points));
    // The clone has a record ID of its own and the same points.
    EXPECT_NE(points.GetID(), copy.GetID());
    EXPECT_EQ(4.0f, copy.GetPoint(4, false).x);
}

} // namespace
