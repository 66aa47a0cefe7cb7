// The record of an indexed triangle set: points and index triples into them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Render/MeshManager/MeshPointInfo.h"

namespace zelcore {

// Three indices into the record's points.
typedef std::array<uint32_t, 3> TTriangleIndices;

struct SMeshTriInfo : SMeshPointInfo {
    ~SMeshTriInfo() override { SMeshTriInfo::Release(); }

    void Release() override;
    // ClonePoint, then the triangle list becomes a copy of src's.
    virtual void CloneTri(const SBaseMeshInfo* src, int unique);

    // Written only when a 2D triangle set is built; the count everyone reads
    // is the size of m_Tris.
    uint32_t m_CountTri = 0;
    std::vector<TTriangleIndices> m_Tris;
};

} // namespace zelcore
