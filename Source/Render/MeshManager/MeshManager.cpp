// The mesh registry: construction, search paths, loads that share or copy
// records, creation, references, clones, deletion, the free-unused pass and
// the 2D rescale.
#include "Render/MeshManager/MeshManager.h"

#include <algorithm>
#include <cstdio>

#include "Core/Report.h"
#include "Platform/File/FileSystem.h"
#include "Platform/Text/WideFormat.h"
#include "Render/MeshManager/MeshInfo.h"
#include "Render/MeshManager/MeshTriInfo.h"
#include "Render/VertexBufferManager/VertexBuffer.h"

namespace zelcore {

namespace {

// Keeps mesh records in a registry addressed by integer ID and binds handles to them; a handle
// carries the ID plus its own copy of the descriptive fields. A load first releases the handle,
// then looks for a record of the same file and model, and has the reader fill a new record when
// none fits. Reference counts decide when a record dies, though a shared one may wait at count 0
// for a later load or a free pass. 2D records remember the scale and screen size their coordinates
// were stored for, so that a rescale can divide the old scale out before it applies the new one.
constexpr std::size_t kMeshReserve = 10000;
// Includes the terminator, so paths of up to 259 units fit. Buffers passed as outPath to FindFile
// and ResolvePath must have this capacity.
constexpr std::size_t kPathCapacity = 260;
// 1/1024 and 1/768 in single precision: the virtual 2D screen.
constexpr float kVirtualScaleX = 0.0009765625f;
constexpr float kVirtualScaleY = 0.0013020834f;

bool SameText(const zelplat::WString& a, const unsigned short* b)
{
    return b != nullptr && a == b;
}

// True when two sub-meshes draw their positions from one block.
bool SamePositions(const CSubMesh& x, const CSubMesh& y)
{
    // Only buffer 0 is compared, the one the rescale treats as positions. Empty buffers must not
    // match, or sub-meshes without data would pass for sharers of one block.
    return !x.m_VertexBuffers.empty() && !y.m_VertexBuffers.empty() && !x.m_VertexBuffers[0].Empty() &&
           x.m_VertexBuffers[0].GetID() == y.m_VertexBuffers[0].GetID() &&
           x.m_VertexBuffers[0].GetIDL() == y.m_VertexBuffers[0].GetIDL();
}

// True when two mesh records draw from one position block: a copy shares its
// source's buffers, so the positions in them are rescaled once for both.
bool SharePositions(const SMeshInfo& a, const SMeshInfo& b)
{
    // One common block in any pair of sub-meshes is enough; the records need not agree in the
    // others.
    for (const CSubMesh& x : a.m_SubMeshes)
        for (const CSubMesh& y : b.m_SubMeshes)
            if (SamePositions(x, y)) return true;
    return false;
}

// Scales the x and y of the positions of a 2D mesh's sub-meshes from the
// record's scales to the new ones; blocks in done were scaled already.
void RescaleSubMeshes(SMeshInfo& mesh, float newX, float newY, std::vector<const CSubMesh*>& done)
{
    for (CSubMesh& subMesh : mesh.m_SubMeshes) {
        // The loop below steps by a bare position of three floats, so a buffer of any other format
        // would be read with the wrong stride.
        if (subMesh.m_VertexBuffers.empty() || subMesh.m_VertexBuffers[0].GetFVF() != D3DFVF_XYZ) continue;
        auto same = [&](const CSubMesh* earlier) { return SamePositions(*earlier, subMesh); };
        // The list may hold sub-meshes of records handled earlier in the same rescale, so a block
        // reached through several records is scaled once.
        if (std::any_of(done.begin(), done.end(), same)) continue;
        done.push_back(&subMesh);
        CVertexBuffer& buffer = subMesh.m_VertexBuffers[0];
        void* data = nullptr;
        if (buffer.Lock(0, 0, &data, 0) != 0 || data == nullptr) continue;
        // Never past the block, whatever the sub-mesh claims.
        const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(subMesh.m_VertexCount, 0)),
                                                        buffer.GetLength() / sizeof(zelmath::Vec3<float>));
        auto* positions = static_cast<zelmath::Vec3<float>*>(data);
        // A sub-mesh that claims 100 vertices on a block of 480 bytes gets 40 of them scaled,
        // since a position takes 12 bytes.
        for (std::size_t v = 0; v < count; ++v) {
            // Dividing by the record's scale recovers the virtual coordinate: with an old scale of
            // 1.25 and a new one of 2, a stored 125 goes back to 100 and becomes 200. The z value
            // stays as it is.
            positions[v].x = newX * (positions[v].x / mesh.m_ScaleX);
            positions[v].y = newY * (positions[v].y / mesh.m_ScaleY);
        }
        buffer.Unlock(0);
    }
}

} // namespace

CMeshManager::CMeshManager(const SMeshServices& services) : m_Services(services)
{
    if (m_Services.Empty()) ZEL_ERROR("MeshManager. Null render system!!!");
    // The reader gets the address of the manager's own member, not of the argument, which may be
    // gone after construction. SetServices assigns to that same member, so the address stays
    // right.
    m_Loader = std::make_unique<CMeshLoader>(&m_Services);
    m_Meshes.Reserve(kMeshReserve);
}

CMeshManager::~CMeshManager()
{
    // Members are destroyed in reverse order of declaration, so m_Services would go before the
    // reader that was given its address. Releasing here ends the reader first.
    Release();
}

ZELRESULT CMeshManager::Release()
{
    m_Meshes.Clear();
    m_AnimationMeshes.Clear();
    // No method here makes the reader again; later loads report its absence and fail.
    m_Loader.reset();
    return 0;
}

ZELRESULT CMeshManager::FreeNullMemory()
{
    // The first callback tells which records are in use, the second destroys the rest. A record at
    // count 0 is a shared one that DeleteMesh left for a later load.
    m_Meshes.FreeUnused([](const std::unique_ptr<SBaseMeshInfo>& record) { return record->m_RefCount != 0; },
                        [](int, std::unique_ptr<SBaseMeshInfo>& record) { record.reset(); });
    // Animated records are heavy (a whole skeleton each): every one freed here
    // is reported, so that a game sees what it left loaded.
    m_AnimationMeshes.ForEachLive([](int id, const std::unique_ptr<SAnimationMeshInfo>& record) {
        if (record->m_RefCount <= 0) ZEL_ERROR("DeleteFreePointer. Delete Animation mesh ID = %i", id);
    });
    // Has to follow the report above, which still reads the records destroyed here.
    m_AnimationMeshes.FreeUnused(
        [](const std::unique_ptr<SAnimationMeshInfo>& record) { return record->m_RefCount != 0; },
        [](int, std::unique_ptr<SAnimationMeshInfo>& record) { record.reset(); });
    return 0;
}

void CMeshManager::AddPath(const unsigned short* path)
{
    if (path == nullptr || path[0] == 0) {
        ZEL_ERROR("AddPath. Invalid path.");
        return;
    }
    if (zelplat::IsAbsolutePath(path)) {
        m_Paths.emplace_back(path);
        return;
    }
    // Binding the path to the directory of this moment keeps it valid when the current directory
    // changes later: with C:\Game current, Models is stored as C:\Game\Models.
    m_Paths.push_back(zelplat::WideFormat(ZW("%s\\%s"), zelplat::CurrentDirectory().c_str(), path));
}

void CMeshManager::DeletePathes()
{
    m_Paths.clear();
}

// Tests a path by opening it for reading and closing it at once. The name as given goes first,
// then the directories in the order they were added, so an earlier directory wins when two hold
// the same file. outPath is written only on success.
int CMeshManager::FindFile(unsigned short* outPath, const unsigned short* name) const
{
    auto opens = [](const unsigned short* path) {
        FILE* file = zelplat::OpenFile(path, "rb");
        if (file == nullptr) return false;
        std::fclose(file);
        return true;
    };
    if (name == nullptr) return 0;
    // A name of 260 units or more would lose its end in the copy, so it is not accepted here even
    // when it opens.
    if (opens(name) && zelplat::WideLength(name) < kPathCapacity) {
        zelplat::WideCopyTruncated(outPath, kPathCapacity, name);
        return 1;
    }
    for (const zelplat::WString& dir : m_Paths) {
        const zelplat::WString candidate = zelplat::WideFormat(ZW("%s\\%s"), dir.c_str(), name);
        // A candidate longer than the path buffers would be cut to another name.
        if (candidate.size() >= kPathCapacity || !opens(candidate.c_str())) continue;
        zelplat::WideCopyTruncated(outPath, kPathCapacity, candidate.c_str());
        return 1;
    }
    return 0;
}

bool CMeshManager::ResolvePath(unsigned short* outPath, const unsigned short* file) const
{
    // After Release there is no reader, and the search alone decides.
    if (m_Loader != nullptr && m_Loader->TestFileName(file) == 1) {
        zelplat::WideCopyTruncated(outPath, kPathCapacity, m_Loader->GetTempFile());
        return true;
    }
    return FindFile(outPath, file) == 1;
}

// Treats a record at count 0 as invalid although it is still in the registry, because no handle
// refers to it. FindMesh reads the registry directly instead, which is how a load brings such a
// record back into use.
SBaseMeshInfo* CMeshManager::LiveRecord(int id)
{
    std::unique_ptr<SBaseMeshInfo>* slot = m_Meshes.Find(id);
    if (slot == nullptr || *slot == nullptr || (*slot)->m_RefCount <= 0) return nullptr;
    return slot->get();
}

SBaseMeshInfo* CMeshManager::GetMeshPoint(int id)
{
    SBaseMeshInfo* record = LiveRecord(id);
    if (record == nullptr) ZEL_ERROR("GetMeshPoint. Invalid ID Mesh. ID = %i", id);
    return record;
}

int CMeshManager::AddMesh(SBaseMeshInfo* record, int kind)
{
    const int id = m_Meshes.Take();
    m_Meshes[id].reset(record);
    // The count stands for the one handle the caller is about to bind to the returned ID.
    record->m_RefCount = 1;
    record->m_Kind = kind;
    return id;
}

// Walks the registry and returns the first match, or -1. The file is compared as the caller wrote
// it, not as a resolved path, so the same file loaded once by bare name and once with its
// directory yields two records.
int CMeshManager::FindMesh(const unsigned short* file, const SModelKey& key) const
{
    for (const int id : m_Meshes.LiveIDs()) {
        const SBaseMeshInfo& record = *m_Meshes[id];
        // Unique records are passed over, so a load does not give a second handle access to one.
        if (record.m_Kind == MeshUnique || !SameText(record.m_FileName, file)) continue;
        // A name, when given, decides alone; the number counts only when the name is null.
        const bool model =
            key.m_Name != nullptr ? SameText(record.m_NameModel, key.m_Name) : record.m_NumberModel == key.m_Number;
        if (model) return id;
    }
    return -1;
}

int CMeshManager::FindMesh(const unsigned short* file, const unsigned short* modelName) const
{
    return FindMesh(file, SModelKey{modelName, 0});
}

int CMeshManager::FindMesh(const unsigned short* file, int modelNumber) const
{
    return FindMesh(file, SModelKey{nullptr, modelNumber});
}

void CMeshManager::FillBase(CBaseMesh& mesh, int id, const SBaseMeshInfo& record)
{
    mesh.m_ID = id;
    mesh.m_Manager = this;
    mesh.m_NameMesh = record.m_NameMesh;
    mesh.m_Box = record.m_Box;
    mesh.m_Transform = record.m_Transform;
    mesh.m_NumberModel = record.m_NumberModel;
    mesh.m_NameModel = record.m_NameModel;
    mesh.m_Is2D = record.m_Is2D;
}

void CMeshManager::FillHandle(CMesh& mesh, int id, const SBaseMeshInfo& record)
{
    FillBase(mesh, id, record);
    // The cast gives null for a record of another kind. The counts then become 0 instead of
    // keeping what the handle's previous mesh left, since DeleteMesh does not clear them.
    const auto* info = dynamic_cast<const SMeshInfo*>(&record);
    mesh.m_VertexCount = info != nullptr ? info->m_VertexCount : 0;
    mesh.m_FacesCount = info != nullptr ? info->m_FacesCount : 0;
}

// Triangle handles arrive here too, because CMeshTri converts to CMeshPoint.
void CMeshManager::FillHandle(CMeshPoint& mesh, int id, const SBaseMeshInfo& record)
{
    FillBase(mesh, id, record);
    const auto* info = dynamic_cast<const SMeshPointInfo*>(&record);
    mesh.m_CountPoint = info != nullptr ? info->m_CountPoint : 0;
}

ZELRESULT CMeshManager::LoadMesh(const unsigned short* file, CMesh& mesh, const unsigned short* modelName, int mode,
                                 bool flag1, bool flag2, bool flag3)
{
    // A null model name becomes a request for model number 0, since both the lookup and the reader
    // call switch to the number when the name is null.
    return LoadStatic(file, mesh, SModelKey{modelName, 0}, mode, flag1, flag2, flag3);
}

ZELRESULT CMeshManager::LoadMesh(const unsigned short* file, CMesh& mesh, int modelNumber, int mode, bool flag1,
                                 bool flag2, bool flag3)
{
    return LoadStatic(file, mesh, SModelKey{nullptr, modelNumber}, mode, flag1, flag2, flag3);
}

ZELRESULT CMeshManager::LoadStatic(const unsigned short* file, CMesh& mesh, const SModelKey& key, int mode, bool flag1,
                                   bool flag2, bool flag3)
{
    // Force 0 leaves a shared record in the registry even at count 0, so loading the same model
    // into the same handle again finds it below instead of reading the file.
    DeleteMesh(&mesh, 0);
    if (m_Loader == nullptr) {
        ZEL_ERROR("LoadMesh. Null mesh loader!!!");
        return E_FAIL;
    }
    if (file == nullptr || file[0] == 0) {
        ZEL_ERROR("LoadMesh. Invalid file name.");
        return E_FAIL;
    }
    if (mode != MeshUnique) {
        const int match = FindMesh(file, key);
        if (match != -1) {
            SBaseMeshInfo& found = *m_Meshes[match];
            int id = match;
            // The copy has a sub-mesh list of its own but draws from the found record's vertex
            // buffers, because unique is passed as 0; flag2 decides whether the textures are
            // cloned.
            if (mode == MeshCopy) {
                auto* copy = new SMeshInfo;
                copy->CloneMesh(&found, 0, flag2 ? 1 : 0);
                id = AddMesh(copy, MeshCopy);
            } else {
                // This may raise a cached record from 0 to 1, which makes its ID valid for
                // LiveRecord again.
                ++found.m_RefCount;
            }
            FillHandle(mesh, id, *m_Meshes[id]);
            return 0;
        }
    }
    unsigned short path[kPathCapacity];
    if (!ResolvePath(path, file)) {
        ZEL_ERROR("LoadMesh. No find file. %s", file);
        return E_FAIL;
    }
    // Owned locally until AddMesh takes it, so a failed read frees whatever the reader had filled
    // in.
    auto record = std::make_unique<SMeshInfo>();
    const ZELRESULT loaded = key.m_Name != nullptr
                                 ? m_Loader->LoadMesh(path, record.get(), key.m_Name, flag1, flag2, flag3)
                                 : m_Loader->LoadMesh(path, record.get(), key.m_Number, flag1, flag2, flag3);
    if (loaded != 0) {
        ZEL_ERROR("LoadMesh. failed load mesh file %s", path);
        return E_FAIL;
    }
    // The caller's text is stored rather than the resolved path, because FindMesh compares it with
    // what later callers pass.
    record->m_FileName = file;
    // The mode doubles as the record's kind. In copy mode with nothing to copy from, the record is
    // read from the file and still entered as a copy, so it goes with its last handle.
    const int id = AddMesh(record.release(), mode);
    FillHandle(mesh, id, *m_Meshes[id]);
    mesh.m_NameMesh = path;
    // A fresh 2D record is fitted to the current back buffer before the handle is used; Rescale
    // does nothing if the sizes agree already.
    if (mesh.m_Is2D != 0) ReInitMesh(mesh);
    return 0;
}

// Follows the steps of LoadStatic for both record types. Copy mode gets no lookup here, so it
// reads the file again just as unique mode does.
template <class Record, class Handle>
ZELRESULT CMeshManager::LoadPointsOrTriangles(const unsigned short* file, Handle& mesh, const SModelKey& key, int mode)
{
    DeleteMesh(&mesh, 0);
    if (m_Loader == nullptr) {
        ZEL_ERROR("LoadMesh. Null mesh loader!!!");
        return E_FAIL;
    }
    if (file == nullptr || file[0] == 0) {
        ZEL_ERROR("LoadMesh. Invalid file name.");
        return E_FAIL;
    }
    if (mode == MeshShared) {
        const int match = FindMesh(file, key);
        if (match != -1) {
            ++m_Meshes[match]->m_RefCount;
            FillHandle(mesh, match, *m_Meshes[match]);
            return 0;
        }
    }
    unsigned short path[kPathCapacity];
    if (!ResolvePath(path, file)) {
        ZEL_ERROR("LoadMesh. No find file. %s", file);
        return E_FAIL;
    }
    auto record = std::make_unique<Record>();
    constexpr bool kTriangles = std::is_same_v<Record, SMeshTriInfo>;
    ZELRESULT loaded;
    // The branch not taken is not instantiated, so a point record is never offered to
    // LoadTriangle.
    if constexpr (kTriangles)
        loaded = key.m_Name != nullptr ? m_Loader->LoadTriangle(path, record.get(), key.m_Name)
                                       : m_Loader->LoadTriangle(path, record.get(), key.m_Number);
    else
        loaded = key.m_Name != nullptr ? m_Loader->LoadPoint(path, record.get(), key.m_Name)
                                       : m_Loader->LoadPoint(path, record.get(), key.m_Number);
    if (loaded != 0) {
        ZEL_ERROR("LoadMesh. failed load mesh file %s", path);
        return E_FAIL;
    }
    record->m_FileName = file;
    const int id = AddMesh(record.release(), mode);
    FillHandle(mesh, id, *m_Meshes[id]);
    if (mesh.m_Is2D != 0) ReInitMesh(mesh);
    return 0;
}

ZELRESULT CMeshManager::LoadMesh(const unsigned short* file, CMeshPoint& mesh, const unsigned short* modelName,
                                 int mode)
{
    return LoadPointsOrTriangles<SMeshPointInfo>(file, mesh, SModelKey{modelName, 0}, mode);
}

ZELRESULT CMeshManager::LoadMesh(const unsigned short* file, CMeshPoint& mesh, int modelNumber, int mode)
{
    return LoadPointsOrTriangles<SMeshPointInfo>(file, mesh, SModelKey{nullptr, modelNumber}, mode);
}

ZELRESULT CMeshManager::LoadMesh(const unsigned short* file, CMeshTri& mesh, const unsigned short* modelName, int mode)
{
    return LoadPointsOrTriangles<SMeshTriInfo>(file, mesh, SModelKey{modelName, 0}, mode);
}

ZELRESULT CMeshManager::LoadMesh(const unsigned short* file, CMeshTri& mesh, int modelNumber, int mode)
{
    return LoadPointsOrTriangles<SMeshTriInfo>(file, mesh, SModelKey{nullptr, modelNumber}, mode);
}

// One overload for each kind of count lets the CreateEmpty template clear whichever one the handle
// has; triangle handles use the point version.
void CMeshManager::ClearCounts(CMesh& mesh)
{
    mesh.m_VertexCount = 0;
    mesh.m_FacesCount = 0;
}

void CMeshManager::ClearCounts(CMeshPoint& mesh)
{
    mesh.m_CountPoint = 0;
}

template <class Record, class Handle> ZELRESULT CMeshManager::CreateEmpty(Handle& mesh, int is2D)
{
    DeleteMesh(&mesh, 0);
    auto* record = new Record;
    record->m_Is2D = is2D;
    // As a unique record it is skipped by FindMesh and destroyed with its last handle.
    mesh.m_ID = AddMesh(record, MeshUnique);
    mesh.m_NameMesh.clear();
    ClearCounts(mesh);
    mesh.m_Manager = this;
    mesh.m_Is2D = is2D;
    return 0;
}

ZELRESULT CMeshManager::CreateMesh(CMesh& mesh, int is2D)
{
    return CreateEmpty<SMeshInfo>(mesh, is2D);
}

ZELRESULT CMeshManager::CreateMesh(CMeshPoint& mesh, int is2D)
{
    return CreateEmpty<SMeshPointInfo>(mesh, is2D);
}

ZELRESULT CMeshManager::CreateMesh(CMeshTri& mesh, int is2D)
{
    return CreateEmpty<SMeshTriInfo>(mesh, is2D);
}

// Leaves the ID and the counts to the caller: the ID differs between a new reference and a clone,
// and the counts depend on the handle type.
void CMeshManager::CopyHandle(const CBaseMesh& source, CBaseMesh& target)
{
    target.m_NameMesh = source.m_NameMesh;
    target.m_Box = source.m_Box;
    target.m_Transform = source.m_Transform;
    target.m_Manager = this;
    target.m_NumberModel = source.m_NumberModel;
    target.m_NameModel = source.m_NameModel;
    target.m_Is2D = source.m_Is2D;
}

ZELRESULT CMeshManager::AddRefMesh(const CMesh& source, CMesh& target)
{
    // If target is another handle on the same record, source's own reference keeps the record
    // alive here: the count goes from 2 to 1 and back to 2 below.
    DeleteMesh(&target, 0);
    SBaseMeshInfo* record = LiveRecord(source.m_ID);
    if (record == nullptr) {
        ZEL_ERROR("AddRefMesh. Invalid ID Mesh. ID = %i", source.m_ID);
        return E_FAIL;
    }
    ++record->m_RefCount;
    target.m_ID = source.m_ID;
    target.m_VertexCount = source.m_VertexCount;
    target.m_FacesCount = source.m_FacesCount;
    CopyHandle(source, target);
    return 0;
}

ZELRESULT CMeshManager::AddRefMesh(const CMeshPoint& source, CMeshPoint& target)
{
    DeleteMesh(&target, 0);
    SBaseMeshInfo* record = LiveRecord(source.m_ID);
    if (record == nullptr) {
        ZEL_ERROR("AddRefMesh. Invalid ID Mesh. ID = %i", source.m_ID);
        return E_FAIL;
    }
    ++record->m_RefCount;
    target.m_ID = source.m_ID;
    target.m_CountPoint = source.m_CountPoint;
    CopyHandle(source, target);
    return 0;
}

ZELRESULT CMeshManager::AddRefMesh(const CMeshTri& source, CMeshTri& target)
{
    // The casts select the point overload; without them the call would choose this one again and
    // never end.
    return AddRefMesh(static_cast<const CMeshPoint&>(source), static_cast<CMeshPoint&>(target));
}

ZELRESULT CMeshManager::CloneMesh(const CMesh& source, CMesh& target, int cloneVertexBuffers, int cloneTextures)
{
    DeleteMesh(&target, 0);
    SBaseMeshInfo* from = LiveRecord(source.m_ID);
    if (from == nullptr) {
        ZEL_ERROR("CloneMesh. Invalid ID Mesh. ID = %i", source.m_ID);
        return E_FAIL;
    }
    // The pointer to the source record stays valid while a new one is entered, because the
    // registry's slots hold owning pointers and not the records themselves.
    CreateMesh(target, 0);
    // CreateMesh has just made this record as an SMeshInfo, so no checked cast is needed.
    auto& record = static_cast<SMeshInfo&>(*m_Meshes[target.m_ID]);
    record.CloneMesh(from, cloneVertexBuffers, cloneTextures);
    // Count and kind are set after the copy, so the new record ends with one reference and its own
    // kind whatever the copy brought along.
    record.m_RefCount = 1;
    // Both kinds go with their last handle, but a record of kind copy is still considered by
    // FindMesh, while a unique one is not.
    record.m_Kind = cloneVertexBuffers != 0 ? MeshUnique : MeshCopy;
    target.m_VertexCount = source.m_VertexCount;
    target.m_FacesCount = source.m_FacesCount;
    // Comes after CreateMesh, whose empty name and 2D flag of 0 in the handle are replaced here by
    // those of source.
    CopyHandle(source, target);
    return 0;
}

ZELRESULT CMeshManager::CloneMesh(const CMeshPoint& source, CMeshPoint& target)
{
    DeleteMesh(&target, 0);
    SBaseMeshInfo* from = LiveRecord(source.m_ID);
    if (from == nullptr) {
        ZEL_ERROR("CloneMesh. Invalid ID Mesh. ID = %i", source.m_ID);
        return E_FAIL;
    }
    CreateMesh(target, 0);
    auto& record = static_cast<SMeshPointInfo&>(*m_Meshes[target.m_ID]);
    record.ClonePoint(from, 1);
    record.m_RefCount = 1;
    // Points have no shared variant as static meshes do, so their clone is unique in every case.
    record.m_Kind = MeshUnique;
    target.m_CountPoint = source.m_CountPoint;
    CopyHandle(source, target);
    return 0;
}

ZELRESULT CMeshManager::CloneMesh(const CMeshTri& source, CMeshTri& target)
{
    DeleteMesh(&target, 0);
    SBaseMeshInfo* from = LiveRecord(source.m_ID);
    if (from == nullptr) {
        ZEL_ERROR("CloneMesh. Invalid ID Mesh. ID = %i", source.m_ID);
        return E_FAIL;
    }
    CreateMesh(target, 0);
    auto& record = static_cast<SMeshTriInfo&>(*m_Meshes[target.m_ID]);
    record.CloneTri(from, 1);
    record.m_RefCount = 1;
    record.m_Kind = MeshUnique;
    // The point count is the only count copied for a triangle handle.
    target.m_CountPoint = source.m_CountPoint;
    CopyHandle(source, target);
    return 0;
}

void CMeshManager::DestroyRecord(int id)
{
    // The record is destroyed while its slot is still taken; only then is the ID given back.
    m_Meshes[id].reset();
    m_Meshes.Free(id);
}

ZELRESULT CMeshManager::DeleteMesh(CBaseMesh* mesh, int force)
{
    // The loads, creations and clones here begin with this call, so a handle that holds nothing
    // has to pass without a report.
    if (mesh == nullptr || mesh->m_ID == -1) return 0;
    // A handle of another manager (another render system) is released there.
    if (mesh->m_Manager != nullptr && mesh->m_Manager != this) return mesh->m_Manager->DeleteMesh(mesh, force);
    SBaseMeshInfo* record = LiveRecord(mesh->m_ID);
    if (record == nullptr) {
        ZEL_ERROR("DeleteMesh. Invalid ID Mesh. ID = %i", mesh->m_ID);
        return E_FAIL;
    }
    --record->m_RefCount;
    // With two handles on a copy, the first call takes the count from 2 to 1 and the second to 0,
    // which destroys the record. A shared record stays at count 0 unless force is non-zero.
    if (record->m_RefCount == 0 && (force != 0 || record->m_Kind != MeshShared)) DestroyRecord(mesh->m_ID);
    // Reset only now because DestroyRecord needs the ID. From here on the handle is unbound, even
    // when the record lives on for others; its counts, box and transform keep their last values.
    mesh->m_ID = -1;
    mesh->m_NameMesh.clear();
    mesh->m_NameModel.clear();
    mesh->m_NumberModel = 0;
    mesh->m_Manager = nullptr;
    mesh->m_Is2D = 0;
    return 0;
}

// Applies the same formula as the vertex buffers get. The points lie in the record itself, so
// there is no block to lock and no sharing to look for.
ZELRESULT CMeshManager::RescalePoints(SMeshPointInfo& record, float newX, float newY) const
{
    for (zelmath::Vec3<float>& p : record.m_Points) {
        p.x = newX * (p.x / record.m_ScaleX);
        p.y = newY * (p.y / record.m_ScaleY);
    }
    return 0;
}

// Refits a 2D record, and the mesh records that share its position blocks, to the back-buffer size
// in the services. The scales and screen size in the record tell what its coordinates were stored
// for, so they must change together with the coordinates.
ZELRESULT CMeshManager::Rescale(int id)
{
    SBaseMeshInfo* record = LiveRecord(id);
    if (record == nullptr) {
        ZEL_ERROR("ReInitMesh. Invalid ID Mesh. ID = %i", id);
        return E_FAIL;
    }
    if (record->m_Is2D == 0) return 0;
    const int32_t width = static_cast<int32_t>(m_Services.m_Width);
    const int32_t height = static_cast<int32_t>(m_Services.m_Height);
    // Repeated calls at an unchanged size end here and leave the coordinates untouched.
    if (width == record->m_ScreenWidth && height == record->m_ScreenHeight) return 0;
    // No back buffer yet: a scale of 0 would lose the coordinates for good.
    if (width <= 0 || height <= 0) return 0;
    // A back buffer of 1280 x 1024 gives scales of 1.25 and about 1.3333.
    const float newX = static_cast<float>(width) * kVirtualScaleX;
    const float newY = static_cast<float>(height) * kVirtualScaleY;
    if (auto* points = dynamic_cast<SMeshPointInfo*>(record)) RescalePoints(*points, newX, newY);
    // Copies share the record's position blocks: they are rescaled with it,
    // each block once, or the second handle re-initialised would scale again.
    std::vector<SBaseMeshInfo*> group = {record};
    if (auto* mesh = dynamic_cast<SMeshInfo*>(record)) {
        for (const int other : m_Meshes.LiveIDs()) {
            SBaseMeshInfo* candidate = m_Meshes[other].get();
            // Leaves out this record, which is in the group already, as well as 3D records and
            // those fitted to the new size before.
            if (other == id || candidate->m_Is2D == 0 ||
                (candidate->m_ScreenWidth == width && candidate->m_ScreenHeight == height))
                continue;
            auto* copy = dynamic_cast<SMeshInfo*>(candidate);
            if (copy != nullptr && SharePositions(*mesh, *copy)) group.push_back(copy);
        }
        // One list serves the whole group: a block scaled for the first member is found in it and
        // skipped for the next, while blocks a copy has to itself are still scaled.
        std::vector<const CSubMesh*> done;
        for (SBaseMeshInfo* member : group)
            RescaleSubMeshes(static_cast<SMeshInfo&>(*member), newX, newY, done);
    }
    // The new scales are stored last, because the steps above divide by the old ones.
    for (SBaseMeshInfo* member : group) {
        member->m_ScaleX = newX;
        member->m_ScaleY = newY;
        member->m_ScreenWidth = width;
        member->m_ScreenHeight = height;
    }
    return 0;
}

// The handle's type plays no part in the work: Rescale looks at the record's own type to choose
// between points and vertex buffers. The fields copied into the handle are not refreshed.
ZELRESULT CMeshManager::ReInitMesh(CMesh& mesh)
{
    return Rescale(mesh.m_ID);
}

ZELRESULT CMeshManager::ReInitMesh(CMeshPoint& mesh)
{
    return Rescale(mesh.m_ID);
}

ZELRESULT CMeshManager::ReInitMesh(CMeshTri& mesh)
{
    return Rescale(mesh.m_ID);
}

} // namespace zelcore
