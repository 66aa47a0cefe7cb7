// The light manager on the real device: it holds a reference on the device it
// drives, so the game may let go of the device before the manager goes.
#include <memory>

#include <gtest/gtest.h>

#include "Render/LightManager/LightManager.h"
#include "Support/DeviceFixture.h"

using namespace zelcore;

namespace {

// Checks on a real Direct3D 9 device how many references the light manager holds and when it gives
// them back. Each test takes a step, such as copying the manager, moving it to a recreated device
// or releasing it, and compares the device's reference count with the owners left at that point:
// the game's pointer plus one for a manager or copy that is attached. The lights must survive the
// same steps, so two tests also read them back from the device.
class LightManagerDeviceTest : public zeltest::DeviceFixture {
  protected:
    ULONG References(IDirect3DDevice9* device)
    {
        // AddRef returns the count after the increment, so one is taken off: with the game and one
        // manager it returns 3 and the result is 2.
        const ULONG refs = device->AddRef() - 1;
        device->Release();
        return refs;
    }
};

} // namespace

TEST_F(LightManagerDeviceTest, TheManagerOutlivesTheGamesReferenceToItsDevice)
{
    auto lights = std::make_unique<CLightManager>(m_Device);
    EXPECT_EQ(References(m_Device), 2u);
    CLightManager copy(*lights);
    EXPECT_EQ(References(m_Device), 3u) << "a copy holds a reference of its own";
    copy.Release();
    EXPECT_EQ(References(m_Device), 2u);

    int id = lights->CreateLight();
    lights->SetType(id, D3DLIGHT_DIRECTIONAL);
    // From the Release below, only the manager's reference keeps this raw pointer valid, so it
    // must not be used after the reset.
    IDirect3DDevice9* device = m_Device;
    m_Device = nullptr;
    EXPECT_EQ(device->Release(), 1u) << "the game's reference goes first";
    EXPECT_EQ(lights->EnableLight(id, true), 1);
    BOOL enabled = FALSE;
    ASSERT_EQ(device->GetLightEnable(0, &enabled), D3D_OK);
    EXPECT_EQ(enabled, TRUE);
    // Disables the light on the device, then lets the device go.
    lights.reset();
}

TEST_F(LightManagerDeviceTest, ReInitMovesTheReferenceToTheNewDevice)
{
    CLightManager lights(m_Device);
    IDirect3DDevice9* old = m_Device;
    // Our own reference keeps the old device alive through RecreateDevice, so the count of 2 is
    // this one plus the manager's.
    old->AddRef();
    ASSERT_NE(RecreateDevice(), nullptr);
    EXPECT_EQ(References(old), 2u);
    EXPECT_EQ(lights.ReInit(m_Device), 0);
    EXPECT_EQ(References(m_Device), 2u);
    EXPECT_EQ(old->Release(), 0u) << "the manager gave the old device back";
    lights.Release();
    EXPECT_EQ(References(m_Device), 1u);
}

TEST_F(LightManagerDeviceTest, ReleaseAndSaveLetsTheDeviceGoAndReInitPutsTheLightsOnTheNewOne)
{
    CLightManager lights(m_Device);
    const int id = lights.CreateLight();
    lights.SetType(id, D3DLIGHT_POINT);
    lights.SetRange(id, 5.0f);
    ASSERT_EQ(lights.EnableLight(id, true), 1);
    EXPECT_EQ(lights.ReleaseAndSave(), 0);
    EXPECT_EQ(References(m_Device), 1u) << "only the game's reference is left";
    ASSERT_NE(RecreateDevice(), nullptr);
    EXPECT_EQ(lights.ReInit(m_Device), 0);
    D3DLIGHT9 light{};
    ASSERT_EQ(m_Device->GetLight(0, &light), D3D_OK);
    EXPECT_EQ(light.Type, D3DLIGHT_POINT);
    EXPECT_EQ(light.Range, 5.0f);
    BOOL enabled = FALSE;
    ASSERT_EQ(m_Device->GetLightEnable(0, &enabled), D3D_OK);
    EXPECT_EQ(enabled, TRUE);
}
