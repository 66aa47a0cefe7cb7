// The point record's release and clone.
#include "Render/MeshManager/MeshPointInfo.h"

namespace zelcore {

// A clone takes the base part first and empties the old points before it looks at the source's
// type, so a source of another type leaves an empty set.
void SMeshPointInfo::Release()
{
    m_Points.clear();
    m_Points.shrink_to_fit();
    m_CountPoint = 0;
}

void SMeshPointInfo::ClonePoint(const SBaseMeshInfo* src, int unique)
{
    if (src == this) return;
    CopyInfo(src, unique);
    // Qualified so that a derived record's override does not run from here.
    SMeshPointInfo::Release();
    const auto* points = dynamic_cast<const SMeshPointInfo*>(src);
    if (points == nullptr) return;
    m_Points = points->m_Points;
    m_CountPoint = static_cast<uint32_t>(m_Points.size());
}

} // namespace zelcore
