// The first draw of a fixed-function state combination the device has not
// met: the device generates and links its program, and Mesa compiles the
// shaders and builds the variants llvmpipe runs. Each run draws twelve new
// combinations once and then once more, timing every draw until the device
// has finished it (an event query). The program runs itself twice on an empty
// Mesa shader cache directory of its own (MESA_SHADER_CACHE_DIR): the first run
// is cold, the second finds the compiled shaders in the cache (warm). The
// second draw of a combination shows what is left once everything is built.
#include "BenchDevice.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kCombinations = 12;

struct SVertex {
    float x, y, z, nx, ny, nz;
    D3DCOLOR color;
    float u, v;
};

// Combination i: one of four colour operations, with vertex fog, table fog or none.
void SetCombination(IDirect3DDevice9* device, int i)
{
    static const DWORD kOps[4] = {D3DTOP_MODULATE, D3DTOP_ADD, D3DTOP_MODULATE2X, D3DTOP_SUBTRACT};
    device->SetTextureStageState(0, D3DTSS_COLOROP, kOps[i % 4]);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    const int fog = i / 4;
    device->SetRenderState(D3DRS_FOGENABLE, fog != 0);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, fog == 1 ? D3DFOG_LINEAR : D3DFOG_NONE);
    device->SetRenderState(D3DRS_FOGTABLEMODE, fog == 2 ? D3DFOG_EXP : D3DFOG_NONE);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int RunChild()
{
    IDirect3DDevice9* device = zelbench::MakeDevice(256, 256);
    if (!device) {
        std::fprintf(stderr, "FirstDraw: no device\n");
        return 1;
    }
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(16, 16, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    device->SetTexture(0, texture);
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = {0, 0, 1};
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    D3DMATERIAL9 material = {};
    material.Diffuse = material.Ambient = {1, 1, 1, 1};
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    const SVertex triangle[3] = {{-1, -1, 0.5f, 0, 0, -1, 0xffffffff, 0, 1},
                                 {0, 1, 0.5f, 0, 0, -1, 0xffffffff, 0.5f, 0},
                                 {1, -1, 0.5f, 0, 0, -1, 0xffffffff, 1, 1}};
    IDirect3DQuery9* query = nullptr;
    device->CreateQuery(D3DQUERYTYPE_EVENT, &query);
    const auto timedDraw = [&] {
        const auto start = std::chrono::steady_clock::now();
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(SVertex));
        query->Issue(D3DISSUE_END);
        while (query->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE) {
        }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    device->BeginScene();
    std::vector<double> first, again;
    for (int i = 0; i < kCombinations; ++i) {
        SetCombination(device, i);
        first.push_back(timedDraw());
        again.push_back(timedDraw());
    }
    device->EndScene();
    double total = 0;
    for (double ms : first)
        total += ms;
    std::printf("  first draw %7.2f ms median, %8.1f ms for all %d; second draw %6.3f ms median\n", Median(first),
                total, kCombinations, Median(again));
    query->Release();
    texture->Release();
    device->Release();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--child")
        return RunChild();
    const std::filesystem::path cache = std::filesystem::temp_directory_path() / "zelcore-first-draw-cache";
    std::filesystem::remove_all(cache);
    std::filesystem::create_directories(cache);
    setenv("MESA_SHADER_CACHE_DIR", cache.c_str(), 1);
    unsetenv("MESA_SHADER_CACHE_DISABLE");
    const std::string child = "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' --child";
    int result = 0;
    for (const char* run : {"cold (empty shader cache)", "warm (shader cache filled by the cold run)"}) {
        std::printf("%s\n", run);
        std::fflush(stdout);
        result |= std::system(child.c_str());
    }
    std::filesystem::remove_all(cache);
    return result == 0 ? 0 : 1;
}
