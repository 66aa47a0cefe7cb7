// Skinned drawing through the render system on the real device: a bar of two
// bones drawn in two poses and placed by the world matrix, the matrices and
// states each bone group sends, palettes the device cannot blend, what is left
// on the device for the next draw, and the animated members without a mesh
// manager.
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "Render/MeshManager/AnimationMesh.h"
#include "Render/MeshManager/Mesh.h"
#include "Render/MeshManager/MeshManager.h"
#include "Render/MeshManager/ZelBuilder.h"
#include "Render/RenderSystem/RenderSystemFixture.h"

using namespace zelcore;
using zeltest::RenderSystemTest;

namespace {

constexpr D3DCOLOR kBackground = 0x000040;
constexpr D3DCOLOR kGreen = 0x00FF00;

void WriteFile(const char* name, const std::vector<unsigned char>& bytes)
{
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class RenderAnimationMeshTest : public RenderSystemTest {
  protected:
    // Opens the device, writes the model and loads it; the view and the
    // projection are the identity, so the model's x and y are clip space.
    void OpenWith(const zeltest::SZelModelDesc& model)
    {
        ASSERT_TRUE(Open());
        WriteFile("bar.zel", zeltest::BuildZel({model}).bytes);
        ASSERT_EQ(ZEL_OK, m_Render->LoadAnimationMesh(ZW("bar.zel"), m_Mesh, 0, 0));
        const zelmath::Mat4f identity = zelmath::Mat4f::Identity();
        m_Render->SetTransform(D3DTS_VIEW, &identity);
        m_Render->SetTransform(D3DTS_PROJECTION, &identity);
        m_Render->SetTransform(D3DTS_WORLD, &identity);
    }

    // One frame with the mesh posed at the time; false when it did not draw.
    bool DrawAt(float time)
    {
        m_Mesh.Update(time);
        BeginFrame(0xFF000040);
        const ZELRESULT drawn = m_Render->RenderAnimationMesh(m_Mesh);
        return m_Render->End() == ZEL_OK && drawn == ZEL_OK && Screen();
    }

    zelmath::Mat4f DeviceMatrix(DWORD state)
    {
        D3DMATRIX m;
        m_Render->GetDevice()->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(state), &m);
        zelmath::Mat4f out;
        std::memcpy(out.m, &m, sizeof out.m);
        return out;
    }

    DWORD DeviceState(D3DRENDERSTATETYPE state)
    {
        DWORD value = 0;
        m_Render->GetDevice()->GetRenderState(state, &value);
        return value;
    }

    void TearDown() override
    {
        m_Mesh.Release();
        RenderSystemTest::TearDown();
    }

    CAnimationMesh m_Mesh;
};

void ExpectMatrix(const zelmath::Mat4f& expected, const zelmath::Mat4f& actual)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.m[i], actual.m[i], 1e-6f) << "element " << i;
}

TEST_F(RenderAnimationMeshTest, TheBarBendsAtItsJointInTheSecondPose)
{
    OpenWith(zeltest::BendingBar());
    ASSERT_EQ(ZEL_OK, m_Mesh.PlayAnimation(ZW("Bend")));
    ASSERT_TRUE(DrawAt(0.0f));
    EXPECT_EQ(kGreen, Pixel(80, 30));      // upper half, upright
    EXPECT_EQ(kGreen, Pixel(80, 90));      // lower half
    EXPECT_EQ(kBackground, Pixel(40, 60)); // where the bent half will lie
    EXPECT_EQ(kBackground, Pixel(100, 60));

    ASSERT_TRUE(DrawAt(1.0f));
    EXPECT_EQ(kBackground, Pixel(80, 30));
    EXPECT_EQ(kGreen, Pixel(40, 60));
    EXPECT_EQ(kGreen, Pixel(20, 60));
    EXPECT_EQ(kGreen, Pixel(80, 90)); // the root bone did not move
    EXPECT_EQ(kBackground, Pixel(100, 60));
}

TEST_F(RenderAnimationMeshTest, TheWorldMatrixPlacesTheSkinAndIsPutBackForTheNextDraw)
{
    // The root bone lifts its half a little, so matrix 0 differs from the world.
    zeltest::SZelModelDesc model = zeltest::BendingBar();
    model.bones[0].offset = zeltest::SZelMatrix::Translation(0, 0.1f, 0);
    OpenWith(model);
    ASSERT_EQ(ZEL_OK, m_Mesh.PlayAnimation(ZW("Bend")));
    const zelmath::Mat4f world = zelmath::Mat4f::Translation(0.5f, 0.0f, 0.0f);
    m_Render->SetTransform(D3DTS_WORLD, &world);
    ASSERT_TRUE(DrawAt(1.0f));
    EXPECT_EQ(kGreen, Pixel(120, 90));
    EXPECT_EQ(kBackground, Pixel(80, 90));
    EXPECT_EQ(kGreen, Pixel(60, 60)); // bent half, from x -0.3 to 0.5
    EXPECT_EQ(kBackground, Pixel(20, 60));
    ExpectMatrix(world, DeviceMatrix(D3DTS_WORLD));
    EXPECT_EQ(static_cast<DWORD>(D3DVBF_DISABLE), DeviceState(D3DRS_VERTEXBLEND));
    // Bone 1's final matrix (the quarter turn) under the world matrix.
    const zelmath::Mat4f turn = m_Mesh.GetBones()[1].m_FinalMatrix;
    EXPECT_FLOAT_EQ(-1.0f, turn.m[4]);
    ExpectMatrix(turn * world, DeviceMatrix(D3DTS_WORLDMATRIX(1)));
}

TEST_F(RenderAnimationMeshTest, AStaticMeshDrawnNextIsNotBlendedWithTheBonesLeftOnTheDevice)
{
    OpenWith(zeltest::BendingBar());
    // The same file read as a static mesh: blend-weighted vertices, upright.
    CMesh upright;
    ASSERT_EQ(ZEL_OK, m_Render->LoadMesh(ZW("bar.zel"), upright, 0, 0, true, false, false));
    ASSERT_EQ(ZEL_OK, m_Mesh.PlayAnimation(ZW("Bend")));
    m_Mesh.Update(1.0f);
    BeginFrame(0xFF000040);
    ASSERT_EQ(ZEL_OK, m_Render->RenderAnimationMesh(m_Mesh));
    ASSERT_EQ(ZEL_OK, m_Render->RenderMesh(upright, 0, 0));
    ASSERT_EQ(ZEL_OK, m_Render->End());
    ASSERT_TRUE(Screen());
    EXPECT_EQ(kGreen, Pixel(40, 60)); // the animated bar, bent
    EXPECT_EQ(kGreen, Pixel(80, 30)); // the static bar's upper half, upright
}

TEST_F(RenderAnimationMeshTest, TheSkinIsDrawnAgainAfterADisplayModeChange)
{
    OpenWith(zeltest::BendingBar());
    ASSERT_EQ(ZEL_OK, m_Mesh.PlayAnimation(ZW("Bend")));
    ASSERT_EQ(ZEL_OK, m_Render->ReleaseAndSave());
    int fullScreen = 0;
    ASSERT_EQ(ZEL_OK, m_Window->ReInit(kWidth, kHeight, fullScreen));
    SDevInitParams params = Params(kWidth, kHeight);
    ASSERT_EQ(ZEL_OK, m_Render->ReInit(m_Window->GetHWnd(), params));
    const zelmath::Mat4f identity = zelmath::Mat4f::Identity();
    m_Render->SetTransform(D3DTS_VIEW, &identity);
    m_Render->SetTransform(D3DTS_PROJECTION, &identity);
    m_Render->SetTransform(D3DTS_WORLD, &identity);
    ASSERT_TRUE(DrawAt(1.0f));
    EXPECT_EQ(kGreen, Pixel(40, 60));
    EXPECT_EQ(kGreen, Pixel(80, 90));
    EXPECT_EQ(kBackground, Pixel(80, 30));
}

TEST_F(RenderAnimationMeshTest, EachBoneGroupSendsItsPaletteAndBlendState)
{
    OpenWith(zeltest::BendingBar());
    ASSERT_EQ(ZEL_OK, m_Mesh.PlayAnimation(ZW("Bend")));
    ASSERT_TRUE(DrawAt(1.0f)); // binds the material once, so the next draw sends only skinning
    m_Render->Begin();
    m_Render->Clear();
    const SDeviceStatistics before = Stats();
    ASSERT_EQ(ZEL_OK, m_Render->RenderAnimationMesh(m_Mesh));
    const SDeviceStatistics after = Stats();
    m_Render->End();
    // Group 0: matrix 0; group 1: matrices 0 and 1; then world matrix 0 put back.
    EXPECT_EQ(4u, after.Transforms - before.Transforms);
    // Blend state 1 for group 1 (0 for group 0 is already set), then 0 again.
    EXPECT_EQ(2u, after.RenderStates - before.RenderStates);
    EXPECT_EQ(2u, after.Draws - before.Draws);
    EXPECT_EQ(4u, after.Primitives - before.Primitives);
    EXPECT_EQ(1u, after.Materials - before.Materials); // one sub-mesh
}

TEST_F(RenderAnimationMeshTest, APaletteBeyondFourMatricesIsDrawnWithoutMatricesOrBlendState)
{
    zeltest::SZelModelDesc model = zeltest::BendingBar();
    const uint32_t unused = SBoneGroup::kUnusedSlot;
    model.subMeshes[0].groups = {{0, 4, {unused, unused, unused, unused, 1}}};
    OpenWith(model);
    ASSERT_TRUE(DrawAt(0.0f));
    m_Render->Begin();
    const SDeviceStatistics before = Stats();
    ASSERT_EQ(ZEL_OK, m_Render->RenderAnimationMesh(m_Mesh));
    const SDeviceStatistics after = Stats();
    m_Render->End();
    EXPECT_EQ(0u, after.Transforms - before.Transforms);
    EXPECT_EQ(0u, after.RenderStates - before.RenderStates);
    EXPECT_EQ(1u, after.Draws - before.Draws);
}

TEST_F(RenderAnimationMeshTest, AGroupWithOnlyALaterSlotSendsThatSlotAndBlendsUpToIt)
{
    zeltest::SZelModelDesc model = zeltest::BendingBar();
    model.subMeshes[0].groups = {{6, 2, {SBoneGroup::kUnusedSlot, 1}}};
    OpenWith(model);
    ASSERT_EQ(ZEL_OK, m_Mesh.PlayAnimation(ZW("Bend")));
    ASSERT_TRUE(DrawAt(1.0f));
    // Only the upper half, bent: weight 0 on matrix 0 leaves matrix 1 alone.
    EXPECT_EQ(kGreen, Pixel(40, 60));
    EXPECT_EQ(kBackground, Pixel(80, 90));
    m_Render->Begin();
    const SDeviceStatistics before = Stats();
    ASSERT_EQ(ZEL_OK, m_Render->RenderAnimationMesh(m_Mesh));
    const SDeviceStatistics after = Stats();
    m_Render->End();
    EXPECT_EQ(2u, after.Transforms - before.Transforms); // slot 1, then world 0 put back
    EXPECT_EQ(2u, after.RenderStates - before.RenderStates);
}

TEST_F(RenderAnimationMeshTest, TheTwoNumbersOfTheLoadChangePlaces)
{
    ASSERT_TRUE(Open());
    WriteFile("bar.zel", zeltest::BuildZel({zeltest::BendingBar()}).bytes);
    ClearReports();
    // (first 0, second 1) is model 1, which the file does not hold.
    EXPECT_EQ(ZEL_FAIL, m_Render->LoadAnimationMesh(ZW("bar.zel"), m_Mesh, 0, 1));
    EXPECT_TRUE(Reported("Invalid number model."));
    EXPECT_EQ(-1, m_Mesh.GetID());
    // (first 1, second 0) is model 0 in mode 1: a unique record, which a
    // shared load does not find.
    ASSERT_EQ(ZEL_OK, m_Render->LoadAnimationMesh(ZW("bar.zel"), m_Mesh, 1, 0));
    CAnimationMesh shared;
    ASSERT_EQ(ZEL_OK, m_Render->LoadAnimationMesh(ZW("bar.zel"), shared, 0, 0));
    EXPECT_NE(m_Mesh.GetID(), shared.GetID());
}

TEST_F(RenderAnimationMeshTest, AnimatedMembersWithoutAMeshManagerReportAndFail)
{
    CAnimationMesh mesh;
    ClearReports();
    EXPECT_EQ(ZEL_FAIL, m_Render->RenderAnimationMesh(mesh));
    EXPECT_TRUE(Reported("RenderAnimationMesh. Null mesh manager!!!"));
    EXPECT_EQ(ZEL_FAIL, m_Render->LoadAnimationMesh(ZW("bar.zel"), mesh, 0, 0));
    EXPECT_TRUE(Reported("LoadAnimationMesh. Null mesh manager!!!"));
}

TEST_F(RenderAnimationMeshTest, AnEmptyHandleIsNotDrawn)
{
    OpenWith(zeltest::BendingBar());
    CAnimationMesh empty;
    ClearReports();
    m_Render->Begin();
    EXPECT_EQ(ZEL_FAIL, m_Render->RenderAnimationMesh(empty));
    m_Render->End();
    EXPECT_TRUE(Reported("GetAnimationMeshPoint. Invalid ID AnimationMesh. ID = -1"));
}

TEST_F(RenderAnimationMeshTest, AnOpenTwoDimensionalBlockIsClosedFirst)
{
    OpenWith(zeltest::BendingBar());
    ASSERT_EQ(ZEL_OK, m_Render->Begin2DDraw(false));
    ASSERT_EQ(ZEL_OK, m_Render->End2DDraw(false));
    ASSERT_EQ(ZEL_OK, m_Mesh.PlayAnimation(ZW("Bend")));
    ASSERT_TRUE(DrawAt(0.0f));
    // Drawn under the identity view and projection, not the 2D ones.
    EXPECT_EQ(kGreen, Pixel(80, 30));
    ExpectMatrix(zelmath::Mat4f::Identity(), DeviceMatrix(D3DTS_VIEW));
}

} // namespace
