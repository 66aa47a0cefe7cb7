// The handle of a static mesh: sub-meshes with materials, textures, render
// settings and vertex buffers, all reached through the mesh manager.
#pragma once

#include "Platform/Device/D3D9Types.h"
#include "Render/MeshManager/BaseMesh.h"
#include "Render/MeshManager/SubMesh.h"
#include "Render/TextureManager/Texture.h"

namespace zelcore {

// Without a manager: counts 0, GetSubMesh/SetSubMesh/AddSubMesh 0x80004005,
// GetRenderSeting -1, GetD3DMaterial all zero, other ints 0.
class CMesh : public CBaseMesh {
  public:
    CMesh() = default;
    CMesh(const CMesh& source);
    CMesh& operator=(const CMesh& source);

    ZELRESULT ReInit() override;

    virtual DWORD GetVertexCount() const { return m_VertexCount; }
    virtual DWORD GetFacesCount() const { return m_FacesCount; }
    virtual int GetSubMeshCount() const;
    virtual ZELRESULT GetSubMesh(int n, CSubMesh& out) const;
    virtual ZELRESULT SetSubMesh(int n, const CSubMesh& in);
    virtual ZELRESULT AddSubMesh(const CSubMesh& in);
    virtual int GetRenderSeting(int n) const;
    virtual int SetRenderSeting(int n, int seting);
    virtual int GetTexture(int n, int stage, CTexture& out) const;
    virtual int SetTexture(int n, int stage, const CTexture& texture);
    virtual int PushTexture(int n, const CTexture& texture);
    virtual int PopTexture(int n);
    virtual D3DMATERIAL9 GetD3DMaterial(int n) const;
    virtual int SetD3DMaterial(int n, const D3DMATERIAL9& material);
    virtual int SetAlphaMaterial(int n, float alpha);
    virtual int SetAlphaAll(float alpha);
    virtual int LoadTexture();
    virtual int UnLoadTexture();
    virtual int SetSmooth(int n, int smooth);
    virtual int SetAllSmooth(int smooth);
    virtual int GetSmooth(int n) const;
    // This handle drops its record and refers to a new copy of src's: vertex
    // buffers cloned when unique is non-zero (else shared), textures cloned
    // when cloneTextures is non-zero.
    virtual ZELRESULT Clone(const CMesh& src, int unique, int cloneTextures);

  protected:
    friend class CMeshManager;
    uint32_t m_VertexCount = 0;
    uint32_t m_FacesCount = 0;
};

} // namespace zelcore
