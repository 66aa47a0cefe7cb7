// Turns an imported scene into one animated model: the node tree becomes the
// frame tree (names made unique, so that every frame can be found by name),
// the meshes' bones the bone list with their offset matrices, the triangles
// one sub-mesh per material split into bone groups of at most four bones, and
// every animation a set of matrix tracks. A mesh without bones follows its
// node as a bone with an identity offset, and so does a vertex of a skinned
// mesh that no bone weighs; a scene without bones thus converts too, its
// nodes animated rigidly.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <assimp/scene.h>

#include "BoneGrouping.h"
#include "MaterialConverter.h"
#include "ZelWriter.h"

namespace zelconv {

// What the conversion had to leave or change, for the tool to warn about.
struct SSkinNotes {
    // Triangles whose corners together needed more than four bones.
    std::size_t m_RefittedTriangles = 0;
    // Weights naming a bone that has no node, or a vertex the mesh lacks.
    std::size_t m_DroppedWeights = 0;
    // Channels naming no node, or without keys.
    std::size_t m_DroppedChannels = 0;
};

// True when some mesh of the scene has bones.
bool HasBones(const aiScene& scene);

class CSkinConverter {
  public:
    CSkinConverter(const aiScene& scene, std::filesystem::path inputDir, std::string outputStem);

    // False, with the reason, when the scene has no triangles.
    bool Convert(SZelModel& model, std::string& error);
    const std::vector<STextureFile>& Textures() const { return m_Materials.Textures(); }
    const SSkinNotes& Notes() const { return m_Notes; }

  private:
    // Triangles of one material waiting for their bone groups.
    struct SPending {
        unsigned m_Material = 0;
        bool m_Textured = false;
        std::vector<SZelVertex> m_Vertices;
        std::vector<SZelmTexCoord> m_TexCoords;
        std::vector<SSkinWeights> m_Weights;
    };

    void NameFrames(const aiNode& node, SZelFrame& frame);
    // The written name of the first node (pre-order) of an assimp name; null
    // for a name no node has.
    const zelplat::WString* FrameName(const aiString& name) const;
    uint32_t BoneIndex(const zelplat::WString& name, const zelmath::Mat4f& offset);
    void CollectMeshes(const aiNode& node, std::set<unsigned>& skinned);
    void AppendMesh(const aiMesh& mesh, const aiNode& node);
    std::vector<SSkinWeights> VertexWeights(const aiMesh& mesh, const aiNode& node);
    SZelSubMesh BuildSubMesh(SPending& pending);
    // The device material: the entry's colours, the source's emissive colour
    // (emissive alpha 0), the power.
    void FillMaterial(const SZelmMaterial& material, unsigned index, float (&out)[17]) const;
    void ConvertAnimations(std::vector<SZelAnimation>& out);

    const aiScene& m_Scene;
    CMaterialConverter m_Materials;
    std::map<const aiNode*, zelplat::WString> m_NodeNames;
    std::map<std::string, zelplat::WString> m_FirstByName;
    std::set<zelplat::WString> m_TakenNames;
    std::vector<SZelBone> m_Bones;
    std::vector<SPending> m_Pending;
    SSkinNotes m_Notes;
};

} // namespace zelconv
