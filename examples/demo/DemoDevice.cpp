// Mode choice, device creation and the loss and reset protocol of the demo.
#include "DemoDevice.h"

#include "Core/Report.h"
#include "Render/RenderSystem/AddapterInfo.h"

namespace zeldemo {

namespace {

// HAL first; the reference type is the software fallback of machines whose
// driver refuses the hardware one.
constexpr D3DDEVTYPE kDevTypes[] = {D3DDEVTYPE_HAL, D3DDEVTYPE_REF};

// Both listed formats have 32 bits, and the desktop's format goes along because the adapter judges
// back buffers against it.
zelcore::SFindModeParams ModeQuery(D3DDEVTYPE devType, bool fullScreen, D3DFORMAT adapterFormat)
{
    zelcore::SFindModeParams params;
    params.m_DevType = devType;
    params.m_RateSelection = 1;
    params.PushFormat(D3DFMT_X8R8G8B8);
    params.PushFormat(D3DFMT_A8R8G8B8);
    params.m_MinWidth = 640;
    params.m_MinHeight = 480;
    params.m_FullScreen = fullScreen ? 1 : 0;
    params.m_AdapterFormat = adapterFormat;
    return params;
}

// The smallest listed size that holds width x height, else the largest one.
const zelcore::SBackBufferFormatInfo* PickSize(const zelcore::SDisplayModeI& modes, unsigned int width,
                                               unsigned int height)
{
    // The first fit wins and the fallback is the last entry, so both answers rely on the list
    // running from small to large. Given 640x480, 800x600 and 1280x720, a request for 1024x600
    // yields 1280x720, and so does one for 1920x1080. The pointer leads into modes and is good
    // only as long as that list lives.
    for (const zelcore::SBackBufferFormatInfo& size : modes.m_Modes) {
        if (size.m_Width >= width && size.m_Height >= height) return &size;
    }
    return modes.m_Modes.empty() ? nullptr : &modes.m_Modes.back();
}

} // namespace

CDemoDevice::~CDemoDevice()
{
    // The device goes before the Direct3D object that created it. Either pointer can be null after
    // a Create that failed, hence the checks.
    if (m_Device) m_Device->Release();
    if (m_D3D) m_D3D->Release();
}

bool CDemoDevice::Create(HWND window, unsigned int width, unsigned int height, bool fullScreen)
{
    m_D3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!m_D3D) {
        ZEL_ERROR("CDemoDevice::Create. Direct3D is not available.");
        return false;
    }
    for (D3DDEVTYPE devType : kDevTypes) {
        // Set before the two calls because both read the member. A type that fails in either step
        // leaves the loop to try the next one, and ChooseMode then fills the parameters afresh.
        m_DevType = devType;
        if (ChooseMode(fullScreen, width, height) && CreateDevice(window)) return true;
    }
    ZEL_ERROR("CDemoDevice::Create. No device type can draw into the window.");
    return false;
}

bool CDemoDevice::ChooseMode(bool fullScreen, unsigned int width, unsigned int height)
{
    // The desktop's format serves twice below: in the mode query and in the choice of a depth
    // format.
    D3DDISPLAYMODE desktop = {};
    if (FAILED(m_D3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop))) {
        ZEL_ERROR("CDemoDevice::ChooseMode. Read the display mode.");
        return false;
    }
    const zelcore::CAddapterInfo adapter(m_D3D);
    zelcore::SDisplayModeI modes;
    if (FAILED(adapter.FindMode(ModeQuery(m_DevType, fullScreen, desktop.Format), modes)) ||
        modes.m_BackBufferFormats.empty()) {
        ZEL_WARNING("CDemoDevice::ChooseMode. No 32-bit back buffer for device type %i.", static_cast<int>(m_DevType));
        return false;
    }
    // Clearing drops what an earlier device type left behind. It also leaves the refresh rate at
    // 0, which Direct3D requires of a windowed device.
    m_Params = {};
    m_Params.BackBufferWidth = width;
    m_Params.BackBufferHeight = height;
    if (fullScreen) {
        const zelcore::SBackBufferFormatInfo* size = PickSize(modes, width, height);
        if (!size) {
            ZEL_WARNING("CDemoDevice::ChooseMode. No full-screen size for device type %i.",
                        static_cast<int>(m_DevType));
            return false;
        }
        m_Params.BackBufferWidth = size->m_Width;
        m_Params.BackBufferHeight = size->m_Height;
        // Takes the last rate listed for the size; 0 leaves the choice to the driver.
        m_Params.FullScreen_RefreshRateInHz = size->m_Rates.empty() ? 0 : size->m_Rates.back();
    }
    // The check after FindMode guarantees that there is a first element.
    m_Params.BackBufferFormat = modes.m_BackBufferFormats.front();
    m_Params.BackBufferCount = 1;
    // Discard leaves the back buffer's content undefined after Present, so each frame has to be
    // drawn whole.
    m_Params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_Params.Windowed = fullScreen ? FALSE : TRUE;
    m_Params.AutoDepthStencilFormat = adapter.GetDepthFormat(m_DevType, desktop.Format);
    // With this on, the device creates the depth buffer itself and makes it again on Reset. An
    // unknown format is no failure: the device then goes without depth.
    m_Params.EnableAutoDepthStencil = m_Params.AutoDepthStencilFormat != D3DFMT_UNKNOWN ? TRUE : FALSE;
    // Present waits for the vertical retrace, which holds the frame rate to the display's.
    m_Params.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    if (!m_Params.EnableAutoDepthStencil) ZEL_WARNING("CDemoDevice::ChooseMode. No depth format; drawing without one.");
    ZEL_INFO(
        "CDemoDevice::ChooseMode. Device type %i, %u x %u, back buffer format %i, depth format %i, %i sizes listed.",
        static_cast<int>(m_DevType), m_Params.BackBufferWidth, m_Params.BackBufferHeight,
        static_cast<int>(m_Params.BackBufferFormat), static_cast<int>(m_Params.AutoDepthStencilFormat),
        static_cast<int>(modes.m_Modes.size()));
    return true;
}

bool CDemoDevice::CreateDevice(HWND window)
{
    m_Params.hDeviceWindow = window;
    // Vertices are processed on the CPU, so the adapter needs no hardware transform support.
    // Direct3D may write to m_Params here, and BeginFrame hands the same structure to Reset.
    const HRESULT hr = m_D3D->CreateDevice(D3DADAPTER_DEFAULT, m_DevType, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                           &m_Params, &m_Device);
    if (FAILED(hr) || !m_Device) {
        ZEL_WARNING("CDemoDevice::CreateDevice. Device type %i refused: 0x%08x.", static_cast<int>(m_DevType),
                    static_cast<unsigned int>(hr));
        // Keeps the destructor from releasing a device that was never made.
        m_Device = nullptr;
        return false;
    }
    return true;
}

CDemoDevice::EFrameState CDemoDevice::BeginFrame()
{
    // A lost device cannot be reset yet, so the caller gets Lost and asks again next frame. Only
    // D3DERR_DEVICENOTRESET leads on to the reset; any other result counts as Ready.
    const HRESULT level = m_Device->TestCooperativeLevel();
    if (level == D3DERR_DEVICELOST) return EFrameState::Lost;
    if (level != D3DERR_DEVICENOTRESET) return EFrameState::Ready;
    // Everything the demo made lives in the managed pool, so nothing has to
    // be released before the reset.
    const HRESULT hr = m_Device->Reset(&m_Params);
    if (FAILED(hr)) {
        ZEL_WARNING("CDemoDevice::BeginFrame. Reset failed: 0x%08x; trying again next frame.",
                    static_cast<unsigned int>(hr));
        // The device still needs its reset, so the next call tests it again and retries.
        return EFrameState::Lost;
    }
    ZEL_INFO("CDemoDevice::BeginFrame. Device reset after a loss.");
    // Kept apart from Ready because a reset puts render states and transforms back to their
    // defaults, and the caller may have to set them again.
    return EFrameState::Restored;
}

bool CDemoDevice::Present()
{
    const HRESULT hr = m_Device->Present(nullptr, nullptr, nullptr, nullptr);
    // Only a loss returns false; recovery is left to the next BeginFrame. Other failures are
    // reported and still return true.
    if (hr == D3DERR_DEVICELOST) {
        ZEL_WARNING("CDemoDevice::Present. Device lost.");
        return false;
    }
    if (FAILED(hr)) ZEL_ERROR("CDemoDevice::Present. Present failed: 0x%08x.", static_cast<unsigned int>(hr));
    return true;
}

} // namespace zeldemo
