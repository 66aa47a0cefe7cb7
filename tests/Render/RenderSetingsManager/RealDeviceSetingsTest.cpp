// The render settings manager on the real headless device: the caches and the
// resend after a device reset, counted by the device's own statistics.
#include <set>

#include <gtest/gtest.h>

#include "Render/RenderSetingsManager/RealDeviceFixture.h"
#include "Render/LightManager/LightManager.h"
#include "Render/RenderSetingsManager/RenderSetingsManager.h"
#include "Render/RenderSetingsManager/SetingsTestSupport.h"

using namespace zelcore;
using namespace zeltest;

// Binds settings and lights on the device and compares snapshots of its call counters taken before
// and after each step, so what is tested is how many calls get through, not just the final state.
// Both tests then reset the device and ask the manager to send its state again. The order matters:
// a baseline snapshot has to come after the device's own reset and before the manager's.
TEST_F(RealDeviceTest, CachedBindsSendNothingAndResetSendsEveryMarkedState)
{
    CRenderSetingsManager manager(m_Device);
    ASSERT_EQ(ZEL_OK, manager.LoadSetingsFromXml(ZW("RenderSetings.xml"), 1));
    const int solid = manager.GetRenderSetingID(ZW("MT_TEXTURE_SOLID"));
    const int alpha = manager.GetRenderSetingID(ZW("MT_TEXTURE_ALPHA_2D"));
    ASSERT_GE(solid, 0);
    ASSERT_GE(alpha, 0);

    ASSERT_EQ(ZEL_OK, manager.BindRenderSeting(solid, 1));
    ASSERT_EQ(ZEL_OK, manager.BindRenderSeting(alpha, 1));
    const SDeviceStatistics bound = Sent();
    // The last bind was alpha, so each of these 20 binds changes the setting and none is a plain
    // repeat.
    for (int i = 0; i < 10; ++i) {
        manager.BindRenderSeting(solid, 1);
        manager.BindRenderSeting(alpha, 1);
    }
    const SDeviceStatistics again = Sent();
    // Only the states where the two settings differ go out on each switch.
    CRenderSeting a, b;
    manager.GetRenderSeting(solid, a);
    manager.GetRenderSeting(alpha, b);
    // Without a cache, 20 binds would send about 20 times a setting's state count; with 30 states
    // that is 600. Staying strictly below shows that shared values were held back.
    EXPECT_LT(again.RenderStates - bound.RenderStates, 20u * a.m_RenderStates.size());
    // The loop ended on alpha, so this bind repeats the current setting and must add nothing to
    // the count.
    ASSERT_EQ(ZEL_OK, manager.BindRenderSeting(alpha, 1));
    EXPECT_EQ(again.RenderStates, Sent().RenderStates);

    // Every state either setting named is marked; a reset sends each once.
    std::set<int> renderStates;
    // A set, because a state named by both settings is sent once and must be counted once.
    for (const SParam2& p : a.m_RenderStates) renderStates.insert(p.m_State);
    for (const SParam2& p : b.m_RenderStates) renderStates.insert(p.m_State);
    ASSERT_EQ(D3D_OK, m_Device->SimulateDeviceLoss());
    // Has to come before the device's Reset, which in Direct3D 9 fails while default-pool
    // resources are still held.
    ASSERT_EQ(ZEL_OK, manager.ReleaseAndSave());
    ASSERT_EQ(D3D_OK, m_Device->Reset(&m_Params));
    const SDeviceStatistics beforeReset = Sent();
    ASSERT_EQ(ZEL_OK, manager.Reset());
    EXPECT_EQ(renderStates.size(), Sent().RenderStates - beforeReset.RenderStates);
    DWORD blend = 0;
    m_Device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(1u, blend) << "the device holds the last bound setting's value again";

    ASSERT_EQ(ZEL_OK, manager.ReInit(m_Device));
    EXPECT_EQ(4, manager.GetDeclarationID(ZW("XYZTex1")));
    // Baseline after ReInit: the first bind below sends one declaration, the second finds it
    // already bound.
    const DWORD declarations = Sent().Declarations;
    manager.BindDeclaration(4);
    manager.BindDeclaration(4);
    EXPECT_EQ(declarations + 1, Sent().Declarations);
}

TEST_F(RealDeviceTest, LightsAreSetAgainAfterAReset)
{
    CLightManager lights(m_Device);
    ASSERT_GT(lights.GetMaxActiveLights(), 0);
    const int id = lights.CreateLight();
    lights.SetType(id, D3DLIGHT_DIRECTIONAL);
    lights.SetDirection(id, {0.0f, 0.0f, 1.0f});
    ASSERT_EQ(1, lights.EnableLight(id, true));
    ASSERT_EQ(D3D_OK, m_Device->Reset(&m_Params));
    // One light is enabled, so the resend should cost one SetLight and one LightEnable.
    const SDeviceStatistics before = Sent();
    EXPECT_EQ(0, lights.Reset());
    EXPECT_EQ(before.Lights + 1, Sent().Lights);
    EXPECT_EQ(before.LightEnables + 1, Sent().LightEnables);
    BOOL enabled = FALSE;
    m_Device->GetLightEnable(0, &enabled);
    EXPECT_TRUE(enabled);
}
