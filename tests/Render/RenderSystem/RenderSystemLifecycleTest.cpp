// The render system's life on the real device: start-up in a window, frames,
// a forced device loss and the managers' reset sequence seen in the device's
// statistics, and the release and rebuild of a display-mode change keeping
// every texture's and vertex buffer's contents.
#include <cstring>
#include <regex>

#include "Core/DataFile.h"
#include "Render/LightManager/LightManager.h"
#include "Render/RenderSetingsManager/RenderSeting.h"
#include "Render/RenderSetingsManager/RenderSetingsManager.h"
#include "Render/TextureManager/Texture.h"
#include "Render/TextureManager/TextureManager.h"
#include "Render/VertexBufferManager/VertexBuffer.h"
#include "Render/VertexBufferManager/VertexBufferManager.h"
#include "RenderSystemFixture.h"

using namespace zelcore;
using zeltest::RenderSystemTest;

namespace {

constexpr D3DCOLOR kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// The presentation the render system asks for, for a test that resets the
// device behind its back.
D3DPRESENT_PARAMETERS PresentParams(HWND hwnd, int width, int height)
{
    D3DPRESENT_PARAMETERS p = {};
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 2;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = hwnd;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    p.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return p;
}

} // namespace

namespace zeltest {

// An enabled light on the device, through the render system's light members.
int RenderSystemTest::DirectionalLight()
{
    const int light = m_Render->CreateLight();
    if (m_Render->SetTypeLight(light, D3DLIGHT_DIRECTIONAL) != 1 ||
        m_Render->SetDirectionLight(light, zelmath::Vec3f{0, 0, 1}) != 1 ||
        m_Render->SetDiffuseLight(light, zelmath::Vec4f{1, 1, 1, 1}) != 1 || m_Render->EnableLight(light, true) != 1)
        return -1;
    return light;
}

} // namespace zeltest

TEST_F(RenderSystemTest, InitMakesTheDeviceAndManagersAndLoadsTheDataFiles)
{
    ASSERT_TRUE(Open());
    ASSERT_NE(nullptr, m_Render->GetDevice());
    EXPECT_EQ(kWidth, m_Render->GetWidth());
    EXPECT_EQ(kHeight, m_Render->GetHeight());
    ASSERT_NE(nullptr, m_Render->GetVertexBufferManager());
    ASSERT_NE(nullptr, m_Render->GetTextureManager());
    ASSERT_NE(nullptr, m_Render->GetRenderSetingsManager());
    // "RenderConst.xml" from the current directory gives the state names,
    // "RenderSetings.xml" the settings the library looks up by name.
    EXPECT_FALSE(m_Render->GetRenderSetingsManager()->RenderStateConst().empty());
    EXPECT_GE(m_Render->GetRenderSetingID(ZW("MT_TEXTURE_SOLID")), 0);
    EXPECT_GE(m_Render->GetRenderSetingID(ZW("MT_TEXTURE_ALPHA_2D")), 0);
    EXPECT_GE(m_Render->GetDeclarationID(ZW("XYZTex1")), 0);
    // Handing out the device adds no reference.
    IDirect3DDevice9* device = m_Render->GetDevice();
    const ULONG before = device->AddRef();
    device->Release();
    m_Render->GetDevice();
    EXPECT_EQ(before, device->AddRef());
    device->Release();
    EXPECT_FALSE(Reported("Create query."));
}

TEST_F(RenderSystemTest, InitWithoutADefaultSetingsFileWarnsAndStillStarts)
{
    std::filesystem::remove(m_Dir / "RenderSetings.xml");
    if (!FindDataFile(ZW("RenderSetings.xml")).empty()) GTEST_SKIP() << "an installed copy exists";
    ASSERT_TRUE(Open());
    EXPECT_TRUE(Reported("Init. No default render setings file RenderSetings.xml."));
    EXPECT_EQ(-1, m_Render->GetRenderSetingID(ZW("MT_TEXTURE_SOLID")));
}

TEST_F(RenderSystemTest, InitWithoutAWindowFailsWithBothMessages)
{
    SDevInitParams params = Params(kWidth, kHeight);
    EXPECT_EQ(ZEL_FAIL, m_Render->Init(nullptr, params));
    EXPECT_TRUE(Reported("CreateDevice. Create device9."));
    EXPECT_TRUE(Reported("Init. Create device."));
    EXPECT_EQ(nullptr, m_Render->GetDevice());
    EXPECT_EQ(nullptr, m_Render->GetTextureManager());
}

TEST_F(RenderSystemTest, MembersCalledBeforeInitReportAndFail)
{
    EXPECT_EQ(ZEL_FAIL, m_Render->Clear());
    EXPECT_TRUE(Reported("Clear. Null device!!!"));
    EXPECT_EQ(ZEL_FAIL, m_Render->Begin());
    EXPECT_TRUE(Reported("Begin. BeginScene."));
    EXPECT_EQ(ZEL_FAIL, m_Render->End());
    EXPECT_TRUE(Reported("End. EndScene."));
    ClearReports();
    CTexture texture;
    EXPECT_EQ(ZEL_FAIL, m_Render->CreateTexture(texture, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    EXPECT_TRUE(Reported("Null memory"));
    EXPECT_TRUE(Reported("RenderSystemForward.cpp Line: ")) << "the member that found the manager missing";
    EXPECT_EQ(-1, m_Render->GetRenderSetingID(ZW("MT_TEXTURE_SOLID")));
    EXPECT_EQ(-1, m_Render->CreateLight());
    EXPECT_EQ(ZEL_FAIL, m_Render->Begin2DDraw(false));
    EXPECT_EQ(ZEL_OK, m_Render->TestCooperativeLevel());
    EXPECT_EQ(ZEL_OK, m_Render->Reset());
    EXPECT_EQ(ZEL_OK, m_Render->ReleaseAndSave());
    EXPECT_EQ(ZEL_OK, m_Render->Release());
}

TEST_F(RenderSystemTest, FramesShowTheClearColour)
{
    ASSERT_TRUE(Open());
    for (D3DCOLOR colour : {kRed, kGreen, kBlue}) {
        ASSERT_EQ(ZEL_OK, m_Render->TestCooperativeLevel());
        BeginFrame(colour);
        ASSERT_EQ(ZEL_OK, m_Render->End());
        ASSERT_TRUE(Screen());
        EXPECT_EQ(colour & 0xFFFFFF, Pixel(0, 0));
        EXPECT_EQ(colour & 0xFFFFFF, Pixel(kWidth - 1, kHeight - 1));
    }
    EXPECT_EQ(kBlue, m_Render->GetColorClear());
}

TEST_F(RenderSystemTest, ClearWithRectanglesPassesThemOn)
{
    ASSERT_TRUE(Open());
    BeginFrame(kRed);
    const D3DRECT rect = {10, 20, 30, 40};
    ASSERT_EQ(ZEL_OK, m_Render->Clear(1, &rect, D3DCLEAR_TARGET, kGreen, 1.0f, 0));
    ASSERT_EQ(ZEL_OK, m_Render->End());
    ASSERT_TRUE(Screen());
    EXPECT_EQ(kGreen & 0xFFFFFF, Pixel(10, 20));
    EXPECT_EQ(kGreen & 0xFFFFFF, Pixel(29, 39));
    EXPECT_EQ(kRed & 0xFFFFFF, Pixel(30, 39));
    EXPECT_EQ(kRed & 0xFFFFFF, Pixel(29, 40));
}

// A light, a recorded state, a bound stream and a bound texture: after the
// loss the reset sends the light and the state again, and the next binds of
// the same buffer and texture reach the device because the caches were forgotten.
TEST_F(RenderSystemTest, ADeviceLossIsResetWithTheManagersResetSequence)
{
    ASSERT_TRUE(Open());
    int light = DirectionalLight();
    ASSERT_GE(light, 0);
    ASSERT_EQ(ZEL_OK, m_Render->SetRenderState(D3DRS_AMBIENT, 0xFF202020));
    CVertexBuffer buffer;
    ASSERT_EQ(ZEL_OK, m_Render->CreateVertexBuffer(6 * sizeof(zeltest::SColourVertex), sizeof(zeltest::SColourVertex),
                                                   0, zeltest::kColourFVF, D3DPOOL_MANAGED, buffer));
    CTexture texture;
    ASSERT_EQ(ZEL_OK, m_Render->CreateTexture(texture, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    ASSERT_EQ(ZEL_OK, m_Render->SetVertexBuffer(0, buffer, 0));
    ASSERT_EQ(ZEL_OK, m_Render->BindTexture(0, texture));

    BeginFrame(kRed);
    ASSERT_EQ(ZEL_OK, m_Render->End());
    m_Render->GetDevice()->SimulateDeviceLoss();
    ASSERT_EQ(ZEL_OK, m_Render->TestCooperativeLevel());
    BeginFrame(kBlue);
    EXPECT_EQ(ZEL_OK, m_Render->End());
    EXPECT_TRUE(Reported("End. Device lost."));
    // While lost, End neither ends the scene nor presents: the red frame stays shown.
    EXPECT_EQ(ZEL_OK, m_Render->End());
    ASSERT_TRUE(Screen());
    EXPECT_EQ(kRed & 0xFFFFFF, Pixel(5, 5));

    const SDeviceStatistics before = Stats();
    EXPECT_EQ(ZEL_FAIL, m_Render->TestCooperativeLevel());
    EXPECT_TRUE(Reported("Begin: D3DERR_DEVICENOTRESET"));
    EXPECT_TRUE(Reported("RenderSystem Reset n = "));
    EXPECT_TRUE(Reported("RenderSystem Reset: D3D_OK"));
    const SDeviceStatistics reset = Stats();
    EXPECT_EQ(before.Lights + 1, reset.Lights);
    EXPECT_EQ(before.LightEnables + 1, reset.LightEnables);
    EXPECT_GT(reset.RenderStates, before.RenderStates);
    DWORD ambient = 0;
    ASSERT_EQ(D3D_OK, m_Render->GetDevice()->GetRenderState(D3DRS_AMBIENT, &ambient));
    EXPECT_EQ(0xFF202020u, ambient);

    ASSERT_EQ(ZEL_OK, m_Render->SetVertexBuffer(0, buffer, 0));
    ASSERT_EQ(ZEL_OK, m_Render->BindTexture(0, texture));
    const SDeviceStatistics bound = Stats();
    EXPECT_EQ(reset.StreamSources + 1, bound.StreamSources);
    EXPECT_EQ(reset.Textures + 1, bound.Textures);

    ASSERT_EQ(ZEL_OK, m_Render->TestCooperativeLevel());
    BeginFrame(kGreen);
    ASSERT_EQ(ZEL_OK, m_Render->End());
    ASSERT_TRUE(Screen());
    EXPECT_EQ(kGreen & 0xFFFFFF, Pixel(5, 5));
    EXPECT_EQ(1, m_Render->DeleteLight(light));
}

TEST_F(RenderSystemTest, EachResetIsNumberedOneAfterTheOther)
{
    ASSERT_TRUE(Open());
    m_Render->Reset();
    m_Render->Reset();
    std::smatch first, second;
    const std::string reports = Reports();
    const std::regex pattern("RenderSystem Reset n = (\\d+)\\.");
    ASSERT_TRUE(std::regex_search(reports, first, pattern));
    const std::string rest = first.suffix();
    ASSERT_TRUE(std::regex_search(rest, second, pattern));
    EXPECT_EQ(std::stoi(first[1]) + 1, std::stoi(second[1]));
}

// A buffer in the default pool makes the device refuse the reset: the failure
// is reported, Reset still returns 0, and the managers are not reset.
TEST_F(RenderSystemTest, AFailedResetIsReportedAndLeavesTheManagersAlone)
{
    ASSERT_TRUE(Open());
    ASSERT_GE(DirectionalLight(), 0);
    CVertexBuffer buffer;
    ASSERT_EQ(ZEL_OK, m_Render->CreateVertexBuffer(64, 16, 0, 0, D3DPOOL_DEFAULT, buffer));
    const SDeviceStatistics before = Stats();
    EXPECT_EQ(ZEL_OK, m_Render->Reset());
    EXPECT_TRUE(Reported("Reset: D3DERR_INVALIDCALL"));
    EXPECT_FALSE(Reported("RenderSystem Reset: D3D_OK"));
    EXPECT_EQ(before.Lights, Stats().Lights);
}

// Someone else reset the device after the loss was seen: the device is usable,
// so the render system presents again instead of dropping every frame.
TEST_F(RenderSystemTest, ADeviceResetElsewhereEndsTheLoss)
{
    ASSERT_TRUE(Open());
    m_Render->GetDevice()->SimulateDeviceLoss();
    BeginFrame(kRed);
    ASSERT_EQ(ZEL_OK, m_Render->End());
    ASSERT_TRUE(Reported("End. Device lost."));
    D3DPRESENT_PARAMETERS params = PresentParams(m_Window->GetHWnd(), kWidth, kHeight);
    ASSERT_EQ(D3D_OK, m_Render->GetDevice()->Reset(&params));
    EXPECT_EQ(ZEL_OK, m_Render->TestCooperativeLevel());
    BeginFrame(kGreen);
    ASSERT_EQ(ZEL_OK, m_Render->End());
    ASSERT_TRUE(Screen());
    EXPECT_EQ(kGreen & 0xFFFFFF, Pixel(5, 5));
}

// A display-mode change: everything on the old device is saved and freed, the
// window is made anew at another size, and the new device gets back every
// texel and every vertex byte through the same managers and handles.
TEST_F(RenderSystemTest, ReleaseAndSaveThenReInitKeepsTexturesAndVertexBuffers)
{
    ASSERT_TRUE(Open());
    CTexture texture;
    ASSERT_EQ(ZEL_OK, m_Render->CreateTexture(texture, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    const D3DCOLOR texels[4] = {0xFF00C000, 0xFF00C000, 0xFF00C000, 0xFF00C000};
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(ZEL_OK, texture.LockRect(0, &locked, nullptr, 0));
    for (int y = 0; y < 2; ++y)
        std::memcpy(static_cast<char*>(locked.pBits) + y * locked.Pitch, texels + 2 * y, 8);
    ASSERT_EQ(ZEL_OK, texture.UnlockRect(0));

    constexpr int kNewWidth = 200, kNewHeight = 150;
    zeltest::STexturedVertex quad[6];
    zeltest::QuadVertices(quad, 40, 30, 120, 90, 0xFFFFFFFF);
    CVertexBuffer buffer;
    ASSERT_EQ(ZEL_OK, m_Render->CreateVertexBuffer(sizeof quad, sizeof quad[0], 0, zeltest::kTexturedFVF,
                                                   D3DPOOL_MANAGED, buffer));
    void* bytes = nullptr;
    ASSERT_EQ(ZEL_OK, buffer.Lock(&bytes));
    std::memcpy(bytes, quad, sizeof quad);
    ASSERT_EQ(ZEL_OK, buffer.Unlock());

    CVertexBufferManager* buffers = m_Render->GetVertexBufferManager();
    CTextureManager* textures = m_Render->GetTextureManager();
    CRenderSetingsManager* setings = m_Render->GetRenderSetingsManager();
    ASSERT_EQ(ZEL_OK, m_Render->ReleaseAndSave());
    EXPECT_EQ(nullptr, m_Render->GetDevice());
    EXPECT_FALSE(Reported("No delete device."));
    EXPECT_TRUE(std::filesystem::exists(m_Dir / "vbmanager.ds"));
    EXPECT_TRUE(std::filesystem::exists(m_Dir / "tmanager.ds"));

    int fullScreen = 0;
    ASSERT_EQ(ZEL_OK, m_Window->ReInit(kNewWidth, kNewHeight, fullScreen));
    SDevInitParams params = Params(kNewWidth, kNewHeight);
    ASSERT_EQ(ZEL_OK, m_Render->ReInit(m_Window->GetHWnd(), params));
    EXPECT_EQ(buffers, m_Render->GetVertexBufferManager());
    EXPECT_EQ(textures, m_Render->GetTextureManager());
    EXPECT_EQ(setings, m_Render->GetRenderSetingsManager());
    EXPECT_EQ(kNewWidth, m_Render->GetWidth());
    EXPECT_EQ(kNewHeight, m_Render->GetHeight());
    EXPECT_GE(m_Render->GetRenderSetingID(ZW("MT_TEXTURE_SOLID")), 0);

    ASSERT_EQ(ZEL_OK, buffer.Lock(&bytes));
    EXPECT_EQ(0, std::memcmp(bytes, quad, sizeof quad));
    ASSERT_EQ(ZEL_OK, buffer.Unlock());

    // The rebuilt buffer and texture draw: the quad shows the texel colour.
    BeginFrame(kBlue);
    Plain2DStates();
    ASSERT_EQ(ZEL_OK, m_Render->Begin2DDraw(false));
    ASSERT_EQ(D3D_OK, m_Render->SetFVF(zeltest::kTexturedFVF));
    ASSERT_EQ(ZEL_OK, m_Render->BindTexture(0, texture));
    ASSERT_EQ(ZEL_OK, m_Render->SetVertexBuffer(0, buffer, 0));
    ASSERT_EQ(D3D_OK, m_Render->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2));
    ASSERT_EQ(ZEL_OK, m_Render->End2DDraw(false));
    ASSERT_EQ(ZEL_OK, m_Render->End());
    ASSERT_TRUE(Screen());
    EXPECT_EQ(0x00C000u, Pixel(80, 60));
    EXPECT_EQ(kBlue & 0xFFFFFF, Pixel(20, 20));
    EXPECT_EQ(kBlue & 0xFFFFFF, Pixel(kNewWidth - 1, kNewHeight - 1));
}

TEST_F(RenderSystemTest, ReleaseThenInitStartsWithNewManagers)
{
    ASSERT_TRUE(Open());
    CRenderSeting seting;
    seting.m_Name = zelplat::ToWString(ZW("Mine"));
    ASSERT_GE(m_Render->CreateRenderSeting(seting), 0);
    ASSERT_EQ(ZEL_OK, m_Render->Release());
    EXPECT_EQ(nullptr, m_Render->GetDevice());
    EXPECT_EQ(nullptr, m_Render->GetRenderSetingsManager());
    EXPECT_EQ(0, m_Render->GetWidth());
    SDevInitParams params = Params(kWidth, kHeight);
    ASSERT_EQ(ZEL_OK, m_Render->Init(m_Window->GetHWnd(), params));
    EXPECT_EQ(-1, m_Render->GetRenderSetingID(ZW("Mine")));
    EXPECT_GE(m_Render->GetRenderSetingID(ZW("MT_TEXTURE_SOLID")), 0);
}

// Init on a render system that already runs frees the old device and managers first.
TEST_F(RenderSystemTest, InitTwiceReplacesTheFirstDevice)
{
    ASSERT_TRUE(Open());
    IDirect3DDevice9* first = m_Render->GetDevice();
    first->AddRef();
    SDevInitParams params = Params(kWidth, kHeight);
    ASSERT_EQ(ZEL_OK, m_Render->Init(m_Window->GetHWnd(), params));
    EXPECT_EQ(0u, first->Release());
    BeginFrame(kGreen);
    ASSERT_EQ(ZEL_OK, m_Render->End());
    ASSERT_TRUE(Screen());
    EXPECT_EQ(kGreen & 0xFFFFFF, Pixel(1, 1));
}

// A full-screen device loses itself with the focus: frames are skipped while
// it stays lost, a reset then is refused and reported, and the focus coming
// back lets the next test of the level reset it.
TEST_F(RenderSystemTest, AFullScreenDeviceLostWithTheFocusWaitsForItsReturn)
{
    ASSERT_TRUE(Open(kWidth, kHeight, 1));
    zelplat::SimulateFocus(m_Window->GetHWnd(), false);
    BeginFrame(kRed);
    ASSERT_EQ(ZEL_OK, m_Render->End());
    ASSERT_TRUE(Reported("End. Device lost."));
    EXPECT_EQ(ZEL_FAIL, m_Render->TestCooperativeLevel());
    EXPECT_TRUE(Reported("Begin: D3DERR_DEVICELOST"));
    EXPECT_EQ(ZEL_FAIL, m_Render->TestCooperativeLevel());
    EXPECT_EQ(ZEL_OK, m_Render->Reset());
    EXPECT_TRUE(Reported("Reset: D3DERR_DEVICELOST"));

    zelplat::SimulateFocus(m_Window->GetHWnd(), true);
    EXPECT_EQ(ZEL_FAIL, m_Render->TestCooperativeLevel());
    EXPECT_TRUE(Reported("RenderSystem Reset: D3D_OK"));
    EXPECT_EQ(ZEL_OK, m_Render->TestCooperativeLevel());
    BeginFrame(kGreen);
    ASSERT_EQ(ZEL_OK, m_Render->End());
    ASSERT_TRUE(Screen());
    EXPECT_EQ(kGreen & 0xFFFFFF, Pixel(5, 5));
}

// ReInit for a new window without ReleaseAndSave first: the old device is
// saved and let go rather than kept alive beside the new one, and the
// buffers' contents come across.
TEST_F(RenderSystemTest, ReInitWithoutReleaseAndSaveSavesAndLetsTheOldDeviceGo)
{
    ASSERT_TRUE(Open());
    CVertexBuffer buffer;
    ASSERT_EQ(ZEL_OK, m_Render->CreateVertexBuffer(16, 16, 0, 0, D3DPOOL_MANAGED, buffer));
    const unsigned char pattern[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    void* bytes = nullptr;
    ASSERT_EQ(ZEL_OK, buffer.Lock(&bytes));
    std::memcpy(bytes, pattern, sizeof pattern);
    ASSERT_EQ(ZEL_OK, buffer.Unlock());
    IDirect3DDevice9* old = m_Render->GetDevice();
    old->AddRef();
    SDevInitParams params = Params(kWidth, kHeight);
    ASSERT_EQ(ZEL_OK, m_Render->ReInit(m_Window->GetHWnd(), params)) << Reports();
    EXPECT_NE(old, m_Render->GetDevice());
    EXPECT_EQ(0u, old->Release());
    ASSERT_EQ(ZEL_OK, buffer.Lock(&bytes));
    EXPECT_EQ(0, std::memcmp(bytes, pattern, sizeof pattern));
    ASSERT_EQ(ZEL_OK, buffer.Unlock());
    BeginFrame(kGreen);
    ASSERT_EQ(ZEL_OK, m_Render->End());
    ASSERT_TRUE(Screen());
    EXPECT_EQ(kGreen & 0xFFFFFF, Pixel(5, 5));
}
