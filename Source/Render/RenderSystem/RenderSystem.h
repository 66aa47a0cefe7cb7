// The one object through which a game draws: it owns the Direct3D object,
// the device, the adapter table, the end-of-frame query and the resource
// managers, runs the frame and the device's loss and rebuild, switches between
// the 3D camera and the 2D pixel space, and passes resource calls on to the
// manager that owns them.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/AABBox3.h"
#include "Core/Math/Mat4.h"
#include "Core/Math/Rect2.h"
#include "Core/Math/Vec3.h"
#include "Core/Math/Vec4.h"
#include "Core/Report.h"
#include "Platform/Device/D3D9Interfaces.h"
#include "Render/RenderSystem/DevInitParams.h"
#include <vector>

namespace zelcore {

class CCore;
class CAddapterInfo;
class CVertexBufferManager;
class CTextureManager;
class CRenderSetingsManager;
class CLightManager;
class CAnimationMesh;
class CMeshManager;
class CFontManager;
class CFont;
class CMesh;
class CMeshPoint;
class CMeshTri;
struct SMeshServices;
class CVertexBuffer;
class CTexture;
class CMaterial;
class CRenderSeting;
struct SFindModeParams;
struct SDisplayModeI;

// Statuses are ZEL_OK or ZEL_FAIL, reported before they are returned; members
// that pass a device call on return the device's own result. Handles the game
// holds (textures, vertex buffers, materials) belong to managers this object
// owns: they must be released before Release, Init or the destructor.
class CRenderSystem {
  public:
    // Keeps core (not owned; null is accepted), creates the Direct3D object and
    // the adapter table. A failure of either is reported; Init then refuses.
    explicit CRenderSystem(CCore* core);
    ~CRenderSystem();
    CRenderSystem(const CRenderSystem&) = delete;
    CRenderSystem& operator=(const CRenderSystem&) = delete;

    // Releases an earlier device, creates the device in hwnd and the managers,
    // and loads the default render settings. Writes 0 into params.m_Wide when
    // the wide-screen correction does not apply. A failure leaves whatever was
    // created before it in place.
    ZELRESULT Init(HWND hwnd, SDevInitParams& params);
    // After ReleaseAndSave: a new device, and every manager rebuilt on it.
    ZELRESULT ReInit(HWND hwnd, SDevInitParams& params);
    // Applies the wide-screen request anew when params has the stored size and
    // is full screen, as the stored one is; changes nothing otherwise. Always 0.
    ZELRESULT ReWide(SDevInitParams& params);
    // Frees the managers, the query and the device. Always 0.
    ZELRESULT Release();
    // Frees every device object while the managers keep what rebuilds them
    // (the save files "vbmanager.ds" and "tmanager.ds"), then the device.
    ZELRESULT ReleaseAndSave();
    // Resets the lost device with its kept parameters and lets the managers
    // send their state again. Always 0; failures are only reported.
    ZELRESULT Reset();
    // ZEL_OK when the frame may be drawn, ZEL_FAIL while it may not (the
    // device is lost, or was reset during this call).
    ZELRESULT TestCooperativeLevel();

    ZELRESULT Begin();
    // Ends the scene and presents, then waits for the previous frame's end
    // marker, so the processor runs at most one frame ahead. 0 without
    // presenting while the device is lost.
    ZELRESULT End();
    ZELRESULT End(const RECT* source, const RECT* dest, HWND window, const void* dirtyRegion);
    ZELRESULT Clear();
    ZELRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil);
    void SetColorClear(D3DCOLOR color) { m_ColorClear = color; }
    D3DCOLOR GetColorClear() const { return m_ColorClear; }

    // The back-buffer size, 0 by 0 without a device.
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    void UpdateSizeDesktop();
    // The desktop is wider than four to three.
    bool GetTempWideRegim() const;
    void UpdateWideKoef();
    float GetWideKoef() const { return m_WideKoef; }
    bool IsWideMode() const { return m_WideKoef > 1.0f; }

    HRESULT GetDeviceCaps(D3DCAPS9* caps);
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface);
    HRESULT CheckDeviceFormat(D3DRESOURCETYPE type, DWORD usage, D3DFORMAT format);
    // The device, without a reference added; null before Init and after a release.
    IDirect3DDevice9* GetDevice() const { return m_Device; }

    // Transforms and the 2D block.
    ZELRESULT Begin2DDraw(bool force);
    ZELRESULT End2DDraw(bool force);
    HRESULT SetTransform(DWORD state, const zelmath::Mat4f* matrix);
    HRESULT SetTransformIdentity();
    HRESULT GetTransform(DWORD state, zelmath::Mat4f* matrix);
    // The world matrix with its x and y translation cut to whole pixels
    // (less half a pixel when halfPixel is non-zero).
    HRESULT SetTransform2DWorld2D(const zelmath::Mat4f* matrix, int halfPixel);
    // The world matrix with its x and z translation moved onto the back
    // buffer's pixel grid of the orthographic view set by Set2DOrthoInfo.
    HRESULT SetTransform3DWorld2D(const zelmath::Mat4f* matrix, int halfPixel);
    void Set2DOrthoInfo(float width, float height);
    float GetOrthoFovX() const { return m_OrthoWidth; }
    float GetOrthoFovY() const { return m_OrthoHeight; }

    // Drawing.
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count);
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride);
    ZELRESULT SetVertexBuffer(UINT stream, const CVertexBuffer& buffer, UINT offset);
    HRESULT SetFVF(DWORD fvf);
    HRESULT SetMaterial(const D3DMATERIAL9* material);
    ZELRESULT BindTexture(DWORD stage, CTexture& texture);
    // Binds the declaration, then as asked the setting, the device material
    // and the textures on stages 0, 1, ...; failures are reported. Always 0.
    ZELRESULT BindMaterial(CMaterial& material, int bindSeting, int bindTextures, int setMaterial, int useSmooth);

    // The managers (null before Init).
    CVertexBufferManager* GetVertexBufferManager() const { return m_VertexBufferManager; }
    CTextureManager* GetTextureManager() const { return m_TextureManager; }
    CRenderSetingsManager* GetRenderSetingsManager() const { return m_RenderSetingsManager; }
    CMeshManager* GetMeshManager() const { return m_MeshManager; }
    CFontManager* GetFontManager() const { return m_FontManager; }

    // Meshes (the mesh manager's members of the same names). Without the mesh
    // manager loads report "LoadMesh. Null mesh manager!!!", creations
    // "CreateMesh. Null mesh manager!!!", and fail; queries give 0.
    ZELRESULT LoadMesh(const unsigned short* file, CMesh& mesh, const unsigned short* modelName, int mode, bool flag1,
                       bool flag2, bool flag3);
    ZELRESULT LoadMesh(const unsigned short* file, CMesh& mesh, int modelNumber, int mode, bool flag1, bool flag2,
                       bool flag3);
    ZELRESULT LoadMesh(const unsigned short* file, CMeshPoint& mesh, const unsigned short* modelName, int mode);
    ZELRESULT LoadMesh(const unsigned short* file, CMeshPoint& mesh, int modelNumber, int mode);
    ZELRESULT LoadMesh(const unsigned short* file, CMeshTri& mesh, const unsigned short* modelName, int mode);
    ZELRESULT LoadMesh(const unsigned short* file, CMeshTri& mesh, int modelNumber, int mode);
    ZELRESULT CreateMesh(CMesh& mesh, int is2D);
    ZELRESULT CreateMesh(CMeshPoint& mesh, int is2D);
    ZELRESULT CreateMesh(CMeshTri& mesh, int is2D);
    ZELRESULT CreateMesh2D(CMesh& mesh, zelmath::Rect2<float>& rect);
    ZELRESULT CreateMesh2D(CMesh& mesh, zelmath::Rect2<float>& rect, CTexture& texture);
    ZELRESULT CreateMesh2D(CMesh& mesh, zelmath::Rect2<float>& rect, const unsigned short* textureFile, bool flag1,
                           bool flag2);
    ZELRESULT CreateMesh2D(CMeshTri& mesh, zelmath::Rect2<float>& rect);
    DWORD GetCountModel(const unsigned short* file);
    int GetListNameModel(const unsigned short* file, std::vector<zel_string>& names, DWORD& count);
    int GetMatrixTransform(zelmath::Mat4f& out, const unsigned short* file, const unsigned short* modelName);
    int GetMatrixTransform(zelmath::Mat4f& out, const unsigned short* file, int modelNumber);
    int GetAABBox(zelmath::AABBox3<float>& out, const unsigned short* file, const unsigned short* modelName);
    int GetAABBox(zelmath::AABBox3<float>& out, const unsigned short* file, int modelNumber);
    int Is2DFileModel(const unsigned short* file);
    int IsFileModel(const unsigned short* file, const unsigned short* modelName);
    void AddModelPath(const unsigned short* path);
    void FreeNullMesh();
    // 0x80004005 without the mesh manager, unreported.
    ZELRESULT ConvertFileToFlash(const unsigned short* file, float a, float b);
    // Draws each sub-mesh with its material (unless geometryOnly; alpha
    // blending then switched off unless keepAlphaBlend), in the 2D pixel space
    // for a 2D mesh and the 3D view otherwise.
    ZELRESULT RenderMesh(const CMesh& mesh, int geometryOnly, int keepAlphaBlend);
    ZELRESULT RenderMeshEx(const CMesh& mesh, int bindSeting, int bindTextures, int setMaterial, int useSmooth);
    // An animated mesh in the 3D view, placed by the world matrix the game
    // set: each bone group blends with its bones' matrices (world matrices 0
    // to 3); the world matrix and the blend state are put back afterwards.
    // Without the mesh manager reports "RenderAnimationMesh. Null mesh
    // manager!!!" and fails.
    ZELRESULT RenderAnimationMesh(const CAnimationMesh& mesh);
    // The mesh manager's LoadAnimationMesh(file, mesh, second, first): the
    // two numbers change places. Without the mesh manager reports
    // "LoadAnimationMesh. Null mesh manager!!!" and fails.
    ZELRESULT LoadAnimationMesh(const unsigned short* file, CAnimationMesh& mesh, int first, int second);

    // The adapter table.
    HRESULT FindMode(const SFindModeParams& params, SDisplayModeI& out) const;
    HRESULT FindMode(D3DDEVTYPE type, int fullScreen, D3DDISPLAYMODE mode) const;
    D3DFORMAT GetDepthFormat(D3DDEVTYPE type, D3DFORMAT adapterFormat) const;

    // Resource members whose manager is missing report "Null memory" and fail,
    // except the Add and FreeNull members, which then do nothing.

    // Vertex buffers.
    ZELRESULT CreateVertexBuffer(UINT length, UINT sizeElement, DWORD usage, DWORD fvf, D3DPOOL pool,
                                 CVertexBuffer& buffer);
    void AddInfoBuffer(DWORD usage, DWORD fvf, D3DPOOL pool, int heapSize);
    void AddLogInfoForBuffers();
    void FreeNullBuffer();

    // Textures.
    ZELRESULT LoadTexture(const unsigned short* file, CTexture& texture, bool load, bool unique);
    ZELRESULT LoadTexture(const unsigned short* dir, const unsigned short* file, CTexture& texture, bool load,
                          bool unique);
    ZELRESULT CreateTexture(CTexture& texture, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                            D3DPOOL pool);
    void AddTexturePath(const unsigned short* path);
    void FreeNullTexture();

    // Render settings and vertex declarations; lookups give -1 without the manager.
    int CreateRenderSeting(const CRenderSeting& seting);
    int GetRenderSetingID(const unsigned short* name) const;
    ZELRESULT GetNameRenderSeting(int id, unsigned short* name) const;
    ZELRESULT BindRenderSeting(int id, int smooth);
    ZELRESULT SetRenderState(DWORD state, DWORD value);
    ZELRESULT SetTextureStageState(DWORD stage, DWORD state, DWORD value);
    ZELRESULT SetSamplerState(DWORD sampler, DWORD state, DWORD value);
    int GetDeclarationID(const unsigned short* name) const;
    ZELRESULT GetNameDeclaration(int id, unsigned short* name) const;
    ZELRESULT BindDeclaration(int id);

    // Frees the unused records of every manager.
    void FreeNullMemory();

    // Fonts: the font manager's members; failures are reported again here.
    ZELRESULT AddResourceFont(const unsigned short* texture, const unsigned short* metrics);
    ZELRESULT AddResourceFont(const unsigned short* texture, const unsigned short* effectTexture,
                              const unsigned short* metrics);
    ZELRESULT DeleteResourceFont(const unsigned short* name);
    ZELRESULT CreateFontW(CFont& font, const unsigned short* name, int size, int bold, int inMemory, int resource,
                          DWORD maxChars);
    ZELRESULT GetTextLength(float& w, float& h, CFont& font, const unsigned short* text);
    ZELRESULT GetCharLength(CFont& font, unsigned short c, float& w, float& h);
    // Draws text in the 2D pixel space: laid out into the font's quads (see
    // CFontManager::DrawTextW), then drawn with the font's text setting,
    // material and atlas, after a shadow pass (mode 1: drawn where the text
    // would be, the text then one pixel right and down, the world matrix put
    // back after it) or an effect pass (mode 2, for fonts with an effect
    // texture).
    ZELRESULT DrawTextW(CFont& font, const zelmath::Rect2<float>& rect, const unsigned short* text, int clip,
                        DWORD colour, DWORD mode, DWORD effectColour, DWORD flags);
    ZELRESULT DrawTextW(CFont& font, const zelmath::Rect2<float>& rect, const unsigned short* text, int clip,
                        DWORD colour, DWORD flags);
    // The text in a 1000 by 800 rectangle whose top-left corner is (x, y);
    // the point is given y first.
    ZELRESULT DrawTextW(CFont& font, float y, float x, const unsigned short* text, DWORD colour, DWORD mode,
                        DWORD effectColour);

    // Lights: the light manager's results (an ID, or 1 and 0); -1 or 0 without it.
    int CreateLight();
    int EnableLight(int id, bool enable);
    void DisableAllLights();
    int DeleteLight(int& id);
    int UpdateLight(int id);
    int SetTypeLight(int id, D3DLIGHTTYPE type);
    int SetDiffuseLight(int id, const zelmath::Vec4f& colour);
    int SetSpecularLight(int id, const zelmath::Vec4f& colour);
    int SetAmbientLight(int id, const zelmath::Vec4f& colour);
    int SetPositionLight(int id, const zelmath::Vec3f& position);
    int SetDirectionLight(int id, const zelmath::Vec3f& direction);
    int SetRangeLight(int id, float value);
    int SetFalloffLight(int id, float value);
    int SetThetaLight(int id, float value);
    int SetPhiLight(int id, float value);
    int SetAttenuation0Light(int id, float value);
    int SetAttenuation1Light(int id, float value);
    int SetAttenuation2Light(int id, float value);

  protected:
    ZELRESULT CreateDevice(HWND hwnd, const SDevInitParams& params);

  private:
    // Managers in creation order; messages names the member that reports.
    ZELRESULT CreateManagers(bool reinit);
    ZELRESULT ReInitManagers();
    void LoadDefaultSetings();
    void DestroyManagers();
    void FreeUnused();
    // The 2D view and projection from the depth-stencil surface's size, the
    // wide-screen correction as params asks; the back-buffer size.
    void SetUp2DView(SDevInitParams& params);
    enum class EWide { NotAsked, Applied, NarrowDesktop };
    // The wide coefficient params asks for and the desktop allows; params'
    // request := 0 when it is not applied.
    EWide ChooseWide(SDevInitParams& params);
    // The matrices to identity; false when the device has no depth-stencil
    // surface, else its size.
    bool Read2DSurfaceSize(int& width, int& height);
    // The 2D projection (widened by the coefficient) and view for a back
    // buffer of width by height, which becomes the stored size; 2D state 0.
    void Build2DMatrices(int width, int height);
    // True, after reporting "Null memory" at the caller's place, when object is null.
    static bool Missing(const void* object,
                        SReportFormat message = SReportFormat(ZW("Null memory\n"), __builtin_FILE(), __builtin_LINE()));
    void CreateFrameQuery(const unsigned short* failure);
    void ReleaseFrameQuery();
    void ReleaseDevice();
    // The device's view and projection := the 2D ones, saving the 3D ones
    // first when the 3D ones are on the device.
    void Put2DMatrices();
    void ClearStreamCacheIfDirty();
    HRESULT SetWorld(const zelmath::Mat4f& world);
    // The font manager's part in CreateManagers, FreeUnused and DestroyManagers.
    bool CreateFontManager(bool reinit);
    void FreeUnusedFonts();
    void DestroyFontManager();
    // One pass of a text: material, setting and texture, then the quads.
    ZELRESULT DrawFontBuffer(CFont& font, const D3DMATERIAL9& material, int seting, CTexture& texture,
                             bool setingFirst);
    void ResetManagers();
    // What the mesh manager draws and loads through, with the back-buffer size.
    SMeshServices MeshServices() const;
    // The mesh manager made (or, on ReInit, handed the new device).
    bool EnsureMeshManager(bool reinit);
    // The 2D block around a 2D mesh, or the 3D view for another one.
    void EnterMeshSpace(int is2D);

    // Kept for the core object's own use; nothing here calls it.
    [[maybe_unused]] CCore* m_Core = nullptr;
    CVertexBufferManager* m_VertexBufferManager = nullptr;
    CRenderSetingsManager* m_RenderSetingsManager = nullptr;
    CTextureManager* m_TextureManager = nullptr;
    CMeshManager* m_MeshManager = nullptr;
    CFontManager* m_FontManager = nullptr;
    CLightManager* m_LightManager = nullptr;
    IDirect3D9* m_D3D = nullptr;
    IDirect3DDevice9* m_Device = nullptr;
    D3DPRESENT_PARAMETERS m_PresentParams = {};
    DWORD m_ClearFlags = 0;
    zelmath::Mat4f m_Projection2D = zelmath::Mat4f::Identity();
    zelmath::Mat4f m_View2D = zelmath::Mat4f::Identity();
    zelmath::Mat4f m_Identity = zelmath::Mat4f::Identity();
    zelmath::Mat4f m_SavedProjection = zelmath::Mat4f::Identity();
    zelmath::Mat4f m_SavedView = zelmath::Mat4f::Identity();
    // 0: the 3D matrices are on the device; 1: a 2D block is open; -1: the
    // block was closed but its matrices are still on the device.
    int m_2DState = 0;
    int m_WorldIsIdentity = 0;
    // Set by draws from memory, which leave the streams the vertex buffer
    // manager believes bound unknown.
    int m_StreamCacheDirty = 0;
    D3DCOLOR m_ColorClear = 0xFF000000;
    int m_DeviceLost = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_TextDeclaration = -1;
    SDevInitParams m_DevParams = {};
    IDirect3DQuery9* m_FrameQuery = nullptr;
    float m_WideKoef = 1.0f;
    float m_OrthoWidth = 40.0f;
    float m_OrthoHeight = 30.0f;
    int m_DesktopWidth = 0;
    int m_DesktopHeight = 0;
    CAddapterInfo* m_AddapterInfo = nullptr;
};

} // namespace zelcore
