// 2D rectangles built as meshes: positions on the 1024 x 768 virtual screen
// stored scaled to the back buffer, so the 2D rescale keeps them right.
#include "Render/MeshManager/MeshManager.h"

#include <cstring>

#include "Core/Report.h"
#include "Render/MeshManager/MeshInfo.h"
#include "Render/MeshManager/MeshTriInfo.h"
#include "Render/MeshManager/VertexTypes.h"

namespace zelcore {

namespace {

// Exactly 1/1024. Multiplied by the back buffer width it gives pixels per virtual unit: a width of
// 1280 gives 1.25.
constexpr float kVirtualScaleX = 0.0009765625f;
// 1/768 rounded to float, used the same way for the height: 1024 rows give about 1.3333.
constexpr float kVirtualScaleY = 0.0013020834f;

// The letters fix an order that the callers rely on: a is (x1, y1), b is (x1, y2), c is (x2, y1)
// and d is (x2, y2). The quad is split along the edge from b to c.
struct SCorners {
    zelmath::Vec3<float> a, b, c, d;
};

SCorners ScaledCorners(const zelmath::Rect2<float>& rect, float sx, float sy)
{
    return {{sx * rect.x1, sy * rect.y1, 0.0f},
            {sx * rect.x1, sy * rect.y2, 0.0f},
            {sx * rect.x2, sy * rect.y1, 0.0f},
            {sx * rect.x2, sy * rect.y2, 0.0f}};
}

// The box takes the rectangle as given, without the scale, so it stays in virtual-screen units
// while the stored positions are in scaled ones. It has no depth.
zelmath::AABBox3<float> RectBox(const zelmath::Rect2<float>& rect)
{
    return {{rect.x1, rect.y1, 0.0f}, {rect.x2, rect.y2, 0.0f}};
}

// N is deduced from the array, so the copy covers the whole array and the buffer must have been
// created with at least sizeof(items) bytes. A failed Unlock counts as failure too.
template <class T, std::size_t N> bool FillBuffer(CVertexBuffer& buffer, const T (&items)[N])
{
    void* data = nullptr;
    if (buffer.Lock(0, 0, &data, 0) != 0 || data == nullptr) return false;
    std::memcpy(data, items, sizeof(items));
    return buffer.Unlock(0) == 0;
}

} // namespace

int CMeshManager::BeginCreate2D(CBaseMesh& mesh, SBaseMeshInfo* record)
{
    // Must run before m_ID is overwritten below, because the old ID is the handle's only link to
    // the record it held.
    DeleteMesh(&mesh, 0);
    record->m_Is2D = 1;
    const int id = AddMesh(record, MeshUnique);
    mesh.m_ID = id;
    mesh.m_Manager = this;
    mesh.m_Is2D = 1;
    mesh.m_NameMesh.clear();
    mesh.m_NameModel.clear();
    mesh.m_NumberModel = 0;
    mesh.m_Transform = zelmath::Mat4<float>::Identity();
    // Without a back buffer the virtual-screen coordinates stay as given
    // (scale 1, no size), so that the first rescale fits them.
    if (m_Services.m_Width == 0 || m_Services.m_Height == 0) return id;
    record->m_ScreenWidth = static_cast<int32_t>(m_Services.m_Width);
    record->m_ScreenHeight = static_cast<int32_t>(m_Services.m_Height);
    // For a 2048 x 1536 back buffer both scales come to about 2. They have to be set before the
    // caller computes the corners, which read them from the record.
    record->m_ScaleX = static_cast<float>(m_Services.m_Width) * kVirtualScaleX;
    record->m_ScaleY = static_cast<float>(m_Services.m_Height) * kVirtualScaleY;
    return id;
}

// Builds a record with one sub-mesh holding two unindexed triangles. With scale 2, the rectangle
// (0, 0)-(512, 384) is stored as positions up to about (1024, 768), while its box stays at (512,
// 384). If the buffer fails, the handle already has its ID and counts, but the sub-mesh has no
// vertex buffer and the box isn't set.
ZELRESULT CMeshManager::CreatePositions2D(CMesh& mesh, const zelmath::Rect2<float>& rect)
{
    auto* record = new SMeshInfo;
    BeginCreate2D(mesh, record);
    record->m_VertexCount = 6;
    record->m_FacesCount = 2;
    mesh.m_VertexCount = 6;
    mesh.m_FacesCount = 2;
    record->m_SubMeshes.resize(1);
    CSubMesh& subMesh = record->m_SubMeshes[0];
    subMesh.m_VertexCount = 6;
    subMesh.m_FacesCount = 2;
    const SCorners c = ScaledCorners(rect, record->m_ScaleX, record->m_ScaleY);
    // The triangles are a-b-c and c-b-d. Starting the second one at c keeps the same winding as
    // the first, so back-face culling treats both halves alike.
    const SVertexXYZ positions[6] = {{c.a.x, c.a.y, 0}, {c.b.x, c.b.y, 0}, {c.c.x, c.c.y, 0},
                                     {c.c.x, c.c.y, 0}, {c.b.x, c.b.y, 0}, {c.d.x, c.d.y, 0}};
    CVertexBuffer buffer;
    if (m_Services.CreateVertexBuffer(sizeof(positions), sizeof(SVertexXYZ), 0, D3DFVF_XYZ, D3DPOOL_MANAGED, buffer) !=
            0 ||
        !FillBuffer(buffer, positions)) {
        ZEL_ERROR("Create vertex buffer for mesh.");
        return E_FAIL;
    }
    subMesh.m_VertexBuffers.push_back(buffer);
    record->m_Box = RectBox(rect);
    mesh.m_Box = record->m_Box;
    return 0;
}

// A missing declaration is only reported: the mesh keeps its positions and the result is still 0.
ZELRESULT CMeshManager::CreateMesh2D(CMesh& mesh, zelmath::Rect2<float>& rect)
{
    const ZELRESULT positions = CreatePositions2D(mesh, rect);
    if (positions != 0) return positions;
    // The cast holds because CreatePositions2D has just registered an SMeshInfo under this ID and
    // given it its one sub-mesh.
    CSubMesh& subMesh = static_cast<SMeshInfo&>(*m_Meshes[mesh.m_ID]).m_SubMeshes[0];
    subMesh.m_Declaration = m_Services.GetDeclarationID(ZW("XYZ"));
    if (subMesh.m_Declaration == -1) ZEL_ERROR("No find declaration XYZ");
    return 0;
}

ZELRESULT CMeshManager::CreateMesh2D(CMesh& mesh, zelmath::Rect2<float>& rect, CTexture& texture)
{
    const ZELRESULT positions = CreatePositions2D(mesh, rect);
    // Without positions the record stays registered and empty, as the handle
    // still refers to it; the game releases it.
    if (positions != 0) return positions;
    auto& record = static_cast<SMeshInfo&>(*m_Meshes[mesh.m_ID]);
    CSubMesh& subMesh = record.m_SubMeshes[0];
    // One pair for each position, in the same a, b, c, c, b, d order. Texture corner (0, 0) falls
    // on (x1, y1) and (1, 1) on (x2, y2). Changing the order of the positions means changing it
    // here as well.
    const STextureCoord coords[6] = {{0, 0}, {0, 1}, {1, 0}, {1, 0}, {0, 1}, {1, 1}};
    CVertexBuffer buffer;
    if (m_Services.CreateVertexBuffer(sizeof(coords), sizeof(STextureCoord), 0, D3DFVF_TEX1, D3DPOOL_MANAGED, buffer) !=
            0 ||
        !FillBuffer(buffer, coords)) {
        ZEL_ERROR("Create buffer texture coord for mesh.");
        return E_FAIL;
    }
    // Pushed after the positions, so the buffers are in the order positions, then texture
    // coordinates.
    subMesh.m_VertexBuffers.push_back(buffer);
    subMesh.m_Declaration = m_Services.GetDeclarationID(ZW("XYZ_Tex1"));
    if (subMesh.m_Declaration == -1) ZEL_ERROR("No find declaration XYZ_Tex1");
    subMesh.m_Textures.assign(1, texture);
    // Full alpha in both colours, so the material itself adds no transparency.
    subMesh.m_D3DMaterial.Diffuse.a = 1.0f;
    subMesh.m_D3DMaterial.Ambient.a = 1.0f;
    return 0;
}

ZELRESULT CMeshManager::CreateMesh2D(CMesh& mesh, zelmath::Rect2<float>& rect, const unsigned short* textureFile,
                                     bool flag1, bool flag2)
{
    CTexture texture;
    // A texture that can't be loaded doesn't stop the creation: the error is reported and the mesh
    // is built with the texture object as the load left it.
    if (m_Services.LoadTexture(textureFile, texture, flag1, flag2) != 0) ZEL_ERROR("Load texture for mesh 2d.");
    return CreateMesh2D(mesh, rect, texture);
}

// The triangle variant keeps its geometry in the record and creates no vertex buffer, so nothing
// here returns an error.
ZELRESULT CMeshManager::CreateMesh2D(CMeshTri& mesh, zelmath::Rect2<float>& rect)
{
    auto* record = new SMeshTriInfo;
    BeginCreate2D(mesh, record);
    const SCorners c = ScaledCorners(rect, record->m_ScaleX, record->m_ScaleY);
    record->m_Points = {c.a, c.b, c.c, c.d};
    record->m_CountPoint = 4;
    record->m_CountTri = 2;
    // Indices into m_Points. They give the same two triangles as the vertex buffer version, but b
    // and c are shared, so four points are enough.
    record->m_Tris = {{0, 1, 2}, {2, 1, 3}};
    mesh.m_CountPoint = 4;
    record->m_Box = RectBox(rect);
    mesh.m_Box = record->m_Box;
    return 0;
}

} // namespace zelcore
