// The animated mesh registry: loads that share records, second handles with
// poses of their own, deletion and the record access of the animated handle.
#include "Core/Report.h"
#include "Render/MeshManager/AnimationMesh.h"
#include "Render/MeshManager/AnimationMeshInfo.h"
#include "Render/MeshManager/MeshManager.h"

namespace zelcore {

namespace {

// Counted in characters of unsigned short, not in bytes.
constexpr std::size_t kPathCapacity = 260;

} // namespace

// A record with no references left is treated as absent even if it still sits in its slot.
// Unforced deletion leaves shared records in that state, and LoadAnimationMesh can bring them
// back.
SAnimationMeshInfo* CMeshManager::LiveAnimationRecord(int id)
{
    std::unique_ptr<SAnimationMeshInfo>* slot = m_AnimationMeshes.Find(id);
    if (slot == nullptr || *slot == nullptr || (*slot)->m_RefCount <= 0) return nullptr;
    return slot->get();
}

SAnimationMeshInfo* CMeshManager::GetAnimationMeshPoint(int id)
{
    SAnimationMeshInfo* record = LiveAnimationRecord(id);
    if (record == nullptr) ZEL_ERROR("GetAnimationMeshPoint. Invalid ID AnimationMesh. ID = %i", id);
    return record;
}

// Takes ownership of the raw pointer, so the caller must have released it. The count starts at 1
// for the handle about to be filled.
int CMeshManager::AddAnimationMesh(SAnimationMeshInfo* record, int kind)
{
    const int id = m_AnimationMeshes.Take();
    m_AnimationMeshes[id].reset(record);
    record->m_RefCount = 1;
    record->m_Kind = kind;
    return id;
}

int CMeshManager::FindAnimationMesh(const unsigned short* file) const
{
    for (const int id : m_AnimationMeshes.LiveIDs()) {
        const SAnimationMeshInfo& record = *m_AnimationMeshes[id];
        // Unique records are skipped, so a later shared load never joins one. The reference count
        // isn't tested, which lets a shared record with a count of 0 be found and used again.
        if (record.m_Kind != MeshUnique && file != nullptr && record.m_NameMesh == file) return id;
    }
    return -1;
}

// The caller must already have counted this handle in m_RefCount. Name, box and counts come from
// the record, while bones, frame and controller are passed separately: a load starts from the
// record's pose, a clone from the source's current one.
void CMeshManager::FillAnimationHandle(CAnimationMesh& mesh, int id, const SAnimationMeshInfo& record,
                                       const std::vector<SAnimationBone>& bones, const CAnimationFrame& frame,
                                       const CAnimationController& controller)
{
    mesh.m_ID = id;
    mesh.m_NameMesh = record.m_NameMesh;
    mesh.m_Box = record.m_Box;
    mesh.m_VertexCount = record.m_VertexCount;
    mesh.m_FacesCount = record.m_FacesCount;
    mesh.m_Bones = bones;
    mesh.m_pController = std::make_unique<CAnimationController>(controller);
    // The frame must exist before SetFrame receives its address, and UpdateBone follows once the
    // tree is in place.
    mesh.m_pFrame = std::make_unique<CAnimationFrame>(frame);
    // The copies point nowhere yet: bind tracks and bones to this handle's
    // own tree, never to the record's or another handle's.
    mesh.m_pController->SetFrame(mesh.m_pFrame.get());
    mesh.UpdateBone();
    mesh.m_Manager = this;
}

// The handle gives up its old record first, so after a failed load it is empty rather than still
// showing the old mesh. A second shared load of a name already registered raises the count from 1
// to 2 and doesn't call the loader.
ZELRESULT CMeshManager::LoadAnimationMesh(const unsigned short* file, CAnimationMesh& mesh, int modelNumber, int mode)
{
    DeleteAnimationMesh(mesh, 0);
    if (m_Loader == nullptr) {
        ZEL_ERROR("LoadAnimationMesh. Null mesh loader!!!");
        return E_FAIL;
    }
    if (file == nullptr || file[0] == 0) {
        ZEL_ERROR("LoadAnimationMesh. Invalid file name.");
        return E_FAIL;
    }
    int id = mode == MeshShared ? FindAnimationMesh(file) : -1;
    if (id != -1) {
        // Can also lift the count from 0 to 1, which makes a kept record live again.
        ++m_AnimationMeshes[id]->m_RefCount;
    } else {
        unsigned short path[kPathCapacity];
        if (FindFile(path, file) != 1) {
            ZEL_ERROR("LoadAnimationMesh. No find file. %s", file);
            return E_FAIL;
        }
        // Held by a unique_ptr so that a failed load frees it; release() hands it to the registry
        // only after the loader has succeeded.
        auto record = std::make_unique<SAnimationMeshInfo>();
        if (m_Loader->LoadAnimationMesh(path, *record, modelNumber, true, false) != 0) {
            ZEL_ERROR("LoadAnimationMesh. failed load mesh file %s", path);
            return E_FAIL;
        }
        id = AddAnimationMesh(record.release(), mode);
    }
    const SAnimationMeshInfo& record = *m_AnimationMeshes[id];
    FillAnimationHandle(mesh, id, record, record.m_Bones, record.m_Frame, record.m_Controller);
    return 0;
}

// Creates no new record: both handles share one, and only the pose is duplicated. Source and
// target must be different handles, since the first step empties the target.
ZELRESULT CMeshManager::CloneAnimationMesh(const CAnimationMesh& source, CAnimationMesh& target)
{
    DeleteAnimationMesh(target, 0);
    SAnimationMeshInfo* record = LiveAnimationRecord(source.m_ID);
    if (record == nullptr || source.m_pFrame == nullptr || source.m_pController == nullptr) {
        ZEL_ERROR("CloneAnimationMesh. Invalid ID Mesh. ID = %i", source.m_ID);
        return E_FAIL;
    }
    // Counted only after all checks have passed, so a refused clone leaves no reference behind.
    ++record->m_RefCount;
    FillAnimationHandle(target, source.m_ID, *record, source.m_Bones, *source.m_pFrame, *source.m_pController);
    // The handle's own name and counts, as the source holds them.
    target.m_NameMesh = source.m_NameMesh;
    target.m_Box = source.m_Box;
    target.m_VertexCount = source.m_VertexCount;
    target.m_FacesCount = source.m_FacesCount;
    return 0;
}

void CMeshManager::DestroyAnimationRecord(int id)
{
    // The slot is emptied before its ID is freed, so an ID that can be taken again has no old
    // record behind it.
    m_AnimationMeshes[id].reset();
    m_AnimationMeshes.Free(id);
}

// An ID of -1 means an empty handle and counts as success, which lets loads and clones call this
// unconditionally. If the ID is invalid, the handle is left as it is.
ZELRESULT CMeshManager::DeleteAnimationMesh(CAnimationMesh& mesh, int force)
{
    if (mesh.m_ID == -1) return 0;
    SAnimationMeshInfo* record = LiveAnimationRecord(mesh.m_ID);
    if (record == nullptr) {
        ZEL_ERROR("DeleteAnimationMesh. Invalid ID Mesh. ID = %i", mesh.m_ID);
        return E_FAIL;
    }
    --record->m_RefCount;
    // With two handles on a shared record the count goes 2, 1, 0 and the record stays for the next
    // load, unless the last call has force set. A unique record goes at 0 in any case. While other
    // handles remain, force has no effect.
    if (record->m_RefCount == 0 && (force != 0 || record->m_Kind != MeshShared)) DestroyAnimationRecord(mesh.m_ID);
    mesh.m_ID = -1;
    mesh.m_NameMesh.clear();
    mesh.DropPose();
    mesh.m_Manager = nullptr;
    return 0;
}

// Gives a copy of the record's sub-mesh, which is common to all handles with this ID. On failure
// out is not touched.
ZELRESULT CMeshManager::GetAnimationSubMesh(int id, int n, CSubMesh& out)
{
    SAnimationMeshInfo* record = LiveAnimationRecord(id);
    if (record == nullptr) {
        ZEL_ERROR("GetAnimationSubMesh. Invalid ID AnimationMesh. ID = %i", id);
        return E_FAIL;
    }
    if (n < 0 || static_cast<std::size_t>(n) >= record->m_SubMeshes.size()) {
        ZEL_ERROR("GetAnimationSubMesh. Invalid Number submesh. ID = %i Number = %i", id, n);
        return E_FAIL;
    }
    out = record->m_SubMeshes[static_cast<std::size_t>(n)];
    return 0;
}

// The failure value is negative, so it can't be mistaken for a real count, 0 included.
int CMeshManager::GetAnimationSubMeshCount(int id)
{
    SAnimationMeshInfo* record = LiveAnimationRecord(id);
    if (record == nullptr) {
        ZEL_ERROR("GetAnimationSubMeshCount. Invalid ID AnimationMesh. ID = %i", id);
        return E_FAIL;
    }
    return static_cast<int>(record->m_SubMeshes.size());
}

} // namespace zelcore
