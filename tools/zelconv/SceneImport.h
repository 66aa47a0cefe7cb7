// How zelconv asks assimp for a scene: triangles only, with normals, in the
// device's left-handed space with texture rows from the top. The tests import
// the same way, so that what they compare against is what was converted.
#pragma once

#include <string>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include "Core/Math/Mat4.h"

namespace zelconv {

// The scene of the file, owned by importer; null, with the reason in error,
// when assimp cannot read it or reads it only in part.
const aiScene* ImportScene(Assimp::Importer& importer, const std::string& path, std::string& error);

// An assimp transform in the engine's convention: assimp multiplies column
// vectors, the engine row vectors, so the one is the other's transpose.
zelmath::Mat4f ToEngineMatrix(const aiMatrix4x4& m);

} // namespace zelconv
