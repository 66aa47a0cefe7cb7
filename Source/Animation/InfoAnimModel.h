// What a game gets for one animation: the meshes of every cadre, loaded
// through the render system, with the cadres' time ranges. Made by
// CModelAnimationManager::GetAnimation and destroyed by DeleteAnimation,
// which gives the meshes back to the mesh manager.
#pragma once

#include <cstdint>
#include <vector>

#include "Core/CoreTypes.h"
#include "Render/MeshManager/Mesh.h"

namespace zelcore {

struct SCadrMesh {
    // Empty when the cadre's model failed to load.
    CMesh m_Mesh;
    float m_MinTime = 0.0f;
    float m_MaxTime = 0.0f;
    bool m_bTime = false;
};

struct SInfoAnimModel {
    // The animation's name, cut to 259 units when it is longer.
    unsigned short m_Name[zel_string::kSize] = {};
    // One per cadre of the definition, in the same order.
    std::vector<SCadrMesh> m_Cadrs;
    // 1 while the record holds its meshes, 0 once released.
    int32_t m_bLoad = 0;
    // The definition's ID; -1 once released.
    int32_t m_ID = -1;
};

} // namespace zelcore
