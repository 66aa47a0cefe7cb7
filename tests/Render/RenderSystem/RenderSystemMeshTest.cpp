// Meshes through the render system: a 2D model file drawn in the 2D pixel
// space, kept and refitted across a display-mode change, the mesh members
// without a mesh manager, and the free of unused records.
#include <fstream>

#include <gtest/gtest.h>

#include "Render/MeshManager/Mesh.h"
#include "Render/MeshManager/MeshBodyBuilder.h"
#include "Render/MeshManager/MeshManager.h"
#include "Render/RenderSystem/RenderSystemFixture.h"

using namespace zelcore;
using namespace modeltest;
using zeltest::RenderSystemTest;

namespace {

// A flat model file with one green quad over pixels (40, 30) to (120, 90) of
// a 160 x 120 back buffer, written on the 1024 x 768 virtual screen.
std::string WriteFlatQuad()
{
    SStaticDesc desc;
    AddFlatQuad(desc, 256, 192, 768, 576);
    SMaterialDesc green;
    // Ambient and diffuse get the same colour. 0.75 of 255 is 191, the 0xBF that the pixel checks
    // expect in the green channel.
    for (float* c : {green.ambient, green.diffuse}) {
        c[0] = 0;
        c[1] = 0.75f;
        c[2] = 0;
        c[3] = 1;
    }
    // One material covers the quad's two triangles.
    green.triangles = 2;
    desc.materials.push_back(green);
    const std::vector<unsigned char> bytes = BuildStatic(0x0C3D, {desc}).bytes;
    // The stream is a temporary, so the file is flushed and closed when this statement ends and a
    // load straight after it sees every byte. The relative name lands in the fixture's scratch
    // directory.
    std::ofstream("quad.fm2d", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return "quad.fm2d";
}

TEST_F(RenderSystemTest, FlatModelDrawsInTheTwoDimensionalSpaceAndFollowsAModeChange)
{
    ASSERT_TRUE(Open());
    WriteFlatQuad();
    CMesh mesh;
    ASSERT_EQ(ZEL_OK, m_Render->LoadMesh(ZW("quad.fm2d"), mesh, 0, 0, true, false, true));
    EXPECT_EQ(1, mesh.Is2DModel());
    BeginFrame(0xFF000040);
    ASSERT_EQ(ZEL_OK, m_Render->RenderMesh(mesh, 0, 0));
    ASSERT_EQ(ZEL_OK, m_Render->End());
    ASSERT_TRUE(Screen());
    // The right and bottom edges are exclusive: x = 119 and y = 89 are the last covered, while 120
    // and 39 show the clear colour.
    EXPECT_EQ(0x00BF00u, Pixel(40, 30));
    EXPECT_EQ(0x00BF00u, Pixel(119, 89));
    EXPECT_EQ(0x000040u, Pixel(120, 89));
    EXPECT_EQ(0x000040u, Pixel(39, 30));

    ASSERT_EQ(ZEL_OK, m_Render->ReleaseAndSave());
    int fullScreen = 0;
    // The window changes size while no device exists, and its handle is read again afterwards for
    // the new device.
    ASSERT_EQ(ZEL_OK, m_Window->ReInit(200, 150, fullScreen));
    SDevInitParams params = Params(200, 150);
    ASSERT_EQ(ZEL_OK, m_Render->ReInit(m_Window->GetHWnd(), params));
    // Needs the rebuilt device, so it follows the render system's ReInit.
    ASSERT_EQ(ZEL_OK, mesh.ReInit());
    BeginFrame(0xFF000040);
    ASSERT_EQ(ZEL_OK, m_Render->RenderMesh(mesh, 0, 0));
    ASSERT_EQ(ZEL_OK, m_Render->End());
    ASSERT_TRUE(Screen());
    // At 200 x 150 the virtual x edges 256 and 768 scale by 200/1024 to 50 and 150, and the y
    // edges 192 and 576 by 150/768 to 37.5 and 112.5. Rows 38 to 112 are therefore covered.
    EXPECT_EQ(0x00BF00u, Pixel(50, 38));
    EXPECT_EQ(0x00BF00u, Pixel(149, 112));
    EXPECT_EQ(0x000040u, Pixel(150, 100));
    EXPECT_EQ(0x000040u, Pixel(49, 100));
}

// Open is not called, so no manager exists and each member has to cope with the null pointer
// itself.
TEST_F(RenderSystemTest, MeshMembersWithoutAMeshManagerReportAndFail)
{
    CMesh mesh;
    zelmath::Rect2<float> rect = zelmath::Rect2<float>::FromCorners(0, 0, 1, 1);
    ClearReports();
    EXPECT_EQ(ZEL_FAIL, m_Render->LoadMesh(ZW("a.zelm"), mesh, 0, 0, true, false, false));
    EXPECT_TRUE(Reported("LoadMesh. Null mesh manager!!!"));
    EXPECT_EQ(ZEL_FAIL, m_Render->CreateMesh2D(mesh, rect));
    // CreateMesh2D reports under the name CreateMesh.
    EXPECT_TRUE(Reported("CreateMesh. Null mesh manager!!!"));
    EXPECT_EQ(ZEL_FAIL, m_Render->RenderMesh(mesh, 0, 0));
    EXPECT_TRUE(Reported("RenderMesh. Null mesh manager!!!"));
    // Emptied so that the last check proves these two members fail without a message.
    ClearReports();
    EXPECT_EQ(ZEL_FAIL, m_Render->ConvertFileToFlash(ZW("a.zelm"), 1, 1));
    EXPECT_EQ(0u, m_Render->GetCountModel(ZW("a.zelm")));
    EXPECT_EQ("", Reports());
}

TEST_F(RenderSystemTest, FreeNullMeshDropsUnusedSharedRecords)
{
    ASSERT_TRUE(Open());
    WriteFlatQuad();
    CMesh mesh;
    ASSERT_EQ(ZEL_OK, m_Render->LoadMesh(ZW("quad.fm2d"), mesh, 0, 0, true, false, true));
    const int id = mesh.GetID();
    mesh.Release();
    // With the file gone, a second load can succeed only from the record kept in memory, and the
    // equal ID shows it is the same one.
    std::filesystem::remove("quad.fm2d");
    // Cached: found again without the file.
    ASSERT_EQ(ZEL_OK, m_Render->LoadMesh(ZW("quad.fm2d"), mesh, 0, 0, true, false, true));
    EXPECT_EQ(id, mesh.GetID());
    mesh.Release();
    m_Render->FreeNullMesh();
    // The manager object itself stays, so the next load gets past the null manager check and
    // reports the missing loader instead.
    m_Render->GetMeshManager()->Release();
    ClearReports();
    EXPECT_EQ(ZEL_FAIL, m_Render->LoadMesh(ZW("quad.fm2d"), mesh, 0, 0, true, false, true));
    EXPECT_TRUE(Reported("LoadMesh. Null mesh loader!!!"));
}

TEST_F(RenderSystemTest, ThreeDimensionalMeshPutsTheSavedViewBack)
{
    ASSERT_TRUE(Open());
    WriteFlatQuad();
    CMesh flat, solid;
    ASSERT_EQ(ZEL_OK, m_Render->LoadMesh(ZW("quad.fm2d"), flat, 0, 0, true, false, true));
    ASSERT_EQ(ZEL_OK, m_Render->CreateMesh(solid, 0));
    // Translation keeps z in m[14], so that one element, exactly 3, tells this view from the 2D
    // one.
    zelmath::Mat4f view = zelmath::Mat4f::Translation(1, 2, 3), seen;
    ASSERT_EQ(D3D_OK, m_Render->SetTransform(D3DTS_VIEW, &view));
    BeginFrame(0xFF000000);
    ASSERT_EQ(ZEL_OK, m_Render->RenderMesh(flat, 0, 0));
    m_Render->GetTransform(D3DTS_VIEW, &seen);
    // Drawing the flat mesh leaves the 2D view on the device; the solid mesh drawn next brings the
    // saved one back.
    EXPECT_NE(3.0f, seen.m[14]);
    ASSERT_EQ(ZEL_OK, m_Render->RenderMesh(solid, 0, 0));
    m_Render->GetTransform(D3DTS_VIEW, &seen);
    EXPECT_EQ(3.0f, seen.m[14]);
    ASSERT_EQ(ZEL_OK, m_Render->End());
}

} // namespace
