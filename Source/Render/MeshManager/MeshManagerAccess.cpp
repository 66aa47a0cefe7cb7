// The handles' access to the parts of a record (sub-meshes, materials,
// textures, points, triangles) and the game's questions about model files.
// Every member checks the ID (live and used) and the sub-mesh number first.
#include "Render/MeshManager/MeshManager.h"

#include <algorithm>

#include "Core/Report.h"
#include "Render/MeshManager/MeshInfo.h"
#include "Render/MeshManager/MeshTriInfo.h"

namespace zelcore {

// Null means only that the ID is not live, and that case has been reported with the message, which
// must take one %i.
SMeshInfo* CMeshManager::MeshOf(int id, const unsigned short* message)
{
    SBaseMeshInfo* record = LiveRecord(id);
    if (record == nullptr) {
        ReportError(message, id);
        return nullptr;
    }
    // A point or triangle record has no sub-meshes: it answers as a mesh
    // without any, so every sub-mesh number is invalid for it.
    static SMeshInfo noSubMeshes;
    auto* mesh = dynamic_cast<SMeshInfo*>(record);
    return mesh != nullptr ? mesh : &noSubMeshes;
}

// Takes two messages so that the report names the calling method: the first is formatted with the
// ID, the second with the ID and the number. With two sub-meshes, 0 and 1 are accepted and 2 is
// reported. The pointer leads into the record's vector and may dangle once AddSubMesh has grown
// it, so use it at once and don't store it.
CSubMesh* CMeshManager::SubMeshOf(int id, int n, const unsigned short* idMessage, const unsigned short* numberMessage)
{
    SMeshInfo* mesh = MeshOf(id, idMessage);
    if (mesh == nullptr) return nullptr;
    if (n < 0 || static_cast<std::size_t>(n) >= mesh->m_SubMeshes.size()) {
        ReportError(numberMessage, id, n);
        return nullptr;
    }
    return &mesh->m_SubMeshes[static_cast<std::size_t>(n)];
}

// Hands out a copy and leaves out untouched on failure. Assigning to fields of the copy doesn't
// change the record until it is given back through SetSubMesh.
ZELRESULT CMeshManager::GetSubMesh(int id, int n, CSubMesh& out)
{
    CSubMesh* subMesh = SubMeshOf(id, n, ZW("GetSubMesh. Invalid ID Mesh. ID = %i"),
                                  ZW("GetSubMesh. Invalid Number submesh. ID = %i Number = %i"));
    if (subMesh == nullptr) return E_FAIL;
    out = *subMesh;
    return 0;
}

// Replaces the whole sub-mesh, including buffers, textures and material. The vertex and face
// totals of the record are not recomputed.
ZELRESULT CMeshManager::SetSubMesh(int id, int n, const CSubMesh& in)
{
    CSubMesh* subMesh = SubMeshOf(id, n, ZW("SetSubMesh. Invalid ID Mesh. ID = %i"),
                                  ZW("SetSubMesh. Invalid Number submesh. ID = %i Number = %i"));
    if (subMesh == nullptr) return E_FAIL;
    *subMesh = in;
    return 0;
}

ZELRESULT CMeshManager::AddSubMesh(int id, const CSubMesh& in)
{
    SBaseMeshInfo* record = LiveRecord(id);
    // Casts directly instead of going through MeshOf, whose shared empty mesh must not receive a
    // sub-mesh. A cast of null yields null, so the one test below covers both a dead ID and a
    // record of another type.
    auto* mesh = dynamic_cast<SMeshInfo*>(record);
    if (mesh == nullptr) {
        ZEL_ERROR("AddSubMesh. Invalid ID Mesh. ID = %i", id);
        return E_FAIL;
    }
    mesh->m_SubMeshes.push_back(in);
    return 0;
}

// A dead ID gives E_FAIL, which is negative, and a point or triangle record gives 0. A loop that
// counts up to the result therefore runs zero times in both cases.
int CMeshManager::GetSubMeshCount(int id)
{
    SMeshInfo* mesh = MeshOf(id, ZW("GetSubMeshCount. Invalid ID Mesh. ID = %i"));
    return mesh != nullptr ? static_cast<int>(mesh->m_SubMeshes.size()) : E_FAIL;
}

// -1 stands for an invalid ID or number.
int CMeshManager::GetSmooth(int id, int n)
{
    CSubMesh* subMesh = SubMeshOf(id, n, ZW("GetSmooth. Invalid ID Mesh. ID = %i"),
                                  ZW("GetSmooth. Invalid Number submesh. ID = %i Number = %i"));
    return subMesh != nullptr ? subMesh->GetSmooth() : -1;
}

// Answers 1 for success and 0 for failure, the reverse of SetSubMesh and AddSubMesh, where 0 is
// success. The setters below that return int follow the same convention.
int CMeshManager::SetSmooth(int id, int n, int smooth)
{
    CSubMesh* subMesh = SubMeshOf(id, n, ZW("SetSmooth. Invalid ID Mesh. ID = %i"),
                                  ZW("SetSmooth. Invalid Number submesh. ID = %i Number = %i"));
    if (subMesh == nullptr) return 0;
    subMesh->SetSmooth(smooth);
    return 1;
}

// Also returns 1 when there is nothing to change, as for a record without sub-meshes.
int CMeshManager::SetAllSmooth(int id, int smooth)
{
    SMeshInfo* mesh = MeshOf(id, ZW("SetSmoothAll. Invalid ID Mesh. ID = %i"));
    if (mesh == nullptr) return 0;
    for (CSubMesh& subMesh : mesh->m_SubMeshes)
        subMesh.SetSmooth(smooth);
    return 1;
}

// -1 is the failure answer, so a stored setting of -1 could not be told apart from it.
int CMeshManager::GetRenderSeting(int id, int n)
{
    CSubMesh* subMesh = SubMeshOf(id, n, ZW("GetRenderSeting. Invalid ID Mesh. ID = %i"),
                                  ZW("GetRenderSeting. Invalid Number submesh. ID = %i Number = %i"));
    return subMesh != nullptr ? subMesh->m_RenderSeting : -1;
}

int CMeshManager::SetRenderSeting(int id, int n, int seting)
{
    CSubMesh* subMesh = SubMeshOf(id, n, ZW("GetRenderSeting. Invalid ID Mesh. ID = %i"),
                                  ZW("GetRenderSeting. Invalid Number submesh. ID = %i Number = %i"));
    if (subMesh == nullptr) return 0;
    subMesh->m_RenderSeting = seting;
    return 1;
}

// Only the ID and the sub-mesh number are checked here. The stage goes to the sub-mesh unchecked,
// and the sub-mesh's own answer is returned.
int CMeshManager::GetTexture(int id, int n, int stage, CTexture& out)
{
    CSubMesh* subMesh = SubMeshOf(id, n, ZW("GetTexture. Invalid ID Mesh. ID = %i"),
                                  ZW("GetTexture. Invalid Number submesh. ID = %i Number = %i"));
    return subMesh != nullptr ? subMesh->GetTexture(stage, out) : 0;
}

// As in GetTexture, the sub-mesh decides about the stage and its answer is passed on; 0 is added
// here for an invalid ID or number.
int CMeshManager::SetTexture(int id, int n, int stage, const CTexture& texture)
{
    CSubMesh* subMesh = SubMeshOf(id, n, ZW("SetTexture. Invalid ID Mesh. ID = %i"),
                                  ZW("SetTexture. Invalid Number submesh. ID = %i Number = %i"));
    return subMesh != nullptr ? subMesh->SetTexture(stage, texture) : 0;
}

// The 1 says that the sub-mesh was found and the call was made.
int CMeshManager::PushTexture(int id, int n, const CTexture& texture)
{
    CSubMesh* subMesh = SubMeshOf(id, n, ZW("PushTexture. Invalid ID Mesh. ID = %i"),
                                  ZW("PushTexture. Invalid Number submesh. ID = %i Number = %i"));
    if (subMesh == nullptr) return 0;
    subMesh->PushTexture(texture);
    return 1;
}

int CMeshManager::PopTexture(int id, int n)
{
    CSubMesh* subMesh = SubMeshOf(id, n, ZW("PopTexture. Invalid ID Mesh. ID = %i"),
                                  ZW("PopTexture. Invalid Number submesh. ID = %i Number = %i"));
    if (subMesh == nullptr) return 0;
    // No test for an empty texture list is made at this level, and the result is 1 either way.
    subMesh->PopTexture();
    return 1;
}

// Returns a copy, so a change takes effect only through SetD3DMaterial. On failure every field is
// zero, alpha included, and only the report tells this apart from a real material with zero
// values.
D3DMATERIAL9 CMeshManager::GetD3DMaterial(int id, int n)
{
    CSubMesh* subMesh = SubMeshOf(id, n, ZW("GetD3DMaterial. Invalid ID Mesh. ID = %i"),
                                  ZW("GetD3DMaterial. Invalid Number submesh. ID = %i Number = %i"));
    return subMesh != nullptr ? subMesh->m_D3DMaterial : D3DMATERIAL9{};
}

int CMeshManager::SetD3DMaterial(int id, int n, const D3DMATERIAL9& material)
{
    CSubMesh* subMesh = SubMeshOf(id, n, ZW("SetD3DMaterial. Invalid ID Mesh. ID = %i"),
                                  ZW("SetD3DMaterial. Invalid Number submesh. ID = %i Number = %i"));
    if (subMesh == nullptr) return 0;
    subMesh->m_D3DMaterial = material;
    return 1;
}

// Changes the alpha through the sub-mesh and so spares the caller a round trip through
// GetD3DMaterial and SetD3DMaterial.
int CMeshManager::SetAlphaMaterial(int id, int n, float alpha)
{
    CSubMesh* subMesh = SubMeshOf(id, n, ZW("SetAlphaMaterial. Invalid ID Mesh. ID = %i"),
                                  ZW("SetAlphaMaterial. Invalid Number submesh. ID = %i Number = %i"));
    if (subMesh == nullptr) return 0;
    subMesh->SetAlphaD3DMaterial(alpha);
    return 1;
}

int CMeshManager::SetAlphaAll(int id, float alpha)
{
    SMeshInfo* mesh = MeshOf(id, ZW("SetAlphaMaterial. Invalid ID Mesh. ID = %i"));
    if (mesh == nullptr) return 0;
    for (CSubMesh& subMesh : mesh->m_SubMeshes)
        subMesh.SetAlphaD3DMaterial(alpha);
    return 1;
}

// Success is 1 and a dead ID gives E_FAIL, so the result must not be compared with 0. The 1 means
// that each sub-mesh was asked to load, not that each texture arrived.
int CMeshManager::LoadTextureMesh(int id)
{
    SMeshInfo* mesh = MeshOf(id, ZW("LoadTextureMesh. Invalid ID Mesh. ID = %i"));
    if (mesh == nullptr) return E_FAIL;
    for (CSubMesh& subMesh : mesh->m_SubMeshes)
        subMesh.LoadTextures();
    return 1;
}

// Uses the same results as LoadTextureMesh: 1 once each sub-mesh has been asked, E_FAIL for a dead
// ID.
int CMeshManager::UnLoadTextureMesh(int id)
{
    SMeshInfo* mesh = MeshOf(id, ZW("UnLoadTextureMesh. Invalid ID Mesh. ID = %i"));
    if (mesh == nullptr) return E_FAIL;
    for (CSubMesh& subMesh : mesh->m_SubMeshes)
        subMesh.UnLoadTextures();
    return 1;
}

// Null has two meanings, which valid separates. A dead ID is reported and sets valid to false; a
// live record that holds no points is not reported and leaves valid true. Triangle records derive
// from point records, so they pass this cast as well.
const SMeshPointInfo* CMeshManager::PointsOf(int id, const unsigned short* message, bool& valid)
{
    SBaseMeshInfo* record = LiveRecord(id);
    valid = record != nullptr;
    if (!valid) {
        ReportError(message, id);
        return nullptr;
    }
    return dynamic_cast<const SMeshPointInfo*>(record);
}

// An index past the end gives a default vector instead of an error. The transform applied is the
// one stored in the record, and the stored point itself stays unchanged.
zelmath::Vec3<float> CMeshManager::PointOf(const SMeshPointInfo& record, uint32_t index, bool transformed) const
{
    if (index >= record.m_Points.size()) return {};
    const zelmath::Vec3<float>& p = record.m_Points[index];
    return transformed ? record.m_Transform.TransformPoint(p) : p;
}

// The caller must have checked index against m_Tris. The three corner indices are checked by
// PointOf, so a corner outside m_Points becomes a default vector. For the second triangle of a 2D
// rectangle, {2, 1, 3}, the result holds points c, b and d.
zelmath::Triangle3<float> CMeshManager::TriangleOf(const SMeshTriInfo& record, std::size_t index,
                                                   bool transformed) const
{
    zelmath::Triangle3<float> triangle;
    for (int corner = 0; corner < 3; ++corner)
        triangle.v[corner] = PointOf(record, record.m_Tris[index][corner], transformed);
    return triangle;
}

// A dead ID, a record without points and an index out of range all give the same default vector;
// only the dead ID is reported.
zelmath::Vec3<float> CMeshManager::GetPoint(int id, DWORD index, bool transformed)
{
    bool valid;
    const SMeshPointInfo* record = PointsOf(id, ZW("GetPoint. Invalid ID Mesh. ID = %i"), valid);
    return record != nullptr ? PointOf(*record, index, transformed) : zelmath::Vec3<float>{};
}

// On entry count is the room in out, on return the number of points written. With four points, a
// count of 10 comes back as 4 and a count of 2 stays 2. A null out gives 0 before the ID is looked
// at, so nothing is reported then.
void CMeshManager::GetListPoint(int id, zelmath::Vec3<float>* out, DWORD& count, bool transformed)
{
    if (out == nullptr) {
        count = 0;
        return;
    }
    bool valid;
    const SMeshPointInfo* record = PointsOf(id, ZW("GetListPoint. Invalid ID Mesh. ID = %i"), valid);
    // Without a record this is 0, which keeps the loop below from dereferencing null.
    const DWORD available = record != nullptr ? static_cast<DWORD>(record->m_Points.size()) : 0;
    count = std::min(count, available);
    for (DWORD i = 0; i < count; ++i)
        out[i] = PointOf(*record, i, transformed);
}

// The vector is not resized: the caller sizes it beforehand, and count is cut to that size.
// Elements beyond the returned count keep their old values.
void CMeshManager::GetListPoint(int id, std::vector<zelmath::Vec3<float>>& out, DWORD& count, bool transformed)
{
    count = std::min<DWORD>(count, static_cast<DWORD>(out.size()));
    if (out.empty()) {
        bool valid;
        // Called only for its report. The pointer version might get null from an empty vector's
        // data() and would return before checking the ID.
        PointsOf(id, ZW("GetListPoint. Invalid ID Mesh. ID = %i"), valid);
        count = 0;
        return;
    }
    GetListPoint(id, out.data(), count, transformed);
}

DWORD CMeshManager::GetCountTri(int id)
{
    bool valid;
    // PointsOf may return null, and the cast passes null on. A record with points but no triangles
    // thus counts as 0 without a report.
    const auto* record =
        dynamic_cast<const SMeshTriInfo*>(PointsOf(id, ZW("GetCountTri. Invalid ID Mesh. ID = %i"), valid));
    return record != nullptr ? static_cast<DWORD>(record->m_Tris.size()) : 0;
}

// Has the same count contract as GetListPoint, but in triangles: each one is written out as three
// full points, so shared points are repeated.
void CMeshManager::GetListTri(int id, zelmath::Triangle3<float>* out, DWORD& count, bool transformed)
{
    if (out == nullptr) {
        count = 0;
        return;
    }
    bool valid;
    const auto* record =
        dynamic_cast<const SMeshTriInfo*>(PointsOf(id, ZW("GetListTri. Invalid ID Mesh. ID = %i"), valid));
    const DWORD available = record != nullptr ? static_cast<DWORD>(record->m_Tris.size()) : 0;
    // This limit also meets the precondition of TriangleOf, as each i stays below the size of
    // m_Tris.
    count = std::min(count, available);
    for (DWORD i = 0; i < count; ++i)
        out[i] = TriangleOf(*record, i, transformed);
}

// Works on the size the vector already has, like the vector version of GetListPoint, and checks
// the ID even when the vector is empty.
void CMeshManager::GetListTri(int id, std::vector<zelmath::Triangle3<float>>& out, DWORD& count, bool transformed)
{
    count = std::min<DWORD>(count, static_cast<DWORD>(out.size()));
    if (out.empty()) {
        bool valid;
        PointsOf(id, ZW("GetListTri. Invalid ID Mesh. ID = %i"), valid);
        count = 0;
        return;
    }
    GetListTri(id, out.data(), count, transformed);
}

zelmath::Triangle3<float> CMeshManager::GetTri(int id, DWORD index, bool transformed)
{
    bool valid;
    const auto* record = dynamic_cast<const SMeshTriInfo*>(PointsOf(id, ZW("GetTri. Invalid ID Mesh. ID = %i"), valid));
    // The index has to be tested here because TriangleOf reads m_Tris without a check.
    if (record == nullptr || index >= record->m_Tris.size()) return {};
    return TriangleOf(*record, index, transformed);
}

// Common frame for the questions to the loader: it makes sure there is a loader, resolves the name
// and then calls ask with the full path. The callbacks use m_Loader without a test because they
// run only after the one made here. A missing loader gives 0 silently; an unresolved name is
// reported first, through a message that must take one %s.
template <class Ask> auto CMeshManager::AskModelFile(const unsigned short* file, const unsigned short* message, Ask ask)
{
    using Result = decltype(ask(file));
    if (m_Loader == nullptr) return Result(0);
    unsigned short path[260];
    if (!ResolvePath(path, file)) {
        ReportError(message, file);
        return Result(0);
    }
    // The cast gives ask the same argument type as in the decltype above. All returns must have
    // one type, or the auto return type could not be deduced.
    return ask(static_cast<const unsigned short*>(path));
}

// 0 may also mean that there is no loader or no such file.
DWORD CMeshManager::GetCountModel(const unsigned short* file)
{
    return AskModelFile(file, ZW("GetCountModel. No find file. %s"),
                        [&](const unsigned short* path) { return m_Loader->GetCountModel(path); });
}

// When the loader isn't reached, names and count keep what the caller put in them, so look at the
// result before using them.
int CMeshManager::GetListNameModel(const unsigned short* file, std::vector<zel_string>& names, DWORD& count)
{
    return AskModelFile(file, ZW("GetListNameModel. No find file. %s"),
                        [&](const unsigned short* path) { return m_Loader->GetListNameModel(path, names, count); });
}

// out is written by the loader alone; if the file isn't found it keeps its old value and the
// result is 0.
int CMeshManager::GetMatrixTransform(zelmath::Mat4<float>& out, const unsigned short* file,
                                     const unsigned short* modelName)
{
    return AskModelFile(file, ZW("GetMatrixTransform. No find file. %s"),
                        [&](const unsigned short* path) { return m_Loader->GetMatrixTransform(out, path, modelName); });
}

int CMeshManager::GetMatrixTransform(zelmath::Mat4<float>& out, const unsigned short* file, int modelNumber)
{
    return AskModelFile(file, ZW("GetMatrixTransform. No find file. %s"), [&](const unsigned short* path) {
        return m_Loader->GetMatrixTransform(out, path, modelNumber);
    });
}

int CMeshManager::GetAABBox(zelmath::AABBox3<float>& out, const unsigned short* file, const unsigned short* modelName)
{
    return AskModelFile(file, ZW("GetAABBox. No find file. %s"),
                        [&](const unsigned short* path) { return m_Loader->GetAABBox(out, path, modelName); });
}

// Differs from the version above only in choosing the model by number. Here too the box stays as
// it was when the file isn't found.
int CMeshManager::GetAABBox(zelmath::AABBox3<float>& out, const unsigned short* file, int modelNumber)
{
    return AskModelFile(file, ZW("GetAABBox. No find file. %s"),
                        [&](const unsigned short* path) { return m_Loader->GetAABBox(out, path, modelNumber); });
}

// 0 covers both the loader's own 0 and a file that could not be found; only the report tells them
// apart.
int CMeshManager::Is2DFileModel(const unsigned short* file)
{
    return AskModelFile(file, ZW("Is2DFileModel. No find file. %s"),
                        [&](const unsigned short* path) { return m_Loader->Is2DFileModel(path); });
}

int CMeshManager::IsFileModel(const unsigned short* file, const unsigned short* modelName)
{
    return AskModelFile(file, ZW("IsFileModel. No find file. %s"),
                        [&](const unsigned short* path) { return m_Loader->IsFileModel(path, modelName); });
}

// Doesn't go through AskModelFile: the name reaches the loader as given, without path resolution,
// and a missing loader gives E_FAIL instead of 0.
ZELRESULT CMeshManager::ConvertFileToFlash(const unsigned short* file, float a, float b)
{
    return m_Loader != nullptr ? m_Loader->ConvertFileToFlash(file, a, b) : E_FAIL;
}

} // namespace zelcore
