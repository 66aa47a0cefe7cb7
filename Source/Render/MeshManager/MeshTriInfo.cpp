// The triangle record's release and clone.
#include "Render/MeshManager/MeshTriInfo.h"

namespace zelcore {

// Release and clone both build on the point record's versions, adding only the index triples.
void SMeshTriInfo::Release()
{
    m_Tris.clear();
    m_Tris.shrink_to_fit();
    SMeshPointInfo::Release();
}

void SMeshTriInfo::CloneTri(const SBaseMeshInfo* src, int unique)
{
    if (src == this) return;
    ClonePoint(src, unique);
    // Emptied before the cast, so a source without triangles leaves none of the old ones behind.
    m_Tris.clear();
    if (const auto* tris = dynamic_cast<const SMeshTriInfo*>(src)) m_Tris = tris->m_Tris;
}

} // namespace zelcore
