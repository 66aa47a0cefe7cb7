// The frame and the device's loss: begin, clear, end with the end-of-frame
// marker, and the reset road that keeps every resource and lets the managers
// send their state to the reset device again.
#include "Render/RenderSystem/RenderSystem.h"

#include "Core/Report.h"
#include "Render/LightManager/LightManager.h"
#include "Render/RenderSetingsManager/RenderSetingsManager.h"
#include "Render/TextureManager/TextureManager.h"
#include "Render/VertexBufferManager/VertexBufferManager.h"

namespace zelcore {

namespace {

// Each reset is numbered in the log, across every render system of the process.
int g_ResetCount = 0;

// The message of a reset failure worth reporting; null for the others.
const unsigned short* ResetFailureMessage(HRESULT result)
{
    switch (result) {
    case D3DERR_INVALIDCALL:
        return ZW("Reset: D3DERR_INVALIDCALL");
    case D3DERR_DEVICELOST:
        return ZW("Reset: D3DERR_DEVICELOST");
    case E_OUTOFMEMORY:
        return ZW("Reset: E_OUTOFMEMORY");
    case D3DERR_OUTOFVIDEOMEMORY:
        return ZW("Reset: D3DERR_OUTOFVIDEOMEMORY");
    case D3DERR_DRIVERINTERNALERROR:
        return ZW("Reset: D3DERR_DRIVERINTERNALERROR");
    default:
        return nullptr;
    }
}

} // namespace

ZELRESULT CRenderSystem::Begin()
{
    if (!m_Device || FAILED(m_Device->BeginScene())) {
        ZEL_ERROR("Begin. BeginScene.");
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

ZELRESULT CRenderSystem::Clear()
{
    return Clear(0, nullptr, m_ClearFlags, m_ColorClear, 1.0f, 0);
}

ZELRESULT CRenderSystem::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    if (!m_Device) {
        ZEL_ERROR("Clear. Null device!!!");
        return ZEL_FAIL;
    }
    if (FAILED(m_Device->Clear(count, rects, flags, color, z, stencil))) {
        ZEL_ERROR("Clear. Clear back buffer.");
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

ZELRESULT CRenderSystem::End()
{
    return End(nullptr, nullptr, nullptr, nullptr);
}

ZELRESULT CRenderSystem::End(const RECT* source, const RECT* dest, HWND window, const void* dirtyRegion)
{
    if (m_DeviceLost) return ZEL_OK;
    if (!m_Device || FAILED(m_Device->EndScene())) {
        ZEL_ERROR("End. EndScene.");
        return ZEL_FAIL;
    }
    const HRESULT presented = m_Device->Present(source, dest, window, dirtyRegion);
    if (presented == D3DERR_DEVICELOST) {
        m_DeviceLost = 1;
        ZEL_INFO("End. Device lost.");
        return ZEL_OK;
    }
    if (FAILED(presented)) {
        ZEL_ERROR("End. Present.");
        return ZEL_FAIL;
    }
    // Waiting for the marker of the frame before this one, not this one's,
    // lets the card work on this frame while the next one is prepared.
    if (m_FrameQuery) {
        while (m_FrameQuery->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE) {
        }
        m_FrameQuery->Issue(D3DISSUE_END);
    }
    return ZEL_OK;
}

ZELRESULT CRenderSystem::TestCooperativeLevel()
{
    if (!m_DeviceLost) return ZEL_OK;
    if (!m_Device) return ZEL_FAIL;
    const HRESULT level = m_Device->TestCooperativeLevel();
    if (SUCCEEDED(level)) {
        // The device was made usable by someone else's reset: frames may be
        // presented again, which the flag left set would forbid for ever.
        m_DeviceLost = 0;
        return ZEL_OK;
    }
    if (level == D3DERR_DEVICELOST) {
        ZEL_INFO("Begin: D3DERR_DEVICELOST");
        return ZEL_FAIL;
    }
    if (level == D3DERR_DEVICENOTRESET) {
        ZEL_INFO("Begin: D3DERR_DEVICENOTRESET");
        Reset();
    }
    m_DeviceLost = 0;
    return ZEL_FAIL;
}

ZELRESULT CRenderSystem::Reset()
{
    ReportInfo(ZW("RenderSystem Reset n = %i."), g_ResetCount++);
    ReleaseFrameQuery();
    if (!m_Device) return ZEL_OK;
    const HRESULT result = m_Device->Reset(&m_PresentParams);
    CreateFrameQuery(ZW("Reset. Create query."));
    if (result == D3D_OK) {
        ResetManagers();
        ZEL_INFO("RenderSystem Reset: D3D_OK");
    } else if (const unsigned short* message = ResetFailureMessage(result)) {
        ReportError(message);
    }
    return ZEL_OK;
}

// The reset device holds default states, no lights and identity transforms:
// lights and recorded states go to it again, cached bindings are forgotten,
// and a 2D block left on it is closed so that the next one sets its matrices.
void CRenderSystem::ResetManagers()
{
    if (m_LightManager && m_LightManager->Reset() < 0) ZEL_ERROR("Reset Light Manager.");
    if (m_VertexBufferManager && m_VertexBufferManager->Reset() < 0) ZEL_ERROR("Reset Vertex Buffer Manager.");
    if (m_TextureManager && m_TextureManager->Reset() < 0) ZEL_ERROR("Reset Texture Manager.");
    if (m_RenderSetingsManager && m_RenderSetingsManager->Reset() < 0) ZEL_ERROR("Reset Render Setings Manager.");
    // Meshes and fonts keep no device state of their own: nothing of theirs is reset.
    if (m_2DState != 0) End2DDraw(true);
}

HRESULT CRenderSystem::GetDeviceCaps(D3DCAPS9* caps)
{
    return m_Device ? m_Device->GetDeviceCaps(caps) : D3DERR_INVALIDCALL;
}

HRESULT CRenderSystem::GetDepthStencilSurface(IDirect3DSurface9** surface)
{
    return m_Device ? m_Device->GetDepthStencilSurface(surface) : D3DERR_INVALIDCALL;
}

HRESULT CRenderSystem::CheckDeviceFormat(D3DRESOURCETYPE type, DWORD usage, D3DFORMAT format)
{
    if (!m_D3D) return D3DERR_INVALIDCALL;
    return m_D3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, m_DevParams.m_DevType, m_DevParams.m_Format, usage, type,
                                    format);
}

} // namespace zelcore
