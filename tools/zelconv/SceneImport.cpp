// The import settings of zelconv.
#include "SceneImport.h"

#include <assimp/config.h>
#include <assimp/postprocess.h>

namespace zelconv {

const aiScene* ImportScene(Assimp::Importer& importer, const std::string& path, std::string& error)
{
    // Points and lines have no place in a triangle list: drop them, not the file.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    // SortByPType is the step that obeys the removal setting above, after Triangulate has split
    // larger polygons. Normals are generated only for meshes that bring none. ConvertToLeftHanded
    // also flips the texture rows and the winding.
    const unsigned flags = aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_GenSmoothNormals |
                           aiProcess_ConvertToLeftHanded | aiProcess_ValidateDataStructure;
    const aiScene* scene = importer.ReadFile(path, flags);
    if (scene == nullptr || scene->mRootNode == nullptr || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) != 0) {
        error = importer.GetErrorString();
        if (error.empty()) error = "the file holds no complete scene";
        return nullptr;
    }
    return scene;
}

zelmath::Mat4f ToEngineMatrix(const aiMatrix4x4& m)
{
    zelmath::Mat4f out;
    for (unsigned r = 0; r < 4; ++r) {
        // Row and column swap places: the translation, in assimp's elements [0][3] to [2][3],
        // lands in (3, 0) to (3, 2), the last row.
        for (unsigned c = 0; c < 4; ++c)
            out(static_cast<int>(c), static_cast<int>(r)) = static_cast<float>(m[r][c]);
    }
    return out;
}

} // namespace zelconv
