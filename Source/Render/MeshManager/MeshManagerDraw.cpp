// Drawing a mesh: for each sub-mesh its material (declaration, render
// setting, device material, textures), its vertex buffers on consecutive
// streams and its triangles. Every bind goes through the managers' caches,
// so a run of sub-meshes sharing a material sends it once.
#include "Render/MeshManager/MeshManager.h"

#include "Core/Report.h"
#include "Render/Material/MaterialBind.h"
#include "Render/MeshManager/MeshInfo.h"
#include "Render/RenderSetingsManager/RenderSetingsManager.h"
#include "Render/VertexBufferManager/VertexBufferManager.h"

namespace zelcore {

ZELRESULT CMeshManager::BindMaterial(CMaterial& material, int bindSeting, int bindTextures, int setMaterial,
                                     int useSmooth)
{
    return BindMaterialOn(m_Services.m_Device, m_Services.m_Setings, m_Services.m_Textures, material, bindSeting,
                          bindTextures, setMaterial, useSmooth);
}

ZELRESULT CMeshManager::DrawSubMeshes(const CMesh& mesh, int bindSeting, int bindTextures, int setMaterial,
                                      int useSmooth, bool geometryOnly, int keepAlphaBlend)
{
    SBaseMeshInfo* record = GetMeshPoint(mesh.m_ID);
    if (record == nullptr) return E_FAIL;
    auto* info = dynamic_cast<SMeshInfo*>(record);
    if (info == nullptr) {
        ZEL_ERROR("RenderMesh. No mesh data. ID = %i", mesh.m_ID);
        return E_FAIL;
    }
    if (m_Services.m_Device == nullptr || m_Services.m_VertexBuffers == nullptr) {
        ZEL_ERROR("RenderMesh. Null render system!!!");
        return E_FAIL;
    }
    for (CSubMesh& subMesh : info->m_SubMeshes) {
        // Nothing to draw: an empty material, or a 2D mesh whose buffer could
        // not be made.
        if (subMesh.m_FacesCount <= 0 || subMesh.m_VertexBuffers.empty()) continue;
        if (!geometryOnly) {
            BindMaterial(subMesh, bindSeting, bindTextures, setMaterial, useSmooth);
            if (keepAlphaBlend == 0 && m_Services.m_Setings != nullptr)
                m_Services.m_Setings->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        }
        for (std::size_t stream = 0; stream < subMesh.m_VertexBuffers.size(); ++stream) {
            if (m_Services.m_VertexBuffers->SetVertexBuffer(static_cast<unsigned int>(stream),
                                                            subMesh.m_VertexBuffers[stream], 0) != 0)
                return E_FAIL;
        }
        if (m_Services.m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(subMesh.m_FacesCount)) !=
            D3D_OK) {
            ZEL_ERROR("RenderMesh. DrawPrimitive");
            return E_FAIL;
        }
    }
    return 0;
}

ZELRESULT CMeshManager::RenderMesh(const CMesh& mesh, int geometryOnly, int keepAlphaBlend)
{
    return DrawSubMeshes(mesh, 1, 1, 1, 1, geometryOnly != 0, keepAlphaBlend);
}

ZELRESULT CMeshManager::RenderMeshEx(const CMesh& mesh, int bindSeting, int bindTextures, int setMaterial,
                                     int useSmooth)
{
    // Blending is the setting's business here: the extended form keeps it.
    return DrawSubMeshes(mesh, bindSeting, bindTextures, setMaterial, useSmooth, false, 1);
}

} // namespace zelcore
