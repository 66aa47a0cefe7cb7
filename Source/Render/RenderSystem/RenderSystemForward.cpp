// The members that only pass a game's call on to the adapter table or to the
// manager that owns the resource. A missing manager is reported and answered
// with the manager's own failure value.
#include "Render/RenderSystem/RenderSystem.h"

#include "Render/LightManager/LightManager.h"
#include "Render/RenderSetingsManager/RenderSetingsManager.h"
#include "Render/RenderSystem/AddapterInfo.h"
#include "Render/TextureManager/TextureManager.h"
#include "Render/VertexBufferManager/VertexBufferManager.h"

namespace zelcore {

// Without an adapter table the answer is E_FAIL and out is left as the caller had it, so the
// status must be tested before out is read. Nothing is reported here.
HRESULT CRenderSystem::FindMode(const SFindModeParams& params, SDisplayModeI& out) const
{
    return m_AddapterInfo ? m_AddapterInfo->FindMode(params, out) : E_FAIL;
}

// The wanted mode travels by value, so the caller learns only the status; the overload above is
// the one that hands a mode back through out.
HRESULT CRenderSystem::FindMode(D3DDEVTYPE type, int fullScreen, D3DDISPLAYMODE mode) const
{
    return m_AddapterInfo ? m_AddapterInfo->FindMode(type, fullScreen, mode) : E_FAIL;
}

// D3DFMT_UNKNOWN is the answer when there is no adapter table, so a caller must rule it out before
// creating a depth surface with the result.
D3DFORMAT CRenderSystem::GetDepthFormat(D3DDEVTYPE type, D3DFORMAT adapterFormat) const
{
    return m_AddapterInfo ? m_AddapterInfo->GetDepthFormat(type, adapterFormat) : D3DFMT_UNKNOWN;
}

// The manager's last argument is fixed at 1 here and callers cannot choose it. When the manager is
// missing, buffer is not touched.
ZELRESULT CRenderSystem::CreateVertexBuffer(UINT length, UINT sizeElement, DWORD usage, DWORD fvf, D3DPOOL pool,
                                            CVertexBuffer& buffer)
{
    if (Missing(m_VertexBufferManager)) return ZEL_FAIL;
    return m_VertexBufferManager->CreateVertexBuffer(length, sizeElement, usage, fvf, pool, buffer, 1);
}

// With no return value and no report, a call made before the manager exists is dropped without a
// trace; set up the managers first.
void CRenderSystem::AddInfoBuffer(DWORD usage, DWORD fvf, D3DPOOL pool, int heapSize)
{
    if (m_VertexBufferManager) m_VertexBufferManager->AddInfoBuffer(usage, fvf, pool, heapSize);
}

void CRenderSystem::AddLogInfoForBuffers()
{
    if (m_VertexBufferManager) m_VertexBufferManager->AddLogInfoForBuffers();
}

// Both steps work on the same manager, so one early return guards them. FreeNullMemory runs before
// DeleteNullPoint, and that order should be kept.
void CRenderSystem::FreeNullBuffer()
{
    if (!m_VertexBufferManager) return;
    m_VertexBufferManager->FreeNullMemory();
    m_VertexBufferManager->DeleteNullPoint();
}

ZELRESULT CRenderSystem::LoadTexture(const unsigned short* file, CTexture& texture, bool load, bool unique)
{
    if (Missing(m_TextureManager)) return ZEL_FAIL;
    return m_TextureManager->CreateTextureFromFile(file, texture, load, unique);
}

// The directory and the file name go to the manager as two separate strings; nothing is joined or
// checked here.
ZELRESULT CRenderSystem::LoadTexture(const unsigned short* dir, const unsigned short* file, CTexture& texture,
                                     bool load, bool unique)
{
    if (Missing(m_TextureManager)) return ZEL_FAIL;
    return m_TextureManager->CreateTextureFromFile(dir, file, texture, load, unique);
}

// The closing true is fixed for every texture made through this call. All the other arguments keep
// their order.
ZELRESULT CRenderSystem::CreateTexture(CTexture& texture, UINT width, UINT height, UINT levels, DWORD usage,
                                       D3DFORMAT format, D3DPOOL pool)
{
    if (Missing(m_TextureManager)) return ZEL_FAIL;
    return m_TextureManager->CreateTexture(texture, width, height, levels, usage, format, pool, true);
}

void CRenderSystem::AddTexturePath(const unsigned short* path)
{
    if (m_TextureManager) m_TextureManager->AddPath(path);
}

void CRenderSystem::FreeNullTexture()
{
    if (m_TextureManager) m_TextureManager->FreeNullMemory();
}

// A missing manager gives -1, not 0, so test for a negative id. The light setters further down
// answer 0 in the same situation.
int CRenderSystem::CreateRenderSeting(const CRenderSeting& seting)
{
    return Missing(m_RenderSetingsManager) ? -1 : m_RenderSetingsManager->CreateRenderSeting(seting);
}

int CRenderSystem::GetRenderSetingID(const unsigned short* name) const
{
    return Missing(m_RenderSetingsManager) ? -1 : m_RenderSetingsManager->GetRenderSetingID(name);
}

// The name is written through a bare pointer and no length goes with it, so the caller must
// provide enough room. Without a manager the buffer is left unwritten.
ZELRESULT CRenderSystem::GetNameRenderSeting(int id, unsigned short* name) const
{
    return Missing(m_RenderSetingsManager) ? ZEL_FAIL : m_RenderSetingsManager->GetNameRenderSeting(id, name);
}

ZELRESULT CRenderSystem::BindRenderSeting(int id, int smooth)
{
    return Missing(m_RenderSetingsManager) ? ZEL_FAIL : m_RenderSetingsManager->BindRenderSeting(id, smooth);
}

// States go through the manager and not straight to the device because the manager's recorded
// states are what is sent again after a device reset. A state set directly on the device would be
// missing from that record.
ZELRESULT CRenderSystem::SetRenderState(DWORD state, DWORD value)
{
    return Missing(m_RenderSetingsManager) ? ZEL_FAIL : m_RenderSetingsManager->SetRenderState(state, value);
}

ZELRESULT CRenderSystem::SetTextureStageState(DWORD stage, DWORD state, DWORD value)
{
    return Missing(m_RenderSetingsManager) ? ZEL_FAIL
                                           : m_RenderSetingsManager->SetTextureStageState(stage, state, value);
}

ZELRESULT CRenderSystem::SetSamplerState(DWORD sampler, DWORD state, DWORD value)
{
    return Missing(m_RenderSetingsManager) ? ZEL_FAIL : m_RenderSetingsManager->SetSamplerState(sampler, state, value);
}

int CRenderSystem::GetDeclarationID(const unsigned short* name) const
{
    return Missing(m_RenderSetingsManager) ? -1 : m_RenderSetingsManager->GetDeclarationID(name);
}

ZELRESULT CRenderSystem::GetNameDeclaration(int id, unsigned short* name) const
{
    return Missing(m_RenderSetingsManager) ? ZEL_FAIL : m_RenderSetingsManager->GetNameDeclaration(id, name);
}

// Text drawing calls the manager's BindDeclaration itself, so the declaration bound here does not
// survive a drawn text.
ZELRESULT CRenderSystem::BindDeclaration(int id)
{
    return Missing(m_RenderSetingsManager) ? ZEL_FAIL : m_RenderSetingsManager->BindDeclaration(id);
}

int CRenderSystem::CreateLight()
{
    return Missing(m_LightManager) ? -1 : m_LightManager->CreateLight();
}

int CRenderSystem::EnableLight(int id, bool enable)
{
    return Missing(m_LightManager) ? 0 : m_LightManager->EnableLight(id, enable);
}

// Missing is negated here, so an absent manager is still reported, unlike the silent void calls
// for buffers and textures above.
void CRenderSystem::DisableAllLights()
{
    if (!Missing(m_LightManager)) m_LightManager->DisableAllLights();
}

// The id is passed by reference, so the manager may change the caller's variable. Without a
// manager the id keeps its value and the answer is 0.
int CRenderSystem::DeleteLight(int& id)
{
    return Missing(m_LightManager) ? 0 : m_LightManager->DeleteLight(id);
}

int CRenderSystem::UpdateLight(int id)
{
    return Missing(m_LightManager) ? 0 : m_LightManager->UpdateLight(id);
}

// This and the setters below hand over one property of the light with the given id. 0 is the
// answer when the manager is missing; any other value comes from the manager.
int CRenderSystem::SetTypeLight(int id, D3DLIGHTTYPE type)
{
    return Missing(m_LightManager) ? 0 : m_LightManager->SetType(id, type);
}

int CRenderSystem::SetDiffuseLight(int id, const zelmath::Vec4f& colour)
{
    return Missing(m_LightManager) ? 0 : m_LightManager->SetDiffuse(id, colour);
}

int CRenderSystem::SetSpecularLight(int id, const zelmath::Vec4f& colour)
{
    return Missing(m_LightManager) ? 0 : m_LightManager->SetSpecular(id, colour);
}

int CRenderSystem::SetAmbientLight(int id, const zelmath::Vec4f& colour)
{
    return Missing(m_LightManager) ? 0 : m_LightManager->SetAmbient(id, colour);
}

int CRenderSystem::SetPositionLight(int id, const zelmath::Vec3f& position)
{
    return Missing(m_LightManager) ? 0 : m_LightManager->SetPosition(id, position);
}

int CRenderSystem::SetDirectionLight(int id, const zelmath::Vec3f& direction)
{
    return Missing(m_LightManager) ? 0 : m_LightManager->SetDirection(id, direction);
}

int CRenderSystem::SetRangeLight(int id, float value)
{
    return Missing(m_LightManager) ? 0 : m_LightManager->SetRange(id, value);
}

// In Direct3D, falloff, theta and phi matter only to spot lights; point and directional lights
// ignore them.
int CRenderSystem::SetFalloffLight(int id, float value)
{
    return Missing(m_LightManager) ? 0 : m_LightManager->SetFalloff(id, value);
}

// Theta is the angle of the bright inner cone, in radians. Direct3D expects it to lie between 0
// and phi, so the two should be changed with each other in mind.
int CRenderSystem::SetThetaLight(int id, float value)
{
    return Missing(m_LightManager) ? 0 : m_LightManager->SetTheta(id, value);
}

int CRenderSystem::SetPhiLight(int id, float value)
{
    return Missing(m_LightManager) ? 0 : m_LightManager->SetPhi(id, value);
}

// Direct3D divides a point or spot light's strength by a0 + a1 * d + a2 * d * d, where d is the
// distance. With 1, 0 and 0.01 a surface 10 units away gets 1 / (1 + 0 + 1), half the light. The
// three terms are set one by one, so set all of them when changing the curve.
int CRenderSystem::SetAttenuation0Light(int id, float value)
{
    return Missing(m_LightManager) ? 0 : m_LightManager->SetAttenuation0(id, value);
}

int CRenderSystem::SetAttenuation1Light(int id, float value)
{
    return Missing(m_LightManager) ? 0 : m_LightManager->SetAttenuation1(id, value);
}

int CRenderSystem::SetAttenuation2Light(int id, float value)
{
    return Missing(m_LightManager) ? 0 : m_LightManager->SetAttenuation2(id, value);
}

} // namespace zelcore
