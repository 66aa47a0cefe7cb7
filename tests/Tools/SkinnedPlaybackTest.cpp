// Real skinned models converted by zelconv, loaded and played through the
// render system on the real device: at every time an animation is updated to
// (forwards, backwards, between keys and past its end) the vertices blended
// with the handle's own bone matrices have the box assimp's evaluation of its
// source gives for that pose, and the posed model drawn by the render system
// covers the projection of that box.
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AssimpPose.h"
#include "DrawCamera.h"
#include "Render/MeshManager/AnimationMesh.h"
#include "Render/RenderSystem/RenderSystemFixture.h"
#include "SceneImport.h"
#include "ZelBodyParser.h"
#include "ZelPose.h"
#include "ZelmBodyParser.h"

namespace fs = std::filesystem;
using zelcore::CAnimationMesh;
using zelmath::AABBox3f;
using zelmath::Mat4f;
using zelmath::Vec3f;

namespace {

constexpr D3DCOLOR kBackground = 0x000040;
constexpr int kSide = 200;

AABBox3f BoxOf(const std::vector<Vec3f>& points)
{
    AABBox3f box = AABBox3f::FromPoint(points.at(0));
    for (const Vec3f& p : points)
        box.AddPoint(p);
    return box;
}

float Diagonal(const AABBox3f& b)
{
    return (b.max - b.min).Length();
}

float Distance(const AABBox3f& a, const AABBox3f& b)
{
    return std::max({std::fabs(a.min.x - b.min.x), std::fabs(a.min.y - b.min.y), std::fabs(a.min.z - b.min.z),
                     std::fabs(a.max.x - b.max.x), std::fabs(a.max.y - b.max.y), std::fabs(a.max.z - b.max.z)});
}

std::string Text(const AABBox3f& b)
{
    return "(" + std::to_string(b.min.x) + ", " + std::to_string(b.min.y) + ", " + std::to_string(b.min.z) + ")-(" +
           std::to_string(b.max.x) + ", " + std::to_string(b.max.y) + ", " + std::to_string(b.max.z) + ")";
}

// The bones' final matrices as the handle holds them after its last Update.
std::vector<Mat4f> HandleFinals(const CAnimationMesh& mesh)
{
    std::vector<Mat4f> finals;
    for (const zelcore::SAnimationBone& bone : mesh.GetBones())
        finals.push_back(bone.m_FinalMatrix);
    return finals;
}

struct SSample {
    double m_Ticks;
    bool m_AtKey;
};

// Key times of the animation's busiest channel (a sixth of them apart), the
// midpoints after them, and a time past the end; backwards, then forwards,
// so that no update can lean on the one before.
std::vector<SSample> Samples(const aiAnimation& animation)
{
    std::vector<double> keys;
    double end = 0;
    for (unsigned c = 0; c < animation.mNumChannels; ++c) {
        const std::set<double> times = zeltest::KeyTimes(*animation.mChannels[c]);
        end = std::max(end, *times.rbegin());
        if (times.size() > keys.size()) keys.assign(times.begin(), times.end());
    }
    std::vector<SSample> forwards;
    for (std::size_t k = 0; k < 6 && !keys.empty(); ++k) {
        const std::size_t i = keys.size() * k / 6;
        forwards.push_back({keys[i], true});
        if (i + 1 < keys.size()) forwards.push_back({(keys[i] + keys[i + 1]) / 2, false});
    }
    forwards.push_back({end, true});
    forwards.push_back({end * 1.5 + 1, true});
    std::vector<SSample> out(forwards.rbegin(), forwards.rend());
    out.insert(out.end(), forwards.begin(), forwards.end());
    return out;
}

// The name the library gives an animation: its own, or "Animation" and its
// index when the file leaves it empty.
std::string PlayedName(const zeltest::SParsedZel& file, std::size_t index)
{
    const std::string& name = file.m_Animations[index].m_Name;
    return name.empty() ? "Animation" + std::to_string(index) : name;
}

struct SPixelBox {
    int m_Left = 1 << 30, m_Top = 1 << 30, m_Right = -1, m_Bottom = -1;
};

class SkinnedPlayback : public zeltest::RenderSystemTest, public ::testing::WithParamInterface<const char*> {
  protected:
    void TearDown() override
    {
        m_Mesh.Release();
        RenderSystemTest::TearDown();
    }

    // The box of the pixels the render system draws of the mesh as it stands.
    SPixelBox Draw()
    {
        BeginFrame(0xFF000000 | kBackground);
        m_Render->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_Render->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_Render->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        const zelcore::ZELRESULT drawn = m_Render->RenderAnimationMesh(m_Mesh);
        EXPECT_EQ(zelcore::ZEL_OK, m_Render->End());
        EXPECT_EQ(zelcore::ZEL_OK, drawn);
        SPixelBox box;
        if (!Screen()) {
            ADD_FAILURE() << "no screenshot";
            return box;
        }
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                if (Pixel(x, y) == kBackground) continue;
                box.m_Left = std::min(box.m_Left, x);
                box.m_Right = std::max(box.m_Right, x);
                box.m_Top = std::min(box.m_Top, y);
                box.m_Bottom = std::max(box.m_Bottom, y);
            }
        }
        return box;
    }

    CAnimationMesh m_Mesh;
};

} // namespace

TEST_P(SkinnedPlayback, PosesAsAssimpAtEveryUpdateAndDrawsThem)
{
    const fs::path models = ZEL_ASSIMP_MODELS;
    if (models.empty() || !fs::exists(models)) GTEST_SKIP() << "assimp's sample models are not installed";
    const fs::path input = models / GetParam();
    const fs::path output = m_Dir / "model.zel";
    const std::string command = std::string("\"") + ZELCONV_EXE + "\" --animated \"" + input.string() + "\" \"" +
                                output.string() + "\" > \"" + (m_Dir / "log.txt").string() + "\" 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    zeltest::SParsedZel file;
    std::string error;
    ASSERT_TRUE(zeltest::ParseZel(zeltest::ReadFileBytes(output.string()), file, error)) << error;
    Assimp::Importer importer;
    const aiScene* scene = zelconv::ImportScene(importer, input.string(), error);
    ASSERT_NE(scene, nullptr) << error;
    ASSERT_EQ(file.m_Animations.size(), scene->mNumAnimations);

    ASSERT_TRUE(Open(kSide, kSide));
    ASSERT_EQ(zelcore::ZEL_OK, m_Render->LoadAnimationMesh(ZW("model.zel"), m_Mesh, 0, 0)) << Reports();
    ASSERT_EQ(file.m_Bones.size(), m_Mesh.GetBones().size());
    ASSERT_EQ(file.m_SubMeshes.size(), static_cast<std::size_t>(m_Mesh.GetSubMeshCount()));

    // Loaded, the handle stands in the bind pose.
    ASSERT_EQ(zelcore::ZEL_OK, m_Mesh.Update(0.0f));
    const AABBox3f bind = zeltest::AssimpPosedBox(*scene, nullptr, 0);
    const float tolerance = 1e-3f * Diagonal(bind) + 1e-5f;
    std::vector<Vec3f> everywhere = zeltest::PosedVertices(file, HandleFinals(m_Mesh));
    EXPECT_LE(Distance(BoxOf(everywhere), bind), tolerance)
        << "bind pose " << Text(BoxOf(everywhere)) << ", assimp's " << Text(bind);

    // Poses of the animations whose names are their own (a name shared plays
    // every animation bearing it); the one that moves the box farthest is drawn.
    float farthest = -1;
    std::size_t drawnAnimation = 0;
    double drawnTicks = 0;
    int played = 0;
    for (std::size_t a = 0; a < file.m_Animations.size(); ++a) {
        const std::string name = PlayedName(file, a);
        std::size_t bearers = 0;
        for (std::size_t other = 0; other < file.m_Animations.size(); ++other)
            bearers += PlayedName(file, other) == name ? 1 : 0;
        if (bearers != 1) continue;
        ++played;
        const aiAnimation& source = *scene->mAnimations[a];
        ASSERT_EQ(zelcore::ZEL_OK, m_Mesh.PlayAnimation(zelplat::Utf8ToWide(name).c_str()));
        for (const SSample& sample : Samples(source)) {
            const float seconds = static_cast<float>(sample.m_Ticks / zeltest::TicksPerSecond(source));
            ASSERT_EQ(zelcore::ZEL_OK, m_Mesh.Update(seconds));
            const std::vector<Vec3f> posed = zeltest::PosedVertices(file, HandleFinals(m_Mesh));
            const AABBox3f box = BoxOf(posed);
            const AABBox3f expected = zeltest::AssimpPosedBox(*scene, &source, sample.m_Ticks);
            // Between keys the library blends matrices where assimp turns
            // rotations (a whole turn between two keys blends to nothing):
            // there the box is the test's own blend of the file's keys.
            const AABBox3f blended =
                BoxOf(zeltest::PosedVertices(file, zeltest::BoneFinals(file, &file.m_Animations[a], seconds)));
            EXPECT_LE(Distance(box, sample.m_AtKey ? expected : blended), tolerance)
                << "animation " << a << " (" << name << ") at " << sample.m_Ticks << " ticks: box " << Text(box)
                << ", assimp's " << Text(expected) << ", blended " << Text(blended);
            everywhere.insert(everywhere.end(), posed.begin(), posed.end());
            if (Distance(expected, bind) > farthest) {
                farthest = Distance(expected, bind);
                drawnAnimation = a;
                drawnTicks = sample.m_Ticks;
            }
        }
    }
    // A model without animations is drawn in its bind pose.
    if (scene->mNumAnimations > 0) {
        ASSERT_GT(played, 0) << "no animation has a name of its own";
        ASSERT_GT(farthest, 10 * tolerance) << "no pose moves the box: the comparison would prove nothing";
    }

    // A camera in front of every pose; the farthest pose drawn covers its
    // projected box (a pixel and a half of rounding at each side).
    const AABBox3f world = BoxOf(everywhere);
    const Vec3f centre = world.Center();
    const float radius = std::max(world.Extent().Length() / 2, 1e-3f);
    const Vec3f eye = centre - Vec3f{0.3f, -0.4f, 1.0f}.Normalized() * (radius * 2.2f);
    const Mat4f view = Mat4f::LookAtLH(eye, centre, {0, 1, 0});
    const Mat4f projection = Mat4f::PerspectiveFovLH(1.0f, 1.0f, radius * 0.1f, radius * 10);
    const Mat4f identity = Mat4f::Identity();
    m_Render->SetTransform(D3DTS_VIEW, &view);
    m_Render->SetTransform(D3DTS_PROJECTION, &projection);
    m_Render->SetTransform(D3DTS_WORLD, &identity);
    if (played > 0) {
        const aiAnimation& source = *scene->mAnimations[drawnAnimation];
        ASSERT_EQ(zelcore::ZEL_OK, m_Mesh.PlayAnimation(zelplat::Utf8ToWide(PlayedName(file, drawnAnimation)).c_str()));
        ASSERT_EQ(zelcore::ZEL_OK, m_Mesh.Update(static_cast<float>(drawnTicks / zeltest::TicksPerSecond(source))));
    }
    float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
    for (const Vec3f& p : zeltest::PosedVertices(file, HandleFinals(m_Mesh))) {
        float x, y;
        zeltest::Project(view * projection, p, kSide, kSide, x, y);
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    const SPixelBox drawn = Draw();
    ASSERT_GE(drawn.m_Right, 0) << "nothing was drawn";
    const float slack = 1.5f;
    EXPECT_GE(drawn.m_Left, left - slack);
    EXPECT_LE(drawn.m_Right + 1, right + slack);
    EXPECT_GE(drawn.m_Top, top - slack);
    EXPECT_LE(drawn.m_Bottom + 1, bottom + slack);
    EXPECT_GE(drawn.m_Right + 1 - drawn.m_Left, right - left - 2 * slack);
    EXPECT_GE(drawn.m_Bottom + 1 - drawn.m_Top, bottom - top - 2 * slack);
}

// glTF 2.0 with a skin; DirectX .x with four influences a vertex; MD5
// without animations; FBX with six influences a vertex and an FBX of nine
// groups of small palettes; a chain of 64 bones, 66 frames deep.
INSTANTIATE_TEST_SUITE_P(SkinnedModels, SkinnedPlayback,
                         ::testing::Values("glTF2/simple_skin/simple_skin.gltf", "X/anim_test.x",
                                           "MD5/SimpleCube.md5mesh", "FBX/animation_with_skeleton.fbx",
                                           "FBX/huesitos.fbx", "Collada/anims_with_full_rotations_between_keys.DAE"));
