// The device: state recording, draw-time application and presentation.
#include "Platform/Device/GL/GLDevice.h"

#include "Platform/Device/GL/DeviceLimits.h"
#include "Platform/Device/GL/DeviceReport.h"
#include "Platform/Device/GL/DriverMemory.h"
#include "Platform/Device/GL/GLDirect3D.h"
#include "Platform/Device/GL/GLQuery.h"
#include "Platform/Device/GL/GLSurface.h"
#include "Platform/Device/GL/GLTexture.h"
#include "Platform/Device/GL/GLVertexBuffer.h"
#include "Platform/Device/GL/GLVertexDeclaration.h"
#include "Platform/Device/GL/MatrixMath.h"

using namespace zelplat::literals;

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

namespace zelplat {

namespace {

// Implements the Direct3D device on OpenGL. State setters record values in the device and mark the
// groups that changed in m_Dirty, instead of calling GL. A draw checks its arguments, returns
// quietly while the device is lost, calls PrepareDraw, binds its vertices and only then draws.
// Clear changes GL masks through m_Context itself, so it marks the groups it disturbed. Window
// focus drives m_Loss, which Present and Reset consult, and Reset rebuilds the swap chain and puts
// the states back to their defaults. Bound textures, buffers and declarations are held by internal
// references that ResetStates gives back.
bool g_ReapplyEverything = std::getenv("ZELCORE_DEVICE_REAPPLY") != nullptr;

constexpr UINT kStreamingBufferSize = 4u << 20;
// The bits of 1.0f: render states are DWORDs, so float-valued ones carry the float's bit pattern.
constexpr DWORD kFloatOne = 0x3f800000u;

// Direct3D's default state values, by state number.
struct SDefault {
    DWORD state;
    DWORD value;
};

// SetStatesToDefaults zeroes the whole array before it applies this table, so a state not listed
// here starts at 0. D3DRS_ZENABLE is missing because it depends on the presentation parameters.
const SDefault kRenderStateDefaults[] = {
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_LASTPIXEL, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_FOGEND, kFloatOne},
    {D3DRS_FOGDENSITY, kFloatOne},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILMASK, 0xffffffffu},
    {D3DRS_STENCILWRITEMASK, 0xffffffffu},
    {D3DRS_TEXTUREFACTOR, 0xffffffffu},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_LIGHTING, TRUE},
    {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_LOCALVIEWER, TRUE},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
    {D3DRS_POINTSIZE, kFloatOne},
    {D3DRS_POINTSIZE_MIN, kFloatOne},
    {D3DRS_POINTSCALE_A, kFloatOne},
    {D3DRS_MULTISAMPLEANTIALIAS, TRUE},
    {D3DRS_MULTISAMPLEMASK, 0xffffffffu},
    {D3DRS_DEBUGMONITORTOKEN, 0xbaadcafeu},
    {D3DRS_POINTSIZE_MAX, 0x42800000u},  // 64.0f
    {D3DRS_COLORWRITEENABLE, 0xf},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_POSITIONDEGREE, 3},
    {D3DRS_NORMALDEGREE, 1},
    {D3DRS_MINTESSELLATIONLEVEL, kFloatOne},
    {D3DRS_MAXTESSELLATIONLEVEL, kFloatOne},
    {D3DRS_ADAPTIVETESS_Z, kFloatOne},
    {D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_COLORWRITEENABLE1, 0xf},
    {D3DRS_COLORWRITEENABLE2, 0xf},
    {D3DRS_COLORWRITEENABLE3, 0xf},
    {D3DRS_BLENDFACTOR, 0xffffffffu},
    {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
    {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO},
    {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD},
};

// Applied to each sampler after its states are zeroed.
const SDefault kSamplerDefaults[] = {
    {D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP},  {D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP},
    {D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP},  {D3DSAMP_MAGFILTER, D3DTEXF_POINT},
    {D3DSAMP_MINFILTER, D3DTEXF_POINT},    {D3DSAMP_MIPFILTER, D3DTEXF_NONE},
    {D3DSAMP_MAXANISOTROPY, 1},
};

}  // namespace

// The flag is one for the whole process, so it changes the behaviour of every device. It starts as
// true when the environment variable exists, whatever its value.
void CGLDevice::SetReapplyEverything(bool on)
{
    g_ReapplyEverything = on;
}

bool CGLDevice::ReapplyEverything()
{
    return g_ReapplyEverything;
}

// Sets up the GL objects in the order they depend on each other. A failed step returns early,
// before m_Valid is set, and leaves the destructor to give back what was made.
CGLDevice::CGLDevice(CGLDirect3D* d3d, HWND hwnd, SDL_Window* window, D3DDEVTYPE type, DWORD behavior,
                     const D3DPRESENT_PARAMETERS& params)
    : m_D3D(d3d), m_Hwnd(hwnd), m_Window(window), m_Type(type), m_Behavior(behavior), m_Params(params)
{
    // Keeps the Direct3D object alive for as long as the device; the destructor returns this
    // reference last.
    m_D3D->AddRef();
    m_Context = std::make_unique<CGLContext>(window);
    if (!m_Context->IsValid()) {
        ReportDeviceFailure(u"The OpenGL 4.5 context could not be made: %S"_w, SDL_GetError());
        return;
    }
    if (!m_Context->MakeCurrent())
        return;
    KeepDriverMemoryResident(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // Direct3D's clip space runs from 0 to 1 in depth, where GL's default runs from -1 to 1. This
    // lets Direct3D projection matrices work without a depth correction.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // Direct3D's front faces are clockwise on screen, and with the upper-left
    // origin GL measures winding in the same screen orientation.
    glFrontFace(GL_CW);
    // Flat shading in Direct3D takes the colour of a primitive's first vertex; GL's default is the
    // last.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    // Rows are taken as tightly packed. With GL's default alignment of 4, a row of 5 bytes would
    // be read as 8 and the following rows would shift.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glCreateBuffers(1, &m_ConstantUbo);
    // No data is given, so this only reserves the room for one block of constants.
    glNamedBufferData(m_ConstantUbo, sizeof(SFixedFunctionBlock), nullptr, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, kFixedFunctionBlockBinding, m_ConstantUbo);
    if (!m_Streaming.Create(kStreamingBufferSize)) {
        ReportDeviceFailure(u"The buffer of draws from memory could not be mapped."_w);
        return;
    }
    glCreateSamplers(kSamplers, m_Samplers);
    // Sampler i goes to texture unit i. The context's shadow has 16 entries, so kSamplers must not
    // be larger.
    for (int i = 0; i < kSamplers; ++i)
        m_Context->BindSampler(i, m_Samplers[i]);
    // One opaque white texel. All four bytes are equal, so the channel order of the upload makes
    // no difference.
    const uint32_t white = 0xffffffffu;
    glCreateTextures(GL_TEXTURE_2D, 1, &m_WhiteTexture);
    glTextureStorage2D(m_WhiteTexture, 1, GL_RGBA8, 1, 1);
    glTextureSubImage2D(m_WhiteTexture, 0, 0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &white);
    if (!CreateSwapChain())
        return;
    // Has to follow CreateSwapChain, because the default viewport is taken from the back buffer
    // size in m_Params.
    SetStatesToDefaults();
    // Registered once everything else stands, so a window change cannot reach a half-built device.
    AddWindowObserver(&CGLDevice::OnWindowChange, this);
    m_Valid = true;
}

CGLDevice::~CGLDevice()
{
    // Taken off first, so that no window change is delivered to a device that is coming apart.
    RemoveWindowObserver(&CGLDevice::OnWindowChange, this);
    // The objects let go here make the context current themselves; what was
    // not given back for want of a current context dies with the context.
    ResetStates();
    // The cache holds an internal reference to each layout. Null entries are codes that have no
    // layout.
    for (auto& entry : m_FVFDeclarations)
        if (entry.second)
            entry.second->ReleaseInternal();
    // GL names can only be deleted with their context current. Otherwise the swap chain is told to
    // forget its names, and the context's end takes the objects.
    if (m_Context->IsValid() && m_Context->MakeCurrent()) {
        m_Programs.Destroy();
        DestroySwapChain();
        m_Streaming.Destroy();
        glDeleteBuffers(1, &m_ConstantUbo);
        glDeleteSamplers(kSamplers, m_Samplers);
        glDeleteTextures(1, &m_WhiteTexture);
    } else {
        m_SwapChain.Forget();
    }
    // The context goes after the objects that were made in it.
    m_Context.reset();
    m_D3D->Release();
}

// Called by the window layer before the activation messages of a focus
// change, so a window procedure answering them sees the loss already.
void CGLDevice::OnWindowChange(HWND window, EWindowChange change, void* self)
{
    auto* device = static_cast<CGLDevice*>(self);
    // Observers hear of other windows too.
    if (window != device->m_Hwnd)
        return;
    switch (change) {
    case EWindowChange::FocusLost:
        // Only a full-screen device is lost with the focus; a windowed one carries on. Focus lost
        // again before a Reset moves NotReset back to Lost.
        if (!device->m_Params.Windowed)
            device->m_Loss = ELoss::Lost;
        break;
    case EWindowChange::FocusGained:
        // Getting the focus back does not restore the device, it only allows a Reset. A device
        // that was never lost keeps its state.
        if (device->m_Loss == ELoss::Lost)
            device->m_Loss = ELoss::NotReset;
        break;
    case EWindowChange::Destroyed:
        // The context moves while the window still exists. With m_Window null, HasWindow then
        // refuses draws, Present and Reset.
        device->m_Context->LeaveWindow();
        device->m_Window = nullptr;
        break;
    }
}

bool CGLDevice::CreateSwapChain()
{
    return m_SwapChain.Create(this, *m_Context, m_Window, m_Params);
}

void CGLDevice::DestroySwapChain()
{
    m_SwapChain.Destroy();
    // GL may give the deleted names to the next objects, and the shadow would then skip binds that
    // are needed. All groups are marked so that the next draw applies everything again.
    m_Context->Invalidate();
    m_Dirty = kGroupAll;
}

// Objects of another device hold GL names that belong to a different context, so the setters ask
// this before they bind one.
bool CGLDevice::IsMine(const CDeviceChild* child, const wchar16* member) const
{
    if (child->Device() == this)
        return true;
    ReportDeviceFailure(u"%s. The object was made by another device."_w, member);
    return false;
}

// The member's name goes into the report, so the log shows which call came too late.
bool CGLDevice::HasWindow(const wchar16* member) const
{
    if (m_Window)
        return true;
    ReportDeviceFailure(u"%s. The device window is gone."_w, member);
    return false;
}

// Gives back the internal references of all bindings. An object the application has already
// released may be deleted here.
void CGLDevice::ResetStates()
{
    for (CGLTexture*& texture : m_Textures) {
        if (texture)
            texture->ReleaseInternal();
        texture = nullptr;
    }
    for (SStream& stream : m_Streams) {
        if (stream.buffer)
            stream.buffer->ReleaseInternal();
        stream = SStream();
    }
    if (m_Declaration)
        m_Declaration->ReleaseInternal();
    m_Declaration = nullptr;
    m_FVF = 0;
    // Serials from NewObjectSerial start at 1, so 0 matches none of them.
    m_AppliedLayout = 0;
}

void CGLDevice::SetStatesToDefaults()
{
    std::fill(std::begin(m_RenderStates), std::end(m_RenderStates), 0u);
    for (const SDefault& d : kRenderStateDefaults)
        m_RenderStates[d.state] = d.value;
    // Depth testing starts on only when the device was asked to make its own depth buffer.
    m_RenderStates[D3DRS_ZENABLE] = m_Params.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    for (int s = 0; s < kStages; ++s) {
        DWORD* st = m_StageStates[s];
        std::fill(st, st + kStageStateCount, 0u);
        // Only stage 0 works by default, multiplying the texture with the current colour; a
        // disabled stage ends the chain.
        st[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        st[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        st[D3DTSS_COLORARG1] = st[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        st[D3DTSS_COLORARG2] = st[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        st[D3DTSS_COLORARG0] = st[D3DTSS_ALPHAARG0] = st[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        // Stage 0 reads coordinate set 0, stage 1 reads set 1, and so on.
        st[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(s);
        m_TextureTransforms[s] = IdentityMatrix();
    }
    for (auto& sampler : m_SamplerStates) {
        std::fill(sampler, sampler + kSamplerStateCount, 0u);
        for (const SDefault& d : kSamplerDefaults)
            sampler[d.state] = d.value;
    }
    m_View = m_Projection = IdentityMatrix();
    std::fill(std::begin(m_World), std::end(m_World), IdentityMatrix());
    m_Viewport = {0, 0, m_Params.BackBufferWidth, m_Params.BackBufferHeight, 0.f, 1.f};
    m_Material = {};
    m_Lights.clear();
    m_ActiveLights.clear();
    m_Dirty = kGroupAll;
    // One bit for each of samplers 0 to 15, the same bits SetSamplerState sets one at a time.
    m_DirtySamplers = 0xffff;
}

// The field is a pointer to member, so one function serves all counters. It adds to the running
// frame and to the total; Present moves the frame's counts aside and starts them from zero.
void CGLDevice::Count(DWORD SDeviceStatistics::*field, DWORD amount)
{
    m_FrameStats.*field += amount;
    m_TotalStats.*field += amount;
}

HRESULT CGLDevice::QueryInterface(REFIID, void** ppvObj)
{
    if (ppvObj)
        *ppvObj = nullptr;
    return E_NOINTERFACE;
}

ULONG CGLDevice::AddRef()
{
    return ++m_Refs;
}

ULONG CGLDevice::Release()
{
    // Kept in a local because the members are gone after the delete. Children with public
    // references hold the device, so the count cannot reach zero while the application still owns
    // one.
    const ULONG left = --m_Refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CGLDevice::TestCooperativeLevel()
{
    switch (m_Loss) {
    case ELoss::Lost: return D3DERR_DEVICELOST;
    case ELoss::NotReset: return D3DERR_DEVICENOTRESET;
    default: return D3D_OK;
    }
}

UINT CGLDevice::GetAvailableTextureMem()
{
    // A fixed answer of 536,870,912 bytes, whatever has been created so far.
    return 512u << 20;
}

HRESULT CGLDevice::GetDirect3D(IDirect3D9** ppD3D9)
{
    if (!ppD3D9)
        return D3DERR_INVALIDCALL;
    // The caller receives a reference of its own and has to release it.
    m_D3D->AddRef();
    *ppD3D9 = m_D3D;
    return D3D_OK;
}

HRESULT CGLDevice::GetDeviceCaps(D3DCAPS9* pCaps)
{
    return m_D3D->GetDeviceCaps(D3DADAPTER_DEFAULT, m_Type, pCaps);
}

HRESULT CGLDevice::GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode)
{
    if (iSwapChain != 0)
        return D3DERR_INVALIDCALL;
    return m_D3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, pMode);
}

// Rebuilds the swap chain with new parameters and returns all states to their defaults. Refusals
// come before anything is torn down; once the old swap chain is gone, a failure leaves the device
// in NotReset so that the call can be repeated.
HRESULT CGLDevice::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters)
{
    if (!pPresentationParameters)
        return D3DERR_INVALIDCALL;
    // While the focus is elsewhere there is nothing to reset yet; OnWindowChange has to move the
    // state on first.
    if (m_Loss == ELoss::Lost)
        return D3DERR_DEVICELOST;
    // Counts default-pool objects with a public reference. One that is merely still bound does not
    // block the reset, and ResetStates lets it go.
    if (m_DefaultPoolObjects > 0) {
        m_Loss = ELoss::NotReset;
        return D3DERR_INVALIDCALL;
    }
    // The back buffer takes its default size from the window.
    if (!HasWindow(u"Reset"_w) || !m_Context->MakeCurrent())
        return D3DERR_INVALIDCALL;
    DestroySwapChain();
    ResetStates();
    // Stored before CreateSwapChain, which works on m_Params. The caller's structure is updated
    // from it only after success.
    m_Params = *pPresentationParameters;
    if (!CreateSwapChain()) {
        m_Loss = ELoss::NotReset;
        return D3DERR_DRIVERINTERNALERROR;
    }
    *pPresentationParameters = m_Params;
    SetStatesToDefaults();
    m_Loss = ELoss::None;
    // A scene left open before the reset would otherwise make the next BeginScene fail.
    m_InScene = false;
    return D3D_OK;
}

// Shows the whole back buffer in the device's window; the source and target rectangles and the
// other window are ignored.
HRESULT CGLDevice::Present(const RECT*, const RECT*, HWND, const void*)
{
    if (!HasWindow(u"Present"_w) || !m_Context->MakeCurrent())
        return D3DERR_INVALIDCALL;
    // Both loss states answer DEVICELOST here. TestCooperativeLevel is the call that tells them
    // apart.
    if (m_Loss != ELoss::None)
        return D3DERR_DEVICELOST;
    m_SwapChain.Present(*m_Context, m_Window);
    // Statistics of the last frame are those between two successful presents.
    m_LastFrameStats = m_FrameStats;
    m_FrameStats = {};
    m_Dirty |= kGroupRaster;
    return D3D_OK;
}

HRESULT CGLDevice::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE, IDirect3DSurface9** ppBackBuffer)
{
    // There is one swap chain with one back buffer, so 0 is the only valid index for both.
    if (iSwapChain != 0 || iBackBuffer != 0 || !ppBackBuffer)
        return D3DERR_INVALIDCALL;
    *ppBackBuffer = m_SwapChain.BackBufferSurface();
    (*ppBackBuffer)->AddRef();
    return D3D_OK;
}

HRESULT CGLDevice::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                 IDirect3DTexture9** ppTexture, HANDLE*)
{
    if (!ppTexture)
        return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    const STextureFormat* format = FindTextureFormat(Format);
    // Scratch textures are not offered, and a managed texture cannot be dynamic as well. An
    // unknown format gives a null entry and is refused in the same way.
    if (Width == 0 || Height == 0 || !format || Pool == D3DPOOL_SCRATCH ||
        (Pool == D3DPOOL_MANAGED && (Usage & D3DUSAGE_DYNAMIC)))
        return D3DERR_INVALIDCALL;
    if (Width > kMaxTextureSide || Height > kMaxTextureSide) {
        ReportDeviceFailure(u"CreateTexture. %ux%u is more than %u texels a side."_w, Width, Height, kMaxTextureSide);
        return D3DERR_INVALIDCALL;
    }
    return CGLTexture::Create(this, Width, Height, Levels, Usage, *format, Pool, ppTexture);
}

HRESULT CGLDevice::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                      IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE*)
{
    if (!ppVertexBuffer)
        return D3DERR_INVALIDCALL;
    *ppVertexBuffer = nullptr;
    // The same pool rules as for textures, and a buffer of no bytes is refused.
    if (Length == 0 || Pool == D3DPOOL_SCRATCH || (Pool == D3DPOOL_MANAGED && (Usage & D3DUSAGE_DYNAMIC)))
        return D3DERR_INVALIDCALL;
    if (Length > kMaxVertexBufferBytes) {
        ReportDeviceFailure(u"CreateVertexBuffer. %u bytes is more than the %u a buffer may hold."_w, Length,
                            kMaxVertexBufferBytes);
        return D3DERR_INVALIDCALL;
    }
    return CGLVertexBuffer::Create(this, Length, Usage, FVF, Pool, ppVertexBuffer);
}

HRESULT CGLDevice::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface)
{
    if (!ppZStencilSurface)
        return D3DERR_INVALIDCALL;
    *ppZStencilSurface = nullptr;
    CGLSurface* depth = m_SwapChain.DepthSurface();
    if (!depth)
        return D3DERR_NOTFOUND;
    // The device owns this surface internally, so the first reference handed out also makes the
    // surface hold the device.
    depth->AddRef();
    *ppZStencilSurface = depth;
    return D3D_OK;
}

HRESULT CGLDevice::BeginScene()
{
    // The flag only keeps BeginScene and EndScene in pairs; neither one calls GL.
    if (m_InScene)
        return D3DERR_INVALIDCALL;
    m_InScene = true;
    return D3D_OK;
}

HRESULT CGLDevice::EndScene()
{
    if (!m_InScene)
        return D3DERR_INVALIDCALL;
    m_InScene = false;
    return D3D_OK;
}

HRESULT CGLDevice::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil)
{
    const bool hasDepth = m_SwapChain.HasDepth();
    const bool hasStencil = m_SwapChain.HasStencil();
    // Unknown flags are refused, and so is clearing a depth or stencil buffer the swap chain does
    // not have, before anything is touched.
    if ((Flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) ||
        ((Flags & D3DCLEAR_ZBUFFER) && !hasDepth) || ((Flags & D3DCLEAR_STENCIL) && !hasStencil))
        return D3DERR_INVALIDCALL;
    // As Direct3D does: rectangles with a count of 0 clear nothing, a count
    // without rectangles clears the whole viewport.
    if (Count == 0 && pRects)
        return D3D_OK;
    // A count of 0 from here on selects the viewport's rectangle below.
    if (!pRects)
        Count = 0;
    // A lost device reports success and draws nothing; the application learns of the loss from
    // Present or TestCooperativeLevel.
    if (IsLost())
        return D3D_OK;
    if (!m_Context->MakeCurrent())
        return D3DERR_INVALIDCALL;
    m_Context->BindDrawFramebuffer(m_SwapChain.Framebuffer());
    GLbitfield mask = 0;
    if (Flags & D3DCLEAR_TARGET) {
        m_Context->ClearColor(Color);
        // glClear obeys the colour mask, so one narrowed by an earlier draw would leave channels
        // uncleared. The depth and stencil masks below are opened for the same reason.
        m_Context->ColorMask(0xf);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (Flags & D3DCLEAR_ZBUFFER) {
        m_Context->ClearDepth(std::clamp(Z, 0.f, 1.f));
        m_Context->DepthMask(true);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (Flags & D3DCLEAR_STENCIL) {
        m_Context->ClearStencil(static_cast<GLint>(Stencil));
        m_Context->StencilMask(0xff);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // The masks and the scissor now differ from the recorded states, and marking the groups makes
    // the next draw put them back.
    m_Dirty |= kGroupRaster | kGroupDepth | kGroupStencil;
    // With no flags set there is nothing to clear.
    if (!mask)
        return D3D_OK;
    const LONG vx1 = static_cast<LONG>(m_Viewport.X), vy1 = static_cast<LONG>(m_Viewport.Y);
    const LONG vx2 = vx1 + static_cast<LONG>(m_Viewport.Width), vy2 = vy1 + static_cast<LONG>(m_Viewport.Height);
    const D3DRECT whole = {vx1, vy1, vx2, vy2};
    const DWORD rects = Count > 0 ? Count : 1;
    const LONG width = static_cast<LONG>(m_Params.BackBufferWidth), height = static_cast<LONG>(m_Params.BackBufferHeight);
    for (DWORD i = 0; i < rects; ++i) {
        const D3DRECT& r = Count > 0 ? pRects[i] : whole;
        // Each rectangle is cut to the viewport: with a viewport 640 wide at 0, a rectangle from
        // 600 to 700 clears 600 to 640.
        const LONG x1 = std::max(r.x1, vx1), y1 = std::max(r.y1, vy1);
        const LONG x2 = std::min(r.x2, vx2), y2 = std::min(r.y2, vy2);
        // Empty, reversed or wholly outside rectangles end up here and are skipped.
        if (x1 >= x2 || y1 >= y2)
            continue;
        // A clear of the whole target needs no scissor, which spares the usual frame's clear two GL calls.
        const bool everything = x1 == 0 && y1 == 0 && x2 == width && y2 == height;
        m_Context->Enable(GL_SCISSOR_TEST, !everything);
        if (!everything)
            m_Context->Scissor(x1, y1, x2 - x1, y2 - y1);
        glClear(mask);
    }
    return D3D_OK;
}

HRESULT CGLDevice::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix)
{
    // Counted before the checks, so refused calls show in the statistics too. The other counting
    // setters do the same.
    Count(&SDeviceStatistics::Transforms);
    if (!pMatrix)
        return D3DERR_INVALIDCALL;
    const DWORD state = static_cast<DWORD>(State);
    D3DMATRIX* target = nullptr;
    uint32_t groups = kGroupNone;
    if (state == D3DTS_VIEW) {
        target = &m_View;
        groups = kGroupTransforms | kGroupLights;
    } else if (state == D3DTS_PROJECTION) {
        target = &m_Projection;
        groups = kGroupProjection;
    } else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) {
        target = &m_TextureTransforms[state - D3DTS_TEXTURE0];
        groups = kGroupConstants;
    } else if (state >= 256 && state < 256 + kWorldMatrices) {
        target = &m_World[state - 256];
        // A vertex blends at most four world matrices, states 256 to 259. Later ones are stored
        // for GetTransform but leave the draw state as it is.
        groups = state < 260 ? kGroupTransforms : kGroupNone;
    } else {
        return D3DERR_INVALIDCALL;
    }
    // Engines set the view and projection every frame whether they moved or not.
    if (std::memcmp(target, pMatrix, sizeof(D3DMATRIX)) != 0) {
        *target = *pMatrix;
        m_Dirty |= groups;
        // The comparison adds 1 for the view matrix and 0 for the others, so the version moves
        // only when the view really changed.
        m_ViewVersion += target == &m_View;
    }
    return D3D_OK;
}

HRESULT CGLDevice::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix)
{
    if (!pMatrix)
        return D3DERR_INVALIDCALL;
    const DWORD state = static_cast<DWORD>(State);
    if (state == D3DTS_VIEW)
        *pMatrix = m_View;
    else if (state == D3DTS_PROJECTION)
        *pMatrix = m_Projection;
    else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
        *pMatrix = m_TextureTransforms[state - D3DTS_TEXTURE0];
    else if (state >= 256 && state < 256 + kWorldMatrices)
        *pMatrix = m_World[state - 256];
    else
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT CGLDevice::MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix)
{
    D3DMATRIX current;
    if (!pMatrix || FAILED(GetTransform(State, &current)))
        return D3DERR_INVALIDCALL;
    // The given matrix comes first in the product, so with Direct3D's row vectors it acts before
    // the one already set. Going through SetTransform also counts the call and marks the groups.
    const D3DMATRIX product = Multiply(*pMatrix, current);
    return SetTransform(State, &product);
}

HRESULT CGLDevice::SetViewport(const D3DVIEWPORT9* pViewport)
{
    // The rectangle has to lie inside the back buffer: on one 640 wide, X 600 with Width 40 passes
    // and X 601 does not.
    if (!pViewport || pViewport->Width == 0 || pViewport->Height == 0 ||
        pViewport->X + pViewport->Width > m_Params.BackBufferWidth ||
        pViewport->Y + pViewport->Height > m_Params.BackBufferHeight)
        return D3DERR_INVALIDCALL;
    m_Viewport = *pViewport;
    m_Dirty |= kGroupViewport | kGroupProjection;
    return D3D_OK;
}

HRESULT CGLDevice::GetViewport(D3DVIEWPORT9* pViewport)
{
    if (!pViewport)
        return D3DERR_INVALIDCALL;
    *pViewport = m_Viewport;
    return D3D_OK;
}

HRESULT CGLDevice::SetMaterial(const D3DMATERIAL9* pMaterial)
{
    Count(&SDeviceStatistics::Materials);
    if (!pMaterial)
        return D3DERR_INVALIDCALL;
    // Compared byte by byte, so 0.0 and -0.0 count as different, which costs no more than marking
    // the constants again.
    if (std::memcmp(&m_Material, pMaterial, sizeof(D3DMATERIAL9)) != 0) {
        m_Material = *pMaterial;
        m_Dirty |= kGroupConstants;
    }
    return D3D_OK;
}

HRESULT CGLDevice::GetMaterial(D3DMATERIAL9* pMaterial)
{
    if (!pMaterial)
        return D3DERR_INVALIDCALL;
    *pMaterial = m_Material;
    return D3D_OK;
}

HRESULT CGLDevice::SetLight(DWORD Index, const D3DLIGHT9* pLight)
{
    Count(&SDeviceStatistics::Lights);
    if (!pLight || pLight->Type < D3DLIGHT_POINT || pLight->Type > D3DLIGHT_DIRECTIONAL)
        return D3DERR_INVALIDCALL;
    auto found = m_Lights.find(Index);
    if (found == m_Lights.end()) {
        try {
            found = m_Lights.emplace(Index, SLightSlot()).first;
        } catch (const std::bad_alloc&) {
            ReportDeviceFailure(u"SetLight. Out of memory."_w);
            return E_OUTOFMEMORY;
        }
    }
    SLightSlot& slot = found->second;
    // A light that is off does not affect draws, so changing it marks nothing; LightEnable marks
    // the group when it is switched on.
    if (slot.enabled && std::memcmp(&slot.light, pLight, sizeof(D3DLIGHT9)) != 0)
        m_Dirty |= kGroupLights;
    slot.light = *pLight;
    return D3D_OK;
}

HRESULT CGLDevice::GetLight(DWORD Index, D3DLIGHT9* pLight)
{
    const auto it = m_Lights.find(Index);
    if (!pLight || it == m_Lights.end())
        return D3DERR_INVALIDCALL;
    *pLight = it->second.light;
    return D3D_OK;
}

HRESULT CGLDevice::LightEnable(DWORD Index, BOOL Enable)
{
    Count(&SDeviceStatistics::LightEnables);
    auto it = m_Lights.find(Index);
    // This also happens when an unknown light is switched off: the index then exists, and GetLight
    // succeeds for it.
    if (it == m_Lights.end()) {
        // Enabling a light never set gives Direct3D's default: a white
        // directional light shining along +z.
        SLightSlot slot;
        slot.light = {};
        slot.light.Type = D3DLIGHT_DIRECTIONAL;
        slot.light.Diffuse = {1.f, 1.f, 1.f, 0.f};
        slot.light.Direction = {0.f, 0.f, 1.f};
        try {
            it = m_Lights.emplace(Index, slot).first;
        } catch (const std::bad_alloc&) {
            ReportDeviceFailure(u"LightEnable. Out of memory."_w);
            return E_OUTOFMEMORY;
        }
    }
    // Any nonzero BOOL means on, so 1 followed by 2 is no change.
    if (it->second.enabled != (Enable != FALSE)) {
        it->second.enabled = Enable != FALSE;
        m_Dirty |= kGroupLights;
    }
    return D3D_OK;
}

HRESULT CGLDevice::GetLightEnable(DWORD Index, BOOL* pEnable)
{
    const auto it = m_Lights.find(Index);
    // An index is known once SetLight or LightEnable has named it; others are an error rather than
    // "off".
    if (!pEnable || it == m_Lights.end())
        return D3DERR_INVALIDCALL;
    *pEnable = it->second.enabled ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT CGLDevice::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value)
{
    Count(&SDeviceStatistics::RenderStates);
    const DWORD state = static_cast<DWORD>(State);
    // The state is used as an array index, so anything past the end is refused. Numbers inside the
    // range are stored even if no draw uses them.
    if (state >= kRenderStateCount)
        return D3DERR_INVALIDCALL;
    if (m_RenderStates[state] != Value) {
        m_RenderStates[state] = Value;
        m_Dirty |= RenderStateGroup(state);
    }
    return D3D_OK;
}

HRESULT CGLDevice::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue)
{
    const DWORD state = static_cast<DWORD>(State);
    if (!pValue || state >= kRenderStateCount)
        return D3DERR_INVALIDCALL;
    *pValue = m_RenderStates[state];
    return D3D_OK;
}

HRESULT CGLDevice::GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture)
{
    if (!ppTexture || Stage >= kSamplers)
        return D3DERR_INVALIDCALL;
    *ppTexture = m_Textures[Stage];
    // An empty stage succeeds with a null pointer; otherwise the caller gets a public reference to
    // release.
    if (m_Textures[Stage])
        m_Textures[Stage]->AddRef();
    return D3D_OK;
}

HRESULT CGLDevice::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture)
{
    Count(&SDeviceStatistics::Textures);
    if (Stage >= kSamplers)
        return D3DERR_INVALIDCALL;
    // The cast goes down one interface at a time and trusts that the pointer is one of this
    // layer's textures. Null stays null.
    auto* texture = static_cast<CGLTexture*>(static_cast<IDirect3DTexture9*>(pTexture));
    if (texture == m_Textures[Stage])
        return D3D_OK;
    // Its GL name means nothing, or another texture, in this device's context.
    if (texture && !IsMine(texture, u"SetTexture"_w))
        return D3DERR_INVALIDCALL;
    // The internal reference keeps a bound texture alive after the application has released it.
    if (texture)
        texture->AddRefInternal();
    if (m_Textures[Stage])
        m_Textures[Stage]->ReleaseInternal();
    // A stage that reads a missing texture passes its input on: another program.
    if (!texture != !m_Textures[Stage])
        m_Dirty |= kGroupKey;
    m_Textures[Stage] = texture;
    m_Dirty |= kGroupTextures;
    return D3D_OK;
}

HRESULT CGLDevice::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue)
{
    if (!pValue || Stage >= kStages || static_cast<DWORD>(Type) >= kStageStateCount)
        return D3DERR_INVALIDCALL;
    *pValue = m_StageStates[Stage][Type];
    return D3D_OK;
}

HRESULT CGLDevice::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value)
{
    Count(&SDeviceStatistics::TextureStageStates);
    const DWORD type = static_cast<DWORD>(Type);
    if (Stage >= kStages || type >= kStageStateCount)
        return D3DERR_INVALIDCALL;
    if (m_StageStates[Stage][type] != Value) {
        m_StageStates[Stage][type] = Value;
        m_Dirty |= StageStateGroup(type);
    }
    return D3D_OK;
}

HRESULT CGLDevice::GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue)
{
    if (!pValue || Sampler >= kSamplers || static_cast<DWORD>(Type) >= kSamplerStateCount)
        return D3DERR_INVALIDCALL;
    *pValue = m_SamplerStates[Sampler][Type];
    return D3D_OK;
}

HRESULT CGLDevice::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value)
{
    Count(&SDeviceStatistics::SamplerStates);
    const DWORD type = static_cast<DWORD>(Type);
    if (Sampler >= kSamplers || type >= kSamplerStateCount)
        return D3DERR_INVALIDCALL;
    if (m_SamplerStates[Sampler][type] != Value) {
        m_SamplerStates[Sampler][type] = Value;
        // Only this sampler's bit is set, so a change to sampler 3 adds 0x8 and the others need
        // not be applied again.
        m_DirtySamplers |= 1u << Sampler;
        m_Dirty |= kGroupSamplers;
    }
    return D3D_OK;
}

HRESULT CGLDevice::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount)
{
    Count(&SDeviceStatistics::Draws);
    Count(&SDeviceStatistics::Primitives, PrimitiveCount);
    const UINT vertices = VertexCount(PrimitiveType, PrimitiveCount);
    // Drawing zero primitives is a valid call that does nothing; no vertices for a nonzero count
    // is an error.
    if (vertices == 0)
        return PrimitiveCount == 0 ? D3D_OK : D3DERR_INVALIDCALL;
    if (!CountFits(u"DrawPrimitive"_w, PrimitiveCount) || !HasWindow(u"DrawPrimitive"_w))
        return D3DERR_INVALIDCALL;
    // Checked before the loss test, so a faulty draw is reported even while the device is lost.
    const HRESULT inRange = CheckStreamRanges(StartVertex, vertices);
    if (FAILED(inRange))
        return inRange;
    if (IsLost())
        return D3D_OK;
    const HRESULT prepared = PrepareDraw();
    if (FAILED(prepared))
        return prepared;
    ApplyStreams();
    // CheckStreamRanges has limited the last vertex to what a signed 32-bit number holds, so
    // neither cast can turn negative.
    glDrawArrays(PrimitiveMode(PrimitiveType), static_cast<GLint>(StartVertex), static_cast<GLsizei>(vertices));
    return D3D_OK;
}

HRESULT CGLDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                   const void* pVertexStreamZeroData, UINT VertexStreamZeroStride)
{
    Count(&SDeviceStatistics::Draws);
    Count(&SDeviceStatistics::Primitives, PrimitiveCount);
    const UINT vertices = VertexCount(PrimitiveType, PrimitiveCount);
    if (!pVertexStreamZeroData || VertexStreamZeroStride == 0 || vertices == 0 ||
        !CountFits(u"DrawPrimitiveUP"_w, PrimitiveCount))
        return D3DERR_INVALIDCALL;
    // Multiplied in 64 bits: 3,145,725 vertices of 2,000 bytes are 6,291,450,000 bytes, which
    // would wrap in 32 bits and slip under the limit.
    const uint64_t bytes = uint64_t(vertices) * VertexStreamZeroStride;
    if (bytes > kMaxVertexBufferBytes) {
        ReportDeviceFailure(u"DrawPrimitiveUP. %u vertices of %u bytes are more than a buffer may hold."_w, vertices,
                            VertexStreamZeroStride);
        return D3DERR_INVALIDCALL;
    }
    if (!HasWindow(u"DrawPrimitiveUP"_w))
        return D3DERR_INVALIDCALL;
    // Direct3D leaves stream 0 unbound after a draw from memory.
    if (m_Streams[0].buffer) {
        m_Streams[0].buffer->ReleaseInternal();
        m_Streams[0] = SStream();
    }
    if (IsLost())
        return D3D_OK;
    const HRESULT prepared = PrepareDraw();
    if (FAILED(prepared))
        return prepared;
    CGLVertexDeclaration* layout = CurrentLayout();
    // Bit 0 stands for stream 0, the only one this call supplies. A mask of 5 also names stream 2
    // and is refused.
    if (layout->Traits().streamMask & ~1u) {
        ReportDeviceFailure(u"DrawPrimitiveUP. The layout reads streams other than stream 0."_w);
        return D3DERR_INVALIDCALL;
    }
    // The last vertex copied must hold every element the layout reads.
    if (layout->StreamExtent(0) > VertexStreamZeroStride) {
        ReportDeviceFailure(u"DrawPrimitiveUP. A stride of %u bytes is shorter than the %u bytes of a vertex."_w,
                            VertexStreamZeroStride, layout->StreamExtent(0));
        return D3DERR_INVALIDCALL;
    }
    // The binding stays at the buffer's start and the draw says where its
    // vertices begin, so consecutive draws of one stride bind nothing.
    const GLint first = m_Streaming.Write(pVertexStreamZeroData, static_cast<GLsizeiptr>(bytes), VertexStreamZeroStride);
    if (first < 0) {
        ReportDeviceFailure(u"DrawPrimitiveUP. Out of memory for %u vertices of %u bytes."_w, vertices,
                            VertexStreamZeroStride);
        return E_OUTOFMEMORY;
    }
    // The serial goes along with the name because GL may reuse a name for a new buffer.
    layout->BindStream(0, m_Streaming.Name(), m_Streaming.Serial(), 0, static_cast<GLsizei>(VertexStreamZeroStride));
    glDrawArrays(PrimitiveMode(PrimitiveType), first, static_cast<GLsizei>(vertices));
    // The layout now points stream 0 at the streaming buffer, so the next draw from vertex buffers
    // has to bind its streams again.
    m_Dirty |= kGroupStreams;
    return D3D_OK;
}

HRESULT CGLDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                           IDirect3DVertexDeclaration9** ppDecl)
{
    if (!ppDecl)
        return D3DERR_INVALIDCALL;
    // This value stands when an allocation throws before Create has stored a result of its own.
    HRESULT result = E_OUTOFMEMORY;
    try {
        *ppDecl = CGLVertexDeclaration::Create(this, pVertexElements, &result);
    } catch (const std::bad_alloc&) {
        *ppDecl = nullptr;
        ReportDeviceFailure(u"CreateVertexDeclaration. Out of memory."_w);
    }
    return result;
}

HRESULT CGLDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl)
{
    Count(&SDeviceStatistics::Declarations);
    // The draw sees a change of layout by its serial.
    auto* declaration = static_cast<CGLVertexDeclaration*>(pDecl);
    // Its vertex array lives in the context of the device that made it.
    if (declaration && !IsMine(declaration, u"SetVertexDeclaration"_w))
        return D3DERR_INVALIDCALL;
    // Referenced before the old one is released: setting the same declaration again could
    // otherwise drop its last reference and delete it.
    if (declaration)
        declaration->AddRefInternal();
    if (m_Declaration)
        m_Declaration->ReleaseInternal();
    m_Declaration = declaration;
    // A declaration and an FVF code exclude each other; GetFVF answers 0 while a declaration is
    // set.
    m_FVF = 0;
    return D3D_OK;
}

HRESULT CGLDevice::GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl)
{
    if (!ppDecl)
        return D3DERR_INVALIDCALL;
    *ppDecl = m_Declaration;
    if (m_Declaration)
        m_Declaration->AddRef();
    return D3D_OK;
}

HRESULT CGLDevice::SetFVF(DWORD FVF)
{
    Count(&SDeviceStatistics::FVFs);
    // A declaration would win over the code in CurrentLayout, so it has to go.
    if (m_Declaration)
        m_Declaration->ReleaseInternal();
    m_Declaration = nullptr;
    m_FVF = FVF;
    if (!FVF)
        return D3D_OK;
    try {
        // Built now so that CurrentLayout only needs a lookup at draw time. A code without a
        // layout still succeeds here; DrawPrimitive refuses it later.
        DeclarationForFVF(FVF);
    } catch (const std::bad_alloc&) {
        ReportDeviceFailure(u"SetFVF. Out of memory."_w);
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

HRESULT CGLDevice::GetFVF(DWORD* pFVF)
{
    if (!pFVF)
        return D3DERR_INVALIDCALL;
    *pFVF = m_FVF;
    return D3D_OK;
}

HRESULT CGLDevice::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                                   UINT Stride)
{
    Count(&SDeviceStatistics::StreamSources);
    if (StreamNumber >= kStreams)
        return D3DERR_INVALIDCALL;
    auto* buffer = static_cast<CGLVertexBuffer*>(pStreamData);
    if (buffer && !IsMine(buffer, u"SetStreamSource"_w))
        return D3DERR_INVALIDCALL;
    SStream& stream = m_Streams[StreamNumber];
    // Repeating the same binding leaves the streams unmarked, and the next draw has nothing to
    // bind for it.
    if (stream.buffer == buffer && stream.offset == OffsetInBytes && stream.stride == Stride)
        return D3D_OK;
    // Taken before the old reference is dropped, since the same buffer may be set again with
    // another offset or stride.
    if (buffer)
        buffer->AddRefInternal();
    if (stream.buffer)
        stream.buffer->ReleaseInternal();
    stream = {buffer, OffsetInBytes, Stride};
    m_Dirty |= kGroupStreams;
    return D3D_OK;
}

HRESULT CGLDevice::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes,
                                   UINT* pStride)
{
    if (StreamNumber >= kStreams || !ppStreamData || !pOffsetInBytes || !pStride)
        return D3DERR_INVALIDCALL;
    const SStream& stream = m_Streams[StreamNumber];
    *ppStreamData = stream.buffer;
    if (stream.buffer)
        stream.buffer->AddRef();
    *pOffsetInBytes = stream.offset;
    *pStride = stream.stride;
    return D3D_OK;
}

HRESULT CGLDevice::CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery)
{
    if (Type != D3DQUERYTYPE_EVENT)
        return D3DERR_NOTAVAILABLE;
    // A null pointer only asks whether this query type is supported.
    if (!ppQuery)
        return D3D_OK;
    try {
        *ppQuery = new CGLQuery(this);
    } catch (const std::bad_alloc&) {
        *ppQuery = nullptr;
        ReportDeviceFailure(u"CreateQuery. Out of memory."_w);
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

HRESULT CGLDevice::GetStatistics(SDeviceStatistics* out, BOOL lastFrame)
{
    // The last frame's counts are those set aside by Present; the totals have run since the device
    // was made.
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = lastFrame ? m_LastFrameStats : m_TotalStats;
    return D3D_OK;
}

HRESULT CGLDevice::SimulateDeviceLoss()
{
    // Skips the Lost state, as if the focus had already returned, so a Reset may follow at once.
    m_Loss = ELoss::NotReset;
    return D3D_OK;
}

HRESULT CGLDevice::SaveScreenshot(const unsigned short* file)
{
    if (!m_Context->MakeCurrent())
        return E_FAIL;
    return m_SwapChain.SaveScreenshot(file);
}

bool CGLDevice::ReadBackBuffer(std::vector<uint32_t>& pixels, UINT& width, UINT& height)
{
    // The read is attempted only with the context current, and a failure of either step gives
    // false.
    return m_Context->MakeCurrent() && SUCCEEDED(m_SwapChain.ReadBack(pixels, width, height));
}

bool CGLDevice::CountFits(const wchar16* member, UINT primitives)
{
    // The limit of 1,048,575 keeps vertex counts small too: that many separate triangles have
    // 3,145,725 vertices.
    if (primitives <= kMaxPrimitiveCount)
        return true;
    ReportDeviceFailure(u"%s. %u primitives are more than the %u of one draw."_w, member, primitives,
                        kMaxPrimitiveCount);
    return false;
}

// GL reads whatever follows a buffer's end (or faults) where Direct3D
// refuses the draw, so every vertex named must lie whole inside each stream.
HRESULT CGLDevice::CheckStreamRanges(UINT startVertex, UINT vertices) const
{
    const CGLVertexDeclaration* layout = CurrentLayout();
    if (!layout) {
        ReportDeviceFailure(u"DrawPrimitive. No vertex declaration or FVF code is set."_w);
        return D3DERR_INVALIDCALL;
    }
    // One past the last vertex, counted without the wrap of 32 bits.
    const uint64_t end = uint64_t(startVertex) + vertices;
    if (end > uint64_t(INT32_MAX)) {
        ReportDeviceFailure(u"DrawPrimitive. %u vertices from vertex %u are past the last a draw can name."_w, vertices,
                            startVertex);
        return D3DERR_INVALIDCALL;
    }
    // Visits the set bits only, as each step clears the lowest one: a mask of 5 checks stream 0,
    // then stream 2.
    for (uint32_t streams = layout->Traits().streamMask; streams; streams &= streams - 1) {
        const int s = std::countr_zero(streams);
        const SStream& stream = m_Streams[s];
        if (!stream.buffer)
            continue;
        // The last vertex needs only the bytes the layout reads, not a full stride: 4 vertices of
        // stride 32 with 24 bytes read need 3 * 32 + 24 = 120 bytes, not 128. The caller has ruled
        // out zero vertices, so end - 1 cannot wrap.
        const uint64_t needed = uint64_t(stream.offset) + (end - 1) * stream.stride + layout->StreamExtent(s);
        if (needed > stream.buffer->Length()) {
            ReportDeviceFailure(u"DrawPrimitive. Vertices %u to %u of stream %i (offset %u, stride %u) end past its %u bytes."_w,
                                startVertex, static_cast<UINT>(end - 1), s, stream.offset, stream.stride,
                                stream.buffer->Length());
            return D3DERR_INVALIDCALL;
        }
    }
    return D3D_OK;
}

CGLVertexDeclaration* CGLDevice::CurrentLayout() const
{
    // A declaration goes before the FVF code. Null means that the code was never prepared or has
    // no layout.
    if (m_Declaration)
        return m_Declaration;
    const auto it = m_FVFDeclarations.find(m_FVF);
    return it == m_FVFDeclarations.end() ? nullptr : it->second;
}

CGLVertexDeclaration* CGLDevice::DeclarationForFVF(DWORD fvf)
{
    const auto it = m_FVFDeclarations.find(fvf);
    if (it != m_FVFDeclarations.end())
        return it->second;
    // A code without a layout is remembered as null, so it is read only once.
    const auto slot = m_FVFDeclarations.emplace(fvf, nullptr).first;
    try {
        std::vector<D3DVERTEXELEMENT9> elements;
        HRESULT result = D3DERR_INVALIDCALL;
        if (CGLVertexDeclaration::ElementsFromFVF(fvf, elements))
            slot->second = CGLVertexDeclaration::Create(this, elements.data(), &result);
    } catch (const std::bad_alloc&) {
        // Without this the null entry would stay, and a passing shortage of memory would mark the
        // code as having no layout for good.
        m_FVFDeclarations.erase(slot);
        throw;
    }
    // The cache keeps the layout from here on, and the destructor gives its internal reference
    // back.
    if (slot->second)
        slot->second->BecomeDeviceOwned();
    return slot->second;
}

}  // namespace zelplat
