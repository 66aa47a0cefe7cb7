// N skinned characters drawn each frame at 800x600 in two ways, in the same
// run: through RenderAnimationMesh, which blends on the device (each bone
// group with its palette as world matrices 0 to 3), and skinned on the
// processor, every vertex blended by its bones' matrices into a dynamic
// vertex buffer of the character's own (locked and written each frame), then
// drawn as a static buffer with the same material, texture coordinates and
// bindings the mesh manager uses. The character is the converted
// "Testwuson.X" (BenchSkin.h); every character holds a pose of its own, set
// before the timing, so both ways draw the same vertices and neither times
// the animation update (bench_SkinUpdate does). The goal is the device way at
// least 2 times faster per character. The two take turns; the median of the
// runs is shown with the lowest and highest figure.
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "BenchRenderSystem.h"
#include "BenchScene.h"
#include "BenchSkin.h"
#include "Render/Material/MaterialBind.h"
#include "Render/MeshManager/SubMesh.h"
#include "Render/RenderSetingsManager/RenderSetingsManager.h"
#include "Render/VertexBufferManager/VertexBufferManager.h"

namespace {

using zelmath::Mat4f;
using zelmath::Vec3f;
constexpr int kWidth = 800, kHeight = 600, kRepetitions = 7;
// About this many characters a measurement, so small scenes run long enough to time.
constexpr int kCharactersPerMeasurement = 600;

struct SCharacter {
    zelcore::CAnimationMesh m_Mesh;
    Mat4f m_World;
    // One a sub-mesh: the record's material and streams with stream 0 swapped
    // for this character's processor-skinned positions and normals.
    std::vector<zelcore::CSubMesh> m_Skinned;
    // The record's bone groups of each sub-mesh, which the skinning walks.
    std::vector<std::vector<zelcore::SBoneGroup>> m_Groups;
};

// The sub-meshes drawn as static ones: "XYZNormal" positions and normals in
// a dynamic buffer, the record's texture coordinates beside them.
bool MakeSkinnedSubMeshes(zelcore::CRenderSystem& render, SCharacter& c, const zelbench::SSkinSource& source)
{
    zelcore::CVertexBufferManager& buffers = *render.GetVertexBufferManager();
    for (int n = 0; n < c.m_Mesh.GetSubMeshCount(); ++n) {
        zelcore::CSubMesh sub;
        if (c.m_Mesh.GetSubMesh(n, sub) != 0) return false;
        const bool textured = sub.m_VertexBuffers.size() > 1;
        sub.m_Declaration =
            render.GetRenderSetingsManager()->GetDeclarationID(textured ? ZW("XYZNormal_Tex1") : ZW("XYZNormal"));
        const auto bytes = static_cast<unsigned>(source.m_SubMeshes[n].size() * sizeof(zelcore::SVertex));
        zelcore::CVertexBuffer dynamic;
        // A buffer of its own: a block of a shared one would make each lock
        // wait for the draws of the other characters.
        if (sub.m_Declaration < 0 ||
            buffers.CreateVertexBuffer(bytes, sizeof(zelcore::SVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                       D3DPOOL_DEFAULT, dynamic, 0) != 0)
            return false;
        sub.m_VertexBuffers[0] = dynamic;
        c.m_Groups.push_back(std::move(sub.m_BoneGroups));
        sub.m_BoneGroups.clear();
        c.m_Skinned.push_back(sub);
    }
    return true;
}

// Blends the vertices of one bone group as the device does: the weights of
// the slots before the last in use, the last one taking what they leave.
void SkinGroup(const zelcore::SBoneGroup& group, const std::vector<zelcore::SAnimationBone>& bones,
               const zelbench::SSkinVertex* in, zelcore::SVertex* out, uint32_t count)
{
    Mat4f palette[4];
    bool used[4] = {};
    std::size_t last = 0;
    for (std::size_t slot = 0; slot < 4; ++slot) {
        if (!group.SlotInUse(slot) || group.m_Bones[slot] >= bones.size()) continue;
        palette[slot] = bones[group.m_Bones[slot]].m_FinalMatrix;
        used[slot] = true;
        last = slot;
    }
    for (uint32_t v = 0; v < count; ++v) {
        const Vec3f p{in[v].m_Position[0], in[v].m_Position[1], in[v].m_Position[2]};
        const Vec3f n{in[v].m_Normal[0], in[v].m_Normal[1], in[v].m_Normal[2]};
        Vec3f sp{0, 0, 0}, sn{0, 0, 0};
        float rest = 1.0f;
        for (std::size_t slot = 0; slot <= last; ++slot) {
            const float w = slot == last ? rest : in[v].m_Weights[slot];
            rest -= w;
            if (!used[slot] || w == 0.0f) continue;
            sp = sp + palette[slot].TransformPoint(p) * w;
            sn = sn + palette[slot].TransformVector(n) * w;
        }
        sn = sn.Normalized();
        out[v] = {sp.x, sp.y, sp.z, sn.x, sn.y, sn.z};
    }
}

class CSkinScene {
  public:
    CSkinScene(zelcore::CRenderSystem& render, const zelbench::SSkinSource& source) : m_Render(render), m_Source(source)
    {
    }

    void DeviceFrame(std::vector<SCharacter>& characters)
    {
        BeginFrame();
        for (SCharacter& c : characters) {
            m_Render.SetTransform(D3DTS_WORLD, &c.m_World);
            m_Render.RenderAnimationMesh(c.m_Mesh);
        }
        m_Render.End();
    }

    void ProcessorFrame(std::vector<SCharacter>& characters)
    {
        BeginFrame();
        for (SCharacter& c : characters) {
            Skin(c);
            m_Render.SetTransform(D3DTS_WORLD, &c.m_World);
            DrawStatic(c);
        }
        m_Render.End();
    }

    void SetCamera(const Mat4f& view, const Mat4f& projection)
    {
        m_View = view;
        m_Projection = projection;
    }

  private:
    void BeginFrame()
    {
        m_Render.SetColorClear(0xff1a1a33);
        m_Render.Begin();
        m_Render.Clear();
        m_Render.SetTransform(D3DTS_VIEW, &m_View);
        m_Render.SetTransform(D3DTS_PROJECTION, &m_Projection);
    }

    void Skin(SCharacter& c)
    {
        for (std::size_t n = 0; n < c.m_Skinned.size(); ++n) {
            void* data = nullptr;
            if (c.m_Skinned[n].m_VertexBuffers[0].Lock(0, 0, &data, D3DLOCK_DISCARD) != 0) continue;
            auto* out = static_cast<zelcore::SVertex*>(data);
            const std::vector<zelbench::SSkinVertex>& in = m_Source.m_SubMeshes[n];
            for (const zelcore::SBoneGroup& group : c.m_Groups[n]) {
                const uint32_t count = std::min<uint32_t>(group.m_PrimitiveCount * 3,
                                                          static_cast<uint32_t>(in.size()) - group.m_StartVertex);
                SkinGroup(group, c.m_Mesh.GetBones(), in.data() + group.m_StartVertex, out + group.m_StartVertex,
                          count);
            }
            c.m_Skinned[n].m_VertexBuffers[0].Unlock();
        }
    }

    void DrawStatic(SCharacter& c)
    {
        zelcore::CVertexBufferManager& buffers = *m_Render.GetVertexBufferManager();
        for (zelcore::CSubMesh& sub : c.m_Skinned) {
            zelcore::BindMaterialOn(m_Render.GetDevice(), m_Render.GetRenderSetingsManager(),
                                    m_Render.GetTextureManager(), sub, 1, 1, 1, 1);
            for (std::size_t stream = 0; stream < sub.m_VertexBuffers.size(); ++stream)
                buffers.SetVertexBuffer(static_cast<unsigned>(stream), sub.m_VertexBuffers[stream], 0);
            m_Render.GetDevice()->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(sub.m_FacesCount));
        }
    }

    zelcore::CRenderSystem& m_Render;
    const zelbench::SSkinSource& m_Source;
    Mat4f m_View = Mat4f::Identity(), m_Projection = Mat4f::Identity();
};

bool SetLight(zelcore::CRenderSystem& render)
{
    const int light = render.CreateLight();
    return light != -1 && render.SetTypeLight(light, D3DLIGHT_DIRECTIONAL) &&
           render.SetDiffuseLight(light, {0.8f, 0.8f, 0.8f, 1}) &&
           render.SetDirectionLight(light, {-0.3f, -0.8f, 0.5f}) && render.EnableLight(light, true) &&
           render.UpdateLight(light);
}

Mat4f ToMat4(const D3DMATRIX& m)
{
    Mat4f out;
    std::memcpy(out.m, &m, sizeof out.m);
    return out;
}

// count characters on a square grid in front of the camera, each walking at
// a time of its own; the view and projection that show them all.
bool PlaceCharacters(zelcore::CRenderSystem& render, const zelplat::WString& file, int count,
                     const zelbench::SSkinSource& source, std::vector<SCharacter>& out, CSkinScene& scene)
{
    out.clear();
    out.resize(static_cast<std::size_t>(count));
    const int side = static_cast<int>(std::ceil(std::sqrt(count)));
    float length = 0, size = 1;
    for (int i = 0; i < count; ++i) {
        SCharacter& c = out[static_cast<std::size_t>(i)];
        if (render.LoadAnimationMesh(file.c_str(), c.m_Mesh, 0, 0) != zelcore::ZEL_OK) return false;
        if (i == 0) {
            const zelmath::AABBox3f box = c.m_Mesh.GetBox();
            size = std::max({box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z});
            length = zelbench::AnimationLength(c.m_Mesh, 1);
        }
        c.m_Mesh.PlayAnimation(ZW("Wuson_Walk"));
        c.m_Mesh.Update(length * static_cast<float>(i % 16) / 16.0f);
        const zelmath::AABBox3f box = c.m_Mesh.GetBox();
        const Vec3f centre = (box.min + box.max) * 0.5f;
        c.m_World = Mat4f::Translation(((i % side) - (side - 1) / 2.0f) * size * 1.1f - centre.x,
                                       ((i / side) - (side - 1) / 2.0f) * size * 1.1f - centre.y, -centre.z);
        if (!MakeSkinnedSubMeshes(render, c, source)) return false;
    }
    const D3DMATRIX view = zelbench::Translation(0, 0, side * size * 1.4f + size, 0);
    scene.SetCamera(ToMat4(view),
                    ToMat4(zelbench::PerspectiveLH(1.f, kWidth / static_cast<float>(kHeight), 0.1f, 1000.f * size)));
    return true;
}

zelbench::SResult Measure(int characters, const std::function<void()>& frame)
{
    return zelbench::Measure(characters, kCharactersPerMeasurement, frame);
}

void PrintFrameCalls(IDirect3DDevice9* device, const char* way, int characters)
{
    SDeviceStatistics s = {};
    device->GetStatistics(&s, TRUE);
    std::printf("  one %s frame of %d characters: %u draws, %u triangles, %u transforms, %u render states, %u "
                "streams\n",
                way, characters, s.Draws, s.Primitives, s.Transforms, s.RenderStates, s.StreamSources);
}

} // namespace

int main()
{
    zelbench::CBenchRenderSystem bench("zel_bench_skindraw");
    if (!zelbench::ConvertCharacter(bench.Dir()) || !bench.Open(kWidth, kHeight)) return 1;
    zelcore::CRenderSystem& render = bench.Render();
    const zelplat::WString file = zelplat::Utf8ToWide((bench.Dir() / zelbench::kCharacterFile).string());
    zelbench::SSkinSource source;
    if (!zelbench::ReadSkinSource(file, source) || !SetLight(render)) {
        std::fprintf(stderr, "SkinDraw: the character cannot be read\n");
        return 1;
    }
    CSkinScene scene(render, source);
    std::printf("GL renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("character: %s converted by zelconv, %zu sub-mesh(es)\n", zelbench::kCharacterSample,
                source.m_SubMeshes.size());
    std::printf("median of %d runs each, [lowest, highest]; us per character: wall time of the frame and the "
                "calling thread's CPU time\n",
                kRepetitions);
    std::printf("| characters | device skinning us/char (wall) | processor skinning us/char (wall) | speed-up | "
                "device CPU us/char | processor CPU us/char | device fps | processor fps |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (int count : {1, 10, 50}) {
        std::vector<SCharacter> characters;
        if (!PlaceCharacters(render, file, count, source, characters, scene)) {
            std::fprintf(stderr, "SkinDraw: the characters cannot be placed\n");
            return 1;
        }
        const auto deviceFrame = [&] { scene.DeviceFrame(characters); };
        const auto processorFrame = [&] { scene.ProcessorFrame(characters); };
        Measure(count, deviceFrame);
        Measure(count, processorFrame);
        std::vector<double> deviceWall, processorWall, ratios, deviceCpu, processorCpu, deviceFps, processorFps;
        for (int r = 0; r < kRepetitions; ++r) {
            zelbench::SResult d, p;
            if (r % 2) {
                p = Measure(count, processorFrame);
                d = Measure(count, deviceFrame);
            } else {
                d = Measure(count, deviceFrame);
                p = Measure(count, processorFrame);
            }
            deviceWall.push_back(1e6 / (d.fps * count));
            processorWall.push_back(1e6 / (p.fps * count));
            ratios.push_back(processorWall.back() / deviceWall.back());
            deviceCpu.push_back(d.cpuMicrosPerDraw);
            processorCpu.push_back(p.cpuMicrosPerDraw);
            deviceFps.push_back(d.fps);
            processorFps.push_back(p.fps);
        }
        const zelbench::SSpread dw = zelbench::Spread(deviceWall), pw = zelbench::Spread(processorWall),
                                ratio = zelbench::Spread(ratios), dc = zelbench::Spread(deviceCpu),
                                pc = zelbench::Spread(processorCpu);
        std::printf("| %d | %.0f [%.0f, %.0f] | %.0f [%.0f, %.0f] | %.2f [%.2f, %.2f] | %.0f [%.0f, %.0f] | %.0f "
                    "[%.0f, %.0f] | %.1f | %.1f |\n",
                    count, dw.median, dw.low, dw.high, pw.median, pw.low, pw.high, ratio.median, ratio.low, ratio.high,
                    dc.median, dc.low, dc.high, pc.median, pc.low, pc.high, zelbench::Spread(deviceFps).median,
                    zelbench::Spread(processorFps).median);
        deviceFrame();
        PrintFrameCalls(render.GetDevice(), "device", count);
        processorFrame();
        PrintFrameCalls(render.GetDevice(), "processor", count);
    }
    return 0;
}
