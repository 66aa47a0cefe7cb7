// Real models converted by zelconv, loaded through the mesh manager on the
// real device: every model of the file loads with the vertex and triangle
// counts, sub-meshes, textures and box the file holds, and drawn under a
// camera that frames the boxes the picture fills their projection.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "DrawCamera.h"
#include "Render/MeshManager/MeshFixture.h"
#include "ZelmBodyParser.h"

namespace fs = std::filesystem;
using namespace zelcore;
using zelmath::Mat4f;
using zelmath::Vec3f;
using zeltest::Project;
using zeltest::ToDevice;

namespace {

// Runs the converter as a separate process on one sample model per test, then reads its output
// twice: the test's own parser supplies the expected values, and the mesh manager loads the meshes
// compared with them. The loaded boxes, moved by their transforms, merge into one world box. That
// box places the camera and, projected to pixels, bounds what the drawn picture may cover.
constexpr D3DCOLOR kBackground = 0xFF000000;

class ConvertedModelDraw : public meshtest::MeshFixture, public ::testing::WithParamInterface<const char*> {
  protected:
    // Set in the constructor because SetUp, which runs after it, creates the device from this
    // flag.
    ConvertedModelDraw() { m_WithDepth = true; }
};

TEST_P(ConvertedModelDraw, LoadsEveryModelAndFillsItsProjectedBox)
{
    const fs::path models = ZEL_ASSIMP_MODELS;
    if (models.empty() || !fs::exists(models)) GTEST_SKIP() << "assimp's sample models are not installed";
    const fs::path output = m_Dir / "model.zelm";
    const std::string command = std::string("\"") + ZELCONV_EXE + "\" \"" + (models / GetParam()).string() + "\" \"" +
                                output.string() + "\" > \"" + (m_Dir / "log.txt").string() + "\" 2>&1";
    const int status = std::system(command.c_str());
    // WEXITSTATUS means something only after a normal exit, so a converter killed by a signal
    // fails here as well.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    zeltest::SParsedFile parsed;
    std::string error;
    ASSERT_TRUE(zeltest::ParseZelm(zeltest::ReadFileBytes(output.string()), parsed, error)) << error;

    const zelplat::WString file = zelplat::Utf8ToWide(output.string());
    std::vector<CMesh> meshes(parsed.m_Models.size());
    zelmath::AABBox3f world = {};
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        const zeltest::SParsedModel& expected = parsed.m_Models[i];
        // Cleared for each model, so a missing-texture report is blamed on the right index.
        ClearReports();
        ASSERT_EQ(0, m_Meshes->LoadMesh(file.c_str(), meshes[i], static_cast<int>(i), 0, true, false, false)) << i;
        EXPECT_FALSE(Reported("No load texture")) << i;
        EXPECT_EQ(expected.m_VertexCount, meshes[i].GetVertexCount()) << i;
        // Triangles share no vertices here: each takes three of its own.
        EXPECT_EQ(expected.m_VertexCount / 3, meshes[i].GetFacesCount()) << i;
        const int subMeshes = meshes[i].GetSubMeshCount();
        // A model without materials still counts as one sub-mesh.
        EXPECT_EQ(std::max<std::size_t>(expected.m_Materials.size(), 1), static_cast<std::size_t>(subMeshes)) << i;
        // The second bound protects m_Materials[k], since a count mismatch above does not stop the
        // test.
        for (int k = 0; k < subMeshes && k < static_cast<int>(expected.m_Materials.size()); ++k) {
            CTexture texture;
            const bool textured = !expected.m_Materials[k].m_Texture.empty();
            EXPECT_EQ(textured ? 1 : 0, meshes[i].GetTexture(k, 0, texture)) << i << " " << k;
            if (textured) {
                EXPECT_FALSE(texture.Empty()) << i << " " << k;
            }
        }
        EXPECT_EQ(expected.m_Box, meshes[i].GetBox()) << i;
        // The box in the world, through the model's transform.
        const zelmath::AABBox3f& b = meshes[i].GetBox();
        // Each bit of corner picks max or min on one axis: 5, binary 101, gives max x, min y, max
        // z.
        for (int corner = 0; corner < 8; ++corner) {
            const Vec3f p = meshes[i].GetTransform().TransformPoint(
                {corner & 1 ? b.max.x : b.min.x, corner & 2 ? b.max.y : b.min.y, corner & 4 ? b.max.z : b.min.z});
            // The first point starts the box; adding it to the zeroed one would pull in the
            // origin.
            if (i == 0 && corner == 0)
                world = zelmath::AABBox3f::FromPoint(p);
            else
                world.AddPoint(p);
        }
    }

    // A camera in front of the boxes, far enough for all of them.
    const Vec3f centre = world.Center();
    // Half the diagonal is the radius of a sphere around the box; the floor keeps the camera
    // distances above zero for a box shrunk to a point.
    const float radius = std::max(world.Extent().Length() / 2, 1e-3f);
    // From three radii away the sphere spans depths of 2 to 4 radii, well within the planes at 0.1
    // and 10. It fills a half angle of asin(1/3), about 0.34 radians, under the 0.5 that the field
    // of view allows.
    const Vec3f eye = centre - Vec3f{0.3f, -0.4f, 1.0f}.Normalized() * (radius * 3);
    const Mat4f view = Mat4f::LookAtLH(eye, centre, {0, 1, 0});
    const Mat4f projection = Mat4f::PerspectiveFovLH(1.0f, 1.0f, radius * 0.1f, radius * 10);
    const D3DMATRIX v = ToDevice(view), p = ToDevice(projection);
    m_Device->SetTransform(D3DTS_VIEW, &v);
    m_Device->SetTransform(D3DTS_PROJECTION, &p);
    // The limits start inside out, so the first corner replaces them.
    float left = kWidth, top = kHeight, right = 0, bottom = 0;
    for (int corner = 0; corner < 8; ++corner) {
        float x, y;
        Project(view * projection,
                {corner & 1 ? world.max.x : world.min.x, corner & 2 ? world.max.y : world.min.y,
                 corner & 4 ? world.max.z : world.min.z},
                kWidth, kHeight, x, y);
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }

    BeginFrame(kBackground);
    // Unlit and uncut, so every triangle shows whatever way it winds.
    m_Setings->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Setings->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_Setings->SetRenderState(D3DRS_ZENABLE, TRUE);
    for (const CMesh& mesh : meshes) {
        const D3DMATRIX w = ToDevice(mesh.GetTransform());
        m_Device->SetTransform(D3DTS_WORLD, &w);
        ASSERT_EQ(0, m_Meshes->RenderMeshEx(mesh, 0, 1, 1, 0));
    }
    int drawnLeft = kWidth, drawnTop = kHeight, drawnRight = -1, drawnBottom = -1, drawn = 0;
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x) {
            // Only colour is compared, as the back buffer format leaves the top byte undefined.
            if ((ReadPixel(x, y) & 0xFFFFFF) == (kBackground & 0xFFFFFF)) continue;
            ++drawn;
            drawnLeft = std::min<int>(drawnLeft, x);
            drawnRight = std::max<int>(drawnRight, x);
            drawnTop = std::min<int>(drawnTop, y);
            drawnBottom = std::max<int>(drawnBottom, y);
        }
    EndFrame();
    // With nothing drawn, the extents below would still hold their starting values.
    ASSERT_GT(drawn, 0);
    // Inside the projected box (a pixel of rounding), and spanning most of it.
    EXPECT_GE(drawnLeft, std::floor(left) - 1);
    // A right edge projected at 50.3 allows columns up to 52.
    EXPECT_LE(drawnRight, std::ceil(right) + 1);
    EXPECT_GE(drawnTop, std::floor(top) - 1);
    EXPECT_LE(drawnBottom, std::ceil(bottom) + 1);
    // Clipped to the window, then halved below because a shape need not reach its box's corners:
    // edges at 10 and 50 ask for at least 20 columns.
    const float boxWidth = std::min<float>(right, kWidth) - std::max<float>(left, 0);
    const float boxHeight = std::min<float>(bottom, kHeight) - std::max<float>(top, 0);
    EXPECT_GE(drawnRight - drawnLeft + 1, 0.5f * boxWidth);
    EXPECT_GE(drawnBottom - drawnTop + 1, 0.5f * boxHeight);
}

// Paths are relative to the sample model folder, and each one covers a different source format.
INSTANTIATE_TEST_SUITE_P(SampleModels, ConvertedModelDraw,
                         ::testing::Values("OBJ/spider.obj", "glTF2/BoxTextured-glTF/BoxTextured.gltf", "FBX/box.fbx",
                                           "Collada/duck.dae", "3DS/cube_with_diffuse_texture.3DS"));

} // namespace
