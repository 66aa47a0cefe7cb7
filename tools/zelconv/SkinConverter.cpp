// From assimp's node tree, skinned meshes and animations to one animated model.
#include "SkinConverter.h"

#include <algorithm>
#include <utility>

#include <assimp/material.h>

#include "AnimationSampler.h"
#include "Platform/Text/WideConvert.h"
#include "SceneImport.h"

namespace zelconv {

namespace {

// At most the units a name field holds, never half of a surrogate pair.
zelplat::WString FitName(zelplat::WString name, std::size_t longest = kMaxZelName)
{
    if (name.size() <= longest) return name;
    std::size_t cut = longest;
    // When the last unit kept is a high surrogate, its partner lies beyond the cut, so it goes too
    // and the name ends one unit shorter.
    if (cut > 0 && name[cut - 1] >= 0xD800 && name[cut - 1] <= 0xDBFF) --cut;
    name.resize(cut);
    return name;
}

zelplat::WString WideName(const aiString& name)
{
    return FitName(zelplat::Utf8ToWide(name.C_Str()));
}

// The setting a static model's reader would choose for the same material.
std::string RenderSetingName(const SZelmMaterial& m)
{
    // The top four bits carry the smoothing and the lower 28 the kind, so each is masked out
    // before it is tested.
    const bool smooth = (m.m_Flags & 0xF0000000u) != 0;
    const bool alpha = (m.m_Flags & 0x0FFFFFFFu) == kKindAlphaColour;
    std::string name;
    // An alpha texture decides before the opacity does: a textured material of opacity 0.5 that
    // also has an opacity map gets MT_TEXTURE_ALPHA.
    if (m.m_Texture.empty())
        name = alpha ? "MT_DIFFUSE_ALPHA" : "MT_DIFFUSE_SOLID";
    else if (m.m_AlphaTexture != 0)
        name = "MT_TEXTURE_ALPHA";
    else
        name = alpha ? "MT_DIFFUSE_ALPHA_TEXTURE" : "MT_TEXTURE_SOLID";
    return smooth ? name + "_SMOOTH" : name;
}

std::string DeclarationName(uint32_t weights, bool textured)
{
    // Three weights with texture coordinates give "XYZB3Normal_Tex1"; none without them gives
    // "XYZNormal".
    const std::string position = weights == 0 ? "XYZNormal" : "XYZB" + std::to_string(weights) + "Normal";
    return textured ? position + "_Tex1" : position;
}

bool HasTriangles(const aiMesh& mesh)
{
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        if (mesh.mFaces[f].mNumIndices == 3) return true;
    }
    return false;
}

} // namespace

bool HasBones(const aiScene& scene)
{
    for (unsigned i = 0; i < scene.mNumMeshes; ++i) {
        if (scene.mMeshes[i]->mNumBones > 0) return true;
    }
    return false;
}

CSkinConverter::CSkinConverter(const aiScene& scene, std::filesystem::path inputDir, std::string outputStem)
    : m_Scene(scene), m_Materials(scene, std::move(inputDir), std::move(outputStem))
{
}

bool CSkinConverter::Convert(SZelModel& model, std::string& error)
{
    model = SZelModel();
    // Names come first, because bones, rigid meshes and tracks all look up their frames in the
    // maps that NameFrames fills.
    NameFrames(*m_Scene.mRootNode, model.m_Root);
    std::set<unsigned> skinned;
    CollectMeshes(*m_Scene.mRootNode, skinned);
    if (m_Pending.empty()) {
        error = "the scene holds no triangles";
        return false;
    }
    for (SPending& pending : m_Pending)
        model.m_SubMeshes.push_back(BuildSubMesh(pending));
    // The bone list is complete once CollectMeshes has run, and the groups' palettes hold indices
    // into it, so its order must not change here.
    model.m_Bones = m_Bones;
    ConvertAnimations(model.m_Animations);
    return true;
}

void CSkinConverter::NameFrames(const aiNode& node, SZelFrame& frame)
{
    // Tracks and bones find frames by name, the first in pre-order as assimp
    // finds nodes; a later node of the same name (or one without a name)
    // gets a name of its own, so that a mesh on it can follow it.
    zelplat::WString name = WideName(node.mName);
    const zelplat::WString base = name.empty() ? zelplat::Utf8ToWide("frame") : name;
    // A second "arm" becomes "arm_1" and a nameless node "frame_1". The base is shortened to leave
    // room for the suffix, so the result still fits the field and the number is not cut off.
    for (unsigned n = 1; name.empty() || m_TakenNames.count(name) != 0; ++n) {
        const zelplat::WString suffix = zelplat::Utf8ToWide("_" + std::to_string(n));
        name = FitName(base, kMaxZelName - suffix.size()) + suffix;
    }
    m_TakenNames.insert(name);
    m_NodeNames[&node] = name;
    // emplace keeps an existing entry, so a repeated name still leads to its first node. The key
    // is assimp's full name, while the value may be shortened or numbered.
    m_FirstByName.emplace(node.mName.C_Str(), name);
    frame.m_Name = name;
    frame.m_Transform = ToEngineMatrix(node.mTransformation);
    // All children are created before the recursion, so the references handed down stay valid
    // while the subtrees are filled.
    frame.m_Children.resize(node.mNumChildren);
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        NameFrames(*node.mChildren[i], frame.m_Children[i]);
}

const zelplat::WString* CSkinConverter::FrameName(const aiString& name) const
{
    const auto it = m_FirstByName.find(name.C_Str());
    return it == m_FirstByName.end() ? nullptr : &it->second;
}

uint32_t CSkinConverter::BoneIndex(const zelplat::WString& name, const zelmath::Mat4f& offset)
{
    // Meshes in different spaces share a frame with different offsets: one
    // bone per frame and offset.
    for (std::size_t i = 0; i < m_Bones.size(); ++i) {
        // The offsets must be exactly equal; a frame bound with a slightly different matrix gets
        // another bone.
        if (m_Bones[i].m_Name == name && m_Bones[i].m_Offset == offset) return static_cast<uint32_t>(i);
    }
    m_Bones.push_back({name, offset});
    return static_cast<uint32_t>(m_Bones.size() - 1);
}

void CSkinConverter::CollectMeshes(const aiNode& node, std::set<unsigned>& skinned)
{
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
        const unsigned index = node.mMeshes[i];
        const aiMesh& mesh = *m_Scene.mMeshes[index];
        // A skinned mesh lies where its bones put it, whichever nodes name
        // it: once. A rigid mesh is drawn at every node that names it.
        if (mesh.mNumBones > 0 && !skinned.insert(index).second) continue;
        if (HasTriangles(mesh)) AppendMesh(mesh, node);
    }
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        CollectMeshes(*node.mChildren[i], skinned);
}

std::vector<SSkinWeights> CSkinConverter::VertexWeights(const aiMesh& mesh, const aiNode& node)
{
    std::vector<std::vector<SInfluence>> influences(mesh.mNumVertices);
    for (unsigned b = 0; b < mesh.mNumBones; ++b) {
        const aiBone& bone = *mesh.mBones[b];
        const zelplat::WString* frame = FrameName(bone.mName);
        if (frame == nullptr) {
            // All of this bone's weights are lost, but LimitInfluences scales the remaining ones
            // of a vertex back to a sum of 1.
            m_Notes.m_DroppedWeights += bone.mNumWeights;
            continue;
        }
        const uint32_t index = BoneIndex(*frame, ToEngineMatrix(bone.mOffsetMatrix));
        for (unsigned w = 0; w < bone.mNumWeights; ++w) {
            const aiVertexWeight& weight = bone.mWeights[w];
            if (weight.mVertexId < mesh.mNumVertices)
                influences[weight.mVertexId].push_back({index, weight.mWeight});
            else
                ++m_Notes.m_DroppedWeights;
        }
    }
    std::vector<SSkinWeights> out;
    out.reserve(mesh.mNumVertices);
    uint32_t rigid = 0;
    bool hasRigid = false;
    for (std::vector<SInfluence>& list : influences) {
        SSkinWeights weights = LimitInfluences(std::move(list));
        if (weights.m_Count == 0) {
            // The node's own bone is made at the first vertex without influences, so a fully
            // weighted mesh adds none. A mesh without bones takes this path for all its vertices.
            // The name is looked up by node and not by text, which finds the right frame among
            // nodes of equal name.
            if (!hasRigid) rigid = BoneIndex(m_NodeNames.at(&node), zelmath::Mat4f::Identity());
            hasRigid = true;
            weights.m_Count = 1;
            weights.m_Influences[0] = {rigid, 1.0f};
        }
        out.push_back(weights);
    }
    return out;
}

void CSkinConverter::AppendMesh(const aiMesh& mesh, const aiNode& node)
{
    auto pending = std::find_if(m_Pending.begin(), m_Pending.end(),
                                [&](const SPending& p) { return p.m_Material == mesh.mMaterialIndex; });
    if (pending == m_Pending.end()) {
        m_Pending.push_back(SPending());
        m_Pending.back().m_Material = mesh.mMaterialIndex;
        // Adding an element may move the vector's storage, so the iterator is taken anew.
        pending = m_Pending.end() - 1;
    }
    const std::vector<SSkinWeights> weights = VertexWeights(mesh, node);
    const aiVector3D* uv = mesh.mTextureCoords[0];
    // One mesh with texture coordinates makes the whole sub-mesh textured. Default coordinates are
    // therefore stored for the others too, which keeps the three corner arrays parallel.
    pending->m_Textured = pending->m_Textured || uv != nullptr;
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices != 3) continue;
        for (unsigned k = 0; k < 3; ++k) {
            const unsigned i = face.mIndices[k];
            SZelVertex v;
            v.m_Position = {mesh.mVertices[i].x, mesh.mVertices[i].y, mesh.mVertices[i].z};
            if (mesh.mNormals != nullptr) v.m_Normal = {mesh.mNormals[i].x, mesh.mNormals[i].y, mesh.mNormals[i].z};
            pending->m_Vertices.push_back(v);
            pending->m_TexCoords.push_back(uv ? SZelmTexCoord{uv[i].x, uv[i].y} : SZelmTexCoord{});
            pending->m_Weights.push_back(weights[i]);
        }
    }
}

SZelSubMesh CSkinConverter::BuildSubMesh(SPending& pending)
{
    // The fitting must come before the grouping, as a triangle of more than four bones would fit
    // no palette. It changes the weights in place, and SlotWeights reads the same ones below.
    m_Notes.m_RefittedTriangles += FitTriangles(pending.m_Weights);
    const SBoneGrouping grouping = GroupTriangles(pending.m_Weights);

    SZelSubMesh sub;
    sub.m_Groups = grouping.m_Groups;
    // The last weight is not stored, as the device takes it as 1 minus the others. The largest
    // palette decides for the whole sub-mesh: groups of 2 and 4 bones give 3 weights. No palette
    // is empty, since VertexWeights binds every vertex, so the subtraction cannot wrap.
    for (const SZelBoneGroup& g : sub.m_Groups)
        sub.m_WeightCount = std::max(sub.m_WeightCount, static_cast<uint32_t>(g.m_Bones.size() - 1));
    std::size_t group = 0;
    for (uint32_t t : grouping.m_Order) {
        const std::size_t vertex = sub.m_Vertices.size();
        // Groups cover the ordered vertices without gaps, so the index only moves forward. If the
        // first group has 2 triangles, it owns vertices 0 to 5, and vertex 6 moves on to the
        // second.
        while (vertex >= sub.m_Groups[group].m_StartVertex + 3 * sub.m_Groups[group].m_PrimitiveCount)
            ++group;
        for (uint32_t k = 0; k < 3; ++k) {
            // The order names triangles of the pending list, so triangle 5 is read from corners 15
            // to 17.
            SZelVertex v = pending.m_Vertices[3 * t + k];
            float slots[kMaxPaletteBones];
            SlotWeights(pending.m_Weights[3 * t + k], sub.m_Groups[group].m_Bones, slots);
            // Slots 0.4, 0.3, 0.2 and 0.1 store the first three, and the fourth follows as 1 -
            // 0.9. In a smaller palette the unused slots are 0, so the sum is already complete.
            std::copy(slots, slots + kMaxPaletteBones - 1, v.m_Weights);
            sub.m_Vertices.push_back(v);
            if (pending.m_Textured) sub.m_TexCoords.push_back(pending.m_TexCoords[3 * t + k]);
        }
    }

    // Each pending entry has a material of its own, so this runs once per material, and it adds
    // the texture to Textures().
    const SZelmMaterial material = m_Materials.Convert(pending.m_Material);
    FillMaterial(material, pending.m_Material, sub.m_Material);
    sub.m_Declaration = DeclarationName(sub.m_WeightCount, pending.m_Textured);
    sub.m_RenderSeting = RenderSetingName(material);
    if (!material.m_Texture.empty()) sub.m_Textures.push_back(material.m_Texture);
    return sub;
}

void CSkinConverter::FillMaterial(const SZelmMaterial& material, unsigned index, float (&out)[17]) const
{
    // The array holds diffuse at 0 to 3, ambient at 4 to 7, specular at 8 to 11, emissive from 12
    // and the power at 16.
    std::copy(material.m_Diffuse, material.m_Diffuse + 4, out);
    std::copy(material.m_Ambient, material.m_Ambient + 4, out + 4);
    std::copy(material.m_Specular, material.m_Specular + 4, out + 8);
    aiColor4D emissive(0, 0, 0, 0);
    // The index is checked first because Convert accepts one the scene lacks and answers with
    // defaults, while the array access here would run past the end.
    if (index < m_Scene.mNumMaterials &&
        aiGetMaterialColor(m_Scene.mMaterials[index], AI_MATKEY_COLOR_EMISSIVE, &emissive) == AI_SUCCESS) {
        out[12] = emissive.r;
        out[13] = emissive.g;
        out[14] = emissive.b;
    }
    out[16] = material.m_Power;
}

void CSkinConverter::ConvertAnimations(std::vector<SZelAnimation>& out)
{
    for (unsigned a = 0; a < m_Scene.mNumAnimations; ++a) {
        const aiAnimation& source = *m_Scene.mAnimations[a];
        // Assimp reports a rate of 0 when the file names none, and SampleChannel needs a usable
        // one to turn ticks into time.
        const double ticksPerSecond = source.mTicksPerSecond > 0.0 ? source.mTicksPerSecond : kDefaultTicksPerSecond;
        SZelAnimation animation;
        animation.m_Name = WideName(source.mName);
        for (unsigned c = 0; c < source.mNumChannels; ++c) {
            const aiNodeAnim& channel = *source.mChannels[c];
            const zelplat::WString* frame = FrameName(channel.mNodeName);
            SZelTrack track;
            if (frame != nullptr) track = SampleChannel(channel, ticksPerSecond, *frame);
            // A channel without a frame leaves the track empty as well, so this one test counts
            // both reasons for dropping it.
            if (track.m_Keys.empty()) {
                ++m_Notes.m_DroppedChannels;
                continue;
            }
            animation.m_Tracks.push_back(std::move(track));
        }
        // An animation is kept even if all its channels were dropped, so the output matches the
        // scene's animations in number and order.
        out.push_back(std::move(animation));
    }
}

} // namespace zelconv
