// N lit, textured boxes drawn as static meshes through the render system's
// RenderMesh, and the same boxes drawn by the plain OpenGL program of the
// device benchmark, at 800x600 in the same run: the calling thread's CPU
// microseconds per draw and frames per second for each. The goal is at most
// 1.3 times the plain program's CPU time per draw. The box is a model file
// of one textured material loaded through LoadMesh; each frame sets the
// camera, then a world matrix and RenderMesh a box, inside Begin and End.
// The two take turns; the median of the runs is shown with the lowest and
// highest figure, and the device's calls of one mesh frame after it.
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "BenchModels.h"
#include "BenchRenderSystem.h"
#include "BenchScene.h"
#include "BoxSceneRawGL.h"
#include "Platform/Text/WideConvert.h"
#include "Render/MeshManager/Mesh.h"

namespace {

using zelbench::SResult;
constexpr int kWidth = 800, kHeight = 600, kRepetitions = 7;
// About this many draws a measurement, so small scenes run long enough to time.
constexpr int kDrawsPerMeasurement = 40000;

SResult Measure(int draws, const std::function<void()>& frame)
{
    return zelbench::Measure(draws, kDrawsPerMeasurement, frame);
}

zelmath::Mat4f ToMat4(const D3DMATRIX& m)
{
    zelmath::Mat4f out;
    std::memcpy(out.m, &m, sizeof out.m);
    return out;
}

// The light of the device benchmark, through the render system's lights.
bool SetLight(zelcore::CRenderSystem& render)
{
    const int light = render.CreateLight();
    return light != -1 && render.SetTypeLight(light, D3DLIGHT_DIRECTIONAL) &&
           render.SetDiffuseLight(light, {0.8f, 0.8f, 0.8f, 1}) &&
           render.SetDirectionLight(light, {-0.3f, -0.8f, 0.5f}) && render.EnableLight(light, true) &&
           render.UpdateLight(light);
}

class CMeshScene {
  public:
    CMeshScene(zelcore::CRenderSystem& render, const zelcore::CMesh& box) : m_Render(render), m_Box(box) {}

    void Frame(const std::vector<zelmath::Mat4f>& worlds, const zelmath::Mat4f& view, const zelmath::Mat4f& projection)
    {
        m_Render.SetColorClear(0xff1a1a33);
        m_Render.Begin();
        m_Render.Clear();
        m_Render.SetTransform(D3DTS_VIEW, &view);
        m_Render.SetTransform(D3DTS_PROJECTION, &projection);
        for (const zelmath::Mat4f& world : worlds) {
            m_Render.SetTransform(D3DTS_WORLD, &world);
            m_Render.RenderMesh(m_Box, 0, 0);
        }
        m_Render.End();
    }

  private:
    zelcore::CRenderSystem& m_Render;
    const zelcore::CMesh& m_Box;
};

void PrintFrameCalls(IDirect3DDevice9* device, int boxes)
{
    SDeviceStatistics s = {};
    device->GetStatistics(&s, TRUE);
    std::printf("  one mesh frame of %d boxes: %u draws; %u render, %u sampler, %u texture-stage states; %u textures, "
                "%u streams, %u declarations, %u FVFs, %u transforms, %u materials, %u lights\n",
                boxes, s.Draws, s.RenderStates, s.SamplerStates, s.TextureStageStates, s.Textures, s.StreamSources,
                s.Declarations, s.FVFs, s.Transforms, s.Materials, s.Lights + s.LightEnables);
}

} // namespace

int main()
{
    zelbench::CBenchRenderSystem bench("zel_bench_meshdraw");
    if (!zelbench::WriteCheckerBmp(bench.Dir() / "checker.bmp") ||
        !zelbench::WriteModelFile(bench.Dir() / "box.zelm", {zelbench::BoxModel("checker.bmp")}) ||
        !bench.Open(kWidth, kHeight))
        return 1;
    zelcore::CRenderSystem& render = bench.Render();
    zelcore::CMesh box;
    const zelplat::WString file = zelplat::Utf8ToWide((bench.Dir() / "box.zelm").string());
    if (render.LoadMesh(file.c_str(), box, 0, 0, true, false, true) != zelcore::ZEL_OK || !SetLight(render)) {
        std::fprintf(stderr, "MeshDraw: the box does not load\n");
        return 1;
    }
    std::vector<float> pn, tc;
    zelbench::BuildBox(pn, tc);
    SDL_Window* rawWindow = SDL_CreateWindow("raw", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    std::unique_ptr<CRawGLScene> raw = std::make_unique<CRawGLScene>(rawWindow, kWidth, kHeight, pn, tc);
    CMeshScene scene(render, box);

    const D3DMATRIX projection = zelbench::PerspectiveLH(1.f, kWidth / static_cast<float>(kHeight), 0.5f, 500.f);
    const D3DMATRIX view = zelbench::Translation(0, 0, 0, 0);
    const zelmath::Mat4f viewMatrix = ToMat4(view), projectionMatrix = ToMat4(projection);
    const D3DMATRIX shifted = zelbench::ShiftedProjection(projection, CRawGLScene::kPixelShift, kWidth, kHeight);
    const std::vector<float> noQuads;
    std::printf("GL renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("median of %d runs each, [lowest, highest]\n", kRepetitions);
    std::printf("| boxes | RenderMesh us/draw | raw GL us/draw | ratio | RenderMesh fps | raw GL fps |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (int boxes : {100, 1000, 5000}) {
        std::vector<D3DMATRIX> worlds;
        std::vector<float> rawWorlds;
        zelbench::BoxGrid(boxes, view, shifted, worlds, rawWorlds);
        std::vector<zelmath::Mat4f> meshWorlds;
        for (const D3DMATRIX& w : worlds)
            meshWorlds.push_back(ToMat4(w));
        const auto meshFrame = [&] { scene.Frame(meshWorlds, viewMatrix, projectionMatrix); };
        const auto rawFrame = [&] { raw->Frame(rawWorlds, noQuads, 0, false); };
        // Programs compiled, the driver's shader variants built, buffers touched, caches warm.
        Measure(boxes, meshFrame);
        Measure(boxes, rawFrame);
        std::vector<double> meshCpu, rawCpu, ratios, meshFps, rawFps;
        for (int r = 0; r < kRepetitions; ++r) {
            SResult m, p;
            if (r % 2) {
                p = Measure(boxes, rawFrame);
                m = Measure(boxes, meshFrame);
            } else {
                m = Measure(boxes, meshFrame);
                p = Measure(boxes, rawFrame);
            }
            meshCpu.push_back(m.cpuMicrosPerDraw);
            rawCpu.push_back(p.cpuMicrosPerDraw);
            ratios.push_back(m.cpuMicrosPerDraw / p.cpuMicrosPerDraw);
            meshFps.push_back(m.fps);
            rawFps.push_back(p.fps);
        }
        const zelbench::SSpread mc = zelbench::Spread(meshCpu), rc = zelbench::Spread(rawCpu),
                                ratio = zelbench::Spread(ratios);
        std::printf("| %d | %.2f [%.2f, %.2f] | %.2f [%.2f, %.2f] | %.2f [%.2f, %.2f] | %.1f | %.1f |\n", boxes,
                    mc.median, mc.low, mc.high, rc.median, rc.low, rc.high, ratio.median, ratio.low, ratio.high,
                    zelbench::Spread(meshFps).median, zelbench::Spread(rawFps).median);
        meshFrame();
        PrintFrameCalls(render.GetDevice(), boxes);
    }
    raw.reset();
    SDL_DestroyWindow(rawWindow);
    return 0;
}
