// Lit, textured boxes and 2D quads at 800x600, drawn through the device and
// through plain OpenGL in the same run: frames per second and the calling
// thread's CPU microseconds per draw for each. The device's goal is at most
// 1.05 times the plain program's CPU time per draw. Each box count is measured
// several times, the device and the plain program taking turns, and the
// median is shown with the lowest and highest figure: other programs on the
// machine make single runs wander. The changing mode binds the other texture
// and the other render setting at every box draw and counts the page faults of
// 300 frames (getrusage) beside the times.
//
// `--only device|raw --boxes N --frames F [--changes]` draws one side alone,
// for instruction counts: valgrind --tool=callgrind --separate-threads=yes
// --toggle-collect='*MeasuredFrames*' counts the calling thread's frames
// after the warm-up.
#include "BenchScene.h"
#include "BoxSceneRawGL.h"

#include "Platform/Device/D3D9Interfaces.h"
#include "Platform/Text/WideString.h"
#include "Platform/Window/WindowObject.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <sys/resource.h>

namespace {

using namespace zelbench;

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

long PageFaults()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The states in which the render settings MT_TEXTURE_SOLID and
// MT_TEXTURE_ALPHA differ; the changing mode sends one or the other whole.
struct SStateValue {
    D3DRENDERSTATETYPE state;
    DWORD value;
};
const SStateValue kSolidSetting[] = {{D3DRS_ALPHABLENDENABLE, FALSE}, {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                                     {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}, {D3DRS_ALPHATESTENABLE, FALSE}};
const SStateValue kAlphaSetting[] = {{D3DRS_ALPHABLENDENABLE, TRUE},
                                     {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                                     {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                                     {D3DRS_ALPHATESTENABLE, TRUE},
                                     {D3DRS_ALPHAREF, 8},
                                     {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL}};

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
        for (int t = 0; t < 2; ++t) {
            m_Device->CreateTexture(64, 64, 1, 0, t ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8, D3DPOOL_MANAGED,
                                    &m_Textures[t], nullptr);
            D3DLOCKED_RECT locked;
            m_Textures[t]->LockRect(0, &locked, nullptr, 0);
            const std::vector<uint32_t> texels = CRawGLScene::Checker(t);
            std::memcpy(locked.pBits, texels.data(), texels.size() * 4);
            m_Textures[t]->UnlockRect(0);
        }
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
        m_Textures[0]->Release();
        m_Textures[1]->Release();
        m_Declaration->Release();
        m_Positions->Release();
        m_TexCoords->Release();
    }

    __attribute__((noinline)) void Frame(const std::vector<D3DMATRIX>& worlds, const D3DMATRIX& view,
                                         const D3DMATRIX& projection, const std::vector<SQuadVertex>& quads,
                                         bool changeEveryDraw)
    {
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff1a1a33, 1.f, 0);
        m_Device->BeginScene();
        m_Device->SetTransform(D3DTS_VIEW, &view);
        m_Device->SetTransform(D3DTS_PROJECTION, &projection);
        m_Device->SetRenderState(D3DRS_LIGHTING, TRUE);
        m_Device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        m_Device->SetTexture(0, m_Textures[0]);
        m_Device->SetVertexDeclaration(m_Declaration);
        m_Device->SetStreamSource(0, m_Positions, 0, 24);
        m_Device->SetStreamSource(1, m_TexCoords, 0, 8);
        for (size_t i = 0; i < worlds.size(); ++i) {
            if (changeEveryDraw)
                ChangeMaterial(static_cast<int>(i & 1));
            m_Device->SetTransform(D3DTS_WORLD, &worlds[i]);
            m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 12);
        }
        if (changeEveryDraw)
            ChangeMaterial(0);
        m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_Device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        m_Device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
        for (int q = 0; q < kQuads; ++q)
            m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, &quads[q * 6], sizeof(SQuadVertex));
        m_Device->EndScene();
        m_Device->Present(nullptr, nullptr, nullptr, nullptr);
    }

private:
    // What a bind of a render setting and a texture sends: every state of
    // the setting, which the device filters, and the texture.
    void ChangeMaterial(int which)
    {
        m_Device->SetTexture(0, m_Textures[which]);
        if (which) {
            for (const SStateValue& s : kAlphaSetting)
                m_Device->SetRenderState(s.state, s.value);
            m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        } else {
            for (const SStateValue& s : kSolidSetting)
                m_Device->SetRenderState(s.state, s.value);
            m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
            m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        }
    }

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
    IDirect3DTexture9* m_Textures[2] = {};
};

// What each side draws: the box transforms in the form each takes them.
struct SScene {
    std::vector<D3DMATRIX> worlds;
    std::vector<float> rawBoxes;
    int draws = 0;
};

SScene BuildScene(int boxes, const D3DMATRIX& view, const D3DMATRIX& projection)
{
    SScene scene;
    BoxGrid(boxes, view, ShiftedProjection(projection, CRawGLScene::kPixelShift, kWidth, kHeight), scene.worlds,
            scene.rawBoxes);
    scene.draws = boxes + kQuads;
    return scene;
}

struct SOptions {
    std::string only;
    int boxes = 1000;
    int frames = 20;
    bool changes = false;
};

SOptions ParseOptions(int argc, char** argv)
{
    SOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--only" && hasValue)
            options.only = argv[++i];
        else if (arg == "--boxes" && hasValue)
            options.boxes = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--frames" && hasValue)
            options.frames = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--changes")
            options.changes = true;
    }
    return options;
}

// The frames whose instructions callgrind counts (--toggle-collect).
__attribute__((noinline)) void MeasuredFrames(int frames, const std::function<void()>& frame)
{
    for (int f = 0; f < frames; ++f)
        frame();
}

// One side alone for a fixed number of frames, after a warm-up.
int RunOne(const SOptions& options, CDeviceScene& scene, CRawGLScene& raw, const D3DMATRIX& view,
           const D3DMATRIX& projection, const std::vector<SQuadVertex>& quads, const std::vector<float>& rawQuads)
{
    const SScene s = BuildScene(options.boxes, view, projection);
    const bool device = options.only == "device";
    const auto frame = [&] {
        if (device)
            scene.Frame(s.worlds, view, projection, quads, options.changes);
        else
            raw.Frame(s.rawBoxes, rawQuads, kQuads, options.changes);
    };
    // The driver builds shader variants over the first frames. Both sides
    // warm up, the measured one last, so each meets the heap the other leaves.
    for (int f = 0; f < 20; ++f) {
        if (device)
            raw.Frame(s.rawBoxes, rawQuads, kQuads, options.changes);
        else
            scene.Frame(s.worlds, view, projection, quads, options.changes);
        frame();
    }
    const long faults = PageFaults();
    const double cpu = ThreadCpuSeconds();
    MeasuredFrames(options.frames, frame);
    const double spent = ThreadCpuSeconds() - cpu;
    std::printf("%s, %d boxes%s, %d frames: %.2f us/draw, %ld page faults\n", options.only.c_str(), options.boxes,
                options.changes ? ", changing every draw" : "", options.frames,
                spent * 1e6 / (static_cast<double>(options.frames) * s.draws), PageFaults() - faults);
    return 0;
}

void PrintTable(bool changes, CDeviceScene& scene, CRawGLScene& raw, const D3DMATRIX& view,
                const D3DMATRIX& projection, const std::vector<SQuadVertex>& quads, const std::vector<float>& rawQuads)
{
    std::printf("%s\n", changes ? "a texture and a render setting changed at every box draw"
                                : "one texture and one render setting for all boxes");
    std::printf("%-6s %24s %24s %20s %10s %10s%s\n", "boxes", "device us/draw", "raw us/draw", "ratio", "device fps",
                "raw fps", changes ? "  device faults   raw faults (300 frames)" : "");
    for (int boxes : {100, 1000, 5000}) {
        const SScene s = BuildScene(boxes, view, projection);
        const auto deviceFrame = [&] { scene.Frame(s.worlds, view, projection, quads, changes); };
        const auto rawFrame = [&] { raw.Frame(s.rawBoxes, rawQuads, kQuads, changes); };
        // Programs compiled, the driver's shader variants built, buffers touched, caches warm.
        Measure(s.draws, deviceFrame);
        Measure(s.draws, rawFrame);
        std::vector<double> deviceCpu, rawCpu, ratios, deviceFps, rawFps;
        for (int r = 0; r < kRepetitions; ++r) {
            SResult d, p;
            if (r % 2) {
                p = Measure(s.draws, rawFrame);
                d = Measure(s.draws, deviceFrame);
            } else {
                d = Measure(s.draws, deviceFrame);
                p = Measure(s.draws, rawFrame);
            }
            deviceCpu.push_back(d.cpuMicrosPerDraw);
            rawCpu.push_back(p.cpuMicrosPerDraw);
            ratios.push_back(d.cpuMicrosPerDraw / p.cpuMicrosPerDraw);
            deviceFps.push_back(d.fps);
            rawFps.push_back(p.fps);
        }
        const SSpread dc = Spread(deviceCpu), rc = Spread(rawCpu), ratio = Spread(ratios);
        std::printf("%-6d %8.2f [%6.2f, %6.2f] %8.2f [%6.2f, %6.2f] %6.2f [%4.2f, %4.2f] %10.1f %10.1f", boxes,
                    dc.median, dc.low, dc.high, rc.median, rc.low, rc.high, ratio.median, ratio.low, ratio.high,
                    Spread(deviceFps).median, Spread(rawFps).median);
        if (changes) {
            // Counted once the heap has grown to what a frame needs (the
            // faults that come back every frame, not the first touches), each
            // side twice, first and last in turn, so neither meets the growth alone.
            long faults[2] = {};
            for (int side : {0, 1, 1, 0}) {
                for (int f = 0; f < 100; ++f)
                    side ? rawFrame() : deviceFrame();
                const long before = PageFaults();
                for (int f = 0; f < 150; ++f)
                    side ? rawFrame() : deviceFrame();
                faults[side] += PageFaults() - before;
            }
            std::printf(" %14ld %12ld", faults[0], faults[1]);
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const SOptions options = ParseOptions(argc, argv);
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
    int result = 0;
    if (!options.only.empty()) {
        result = RunOne(options, *scene, *raw, view, projection, quads, rawQuads);
    } else {
        std::printf("GL renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        std::printf("median of %d runs each, [lowest, highest]\n", kRepetitions);
        PrintTable(false, *scene, *raw, view, projection, quads, rawQuads);
        PrintTable(true, *scene, *raw, view, projection, quads, rawQuads);
    }
    delete raw;
    delete scene;
    device->Release();
    d3d->Release();
    SDL_DestroyWindow(rawWindow);
    DestroyWindow(window);
    return result;
}
