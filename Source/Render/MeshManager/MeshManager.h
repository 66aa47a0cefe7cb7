// The registry of all mesh data the library has loaded or built: mesh, point
// and triangle records behind the game's CMesh, CMeshPoint and CMeshTri
// handles, shared by file and model under a reference count, with the search
// directories of model files, the 2D rescale to the back buffer, the access
// the handles need to the parts of a record, and the drawing of a mesh's
// sub-meshes. The render system creates one and forwards the game's calls.
#pragma once

#include <memory>
#include <vector>

#include "Core/CoreTypes.h"
#include "Core/Math/AABBox3.h"
#include "Core/Math/Mat4.h"
#include "Core/Math/Rect2.h"
#include "Core/Math/Triangle3.h"
#include "Core/Math/Vec3.h"
#include "Core/Registry.h"
#include "Platform/Text/WideString.h"
#include "Render/MeshLoader/MeshLoader.h"
#include "Render/MeshManager/AnimationMeshInfo.h"
#include "Render/MeshManager/BaseMeshInfo.h"
#include "Render/MeshManager/Mesh.h"
#include "Render/MeshManager/MeshServices.h"
#include "Render/MeshManager/MeshTri.h"

namespace zelcore {

class CAnimationMesh;
class CMaterial;
struct SMeshInfo;
struct SMeshPointInfo;
struct SMeshTriInfo;

// Statuses are 0 or 0x80004005 unless a member says otherwise; every failure
// is reported first. The manager owns its reader and its records; handles
// must be released before the manager goes.
class CMeshManager {
  public:
    // Keeps a copy of services (an empty one is reported and kept) and makes
    // the reader.
    explicit CMeshManager(const SMeshServices& services);
    ~CMeshManager();
    CMeshManager(const CMeshManager&) = delete;
    CMeshManager& operator=(const CMeshManager&) = delete;

    // The render system hands the services again after the device or the
    // back-buffer size changed.
    void SetServices(const SMeshServices& services) { m_Services = services; }
    const SMeshServices& GetServices() const { return m_Services; }

    // Destroys every record and the reader; the search paths stay.
    ZELRESULT Release();
    // Destroys the shared records no handle uses.
    ZELRESULT FreeNullMemory();

    // A path that is absolute by the platform's rule is kept, others are made
    // absolute against the current directory now. No check for duplicates.
    void AddPath(const unsigned short* path);
    void DeletePathes();

    // mode 0 shares a record of the same file and model (a cached unused one
    // too), 1 makes a unique record, 2 a copy sharing the found record's
    // vertex buffers. The flags go to the reader (load textures, unique
    // textures, keep colours). The handle is released first.
    ZELRESULT LoadMesh(const unsigned short* file, CMesh& mesh, const unsigned short* modelName, int mode, bool flag1,
                       bool flag2, bool flag3);
    ZELRESULT LoadMesh(const unsigned short* file, CMesh& mesh, int modelNumber, int mode, bool flag1, bool flag2,
                       bool flag3);
    // Only mode 0 shares; other modes load a record of that kind.
    ZELRESULT LoadMesh(const unsigned short* file, CMeshPoint& mesh, const unsigned short* modelName, int mode);
    ZELRESULT LoadMesh(const unsigned short* file, CMeshPoint& mesh, int modelNumber, int mode);
    ZELRESULT LoadMesh(const unsigned short* file, CMeshTri& mesh, const unsigned short* modelName, int mode);
    ZELRESULT LoadMesh(const unsigned short* file, CMeshTri& mesh, int modelNumber, int mode);

    // A new empty unique record.
    ZELRESULT CreateMesh(CMesh& mesh, int is2D);
    ZELRESULT CreateMesh(CMeshPoint& mesh, int is2D);
    ZELRESULT CreateMesh(CMeshTri& mesh, int is2D);

    // 2D rectangles on the 1024 x 768 virtual screen, stored scaled to the
    // back buffer: (x1, y1) gets texture coordinate (0, 0), (x2, y2) (1, 1).
    ZELRESULT CreateMesh2D(CMesh& mesh, zelmath::Rect2<float>& rect);
    ZELRESULT CreateMesh2D(CMesh& mesh, zelmath::Rect2<float>& rect, CTexture& texture);
    ZELRESULT CreateMesh2D(CMesh& mesh, zelmath::Rect2<float>& rect, const unsigned short* textureFile, bool flag1,
                           bool flag2);
    ZELRESULT CreateMesh2D(CMeshTri& mesh, zelmath::Rect2<float>& rect);

    // target becomes another handle on source's record (target released
    // first).
    ZELRESULT AddRefMesh(const CMesh& source, CMesh& target);
    ZELRESULT AddRefMesh(const CMeshPoint& source, CMeshPoint& target);
    ZELRESULT AddRefMesh(const CMeshTri& source, CMeshTri& target);
    // target gets a new record copied from source's: vertex buffers cloned
    // (kind unique) or shared (kind copy), textures cloned or shared.
    ZELRESULT CloneMesh(const CMesh& source, CMesh& target, int cloneVertexBuffers, int cloneTextures);
    ZELRESULT CloneMesh(const CMeshPoint& source, CMeshPoint& target);
    ZELRESULT CloneMesh(const CMeshTri& source, CMeshTri& target);
    // Drops the handle's reference; a record no handle uses is destroyed
    // unless it is shared (kept for the next load) and force is 0.
    ZELRESULT DeleteMesh(CBaseMesh* mesh, int force);
    // Rescales a 2D record to the current back buffer.
    ZELRESULT ReInitMesh(CMesh& mesh);
    ZELRESULT ReInitMesh(CMeshPoint& mesh);
    ZELRESULT ReInitMesh(CMeshTri& mesh);

    // Model file queries: the file is found as loads find it; 0 when it is
    // not (reported) or there is no reader.
    DWORD GetCountModel(const unsigned short* file);
    int GetListNameModel(const unsigned short* file, std::vector<zel_string>& names, DWORD& count);
    int GetMatrixTransform(zelmath::Mat4<float>& out, const unsigned short* file, const unsigned short* modelName);
    int GetMatrixTransform(zelmath::Mat4<float>& out, const unsigned short* file, int modelNumber);
    int GetAABBox(zelmath::AABBox3<float>& out, const unsigned short* file, const unsigned short* modelName);
    int GetAABBox(zelmath::AABBox3<float>& out, const unsigned short* file, int modelNumber);
    int Is2DFileModel(const unsigned short* file);
    int IsFileModel(const unsigned short* file, const unsigned short* modelName);
    // The file as given (no search); 0x80004005 without a reader.
    ZELRESULT ConvertFileToFlash(const unsigned short* file, float a, float b);

    // Animated meshes. Mode 0 shares a record opened under the very text
    // given (the model number takes no part); any other mode loads a record of
    // that kind. The handle gets its own pose either way. Released first.
    ZELRESULT LoadAnimationMesh(const unsigned short* file, CAnimationMesh& mesh, int modelNumber, int mode);
    // target becomes another handle on source's record with a pose of its
    // own copied from source's, playing nothing (target released first).
    ZELRESULT CloneAnimationMesh(const CAnimationMesh& source, CAnimationMesh& target);
    // Drops the handle's reference and its pose; a record no handle uses is
    // destroyed unless it is shared and force is 0.
    ZELRESULT DeleteAnimationMesh(CAnimationMesh& mesh, int force);

    // Drawing, for the render system (which handles the 2D block and the
    // stream cache before it calls). Binds the declaration, the setting
    // (smooth from the material when useSmooth), the device material and the
    // textures on stages 0, 1, ...; reports and goes on; returns 0.
    ZELRESULT BindMaterial(CMaterial& material, int bindSeting, int bindTextures, int setMaterial, int useSmooth);
    // Each sub-mesh: its material (unless geometryOnly; alpha blending then
    // switched off unless keepAlphaBlend), its buffers on streams 0, 1, ...,
    // its triangles.
    ZELRESULT RenderMesh(const CMesh& mesh, int geometryOnly, int keepAlphaBlend);
    ZELRESULT RenderMeshEx(const CMesh& mesh, int bindSeting, int bindTextures, int setMaterial, int useSmooth);
    // Each sub-mesh: its material and buffers, then each bone group with the
    // handle's final matrices of its palette as world matrices 0 to 3 (each
    // times the world matrix the game set) and the vertex-blend state. The
    // world matrix and the blend state are put back afterwards, so what is
    // drawn next is drawn as if no animated mesh had been.
    ZELRESULT RenderAnimationMesh(const CAnimationMesh& mesh);

  protected:
    friend class CAnimationMesh;
    friend class CBaseMesh;
    friend class CMeshPoint;
    friend class CMeshTri;
    friend class CMesh;
    friend class CRenderSystem;

    // 1 and the path that opens (as given, else in the search paths), or 0.
    int FindFile(unsigned short* outPath, const unsigned short* name) const;
    // The record of a valid ID, or null after reporting.
    SBaseMeshInfo* GetMeshPoint(int id);
    // Enters a record (owned from now on) with count 1; its ID.
    int AddMesh(SBaseMeshInfo* record, int kind);
    int FindMesh(const unsigned short* file, const unsigned short* modelName) const;
    int FindMesh(const unsigned short* file, int modelNumber) const;

    ZELRESULT GetSubMesh(int id, int n, CSubMesh& out);
    ZELRESULT SetSubMesh(int id, int n, const CSubMesh& in);
    ZELRESULT AddSubMesh(int id, const CSubMesh& in);
    int GetSubMeshCount(int id);
    int GetSmooth(int id, int n);
    int SetSmooth(int id, int n, int smooth);
    int SetAllSmooth(int id, int smooth);
    int GetRenderSeting(int id, int n);
    int SetRenderSeting(int id, int n, int seting);
    int GetTexture(int id, int n, int stage, CTexture& out);
    int SetTexture(int id, int n, int stage, const CTexture& texture);
    int PushTexture(int id, int n, const CTexture& texture);
    int PopTexture(int id, int n);
    D3DMATERIAL9 GetD3DMaterial(int id, int n);
    int SetD3DMaterial(int id, int n, const D3DMATERIAL9& material);
    int SetAlphaMaterial(int id, int n, float alpha);
    int SetAlphaAll(int id, float alpha);
    int LoadTextureMesh(int id);
    int UnLoadTextureMesh(int id);

    zelmath::Vec3<float> GetPoint(int id, DWORD index, bool transformed);
    void GetListPoint(int id, zelmath::Vec3<float>* out, DWORD& count, bool transformed);
    void GetListPoint(int id, std::vector<zelmath::Vec3<float>>& out, DWORD& count, bool transformed);
    DWORD GetCountTri(int id);
    void GetListTri(int id, zelmath::Triangle3<float>* out, DWORD& count, bool transformed);
    void GetListTri(int id, std::vector<zelmath::Triangle3<float>>& out, DWORD& count, bool transformed);
    zelmath::Triangle3<float> GetTri(int id, DWORD index, bool transformed);

    // The animated record of a valid ID, or null after reporting.
    SAnimationMeshInfo* GetAnimationMeshPoint(int id);
    int AddAnimationMesh(SAnimationMeshInfo* record, int kind);
    // The first record not unique opened under exactly file, or -1.
    int FindAnimationMesh(const unsigned short* file) const;
    ZELRESULT GetAnimationSubMesh(int id, int n, CSubMesh& out);
    int GetAnimationSubMeshCount(int id);

    // The reader, null after Release.
    CMeshLoader* GetLoader() const { return m_Loader.get(); }

  private:
    // Which model of a file a load names.
    struct SModelKey {
        const unsigned short* m_Name;
        int m_Number;
    };

    // A record whose ID is valid (live and used), else null; nothing reported.
    SBaseMeshInfo* LiveRecord(int id);
    // The record of a valid ID as a mesh, point or triangle record; null
    // after reporting message with the ID when the ID is invalid.
    SMeshInfo* MeshOf(int id, const unsigned short* message);
    // Sub-mesh n of a valid ID, or null after reporting the first message
    // (invalid ID) or the second (invalid number).
    CSubMesh* SubMeshOf(int id, int n, const unsigned short* idMessage, const unsigned short* numberMessage);
    const SMeshPointInfo* PointsOf(int id, const unsigned short* message, bool& valid);
    zelmath::Vec3<float> PointOf(const SMeshPointInfo& record, uint32_t index, bool transformed) const;
    zelmath::Triangle3<float> TriangleOf(const SMeshTriInfo& record, std::size_t index, bool transformed) const;

    int FindMesh(const unsigned short* file, const SModelKey& key) const;
    ZELRESULT LoadStatic(const unsigned short* file, CMesh& mesh, const SModelKey& key, int mode, bool flag1,
                         bool flag2, bool flag3);
    // A new unique record of the handle's kind, the handle bound to it.
    template <class Record, class Handle> ZELRESULT CreateEmpty(Handle& mesh, int is2D);
    static void ClearCounts(CMesh& mesh);
    static void ClearCounts(CMeshPoint& mesh);
    template <class Record, class Handle>
    ZELRESULT LoadPointsOrTriangles(const unsigned short* file, Handle& mesh, const SModelKey& key, int mode);
    // The path a load or query uses: the reader's cached file when it is the
    // one named, else the search. False when neither finds it.
    bool ResolvePath(unsigned short* outPath, const unsigned short* file) const;
    // ask(path) with the resolved path of a model file query; 0 without a
    // reader, or after reporting message when the file is not found.
    template <class Ask> auto AskModelFile(const unsigned short* file, const unsigned short* message, Ask ask);
    void FillHandle(CMesh& mesh, int id, const SBaseMeshInfo& record);
    void FillHandle(CMeshPoint& mesh, int id, const SBaseMeshInfo& record);
    void FillBase(CBaseMesh& mesh, int id, const SBaseMeshInfo& record);
    void CopyHandle(const CBaseMesh& source, CBaseMesh& target);
    void DestroyRecord(int id);
    ZELRESULT RescalePoints(SMeshPointInfo& record, float newX, float newY) const;
    ZELRESULT Rescale(int id);
    int BeginCreate2D(CBaseMesh& mesh, SBaseMeshInfo* record);
    // The common steps and the position buffer of a 2D mesh.
    ZELRESULT CreatePositions2D(CMesh& mesh, const zelmath::Rect2<float>& rect);
    ZELRESULT DrawSubMeshes(const CMesh& mesh, int bindSeting, int bindTextures, int setMaterial, int useSmooth,
                            bool geometryOnly, int keepAlphaBlend);

    SAnimationMeshInfo* LiveAnimationRecord(int id);
    // The handle on record id with a new pose copied from the given one.
    void FillAnimationHandle(CAnimationMesh& mesh, int id, const SAnimationMeshInfo& record,
                             const std::vector<SAnimationBone>& bones, const CAnimationFrame& frame,
                             const CAnimationController& controller);
    void DestroyAnimationRecord(int id);
    // One bone group's palette and blend state; true when a matrix was sent.
    bool SendPalette(const SBoneGroup& group, const CAnimationMesh& mesh, const zelmath::Mat4f& world);

    std::unique_ptr<CMeshLoader> m_Loader;
    SMeshServices m_Services;
    CRegistry<std::unique_ptr<SBaseMeshInfo>> m_Meshes;
    CRegistry<std::unique_ptr<SAnimationMeshInfo>> m_AnimationMeshes;
    std::vector<zelplat::WString> m_Paths;
};

} // namespace zelcore
