// Named render settings: reading, the registry's slots and names, binding
// through the state caches (checked with the device's call statistics), the
// smooth filters, device reset and re-creation, and refused numbers.
#include <string>

#include <gtest/gtest.h>

#include "Render/RenderSetingsManager/RecordingDevice.h"
#include "Render/RenderSetingsManager/RenderSetingsManager.h"
#include "Render/RenderSetingsManager/SetingsTestSupport.h"
#include "Support/ReportCapture.h"

using namespace zelcore;
using namespace zeltest;

namespace {

// Runs the settings manager against a recording device that counts the calls reaching it and keeps
// the last value of each state. The fixture loads the same XML before every test, so a test starts
// with four filled slots: Blend 0, Solid 1, Smooth 2 and the repeated Blend 3. Tests then bind,
// change, delete or reload settings and compare call counts taken before and after a step; a count
// that stays put means the caches held the call back. Tests that need another depth surface, no
// device or the shipped settings file build a manager of their own.
constexpr DWORD kAlphaBlend = 27, kZWrite = 14, kAlphaRef = 24, kFogStart = 36;
// Sampler states and texture stage states are separate Direct3D numberings, so kAddressU and
// kColorOp can both be 1 without meaning the same entry.
constexpr DWORD kMag = 5, kMin = 6, kMip = 7, kAddressU = 1, kColorOp = 1;

// The order of the Material elements fixes the slot numbers the tests use, so a new one belongs at
// the end. Blend mixes good and unusable elements on purpose: of its seven render states the empty
// one, the unknown one and the one without a State attribute must vanish, leaving four. Stages "x"
// and 9 must vanish too, leaving only the sampler state of stage 1.
const char* const kSetings = R"(<Render>
  <Material Name="Blend">
    <RenderState State="D3DRS_ALPHABLENDENABLE">TRUE</RenderState>
    <RenderState State="D3DRS_ZWRITEENABLE">FALSE</RenderState>
    <RenderState State="D3DRS_ALPHAREF">0x10</RenderState>
    <RenderState State="D3DRS_FOGSTART">1.0</RenderState>
    <RenderState State="D3DRS_ALPHAREF"/>
    <RenderState State="D3DRS_UNKNOWN">1</RenderState>
    <RenderState>TRUE</RenderState>
    <Stage Num="1">
      <SamplerState Type="D3DSAMP_ADDRESSU">D3DTADDRESS_CLAMP</SamplerState>
      <TextureStageState Type="D3DTSS_COLOROP">D3DTOP_MODULATE</TextureStageState>
    </Stage>
    <Stage Num="x"><SamplerState Type="D3DSAMP_MAGFILTER">D3DTEXF_POINT</SamplerState></Stage>
    <Stage Num="9"><SamplerState Type="D3DSAMP_MAGFILTER">D3DTEXF_POINT</SamplerState></Stage>
  </Material>
  <Material Name="Solid">
    <RenderState State="D3DRS_ALPHABLENDENABLE">FALSE</RenderState>
    <RenderState State="D3DRS_ZWRITEENABLE">FALSE</RenderState>
  </Material>
  <Material><RenderState State="D3DRS_ZWRITEENABLE">TRUE</RenderState></Material>
  <Material Name="Smooth">
    <Stage Num="2">
      <SamplerState Type="smooth">false</SamplerState>
      <SamplerState Type="SMOOTH">True</SamplerState>
    </Stage>
  </Material>
  <Material Name="Blend"><RenderState State="D3DRS_ZWRITEENABLE">TRUE</RenderState></Material>
</Render>)";

class SetingsTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no test runs against a
    // half-loaded manager.
    void SetUp() override
    {
        m_File = WriteTempFile("setings.xml", kSetings);
        m_Manager = std::make_unique<CRenderSetingsManager>(&m_Device);
        ASSERT_EQ(ZEL_OK, m_Manager->LoadSetingsFromXml(m_File.c_str(), 1));
    }
    int Id(const char* name) { return m_Manager->GetRenderSetingID(Wide(name).c_str()); }
    // Returns a copy, so a snapshot kept in a test stays fixed while later calls raise the
    // device's own counters.
    SDeviceStatistics Sent() { return m_Device.Stats(); }
    // Reads the manager's cache, not the device. The result code is dropped and value starts at 0,
    // so a refused number would read as 0 here.
    DWORD Cached(DWORD state)
    {
        DWORD value = 0;
        m_Manager->GetRenderState(state, value);
        return value;
    }

    // Member order matters. The directory must be switched before the manager is created, and the
    // device must outlive the manager, which gives its vertex declarations back when destroyed.
    // Members are destroyed in reverse order, so m_Manager goes first and the old directory is
    // restored last.
    DataDirScope m_InData;
    RecordingDevice m_Device;
    zelplat::WString m_File;
    std::unique_ptr<CRenderSetingsManager> m_Manager;
};

} // namespace

TEST_F(SetingsTest, FileIsReadInOrderAndUnusableElementsAreSkipped)
{
    CRenderSeting blend;
    ASSERT_EQ(ZEL_OK, m_Manager->GetRenderSeting(Wide("Blend").c_str(), blend));
    // Position in the list follows the file, so index 2 is the first ALPHAREF. The empty second
    // one must neither overwrite it nor take a place.
    ASSERT_EQ(4u, blend.m_RenderStates.size());
    EXPECT_EQ(int(kAlphaBlend), blend.m_RenderStates[0].m_State);
    EXPECT_EQ(1, blend.m_RenderStates[0].m_Value);
    // The text of the element is kept beside the resolved number: "TRUE" gives value 1 and name
    // "TRUE".
    EXPECT_EQ(Wide("TRUE"), blend.m_RenderStates[0].m_NameValue);
    EXPECT_EQ(0x10, blend.m_RenderStates[2].m_Value);
    // Fog start is a float that Direct3D takes as the raw bits in a DWORD, so "1.0" must become
    // 0x3F800000 and not the integer 1.
    EXPECT_EQ(0x3F800000, blend.m_RenderStates[3].m_Value);
    ASSERT_EQ(1u, blend.m_SamplerStates.size());
    EXPECT_EQ(1, blend.m_SamplerStates[0].m_Stage);
    // D3DTADDRESS_CLAMP is 3 in Direct3D, and D3DTOP_MODULATE, checked below, is 4.
    EXPECT_EQ(3, blend.m_SamplerStates[0].m_Value);
    ASSERT_EQ(1u, blend.m_TextureStageStates.size());
    EXPECT_EQ(4, blend.m_TextureStageStates[0].m_Value);
    EXPECT_EQ(0, blend.m_Smooth);

    // The unnamed Material takes no slot; the repeated name takes a slot but
    // its name keeps finding the first.
    EXPECT_EQ(0, Id("Blend"));
    EXPECT_EQ(1, Id("Solid"));
    EXPECT_EQ(2, Id("Smooth"));
    CRenderSeting second;
    ASSERT_EQ(ZEL_OK, m_Manager->GetRenderSeting(3, second));
    EXPECT_EQ(Wide("Blend"), second.m_Name);
    // Names are matched with their case, unlike the "smooth" and "SMOOTH" types, which both count.
    EXPECT_EQ(-1, Id("blend"));
}

TEST_F(SetingsTest, SmoothIsAFlagAndAFalseOneDoesNotStopALaterOne)
{
    CRenderSeting smooth;
    ASSERT_EQ(ZEL_OK, m_Manager->GetRenderSeting(Id("Smooth"), smooth));
    // The file says false first and True second. A true value sets the flag for the whole setting,
    // and neither element is stored as a sampler state.
    EXPECT_EQ(1, smooth.m_Smooth);
    EXPECT_EQ(0, smooth.m_SmoothActive);
    EXPECT_TRUE(smooth.m_SamplerStates.empty());
}

TEST_F(SetingsTest, SecondBindSendsNothingAndOnlyChangedValuesReachTheDevice)
{
    const int blend = Id("Blend"), solid = Id("Solid");
    // This first bind fills the caches, so everything usable in Blend goes out: four render
    // states, one sampler state and one texture stage state.
    ASSERT_EQ(ZEL_OK, m_Manager->BindRenderSeting(blend, 1));
    const SDeviceStatistics first = Sent();
    EXPECT_EQ(4u, first.RenderStates) << "the empty ALPHAREF element was skipped";
    EXPECT_EQ(1u, first.SamplerStates);
    EXPECT_EQ(1u, first.TextureStageStates);
    EXPECT_EQ(1u, m_Device.m_RenderStates.at(kAlphaBlend));
    EXPECT_EQ(3u, (m_Device.m_SamplerStates.at({1, kAddressU})));

    // Same ID and same second argument as the current binding: the manager returns ZEL_OK with
    // nothing sent.
    EXPECT_EQ(ZEL_OK, m_Manager->BindRenderSeting(blend, 1));
    EXPECT_EQ(first.RenderStates, Sent().RenderStates);

    // Another second argument walks the lists again, but nothing changed.
    EXPECT_EQ(ZEL_OK, m_Manager->BindRenderSeting(blend, 0));
    EXPECT_EQ(first.RenderStates, Sent().RenderStates);
    EXPECT_EQ(first.SamplerStates, Sent().SamplerStates);

    // Solid shares ZWRITEENABLE FALSE with Blend: only the blend switch is sent.
    EXPECT_EQ(ZEL_OK, m_Manager->BindRenderSeting(solid, 0));
    // Blend left ALPHABLENDENABLE at 1 and ZWRITEENABLE at 0. Solid wants 0 and 0, so one call
    // goes out, not two.
    EXPECT_EQ(first.RenderStates + 1, Sent().RenderStates);
    EXPECT_EQ(0u, m_Device.m_RenderStates.at(kAlphaBlend));
}

TEST_F(SetingsTest, DirectStateChangeForgetsTheBoundSetingOnlyWhenSomethingIsSent)
{
    const int blend = Id("Blend");
    m_Manager->BindRenderSeting(blend, 0);
    const DWORD before = Sent().RenderStates;
    // Blend already set this state to 1, so the cache matches and the device is not called.
    EXPECT_EQ(ZEL_OK, m_Manager->SetRenderState(kAlphaBlend, 1));
    EXPECT_EQ(before, Sent().RenderStates);
    m_Manager->BindRenderSeting(blend, 0);
    EXPECT_EQ(before, Sent().RenderStates) << "an unchanged value keeps the bound setting";

    // This value differs from the cache, so it is sent and the manager must forget that Blend is
    // bound. If it did not, the next bind would pass for a repeat and the device would keep
    // blending switched off.
    EXPECT_EQ(ZEL_OK, m_Manager->SetRenderState(kAlphaBlend, 0));
    EXPECT_EQ(before + 1, Sent().RenderStates);
    m_Manager->BindRenderSeting(blend, 0);
    EXPECT_EQ(before + 2, Sent().RenderStates) << "the bind sends the changed state back";
    EXPECT_EQ(1u, m_Device.m_RenderStates.at(kAlphaBlend));
}

// In Direct3D filter 1 is point and 2 is linear. With a 1024x768 depth surface, argument 1 gives
// point for magnification and mip while argument 0 gives linear; with 1280x1024 even argument 1
// gives linear. Minification is linear in all three rows.
TEST_F(SetingsTest, SmoothFiltersFollowTheArgumentAndTheDepthSurface)
{
    struct Case {
        UINT width, height;
        int smooth;
        DWORD magMip;
    };
    const Case cases[] = {{1024, 768, 1, 1}, {1024, 768, 0, 2}, {1280, 1024, 1, 2}};
    for (const Case& c : cases) {
        RecordingDevice device;
        RecordingSurface depth(c.width, c.height);
        // The surface is attached before the manager is built, so the size is there whenever the
        // manager looks at it. Each row has its own device and manager, so no cached filter
        // carries over from the row before.
        device.m_Depth = &depth;
        CRenderSetingsManager manager(&device);
        ASSERT_EQ(ZEL_OK, manager.LoadSetingsFromXml(m_File.c_str(), 1));
        ASSERT_EQ(ZEL_OK, manager.BindRenderSeting(manager.GetRenderSetingID(Wide("Smooth").c_str()), c.smooth));
        // The filters are expected on stage 0 although the file puts the smooth elements under
        // stage 2: the stage of the flag plays no part.
        EXPECT_EQ(c.magMip, (device.m_SamplerStates.at({0, kMag}))) << c.width << " " << c.smooth;
        EXPECT_EQ(c.magMip, (device.m_SamplerStates.at({0, kMip}))) << c.width << " " << c.smooth;
        EXPECT_EQ(2u, (device.m_SamplerStates.at({0, kMin}))) << c.width << " " << c.smooth;
        // Direct3D adds a reference when it hands out the depth surface, so a count above one
        // would mean the manager kept it.
        EXPECT_EQ(1u, depth.m_Refs) << "the depth surface is given back";
    }
    m_Manager->BindRenderSeting(Id("Solid"), 1);
    EXPECT_EQ(0u, m_Device.m_SamplerStates.count({0, kMag})) << "a setting without smoothing leaves filters alone";
}

TEST_F(SetingsTest, DeletedSlotIsReusedAndStillBindsByID)
{
    int solid = Id("Solid");
    const int solidSlot = solid;
    // The ID is passed by reference and becomes -1 on success, which is why the slot number is
    // copied first.
    ASSERT_EQ(ZEL_OK, m_Manager->DeleteRenderSeting(solid));
    EXPECT_EQ(-1, solid);
    EXPECT_EQ(-1, Id("Solid"));
    int again = solidSlot;
    // The slot is already free, so a second delete by the same number must be refused.
    EXPECT_EQ(ZEL_FAIL, m_Manager->DeleteRenderSeting(again));
    EXPECT_EQ("DeleteRenderSeting. Invalid ID render setimg. ID = 1", LastReport());

    // Deleting takes away the name but not the contents, so a caller still holding the old number
    // can bind it.
    EXPECT_EQ(ZEL_OK, m_Manager->BindRenderSeting(solidSlot, 0));
    EXPECT_EQ(0u, m_Device.m_RenderStates.at(kZWrite)) << "a deleted slot keeps its states";

    CRenderSeting fresh;
    fresh.m_Name = Wide("Fresh");
    // The arguments are state number, state name, value and value name; the two numbers are what
    // the bind sends.
    fresh.m_RenderStates.emplace_back(int(kZWrite), Wide("D3DRS_ZWRITEENABLE").c_str(), 1, Wide("TRUE").c_str());
    // A free slot is filled before the list grows: the new setting gets 1, the place Solid had,
    // and not 4.
    EXPECT_EQ(solidSlot, m_Manager->CreateRenderSeting(fresh));
    EXPECT_EQ(solidSlot, Id("Fresh"));
    // The name is now registered, so creating it again is refused with -1 instead of an ID.
    EXPECT_EQ(-1, m_Manager->CreateRenderSeting(fresh));
    EXPECT_EQ("CreateRenderSeting. Invalid name  Fresh", LastReport());
    EXPECT_EQ(ZEL_OK, m_Manager->DeleteRenderSeting(Wide("Fresh").c_str()));
    // The name went with the first delete, so the second finds nothing.
    EXPECT_EQ(ZEL_FAIL, m_Manager->DeleteRenderSeting(Wide("Fresh").c_str()));
    EXPECT_EQ("DeleteRenderSeting. Invalid render seting Name = Fresh", LastReport());
}

TEST_F(SetingsTest, ASettingCreatedInTheBoundSlotIsSentWhenItsIDIsBound)
{
    int solid = Id("Solid");
    const int slot = solid;
    ASSERT_EQ(ZEL_OK, m_Manager->DeleteRenderSeting(solid));
    // Makes the freed slot the current binding and leaves ZWRITEENABLE at 0 in the cache, the
    // state the next steps depend on.
    ASSERT_EQ(ZEL_OK, m_Manager->BindRenderSeting(slot, 0)) << "a deleted slot still binds by its ID";
    CRenderSeting fresh;
    fresh.m_Name = Wide("Fresh");
    fresh.m_RenderStates.emplace_back(int(kZWrite), Wide("D3DRS_ZWRITEENABLE").c_str(), 1, Wide("TRUE").c_str());
    // The new setting lands in the slot that is bound right now. Creating it must drop the
    // remembered binding; otherwise the bind below would look like a repeat of the same ID and the
    // device would stay at 0.
    ASSERT_EQ(slot, m_Manager->CreateRenderSeting(fresh));
    ASSERT_EQ(ZEL_OK, m_Manager->BindRenderSeting(slot, 0));
    EXPECT_EQ(1u, m_Device.m_RenderStates.at(kZWrite)) << "the new contents, not a skipped repeat";
}

TEST_F(SetingsTest, DeletingTheSlotOfARepeatedNameLeavesTheFirstRegistered)
{
    // Slot 3 holds the second Blend, but the name Blend leads to slot 0. Deleting by ID 3 is
    // refused, so the registered first setting cannot lose its name through its double.
    int repeated = 3;
    EXPECT_EQ(ZEL_FAIL, m_Manager->DeleteRenderSeting(repeated));
    EXPECT_EQ("DeleteRenderSeting. Invalid ID render seting. ID = 3", LastReport());
    EXPECT_EQ(0, Id("Blend"));
}

// Names come from settings files and from games: one of 300 units is cut to
// the 259 that fit the caller's 260-unit buffer, never written past it.
TEST_F(SetingsTest, LongNamesAreCutToTheCallersBuffer)
{
    const std::string longName(300, 'N');
    const zelplat::WString file = WriteTempFile(
        "long.xml", "<Render><Material Name=\"" + longName + "\"><RenderState State=\"D3DRS_ZWRITEENABLE\">TRUE</RenderState></Material></Render>");
    // The argument 1 empties the manager before reading, so the long name is the only setting
    // left.
    ASSERT_EQ(ZEL_OK, m_Manager->LoadSetingsFromXml(file.c_str(), 1));
    // The lookup is given all 300 characters and must still find the setting; the cut concerns
    // copying the name out.
    const int id = Id(longName.c_str());
    ASSERT_GE(id, 0);
    constexpr unsigned short kGuard = 0xBEEF;
    // The 260 units of a caller's buffer are followed by 16 guard units. A cut name fills indices
    // 0 to 258 with the terminator at 259, so the guard from index 260 on must be untouched.
    std::vector<unsigned short> buffer(260 + 16, kGuard);
    ASSERT_EQ(ZEL_OK, m_Manager->GetNameRenderSeting(id, buffer.data()));
    EXPECT_EQ(Wide(longName.substr(0, 259)), zelplat::ToWString(buffer.data()));
    for (size_t i = 260; i < buffer.size(); ++i)
        ASSERT_EQ(kGuard, buffer[i]) << "written past the buffer at " << i;
}

TEST_F(SetingsTest, QueriesReportBadIDsAndNames)
{
    unsigned short name[260] = {};
    ASSERT_EQ(ZEL_OK, m_Manager->GetNameRenderSeting(1, name));
    EXPECT_EQ(Wide("Solid"), zelplat::ToWString(name));
    // Only slots 0 to 3 exist after loading, so 7 lies past the end; the -1 below tests the other
    // side of the range.
    EXPECT_EQ(ZEL_FAIL, m_Manager->GetNameRenderSeting(7, name));
    EXPECT_EQ("GetNameRenderSeting. Invalid ID render setimg. ID = 7", LastReport());
    CRenderSeting seting;
    EXPECT_EQ(ZEL_FAIL, m_Manager->GetRenderSeting(-1, seting));
    EXPECT_EQ("GetRenderSeting. Invalid ID render setimg. ID = -1", LastReport());
    EXPECT_EQ(ZEL_FAIL, m_Manager->GetRenderSeting(Wide("None").c_str(), seting));
    EXPECT_EQ("GetRenderSeting. Invalid render setimg name None", LastReport());
}

TEST_F(SetingsTest, RefusedBindIsRememberedSoARepeatIsSilent)
{
    EXPECT_EQ(ZEL_FAIL, m_Manager->BindRenderSeting(40, 0));
    EXPECT_EQ("BindRenderSeting. Invalid ID render setimg. ID = 40", LastReport());
    // The last report stays readable until another replaces it, so it is overwritten with a
    // marker; finding the marker later proves that nothing was reported.
    ClearReport();
    // ZEL_OK here only means that the number equals the remembered one. It does not say that
    // setting 40 exists.
    EXPECT_EQ(ZEL_OK, m_Manager->BindRenderSeting(40, 0));
    EXPECT_EQ("<none>", LastReport());
}

TEST_F(SetingsTest, FailedStateIsReportedAndBindingGoesOn)
{
    // The refused state is the first in Blend, so the later ZWRITEENABLE shows that the walk went
    // on. The bind still returns ZEL_OK, and a caller learns of the refusal from the report alone.
    m_Device.m_RefuseRenderStates.insert(kAlphaBlend);
    EXPECT_EQ(ZEL_OK, m_Manager->BindRenderSeting(Id("Blend"), 0));
    EXPECT_EQ(0u, m_Device.m_RenderStates.count(kAlphaBlend));
    EXPECT_EQ(0u, m_Device.m_RenderStates.at(kZWrite));
    EXPECT_EQ(1u, Cached(kAlphaBlend)) << "the cache holds the value even when the device refused it";
}

TEST_F(SetingsTest, ResetSendsEveryMarkedStateAgainAndForgetsTheBinding)
{
    const int blend = Id("Blend");
    m_Manager->BindRenderSeting(blend, 0);
    // A state set directly, outside any setting, has to survive a reset as well.
    m_Manager->SetTextureStageState(3, kColorOp, 2);
    m_Manager->SetRenderState(kAlphaRef, 0x10); // already cached: marked, not sent
    // Only the recorded values are emptied, as a device loses them on a reset. The call counters
    // keep running, hence the snapshot below, and the manager's caches are not touched.
    m_Device.m_RenderStates.clear();
    m_Device.m_SamplerStates.clear();
    m_Device.m_TextureStageStates.clear();
    const SDeviceStatistics before = Sent();

    ASSERT_EQ(ZEL_OK, m_Manager->Reset());
    const SDeviceStatistics after = Sent();
    // Four marked render states: ALPHAREF was marked by the bind and again by the direct call, yet
    // it is sent once.
    EXPECT_EQ(4u, after.RenderStates - before.RenderStates);
    EXPECT_EQ(1u, after.SamplerStates - before.SamplerStates);
    // Two texture stage states: stage 1 from Blend and stage 3 from the direct call.
    EXPECT_EQ(2u, after.TextureStageStates - before.TextureStageStates);
    EXPECT_EQ(0x3F800000u, m_Device.m_RenderStates.at(kFogStart));
    EXPECT_EQ(2u, (m_Device.m_TextureStageStates.at({3, kColorOp})));

    // The binding was forgotten: the same bind walks the lists again, but the
    // cache already matches, so the device hears nothing more.
    m_Manager->BindRenderSeting(blend, 0);
    EXPECT_EQ(after.RenderStates, Sent().RenderStates);
}

TEST_F(SetingsTest, ReInitSendsStatesToTheNewDevice)
{
    m_Manager->BindRenderSeting(Id("Blend"), 0);
    m_Manager->ReleaseAndSave();
    RecordingDevice fresh;
    // A large depth surface, so the check made by ReInit turns m_SmoothActive on.
    RecordingSurface big(1600, 1200);
    fresh.m_Depth = &big;
    ASSERT_EQ(ZEL_OK, m_Manager->ReInit(&fresh));
    // Nothing was bound on the new device; these values come from the manager's caches.
    EXPECT_EQ(1u, fresh.m_RenderStates.at(kAlphaBlend));
    EXPECT_EQ(0x10u, fresh.m_RenderStates.at(kAlphaRef));
    CRenderSeting smooth;
    m_Manager->GetRenderSeting(Id("Smooth"), smooth);
    EXPECT_EQ(1, smooth.m_SmoothActive) << "the depth check is made again";
    EXPECT_EQ(ZEL_FAIL, m_Manager->ReInit(nullptr));
    EXPECT_EQ("Null memory\n", LastReport());
    // The manager belongs to the fixture and would outlive the local device, so it is destroyed
    // here while fresh still exists. That also lets the test see that every declaration was given
    // back.
    m_Manager.reset();
    EXPECT_EQ(0, fresh.m_LiveDeclarations);
}

TEST_F(SetingsTest, NumbersOutsideTheCachesAreRefused)
{
    DWORD value = 0;
    // Render state 256, stage 8, sampler state 32 and texture stage state 64 must be refused
    // before they index a cache. 0xFFFFFFFF is -1 as a DWORD and checks that a huge number is not
    // taken for a small one.
    EXPECT_EQ(ZEL_FAIL, m_Manager->SetRenderState(256, 1));
    EXPECT_EQ(ZEL_FAIL, m_Manager->SetSamplerState(8, 1, 1));
    EXPECT_EQ(ZEL_FAIL, m_Manager->SetSamplerState(0, 32, 1));
    EXPECT_EQ(ZEL_FAIL, m_Manager->SetTextureStageState(0, 64, 1));
    EXPECT_EQ(ZEL_FAIL, m_Manager->GetTextureStageState(9, 0, value));
    EXPECT_EQ(ZEL_FAIL, m_Manager->GetRenderState(0xFFFFFFFF, value));
    EXPECT_EQ(0u, Sent().RenderStates + Sent().SamplerStates + Sent().TextureStageStates);

    CRenderSeting wild;
    wild.m_Name = Wide("Wild");
    // Creating a setting does not check its numbers; the bind does. State 1000 and stage -1 are
    // passed over, and the valid ZWRITEENABLE placed after the bad one is still sent.
    wild.m_RenderStates.emplace_back(1000, Wide("X").c_str(), 1, Wide("1").c_str());
    wild.m_SamplerStates.emplace_back(-1, 5, 1);
    wild.m_RenderStates.emplace_back(int(kZWrite), Wide("Z").c_str(), 1, Wide("1").c_str());
    EXPECT_EQ(ZEL_OK, m_Manager->BindRenderSeting(m_Manager->CreateRenderSeting(wild), 0));
    EXPECT_EQ(1u, Sent().RenderStates) << "only the state inside the caches is sent";
    EXPECT_EQ(0u, Sent().SamplerStates);
}

TEST_F(SetingsTest, WithoutDeviceNothingIsSentButValuesAreCached)
{
    CRenderSetingsManager manager(nullptr);
    // Without a device the call fails, but the value is cached before that, so the read below
    // returns 1.
    EXPECT_EQ(ZEL_FAIL, manager.SetRenderState(kZWrite, 1));
    EXPECT_EQ("SetRenderState. Null device!!!", LastReport());
    DWORD value = 0;
    manager.GetRenderState(kZWrite, value);
    EXPECT_EQ(1u, value);
    // Reset has no device to send to and still succeeds, while reading states from the device
    // cannot.
    EXPECT_EQ(ZEL_OK, manager.Reset());
    EXPECT_EQ(ZEL_FAIL, manager.GetRenderInfoState());
}

TEST_F(SetingsTest, BadFilesAreReportedAndClearStillEmpties)
{
    const zelplat::WString noRoot = WriteTempFile("noroot.xml", "<Materials/>");
    // With 0 as second argument the loaded settings are kept, so Blend is still found after the
    // failed load.
    EXPECT_EQ(ZEL_FAIL, m_Manager->LoadSetingsFromXml(noRoot.c_str(), 0));
    EXPECT_EQ("LoadSetingsFromXml. No find teg <Render>.", LastReport());
    EXPECT_EQ(0, Id("Blend"));
    const zelplat::WString corrupt = WriteTempFile("corrupt.xml", "<Render>\n<Material Name=\"A\">\n</Render>");
    // LastReport holds a single message, so the whole run of reports is captured to find the
    // parser's reason and line as well.
    const std::string report = ReportsOf([&] { EXPECT_EQ(ZEL_FAIL, m_Manager->LoadSetingsFromXml(corrupt.c_str(), 1)); });
    EXPECT_EQ(0u, LastReport().find("LoadSetingsFromXml. Load render setings from xml file ")) << report;
    // The parser's reason and the line it stopped at follow the file name.
    EXPECT_NE(std::string::npos, report.find("XML_ERROR_MISMATCHED_ELEMENT")) << report;
    EXPECT_NE(std::string::npos, report.find("Line number=2")) << report;
    const std::string constReport = ReportsOf([&] { EXPECT_EQ(ZEL_FAIL, m_Manager->LoadRenderConstFromFile(corrupt.c_str())); });
    EXPECT_EQ(0u, LastReport().find("LoadRenderConstFromFile. Not found or invalid xml file ")) << constReport;
    EXPECT_NE(std::string::npos, constReport.find("Line number=2")) << constReport;
    // The load with argument 1 emptied the manager before the parser failed, so the old settings
    // are gone although nothing replaced them.
    EXPECT_EQ(-1, Id("Blend"));
}

TEST_F(SetingsTest, GetRenderInfoStateReadsTheDeviceWithoutMarking)
{
    // Written straight into the device, past the manager, so the cache can only learn it by
    // reading the device.
    m_Device.m_RenderStates[kZWrite] = 1;
    ASSERT_EQ(ZEL_OK, m_Manager->GetRenderInfoState());
    EXPECT_EQ(1u, Cached(kZWrite));
    EXPECT_EQ(0u, Cached(kAlphaBlend));
    const DWORD before = Sent().RenderStates;
    m_Manager->Reset();
    EXPECT_EQ(before, Sent().RenderStates) << "read states are not marked, so a reset sends none";
}

TEST(DefaultSetings, HoldsEveryNameTheLibraryAsksForWithResolvedStates)
{
    // Has to come before the manager and the load, since the settings file is opened by a relative
    // path.
    DataDirScope inData;
    RecordingDevice device;
    CRenderSetingsManager manager(&device);
    // Five bases with four suffixes give twenty names that must be present in the shipped file,
    // for example MT_DIFFUSE_ALPHA_2D_SMOOTH.
    ASSERT_EQ(ZEL_OK, manager.LoadSetingsFromXml(ZW("RenderSetings.xml"), 1));
    const char* const bases[] = {"MT_DIFFUSE_SOLID", "MT_DIFFUSE_ALPHA", "MT_TEXTURE_SOLID", "MT_TEXTURE_ALPHA",
                                 "MT_DIFFUSE_ALPHA_TEXTURE"};
    const char* const suffixes[] = {"", "_SMOOTH", "_2D", "_2D_SMOOTH"};
    for (const char* base : bases) {
        for (const char* suffix : suffixes) {
            const std::string name = std::string(base) + suffix;
            CRenderSeting seting;
            ASSERT_EQ(ZEL_OK, manager.GetRenderSeting(Wide(name).c_str(), seting)) << name;
            EXPECT_GE(seting.m_RenderStates.size(), 7u) << name << ": every state of the file resolves";
            EXPECT_GE(seting.m_TextureStageStates.size(), 4u) << name;
            EXPECT_EQ(std::string(suffix).find("SMOOTH") != std::string::npos, seting.m_Smooth == 1) << name;
            // All names are bound in turn on one device, so each setting must state its depth test
            // and blending itself; one that left them out would show the values of the setting
            // before it.
            ASSERT_EQ(ZEL_OK, manager.BindRenderSeting(manager.GetRenderSetingID(Wide(name).c_str()), 1));
            const bool twoD = std::string(suffix).find("2D") != std::string::npos;
            const bool blended = name.find("ALPHA") != std::string::npos;
            // State 7 is the depth test: 2D variants switch it off, the others switch it on.
            // MT_DIFFUSE_ALPHA_2D thus expects 0 here and 1 for blending.
            EXPECT_EQ(twoD ? 0u : 1u, device.m_RenderStates.at(7)) << name << " depth test";
            EXPECT_EQ(blended ? 1u : 0u, device.m_RenderStates.at(kAlphaBlend)) << name;
        }
    }
    // For the font settings only the names are required; their contents are not checked here.
    for (const char* font : {"MT_FONT_TEXT", "MT_FONT_SHADOW", "MT_FONT_EFFECT"})
        EXPECT_GE(manager.GetRenderSetingID(Wide(font).c_str()), 0) << font;
}
