// Skinned models converted by zelconv, drawn on the real device the way the
// render facade draws an animated mesh: each bone group with its palette as
// world matrices 0 to 3 and the vertex-blend state at the palette's last
// slot, through the vertex declaration the file names. The picture of a pose
// covers what the file's weights, blended as the device blends them, give.
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "DrawCamera.h"
#include "Platform/Text/WideConvert.h"
#include "Render/MeshManager/MeshFixture.h"
#include "ZelBodyParser.h"
#include "ZelPose.h"
#include "ZelmBodyParser.h"

namespace fs = std::filesystem;
using zelmath::AABBox3f;
using zelmath::Mat4f;
using zelmath::Vec3f;

namespace {

constexpr D3DCOLOR kBackground = 0xFF000000;

struct SPixelBox {
    int m_Left = 1 << 30, m_Top = 1 << 30, m_Right = -1, m_Bottom = -1;
    void Add(int x, int y)
    {
        m_Left = std::min(m_Left, x);
        m_Right = std::max(m_Right, x);
        m_Top = std::min(m_Top, y);
        m_Bottom = std::max(m_Bottom, y);
    }
};

class ConvertedSkinDraw : public meshtest::MeshFixture, public ::testing::WithParamInterface<const char*> {
  protected:
    ConvertedSkinDraw() { m_WithDepth = true; }

    void TearDown() override
    {
        for (auto& [key, buffer] : m_DrawBuffers) {
            if (buffer) buffer->Release();
        }
        MeshFixture::TearDown();
    }

    // Draws the bone groups with the bones' final matrices (only the one of
    // that number, counted over the sub-meshes, when only is not negative);
    // the box of the pixels drawn.
    SPixelBox Draw(const zeltest::SParsedZel& file, const std::vector<Mat4f>& finals, int only = -1)
    {
        BeginFrame(kBackground);
        m_Setings->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_Setings->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_Setings->SetRenderState(D3DRS_ZENABLE, TRUE);
        int number = 0;
        for (std::size_t i = 0; i < file.m_SubMeshes.size(); ++i) {
            const zeltest::SParsedSubMesh& sub = file.m_SubMeshes[i];
            const int declaration = m_Setings->GetDeclarationID(zelplat::Utf8ToWide(sub.m_Declaration).c_str());
            EXPECT_GE(declaration, 0) << sub.m_Declaration;
            m_Setings->BindDeclaration(declaration);
            for (std::size_t s = 0; s < sub.m_Streams.size(); ++s) {
                m_Device->SetStreamSource(static_cast<UINT>(s), Buffer(i, s, sub.m_Streams[s]), 0,
                                          static_cast<UINT>(4 * sub.m_Streams[s].m_Stride));
            }
            for (const zeltest::SParsedGroup& g : sub.m_Groups) {
                if (only >= 0 && number++ != only) continue;
                for (std::size_t slot = 0; slot < g.m_Bones.size(); ++slot) {
                    const D3DMATRIX m = zeltest::ToDevice(finals.at(g.m_Bones[slot]));
                    m_Device->SetTransform(D3DTS_WORLDMATRIX(slot), &m);
                }
                m_Setings->SetRenderState(D3DRS_VERTEXBLEND, static_cast<DWORD>(g.m_Bones.size() - 1));
                EXPECT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, g.m_Start, g.m_Triangles), D3D_OK);
            }
        }
        SPixelBox drawn;
        IDirect3DSurface9* surface = nullptr;
        D3DLOCKED_RECT rect = {};
        if (SUCCEEDED(m_Device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface)) && surface &&
            SUCCEEDED(surface->LockRect(&rect, nullptr, D3DLOCK_READONLY))) {
            for (UINT y = 0; y < kHeight; ++y) {
                for (UINT x = 0; x < kWidth; ++x) {
                    const D3DCOLOR pixel = static_cast<const D3DCOLOR*>(rect.pBits)[y * (rect.Pitch / 4) + x];
                    if ((pixel & 0xFFFFFF) != (kBackground & 0xFFFFFF))
                        drawn.Add(static_cast<int>(x), static_cast<int>(y));
                }
            }
            surface->UnlockRect();
        }
        if (surface) surface->Release();
        EndFrame();
        return drawn;
    }

    // The device buffer of a sub-mesh's stream, made once.
    IDirect3DVertexBuffer9* Buffer(std::size_t sub, std::size_t stream, const zeltest::SParsedStream& s)
    {
        auto& slot = m_DrawBuffers[{sub, stream}];
        if (slot != nullptr) return slot;
        const UINT bytes = static_cast<UINT>(s.m_Values.size() * 4);
        if (FAILED(m_Device->CreateVertexBuffer(bytes, 0, 0, D3DPOOL_MANAGED, &slot, nullptr))) return nullptr;
        void* data = nullptr;
        if (SUCCEEDED(slot->Lock(0, 0, &data, 0))) {
            std::memcpy(data, s.m_Values.data(), bytes);
            slot->Unlock();
        }
        return slot;
    }

    std::map<std::pair<std::size_t, std::size_t>, IDirect3DVertexBuffer9*> m_DrawBuffers;
};

struct SScreenBox {
    float m_Left = 1e30f, m_Top = 1e30f, m_Right = -1e30f, m_Bottom = -1e30f;
};

SScreenBox ProjectedBox(const Mat4f& viewProjection, const std::vector<Vec3f>& points, int width, int height)
{
    SScreenBox box;
    for (const Vec3f& p : points) {
        float x, y;
        zeltest::Project(viewProjection, p, width, height, x, y);
        box.m_Left = std::min(box.m_Left, x);
        box.m_Right = std::max(box.m_Right, x);
        box.m_Top = std::min(box.m_Top, y);
        box.m_Bottom = std::max(box.m_Bottom, y);
    }
    return box;
}

// Pixels the triangles cover on the screen, overlaps counted twice.
float ProjectedArea(const Mat4f& viewProjection, const std::vector<Vec3f>& corners, int width, int height)
{
    float area = 0;
    for (std::size_t t = 0; t + 2 < corners.size(); t += 3) {
        float x[3], y[3];
        for (int k = 0; k < 3; ++k)
            zeltest::Project(viewProjection, corners[t + k], width, height, x[k], y[k]);
        area += std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0])) / 2;
    }
    return area;
}

float Moved(const SScreenBox& a, const SScreenBox& b)
{
    return std::max({std::fabs(a.m_Left - b.m_Left), std::fabs(a.m_Right - b.m_Right), std::fabs(a.m_Top - b.m_Top),
                     std::fabs(a.m_Bottom - b.m_Bottom)});
}

// Key times of an animation's busiest track, at a sixth of its keys apart.
std::vector<float> SampleTimes(const zeltest::SParsedAnimation& animation)
{
    std::vector<float> times;
    const zeltest::SParsedTrack* busiest = nullptr;
    for (const zeltest::SParsedTrack& t : animation.m_Tracks) {
        if (!busiest || t.m_Keys.size() > busiest->m_Keys.size()) busiest = &t;
    }
    for (std::size_t k = 1; busiest && k < 6; ++k)
        times.push_back(busiest->m_Keys[busiest->m_Keys.size() * k / 6].m_Time);
    return times;
}

} // namespace

TEST_P(ConvertedSkinDraw, APoseDrawnGroupByGroupCoversWhatItsWeightsGive)
{
    const fs::path models = ZEL_ASSIMP_MODELS;
    if (models.empty() || !fs::exists(models)) GTEST_SKIP() << "assimp's sample models are not installed";
    const fs::path output = m_Dir / "model.zel";
    const std::string command = std::string("\"") + ZELCONV_EXE + "\" \"" + (models / GetParam()).string() + "\" \"" +
                                output.string() + "\" > \"" + (m_Dir / "log.txt").string() + "\" 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    zeltest::SParsedZel file;
    std::string error;
    ASSERT_TRUE(zeltest::ParseZel(zeltest::ReadFileBytes(output.string()), file, error)) << error;
    ASSERT_FALSE(file.m_Animations.empty());

    const std::vector<Vec3f> bind = zeltest::PosedVertices(file, zeltest::BoneFinals(file, nullptr, 0));
    // The pose of the animations that moves the vertices farthest.
    std::vector<Mat4f> finals;
    std::vector<Vec3f> posed;
    float farthest = -1;
    for (const zeltest::SParsedAnimation& animation : file.m_Animations) {
        for (float t : SampleTimes(animation)) {
            std::vector<Mat4f> f = zeltest::BoneFinals(file, &animation, t);
            std::vector<Vec3f> p = zeltest::PosedVertices(file, f);
            float moved = 0;
            for (std::size_t i = 0; i < p.size(); ++i)
                moved = std::max(moved, (p[i] - bind[i]).Length());
            if (moved > farthest) {
                farthest = moved;
                finals = std::move(f);
                posed = std::move(p);
            }
        }
    }
    ASSERT_FALSE(posed.empty());

    // A camera in front of both poses.
    AABBox3f world = AABBox3f::FromPoint(bind.at(0));
    for (const Vec3f& p : bind)
        world.AddPoint(p);
    for (const Vec3f& p : posed)
        world.AddPoint(p);
    const Vec3f centre = world.Center();
    const float radius = std::max(world.Extent().Length() / 2, 1e-3f);
    const Vec3f eye = centre - Vec3f{0.3f, -0.4f, 1.0f}.Normalized() * (radius * 2.2f);
    const Mat4f view = Mat4f::LookAtLH(eye, centre, {0, 1, 0});
    const Mat4f projection = Mat4f::PerspectiveFovLH(1.0f, 1.0f, radius * 0.1f, radius * 10);
    const D3DMATRIX v = zeltest::ToDevice(view), p = zeltest::ToDevice(projection);
    m_Device->SetTransform(D3DTS_VIEW, &v);
    m_Device->SetTransform(D3DTS_PROJECTION, &p);

    const Mat4f viewProjection = view * projection;
    // The pixels drawn lie inside the projected box (a pixel and a half of
    // rounding); with exact set, they reach its sides, else span half of it
    // (a sliver of a part can end between pixel centres).
    const auto expectCovers = [&](const SPixelBox& drawn, const SScreenBox& expected, bool exact,
                                  const std::string& what) {
        ASSERT_GE(drawn.m_Right, 0) << what << ": nothing was drawn";
        const float slack = 1.5f;
        EXPECT_GE(drawn.m_Left, expected.m_Left - slack) << what;
        EXPECT_LE(drawn.m_Right + 1, expected.m_Right + slack) << what;
        EXPECT_GE(drawn.m_Top, expected.m_Top - slack) << what;
        EXPECT_LE(drawn.m_Bottom + 1, expected.m_Bottom + slack) << what;
        const float width = expected.m_Right - expected.m_Left, height = expected.m_Bottom - expected.m_Top;
        const float least = exact ? 1.0f : 0.5f;
        EXPECT_GE(drawn.m_Right + 1 - drawn.m_Left, least * width - (exact ? 2 * slack : 0)) << what;
        EXPECT_GE(drawn.m_Bottom + 1 - drawn.m_Top, least * height - (exact ? 2 * slack : 0)) << what;
    };
    expectCovers(Draw(file, finals), ProjectedBox(viewProjection, posed, kWidth, kHeight), true, "the whole model");

    // Group by group, each blending its own palette: a part moves farther
    // than the whole model's outline does.
    float moved = 0;
    int number = 0;
    std::size_t first = 0;
    for (const zeltest::SParsedSubMesh& sub : file.m_SubMeshes) {
        for (const zeltest::SParsedGroup& g : sub.m_Groups) {
            const std::vector<Vec3f> part(posed.begin() + static_cast<std::ptrdiff_t>(first),
                                          posed.begin() + static_cast<std::ptrdiff_t>(first + 3 * g.m_Triangles));
            const std::vector<Vec3f> rest(bind.begin() + static_cast<std::ptrdiff_t>(first),
                                          bind.begin() + static_cast<std::ptrdiff_t>(first + 3 * g.m_Triangles));
            first += 3 * g.m_Triangles;
            const SScreenBox expected = ProjectedBox(viewProjection, part, kWidth, kHeight);
            const int group = number++;
            // Parts of a few pixels, or slivers between pixel centres, show
            // too little.
            if (ProjectedArea(viewProjection, part, kWidth, kHeight) < 16 || expected.m_Right - expected.m_Left < 4 ||
                expected.m_Bottom - expected.m_Top < 4)
                continue;
            moved = std::max(moved, Moved(expected, ProjectedBox(viewProjection, rest, kWidth, kHeight)));
            expectCovers(Draw(file, finals, group), expected, false, "group " + std::to_string(group));
        }
    }
    // The pose moves the picture, or the comparison would prove nothing.
    EXPECT_GT(moved, 3.0f);
}

// Four influences a vertex in one group; nine groups of small palettes;
// sixty-five groups over thirty-seven bones.
INSTANTIATE_TEST_SUITE_P(SkinnedModels, ConvertedSkinDraw,
                         ::testing::Values("X/anim_test.x", "FBX/huesitos.fbx", "X/Testwuson.X"));
