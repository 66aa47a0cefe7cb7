// The shared device fixture: one hidden window per test and a windowed
// device with a lockable back buffer of the fixture's size.
#include "Support/DeviceFixture.h"

#include "Platform/Debug/DebugOutput.h"
#include "Platform/Text/WideString.h"
#include "Platform/Window/WindowApi.h"

namespace zeltest {

namespace {

// Brings up a window, the Direct3D 9 object and a device in SetUp, the device last because it
// needs the other two, and takes them down in reverse in TearDown. While a test runs, the debug
// output hook appends reports to m_Reports, the string that Reported searches. SetUp and
// RecreateDevice both go through CreateDevice, which rebuilds m_Params from the fixture's size,
// window and m_WithDepth.
const unsigned short* WindowClassName()
{
    // The static runs the registration once per process, since a second RegisterClassExW of the
    // same name would fail; a failure is remembered too.
    static const bool registered = [] {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = ZW("ZELCore test device");
        return RegisterClassExW(&wc) != 0;
    }();
    return registered ? ZW("ZELCore test device") : nullptr;
}

} // namespace

// Messages are ASCII; each unit is kept as one byte.
void DeviceFixture::CaptureReport(const unsigned short* text, void* user)
{
    std::string& reports = *static_cast<std::string*>(user);
    for (; *text; ++text) reports.push_back(static_cast<char>(*text));
    reports.push_back('\n');
}

void DeviceFixture::SetUp()
{
    zelplat::SetDebugOutputEnabled(false);
    // Hooked before the window and device exist, so reports made while creating them are kept.
    zelplat::SetDebugOutputHook(CaptureReport, &m_Reports);
    const unsigned short* className = WindowClassName();
    ASSERT_NE(className, nullptr);
    m_Window = CreateWindowExW(0, className, ZW("test"), WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr,
                               nullptr);
    ASSERT_NE(m_Window, nullptr);
    m_D3D = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(m_D3D, nullptr);
    m_Device = CreateDevice();
    ASSERT_NE(m_Device, nullptr);
}

void DeviceFixture::TearDown()
{
    zelplat::SetDebugOutputHook(nullptr, nullptr);
    // TearDown also runs after an ASSERT has cut SetUp short, so each handle may still be null.
    if (m_Device) m_Device->Release();
    if (m_D3D) m_D3D->Release();
    if (m_Window) DestroyWindow(m_Window);
    m_Device = nullptr;
    m_D3D = nullptr;
    m_Window = nullptr;
}

IDirect3DDevice9* DeviceFixture::CreateDevice()
{
    // Filled afresh for each device, because Direct3D may write its own values back into the
    // structure.
    m_Params = {};
    m_Params.BackBufferWidth = kWidth;
    m_Params.BackBufferHeight = kHeight;
    m_Params.BackBufferFormat = D3DFMT_X8R8G8B8;
    m_Params.BackBufferCount = 1;
    m_Params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_Params.hDeviceWindow = m_Window;
    m_Params.Windowed = TRUE;
    m_Params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    m_Params.EnableAutoDepthStencil = m_WithDepth;
    m_Params.AutoDepthStencilFormat = D3DFMT_D24S8;
    IDirect3DDevice9* device = nullptr;
    if (FAILED(m_D3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_Window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                   &m_Params, &device)))
        return nullptr;
    return device;
}

IDirect3DDevice9* DeviceFixture::RecreateDevice()
{
    // m_Device is overwritten even on failure, so TearDown never releases the old pointer twice.
    if (m_Device) m_Device->Release();
    m_Device = CreateDevice();
    return m_Device;
}

SDeviceStatistics DeviceFixture::Statistics()
{
    SDeviceStatistics stats = {};
    m_Device->GetStatistics(&stats, FALSE);
    return stats;
}

void DeviceFixture::BeginFrame(D3DCOLOR clear)
{
    // Clear fails when asked for a depth buffer that the device does not have.
    const DWORD flags = m_WithDepth ? D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER : D3DCLEAR_TARGET;
    m_Device->Clear(0, nullptr, flags, clear, 1.0f, 0);
    m_Device->BeginScene();
}

void DeviceFixture::EndFrame()
{
    m_Device->EndScene();
}

D3DCOLOR DeviceFixture::ReadPixel(UINT x, UINT y)
{
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(m_Device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface)) || !surface) return 0;
    D3DLOCKED_RECT rect = {};
    D3DCOLOR pixel = 0;
    if (SUCCEEDED(surface->LockRect(&rect, nullptr, D3DLOCK_READONLY))) {
        // Pitch is in bytes and may exceed the row's pixels: with a pitch of 256, pixel (3, 2) is
        // element 2 * 64 + 3 = 131.
        pixel = static_cast<const D3DCOLOR*>(rect.pBits)[size_t(y) * (rect.Pitch / 4) + x];
        surface->UnlockRect();
    }
    // GetBackBuffer added a reference, which must be given back.
    surface->Release();
    return pixel;
}

} // namespace zeltest
