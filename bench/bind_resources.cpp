// Texture binds through the stage cache: 50 textures, 10000 binds a frame
// spread over the stages the way sub-meshes bind them, with the device calls
// the cache let through read from the device's statistics.
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "Platform/Debug/DebugOutput.h"
#include "Platform/Device/D3D9Interfaces.h"
#include "Platform/Window/WindowApi.h"
#include "Render/TextureManager/TextureManager.h"

namespace {

constexpr int kTextures = 50;
constexpr int kBindsPerFrame = 10000;

IDirect3DDevice9* MakeDevice()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    zelplat::SetDebugOutputEnabled(false);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = ZW("ZELCore bench");
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, ZW("ZELCore bench"), ZW("bench"), WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                                  nullptr, nullptr);
    IDirect3D9* d3d = window ? Direct3DCreate9(D3D_SDK_VERSION) : nullptr;
    if (!d3d) return nullptr;
    D3DPRESENT_PARAMETERS params = {};
    params.BackBufferWidth = 64;
    params.BackBufferHeight = 64;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window;
    params.Windowed = TRUE;
    IDirect3DDevice9* device = nullptr;
    d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                      &device);
    return device;
}

// Each "sub-mesh" binds a run of draws with the same texture, as a mesh
// drawing its sub-meshes in a row does; runCount sets how often the texture
// changes and so how much the cache can skip.
void BindTextures(benchmark::State& state)
{
    static IDirect3DDevice9* device = MakeDevice();
    if (!device) {
        state.SkipWithError("no device");
        return;
    }
    const int run = static_cast<int>(state.range(0));
    zelcore::CTextureManager manager(device);
    std::vector<zelcore::CTexture> textures(kTextures);
    for (zelcore::CTexture& tex : textures)
        manager.CreateTexture(tex, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true);

    SDeviceStatistics before = {};
    device->GetStatistics(&before, FALSE);
    int64_t frames = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBindsPerFrame; ++i) manager.BindTexture(i % 2, textures[(i / run) % kTextures]);
        ++frames;
    }
    SDeviceStatistics after = {};
    device->GetStatistics(&after, FALSE);
    const double binds = double(frames) * kBindsPerFrame;
    const double calls = double(after.Textures - before.Textures);
    state.counters["binds/s"] = benchmark::Counter(binds, benchmark::Counter::kIsRate);
    state.counters["SetTexture/frame"] = calls / double(frames);
    state.counters["skipped/frame"] = (binds - calls) / double(frames);
    for (zelcore::CTexture& tex : textures) tex.Release(1);
}

BENCHMARK(BindTextures)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
