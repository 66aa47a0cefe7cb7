// A real device on a hidden headless window, shared by the binding benchmarks,
// and the sum of the device calls they compare against.
#pragma once

#include <cstdlib>
#include <string>

#include "Platform/Debug/DebugOutput.h"
#include "Platform/Device/D3D9Interfaces.h"
#include "Platform/Text/WideConvert.h"
#include "Platform/Window/WindowApi.h"

namespace zelbench {

inline IDirect3DDevice9* MakeDevice(UINT width = 64, UINT height = 64)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    zelplat::SetDebugOutputEnabled(false);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = ZW("ZELCore bench");
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, ZW("ZELCore bench"), ZW("bench"), WS_POPUP, 0, 0, static_cast<int>(width),
                                  static_cast<int>(height), nullptr, nullptr, nullptr, nullptr);
    IDirect3D9* d3d = window ? Direct3DCreate9(D3D_SDK_VERSION) : nullptr;
    if (!d3d) return nullptr;
    D3DPRESENT_PARAMETERS params = {};
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    IDirect3DDevice9* device = nullptr;
    d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                      &device);
    return device;
}

inline SDeviceStatistics Totals(IDirect3DDevice9* device)
{
    SDeviceStatistics s = {};
    device->GetStatistics(&s, FALSE);
    return s;
}

inline DWORD StateCalls(const SDeviceStatistics& s)
{
    return s.RenderStates + s.SamplerStates + s.TextureStageStates;
}

// The source data directory from ZELCORE_TEST_DATA, else "data" under the
// current directory (run from the source root).
inline zelplat::WString DataFile(const char* name)
{
    const char* dir = std::getenv("ZELCORE_TEST_DATA");
    return zelplat::Utf8ToWide(std::string(dir ? dir : "data") + "/" + name);
}

} // namespace zelbench
