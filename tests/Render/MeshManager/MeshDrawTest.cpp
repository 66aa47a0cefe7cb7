// Meshes built from the record layouts, loaded through the manager and drawn
// on the real device: colours, textures, a missing texture, alpha blending,
// and the device's statistics showing that a repeated draw sends nothing but
// the material and the draw.
#include <gtest/gtest.h>

#include "MeshBodyBuilder.h"
#include "MeshFixture.h"

using namespace zelcore;
using namespace modeltest;
using namespace meshtest;

namespace {

constexpr D3DCOLOR kBackground = 0xFF102030;

class MeshDraw : public MeshFixture {
  protected:
    void SetUp() override
    {
        MeshFixture::SetUp();
        // Back-buffer pixels, origin top left, y down, as the render system's
        // 2D block sets them.
        D3DMATRIX view = {}, projection = {}, identity = {};
        view._11 = 1;
        view._22 = -1;
        view._33 = 1;
        view._44 = 1;
        view._41 = -float(kWidth) / 2;
        view._42 = float(kHeight) / 2;
        projection._11 = 2.0f / kWidth;
        projection._22 = 2.0f / kHeight;
        projection._33 = projection._44 = 1;
        identity._11 = identity._22 = identity._33 = identity._44 = 1;
        m_Device->SetTransform(D3DTS_VIEW, &view);
        m_Device->SetTransform(D3DTS_PROJECTION, &projection);
        m_Device->SetTransform(D3DTS_WORLD, &identity);
    }

    // A flat quad in back-buffer pixels, written on the 1024 x 768 screen the
    // loader scales to the 64 x 64 back buffer.
    static void AddQuad(SStaticDesc& desc, float x1, float y1, float x2, float y2, SMaterialDesc material)
    {
        const float sx = 1024.0f / kWidth, sy = 768.0f / kHeight;
        AddFlatQuad(desc, x1 * sx, y1 * sy, x2 * sx, y2 * sy);
        material.triangles = 2;
        desc.materials.push_back(material);
    }

    static SMaterialDesc Colour(float r, float g, float b, float a = 1)
    {
        SMaterialDesc m;
        for (float* c : {m.ambient, m.diffuse}) {
            c[0] = r;
            c[1] = g;
            c[2] = b;
            c[3] = a;
        }
        m.flags = a < 1 ? 1 : 0;
        return m;
    }

    void LoadFlat(const SStaticDesc& desc, CMesh& mesh, bool keepColours)
    {
        const zelplat::WString file = Write("flat.fm2d", BuildStatic(0x0C3D, {desc}).bytes);
        ASSERT_EQ(0, m_Meshes->LoadMesh(file.c_str(), mesh, 0, 0, true, false, keepColours));
    }

    void Draw(const CMesh& mesh, int keepAlphaBlend = 0)
    {
        BeginFrame(kBackground);
        EXPECT_EQ(0, m_Meshes->RenderMesh(mesh, 0, keepAlphaBlend));
    }
};

TEST_F(MeshDraw, EachMaterialDrawsItsColourOnItsPixels)
{
    SStaticDesc desc;
    AddQuad(desc, 8, 8, 24, 24, Colour(1, 0, 0));
    AddQuad(desc, 32, 32, 56, 48, Colour(0, 1, 0));
    CMesh mesh;
    LoadFlat(desc, mesh, true);
    Draw(mesh);
    EXPECT_EQ(0xFFFF0000u, ReadPixel(8, 8));
    EXPECT_EQ(0xFFFF0000u, ReadPixel(23, 23));
    EXPECT_EQ(kBackground, ReadPixel(24, 24));
    EXPECT_EQ(kBackground, ReadPixel(7, 8));
    EXPECT_EQ(0xFF00FF00u, ReadPixel(32, 32));
    EXPECT_EQ(0xFF00FF00u, ReadPixel(55, 47));
    EXPECT_EQ(kBackground, ReadPixel(56, 47));
    EXPECT_EQ(kBackground, ReadPixel(40, 48));
    EndFrame();
}

TEST_F(MeshDraw, TexturedMaterialShowsItsTexture)
{
    WriteBmp("blue.bmp", 0x3366CC);
    SStaticDesc desc;
    SMaterialDesc textured = Colour(0.5f, 0.5f, 0.5f);
    textured.texture = "blue.bmp";
    AddQuad(desc, 16, 16, 48, 48, textured);
    CMesh mesh;
    // Colours not kept: white, so the texture shows as it is.
    LoadFlat(desc, mesh, false);
    Draw(mesh);
    EXPECT_EQ(0xFF3366CCu, ReadPixel(20, 20));
    EXPECT_EQ(0xFF3366CCu, ReadPixel(47, 47));
    EXPECT_EQ(kBackground, ReadPixel(15, 20));
    EndFrame();
}

TEST_F(MeshDraw, MissingTextureIsReportedAndTheMeshDrawnWithoutIt)
{
    SStaticDesc desc;
    SMaterialDesc textured = Colour(0.25f, 0.5f, 1.0f);
    textured.texture = "gone.bmp";
    AddQuad(desc, 16, 16, 48, 48, textured);
    CMesh mesh;
    ClearReports();
    LoadFlat(desc, mesh, true);
    EXPECT_TRUE(Reported("LoadMeshFm2d. No load texture: gone.bmp "));
    Draw(mesh);
    // The stage has no texture: the lit colour alone is modulated by what the
    // device gives for an empty stage, which is opaque white.
    EXPECT_EQ(0xFF4080FFu, ReadPixel(30, 30));
    EXPECT_EQ(kBackground, ReadPixel(10, 10));
    EndFrame();
}

TEST_F(MeshDraw, AlphaMaterialBlendsOnlyWhenAskedToKeepBlending)
{
    SStaticDesc desc;
    AddQuad(desc, 0, 0, 64, 64, Colour(1, 1, 1, 0.5f));
    CMesh mesh;
    LoadFlat(desc, mesh, true);
    Draw(mesh, 1);
    const D3DCOLOR blended = ReadPixel(30, 30);
    EXPECT_NEAR(0x88, int((blended >> 16) & 0xFF), 2);
    EndFrame();
    Draw(mesh, 0);
    EXPECT_EQ(0xFFFFFFFFu, ReadPixel(30, 30) | 0xFF000000u);
    EndFrame();
}

TEST_F(MeshDraw, ARepeatedDrawSendsOnlyTheMaterialAndTheDraw)
{
    WriteBmp("a.bmp", 0x112233);
    SStaticDesc desc;
    SMaterialDesc textured = Colour(1, 1, 1);
    textured.texture = "a.bmp";
    AddQuad(desc, 0, 0, 64, 64, textured);
    CMesh mesh;
    LoadFlat(desc, mesh, true);
    Draw(mesh);
    const SDeviceStatistics first = Statistics();
    ASSERT_EQ(0, m_Meshes->RenderMesh(mesh, 0, 0));
    const SDeviceStatistics second = Statistics();
    EXPECT_EQ(first.Draws + 1, second.Draws);
    EXPECT_EQ(first.Primitives + 2, second.Primitives);
    EXPECT_EQ(first.RenderStates, second.RenderStates);
    EXPECT_EQ(first.SamplerStates, second.SamplerStates);
    EXPECT_EQ(first.TextureStageStates, second.TextureStageStates);
    EXPECT_EQ(first.Textures, second.Textures);
    EXPECT_EQ(first.StreamSources, second.StreamSources);
    EXPECT_EQ(first.Declarations, second.Declarations);
    // The device material goes with every sub-mesh, as nothing else tracks it.
    EXPECT_EQ(first.Materials + 1, second.Materials);
    EXPECT_EQ(0xFF112233u, ReadPixel(30, 30));
    EndFrame();
}

TEST_F(MeshDraw, GeometryOnlyBindsNoMaterialAndNoTexture)
{
    WriteBmp("g.bmp", 0x445566);
    SStaticDesc desc;
    SMaterialDesc textured = Colour(1, 1, 1);
    textured.texture = "g.bmp";
    AddQuad(desc, 0, 0, 64, 64, textured);
    CMesh mesh;
    LoadFlat(desc, mesh, true);
    // The declaration and streams come from the draw before, as a geometry
    // pass follows a full one.
    Draw(mesh);
    const SDeviceStatistics before = Statistics();
    ASSERT_EQ(0, m_Meshes->RenderMesh(mesh, 1, 0));
    const SDeviceStatistics after = Statistics();
    EXPECT_EQ(before.Materials, after.Materials);
    EXPECT_EQ(before.Textures, after.Textures);
    EXPECT_EQ(before.Draws + 1, after.Draws);
    EndFrame();
}

TEST_F(MeshDraw, InvalidHandleIsRefused)
{
    CMesh empty;
    ClearReports();
    EXPECT_EQ(E_FAIL, m_Meshes->RenderMesh(empty, 0, 0));
    EXPECT_TRUE(Reported("GetMeshPoint. Invalid ID Mesh. ID = -1"));
}

TEST_F(MeshDraw, Rectangle2DLandsOnExactPixels)
{
    CMesh mesh;
    // 1024 x 768 units over 64 x 64 pixels: 16 and 12 units a pixel.
    zelmath::Rect2<float> rect = zelmath::Rect2<float>::FromCorners(160, 120, 480, 360);
    ASSERT_EQ(0, m_Meshes->CreateMesh2D(mesh, rect));
    SMeshInfo* record = m_Meshes->RecordOf<SMeshInfo>(mesh);
    record->m_SubMeshes[0].m_RenderSeting = m_Setings->GetRenderSetingID(ZW("MT_DIFFUSE_SOLID_2D"));
    record->m_SubMeshes[0].m_D3DMaterial.Ambient = {1, 1, 0, 1};
    record->m_SubMeshes[0].m_D3DMaterial.Diffuse = {1, 1, 0, 1};
    Draw(mesh);
    EXPECT_EQ(0xFFFFFF00u, ReadPixel(10, 10));
    EXPECT_EQ(0xFFFFFF00u, ReadPixel(29, 29));
    EXPECT_EQ(kBackground, ReadPixel(30, 30));
    EXPECT_EQ(kBackground, ReadPixel(9, 10));
    EXPECT_EQ(kBackground, ReadPixel(10, 9));
    EndFrame();
}

} // namespace
