// Adapter queries from SDL's display modes, and device creation.
#include "Platform/Device/GL/GLDirect3D.h"

#include "Platform/Device/GL/DeviceLimits.h"
#include "Platform/Device/GL/DeviceReport.h"
#include "Platform/Device/GL/GLDevice.h"
#include "Platform/Device/GL/TextureFormat.h"
#include "Platform/Window/WindowObject.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace zelplat {

using namespace literals;

namespace {

// Answers adapter questions in Direct3D terms from SDL's display 0 and turns a checked request
// into a CGLDevice. Mode queries go through ModesOf, which asks SDL afresh on each call, so a
// count and a later enumeration agree only while the display stays the same. The format checks
// share the small predicates below, and CreateDevice reuses CheckDeviceType for full screen.
// Adapter numbers other than 0 are refused. The rate here is used where SDL reports 0 for a
// refresh rate it does not know.
constexpr UINT kUnknownRefreshRate = 60;

// Headless displays (SDL's offscreen driver) list one mode without a size; the
// adapter then offers the common desktop sizes so that mode selection works.
const D3DDISPLAYMODE kHeadlessModes[] = {
    {640, 480, 60, D3DFMT_X8R8G8B8},   {800, 600, 60, D3DFMT_X8R8G8B8},   {1024, 768, 60, D3DFMT_X8R8G8B8},
    {1280, 720, 60, D3DFMT_X8R8G8B8},  {1280, 1024, 60, D3DFMT_X8R8G8B8}, {1920, 1080, 60, D3DFMT_X8R8G8B8},
};

// Chooses by pixel depth alone. SDL's 24-bit RGB888 and 32-bit ARGB8888 both become X8R8G8B8,
// which is one way ModesOf comes to see repeats.
D3DFORMAT DisplayFormatOf(Uint32 sdlFormat)
{
    switch (SDL_BITSPERPIXEL(sdlFormat)) {
    case 15: return D3DFMT_X1R5G5B5;
    case 16: return D3DFMT_R5G6B5;
    default: return D3DFMT_X8R8G8B8;
    }
}

// These are the formats DisplayFormatOf can return. Keep the two in step, or a mode could be
// reported that the checks then refuse.
bool IsDisplayFormat(D3DFORMAT f)
{
    return f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5;
}

// The back-buffer formats that can be shown on a display format.
bool BackBufferMatches(D3DFORMAT display, D3DFORMAT back)
{
    // Alpha is accepted where the colour bits equal the display's, so A8R8G8B8 goes with X8R8G8B8.
    // D3DFMT_UNKNOWN matches nothing here; CheckDeviceType admits it separately for windows.
    switch (display) {
    case D3DFMT_X8R8G8B8: return back == D3DFMT_X8R8G8B8 || back == D3DFMT_A8R8G8B8;
    case D3DFMT_R5G6B5: return back == D3DFMT_R5G6B5;
    case D3DFMT_X1R5G5B5: return back == D3DFMT_X1R5G5B5 || back == D3DFMT_A1R5G5B5;
    default: return false;
    }
}

// Also guards the automatic depth buffer in CreateDevice, so a format added here is accepted there
// as well as reported.
bool IsDepthFormat(D3DFORMAT f)
{
    return f == D3DFMT_D16 || f == D3DFMT_D16_LOCKABLE || f == D3DFMT_D24S8 || f == D3DFMT_D24X8 || f == D3DFMT_D32;
}

bool IsDeviceType(D3DDEVTYPE type)
{
    return type == D3DDEVTYPE_HAL || type == D3DDEVTYPE_REF || type == D3DDEVTYPE_SW;
}

}  // namespace

CGLDirect3D::CGLDirect3D()
{
    // SDL counts the starts of a subsystem. The result is kept so that the destructor gives back
    // exactly one start, and none after a failure, which could end a start held by other code.
    m_VideoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

CGLDirect3D::~CGLDirect3D()
{
    if (m_VideoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

HRESULT CGLDirect3D::QueryInterface(REFIID, void** ppvObj)
{
    // Cleared before the refusal, so a caller that ignores the result holds null and not a stale
    // pointer.
    if (ppvObj)
        *ppvObj = nullptr;
    return E_NOINTERFACE;
}

ULONG CGLDirect3D::AddRef()
{
    return ++m_Refs;
}

ULONG CGLDirect3D::Release()
{
    // The new count is copied to a local because the member is gone after the delete.
    const ULONG left = --m_Refs;
    if (left == 0)
        delete this;
    return left;
}

UINT CGLDirect3D::GetAdapterCount()
{
    return 1;
}

std::vector<D3DDISPLAYMODE> CGLDirect3D::ModesOf(D3DFORMAT format) const
{
    std::vector<D3DDISPLAYMODE> modes;
    const int count = SDL_GetNumDisplayModes(0);
    // Records whether SDL gave any real size, whatever its format. A display with only 32-bit
    // modes therefore yields an empty list for R5G6B5, not the headless one.
    bool sized = false;
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0)
            continue;
        sized = true;
        const D3DFORMAT f = DisplayFormatOf(mode.format);
        const UINT rate = mode.refresh_rate > 0 ? static_cast<UINT>(mode.refresh_rate) : kUnknownRefreshRate;
        const D3DDISPLAYMODE m = {static_cast<UINT>(mode.w), static_cast<UINT>(mode.h), rate, f};
        // The list holds only modes of the wanted format, so size and rate are enough to spot a
        // repeat. 1920x1080 at 60 listed as both 24-bit and 32-bit gives one entry; the same size
        // at 75 gives another.
        const bool repeat = std::any_of(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& o) {
            return o.Width == m.Width && o.Height == m.Height && o.RefreshRate == m.RefreshRate;
        });
        if (f == format && !repeat)
            modes.push_back(m);
    }
    // Also reached when SDL reports an error, since a negative count skips the loop.
    if (!sized && format == D3DFMT_X8R8G8B8)
        modes.assign(std::begin(kHeadlessModes), std::end(kHeadlessModes));
    return modes;
}

UINT CGLDirect3D::GetAdapterModeCount(UINT Adapter, D3DFORMAT Format)
{
    if (Adapter != 0)
        return 0;
    return static_cast<UINT>(ModesOf(Format).size());
}

HRESULT CGLDirect3D::EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode)
{
    if (Adapter != 0 || !pMode)
        return D3DERR_INVALIDCALL;
    const std::vector<D3DDISPLAYMODE> modes = ModesOf(Format);
    // Valid indices run from 0 to size - 1: with the six headless modes 5 is the last, and with an
    // empty list even 0 is refused.
    if (Mode >= modes.size())
        return D3DERR_INVALIDCALL;
    *pMode = modes[Mode];
    return D3D_OK;
}

HRESULT CGLDirect3D::GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode)
{
    if (Adapter != 0 || !pMode)
        return D3DERR_INVALIDCALL;
    SDL_DisplayMode mode;
    // Without a usable desktop size the call still succeeds, with 1024x768 at 60. That entry is in
    // the list ModesOf falls back to, so a caller can find it among the enumerated modes.
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) {
        *pMode = kHeadlessModes[2];
        return D3D_OK;
    }
    *pMode = {static_cast<UINT>(mode.w), static_cast<UINT>(mode.h),
              mode.refresh_rate > 0 ? static_cast<UINT>(mode.refresh_rate) : kUnknownRefreshRate,
              DisplayFormatOf(mode.format)};
    return D3D_OK;
}

HRESULT CGLDirect3D::CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat,
                                     D3DFORMAT BackBufferFormat, BOOL bWindowed)
{
    if (Adapter != 0 || !IsDeviceType(DevType))
        return D3DERR_INVALIDCALL;
    if (!IsDisplayFormat(AdapterFormat))
        return D3DERR_NOTAVAILABLE;
    // A window is shown through a conversion, so any 16- or 32-bit back buffer
    // works there; full screen needs the display's own layout.
    if (bWindowed) {
        const bool supported = BackBufferFormat == D3DFMT_UNKNOWN || BackBufferMatches(D3DFMT_X8R8G8B8, BackBufferFormat) ||
                               BackBufferMatches(D3DFMT_R5G6B5, BackBufferFormat) ||
                               BackBufferMatches(D3DFMT_X1R5G5B5, BackBufferFormat);
        return supported ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    // Full screen needs at least one mode of the display format, so R5G6B5 fails on a display with
    // only 32-bit modes before the back buffer is looked at.
    if (GetAdapterModeCount(0, AdapterFormat) == 0)
        return D3DERR_NOTAVAILABLE;
    return BackBufferMatches(AdapterFormat, BackBufferFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT CGLDirect3D::CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                       D3DRESOURCETYPE RType, D3DFORMAT CheckFormat)
{
    if (Adapter != 0 || !IsDeviceType(DeviceType) || !IsDisplayFormat(AdapterFormat))
        return D3DERR_INVALIDCALL;
    if (Usage & D3DUSAGE_DEPTHSTENCIL)
        return (RType == D3DRTYPE_SURFACE || RType == D3DRTYPE_TEXTURE) && IsDepthFormat(CheckFormat)
                   ? D3D_OK
                   : D3DERR_NOTAVAILABLE;
    // Comes before the texture lookup so that a format that can be sampled is not reported as one
    // that can be rendered to.
    if (Usage & D3DUSAGE_RENDERTARGET)
        return D3DERR_NOTAVAILABLE;
    if (RType == D3DRTYPE_TEXTURE || RType == D3DRTYPE_SURFACE)
        return FindTextureFormat(CheckFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    return D3DERR_NOTAVAILABLE;
}

HRESULT CGLDirect3D::CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT, BOOL,
                                                D3DMULTISAMPLE_TYPE MultiSampleType, DWORD* pQualityLevels)
{
    if (Adapter != 0 || !IsDeviceType(DeviceType))
        return D3DERR_INVALIDCALL;
    // Written on refusal too: one level for no multisampling, 0 for the types that are turned
    // down.
    if (pQualityLevels)
        *pQualityLevels = MultiSampleType == D3DMULTISAMPLE_NONE ? 1 : 0;
    return MultiSampleType == D3DMULTISAMPLE_NONE ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT CGLDirect3D::CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                            D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat)
{
    if (Adapter != 0 || !IsDeviceType(DeviceType) || !IsDisplayFormat(AdapterFormat))
        return D3DERR_INVALIDCALL;
    // The display format is only validated, not compared with the target. Any listed depth format
    // pairs with any back-buffer format, so R5G6B5 with D24S8 passes.
    const bool target = BackBufferMatches(D3DFMT_X8R8G8B8, RenderTargetFormat) ||
                        BackBufferMatches(D3DFMT_R5G6B5, RenderTargetFormat) ||
                        BackBufferMatches(D3DFMT_X1R5G5B5, RenderTargetFormat);
    return target && IsDepthFormat(DepthStencilFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT CGLDirect3D::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps)
{
    if (Adapter != 0 || !IsDeviceType(DeviceType) || !pCaps)
        return D3DERR_INVALIDCALL;
    // Starting from zero makes each capability not set below read as absent. The vertex and pixel
    // shader versions stay 0, which tells callers to use the fixed-function pipeline.
    D3DCAPS9 caps = {};
    caps.DeviceType = DeviceType;
    caps.AdapterOrdinal = 0;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    caps.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_TLVERTEXVIDEOMEMORY |
                   D3DDEVCAPS_TEXTURESYSTEMMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                   D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_HWRASTERIZATION |
                   (DeviceType == D3DDEVTYPE_HAL ? D3DDEVCAPS_HWTRANSFORMANDLIGHT : 0);
    // No power-of-two flag is set, so callers may use textures of other sizes.
    caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
    caps.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC |
                             D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                             D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    caps.MaxTextureWidth = caps.MaxTextureHeight = kMaxTextureSide;
    caps.MaxTextureRepeat = kMaxTextureSide;
    caps.MaxTextureAspectRatio = kMaxTextureSide;
    caps.MaxAnisotropy = 16;
    caps.MaxVertexW = 1e10f;
    caps.FVFCaps = 8;
    caps.MaxTextureBlendStages = 8;
    caps.MaxSimultaneousTextures = 8;
    caps.VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                                D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
    caps.MaxActiveLights = 8;
    caps.MaxVertexBlendMatrices = 4;
    caps.MaxPointSize = 64.f;
    caps.MaxPrimitiveCount = kMaxPrimitiveCount;
    caps.MaxVertexIndex = 0xffffff;
    caps.MaxStreams = 16;
    caps.MaxStreamStride = 508;
    caps.NumSimultaneousRTs = 1;
    *pCaps = caps;
    return D3D_OK;
}

HRESULT CGLDirect3D::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                  D3DPRESENT_PARAMETERS* pPresentationParameters,
                                  IDirect3DDevice9** ppReturnedDeviceInterface)
{
    // The output pointer is checked and cleared first, so the later failures all leave the caller
    // with null.
    if (!ppReturnedDeviceInterface)
        return D3DERR_INVALIDCALL;
    *ppReturnedDeviceInterface = nullptr;
    if (Adapter != 0 || !IsDeviceType(DeviceType) || !pPresentationParameters)
        return D3DERR_INVALIDCALL;
    const D3DPRESENT_PARAMETERS& params = *pPresentationParameters;
    // The window in the parameters wins over the focus window, and it must belong to an SDL
    // window.
    HWND target = params.hDeviceWindow ? params.hDeviceWindow : hFocusWindow;
    SDL_Window* window = SdlWindowOf(target);
    if (!window || (params.EnableAutoDepthStencil && !IsDepthFormat(params.AutoDepthStencilFormat)))
        return D3DERR_INVALIDCALL;
    // Full screen has no window size to fall back on, so both sides must be given. The format is
    // judged against X8R8G8B8 whatever the current mode: A8R8G8B8 passes, while R5G6B5 and
    // D3DFMT_UNKNOWN do not.
    if (!params.Windowed && (params.BackBufferWidth == 0 || params.BackBufferHeight == 0 ||
                             FAILED(CheckDeviceType(0, DeviceType, D3DFMT_X8R8G8B8, params.BackBufferFormat, FALSE))))
        return D3DERR_INVALIDCALL;
    // Mesa reads this when its driver loads, which is the first context made.
    if (DeviceType != D3DDEVTYPE_HAL)
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    CGLDevice* device = nullptr;
    try {
        device = new CGLDevice(this, target, window, DeviceType, BehaviorFlags, params);
    } catch (const std::bad_alloc&) {
        ReportDeviceFailure(u"CreateDevice. Out of memory."_w);
        return E_OUTOFMEMORY;
    }
    // A constructor cannot return an error, so a failed setup is asked for here. The device is
    // reference counted and is given up through Release.
    if (!device->IsValid()) {
        device->Release();
        return D3DERR_NOTAVAILABLE;
    }
    *ppReturnedDeviceInterface = device;
    return D3D_OK;
}

}  // namespace zelplat
