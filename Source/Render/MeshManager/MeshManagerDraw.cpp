// Drawing a mesh: for each sub-mesh its material (declaration, render
// setting, device material, textures), its vertex buffers on consecutive
// streams and its triangles; for an animated mesh, each bone group with its
// palette of bone matrices and the vertex-blend state. Every bind goes through the managers' caches,
// so a run of sub-meshes sharing a material sends it once.
#include "Render/MeshManager/MeshManager.h"

#include <cstring>

#include "Core/Report.h"
#include "Render/Material/MaterialBind.h"
#include "Render/MeshManager/AnimationMesh.h"
#include "Render/MeshManager/AnimationMeshInfo.h"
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

namespace {

// The device blends with at most four world matrices.
constexpr std::size_t kBlendMatrices = 4;

// The two types share a layout only: copied, never cast.
D3DMATRIX ToDevice(const zelmath::Mat4f& m)
{
    D3DMATRIX out;
    std::memcpy(&out, m.m, sizeof out);
    return out;
}

zelmath::Mat4f FromDevice(const D3DMATRIX& m)
{
    zelmath::Mat4f out;
    std::memcpy(out.m, &m, sizeof out.m);
    return out;
}

// The position of the last slot in use, 0 when none is.
std::size_t LastUsedSlot(const SBoneGroup& group)
{
    for (std::size_t slot = group.m_Bones.size(); slot > 0; --slot)
        if (group.SlotInUse(slot - 1)) return slot - 1;
    return 0;
}

} // namespace

bool CMeshManager::SendPalette(const SBoneGroup& group, const CAnimationMesh& mesh, const zelmath::Mat4f& world)
{
    const std::size_t last = LastUsedSlot(group);
    if (last >= kBlendMatrices) return false;
    const std::vector<SAnimationBone>& bones = mesh.GetBones();
    bool sent = false;
    for (std::size_t slot = 0; slot <= last; ++slot) {
        if (!group.SlotInUse(slot)) continue;
        const uint32_t bone = group.m_Bones[slot];
        // The palettes were checked against the record's bones; a handle's
        // pose is a copy of them, but the draw reads it, so it checks too.
        if (bone >= bones.size()) continue;
        const D3DMATRIX matrix = ToDevice(bones[bone].m_FinalMatrix * world);
        if (m_Services.m_Device->SetTransform(D3DTS_WORLDMATRIX(slot), &matrix) != D3D_OK)
            ZEL_ERROR("RenderAnimationMesh. SetTransform matrix %i Name : %s.", static_cast<int>(slot),
                      mesh.GetNameMesh());
        sent = true;
    }
    m_Services.m_Setings->SetRenderState(D3DRS_VERTEXBLEND, static_cast<DWORD>(last));
    return sent;
}

ZELRESULT CMeshManager::RenderAnimationMesh(const CAnimationMesh& mesh)
{
    SAnimationMeshInfo* record = GetAnimationMeshPoint(mesh.GetID());
    if (record == nullptr) return E_FAIL;
    if (m_Services.m_Device == nullptr || m_Services.m_VertexBuffers == nullptr || m_Services.m_Setings == nullptr) {
        ZEL_ERROR("RenderAnimationMesh. Null render system!!!");
        return E_FAIL;
    }
    // The world matrix the game placed the mesh with: the bones move the skin
    // in model space, the world matrix then takes it into the world.
    D3DMATRIX deviceWorld;
    m_Services.m_Device->GetTransform(D3DTS_WORLD, &deviceWorld);
    const zelmath::Mat4f world = FromDevice(deviceWorld);
    bool worldChanged = false;
    ZELRESULT result = 0;
    for (CSubMesh& subMesh : record->m_SubMeshes) {
        if (subMesh.m_VertexBuffers.empty()) continue;
        BindMaterial(subMesh, 1, 1, 1, 1);
        for (std::size_t stream = 0; stream < subMesh.m_VertexBuffers.size() && result == 0; ++stream) {
            if (m_Services.m_VertexBuffers->SetVertexBuffer(static_cast<unsigned int>(stream),
                                                            subMesh.m_VertexBuffers[stream], 0) != 0)
                result = E_FAIL;
        }
        for (std::size_t g = 0; g < subMesh.m_BoneGroups.size() && result == 0; ++g) {
            const SBoneGroup& group = subMesh.m_BoneGroups[g];
            worldChanged = SendPalette(group, mesh, world) || worldChanged;
            if (m_Services.m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, group.m_StartVertex, group.m_PrimitiveCount) !=
                D3D_OK) {
                ZEL_ERROR("RenderAnimationMesh. DrawPrimitive");
                result = E_FAIL;
            }
        }
        if (result != 0) break;
    }
    // What comes next (a static mesh under the same world matrix) must not be
    // drawn with a bone's matrix or blended with matrices left from here.
    m_Services.m_Setings->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    if (worldChanged) m_Services.m_Device->SetTransform(D3DTS_WORLD, &deviceWorld);
    return result;
}

} // namespace zelcore
