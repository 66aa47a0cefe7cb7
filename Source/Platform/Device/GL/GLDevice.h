// The Direct3D 9 device on OpenGL 4.5. Calls record Direct3D state by its
// numbers in a shadow copy and mark the state groups they feed; a draw turns
// the dirty groups into GL state, picks the generated program for the
// fixed-function key, and draws. The device renders into the back buffer of
// its swap chain with a top-left origin; Present copies it to the window. The
// window layer tells the device of its window's focus and end: once the window
// is gone, the device and its objects can still be released in any order, but
// draws and Present fail.
#pragma once

#include "Platform/Device/D3D9Interfaces.h"
#include "Platform/Device/GL/FixedFunctionKey.h"
#include "Platform/Device/GL/GLContext.h"
#include "Platform/Device/GL/GLProgramCache.h"
#include "Platform/Device/GL/GLStreamingBuffer.h"
#include "Platform/Device/GL/GLSwapChain.h"
#include "Platform/Device/GL/StateTables.h"
#include "Platform/Device/GL/UniformBlocks.h"
#include "Platform/Window/WindowObject.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zelplat {

class CDeviceChild;
class CGLDirect3D;
class CGLTexture;
class CGLVertexBuffer;
class CGLVertexDeclaration;

class CGLDevice : public IDirect3DDevice9 {
public:
    // Check IsValid() after construction: false when no GL context could be made.
    CGLDevice(CGLDirect3D* d3d, HWND hwnd, SDL_Window* window, D3DDEVTYPE type, DWORD behavior,
              const D3DPRESENT_PARAMETERS& params);
    ~CGLDevice() override;

    bool IsValid() const { return m_Valid; }
    bool IsLost() const { return m_Loss != ELoss::None; }
    CGLContext& Context() { return *m_Context; }
    CGLSwapChain& SwapChain() { return m_SwapChain; }
    void CountDefaultPoolObject(int delta) { m_DefaultPoolObjects += delta; }
    // Re-applies every GL state at each draw, to show a fault in the change filter.
    static void SetReapplyEverything(bool on);
    static bool ReapplyEverything();
    // The back buffer as 0xAARRGGBB pixels, top row first, for tests and tools.
    bool ReadBackBuffer(std::vector<uint32_t>& pixels, UINT& width, UINT& height);
    bool BackBufferLockable() const { return (m_Params.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0; }

    HRESULT QueryInterface(REFIID riid, void** ppvObj) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT GetDirect3D(IDirect3D9** ppD3D9) override;
    HRESULT GetDeviceCaps(D3DCAPS9* pCaps) override;
    HRESULT GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                    const void* pDirtyRegion) override;
    HRESULT GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                          IDirect3DSurface9** ppBackBuffer) override;
    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                          IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override;
    HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                               IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
    HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* pViewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* pViewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* pMaterial) override;
    HRESULT GetMaterial(D3DMATERIAL9* pMaterial) override;
    HRESULT SetLight(DWORD Index, const D3DLIGHT9* pLight) override;
    HRESULT GetLight(DWORD Index, D3DLIGHT9* pLight) override;
    HRESULT LightEnable(DWORD Index, BOOL Enable) override;
    HRESULT GetLightEnable(DWORD Index, BOOL* pEnable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override;
    HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
    HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
    HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
    HRESULT GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override;
    HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, const void* pVertexStreamZeroData,
                            UINT VertexStreamZeroStride) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                    IDirect3DVertexDeclaration9** ppDecl) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) override;
    HRESULT SetFVF(DWORD FVF) override;
    HRESULT GetFVF(DWORD* pFVF) override;
    HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                            UINT Stride) override;
    HRESULT GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes,
                            UINT* pStride) override;
    HRESULT CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) override;
    HRESULT GetStatistics(SDeviceStatistics* out, BOOL lastFrame) override;
    HRESULT SimulateDeviceLoss() override;
    HRESULT SaveScreenshot(const unsigned short* file) override;

private:
    static constexpr int kStages = 8;
    static constexpr int kSamplers = 16;
    static constexpr int kStreams = 16;
    static constexpr int kWorldMatrices = 256;

    enum class ELoss { None, Lost, NotReset };

    struct SStream {
        CGLVertexBuffer* buffer = nullptr;
        UINT offset = 0;
        UINT stride = 0;
    };
    struct SLightSlot {
        D3DLIGHT9 light;
        bool enabled = false;
    };

    static void OnWindowChange(HWND window, EWindowChange change, void* self);

    bool CreateSwapChain();
    void DestroySwapChain();
    // False, with a report naming the member, when the object is another device's.
    bool IsMine(const CDeviceChild* child, const wchar16* member) const;
    // False, with a report, once the window to draw for is gone.
    bool HasWindow(const wchar16* member) const;
    // False, with a report, for more primitives than one draw may have.
    static bool CountFits(const wchar16* member, UINT primitives);
    // D3D_OK when every stream the layout reads holds the draw's vertices.
    HRESULT CheckStreamRanges(UINT startVertex, UINT vertices) const;
    void ResetStates();
    void SetStatesToDefaults();
    void Count(DWORD SDeviceStatistics::*field, DWORD amount = 1);

    HRESULT PrepareDraw();
    void ApplyBlend();
    void ApplyDepth();
    void ApplyStencil();
    void ApplyRaster();
    void ApplyViewport();
    void ApplyVertexInput();
    void ApplyStreams();
    void ApplyTextures();
    void ApplySamplers();
    void ApplyTransforms();
    void ApplyConstants();
    void ApplyLights();
    SFixedFunctionKey BuildKey() const;
    void ApplyProjection();
    void UpdateDerivedTransforms(bool worldViewProj);
    void DeriveWorldViewProj();
    void CollectActiveLights();
    CGLVertexDeclaration* CurrentLayout() const;
    CGLVertexDeclaration* DeclarationForFVF(DWORD fvf);

    ULONG m_Refs = 1;
    bool m_Valid = false;
    CGLDirect3D* m_D3D;
    HWND m_Hwnd;
    // Null once the window is gone.
    SDL_Window* m_Window;
    D3DDEVTYPE m_Type;
    DWORD m_Behavior;
    D3DPRESENT_PARAMETERS m_Params;
    std::unique_ptr<CGLContext> m_Context;
    ELoss m_Loss = ELoss::None;
    bool m_InScene = false;
    int m_DefaultPoolObjects = 0;

    CGLSwapChain m_SwapChain;

    DWORD m_RenderStates[kRenderStateCount];
    DWORD m_StageStates[kStages][kStageStateCount];
    DWORD m_SamplerStates[kSamplers][kSamplerStateCount];
    D3DMATRIX m_View, m_Projection;
    D3DMATRIX m_World[kWorldMatrices];
    D3DMATRIX m_TextureTransforms[kStages];
    D3DVIEWPORT9 m_Viewport;
    D3DMATERIAL9 m_Material;
    std::map<DWORD, SLightSlot> m_Lights;
    std::vector<const D3DLIGHT9*> m_ActiveLights;
    CGLTexture* m_Textures[kSamplers] = {};
    SStream m_Streams[kStreams];
    CGLVertexDeclaration* m_Declaration = nullptr;
    DWORD m_FVF = 0;
    std::unordered_map<DWORD, CGLVertexDeclaration*> m_FVFDeclarations;

    uint32_t m_Dirty = kGroupAll;
    uint32_t m_DirtySamplers = 0xffff;
    uint64_t m_AppliedLayout = 0;  // the layout's serial
    SFixedFunctionKey m_Key = {};
    SProgram* m_Program = nullptr;
    // Raised when the inputs of the transform or projection uniforms change;
    // each program remembers the versions it was given, so going back to a
    // program uploads only what changed meanwhile.
    uint64_t m_TransformVersion = 1, m_ProjectionVersion = 1, m_ViewVersion = 1;
    CGLProgramCache m_Programs;
    // The products of the transforms, worked out once per change of their inputs
    // whatever the number of programs they go to.
    struct SDerivedTransforms {
        D3DMATRIX shiftedProjection;
        D3DMATRIX worldView[8];  // world-view i at 2i, its normal matrix at 2i + 1
        D3DMATRIX worldViewProj[2];  // world-view-projection, then the normal matrix
        D3DMATRIX viewProjection;
        uint64_t projectionVersion = 0, transformVersion = 0, viewProjectionVersion = 0, viewOfViewProjection = 0;
        int worldViews = 0;  // world-view pairs up to date
        bool worldViewProjKnown = false;
    } m_Derived;

    SFixedFunctionBlock m_ConstantBlock = {};
    SFixedFunctionBlock m_UploadedBlock = {};
    bool m_BlockUploaded = false;
    GLuint m_ConstantUbo = 0;
    GLuint m_Samplers[kSamplers] = {};
    struct SAppliedSampler {
        DWORD values[kSamplerStateCount];
        bool known = false;
    } m_AppliedSamplers[kSamplers];
    GLuint m_WhiteTexture = 0;
    CGLStreamingBuffer m_Streaming;

    SDeviceStatistics m_FrameStats = {}, m_LastFrameStats = {}, m_TotalStats = {};
};

}  // namespace zelplat
