// From assimp's node tree and meshes to static models.
#include "SceneConverter.h"

#include <algorithm>
#include <utility>

#include "SceneImport.h"

namespace zelconv {

// The scene is kept by reference, here and in the material converter, so it must outlive this
// object.
CSceneConverter::CSceneConverter(const aiScene& scene, std::filesystem::path inputDir, std::string outputStem)
    : m_Scene(scene), m_Materials(scene, std::move(inputDir), std::move(outputStem))
{
}

bool CSceneConverter::Convert(std::vector<SZelmModel>& models, std::string& error)
{
    models.clear();
    // Starting from the identity makes the root's own transform part of every model's.
    ConvertNode(*m_Scene.mRootNode, zelmath::Mat4f::Identity(), models);
    if (models.empty()) {
        error = "the scene holds no triangles";
        return false;
    }
    return true;
}

void CSceneConverter::ConvertNode(const aiNode& node, const zelmath::Mat4f& parent, std::vector<SZelmModel>& models)
{
    // Row vectors: the node's own transform applies first, then its parent's.
    const zelmath::Mat4f global = ToEngineMatrix(node.mTransformation) * parent;
    SZelmModel model;
    if (FillModel(node, model)) {
        model.m_Name = ToAnsi(node.mName.C_Str(), kMaxModelName);
        // The count is taken before the model is added, so a nameless third model is called
        // "model2".
        if (model.m_Name.empty()) model.m_Name = "model" + std::to_string(models.size());
        model.m_Transform = global;
        models.push_back(std::move(model));
    }
    // Children are visited even when this node gave no model, since its transform still applies to
    // them.
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        ConvertNode(*node.mChildren[i], global, models);
}

bool CSceneConverter::FillModel(const aiNode& node, SZelmModel& model)
{
    // Meshes of one material become one material entry, in the order in
    // which the node first uses each material.
    std::vector<unsigned> order;
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
        const unsigned material = m_Scene.mMeshes[node.mMeshes[i]]->mMaterialIndex;
        if (std::find(order.begin(), order.end(), material) == order.end()) order.push_back(material);
    }
    for (unsigned material : order) {
        // The entries hold only triangle counts, so each material's vertices must be contiguous
        // and in the order of the entries. Two entries of 10 and 4 triangles cover vertices 0 to
        // 29 and 30 to 41.
        const std::size_t first = model.m_Vertices.size();
        for (unsigned i = 0; i < node.mNumMeshes; ++i) {
            const aiMesh& mesh = *m_Scene.mMeshes[node.mMeshes[i]];
            if (mesh.mMaterialIndex == material) AppendTriangles(mesh, model);
        }
        // A material whose meshes gave no triangles is skipped before Convert, so its texture is
        // not collected either.
        if (model.m_Vertices.size() == first) continue;
        SZelmMaterial entry = m_Materials.Convert(material);
        entry.m_TriangleCount = static_cast<uint32_t>((model.m_Vertices.size() - first) / 3);
        model.m_Materials.push_back(std::move(entry));
    }
    if (model.m_Vertices.empty()) return false;
    // The box starts at a real vertex, so the origin is not drawn into it; the check above
    // guarantees that there is one.
    model.m_Box = zelmath::AABBox3f::FromPoint(model.m_Vertices.front().m_Position);
    for (const SZelmVertex& v : model.m_Vertices)
        model.m_Box.AddPoint(v.m_Position);
    return true;
}

void CSceneConverter::AppendTriangles(const aiMesh& mesh, SZelmModel& model) const
{
    // The pointer is null for a mesh without texture coordinates. Its corners then get default
    // ones, because m_TexCoords must stay parallel to m_Vertices when a model mixes both kinds of
    // mesh.
    const aiVector3D* uv = mesh.mTextureCoords[0];
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices != 3) continue;
        for (unsigned k = 0; k < 3; ++k) {
            const unsigned i = face.mIndices[k];
            const aiVector3D& p = mesh.mVertices[i];
            SZelmVertex v;
            v.m_Position = {p.x, p.y, p.z};
            if (mesh.mNormals != nullptr) v.m_Normal = {mesh.mNormals[i].x, mesh.mNormals[i].y, mesh.mNormals[i].z};
            model.m_Vertices.push_back(v);
            model.m_TexCoords.push_back(uv ? SZelmTexCoord{uv[i].x, uv[i].y} : SZelmTexCoord{});
        }
    }
}

} // namespace zelconv
