// Drawing through the render system: primitives from bound streams and from
// memory, stream, texture and material binds. Draws close a lazily ended 2D
// block first, so a 3D draw never sees the 2D matrices.
#include "Render/RenderSystem/RenderSystem.h"

#include "Core/Report.h"
#include "Render/Material/Material.h"
#include "Render/Material/MaterialBind.h"
#include "Render/RenderSetingsManager/RenderSetingsManager.h"
#include "Render/TextureManager/TextureManager.h"
#include "Render/VertexBufferManager/VertexBufferManager.h"

namespace zelcore {

HRESULT CRenderSystem::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count)
{
    if (Missing(m_Device)) return D3DERR_INVALIDCALL;
    if (m_2DState == -1) End2DDraw(true);
    const HRESULT result = m_Device->DrawPrimitive(type, startVertex, count);
    if (FAILED(result))
        ZEL_ERROR("DrawPrimitive. StartVertex = %i CountFaces = %i", static_cast<int>(startVertex),
                  static_cast<int>(count));
    return result;
}

HRESULT CRenderSystem::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride)
{
    if (Missing(m_Device)) return D3DERR_INVALIDCALL;
    if (m_2DState == -1) End2DDraw(true);
    m_StreamCacheDirty = 1;
    const HRESULT result = m_Device->DrawPrimitiveUP(type, count, data, stride);
    if (FAILED(result)) ZEL_ERROR("DrawPrimitiveUp.");
    return result;
}

// A draw from memory takes stream 0 away from the buffer the vertex buffer
// manager believes bound there.
void CRenderSystem::ClearStreamCacheIfDirty()
{
    if (!m_StreamCacheDirty) return;
    m_VertexBufferManager->Clear();
    m_StreamCacheDirty = 0;
}

ZELRESULT CRenderSystem::SetVertexBuffer(UINT stream, const CVertexBuffer& buffer, UINT offset)
{
    if (Missing(m_VertexBufferManager)) return ZEL_FAIL;
    ClearStreamCacheIfDirty();
    return m_VertexBufferManager->SetVertexBuffer(stream, buffer, offset);
}

HRESULT CRenderSystem::SetFVF(DWORD fvf)
{
    if (Missing(m_RenderSetingsManager)) return D3DERR_INVALIDCALL;
    return m_RenderSetingsManager->BindFVF(fvf);
}

HRESULT CRenderSystem::SetMaterial(const D3DMATERIAL9* material)
{
    if (Missing(m_Device)) return D3DERR_INVALIDCALL;
    const HRESULT result = m_Device->SetMaterial(material);
    if (FAILED(result)) ZEL_ERROR("SetMaterial");
    return result;
}

ZELRESULT CRenderSystem::BindTexture(DWORD stage, CTexture& texture)
{
    if (Missing(m_TextureManager)) return ZEL_FAIL;
    return m_TextureManager->BindTexture(stage, texture);
}

ZELRESULT CRenderSystem::BindMaterial(CMaterial& material, int bindSeting, int bindTextures, int setMaterial,
                                      int useSmooth)
{
    if (Missing(m_RenderSetingsManager) || Missing(m_TextureManager) || Missing(m_Device)) return ZEL_OK;
    return BindMaterialOn(m_Device, m_RenderSetingsManager, m_TextureManager, material, bindSeting, bindTextures,
                          setMaterial, useSmooth);
}

} // namespace zelcore
