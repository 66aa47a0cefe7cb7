// The copy of a record's descriptive fields.
#include "Render/MeshManager/BaseMeshInfo.h"

namespace zelcore {

void SBaseMeshInfo::CopyInfo(const SBaseMeshInfo* src, int unique)
{
    // A copy onto itself must stop here, or it would lose its kind and count below.
    if (src == nullptr || src == this) return;
    m_FileName = src->m_FileName;
    m_NameMesh = src->m_NameMesh;
    m_NameModel = src->m_NameModel;
    m_NumberModel = src->m_NumberModel;
    m_Box = src->m_Box;
    m_Transform = src->m_Transform;
    m_Is2D = src->m_Is2D;
    m_ScreenWidth = src->m_ScreenWidth;
    m_ScreenHeight = src->m_ScreenHeight;
    m_ScaleX = src->m_ScaleX;
    m_ScaleY = src->m_ScaleY;
    m_Kind = unique != 0 ? MeshUnique : MeshCopy;
    // The count is not copied because it belongs to the handles on src, none of which refer to
    // this record.
    m_RefCount = 0;
}

} // namespace zelcore
