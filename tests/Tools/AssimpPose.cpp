// assimp's own evaluation of a pose, for the tests that compare what the
// engine makes of a converted model with what assimp makes of its source.
#include "AssimpPose.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using zelmath::AABBox3f;
using zelmath::Vec3f;

namespace {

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

} // namespace

namespace zeltest {

// The box of every triangle's corners posed by assimp's data at t ticks;
// fitTriangles: with the four-bone limit of a draw applied.
AABBox3f AssimpPosedBox(const aiScene& scene, const aiAnimation* a, double t, bool fitTriangles)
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

std::size_t AssimpTriangleCount(const aiScene& scene)
{
    std::vector<SMeshUse> uses;
    std::set<const aiMesh*> seen;
    MeshUses(scene, *scene.mRootNode, seen, uses);
    std::size_t triangles = 0;
    for (const SMeshUse& use : uses) {
        for (unsigned f = 0; f < use.m_Mesh->mNumFaces; ++f)
            triangles += use.m_Mesh->mFaces[f].mNumIndices == 3 ? 1 : 0;
    }
    return triangles;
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

} // namespace zeltest
