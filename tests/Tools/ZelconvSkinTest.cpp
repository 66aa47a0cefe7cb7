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

#include "Core/Math/AABBox3.h"
#include "SceneImport.h"
#include "ZelBodyParser.h"
#include "ZelPose.h"
#include "ZelmBodyParser.h"

using zelmath::AABBox3f;
using zelmath::Mat4f;
using zelmath::Vec3f;
namespace fs = std::filesystem;

namespace {

// ---- assimp's side: its node tree, keys and bone weights ----

void CollectNodes(const aiNode& node, std::vector<const aiNode*>& out)
{
    out.push_back(&node);
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        CollectNodes(*node.mChildren[i], out);
}

const aiNodeAnim* ChannelOf(const aiAnimation& a, const aiNode& node)
{
    for (unsigned c = 0; c < a.mNumChannels; ++c) {
        if (a.mChannels[c]->mNodeName == node.mName) return a.mChannels[c];
    }
    return nullptr;
}

// Keys held before the first and after the last; linear in between, rotations
// spherical.
template <typename Key> std::size_t KeyAt(const Key* keys, unsigned count, double t, double& f)
{
    std::size_t i = 0;
    while (i + 1 < count && keys[i + 1].mTime <= t)
        ++i;
    f = 0.0;
    if (i + 1 < count && t > keys[i].mTime) f = (t - keys[i].mTime) / (keys[i + 1].mTime - keys[i].mTime);
    return i;
}

aiVector3D VectorAt(const aiVectorKey* keys, unsigned count, double t, aiVector3D none)
{
    if (count == 0) return none;
    double f = 0.0;
    const std::size_t i = KeyAt(keys, count, t, f);
    if (f == 0.0) return keys[i].mValue;
    return keys[i].mValue * static_cast<float>(1 - f) + keys[i + 1].mValue * static_cast<float>(f);
}

aiQuaternion RotationAt(const aiQuatKey* keys, unsigned count, double t)
{
    if (count == 0) return aiQuaternion();
    double f = 0.0;
    const std::size_t i = KeyAt(keys, count, t, f);
    if (f == 0.0) return keys[i].mValue;
    aiQuaternion q;
    aiQuaternion::Interpolate(q, keys[i].mValue, keys[i + 1].mValue, static_cast<float>(f));
    return q.Normalize();
}

// Global node transforms (assimp's column-vector convention) at t ticks.
void PoseNodes(const aiNode& node, const aiAnimation* a, double t, const aiMatrix4x4& parent,
               std::map<std::string, aiMatrix4x4>& out, std::map<const aiNode*, aiMatrix4x4>& byNode)
{
    aiMatrix4x4 local = node.mTransformation;
    // A channel moves the first node of its name, as a lookup by name finds it.
    const bool first = out.count(node.mName.C_Str()) == 0;
    if (const aiNodeAnim* c = a && first ? ChannelOf(*a, node) : nullptr) {
        local = aiMatrix4x4(VectorAt(c->mScalingKeys, c->mNumScalingKeys, t, aiVector3D(1, 1, 1)),
                            RotationAt(c->mRotationKeys, c->mNumRotationKeys, t),
                            VectorAt(c->mPositionKeys, c->mNumPositionKeys, t, aiVector3D(0, 0, 0)));
    }
    const aiMatrix4x4 global = parent * local;
    out.emplace(node.mName.C_Str(), global); // the first node of a name, as a lookup finds it
    byNode[&node] = global;
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        PoseNodes(*node.mChildren[i], a, t, global, out, byNode);
}

struct SMeshUse {
    const aiMesh* m_Mesh;
    const aiNode* m_Node;
};

// Skinned meshes once, rigid ones at every node naming them.
void MeshUses(const aiScene& scene, const aiNode& node, std::set<const aiMesh*>& seen, std::vector<SMeshUse>& out)
{
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
        const aiMesh* mesh = scene.mMeshes[node.mMeshes[i]];
        if (mesh->mNumBones > 0 && !seen.insert(mesh).second) continue;
        out.push_back({mesh, &node});
    }
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        MeshUses(scene, *node.mChildren[i], seen, out);
}

struct SWeight {
    const aiBone* m_Bone; // null: the mesh's own node
    float m_Weight;
};

// A vertex's four largest weights of bones that have a node, renormalised;
// none: it follows its mesh's node.
std::vector<std::vector<SWeight>> MeshWeights(const aiMesh& mesh, const std::map<std::string, aiMatrix4x4>& nodes)
{
    std::vector<std::vector<SWeight>> out(mesh.mNumVertices);
    for (unsigned b = 0; b < mesh.mNumBones; ++b) {
        if (nodes.count(mesh.mBones[b]->mName.C_Str()) == 0) continue;
        for (unsigned w = 0; w < mesh.mBones[b]->mNumWeights; ++w) {
            const aiVertexWeight& vw = mesh.mBones[b]->mWeights[w];
            if (vw.mWeight > 0) out[vw.mVertexId].push_back({mesh.mBones[b], vw.mWeight});
        }
    }
    for (std::vector<SWeight>& list : out) {
        std::stable_sort(list.begin(), list.end(),
                         [](const SWeight& a, const SWeight& b) { return a.m_Weight > b.m_Weight; });
        if (list.size() > 4) list.resize(4);
        float sum = 0;
        for (const SWeight& w : list)
            sum += w.m_Weight;
        for (SWeight& w : list)
            w.m_Weight /= sum;
        if (list.empty()) list.push_back({nullptr, 1.0f});
    }
    return out;
}

// A triangle whose corners together need more than four bones keeps the four
// of the largest summed weight, each corner renormalised over those (or, left
// with none, following the first): what one draw of four matrices can blend.
void FitTriangle(std::vector<SWeight>* corners[3])
{
    std::vector<SWeight> totals;
    for (int k = 0; k < 3; ++k) {
        for (const SWeight& w : *corners[k]) {
            auto it =
                std::find_if(totals.begin(), totals.end(), [&](const SWeight& t) { return t.m_Bone == w.m_Bone; });
            if (it == totals.end())
                totals.push_back(w);
            else
                it->m_Weight += w.m_Weight;
        }
    }
    if (totals.size() <= 4) return;
    std::stable_sort(totals.begin(), totals.end(),
                     [](const SWeight& a, const SWeight& b) { return a.m_Weight > b.m_Weight; });
    totals.resize(4);
    for (int k = 0; k < 3; ++k) {
        std::vector<SWeight> kept;
        float sum = 0;
        for (const SWeight& w : *corners[k]) {
            if (std::any_of(totals.begin(), totals.end(), [&](const SWeight& t) { return t.m_Bone == w.m_Bone; })) {
                kept.push_back(w);
                sum += w.m_Weight;
            }
        }
        for (SWeight& w : kept)
            w.m_Weight /= sum;
        if (kept.empty()) kept.push_back({totals[0].m_Bone, 1.0f});
        *corners[k] = kept;
    }
}

// The box of every triangle's corners posed by assimp's data at t ticks;
// fitTriangles: with the four-bone limit of a draw applied.
AABBox3f AssimpPosedBox(const aiScene& scene, const aiAnimation* a, double t, bool fitTriangles = true)
{
    std::map<std::string, aiMatrix4x4> nodes;
    std::map<const aiNode*, aiMatrix4x4> byNode;
    PoseNodes(*scene.mRootNode, a, t, aiMatrix4x4(), nodes, byNode);
    std::vector<SMeshUse> uses;
    std::set<const aiMesh*> seen;
    MeshUses(scene, *scene.mRootNode, seen, uses);
    AABBox3f box{};
    bool first = true;
    for (const SMeshUse& use : uses) {
        const auto weights = MeshWeights(*use.m_Mesh, nodes);
        const aiMatrix4x4 own = byNode.at(use.m_Node);
        for (unsigned f = 0; f < use.m_Mesh->mNumFaces; ++f) {
            const aiFace& face = use.m_Mesh->mFaces[f];
            if (face.mNumIndices != 3) continue;
            std::vector<SWeight> corner[3] = {weights[face.mIndices[0]], weights[face.mIndices[1]],
                                              weights[face.mIndices[2]]};
            std::vector<SWeight>* corners[3] = {&corner[0], &corner[1], &corner[2]};
            if (fitTriangles) FitTriangle(corners);
            for (unsigned k = 0; k < 3; ++k) {
                const aiVector3D& v = use.m_Mesh->mVertices[face.mIndices[k]];
                aiVector3D p(0, 0, 0);
                for (const SWeight& w : corner[k]) {
                    const aiMatrix4x4 m = w.m_Bone ? nodes.at(w.m_Bone->mName.C_Str()) * w.m_Bone->mOffsetMatrix : own;
                    p += (m * v) * w.m_Weight;
                }
                const Vec3f q{p.x, p.y, p.z};
                if (first) box = AABBox3f::FromPoint(q);
                box.AddPoint(q);
                first = false;
            }
        }
    }
    return box;
}

double TicksPerSecond(const aiAnimation& a)
{
    return a.mTicksPerSecond > 0 ? a.mTicksPerSecond : 25.0;
}

// The distinct key times of a channel (before 0 counted as 0), 0 included.
std::set<double> KeyTimes(const aiNodeAnim& c)
{
    std::set<double> times{0.0};
    for (unsigned i = 0; i < c.mNumPositionKeys; ++i)
        times.insert(std::max(0.0, c.mPositionKeys[i].mTime));
    for (unsigned i = 0; i < c.mNumRotationKeys; ++i)
        times.insert(std::max(0.0, c.mRotationKeys[i].mTime));
    for (unsigned i = 0; i < c.mNumScalingKeys; ++i)
        times.insert(std::max(0.0, c.mScalingKeys[i].mTime));
    return times;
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
    std::vector<SMeshUse> uses;
    std::set<const aiMesh*> seen;
    MeshUses(*scene, *scene->mRootNode, seen, uses);
    std::size_t triangles = 0;
    for (const SMeshUse& use : uses) {
        for (unsigned f = 0; f < use.m_Mesh->mNumFaces; ++f)
            triangles += use.m_Mesh->mFaces[f].mNumIndices == 3 ? 1 : 0;
    }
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
