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

#include "MaterialConverter.h"
#include "ZelmWriter.h"

namespace zelconv {

class CSceneConverter {
  public:
    // inputDir resolves relative texture paths; outputStem names the textures
    // whose own names cannot be written (embedded, too long, not 8-bit).
    CSceneConverter(const aiScene& scene, std::filesystem::path inputDir, std::string outputStem);

    // The models in node pre-order; false, with the reason, when the scene has
    // no triangles.
    bool Convert(std::vector<SZelmModel>& models, std::string& error);
    // The textures the materials name, each once.
    const std::vector<STextureFile>& Textures() const { return m_Materials.Textures(); }

  private:
    void ConvertNode(const aiNode& node, const zelmath::Mat4f& parent, std::vector<SZelmModel>& models);
    // The node's triangles, material by material; false when it has none.
    bool FillModel(const aiNode& node, SZelmModel& model);
    void AppendTriangles(const aiMesh& mesh, SZelmModel& model) const;

    const aiScene& m_Scene;
    CMaterialConverter m_Materials;
};

} // namespace zelconv
