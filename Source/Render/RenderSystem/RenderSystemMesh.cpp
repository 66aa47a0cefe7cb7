// The render system's mesh members: loads, creations and model file queries
// passed on to the mesh manager, the drawing of a static mesh in the 2D pixel
// space or the 3D view as the mesh asks, and of an animated mesh in the 3D
// view.
#include "Render/RenderSystem/RenderSystem.h"

#include "Core/Report.h"
#include "Render/MeshManager/MeshManager.h"

namespace zelcore {

namespace {

// The manager, or null after reporting message.
CMeshManager* Meshes(CMeshManager* manager, SReportFormat message)
{
    // The report does not stop anything: null still goes back, so whoever calls this must test the
    // pointer before using it.
    if (manager == nullptr) ReportError(message);
    return manager;
}

// call(manager)'s status, or 0x80004005 after reporting message without one.
template <class Call> ZELRESULT Forward(CMeshManager* manager, SReportFormat message, Call call)
{
    // The call runs before Forward returns, which is why the lambdas below may capture their
    // parameters by reference. They receive the manager as a reference and need no null test of
    // their own.
    CMeshManager* meshes = Meshes(manager, message);
    return meshes != nullptr ? call(*meshes) : ZEL_FAIL;
}

// One text serves all the LoadMesh overloads, and the next one serves CreateMesh and CreateMesh2D
// alike, so the log names the kind of call but not the overload.
const unsigned short* const kNoManagerLoad = ZW("LoadMesh. Null mesh manager!!!");
const unsigned short* const kNoManagerCreate = ZW("CreateMesh. Null mesh manager!!!");

} // namespace

ZELRESULT CRenderSystem::LoadMesh(const unsigned short* file, CMesh& mesh, const unsigned short* modelName, int mode,
                                  bool flag1, bool flag2, bool flag3)
{
    return Forward(m_MeshManager, kNoManagerLoad, [&](CMeshManager& meshes) {
        return meshes.LoadMesh(file, mesh, modelName, mode, flag1, flag2, flag3);
    });
}

// The model is chosen by number instead of by name. A literal 0 in third place matches int exactly
// and lands here, while nullptr goes to the overload that takes a name.
ZELRESULT CRenderSystem::LoadMesh(const unsigned short* file, CMesh& mesh, int modelNumber, int mode, bool flag1,
                                  bool flag2, bool flag3)
{
    return Forward(m_MeshManager, kNoManagerLoad, [&](CMeshManager& meshes) {
        return meshes.LoadMesh(file, mesh, modelNumber, mode, flag1, flag2, flag3);
    });
}

// The point and triangle mesh overloads take no flags; only the CMesh ones carry the three extra
// bools.
ZELRESULT CRenderSystem::LoadMesh(const unsigned short* file, CMeshPoint& mesh, const unsigned short* modelName,
                                  int mode)
{
    return Forward(m_MeshManager, kNoManagerLoad,
                   [&](CMeshManager& meshes) { return meshes.LoadMesh(file, mesh, modelName, mode); });
}

ZELRESULT CRenderSystem::LoadMesh(const unsigned short* file, CMeshPoint& mesh, int modelNumber, int mode)
{
    return Forward(m_MeshManager, kNoManagerLoad,
                   [&](CMeshManager& meshes) { return meshes.LoadMesh(file, mesh, modelNumber, mode); });
}

ZELRESULT CRenderSystem::LoadMesh(const unsigned short* file, CMeshTri& mesh, const unsigned short* modelName, int mode)
{
    return Forward(m_MeshManager, kNoManagerLoad,
                   [&](CMeshManager& meshes) { return meshes.LoadMesh(file, mesh, modelName, mode); });
}

ZELRESULT CRenderSystem::LoadMesh(const unsigned short* file, CMeshTri& mesh, int modelNumber, int mode)
{
    return Forward(m_MeshManager, kNoManagerLoad,
                   [&](CMeshManager& meshes) { return meshes.LoadMesh(file, mesh, modelNumber, mode); });
}

ZELRESULT CRenderSystem::CreateMesh(CMesh& mesh, int is2D)
{
    return Forward(m_MeshManager, kNoManagerCreate,
                   [&](CMeshManager& meshes) { return meshes.CreateMesh(mesh, is2D); });
}

ZELRESULT CRenderSystem::CreateMesh(CMeshPoint& mesh, int is2D)
{
    return Forward(m_MeshManager, kNoManagerCreate,
                   [&](CMeshManager& meshes) { return meshes.CreateMesh(mesh, is2D); });
}

ZELRESULT CRenderSystem::CreateMesh(CMeshTri& mesh, int is2D)
{
    return Forward(m_MeshManager, kNoManagerCreate,
                   [&](CMeshManager& meshes) { return meshes.CreateMesh(mesh, is2D); });
}

// The rectangle is a non-const reference in all the CreateMesh2D overloads, so the manager is free
// to write to it. Pass a copy if the original values are still needed.
ZELRESULT CRenderSystem::CreateMesh2D(CMesh& mesh, zelmath::Rect2<float>& rect)
{
    return Forward(m_MeshManager, kNoManagerCreate,
                   [&](CMeshManager& meshes) { return meshes.CreateMesh2D(mesh, rect); });
}

ZELRESULT CRenderSystem::CreateMesh2D(CMesh& mesh, zelmath::Rect2<float>& rect, CTexture& texture)
{
    return Forward(m_MeshManager, kNoManagerCreate,
                   [&](CMeshManager& meshes) { return meshes.CreateMesh2D(mesh, rect, texture); });
}

ZELRESULT CRenderSystem::CreateMesh2D(CMesh& mesh, zelmath::Rect2<float>& rect, const unsigned short* textureFile,
                                      bool flag1, bool flag2)
{
    return Forward(m_MeshManager, kNoManagerCreate,
                   [&](CMeshManager& meshes) { return meshes.CreateMesh2D(mesh, rect, textureFile, flag1, flag2); });
}

ZELRESULT CRenderSystem::CreateMesh2D(CMeshTri& mesh, zelmath::Rect2<float>& rect)
{
    return Forward(m_MeshManager, kNoManagerCreate,
                   [&](CMeshManager& meshes) { return meshes.CreateMesh2D(mesh, rect); });
}

// The file queries from here on answer 0 without a report when the manager is missing, so a caller
// cannot tell that case from a count that is really 0.
DWORD CRenderSystem::GetCountModel(const unsigned short* file)
{
    return m_MeshManager ? m_MeshManager->GetCountModel(file) : 0;
}

// Without a manager neither names nor count is written, so initialise count before the call or
// look at the return value first.
int CRenderSystem::GetListNameModel(const unsigned short* file, std::vector<zel_string>& names, DWORD& count)
{
    return m_MeshManager ? m_MeshManager->GetListNameModel(file, names, count) : 0;
}

// On the 0 returned for a missing manager, out keeps its earlier contents; test the result before
// using the matrix. The bounding box queries below behave the same way.
int CRenderSystem::GetMatrixTransform(zelmath::Mat4f& out, const unsigned short* file, const unsigned short* modelName)
{
    return m_MeshManager ? m_MeshManager->GetMatrixTransform(out, file, modelName) : 0;
}

int CRenderSystem::GetMatrixTransform(zelmath::Mat4f& out, const unsigned short* file, int modelNumber)
{
    return m_MeshManager ? m_MeshManager->GetMatrixTransform(out, file, modelNumber) : 0;
}

int CRenderSystem::GetAABBox(zelmath::AABBox3<float>& out, const unsigned short* file, const unsigned short* modelName)
{
    return m_MeshManager ? m_MeshManager->GetAABBox(out, file, modelName) : 0;
}

int CRenderSystem::GetAABBox(zelmath::AABBox3<float>& out, const unsigned short* file, int modelNumber)
{
    return m_MeshManager ? m_MeshManager->GetAABBox(out, file, modelNumber) : 0;
}

int CRenderSystem::Is2DFileModel(const unsigned short* file)
{
    return m_MeshManager ? m_MeshManager->Is2DFileModel(file) : 0;
}

int CRenderSystem::IsFileModel(const unsigned short* file, const unsigned short* modelName)
{
    return m_MeshManager ? m_MeshManager->IsFileModel(file, modelName) : 0;
}

void CRenderSystem::AddModelPath(const unsigned short* path)
{
    if (m_MeshManager) m_MeshManager->AddPath(path);
}

void CRenderSystem::FreeNullMesh()
{
    if (m_MeshManager) m_MeshManager->FreeNullMemory();
}

ZELRESULT CRenderSystem::ConvertFileToFlash(const unsigned short* file, float a, float b)
{
    return m_MeshManager ? m_MeshManager->ConvertFileToFlash(file, a, b) : ZEL_FAIL;
}

// m_2DState is 0 with no 2D block, 1 while one is in use and -1 when it has ended but its matrices
// are still on the device. A 3D item closes a block in either nonzero state. A 2D item sends
// matrices only from 0: of two 2D meshes in a row, the first takes that step and leaves -1, and
// the second merely sets 1 and reuses them.
void CRenderSystem::EnterMeshSpace(int is2D)
{
    if (!is2D) {
        if (m_2DState != 0) End2DDraw(true);
        return;
    }
    // Without a device the state stays as it was, usually 0, which is why the callers test it
    // again before marking the block as ended.
    if (Missing(m_Device)) return;
    // Going back from -1 to 1 matters: DrawPrimitive and DrawPrimitiveUP close the block when they
    // see -1, and the 2D item would then be drawn with the 3D matrices.
    if (m_2DState == 0)
        Put2DMatrices();
    else
        m_2DState = 1;
}

ZELRESULT CRenderSystem::RenderMesh(const CMesh& mesh, int geometryOnly, int keepAlphaBlend)
{
    EnterMeshSpace(mesh.Is2DModel());
    ZELRESULT result = ZEL_FAIL;
    // A missing manager does not return early, because the space has already been entered and the
    // state still has to be settled below.
    if (CMeshManager* meshes = Meshes(m_MeshManager, ZW("RenderMesh. Null mesh manager!!!"))) {
        // After a draw from memory the vertex buffer manager's idea of stream 0 is out of date.
        // Clearing it here keeps the mesh from relying on a binding that is gone.
        ClearStreamCacheIfDirty();
        result = meshes->RenderMesh(mesh, geometryOnly, keepAlphaBlend);
    }
    // The 2D matrices stay for the next 2D item; the next 3D one restores.
    if (mesh.Is2DModel() && m_2DState != 0) m_2DState = -1;
    return result;
}

// This follows the same path as RenderMesh, but the caller decides through four switches what is
// bound: render seting, textures, material and smoothing.
ZELRESULT CRenderSystem::RenderMeshEx(const CMesh& mesh, int bindSeting, int bindTextures, int setMaterial,
                                      int useSmooth)
{
    EnterMeshSpace(mesh.Is2DModel());
    ZELRESULT result = ZEL_FAIL;
    if (CMeshManager* meshes = Meshes(m_MeshManager, ZW("RenderMesh. Null mesh manager!!!"))) {
        ClearStreamCacheIfDirty();
        result = meshes->RenderMeshEx(mesh, bindSeting, bindTextures, setMaterial, useSmooth);
    }
    // The test for 0 keeps a block that never opened from being marked as ended, which would make
    // the next draw close something that does not exist.
    if (mesh.Is2DModel() && m_2DState != 0) m_2DState = -1;
    return result;
}

// The two numbers change places on the way: a call with first 1 and second 2 reaches the manager
// as 2, 1. Keep this in mind when comparing the two signatures.
ZELRESULT CRenderSystem::LoadAnimationMesh(const unsigned short* file, CAnimationMesh& mesh, int first, int second)
{
    return Forward(m_MeshManager, ZW("LoadAnimationMesh. Null mesh manager!!!"),
                   [&](CMeshManager& meshes) { return meshes.LoadAnimationMesh(file, mesh, second, first); });
}

ZELRESULT CRenderSystem::RenderAnimationMesh(const CAnimationMesh& mesh)
{
    // Animated meshes are always drawn in the 3D view, so a block in state 1 or -1 is closed. This
    // comes before the manager test, so the 3D matrices are back even when the call fails.
    if (m_2DState != 0) End2DDraw(true);
    CMeshManager* meshes = Meshes(m_MeshManager, ZW("RenderAnimationMesh. Null mesh manager!!!"));
    if (meshes == nullptr) return ZEL_FAIL;
    ClearStreamCacheIfDirty();
    return meshes->RenderAnimationMesh(mesh);
}

} // namespace zelcore
