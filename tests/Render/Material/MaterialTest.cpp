// Materials: defaults, the texture stack and its bounds, alpha, and cloning
// with shared or own textures on the headless device.
#include <gtest/gtest.h>

#include <cstring>

#include "Core/CoreTypes.h"
#include "Render/Material/Material.h"
#include "Render/RenderSetingsManager/RealDeviceFixture.h"
#include "Render/TextureManager/TextureManager.h"

using namespace zelcore;
using namespace zeltest;

namespace {

// Checks what a material holds and how it is copied, using a real device because its textures need
// one. Two small textures are made by a texture manager before each fixture test and are told
// apart later by their IDs. Tests that use only plain fields run without the fixture. The teardown
// order is part of the setup: textures first, then their manager, then the device.
class MaterialTest : public RealDeviceTest {
protected:
    void SetUp() override
    {
        RealDeviceTest::SetUp();
        m_Textures = std::make_unique<CTextureManager>(m_Device);
        for (CTexture* t : {&m_A, &m_B})
            ASSERT_EQ(ZEL_OK, m_Textures->CreateTexture(*t, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true));
    }
    void TearDown() override
    {
        m_A.Release();
        m_B.Release();
        m_Textures.reset();
        RealDeviceTest::TearDown();
    }

    std::unique_ptr<CTextureManager> m_Textures;
    CTexture m_A, m_B;
};

} // namespace

TEST(Material, NewMaterialIsEmptyWithSmoothOn)
{
    const CMaterial material;
    EXPECT_EQ(0, material.GetCountTextures());
    EXPECT_EQ(-1, material.m_RenderSeting);
    EXPECT_EQ(-1, material.m_Declaration);
    EXPECT_EQ(1, material.GetSmooth());
    const D3DMATERIAL9 zero{};
    // Comparing the raw bytes covers each colour and the power at once.
    EXPECT_EQ(0, std::memcmp(&zero, &material.m_D3DMaterial, sizeof zero));
}

TEST(Material, AlphaTouchesOnlyDiffuseAndAmbient)
{
    CMaterial material;
    // A value other than both 0 and 0.5 shows whether the call below overwrites it.
    material.m_D3DMaterial.Specular.a = 0.25f;
    material.SetAlphaD3DMaterial(0.5f);
    EXPECT_EQ(0.5f, material.m_D3DMaterial.Diffuse.a);
    EXPECT_EQ(0.5f, material.m_D3DMaterial.Ambient.a);
    EXPECT_EQ(0.25f, material.m_D3DMaterial.Specular.a);
    EXPECT_EQ(0.0f, material.m_D3DMaterial.Emissive.a);
}

TEST_F(MaterialTest, StackBoundsAreCheckedAndPopOnEmptyDoesNothing)
{
    CMaterial material;
    material.PopTexture();
    material.PushTexture(m_A);
    material.PushTexture(m_A);
    // Both entries were the first texture, so reading the second one's ID back proves that entry 1
    // was replaced.
    EXPECT_EQ(1, material.SetTexture(1, m_B));
    CTexture out;
    EXPECT_EQ(1, material.GetTexture(1, out));
    EXPECT_EQ(m_B.GetID(), out.GetID());
    // With two textures, 0 and 1 are the valid numbers. SetTexture reports a bad number, whereas
    // GetTexture just returns 0, which is why the report is cleared in between.
    EXPECT_EQ(0, material.SetTexture(2, m_B));
    EXPECT_EQ("Invalid number = 2 texture.", LastReport());
    ClearReport();
    EXPECT_EQ(0, material.GetTexture(2, out));
    EXPECT_EQ(0, material.GetTexture(-1, out));
    EXPECT_EQ("<none>", LastReport());
    material.PopTexture();
    EXPECT_EQ(1, material.GetCountTextures());
}

TEST_F(MaterialTest, CloneSharesOrCopiesTextures)
{
    CMaterial src;
    src.m_RenderSeting = 3;
    src.m_Declaration = 12;
    src.SetSmooth(0);
    src.m_D3DMaterial.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    src.PushTexture(m_A);
    src.PushTexture(m_B);

    CMaterial shared;
    // The target starts with a texture of its own: a count of 2 after the clone, not 3, shows that
    // the old stack is replaced.
    shared.PushTexture(m_B);
    shared.Clone(src, 0);
    ASSERT_EQ(2, shared.GetCountTextures());
    EXPECT_EQ(m_A.GetID(), shared.m_Textures[0].GetID());
    EXPECT_EQ(m_B.GetID(), shared.m_Textures[1].GetID());
    EXPECT_EQ(3, shared.m_RenderSeting);
    EXPECT_EQ(12, shared.m_Declaration);
    EXPECT_EQ(0, shared.GetSmooth());
    EXPECT_EQ(0.5f, shared.m_D3DMaterial.Diffuse.g);

    CMaterial own;
    // With the flag at 1 the clone gets new textures, with other IDs but the same size and format,
    // where 0 shared the IDs of the source.
    own.Clone(src, 1);
    ASSERT_EQ(2, own.GetCountTextures());
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(own.m_Textures[i].Empty());
        EXPECT_NE(src.m_Textures[i].GetID(), own.m_Textures[i].GetID());
        EXPECT_EQ(4u, own.m_Textures[i].GetWidth());
        EXPECT_EQ(D3DFMT_A8R8G8B8, own.m_Textures[i].GetFormat());
    }
}
