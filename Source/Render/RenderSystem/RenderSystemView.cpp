// The render system's matrices: the 2D pixel space and its wide-screen
// correction, the lazy switch between the 3D camera and the 2D block, and the
// world transforms snapped to whole pixels.
#include "Render/RenderSystem/RenderSystem.h"

#include <cmath>
#include <cstring>

#include "Core/Report.h"
#include "Render/MeshManager/MeshManager.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Window/SystemMetrics.h"

namespace zelcore {

namespace {

using zelmath::Mat4f;

// Left-handed, near plane 0, far plane 1.
Mat4f Orthographic(float width, float height)
{
    Mat4f m;
    m(0, 0) = 2.0f / width;
    m(1, 1) = 2.0f / height;
    m(2, 2) = 1.0f;
    m(3, 3) = 1.0f;
    return m;
}

// The matrix as the device takes it; copied, as the two types only share a layout.
D3DMATRIX ToDevice(const Mat4f& m)
{
    D3DMATRIX out;
    std::memcpy(&out, m.m, sizeof out);
    return out;
}

} // namespace

bool CRenderSystem::Missing(const void* object, SReportFormat message)
{
    if (object) return false;
    ReportError(message);
    return true;
}

void CRenderSystem::UpdateSizeDesktop()
{
    HDC screen = GetDC(nullptr);
    m_DesktopWidth = ::GetDeviceCaps(screen, HORZRES);
    m_DesktopHeight = ::GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
}

bool CRenderSystem::GetTempWideRegim() const
{
    if (m_DesktopHeight == 0) return false;
    return static_cast<double>(m_DesktopWidth) / m_DesktopHeight * 0.75 > 1.0;
}

void CRenderSystem::UpdateWideKoef()
{
    m_WideKoef = 1.0f;
    if (m_DesktopHeight == 0) return;
    m_WideKoef = static_cast<float>(static_cast<double>(m_DesktopWidth) / m_DesktopHeight * 0.75);
    if (m_WideKoef < 1.0f) m_WideKoef = 1.0f;
}

// Only a full-screen back buffer is stretched over the desktop, so only a
// full-screen device on a desktop wider than four to three is corrected.
CRenderSystem::EWide CRenderSystem::ChooseWide(SDevInitParams& params)
{
    if (params.m_FullScreen != 0 && params.m_Wide != 0 && GetTempWideRegim()) {
        UpdateWideKoef();
        return EWide::Applied;
    }
    const EWide choice = params.m_FullScreen != 0 && params.m_Wide != 0 ? EWide::NarrowDesktop : EWide::NotAsked;
    m_WideKoef = 1.0f;
    params.m_Wide = 0;
    return choice;
}

bool CRenderSystem::Read2DSurfaceSize(int& width, int& height)
{
    m_Projection2D = m_View2D = m_Identity = Mat4f::Identity();
    IDirect3DSurface9* surface = nullptr;
    if (!m_Device || FAILED(m_Device->GetDepthStencilSurface(&surface)) || !surface) return false;
    D3DSURFACE_DESC desc = {};
    const bool read = SUCCEEDED(surface->GetDesc(&desc));
    surface->Release();
    width = static_cast<int>(desc.Width);
    height = static_cast<int>(desc.Height);
    return read;
}

void CRenderSystem::Build2DMatrices(int width, int height)
{
    m_Projection2D = Orthographic(static_cast<float>(width) * m_WideKoef, static_cast<float>(height));
    // Back-buffer pixels, origin at the top left, y growing downwards.
    m_View2D = Mat4f::Identity();
    m_View2D(1, 1) = -1.0f;
    m_View2D(3, 0) = static_cast<float>(-(width / 2));
    m_View2D(3, 1) = static_cast<float>(height / 2);
    m_Width = width;
    m_Height = height;
    m_2DState = 0;
    if (m_MeshManager) m_MeshManager->SetServices(MeshServices());
}

void CRenderSystem::SetUp2DView(SDevInitParams& params)
{
    int width = 0, height = 0;
    if (!Read2DSurfaceSize(width, height)) return;
    ChooseWide(params);
    Build2DMatrices(width, height);
}

ZELRESULT CRenderSystem::ReWide(SDevInitParams& params)
{
    if (params.m_Width != m_DevParams.m_Width || params.m_Height != m_DevParams.m_Height ||
        params.m_FullScreen != m_DevParams.m_FullScreen || m_DevParams.m_FullScreen == 0)
        return ZEL_OK;
    ZEL_INFO("12");
    // The block's matrices on the device are rebuilt below; the 3D ones go
    // back first, or the next block would save the old 2D ones in their place.
    if (m_2DState != 0) End2DDraw(true);
    int width = 0, height = 0;
    if (Read2DSurfaceSize(width, height)) {
        if (params.m_Wide != 0)
            ZEL_INFO("22");
        else
            ZEL_INFO("25");
        switch (ChooseWide(params)) {
        case EWide::Applied:
            ZEL_INFO("23");
            break;
        case EWide::NarrowDesktop:
            ZEL_INFO("24");
            break;
        case EWide::NotAsked:
            break;
        }
        Build2DMatrices(width, height);
    }
    m_WorldIsIdentity = 0;
    m_DevParams.m_Wide = params.m_Wide;
    return ZEL_OK;
}

void CRenderSystem::Put2DMatrices()
{
    if (m_2DState == 0) {
        GetTransform(D3DTS_VIEW, &m_SavedView);
        GetTransform(D3DTS_PROJECTION, &m_SavedProjection);
    }
    const D3DMATRIX view = ToDevice(m_View2D), projection = ToDevice(m_Projection2D);
    m_Device->SetTransform(D3DTS_VIEW, &view);
    m_Device->SetTransform(D3DTS_PROJECTION, &projection);
    m_2DState = 1;
}

ZELRESULT CRenderSystem::Begin2DDraw(bool force)
{
    if (Missing(m_Device)) return ZEL_FAIL;
    // The 2D matrices of a block closed lazily are still on the device.
    if (!force && m_2DState != 0) {
        m_2DState = 1;
        return ZEL_OK;
    }
    Put2DMatrices();
    return ZEL_OK;
}

ZELRESULT CRenderSystem::End2DDraw(bool force)
{
    if (!force) {
        if (m_2DState != 0) m_2DState = -1;
        return ZEL_OK;
    }
    if (Missing(m_Device)) return ZEL_FAIL;
    // With no block open the saved matrices are older than the camera on the device.
    if (m_2DState == 0) return ZEL_OK;
    m_2DState = 0;
    const D3DMATRIX view = ToDevice(m_SavedView), projection = ToDevice(m_SavedProjection);
    m_Device->SetTransform(D3DTS_VIEW, &view);
    m_Device->SetTransform(D3DTS_PROJECTION, &projection);
    return ZEL_OK;
}

HRESULT CRenderSystem::SetTransform(DWORD state, const Mat4f* matrix)
{
    if (Missing(m_Device)) return D3DERR_INVALIDCALL;
    if (state == D3DTS_VIEW || state == D3DTS_PROJECTION) {
        if (m_2DState != 0) End2DDraw(true);
    } else {
        m_WorldIsIdentity = 0;
    }
    if (!matrix) return m_Device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(state), nullptr);
    const D3DMATRIX m = ToDevice(*matrix);
    return m_Device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(state), &m);
}

HRESULT CRenderSystem::SetTransformIdentity()
{
    if (m_WorldIsIdentity) return D3D_OK;
    if (Missing(m_Device)) return D3DERR_INVALIDCALL;
    m_WorldIsIdentity = 1;
    const D3DMATRIX m = ToDevice(m_Identity);
    return m_Device->SetTransform(D3DTS_WORLD, &m);
}

HRESULT CRenderSystem::GetTransform(DWORD state, Mat4f* matrix)
{
    if (Missing(m_Device)) return D3DERR_INVALIDCALL;
    if (!matrix) return m_Device->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(state), nullptr);
    D3DMATRIX m;
    const HRESULT result = m_Device->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(state), &m);
    if (SUCCEEDED(result)) std::memcpy(matrix->m, &m, sizeof m);
    return result;
}

HRESULT CRenderSystem::SetWorld(const Mat4f& world)
{
    if (Missing(m_Device)) return D3DERR_INVALIDCALL;
    m_WorldIsIdentity = 0;
    const D3DMATRIX m = ToDevice(world);
    return m_Device->SetTransform(D3DTS_WORLD, &m);
}

HRESULT CRenderSystem::SetTransform2DWorld2D(const Mat4f* matrix, int halfPixel)
{
    if (Missing(matrix)) return D3DERR_INVALIDCALL;
    Mat4f world = *matrix;
    const float half = halfPixel ? 0.5f : 0.0f;
    world(3, 0) = std::trunc(world(3, 0)) - half;
    world(3, 1) = std::trunc(world(3, 1)) - half;
    return SetWorld(world);
}

// A world seen straight down through an orthographic view m_OrthoWidth units
// wide and m_OrthoHeight high: x runs to the right, z up the screen.
HRESULT CRenderSystem::SetTransform3DWorld2D(const Mat4f* matrix, int halfPixel)
{
    if (Missing(matrix) || Missing(m_Device)) return D3DERR_INVALIDCALL;
    Mat4f world = *matrix;
    const double ow = m_OrthoWidth, oh = m_OrthoHeight, w = m_Width, h = m_Height;
    const double half = halfPixel ? 0.5 : 0.0;
    const double px = std::trunc((world(3, 0) + ow / 2) / ow * w) - half;
    const double pz = std::trunc((oh / 2 - world(3, 2)) / oh * h) - half;
    world(3, 0) = static_cast<float>(px * ow / w - ow / 2);
    world(3, 2) = static_cast<float>(oh / 2 - pz * oh / h);
    return SetWorld(world);
}

void CRenderSystem::Set2DOrthoInfo(float width, float height)
{
    m_OrthoWidth = width;
    m_OrthoHeight = height;
}

} // namespace zelcore
