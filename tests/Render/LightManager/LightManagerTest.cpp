// The light registry: ID reuse, which device index each enabled light takes,
// the waiting list, and what reaches the device (read from its statistics).
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Core/Error.h"
#include "Core/Report.h"
#include "Platform/Text/WideConvert.h"
#include "Render/LightManager/LightManager.h"
#include "Render/RenderSetingsManager/RecordingDevice.h"
#include "Render/RenderSetingsManager/SetingsTestSupport.h"

using namespace zelcore;
using namespace zeltest;

namespace {

// Drives the light manager against a recording device that offers two light indices, while three
// lights exist before each test, so with all of them enabled one has to wait. Changes go in
// through the manager and are checked from two sides: the slot list it returns, and the calls,
// counters and light records kept by the device. The slot list holds light IDs by device index,
// with -1 for a free index, and the waiting lights follow after the device's own entries.
class LightTest : public ::testing::Test {
protected:
    DWORD DeviceCalls()
    {
        // Parameter calls and enable calls are added up, so an unchanged sum shows that neither
        // kind reached the device.
        const SDeviceStatistics s = m_Device.Stats();
        return s.Lights + s.LightEnables;
    }
    std::vector<int> Slots() const { return m_Lights->GetSlots(); }

    // Declaration order matters here: the device must exist before the manager is built on it, and
    // the manager before it creates the lights. Destruction runs the other way round, so the
    // manager goes before its device.
    RecordingDevice m_Device{2};
    std::unique_ptr<CLightManager> m_Lights = std::make_unique<CLightManager>(&m_Device);
    // The first ID is 0, so the three lights take the valid range and the next new ID is 3.
    int a = m_Lights->CreateLight(), b = m_Lights->CreateLight(), c = m_Lights->CreateLight();
};

} // namespace

TEST_F(LightTest, NewLightIsDisabledWithUnitLinearAttenuation)
{
    const SLight* light = m_Lights->GetLight(a);
    ASSERT_NE(nullptr, light);
    EXPECT_FALSE(light->m_bEnable);
    EXPECT_EQ(-1, light->m_Index);
    EXPECT_EQ(0, static_cast<int>(light->m_Light.Type));
    EXPECT_EQ(1.0f, light->m_Light.Attenuation1);
    EXPECT_EQ(0.0f, light->m_Light.Range);
    EXPECT_EQ((std::vector<int>{-1, -1}), Slots());
}

TEST_F(LightTest, LightsBeyondTheLimitWaitAndMoveUpWhenOneIsDisabled)
{
    m_Lights->SetType(c, D3DLIGHT_POINT);
    m_Lights->SetRange(c, 7.0f);
    EXPECT_EQ(1, m_Lights->EnableLight(a, true));
    EXPECT_EQ(1, m_Lights->EnableLight(b, true));
    const DWORD beforeC = DeviceCalls();
    EXPECT_EQ(1, m_Lights->EnableLight(c, true));
    EXPECT_EQ(beforeC, DeviceCalls()) << "a waiting light costs no device call";
    // The third entry lies past the two device indices, which is what marks c as waiting.
    EXPECT_EQ((std::vector<int>{a, b, c}), Slots());

    // Forget the calls made by the enables, so the list below holds only what disabling a causes.
    m_Device.m_LightCalls.clear();
    EXPECT_EQ(1, m_Lights->EnableLight(a, false));
    // Index 0 is first disabled for a, then gets the parameters of c, and only then is enabled
    // again, so c never lights the scene with the values of a.
    EXPECT_EQ((std::vector<std::pair<char, DWORD>>{{'D', 0}, {'L', 0}, {'E', 0}}), m_Device.m_LightCalls);
    // The waiting light takes the freed index 0 and b stays at index 1; enabled lights are not
    // shifted.
    EXPECT_EQ((std::vector<int>{c, b}), Slots());
    EXPECT_EQ(0, m_Lights->GetLight(c)->m_Index);
    EXPECT_EQ(7.0f, m_Device.m_LightRecords.at(0).Range);
}

TEST_F(LightTest, RepeatedEnableOrDisableAndWaitingDisableMakeNoDeviceCall)
{
    m_Lights->EnableLight(a, true);
    m_Lights->EnableLight(b, true);
    m_Lights->EnableLight(c, true);
    const DWORD before = DeviceCalls();
    EXPECT_EQ(1, m_Lights->EnableLight(a, true));
    // c is only waiting, so it just leaves the list; the second call finds it already disabled and
    // still returns 1.
    EXPECT_EQ(1, m_Lights->EnableLight(c, false));
    EXPECT_EQ(1, m_Lights->EnableLight(c, false));
    EXPECT_EQ(before, DeviceCalls());
    EXPECT_EQ((std::vector<int>{a, b}), Slots());
}

TEST_F(LightTest, ParametersReachTheDeviceOnlyOnUpdateOrReset)
{
    m_Lights->EnableLight(a, true);
    m_Lights->SetDiffuse(a, {0.5f, 0.25f, 1.0f, 1.0f});
    // The setter changed only the manager's copy; the device still has the black diffuse it was
    // given by EnableLight.
    EXPECT_EQ(0.0f, m_Device.m_LightRecords.at(0).Diffuse.r);
    EXPECT_EQ(1, m_Lights->UpdateLight(a));
    EXPECT_EQ(0.5f, m_Device.m_LightRecords.at(0).Diffuse.r);
    EXPECT_EQ(0.25f, m_Device.m_LightRecords.at(0).Diffuse.g);

    m_Lights->SetPosition(a, {1.0f, 2.0f, 3.0f});
    // With the records gone, at(0) below can find only what Reset sends. The position was set
    // without UpdateLight, so finding z = 3 shows that Reset sends the current values.
    m_Device.m_LightRecords.clear();
    const SDeviceStatistics before = m_Device.Stats();
    EXPECT_EQ(0, m_Lights->Reset());
    EXPECT_EQ(before.Lights + 1, m_Device.Stats().Lights) << "only the light on a device index is sent";
    EXPECT_EQ(3.0f, m_Device.m_LightRecords.at(0).Position.z);
}

TEST_F(LightTest, DeleteDisablesOnTheDeviceAndTheIDIsReusedFresh)
{
    m_Lights->SetRange(b, 3.0f);
    m_Lights->EnableLight(b, true);
    // DeleteLight writes -1 into the variable it is given, so it gets a copy and b stays usable
    // for the checks below.
    int id = b;
    EXPECT_EQ(1, m_Lights->DeleteLight(id));
    EXPECT_EQ(-1, id);
    EXPECT_FALSE(m_Device.m_LightEnabled.at(0));
    // A freed ID is handed out before a new one, and the light behind it starts from defaults: the
    // range is 0 again, not 3. With no free ID left, the next light gets 3.
    EXPECT_EQ(b, m_Lights->CreateLight());
    EXPECT_EQ(0.0f, m_Lights->GetLight(b)->m_Light.Range);
    EXPECT_EQ(3, m_Lights->CreateLight());

    int twice = a;
    EXPECT_EQ(1, m_Lights->DeleteLight(twice));
    // The first delete set the variable to -1, so the old ID is put back to try it again. Were it
    // listed as free twice, the two creates below would both return it; instead they return a and
    // then the new ID 4.
    twice = a;
    EXPECT_EQ(0, m_Lights->DeleteLight(twice)) << "a free ID is not freed twice";
    EXPECT_EQ(a, m_Lights->CreateLight());
    EXPECT_EQ(4, m_Lights->CreateLight());
    // An ID of -1 means no light, so deleting it succeeds, while another negative such as -5 is
    // refused as invalid.
    int none = -1;
    EXPECT_EQ(1, m_Lights->DeleteLight(none));
}

TEST_F(LightTest, DisableAllLeavesExactlyTheDeviceSlots)
{
    for (int id : {a, b, c}) m_Lights->EnableLight(id, true);
    // c is waiting at this moment and must not move up as a and b leave; its entry goes too, so
    // the list shrinks from three to two.
    m_Lights->DisableAllLights();
    EXPECT_EQ((std::vector<int>{-1, -1}), Slots());
    for (int id : {a, b, c}) EXPECT_FALSE(m_Lights->GetLight(id)->m_bEnable);
    EXPECT_EQ(1, m_Lights->EnableLight(c, true));
    EXPECT_EQ(0, m_Lights->GetLight(c)->m_Index);
}

TEST_F(LightTest, InvalidIDsAreReported)
{
    CLightManager& l = *m_Lights;
    struct Case {
        std::function<int()> call;
        const char* message;
    };
    const Case cases[] = {
        {[&] { return l.UpdateLight(-1); }, "UpdateLight. Invalid id light. ID = -1."},
        {[&] { return l.EnableLight(9, true); }, "EnableLight. Invalid id light. ID = 9."},
        {[&] { return l.SetFalloff(3, 1.0f); }, "SetFallof. Invalid id light. ID = 3."},
        {[&] { return l.SetDiffuse(-2, {}); }, "SetDiffuse. Invalid id light. ID = -2."},
        {[&] { return l.SetAttenuation2(5, 1.0f); }, "SetAttenuation2. Invalid id light. ID = 5."},
        {[&] { return l.SetType(3, D3DLIGHT_SPOT); }, "SetType. Invalid id light. ID = 3."},
        {[&] {
             int bad = -5;
             return l.DeleteLight(bad);
         },
         "DeleteLight. Invalid id light. ID = -5."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(0, c.call()) << c.message;
        EXPECT_EQ(c.message, LastReport());
    }
}

TEST_F(LightTest, EachSettersReportNamesTheSetterNotASharedHelper)
{
    CLightManager& l = *m_Lights;
    const std::function<int()> setters[] = {
        [&] { return l.SetType(7, D3DLIGHT_SPOT); }, [&] { return l.SetDiffuse(7, {}); },
        [&] { return l.SetPosition(7, {}); },        [&] { return l.SetRange(7, 1.0f); },
        [&] { return l.SetPhi(7, 1.0f); },
    };
    // A set keeps equal line numbers once. If the setters reported through one common place, they
    // would share a line and the size would fall below five.
    std::set<int> lines;
    for (const auto& set : setters) {
        EXPECT_EQ(0, set());
        const std::string file = zelplat::WideToUtf8(PendingError().m_File);
        EXPECT_NE(file.find("LightManager.cpp"), std::string::npos) << file;
        lines.insert(PendingError().m_Line);
    }
    EXPECT_EQ(lines.size(), std::size(setters));
}

TEST_F(LightTest, RefusedSetLightLeavesTheLightEnabledWithoutIndex)
{
    m_Device.m_RefuseSetLight = true;
    EXPECT_EQ(0, m_Lights->EnableLight(a, true));
    EXPECT_EQ("EnableLight. SetLight ID = 0 index = 0.", LastReport());
    // The enable flag stays set although the device refused the parameters; the index of -1 tells
    // that the light is not on the device.
    EXPECT_TRUE(m_Lights->GetLight(a)->m_bEnable);
    EXPECT_EQ(-1, m_Lights->GetLight(a)->m_Index);
}

TEST_F(LightTest, ReInitSendsLightsToTheNewDevice)
{
    m_Lights->EnableLight(a, true);
    RecordingDevice fresh(2);
    EXPECT_EQ(0, m_Lights->ReInit(&fresh));
    EXPECT_EQ(1u, fresh.Stats().Lights);
    EXPECT_TRUE(fresh.m_LightEnabled.at(0));
    EXPECT_EQ(ZEL_FAIL, m_Lights->ReInit(nullptr));
    // The local device is destroyed when this body ends, before the fixture's members, so the
    // manager must go first, while the device still exists.
    m_Lights.reset();
}

TEST(LightManagerLimit, ADeviceWithoutALimitGetsEightSlots)
{
    // All bits set stands for a device that names no limit; the manager then uses eight slots
    // instead of the reported number.
    RecordingDevice unlimited(0xFFFFFFFFu);
    CLightManager lights(&unlimited);
    EXPECT_EQ(8, lights.GetMaxActiveLights());
    std::vector<int> ids;
    for (int i = 0; i < 9; ++i) {
        ids.push_back(lights.CreateLight());
        EXPECT_EQ(1, lights.EnableLight(ids.back(), true));
    }
    EXPECT_EQ(9u, lights.GetSlots().size()) << "eight on the device, the ninth waiting";
    EXPECT_EQ(ids[8], lights.GetSlots()[8]);
}

TEST(LightManagerWithoutDevice, EveryEnabledLightWaits)
{
    // Building without a device is reported but still gives a usable manager. It has no device
    // indices, so the slot list starts empty and an enabled light goes straight to waiting.
    CLightManager lights(nullptr);
    EXPECT_EQ("Null memory\n", LastReport());
    EXPECT_EQ(0, lights.GetMaxActiveLights());
    const int id = lights.CreateLight();
    EXPECT_EQ(1, lights.EnableLight(id, true));
    EXPECT_EQ((std::vector<int>{id}), lights.GetSlots());
    EXPECT_EQ(1, lights.EnableLight(id, false));
    EXPECT_TRUE(lights.GetSlots().empty());
}
