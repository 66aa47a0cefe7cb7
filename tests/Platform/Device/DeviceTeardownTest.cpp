// A device outliving its window: every way the window goes, every order of
// releasing the device and its objects afterwards, and two devices side by
// side, one of them let go while the other draws.
#include "DeviceFixture.h"

#include "Platform/Device/GL/GLVertexDeclaration.h"

#include "Platform/Debug/DebugOutput.h"
#include "Platform/Window/WindowSimulation.h"
#include "Window/WindowSystem.h"

#include <memory>
#include <ostream>
#include <string>
#include <tuple>

namespace {

// Side of the windows, the back buffers and the full-screen quad alike, so the quad covers the
// centre pixel that is read back.
constexpr int kSide = 64;

// The first two end a plain window made by MakeWindow; the last two end one that belongs to a
// CWindowSystem. OpenWindow and EndWindow both branch on this and must agree.
enum class EWindowEnd { DestroyWindow, UserCloses, WindowSystemDestroyed, WindowSystemReInit };
// Who goes first once the window is gone. Objects hold the device alive, so the order decides
// which Release is the one that finally destroys it.
enum class EReleaseOrder { DeviceFirst, ObjectsFirst, Interleaved };

// The result becomes part of the test's name, so it must be unique and made of letters and digits
// only.
const char* Name(EWindowEnd end)
{
    switch (end) {
    case EWindowEnd::DestroyWindow: return "DestroyWindow";
    case EWindowEnd::UserCloses: return "UserCloses";
    case EWindowEnd::WindowSystemDestroyed: return "WindowSystemDestroyed";
    case EWindowEnd::WindowSystemReInit: return "WindowSystemReInit";
    }
    // Reached only by a value outside the enumerators; it keeps the function from ending without a
    // result.
    return "";
}

const char* Name(EReleaseOrder order)
{
    switch (order) {
    case EReleaseOrder::DeviceFirst: return "DeviceFirst";
    case EReleaseOrder::ObjectsFirst: return "ObjectsFirst";
    case EReleaseOrder::Interleaved: return "Interleaved";
    }
    return "";
}

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// enum. Failure messages then show the name and not a raw value.
void PrintTo(EWindowEnd end, std::ostream* out)
{
    *out << Name(end);
}

void PrintTo(EReleaseOrder order, std::ostream* out)
{
    *out << Name(order);
}

// Handles what is queued for this thread and returns when the queue is empty; it never waits for a
// message.
void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

HWND MakeWindow()
{
    // A static local, so the class is registered once however many windows are made: registering
    // the same name again would fail.
    static const bool registered = [] {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        // The default procedure answers WM_CLOSE by destroying the window, which is what the
        // UserCloses case relies on.
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = ZW("DeviceTeardownTest");
        return RegisterClassExW(&wc) != 0;
    }();
    if (!registered)
        return nullptr;
    // A popup has no frame, so the client area is the full kSide square. Null is returned on
    // failure, and the callers check for it.
    return CreateWindowExW(0, ZW("DeviceTeardownTest"), ZW("teardown"), WS_POPUP, 0, 0, kSide,
                           kSide, nullptr, nullptr, nullptr, nullptr);
}

// Makes a windowed device whose back buffer has the window's size. Null means creation failed;
// otherwise the caller owns the reference.
IDirect3DDevice9* MakeDevice(IDirect3D9* d3d, HWND window)
{
    D3DPRESENT_PARAMETERS params = {};
    params.BackBufferWidth = kSide;
    params.BackBufferHeight = kSide;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    // Gives the device a depth surface of its own, which the teardown test fetches and holds as
    // one of the objects that outlive the window.
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    IDirect3DDevice9* device = nullptr;
    if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 &params, &device)))
        return nullptr;
    return device;
}

// A 1x1 managed texture of one colour.
IDirect3DTexture9* MakeTexture(IDirect3DDevice9* device, D3DCOLOR color)
{
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)))
        return nullptr;
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    *static_cast<D3DCOLOR*>(locked.pBits) = color;
    texture->UnlockRect(0);
    return texture;
}

// The whole back buffer as a textured screen quad, in a managed buffer.
IDirect3DVertexBuffer9* MakeQuadBuffer(IDirect3DDevice9* device)
{
    const float w = kSide, h = kSide;
    // Position, rhw, colour and texture coordinates. Two triangles with the coordinates running
    // from 0 to 1.
    const SScreenVertex quad[6] = {{0, 0, 0.5f, 1, 0xffffffff, 0, 0}, {w, 0, 0.5f, 1, 0xffffffff, 1, 0},
                                   {0, h, 0.5f, 1, 0xffffffff, 0, 1}, {w, 0, 0.5f, 1, 0xffffffff, 1, 0},
                                   {w, h, 0.5f, 1, 0xffffffff, 1, 1}, {0, h, 0.5f, 1, 0xffffffff, 0, 1}};
    IDirect3DVertexBuffer9* buffer = nullptr;
    if (FAILED(device->CreateVertexBuffer(sizeof(quad), 0, kScreenFVF, D3DPOOL_MANAGED, &buffer, nullptr)))
        return nullptr;
    void* data = nullptr;
    buffer->Lock(0, 0, &data, 0);
    std::memcpy(data, quad, sizeof(quad));
    buffer->Unlock();
    return buffer;
}

// Draws the bound quad with the bound texture's colour.
HRESULT DrawQuad(IDirect3DDevice9* device, IDirect3DVertexBuffer9* buffer)
{
    // Sets all it needs on each call except the vertex layout and the texture, which the caller
    // must have bound before.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetStreamSource(0, buffer, 0, sizeof(SScreenVertex));
    // Clears to black first, so a draw that does nothing can't pass on the colour left by an
    // earlier one. Only the result of the draw is returned.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.f, 0);
    return device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
}

// Reads the back buffer and picks the pixel in the middle: for 64x64 that is index 32 * 64 + 32 =
// 2080. An empty read-back gives 0, which the colour checks here can't mistake for a drawn quad.
uint32_t CentrePixel(IDirect3DDevice9* device)
{
    std::vector<uint32_t> pixels;
    UINT w = 0, h = 0;
    // ReadBackBuffer isn't part of the Direct3D interface, so the cast relies on the device being
    // a CGLDevice.
    static_cast<zelplat::CGLDevice*>(device)->ReadBackBuffer(pixels, w, h);
    return pixels.empty() ? 0 : pixels[(h / 2) * w + w / 2];
}

// Appends each report to the string behind user, with nothing between them. Characters are cut to
// one byte, which is enough to search for ASCII text.
void CaptureReport(const unsigned short* text, void* user)
{
    std::string& reports = *static_cast<std::string*>(user);
    for (; *text; ++text)
        reports.push_back(static_cast<char>(*text));
}

// Runs one scenario for each pairing of window end and release order. The fixture owns the window,
// or the window system, and the Direct3D object; the test body owns the device and its objects and
// must release them itself.
class DeviceTeardownTest : public ::testing::TestWithParam<std::tuple<EWindowEnd, EReleaseOrder>> {
protected:
    void SetUp() override
    {
        zelplat::SetDebugOutputEnabled(false);
        // Collects reports in m_Reports, where the test looks for the message about the missing
        // window.
        zelplat::SetDebugOutputHook(CaptureReport, &m_Reports);
        zelplat::SetDesktopSizeOverride(1280, 1024);
        m_D3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(m_D3D, nullptr);
    }

    // Takes things down from the window inwards and then restores the global debug and desktop
    // settings, so that the next test starts from the same state.
    void TearDown() override
    {
        m_System.reset();
        // Most ends have destroyed the window already, or never set m_Window; this catches a test
        // that stopped early.
        if (m_Window && IsWindow(m_Window))
            DestroyWindow(m_Window);
        if (m_D3D) {
            // A device holds a reference to its Direct3D object, so 0 here also proves that the
            // device was destroyed, which the orders that release it first can't see directly.
            EXPECT_EQ(m_D3D->Release(), 0u);
        }
        // Removes messages left by the windows, so the next test on this thread doesn't meet them.
        Pump();
        zelplat::SetDesktopSizeOverride(0, 0);
        // m_Reports dies with the fixture, so the hook must let go of its address first.
        zelplat::SetDebugOutputHook(nullptr, nullptr);
        zelplat::SetDebugOutputEnabled(true);
    }

    // Opens the kind of window that the chosen end can later destroy. Returns null on failure.
    HWND OpenWindow(EWindowEnd end)
    {
        // m_Window is set for plain windows only. A window of the window system is left to
        // m_System, so TearDown doesn't try to destroy it itself.
        if (end == EWindowEnd::DestroyWindow || end == EWindowEnd::UserCloses)
            return m_Window = MakeWindow();
        m_System = std::make_unique<zelcore::CWindowSystem>(reinterpret_cast<zelcore::CCore*>(&m_CoreStandIn));
        int fullScreen = 0;
        // Init reports success as 0.
        if (m_System->Init(ZW("teardown"), ZW("teardown"), 0, kSide, kSide, fullScreen,
                           nullptr) != 0)
            return nullptr;
        return m_System->GetHWnd();
    }

    // Ends the window in the chosen way. The test asserts afterwards that the old handle is no
    // longer a window, whichever branch ran.
    void EndWindow(EWindowEnd end)
    {
        int fullScreen = 0;
        switch (end) {
        case EWindowEnd::DestroyWindow: DestroyWindow(m_Window); break;
        case EWindowEnd::UserCloses:
            // The close takes effect through the message queue, so the pump has to run before the
            // window is gone.
            zelplat::SimulateClose(m_Window);
            Pump();
            break;
        case EWindowEnd::WindowSystemDestroyed: m_System.reset(); break;
        case EWindowEnd::WindowSystemReInit:
            // The window system lives on here, but the window the device was created for must not:
            // the test still holds the old handle.
            m_System->ReInit(kSide, kSide, fullScreen);
            break;
        }
    }

    // Supplies the address passed to CWindowSystem as its core; there is no CCore object behind
    // it.
    int m_CoreStandIn = 0;
    std::string m_Reports;
    IDirect3D9* m_D3D = nullptr;
    HWND m_Window = nullptr;
    std::unique_ptr<zelcore::CWindowSystem> m_System;
};

} // namespace

// Draws once with a live window, ends the window, checks that drawing and presenting are refused
// while objects still work, and then releases everything in the chosen order. TearDown completes
// the check by counting the references to the Direct3D object.
TEST_P(DeviceTeardownTest, ObjectsAndDeviceGoInAnyOrderAfterTheWindowAndDrawsFail)
{
    const auto [end, order] = GetParam();
    const HWND window = OpenWindow(end);
    ASSERT_NE(window, nullptr);
    IDirect3DDevice9* device = MakeDevice(m_D3D, window);
    ASSERT_NE(device, nullptr);

    IDirect3DVertexBuffer9* buffer = MakeQuadBuffer(device);
    IDirect3DTexture9* texture = MakeTexture(device, 0xff00ff00);
    ASSERT_NE(buffer, nullptr);
    ASSERT_NE(texture, nullptr);
    std::vector<D3DVERTEXELEMENT9> elements;
    // Derived from the same FVF as the quad, so the declaration describes SScreenVertex without a
    // second list to keep in step.
    ASSERT_TRUE(zelplat::CGLVertexDeclaration::ElementsFromFVF(kScreenFVF, elements));
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements.data(), &declaration), D3D_OK);
    IDirect3DQuery9* query = nullptr;
    ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_EVENT, &query), D3D_OK);
    IDirect3DSurface9* depth = nullptr;
    // The depth surface comes from the device and the level from the texture, so the set also
    // holds surfaces that belong to something else.
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);

    device->SetVertexDeclaration(declaration);
    device->SetTexture(0, texture);
    // Proves that everything works with the window in place; otherwise the refusals below could
    // have another cause.
    ASSERT_EQ(DrawQuad(device, buffer), D3D_OK);
    EXPECT_TRUE(ColorNear(CentrePixel(device), 0x00ff00));
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Issued while the window exists and collected only after it has gone, so the query spans the
    // change.
    ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);

    EndWindow(end);
    ASSERT_FALSE(IsWindow(window));

    // Nothing to draw for: refused and told, never a success.
    m_Reports.clear();
    // The same call that succeeded above, with the same bindings: only the window has changed.
    EXPECT_EQ(DrawQuad(device, buffer), D3DERR_INVALIDCALL);
    const SScreenVertex triangle[3] = {{0, 0, 0.5f, 1, 0xffffffff, 0, 0}, {8, 0, 0.5f, 1, 0xffffffff, 0, 0},
                                       {0, 8, 0.5f, 1, 0xffffffff, 0, 0}};
    // Drawing from memory takes its own entry point, so its refusal is checked separately.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(SScreenVertex)), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_NE(m_Reports.find("Present. The device window is gone."), std::string::npos) << m_Reports;
    // The objects still work, in the context's own place.
    HRESULT done;
    // S_FALSE means not finished yet. The flush flag sends the waiting commands off; without it
    // the event might never complete and the loop would not end.
    while ((done = query->GetData(nullptr, 0, D3DGETDATA_FLUSH)) == S_FALSE) {
    }
    EXPECT_EQ(done, D3D_OK);
    IDirect3DVertexBuffer9* late = nullptr;
    // Creating, locking and freeing a new buffer must also work without a window, not just the use
    // of older objects.
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &late, nullptr), D3D_OK);
    void* data = nullptr;
    EXPECT_EQ(late->Lock(0, 0, &data, 0), D3D_OK);
    EXPECT_EQ(late->Unlock(), D3D_OK);
    EXPECT_EQ(late->Release(), 0u);

    // The buffer, texture and declaration are still bound to the device here, so the releases also
    // cover objects that the device itself refers to.
    IUnknown* objects[] = {buffer, texture, declaration, query, depth, level};
    switch (order) {
    case EReleaseOrder::DeviceFirst:
        // More than 0, as the objects still hold the device. It goes with the last of them in the
        // loop.
        EXPECT_GT(device->Release(), 0u);
        for (IUnknown* object : objects)
            object->Release();
        break;
    case EReleaseOrder::ObjectsFirst:
        for (IUnknown* object : objects)
            object->Release();
        // With no outside references left, the device's own bindings must not keep it alive.
        EXPECT_EQ(device->Release(), 0u);
        break;
    case EReleaseOrder::Interleaved:
        // The texture is let go while its level is still held, and the device between the two, so
        // the level is released after both.
        texture->Release();
        query->Release();
        EXPECT_GT(device->Release(), 0u);
        level->Release();
        buffer->Release();
        depth->Release();
        declaration->Release();
        break;
    }
}

// Four ends times three orders give 12 tests, with names such as UserClosesInterleaved.
INSTANTIATE_TEST_SUITE_P(EveryEndAndOrder, DeviceTeardownTest,
                         ::testing::Combine(::testing::Values(EWindowEnd::DestroyWindow, EWindowEnd::UserCloses,
                                                              EWindowEnd::WindowSystemDestroyed,
                                                              EWindowEnd::WindowSystemReInit),
                                            ::testing::Values(EReleaseOrder::DeviceFirst, EReleaseOrder::ObjectsFirst,
                                                              EReleaseOrder::Interleaved)),
                         [](const auto& info) {
                             return std::string(Name(std::get<0>(info.param))) + Name(std::get<1>(info.param));
                         });

// One device let go with its objects, with or without its window, while the
// other draws: every GL call of the first must go to its own context, or it
// deletes the second's objects, which have the same names in theirs.
class TwoDevicesTest : public ::testing::TestWithParam<bool> {};

// Gives each device its own colour, releases the first while the second's context is current, and
// checks that the second still draws blue from its own texture and buffer.
TEST_P(TwoDevicesTest, ReleasingOneLeavesTheOtherDrawing)
{
    const bool firstWindowGoesFirst = GetParam();
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    const HWND windows[2] = {MakeWindow(), MakeWindow()};
    ASSERT_NE(windows[0], nullptr);
    ASSERT_NE(windows[1], nullptr);
    IDirect3DDevice9* first = MakeDevice(d3d, windows[0]);
    IDirect3DDevice9* second = MakeDevice(d3d, windows[1]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    // Both devices make the same objects in the same order, which is what lets GL names in the two
    // contexts coincide.
    IDirect3DTexture9* firstTexture = MakeTexture(first, 0xffff0000);
    IDirect3DVertexBuffer9* firstBuffer = MakeQuadBuffer(first);
    IDirect3DTexture9* secondTexture = MakeTexture(second, 0xff0000ff);
    IDirect3DVertexBuffer9* secondBuffer = MakeQuadBuffer(second);
    for (IDirect3DDevice9* device : {first, second})
        device->SetFVF(kScreenFVF);
    first->SetTexture(0, firstTexture);
    second->SetTexture(0, secondTexture);
    ASSERT_EQ(DrawQuad(first, firstBuffer), D3D_OK);
    ASSERT_EQ(DrawQuad(second, secondBuffer), D3D_OK);
    // Both are read before anything is released, to show that the devices start out separate.
    EXPECT_TRUE(ColorNear(CentrePixel(first), 0xff0000));
    EXPECT_TRUE(ColorNear(CentrePixel(second), 0x0000ff));

    if (firstWindowGoesFirst)
        DestroyWindow(windows[0]);
    // The second device's context is the current one when the first's objects go.
    ASSERT_EQ(DrawQuad(second, secondBuffer), D3D_OK);
    // Both objects are still bound to the first device at this point. The two calls that follow
    // drop its bindings, so nothing is left to hold the device when it is released.
    firstTexture->Release();
    firstBuffer->Release();
    first->SetTexture(0, nullptr);
    first->SetStreamSource(0, nullptr, 0, 0);
    EXPECT_EQ(first->Release(), 0u);

    // Clears and draws anew, so the blue below can't be left over from the earlier draw.
    ASSERT_EQ(DrawQuad(second, secondBuffer), D3D_OK);
    EXPECT_TRUE(ColorNear(CentrePixel(second), 0x0000ff));
    second->SetTexture(0, nullptr);
    second->SetStreamSource(0, nullptr, 0, 0);
    secondTexture->Release();
    secondBuffer->Release();
    EXPECT_EQ(second->Release(), 0u);
    // Reaches 0 only if both devices have given up their references.
    EXPECT_EQ(d3d->Release(), 0u);
    // The first window may already be gone, depending on the parameter, so each handle is checked
    // before it is destroyed.
    for (HWND window : windows)
        if (IsWindow(window))
            DestroyWindow(window);
}

// Bool runs the test with false and with true: the first window stays open during the release, or
// is destroyed before it.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutItsWindow, TwoDevicesTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WindowGoneFirst" : "WindowStays"; });
