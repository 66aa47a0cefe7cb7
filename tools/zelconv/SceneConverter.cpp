// From assimp's node tree and meshes to static models.
#include "SceneConverter.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <utility>

#include <assimp/material.h>

#include "Platform/Text/CodePage.h"
#include "Platform/Text/WideConvert.h"
#include "SceneImport.h"

namespace zelconv {

namespace {

// UTF-8 text in the model files' code page, cut to the field.
std::string ToAnsi(const std::string& utf8, std::size_t longest)
{
    std::string text = zelplat::WideToAnsi(zelplat::Utf8ToWide(utf8).c_str());
    if (text.size() > longest) text.resize(longest);
    return text;
}

// Plain ASCII without path separators: a name every platform's loader finds.
bool IsPortableFileName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxTextureName) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x7F && c != '/' && c != '\\' && c != ':';
    });
}

// Letters, digits, '.', '-' and '_' kept, everything else '_', at most longest.
std::string PortablePart(const std::string& text, std::size_t longest)
{
    std::string out = text.substr(0, longest);
    for (char& c : out) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-' || c == '_';
        if (!plain) c = '_';
    }
    return out;
}

std::string Lower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Files written on Windows name their textures with '\'.
std::filesystem::path TexturePath(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return std::filesystem::path(path).lexically_normal();
}

void CopyColour(const aiMaterial& material, const char* key, unsigned type, unsigned index, float* out)
{
    aiColor4D c;
    if (aiGetMaterialColor(&material, key, type, index, &c) == AI_SUCCESS) {
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
    }
}

} // namespace

CSceneConverter::CSceneConverter(const aiScene& scene, std::filesystem::path inputDir, std::string outputStem)
    : m_Scene(scene), m_InputDir(std::move(inputDir)), m_OutputStem(std::move(outputStem))
{
}

bool CSceneConverter::Convert(std::vector<SZelmModel>& models, std::string& error)
{
    models.clear();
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
        if (model.m_Name.empty()) model.m_Name = "model" + std::to_string(models.size());
        model.m_Transform = global;
        models.push_back(std::move(model));
    }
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
        const std::size_t first = model.m_Vertices.size();
        for (unsigned i = 0; i < node.mNumMeshes; ++i) {
            const aiMesh& mesh = *m_Scene.mMeshes[node.mMeshes[i]];
            if (mesh.mMaterialIndex == material) AppendTriangles(mesh, model);
        }
        if (model.m_Vertices.size() == first) continue;
        SZelmMaterial entry = ConvertMaterial(material);
        entry.m_TriangleCount = static_cast<uint32_t>((model.m_Vertices.size() - first) / 3);
        model.m_Materials.push_back(std::move(entry));
    }
    if (model.m_Vertices.empty()) return false;
    model.m_Box = zelmath::AABBox3f::FromPoint(model.m_Vertices.front().m_Position);
    for (const SZelmVertex& v : model.m_Vertices)
        model.m_Box.AddPoint(v.m_Position);
    return true;
}

void CSceneConverter::AppendTriangles(const aiMesh& mesh, SZelmModel& model) const
{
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

SZelmMaterial CSceneConverter::ConvertMaterial(unsigned index)
{
    SZelmMaterial out;
    if (index >= m_Scene.mNumMaterials) return out;
    const aiMaterial& material = *m_Scene.mMaterials[index];
    aiString name;
    if (material.Get(AI_MATKEY_NAME, name) == AI_SUCCESS) out.m_Name = ToAnsi(name.C_Str(), kMaxMaterialName);
    CopyColour(material, AI_MATKEY_COLOR_DIFFUSE, out.m_Diffuse);
    CopyColour(material, AI_MATKEY_COLOR_AMBIENT, out.m_Ambient);
    CopyColour(material, AI_MATKEY_COLOR_SPECULAR, out.m_Specular);
    float opacity = 1.0f;
    material.Get(AI_MATKEY_OPACITY, opacity);
    out.m_Diffuse[3] = out.m_Ambient[3] = opacity;
    material.Get(AI_MATKEY_SHININESS, out.m_Power);
    out.m_Flags = opacity < 1.0f ? kKindAlphaColour : kKindSolid;
    int shading = aiShadingMode_Gouraud;
    material.Get(AI_MATKEY_SHADING_MODEL, shading);
    if (shading != aiShadingMode_Flat) out.m_Flags |= kFlagSmooth;
    out.m_Texture = TextureName(material);
    out.m_AlphaTexture = !out.m_Texture.empty() && material.GetTextureCount(aiTextureType_OPACITY) > 0 ? 1 : 0;
    return out;
}

std::string CSceneConverter::TextureName(const aiMaterial& material)
{
    aiString path;
    if (material.GetTexture(aiTextureType_DIFFUSE, 0, &path) != AI_SUCCESS &&
        material.GetTexture(aiTextureType_BASE_COLOR, 0, &path) != AI_SUCCESS)
        return {};
    STextureFile texture;
    texture.m_Embedded = m_Scene.GetEmbeddedTexture(path.C_Str());
    if (texture.m_Embedded != nullptr) {
        for (const STextureFile& known : m_Textures) {
            if (known.m_Embedded == texture.m_Embedded) return known.m_FileName;
        }
        if (texture.m_Embedded->mHeight != 0) {
            std::fprintf(stderr, "zelconv: warning: texture %s is embedded as raw texels; left out\n", path.C_Str());
            return {};
        }
        const std::string hint = PortablePart(texture.m_Embedded->achFormatHint, 8);
        texture.m_FileName = UniqueTextureName(hint.empty() ? "bin" : hint);
    } else {
        const std::filesystem::path relative = TexturePath(path.C_Str());
        texture.m_Source = FindTextureFile(relative);
        for (const STextureFile& known : m_Textures) {
            if (known.m_Embedded == nullptr && known.m_Source == texture.m_Source) return known.m_FileName;
        }
        texture.m_FileName = relative.filename().string();
        const bool taken = std::any_of(m_Textures.begin(), m_Textures.end(),
                                       [&](const STextureFile& t) { return t.m_FileName == texture.m_FileName; });
        if (taken || !IsPortableFileName(texture.m_FileName)) {
            const std::string extension = relative.extension().string();
            texture.m_FileName = UniqueTextureName(PortablePart(extension.empty() ? "" : extension.substr(1), 8));
        }
    }
    m_Textures.push_back(texture);
    return texture.m_FileName;
}

std::filesystem::path CSceneConverter::FindTextureFile(const std::filesystem::path& named) const
{
    std::error_code ec;
    const std::filesystem::path given = named.is_absolute() ? named : (m_InputDir / named).lexically_normal();
    if (std::filesystem::is_regular_file(given, ec)) return given;
    // Files made on another machine name its folders ("D:/work/tex.jpg") and
    // spell names in another case than the file beside them has.
    const std::string wanted = Lower(named.filename().string());
    for (const auto& entry : std::filesystem::directory_iterator(m_InputDir.empty() ? "." : m_InputDir, ec)) {
        if (entry.is_regular_file(ec) && Lower(entry.path().filename().string()) == wanted) return entry.path();
    }
    return given;
}

std::string CSceneConverter::UniqueTextureName(const std::string& extension)
{
    // Stem and extension are portable and short, so some number is free.
    const std::string stem = PortablePart(m_OutputStem, 60);
    for (std::size_t n = m_Textures.size();; ++n) {
        std::string name = stem + "_tex" + std::to_string(n) + (extension.empty() ? "" : "." + extension);
        const bool taken = std::any_of(m_Textures.begin(), m_Textures.end(),
                                       [&](const STextureFile& t) { return t.m_FileName == name; });
        if (!taken) return name;
    }
}

} // namespace zelconv
