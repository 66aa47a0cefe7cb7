// The record of a point set: points read back by the game, as stored or moved
// by the record's transform.
#pragma once

#include <cstdint>
#include <vector>

#include "Core/Math/Vec3.h"
#include "Render/MeshManager/BaseMeshInfo.h"

namespace zelcore {

struct SMeshPointInfo : SBaseMeshInfo {
    ~SMeshPointInfo() override { SMeshPointInfo::Release(); }

    void Release() override;
    // CopyInfo, then this record's points become a copy of src's (none when
    // src is no point record).
    virtual void ClonePoint(const SBaseMeshInfo* src, int unique);

    // Always the size of m_Points.
    uint32_t m_CountPoint = 0;
    std::vector<zelmath::Vec3<float>> m_Points;
};

} // namespace zelcore
