// Drawing through the render system: what a material bind sends to the
// device, and the stream cache after a draw from memory.
#include "Render/Material/Material.h"
#include "Render/TextureManager/Texture.h"
#include "Render/VertexBufferManager/VertexBuffer.h"
#include "RenderSystemFixture.h"

using namespace zelcore;
using zeltest::RenderSystemTest;

// A draw from memory leaves stream 0 unknown: the next bind of the buffer the
// vertex buffer manager believed bound reaches the device again.
TEST_F(RenderSystemTest, ADrawFromMemoryMakesTheNextStreamBindReachTheDevice)
{
    ASSERT_TRUE(Open());
    CVertexBuffer buffer;
    ASSERT_EQ(ZEL_OK, m_Render->CreateVertexBuffer(3 * sizeof(zeltest::SColourVertex), sizeof(zeltest::SColourVertex),
                                                   0, zeltest::kColourFVF, D3DPOOL_MANAGED, buffer));
    ASSERT_EQ(ZEL_OK, m_Render->SetVertexBuffer(0, buffer, 0));
    const DWORD once = Stats().StreamSources;
    ASSERT_EQ(ZEL_OK, m_Render->SetVertexBuffer(0, buffer, 0));
    EXPECT_EQ(once, Stats().StreamSources);

    BeginFrame(0xFF000000);
    zeltest::SColourVertex v[3] = {};
    ASSERT_EQ(D3D_OK, m_Render->SetFVF(zeltest::kColourFVF));
    ASSERT_EQ(D3D_OK, m_Render->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]));
    ASSERT_EQ(ZEL_OK, m_Render->SetVertexBuffer(0, buffer, 0));
    EXPECT_EQ(once + 1, Stats().StreamSources);
    ASSERT_EQ(ZEL_OK, m_Render->SetVertexBuffer(0, buffer, 0));
    EXPECT_EQ(once + 1, Stats().StreamSources);
    ASSERT_EQ(D3D_OK, m_Render->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1));
    ASSERT_EQ(ZEL_OK, m_Render->End());
}

TEST_F(RenderSystemTest, AFailedDrawIsReportedWithItsCounts)
{
    ASSERT_TRUE(Open());
    BeginFrame(0xFF000000);
    EXPECT_TRUE(FAILED(m_Render->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr, 0)));
    EXPECT_TRUE(Reported("DrawPrimitiveUp."));
    CVertexBuffer buffer;
    ASSERT_EQ(ZEL_OK, m_Render->CreateVertexBuffer(3 * sizeof(zeltest::SColourVertex), sizeof(zeltest::SColourVertex),
                                                   0, zeltest::kColourFVF, D3DPOOL_MANAGED, buffer));
    ASSERT_EQ(ZEL_OK, m_Render->SetVertexBuffer(0, buffer, 0));
    EXPECT_TRUE(FAILED(m_Render->DrawPrimitive(D3DPT_TRIANGLELIST, 7, 100)));
    EXPECT_TRUE(Reported("DrawPrimitive. StartVertex = 7 CountFaces = 100"));
    ASSERT_EQ(ZEL_OK, m_Render->End());
}

// The declaration, the setting, the device material and each texture on its
// stage; binding the same material again sends only the device material.
TEST_F(RenderSystemTest, BindMaterialSendsWhatItIsAskedToOnce)
{
    ASSERT_TRUE(Open());
    CMaterial material;
    material.m_Declaration = m_Render->GetDeclarationID(ZW("XYZTex1"));
    material.m_RenderSeting = m_Render->GetRenderSetingID(ZW("MT_TEXTURE_SOLID"));
    ASSERT_GE(material.m_Declaration, 0);
    ASSERT_GE(material.m_RenderSeting, 0);
    material.m_D3DMaterial.Diffuse = {0.25f, 0.5f, 0.75f, 1.0f};
    CTexture first, second;
    ASSERT_EQ(ZEL_OK, m_Render->CreateTexture(first, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    ASSERT_EQ(ZEL_OK, m_Render->CreateTexture(second, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    material.PushTexture(first);
    material.PushTexture(second);

    SDeviceStatistics before = Stats();
    EXPECT_EQ(ZEL_OK, m_Render->BindMaterial(material, 1, 1, 1, 1));
    SDeviceStatistics after = Stats();
    EXPECT_EQ(before.Declarations + 1, after.Declarations);
    EXPECT_EQ(before.Materials + 1, after.Materials);
    EXPECT_EQ(before.Textures + 2, after.Textures);
    EXPECT_GT(after.RenderStates + after.SamplerStates + after.TextureStageStates,
              before.RenderStates + before.SamplerStates + before.TextureStageStates);
    D3DMATERIAL9 onDevice = {};
    ASSERT_EQ(D3D_OK, m_Render->GetDevice()->GetMaterial(&onDevice));
    EXPECT_FLOAT_EQ(0.5f, onDevice.Diffuse.g);

    before = after;
    EXPECT_EQ(ZEL_OK, m_Render->BindMaterial(material, 1, 1, 1, 1));
    after = Stats();
    EXPECT_EQ(before.Declarations, after.Declarations);
    EXPECT_EQ(before.Materials + 1, after.Materials);
    EXPECT_EQ(before.Textures, after.Textures);
    EXPECT_EQ(before.RenderStates, after.RenderStates);

    // Without the setting, the textures and the device material, only the declaration is bound.
    ASSERT_EQ(ZEL_OK, m_Render->BindDeclaration(m_Render->GetDeclarationID(ZW("XYZ"))));
    before = Stats();
    EXPECT_EQ(ZEL_OK, m_Render->BindMaterial(material, 0, 0, 0, 0));
    after = Stats();
    EXPECT_EQ(before.Declarations + 1, after.Declarations);
    EXPECT_EQ(before.Materials, after.Materials);
    EXPECT_EQ(before.Textures, after.Textures);
}

// More textures than the device has stages: the ones past the last stage are
// refused and reported, the ones before them and the device material are set.
TEST_F(RenderSystemTest, BindMaterialReportsAFailingTextureAndGoesOn)
{
    ASSERT_TRUE(Open());
    CMaterial material;
    CTexture texture;
    ASSERT_EQ(ZEL_OK, m_Render->CreateTexture(texture, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    for (int i = 0; i < 20; ++i)
        material.PushTexture(texture);
    material.m_D3DMaterial.Diffuse = {1.0f, 0.0f, 0.0f, 1.0f};
    const DWORD before = Stats().Textures;
    EXPECT_EQ(ZEL_OK, m_Render->BindMaterial(material, 0, 1, 1, 0));
    EXPECT_TRUE(Reported("BindMaterial. Bind texture."));
    EXPECT_EQ(before + 20, Stats().Textures);
    IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(D3D_OK, m_Render->GetDevice()->GetTexture(7, &bound));
    EXPECT_NE(nullptr, bound);
    if (bound) bound->Release();
    D3DMATERIAL9 onDevice = {};
    ASSERT_EQ(D3D_OK, m_Render->GetDevice()->GetMaterial(&onDevice));
    EXPECT_FLOAT_EQ(1.0f, onDevice.Diffuse.r);
}
