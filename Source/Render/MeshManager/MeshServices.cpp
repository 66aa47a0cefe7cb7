// The render system's calls of the mesh side, made straight on its managers.
#include "Render/MeshManager/MeshServices.h"

#include "Render/RenderSetingsManager/RenderSetingsManager.h"
#include "Render/TextureManager/TextureManager.h"
#include "Render/VertexBufferManager/VertexBufferManager.h"

namespace zelcore {

// Each call tests for the one manager it needs and forwards to it, so code that loads meshes can
// run with only some of the managers and sees a missing one as an ordinary failed call. The device
// pointer and the back-buffer size are not used here.
int SMeshServices::GetRenderSetingID(const unsigned short* name) const
{
    return m_Setings != nullptr ? m_Setings->GetRenderSetingID(name) : -1;
}

int SMeshServices::CreateRenderSeting(const CRenderSeting& seting) const
{
    return m_Setings != nullptr ? m_Setings->CreateRenderSeting(seting) : -1;
}

int SMeshServices::GetDeclarationID(const unsigned short* name) const
{
    return m_Setings != nullptr ? m_Setings->GetDeclarationID(name) : -1;
}

ZELRESULT SMeshServices::LoadTexture(const unsigned short* file, CTexture& texture, bool load, bool unique) const
{
    return m_Textures != nullptr ? m_Textures->CreateTextureFromFile(file, texture, load, unique) : ZEL_FAIL;
}

// Directory and name are handed on as two strings; nothing is joined here.
ZELRESULT SMeshServices::LoadTexture(const unsigned short* dir, const unsigned short* name, CTexture& texture,
                                     bool load, bool unique) const
{
    return m_Textures != nullptr ? m_Textures->CreateTextureFromFile(dir, name, texture, load, unique) : ZEL_FAIL;
}

ZELRESULT SMeshServices::CreateVertexBuffer(UINT length, UINT stride, DWORD usage, DWORD fvf, D3DPOOL pool,
                                            CVertexBuffer& buffer) const
{
    // On this path buffer stays as the caller passed it.
    if (m_VertexBuffers == nullptr) return ZEL_FAIL;
    // The last argument is fixed at 1, which gives the kind of block the header promises, one that
    // may share a device buffer; callers cannot choose otherwise.
    return m_VertexBuffers->CreateVertexBuffer(length, stride, usage, fvf, pool, buffer, 1);
}

} // namespace zelcore
