// Lit, textured boxes and 2D quads at 800x600, drawn through the device and
// through plain OpenGL in the same run: frames per second and the calling
// thread's CPU microseconds per draw for each. The device's goal is at most
// 1.5 times the plain program's CPU time per draw. Each box count is measured
// several times, the device and the plain program taking turns, and the
// median is shown with the lowest and highest figure: other programs on the
// machine make single runs wander.
#include "BenchScene.h"
#include "BoxSceneRawGL.h"

#include "Platform/Device/D3D9Interfaces.h"
#include "Platform/Text/WideString.h"
#include "Platform/Window/WindowObject.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

using zelbench::BuildBox;
using zelbench::SResult;
using zelbench::PerspectiveLH;
using zelbench::Spread;
using zelbench::SSpread;
using zelbench::ThreadCpuSeconds;
using zelbench::Translation;

constexpr int kWidth = 800, kHeight = 600, kQuads = 100, kRepetitions = 7;
// About this many draws a measurement, so small scenes run long enough to time.
constexpr int kDrawsPerMeasurement = 40000;

struct SQuadVertex {
    float x, y, z, rhw, u, v;
};

std::vector<SQuadVertex> BuildQuads()
{
    std::vector<SQuadVertex> quads;
    for (int q = 0; q < kQuads; ++q) {
        const float x = 10.f + (q % 20) * 38.f, y = 10.f + (q / 20) * 30.f;
        const SQuadVertex v[6] = {{x, y, 0, 1, 0, 0},           {x + 32, y, 0, 1, 1, 0},      {x, y + 24, 0, 1, 0, 1},
                                  {x + 32, y, 0, 1, 1, 0},      {x + 32, y + 24, 0, 1, 1, 1}, {x, y + 24, 0, 1, 0, 1}};
        quads.insert(quads.end(), v, v + 6);
    }
    return quads;
}

SResult Measure(int draws, const std::function<void()>& frame)
{
    return zelbench::Measure(draws, kDrawsPerMeasurement, frame);
}

class CDeviceScene {
public:
    CDeviceScene(IDirect3DDevice9* device, const std::vector<float>& pn, const std::vector<float>& tc) : m_Device(device)
    {
        m_Device->CreateVertexBuffer(static_cast<UINT>(pn.size() * 4), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED,
                                     &m_Positions, nullptr);
        m_Device->CreateVertexBuffer(static_cast<UINT>(tc.size() * 4), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED,
                                     &m_TexCoords, nullptr);
        Fill(m_Positions, pn);
        Fill(m_TexCoords, tc);
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
            {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
            {1, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
            D3DDECL_END()};
        m_Device->CreateVertexDeclaration(elements, &m_Declaration);
        m_Device->CreateTexture(64, 64, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &m_Texture, nullptr);
        D3DLOCKED_RECT locked;
        m_Texture->LockRect(0, &locked, nullptr, 0);
        auto* texels = static_cast<uint32_t*>(locked.pBits);
        for (int i = 0; i < 64 * 64; ++i)
            texels[i] = zelbench::CheckerTexel(i);
        m_Texture->UnlockRect(0);
        D3DLIGHT9 light = {};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {0.8f, 0.8f, 0.8f, 1};
        light.Direction = {-0.3f, -0.8f, 0.5f};
        m_Device->SetLight(0, &light);
        m_Device->LightEnable(0, TRUE);
        D3DMATERIAL9 material = {};
        material.Diffuse = material.Ambient = {1, 1, 1, 1};
        m_Device->SetMaterial(&material);
        m_Device->SetRenderState(D3DRS_AMBIENT, 0xff333333);
        m_Device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        m_Device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }

    ~CDeviceScene()
    {
        m_Device->SetTexture(0, nullptr);
        m_Device->SetStreamSource(0, nullptr, 0, 0);
        m_Device->SetStreamSource(1, nullptr, 0, 0);
        m_Device->SetVertexDeclaration(nullptr);
        m_Texture->Release();
        m_Declaration->Release();
        m_Positions->Release();
        m_TexCoords->Release();
    }

    void Frame(const std::vector<D3DMATRIX>& worlds, const D3DMATRIX& view, const D3DMATRIX& projection,
               const std::vector<SQuadVertex>& quads)
    {
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff1a1a33, 1.f, 0);
        m_Device->BeginScene();
        m_Device->SetTransform(D3DTS_VIEW, &view);
        m_Device->SetTransform(D3DTS_PROJECTION, &projection);
        m_Device->SetRenderState(D3DRS_LIGHTING, TRUE);
        m_Device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        m_Device->SetTexture(0, m_Texture);
        m_Device->SetVertexDeclaration(m_Declaration);
        m_Device->SetStreamSource(0, m_Positions, 0, 24);
        m_Device->SetStreamSource(1, m_TexCoords, 0, 8);
        for (const D3DMATRIX& world : worlds) {
            m_Device->SetTransform(D3DTS_WORLD, &world);
            m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 12);
        }
        m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_Device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        m_Device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
        for (int q = 0; q < kQuads; ++q)
            m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, &quads[q * 6], sizeof(SQuadVertex));
        m_Device->EndScene();
        m_Device->Present(nullptr, nullptr, nullptr, nullptr);
    }

private:
    static void Fill(IDirect3DVertexBuffer9* buffer, const std::vector<float>& data)
    {
        void* p;
        buffer->Lock(0, 0, &p, 0);
        std::memcpy(p, data.data(), data.size() * 4);
        buffer->Unlock();
    }

    IDirect3DDevice9* m_Device;
    IDirect3DVertexBuffer9 *m_Positions = nullptr, *m_TexCoords = nullptr;
    IDirect3DVertexDeclaration9* m_Declaration = nullptr;
    IDirect3DTexture9* m_Texture = nullptr;
};

}  // namespace

int main()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::vector<float> pn, tc;
    BuildBox(pn, tc);
    const std::vector<SQuadVertex> quads = BuildQuads();

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = ZW("DeviceBench");
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, ZW("DeviceBench"), ZW("bench"), WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                  nullptr, nullptr);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params = {};
    params.BackBufferWidth = kWidth, params.BackBufferHeight = kHeight, params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD, params.Windowed = TRUE, params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8, params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    IDirect3DDevice9* device = nullptr;
    if (!window || !d3d || FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                                    &params, &device))) {
        std::fprintf(stderr, "DeviceBoxes: no device\n");
        return 1;
    }
    SDL_Window* rawWindow = SDL_CreateWindow("raw", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);

    const D3DMATRIX projection = PerspectiveLH(1.f, kWidth / static_cast<float>(kHeight), 0.5f, 500.f);
    const D3DMATRIX view = Translation(0, 0, 0, 0);
    std::vector<float> rawQuads;
    for (const SQuadVertex& v : quads)
        rawQuads.insert(rawQuads.end(), {v.x, v.y, v.z, v.rhw, v.u, v.v});
    CDeviceScene* scene = new CDeviceScene(device, pn, tc);
    CRawGLScene* raw = new CRawGLScene(rawWindow, kWidth, kHeight, pn, tc);
    std::printf("GL renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("median of %d runs each, [lowest, highest]\n", kRepetitions);
    std::printf("%-6s %24s %24s %20s %10s %10s\n", "boxes", "device us/draw", "raw us/draw", "ratio", "device fps",
                "raw fps");
    for (int boxes : {100, 1000, 5000}) {
        std::vector<D3DMATRIX> worlds;
        std::vector<float> rawWorlds;
        zelbench::BoxGrid(boxes, view, worlds, rawWorlds);
        const int draws = boxes + kQuads;
        const auto deviceFrame = [&] { scene->Frame(worlds, view, projection, quads); };
        const auto rawFrame = [&] { raw->Frame(rawWorlds, &projection.m[0][0], rawQuads, kQuads); };
        // Programs compiled, the driver's shader variants built, buffers touched, caches warm.
        Measure(draws, deviceFrame);
        Measure(draws, rawFrame);
        std::vector<double> deviceCpu, rawCpu, ratios, deviceFps, rawFps;
        for (int r = 0; r < kRepetitions; ++r) {
            SResult d, p;
            if (r % 2) {
                p = Measure(draws, rawFrame);
                d = Measure(draws, deviceFrame);
            } else {
                d = Measure(draws, deviceFrame);
                p = Measure(draws, rawFrame);
            }
            deviceCpu.push_back(d.cpuMicrosPerDraw);
            rawCpu.push_back(p.cpuMicrosPerDraw);
            ratios.push_back(d.cpuMicrosPerDraw / p.cpuMicrosPerDraw);
            deviceFps.push_back(d.fps);
            rawFps.push_back(p.fps);
        }
        const SSpread dc = Spread(deviceCpu), rc = Spread(rawCpu), ratio = Spread(ratios);
        std::printf("%-6d %8.2f [%6.2f, %6.2f] %8.2f [%6.2f, %6.2f] %6.2f [%4.2f, %4.2f] %10.1f %10.1f\n", boxes,
                    dc.median, dc.low, dc.high, rc.median, rc.low, rc.high, ratio.median, ratio.low, ratio.high,
                    Spread(deviceFps).median, Spread(rawFps).median);
    }
    delete raw;
    delete scene;
    device->Release();
    d3d->Release();
    SDL_DestroyWindow(rawWindow);
    DestroyWindow(window);
    return 0;
}
