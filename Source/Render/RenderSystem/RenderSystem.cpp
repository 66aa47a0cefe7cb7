// The render system's life: the Direct3D object and the adapter table, device
// creation, the managers in the order each needs the ones before it, the full
// release and the release that keeps what rebuilds the device's objects.
#include "Render/RenderSystem/RenderSystem.h"

#include <new>

#include "Core/DataFile.h"
#include "Core/Report.h"
#include "Render/LightManager/LightManager.h"
#include "Render/RenderSetingsManager/RenderSetingsManager.h"
#include "Render/MeshManager/MeshManager.h"
#include "Render/RenderSystem/AddapterInfo.h"
#include "Render/TextureManager/TextureManager.h"
#include "Render/VertexBufferManager/VertexBufferManager.h"

namespace zelcore {

namespace {

// Creates the manager when it does not exist yet; false, after reporting
// message, when it cannot be.
template <class Manager, class Owner> bool Ensure(Manager*& manager, Owner* owner, SReportFormat message)
{
    if (manager) return true;
    manager = new (std::nothrow) Manager(owner);
    if (manager) return true;
    ReportError(message);
    return false;
}

// ReInit of a manager on the new device; false after reporting failure.
template <class Manager> bool Rebuild(Manager* manager, IDirect3DDevice9* device, SReportFormat failure)
{
    if (manager->ReInit(device) >= 0) return true;
    ReportError(failure);
    return false;
}

template <class Manager> void Destroy(Manager*& manager)
{
    delete manager;
    manager = nullptr;
}

} // namespace

CRenderSystem::CRenderSystem(CCore* core) : m_Core(core)
{
    m_D3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!m_D3D) ZEL_ERROR("RenderSystem. Init directX9.0c!!!");
    m_AddapterInfo = new (std::nothrow) CAddapterInfo(m_D3D);
    if (!m_AddapterInfo) ZEL_ERROR("RenderSystem. AddapterInfo Null memory!!!");
}

CRenderSystem::~CRenderSystem()
{
    Release();
    Destroy(m_AddapterInfo);
    if (m_D3D) m_D3D->Release();
    m_D3D = nullptr;
}

ZELRESULT CRenderSystem::CreateDevice(HWND hwnd, const SDevInitParams& params)
{
    D3DPRESENT_PARAMETERS present = {};
    present.BackBufferWidth = static_cast<UINT>(params.m_Width);
    present.BackBufferHeight = static_cast<UINT>(params.m_Height);
    present.BackBufferFormat = params.m_Format;
    present.BackBufferCount = 2;
    present.MultiSampleType = D3DMULTISAMPLE_NONE;
    present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    present.hDeviceWindow = hwnd;
    present.Windowed = params.m_FullScreen == 0;
    present.EnableAutoDepthStencil = TRUE;
    present.AutoDepthStencilFormat = m_AddapterInfo->GetDepthFormat(params.m_DevType, params.m_Format);
    present.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    present.FullScreen_RefreshRateInHz = 0;
    present.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

    D3DCAPS9 caps = {};
    if (FAILED(m_D3D->GetDeviceCaps(D3DADAPTER_DEFAULT, params.m_DevType, &caps))) {
        ZEL_ERROR("CreateDevice. Get d3d caps.");
        return ZEL_FAIL;
    }
    const DWORD vertexProcessing = (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)
                                       ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                       : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    if (FAILED(
            m_D3D->CreateDevice(D3DADAPTER_DEFAULT, params.m_DevType, hwnd, vertexProcessing, &present, &m_Device))) {
        m_Device = nullptr;
        ZEL_ERROR("CreateDevice. Create device9.");
        return ZEL_FAIL;
    }
    if (FAILED(m_Device->GetDeviceCaps(&caps))) {
        ZEL_ERROR("CreateDevice. Get device caps.");
        return ZEL_FAIL;
    }
    m_Device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);

    m_PresentParams = present;
    m_ClearFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
    IDirect3DSurface9* depth = nullptr;
    if (SUCCEEDED(m_Device->GetDepthStencilSurface(&depth)) && depth) {
        D3DSURFACE_DESC desc = {};
        if (SUCCEEDED(depth->GetDesc(&desc)) && desc.Format == D3DFMT_D24S8) m_ClearFlags |= D3DCLEAR_STENCIL;
        depth->Release();
    }
    m_Device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, FALSE);
    m_DevParams = params;
    return ZEL_OK;
}

ZELRESULT CRenderSystem::Init(HWND hwnd, SDevInitParams& params)
{
    if (!m_D3D || !m_AddapterInfo) {
        ZEL_ERROR("Init. Null memory d3d or AddapterInfo!!!");
        return ZEL_FAIL;
    }
    Release();
    UpdateSizeDesktop();
    if (CreateDevice(hwnd, params) < 0) {
        ZEL_ERROR("Init. Create device.");
        return ZEL_FAIL;
    }
    m_DeviceLost = 0;
    SetUp2DView(params);
    if (CreateManagers(false) < 0) return ZEL_FAIL;
    m_WorldIsIdentity = 0;
    m_TextDeclaration = m_RenderSetingsManager->GetDeclarationID(ZW("XYZTex1"));
    CreateFrameQuery(ZW("Create query."));
    m_StreamCacheDirty = 0;
    return ZEL_OK;
}

// Init makes every manager anew; ReInit keeps the managers that survived
// ReleaseAndSave, makes any that is missing, and rebuilds each on the new device.
ZELRESULT CRenderSystem::CreateManagers(bool reinit)
{
    const bool setingsExisted = m_RenderSetingsManager != nullptr;
    if (!Ensure(m_VertexBufferManager, m_Device,
                reinit ? ZW("ReInit. Null memory vertex buffer manager.")
                       : ZW("Init. Null memory vertex buffer manager.")) ||
        (reinit && !Rebuild(m_VertexBufferManager, m_Device, ZW("ReInit. vertex buffer manager ReInit"))))
        return ZEL_FAIL;
    if (!Ensure(m_TextureManager, m_Device,
                reinit ? ZW("ReInit. Null memory texture manager.") : ZW("Init. Null memory texture manager.")) ||
        (reinit && !Rebuild(m_TextureManager, m_Device, ZW("ReInit. texture manager ReInit"))))
        return ZEL_FAIL;
    if (!Ensure(m_RenderSetingsManager, m_Device,
                reinit ? ZW("ReInit. Null memory render seting manager.")
                       : ZW("Init. Null memory render seting manager.")))
        return ZEL_FAIL;
    if (!setingsExisted) LoadDefaultSetings();
    if (reinit && !Rebuild(m_RenderSetingsManager, m_Device, ZW("ReInit. render setings manager ReInit")))
        return ZEL_FAIL;
    if (!EnsureMeshManager(reinit)) return ZEL_FAIL;
    // The font manager follows the mesh manager (made and Init, or ReInit).
    if (!CreateFontManager(reinit)) return ZEL_FAIL;
    if (!Ensure(m_LightManager, m_Device,
                reinit ? ZW("ReInit. Null memory light manager.") : ZW("Init. Null memory light manager.")) ||
        (reinit && !Rebuild(m_LightManager, m_Device, ZW("ReInit. light manager ReInit"))))
        return ZEL_FAIL;
    return ZEL_OK;
}

// A game's own "RenderSetings.xml" in the current directory, else the one
// installed with the library, gives every setting name the library looks up,
// so models draw before the game loads settings of its own.
void CRenderSystem::LoadDefaultSetings()
{
    const zelplat::WString file = FindDataFile(ZW("RenderSetings.xml"));
    if (file.empty()) {
        ZEL_WARNING("Init. No default render setings file %s.", ZW("RenderSetings.xml"));
        return;
    }
    m_RenderSetingsManager->LoadSetingsFromXml(file.c_str(), 0);
}

ZELRESULT CRenderSystem::ReInit(HWND hwnd, SDevInitParams& params)
{
    if (!m_D3D || !m_AddapterInfo) {
        ZEL_ERROR("ReInit. Null memory d3d or AddapterInfo!!!");
        return ZEL_FAIL;
    }
    UpdateSizeDesktop();
    // Called for a new window without ReleaseAndSave first: the old device
    // would be kept alive beside the new one and the managers would find no
    // save to rebuild from, so its objects are saved and released here.
    if (m_Device && ReleaseAndSave() < 0) return ZEL_FAIL;
    if (CreateDevice(hwnd, params) < 0) {
        ZEL_ERROR("ReInit. Create device.");
        return ZEL_FAIL;
    }
    m_DeviceLost = 0;
    SetUp2DView(params);
    if (CreateManagers(true) < 0) return ZEL_FAIL;
    m_WorldIsIdentity = 0;
    m_TextDeclaration = m_RenderSetingsManager->GetDeclarationID(ZW("XYZTex1"));
    CreateFrameQuery(ZW("Create query."));
    m_StreamCacheDirty = 0;
    return ZEL_OK;
}

ZELRESULT CRenderSystem::ReleaseAndSave()
{
    ReleaseFrameQuery();
    if (m_VertexBufferManager && m_VertexBufferManager->ReleaseAndSave() < 0) {
        ZEL_ERROR("ReleaseAndSave. Release and save vertex buffer manager.");
        return ZEL_FAIL;
    }
    if (m_TextureManager && m_TextureManager->ReleaseAndSave() < 0) {
        ZEL_ERROR("ReleaseAndSave. Release and save texture manager.");
        return ZEL_FAIL;
    }
    if (m_RenderSetingsManager && m_RenderSetingsManager->ReleaseAndSave() < 0) {
        ZEL_ERROR("ReleaseAndSave. Release and save render setings manager.");
        return ZEL_FAIL;
    }
    // Meshes and fonts are left alone: their device objects belong to the
    // managers above. The light manager keeps its lights, which its ReInit
    // sends to the new device, and gives back its reference on the old one.
    if (m_LightManager) m_LightManager->ReleaseAndSave();
    if (m_Device && m_Device->Release() != 0) ZEL_ERROR("No delete device.");
    m_Device = nullptr;
    // The mesh manager draws straight on the device: it must not keep the old one.
    if (m_MeshManager) m_MeshManager->SetServices(MeshServices());
    return ZEL_OK;
}

ZELRESULT CRenderSystem::Release()
{
    FreeUnused();
    DestroyManagers();
    ReleaseFrameQuery();
    ReleaseDevice();
    m_Width = 0;
    m_Height = 0;
    return ZEL_OK;
}

void CRenderSystem::FreeUnused()
{
    // Meshes first, as their records hold textures and vertex buffers; then fonts.
    if (m_MeshManager) m_MeshManager->FreeNullMemory();
    FreeUnusedFonts();
    if (m_TextureManager) m_TextureManager->FreeNullMemory();
    if (m_VertexBufferManager) {
        m_VertexBufferManager->FreeNullMemory();
        m_VertexBufferManager->DeleteNullPoint();
    }
}

// Fonts and meshes go first: their records hold textures and vertex buffers.
void CRenderSystem::DestroyManagers()
{
    // The font manager goes before the mesh manager.
    DestroyFontManager();
    Destroy(m_MeshManager);
    Destroy(m_RenderSetingsManager);
    Destroy(m_VertexBufferManager);
    Destroy(m_TextureManager);
    Destroy(m_LightManager);
}

SMeshServices CRenderSystem::MeshServices() const
{
    SMeshServices services;
    services.m_Device = m_Device;
    services.m_VertexBuffers = m_VertexBufferManager;
    services.m_Textures = m_TextureManager;
    services.m_Setings = m_RenderSetingsManager;
    services.m_Width = static_cast<UINT>(m_Width > 0 ? m_Width : 0);
    services.m_Height = static_cast<UINT>(m_Height > 0 ? m_Height : 0);
    return services;
}

// The mesh manager keeps its records across a rebuild; it only learns the new
// device and back-buffer size.
bool CRenderSystem::EnsureMeshManager(bool reinit)
{
    if (m_MeshManager) {
        m_MeshManager->SetServices(MeshServices());
        return true;
    }
    m_MeshManager = new (std::nothrow) CMeshManager(MeshServices());
    if (m_MeshManager) return true;
    if (reinit)
        ZEL_ERROR("ReInit. Null memory mesh manager.");
    else
        ZEL_ERROR("Init. Null memory mesh manager.");
    return false;
}

void CRenderSystem::FreeNullMemory()
{
    FreeUnused();
}

void CRenderSystem::CreateFrameQuery(const unsigned short* failure)
{
    if (!m_Device || FAILED(m_Device->CreateQuery(D3DQUERYTYPE_EVENT, &m_FrameQuery))) {
        m_FrameQuery = nullptr;
        ReportError(failure);
    }
}

void CRenderSystem::ReleaseFrameQuery()
{
    if (m_FrameQuery) m_FrameQuery->Release();
    m_FrameQuery = nullptr;
}

void CRenderSystem::ReleaseDevice()
{
    if (m_Device) m_Device->Release();
    m_Device = nullptr;
}

} // namespace zelcore
