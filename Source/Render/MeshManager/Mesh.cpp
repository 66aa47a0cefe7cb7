// The static mesh handle: forwards to the mesh manager.
#include "Render/MeshManager/Mesh.h"

#include "Render/MeshManager/MeshManager.h"

namespace zelcore {

// The base is built empty because its copy constructor is deleted; CopyHandle then shares the
// source's record.
CMesh::CMesh(const CMesh& source) : CBaseMesh()
{
    CopyHandle(source, *this);
}

CMesh& CMesh::operator=(const CMesh& source)
{
    return AssignHandle(source, *this);
}

ZELRESULT CMesh::ReInit()
{
    return ReInitHandle(*this);
}

int CMesh::GetSubMeshCount() const
{
    // The handle keeps no sub-mesh data, so the manager looks the record up by ID on each call.
    return m_Manager != nullptr ? m_Manager->GetSubMeshCount(m_ID) : 0;
}

ZELRESULT CMesh::GetSubMesh(int n, CSubMesh& out) const
{
    return m_Manager != nullptr ? m_Manager->GetSubMesh(m_ID, n, out) : ZEL_FAIL;
}

ZELRESULT CMesh::SetSubMesh(int n, const CSubMesh& in)
{
    // The change goes to the record, so the other handles sharing it see it too.
    return m_Manager != nullptr ? m_Manager->SetSubMesh(m_ID, n, in) : ZEL_FAIL;
}

ZELRESULT CMesh::AddSubMesh(const CSubMesh& in)
{
    return m_Manager != nullptr ? m_Manager->AddSubMesh(m_ID, in) : ZEL_FAIL;
}

int CMesh::GetRenderSeting(int n) const
{
    // Without a manager this gives -1, unlike the setter below, which gives 0.
    return m_Manager != nullptr ? m_Manager->GetRenderSeting(m_ID, n) : -1;
}

int CMesh::SetRenderSeting(int n, int seting)
{
    return m_Manager != nullptr ? m_Manager->SetRenderSeting(m_ID, n, seting) : 0;
}

int CMesh::GetTexture(int n, int stage, CTexture& out) const
{
    return m_Manager != nullptr ? m_Manager->GetTexture(m_ID, n, stage, out) : 0;
}

int CMesh::SetTexture(int n, int stage, const CTexture& texture)
{
    return m_Manager != nullptr ? m_Manager->SetTexture(m_ID, n, stage, texture) : 0;
}

int CMesh::PushTexture(int n, const CTexture& texture)
{
    return m_Manager != nullptr ? m_Manager->PushTexture(m_ID, n, texture) : 0;
}

int CMesh::PopTexture(int n)
{
    return m_Manager != nullptr ? m_Manager->PopTexture(m_ID, n) : 0;
}

D3DMATERIAL9 CMesh::GetD3DMaterial(int n) const
{
    // Without a manager every field of the material is zero, its alpha values included.
    return m_Manager != nullptr ? m_Manager->GetD3DMaterial(m_ID, n) : D3DMATERIAL9{};
}

int CMesh::SetD3DMaterial(int n, const D3DMATERIAL9& material)
{
    return m_Manager != nullptr ? m_Manager->SetD3DMaterial(m_ID, n, material) : 0;
}

int CMesh::SetAlphaMaterial(int n, float alpha)
{
    return m_Manager != nullptr ? m_Manager->SetAlphaMaterial(m_ID, n, alpha) : 0;
}

int CMesh::SetAlphaAll(float alpha)
{
    // Like the other setters, this acts on the shared record and not on this handle alone.
    return m_Manager != nullptr ? m_Manager->SetAlphaAll(m_ID, alpha) : 0;
}

int CMesh::LoadTexture()
{
    return m_Manager != nullptr ? m_Manager->LoadTextureMesh(m_ID) : 0;
}

int CMesh::UnLoadTexture()
{
    return m_Manager != nullptr ? m_Manager->UnLoadTextureMesh(m_ID) : 0;
}

int CMesh::SetSmooth(int n, int smooth)
{
    return m_Manager != nullptr ? m_Manager->SetSmooth(m_ID, n, smooth) : 0;
}

int CMesh::SetAllSmooth(int smooth)
{
    return m_Manager != nullptr ? m_Manager->SetAllSmooth(m_ID, smooth) : 0;
}

int CMesh::GetSmooth(int n) const
{
    return m_Manager != nullptr ? m_Manager->GetSmooth(m_ID, n) : 0;
}

ZELRESULT CMesh::Clone(const CMesh& src, int unique, int cloneTextures)
{
    // This must come before Drop, which would give back the very record to be cloned.
    if (&src == this) return 0;
    // The old record is released before the new one is taken. If src shares it, the reference src
    // holds remains.
    Drop();
    // A source without a manager also returns 0, with this handle already dropped, so 0 alone does
    // not prove that a record was cloned.
    return src.m_Manager != nullptr ? src.m_Manager->CloneMesh(src, *this, unique, cloneTextures) : 0;
}

} // namespace zelcore
