// zelconv on real skinned, animated models of assimp's sample set: the
// animated file, read back field by field, holds assimp's frame tree, bones,
// animations and key counts; its bone groups stay within four bones with
// weights that sum to 1; and a pose evaluated from the written tracks, frame
// tree and skin has the box that assimp's own data gives for the same pose.
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AssimpPose.h"
#include "Core/Math/AABBox3.h"
#include "SceneImport.h"
#include "ZelBodyParser.h"
#include "ZelPose.h"
#include "ZelmBodyParser.h"

using zelmath::AABBox3f;
using zelmath::Mat4f;
using zelmath::Vec3f;
using zeltest::AssimpPosedBox;
using zeltest::KeyTimes;
using zeltest::TicksPerSecond;
namespace fs = std::filesystem;

namespace {

// ---- assimp's side: its node tree, keys and bone weights ----

void CollectNodes(const aiNode& node, std::vector<const aiNode*>& out)
{
    out.push_back(&node);
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        CollectNodes(*node.mChildren[i], out);
}

// ---- the file's side, posed as the engine and the device pose it ----

AABBox3f FilePosedBox(const zeltest::SParsedZel& file, const zeltest::SParsedAnimation* a, float t)
{
    const std::vector<Vec3f> posed = zeltest::PosedVertices(file, zeltest::BoneFinals(file, a, t));
    AABBox3f box = AABBox3f::FromPoint(posed.at(0));
    for (const Vec3f& p : posed)
        box.AddPoint(p);
    return box;
}

float Diagonal(const AABBox3f& b)
{
    const Vec3f d{b.max.x - b.min.x, b.max.y - b.min.y, b.max.z - b.min.z};
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

float Distance(const AABBox3f& a, const AABBox3f& b)
{
    const float x[] = {a.min.x, a.min.y, a.min.z, a.max.x, a.max.y, a.max.z};
    const float y[] = {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z};
    float most = 0;
    for (int i = 0; i < 6; ++i)
        most = std::max(most, std::fabs(x[i] - y[i]));
    return most;
}

void CollectFrames(const zeltest::SParsedFrame& frame, std::vector<const zeltest::SParsedFrame*>& out)
{
    out.push_back(&frame);
    for (const zeltest::SParsedFrame& child : frame.m_Children)
        CollectFrames(child, out);
}

// ---- running the tool ----

struct SRun {
    int m_Exit = -1;
    std::string m_Output;
};

SRun RunZelconv(const std::string& arguments, const fs::path& log)
{
    const std::string command =
        std::string("\"") + ZELCONV_EXE + "\" " + arguments + " > \"" + log.string() + "\" 2>&1";
    const int status = std::system(command.c_str());
    SRun run;
    run.m_Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(log);
    run.m_Output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

std::string Quoted(const fs::path& p)
{
    return "\"" + p.string() + "\"";
}

class ZelconvSkinFixture : public ::testing::Test {
  protected:
    void SetUp() override
    {
        m_Models = ZEL_ASSIMP_MODELS;
        if (m_Models.empty() || !fs::exists(m_Models))
            GTEST_SKIP() << "assimp's sample models (assimp-testmodels) are not installed";
        std::string unique = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : unique) {
            if (c == '/') c = '_';
        }
        m_Dir = fs::temp_directory_path() / ("zelconvskin_" + unique);
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir);
    }
    void TearDown() override
    {
        if (!m_Dir.empty()) fs::remove_all(m_Dir);
    }

    // Converts a sample model (with extra arguments first) and reads the
    // animated file back.
    void Convert(const std::string& model, const std::string& flags, zeltest::SParsedZel& parsed)
    {
        const fs::path output = m_Dir / "out.zel";
        const SRun run = RunZelconv(flags + Quoted(m_Models / model) + " " + Quoted(output), m_Dir / "log.txt");
        ASSERT_EQ(run.m_Exit, 0) << run.m_Output;
        std::string error;
        ASSERT_TRUE(zeltest::ParseZel(zeltest::ReadFileBytes(output.string()), parsed, error)) << error;
    }

    fs::path m_Models;
    fs::path m_Dir;
};

class ZelconvSkinTest : public ZelconvSkinFixture, public ::testing::WithParamInterface<const char*> {};
using ZelconvSkinFlagsTest = ZelconvSkinFixture;

// The bind pose, and poses of every animation, from the file and from assimp.
void ExpectPosesAsAssimp(const fs::path& input, const zeltest::SParsedZel& file)
{
    Assimp::Importer importer;
    std::string error;
    const aiScene* scene = zelconv::ImportScene(importer, input.string(), error);
    ASSERT_NE(scene, nullptr) << error;

    // The bind pose, then in every animation its last key time and five key
    // times of its busiest channel.
    const AABBox3f bind = AssimpPosedBox(*scene, nullptr, 0);
    const float tolerance = 1e-3f * Diagonal(bind) + 1e-5f;
    EXPECT_LE(Distance(FilePosedBox(file, nullptr, 0), bind), tolerance);
    bool moved = scene->mNumAnimations == 0;
    for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
        const aiAnimation& source = *scene->mAnimations[a];
        double end = 0;
        const aiNodeAnim* busiest = nullptr;
        std::vector<double> busiestTimes;
        for (unsigned c = 0; c < source.mNumChannels; ++c) {
            const std::set<double> times = KeyTimes(*source.mChannels[c]);
            end = std::max(end, *times.rbegin());
            if (!busiest || times.size() > busiestTimes.size()) {
                busiest = source.mChannels[c];
                busiestTimes.assign(times.begin(), times.end());
            }
        }
        std::vector<double> samples{end};
        for (std::size_t k = 1; k < 6 && !busiestTimes.empty(); ++k)
            samples.push_back(busiestTimes[busiestTimes.size() * k / 6]);
        for (double ticks : samples) {
            const AABBox3f expected = AssimpPosedBox(*scene, &source, ticks);
            // Fitting triangles to four bones changes the pose only a little.
            EXPECT_LE(Distance(AssimpPosedBox(*scene, &source, ticks, false), expected), 1e-2f * Diagonal(bind));
            const AABBox3f posed =
                FilePosedBox(file, &file.m_Animations[a], static_cast<float>(ticks / TicksPerSecond(source)));
            EXPECT_LE(Distance(posed, expected), tolerance)
                << "animation " << a << " at " << ticks << " ticks: box (" << posed.min.x << ", " << posed.min.y << ", "
                << posed.min.z << ")-(" << posed.max.x << ", " << posed.max.y << ", " << posed.max.z << "), assimp's ("
                << expected.min.x << ", " << expected.min.y << ", " << expected.min.z << ")-(" << expected.max.x << ", "
                << expected.max.y << ", " << expected.max.z << ")";
            moved = moved || Distance(expected, bind) > 10 * tolerance;
        }
    }
    EXPECT_TRUE(moved) << "no pose of the animations moves the box: the comparison would prove nothing";
}

} // namespace

TEST_P(ZelconvSkinTest, HoldsAssimpsSkeletonAnimationsAndSkin)
{
    zeltest::SParsedZel file;
    ASSERT_NO_FATAL_FAILURE(Convert(GetParam(), "", file));
    Assimp::Importer importer;
    std::string error;
    const aiScene* scene = zelconv::ImportScene(importer, (m_Models / GetParam()).string(), error);
    ASSERT_NE(scene, nullptr) << error;
    EXPECT_EQ(file.m_Type, 0xC3u);
    EXPECT_EQ(file.m_ModelCount, 1u);

    // The frame tree is the node tree: same shape, names and transforms.
    std::vector<const aiNode*> nodes;
    CollectNodes(*scene->mRootNode, nodes);
    std::vector<const zeltest::SParsedFrame*> frames;
    CollectFrames(file.m_Root, frames);
    ASSERT_EQ(frames.size(), nodes.size());
    std::set<std::string> names;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(frames[i]->m_Children.size(), nodes[i]->mNumChildren) << "frame " << i;
        EXPECT_EQ(frames[i]->m_Transform, zelconv::ToEngineMatrix(nodes[i]->mTransformation)) << "frame " << i;
        if (names.insert(nodes[i]->mName.C_Str()).second) {
            EXPECT_EQ(frames[i]->m_Name, nodes[i]->mName.C_Str());
        }
    }
    std::set<std::string> frameNames;
    for (const zeltest::SParsedFrame* f : frames)
        EXPECT_TRUE(frameNames.insert(f->m_Name).second) << "two frames are named " << f->m_Name;

    // Every assimp bone that has a node is a bone with its offset; every bone
    // follows a frame.
    std::set<std::pair<std::string, std::vector<float>>> expectedBones;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        for (unsigned b = 0; b < scene->mMeshes[m]->mNumBones; ++b) {
            const aiBone& bone = *scene->mMeshes[m]->mBones[b];
            if (names.count(bone.mName.C_Str()) == 0) continue;
            const Mat4f offset = zelconv::ToEngineMatrix(bone.mOffsetMatrix);
            expectedBones.insert({bone.mName.C_Str(), std::vector<float>(offset.m, offset.m + 16)});
        }
    }
    std::set<std::pair<std::string, std::vector<float>>> writtenBones;
    for (const zeltest::SParsedBone& bone : file.m_Bones) {
        EXPECT_TRUE(frameNames.count(bone.m_Name)) << bone.m_Name;
        writtenBones.insert({bone.m_Name, std::vector<float>(bone.m_Offset.m, bone.m_Offset.m + 16)});
    }
    EXPECT_EQ(writtenBones.size(), file.m_Bones.size());
    for (const auto& bone : expectedBones)
        EXPECT_TRUE(writtenBones.count(bone)) << "bone " << bone.first;
    EXPECT_GE(file.m_Bones.size(), expectedBones.size());

    // Animations: names, one track per channel of a node, one key per key time.
    ASSERT_EQ(file.m_Animations.size(), scene->mNumAnimations);
    for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
        const aiAnimation& source = *scene->mAnimations[a];
        const zeltest::SParsedAnimation& written = file.m_Animations[a];
        EXPECT_EQ(written.m_Name, source.mName.C_Str());
        std::size_t track = 0;
        for (unsigned c = 0; c < source.mNumChannels; ++c) {
            const aiNodeAnim& channel = *source.mChannels[c];
            if (names.count(channel.mNodeName.C_Str()) == 0) continue;
            ASSERT_LT(track, written.m_Tracks.size());
            const zeltest::SParsedTrack& t = written.m_Tracks[track++];
            EXPECT_EQ(t.m_Frame, channel.mNodeName.C_Str());
            const std::set<double> times = KeyTimes(channel);
            ASSERT_EQ(t.m_Keys.size(), times.size()) << t.m_Frame;
            std::size_t k = 0;
            for (double time : times)
                EXPECT_EQ(t.m_Keys[k++].m_Time, static_cast<float>(time / TicksPerSecond(source))) << t.m_Frame;
        }
        EXPECT_EQ(track, written.m_Tracks.size());
    }

    // The skin: every triangle once, palettes of at most four known bones,
    // weights of each vertex summing to 1 over its palette.
    const std::size_t triangles = zeltest::AssimpTriangleCount(*scene);
    std::size_t written = 0;
    for (const zeltest::SParsedSubMesh& sub : file.m_SubMeshes) {
        ASSERT_FALSE(sub.m_Streams.empty());
        const zeltest::SParsedStream& s = sub.m_Streams[0];
        ASSERT_LE(s.m_Type, 3u);
        const std::size_t weights = s.m_Type;
        EXPECT_EQ(sub.m_Declaration.rfind(weights ? "XYZB" + std::to_string(weights) + "Normal" : "XYZNormal", 0), 0u)
            << sub.m_Declaration;
        ASSERT_EQ(s.m_Count % 3, 0u);
        written += s.m_Count / 3;
        uint32_t next = 0;
        for (const zeltest::SParsedGroup& g : sub.m_Groups) {
            EXPECT_EQ(g.m_Start, next);
            next += 3 * g.m_Triangles;
            ASSERT_GE(g.m_Bones.size(), 1u);
            ASSERT_LE(g.m_Bones.size(), 4u);
            ASSERT_LE(g.m_Bones.size(), weights + 1);
            for (uint32_t b : g.m_Bones)
                ASSERT_LT(b, file.m_Bones.size());
            for (std::size_t v = g.m_Start; v < next; ++v) {
                const float* rec = &s.m_Values[v * s.m_Stride + 3];
                float sum = 0;
                for (std::size_t slot = 0; slot < weights; ++slot) {
                    ASSERT_GE(rec[slot], 0.0f);
                    if (slot >= g.m_Bones.size()) {
                        ASSERT_EQ(rec[slot], 0.0f) << "unused slot weighs";
                    } else {
                        sum += rec[slot];
                    }
                }
                // The last slot's weight is implicit when the record has no
                // room for it.
                if (g.m_Bones.size() == weights + 1) {
                    ASSERT_LE(sum, 1.0f + 1e-5f);
                } else {
                    ASSERT_NEAR(sum, 1.0f, 1e-5f);
                }
            }
        }
        EXPECT_EQ(next, s.m_Count);
        if (sub.m_Streams.size() > 1) {
            EXPECT_EQ(sub.m_Streams[1].m_Type, 6u);
            EXPECT_EQ(sub.m_Streams[1].m_Count, s.m_Count);
        }
    }
    EXPECT_EQ(written, triangles);
}

TEST_P(ZelconvSkinTest, PosesAsAssimpPosesThem)
{
    zeltest::SParsedZel file;
    ASSERT_NO_FATAL_FAILURE(Convert(GetParam(), "", file));
    ExpectPosesAsAssimp(m_Models / GetParam(), file);
}

// glTF 2.0 with a skin; DirectX .x with four influences a vertex and bones
// that name no frame; .x with three animations; .x of 54 bones in three
// meshes; MD5 (no animation file beside it); FBX with six influences a
// vertex; FBX with a small armature.
INSTANTIATE_TEST_SUITE_P(SkinnedModels, ZelconvSkinTest,
                         ::testing::Values("glTF2/simple_skin/simple_skin.gltf", "X/anim_test.x", "X/Testwuson.X",
                                           "X/BCN_Epileptic.X", "MD5/SimpleCube.md5mesh",
                                           "FBX/animation_with_skeleton.fbx", "FBX/huesitos.fbx",
                                           "Collada/box_nested_animation.dae"));

// Without bones, each mesh follows its node: 64 boxes animated rigidly.
TEST_F(ZelconvSkinFlagsTest, AnimatedOutputOfAModelWithoutBonesMovesItsNodes)
{
    zeltest::SParsedZel file;
    const char* model = "Collada/anims_with_full_rotations_between_keys.DAE";
    ASSERT_NO_FATAL_FAILURE(Convert(model, "--animated ", file));
    EXPECT_EQ(file.m_Bones.size(), 64u);
    for (const zeltest::SParsedBone& bone : file.m_Bones)
        EXPECT_EQ(bone.m_Offset, Mat4f::Identity());
    ExpectPosesAsAssimp(m_Models / model, file);
}

TEST_F(ZelconvSkinFlagsTest, TheFlagsChooseTheKindOfOutput)
{
    const fs::path output = m_Dir / "out.zelm";
    SRun run = RunZelconv("--static " + Quoted(m_Models / "X/Testwuson.X") + " " + Quoted(output), m_Dir / "log.txt");
    ASSERT_EQ(run.m_Exit, 0) << run.m_Output;
    zeltest::SParsedFile parsed;
    std::string error;
    ASSERT_TRUE(zeltest::ParseZelm(zeltest::ReadFileBytes(output.string()), parsed, error)) << error;
    EXPECT_EQ(parsed.m_Type, 0x0C3Au);

    // A static model as an animated one: one bone, following the mesh's node.
    zeltest::SParsedZel file;
    ASSERT_NO_FATAL_FAILURE(Convert("X/test.x", "--animated ", file));
    ASSERT_EQ(file.m_Bones.size(), 1u);
    EXPECT_TRUE(file.m_Animations.empty());
    ExpectPosesAsAssimp(m_Models / "X/test.x", file);

    run = RunZelconv("--skinned " + Quoted(m_Models / "X/test.x") + " " + Quoted(output), m_Dir / "log.txt");
    EXPECT_EQ(run.m_Exit, 2) << run.m_Output;
}

// Two nodes of one name, each drawing the same mesh: the second frame gets a
// name of its own, so that its copy of the mesh follows it and not the first.
TEST_F(ZelconvSkinFlagsTest, ANodeOfATakenNameGetsItsOwnFrameName)
{
    const fs::path input = m_Dir / "twins.gltf";
    std::ofstream(input) << R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0,1]}],)"
                            R"("nodes":[{"name":"part","mesh":0},{"name":"part","mesh":0,"translation":[5,0,0]}],)"
                            R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
                            R"("buffers":[{"uri":"data:application/octet-stream;base64,)"
                            R"(AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA","byteLength":36}],)"
                            R"("bufferViews":[{"buffer":0,"byteLength":36}],)"
                            R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",)"
                            R"("min":[0,0,0],"max":[1,1,0]}]})";
    const fs::path output = m_Dir / "twins.zel";
    const SRun run = RunZelconv("--animated " + Quoted(input) + " " + Quoted(output), m_Dir / "log.txt");
    ASSERT_EQ(run.m_Exit, 0) << run.m_Output;
    zeltest::SParsedZel file;
    std::string error;
    ASSERT_TRUE(zeltest::ParseZel(zeltest::ReadFileBytes(output.string()), file, error)) << error;
    ASSERT_EQ(file.m_Root.m_Children.size(), 2u);
    EXPECT_EQ(file.m_Root.m_Children[0].m_Name, "part");
    EXPECT_EQ(file.m_Root.m_Children[1].m_Name, "part_1");
    ASSERT_EQ(file.m_Bones.size(), 2u);
    EXPECT_EQ(file.m_Bones[1].m_Name, "part_1");
    const AABBox3f box = FilePosedBox(file, nullptr, 0);
    EXPECT_EQ(box.min.x, 0.0f);
    EXPECT_EQ(box.max.x, 6.0f);
    ExpectPosesAsAssimp(input, file);
}
