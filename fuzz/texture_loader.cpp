// Fuzzes the texture loader with whole files: the packed form and every image
// format the image reader recognises. A headless device is made once so that
// decoded images become real textures; without one only reading and
// unpacking are exercised.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "Platform/Debug/DebugOutput.h"
#include "Platform/Device/D3D9Interfaces.h"
#include "Platform/Text/WideConvert.h"
#include "Platform/Window/WindowApi.h"
#include "Render/TextureManager/TextureLoader.h"

namespace {

// The window stays with the fuzzer's state for the whole run; it is
// destroyed at once when no device can be made on it.
IDirect3DDevice9* MakeHeadlessDevice(HWND& window)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = ZW("ZELCore fuzz");
    if (!RegisterClassExW(&wc)) return nullptr;
    window = CreateWindowExW(0, ZW("ZELCore fuzz"), ZW("fuzz"), WS_POPUP, 0, 0, 16, 16, nullptr, nullptr,
                                  nullptr, nullptr);
    IDirect3D9* d3d = window ? Direct3DCreate9(D3D_SDK_VERSION) : nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS params = {};
    params.BackBufferWidth = 16;
    params.BackBufferHeight = 16;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window;
    params.Windowed = TRUE;
    if (d3d && FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                        D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device)))
        device = nullptr;
    if (d3d) d3d->Release();
    if (!device && window) {
        DestroyWindow(window);
        window = nullptr;
    }
    return device;
}

struct SFuzzState {
    SFuzzState()
    {
        zelplat::SetDebugOutputEnabled(false);
        device = MakeHeadlessDevice(window);
        path = "/tmp/zel_fuzz_texture_" + std::to_string(getpid()) + ".bin";
        widePath = zelplat::Utf8ToWide(path);
    }
    HWND window = nullptr;
    IDirect3DDevice9* device = nullptr;
    std::string path;
    zelplat::WString widePath;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SFuzzState state;
    FILE* file = std::fopen(state.path.c_str(), "wb");
    if (!file) return 0;
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);

    zelcore::CTextureLoader loader(state.device);
    IDirect3DTexture9* texture = nullptr;
    if (state.device && SUCCEEDED(loader.CreateTextureFromFile(state.widePath.c_str(), &texture)) && texture) {
        D3DSURFACE_DESC desc = {};
        texture->GetLevelDesc(0, &desc);
        texture->Release();
    } else if (!state.device) {
        loader.LoadFileInMemory(state.widePath.c_str());
    }
    return 0;
}
