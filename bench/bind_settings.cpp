// Render setting binds through the state caches: the 20 settings the model
// readers ask for, 10000 binds a frame in runs of one setting, with the state
// calls the caches let through read from the device's statistics.
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Platform/Debug/DebugOutput.h"
#include "Platform/Device/D3D9Interfaces.h"
#include "Platform/Text/WideConvert.h"
#include "Platform/Window/WindowApi.h"
#include "Render/RenderSetingsManager/RenderSetingsManager.h"

namespace {

constexpr int kBindsPerFrame = 10000;

IDirect3DDevice9* MakeDevice()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    zelplat::SetDebugOutputEnabled(false);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = ZW("ZELCore settings bench");
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, ZW("ZELCore settings bench"), ZW("bench"), WS_POPUP, 0, 0, 64, 64, nullptr,
                                  nullptr, nullptr, nullptr);
    IDirect3D9* d3d = window ? Direct3DCreate9(D3D_SDK_VERSION) : nullptr;
    if (!d3d) return nullptr;
    D3DPRESENT_PARAMETERS params = {};
    params.BackBufferWidth = 64;
    params.BackBufferHeight = 64;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    IDirect3DDevice9* device = nullptr;
    d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                      &device);
    return device;
}

DWORD StateCalls(IDirect3DDevice9* device)
{
    SDeviceStatistics s = {};
    device->GetStatistics(&s, FALSE);
    return s.RenderStates + s.SamplerStates + s.TextureStageStates;
}

// The source data directory from ZELCORE_TEST_DATA, else "data" under the
// current directory (run from the source root).
zelplat::WString DataFile(const char* name)
{
    const char* dir = std::getenv("ZELCORE_TEST_DATA");
    return zelplat::Utf8ToWide(std::string(dir ? dir : "data") + "/" + name);
}

// run sets how many binds in a row use the same setting, as sub-meshes of one
// material kind drawn together do; the mix walks all 20 settings in turn.
void BindSetings(benchmark::State& state)
{
    static IDirect3DDevice9* device = MakeDevice();
    if (!device) {
        state.SkipWithError("no device");
        return;
    }
    zelcore::CRenderSetingsManager manager(device);
    manager.LoadRenderConstFromFile(DataFile("RenderConst.xml").c_str());
    if (manager.LoadSetingsFromXml(DataFile("RenderSetings.xml").c_str(), 1) != zelcore::ZEL_OK) {
        state.SkipWithError("no settings file (set ZELCORE_TEST_DATA to the data directory)");
        return;
    }
    std::vector<int> ids;
    for (int id = 0; id < 20; ++id) ids.push_back(id);
    const int run = static_cast<int>(state.range(0));

    const DWORD before = StateCalls(device);
    int64_t frames = 0, listed = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBindsPerFrame; ++i) manager.BindRenderSeting(ids[(i / run) % ids.size()], 1);
        ++frames;
    }
    // What binding without the caches would send: every listed state of every bind.
    for (int i = 0; i < kBindsPerFrame; ++i) {
        zelcore::CRenderSeting seting;
        manager.GetRenderSeting(ids[(i / run) % ids.size()], seting);
        listed += static_cast<int64_t>(seting.m_RenderStates.size() + seting.m_SamplerStates.size() +
                                       seting.m_TextureStageStates.size());
    }
    const double calls = double(StateCalls(device) - before);
    state.counters["binds/s"] = benchmark::Counter(double(frames) * kBindsPerFrame, benchmark::Counter::kIsRate);
    state.counters["states sent/frame"] = calls / double(frames);
    state.counters["states skipped/frame"] = double(listed) - calls / double(frames);
}

BENCHMARK(BindSetings)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
