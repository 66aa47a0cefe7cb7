// Turns an imported scene into the models of a static model file: one model
// per node that holds triangles, with the node's transform relative to the
// root, the box of its vertices, and one material per assimp material it uses
// (colours, flags, texture file name). Vertices stay in the node's own space
// and are written out per triangle, three each.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <assimp/scene.h>

#include "ZelmWriter.h"

namespace zelconv {

// A texture the converted file names, and where its bytes come from: a file
// beside the input or an image embedded in it.
struct STextureFile {
    // The name written into the materials: a file beside the output.
    std::string m_FileName;
    std::filesystem::path m_Source;
    const aiTexture* m_Embedded = nullptr;
};

class CSceneConverter {
  public:
    // inputDir resolves relative texture paths; outputStem names the textures
    // whose own names cannot be written (embedded, too long, not 8-bit).
    CSceneConverter(const aiScene& scene, std::filesystem::path inputDir, std::string outputStem);

    // The models in node pre-order; false, with the reason, when the scene has
    // no triangles.
    bool Convert(std::vector<SZelmModel>& models, std::string& error);
    // The textures the materials name, each once.
    const std::vector<STextureFile>& Textures() const { return m_Textures; }

  private:
    void ConvertNode(const aiNode& node, const zelmath::Mat4f& parent, std::vector<SZelmModel>& models);
    // The node's triangles, material by material; false when it has none.
    bool FillModel(const aiNode& node, SZelmModel& model);
    void AppendTriangles(const aiMesh& mesh, SZelmModel& model) const;
    SZelmMaterial ConvertMaterial(unsigned index);
    // The file name a material's diffuse texture gets; empty for none.
    std::string TextureName(const aiMaterial& material);
    // "<stem>_tex<n>.<extension>", n the first number no texture uses yet;
    // extension is portable and at most 8 characters.
    // The file a material names: the path as given (relative to the input's
    // folder), else a file of that name in any case in the input's folder;
    // the path as given when neither exists.
    std::filesystem::path FindTextureFile(const std::filesystem::path& named) const;
    std::string UniqueTextureName(const std::string& extension);

    const aiScene& m_Scene;
    std::filesystem::path m_InputDir;
    std::string m_OutputStem;
    std::vector<STextureFile> m_Textures;
};

} // namespace zelconv
