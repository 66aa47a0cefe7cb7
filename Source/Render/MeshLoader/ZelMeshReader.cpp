// The body readers of the animated model variant: the static reading (the
// sub-meshes only, for a CMesh) and the animated reading (sub-meshes, bones,
// frame tree and animations, for a CAnimationMesh). A model is read and checked
// whole first; only a sound model has its vertex buffers made and its textures
// loaded.
#include <cstring>

#include "Core/Report.h"
#include "Render/MeshLoader/MeshLoader.h"
#include "Render/MeshLoader/ZelModel.h"
#include "Render/MeshManager/AnimationMeshInfo.h"
#include "Render/MeshManager/MeshServices.h"

namespace zelcore {

namespace {

// Reads one animated-format model out of m_Buffer and turns it into engine sub-meshes, with bones,
// frame tree and animations on request. ZelRecord finds the model's bytes, ReadZelModel parses its
// blocks into an SZelModel, and the Make methods then create buffers and textures from that.
// GetAnimationModel stops after parsing and hands the model to its caller, while the two Load
// methods go on to fill a mesh record. The file must already be in m_Buffer for the Load methods,
// whereas the Get methods run TestFile first.
constexpr std::size_t kHeaderSize = 8;
// Length and the offsets of the mesh, bone, frame and animation blocks.
constexpr std::size_t kZelRecordFixed = 20;

struct SZelOffsets {
    uint32_t m_Mesh, m_Bone, m_Frame, m_Animation;
};

// Lets ZelRecord report failure through its return value, so its caller needs a single Failed()
// test.
CByteReader FailedReader()
{
    CByteReader reader;
    reader.Fail();
    return reader;
}

// A reader over the record from the block's offset to the record's end.
CByteReader BlockReader(const CByteReader& record, uint32_t offset)
{
    // Works on a copy, so the position of the record reader does not move. Offsets count from the
    // first byte of the record, its length field included.
    CByteReader block = record;
    block.Seek(offset);
    return block;
}

} // namespace

// Records lie back to back with no index, so each one before the wanted model has to be walked.
// With lengths 100 and 60, model 1 starts at 8 + 100 = 108 and model 2 at 168. A damaged earlier
// record therefore makes the later ones unreachable.
CByteReader CMeshLoader::ZelRecord(int number) const
{
    CByteReader file = FileReader();
    file.Skip(4);
    const uint32_t count = file.U32();
    // Taken without sign: a negative number is past every model.
    if (file.Failed() || static_cast<uint32_t>(number) >= count) {
        ZEL_ERROR("Invalid number model.");
        return FailedReader();
    }
    std::size_t at = kHeaderSize;
    for (int i = 0;; ++i) {
        file.Seek(at);
        const uint32_t length = file.U32();
        // Only the requested model gets this message. A zero length met on the way falls under the
        // minimum below and is reported as invalid.
        if (i == number && length == 0 && !file.Failed()) {
            ZEL_ERROR("Null model.");
            return FailedReader();
        }
        // The order matters: once the length has been read, at lies inside the buffer and the
        // subtraction cannot wrap. The minimum of 20 also makes every step move forward, so the
        // walk must end.
        if (file.Failed() || length < kZelRecordFixed || length > m_Buffer.size() - at) {
            ZEL_ERROR("Invalid length model. Number = %i", i);
            return FailedReader();
        }
        // Limited to this record, so a bad block offset cannot lead into the next model.
        if (i == number) return CByteReader(m_Buffer.data() + at, length);
        at += length;
    }
}

ZELRESULT CMeshLoader::ReadZelModel(int number, bool animated, SZelModel& model) const
{
    CByteReader record = ZelRecord(number);
    if (record.Failed()) return E_FAIL;
    record.Skip(4);
    // Braces evaluate left to right, so the four reads fill the fields in file order. With the
    // length skipped above, they make up the 20 fixed bytes.
    const SZelOffsets offsets = {record.U32(), record.U32(), record.U32(), record.U32()};
    if (animated) {
        // Bones and frames are required only for the animated reading, and are tested before the
        // costlier mesh block is parsed. Missing animations only give a warning.
        if (offsets.m_Bone == 0) {
            ZEL_ERROR("No info bone.");
            return E_FAIL;
        }
        if (offsets.m_Frame == 0) {
            ZEL_ERROR("No info frame.");
            return E_FAIL;
        }
        if (offsets.m_Animation == 0) ZEL_WARNING("No info animation.");
    }
    CByteReader mesh = BlockReader(record, offsets.m_Mesh);
    if (LoadMeshBlockZel(mesh, model) != 0) {
        ZEL_ERROR("Invalid info mesh.");
        return E_FAIL;
    }
    if (!animated) return 0;
    CByteReader bones = BlockReader(record, offsets.m_Bone);
    // The palette check needs both the sub-meshes and the bones, so it runs last, and is skipped
    // when the bones did not load.
    if (LoadBoneZel(bones, model.m_Bones) != 0 || CheckBonePalettesZel(model) != 0) {
        ZEL_ERROR("Invalid info bone.");
        return E_FAIL;
    }
    CByteReader frame = BlockReader(record, offsets.m_Frame);
    if (LoadFrameZel(frame, model.m_Frame, 0) != 0) {
        ZEL_ERROR("Invalid info frame.");
        return E_FAIL;
    }
    // Done before the early return, so a model without animations does not keep a controller
    // already present in the caller's SZelModel.
    model.m_Controller.Release();
    if (offsets.m_Animation == 0) return 0;
    CByteReader animations = BlockReader(record, offsets.m_Animation);
    if (LoadAnimationZel(animations, model.m_Controller) != 0) {
        ZEL_ERROR("Invalid info animation.");
        return E_FAIL;
    }
    return 0;
}

DWORD CMeshLoader::GetCountAnimationModel(const unsigned short* file)
{
    if (TestFile(file) != 0 || m_TypeFile != TypeZel) return 0;
    return HeaderCount();
}

// Returns 1 for success and 0 for failure, the reverse of the ZELRESULT methods here, where 0 is
// success. On failure out may be partly filled.
int CMeshLoader::GetAnimationModel(const unsigned short* file, int number, bool animated, SZelModel& out)
{
    if (TestFile(file) != 0) {
        ZEL_ERROR("GetAnimationModel. Invalid mesh file %s", file);
        return 0;
    }
    if (m_TypeFile != TypeZel) {
        ZEL_ERROR("GetAnimationModel. Invalid format file. File: %s", m_TempFile.c_str());
        return 0;
    }
    return ReadZelModel(number, animated, out) == 0 ? 1 : 0;
}

bool CMeshLoader::MakeStreamZel(const SZelStream& stream, CVertexBuffer& buffer) const
{
    // The stream's type has to be one that FindZelVertexType knows, as the result is dereferenced
    // at once. It supplies the vertex size, the FVF and the error text.
    const SZelVertexType& type = *FindZelVertexType(stream.m_Type);
    if (m_Services->CreateVertexBuffer(stream.m_Count * type.m_Size, type.m_Size, 0, type.m_FVF, D3DPOOL_MANAGED,
                                       buffer) != 0) {
        ReportError(type.m_CreateMessage);
        return false;
    }
    void* data = nullptr;
    // No message of its own here; MakeSubMeshZel reports the stream number for any failure.
    if (buffer.Lock(0, 0, &data, 0) != 0 || data == nullptr) return false;
    std::memcpy(data, stream.m_Vertices, std::size_t(stream.m_Count) * type.m_Size);
    return buffer.Unlock(0) == 0;
}

ZELRESULT CMeshLoader::MakeSubMeshZel(const SZelSubMesh& planned, CSubMesh& sub, bool loadTextures,
                                      bool uniqueTextures) const
{
    sub = CSubMesh();
    for (std::size_t i = 0; i < planned.m_Streams.size(); ++i) {
        CVertexBuffer buffer;
        if (!MakeStreamZel(planned.m_Streams[i], buffer)) {
            ZEL_ERROR("Load vertex buffer number = %i.", static_cast<int>(i));
            return E_FAIL;
        }
        // Buffers keep the order of the planned streams, so buffer i holds stream i.
        sub.m_VertexBuffers.push_back(buffer);
    }
    sub.m_VertexCount = static_cast<int>(planned.VertexCount());
    sub.m_FacesCount = static_cast<int>(planned.VertexCount() / 3);
    sub.m_D3DMaterial = planned.m_Material;
    sub.m_Declaration = m_Services->GetDeclarationID(planned.m_Declaration.c_str());
    if (sub.m_Declaration == -1) ZEL_WARNING("Invalid name vertex declaration %s", planned.m_Declaration.c_str());
    // Unlike the static readers, this does not create a setting for an unknown name; the id is
    // stored as returned.
    sub.m_RenderSeting = m_Services->GetRenderSetingID(planned.m_RenderSeting.c_str());
    for (const zelplat::WString& name : planned.m_Textures) {
        CTexture texture;
        if (m_Services->LoadTexture(m_ModelDir, name.c_str(), texture, loadTextures, uniqueTextures) != 0)
            ZEL_ERROR("Load texture Name = %s.", name.c_str());
        // A texture that failed to load still takes its place, so later textures keep the index
        // they have in the model.
        sub.PushTexture(texture);
    }
    sub.m_BoneGroups = planned.m_BoneGroups;
    return 0;
}

ZELRESULT CMeshLoader::MakeSubMeshesZel(const SZelModel& model, SMeshInfo& record, bool loadTextures,
                                        bool uniqueTextures) const
{
    // The qualified call runs the base version even for an SAnimationMeshInfo, so bones, frame and
    // controller are left for LoadAnimationMeshFromZel to replace.
    record.SMeshInfo::Release();
    record.m_SubMeshes.reserve(model.m_SubMeshes.size());
    record.m_VertexCount = 0;
    record.m_FacesCount = 0;
    for (std::size_t i = 0; i < model.m_SubMeshes.size(); ++i) {
        CSubMesh sub;
        // On failure the sub-meshes already added stay in the record with matching totals, and the
        // failed one is left out.
        if (MakeSubMeshZel(model.m_SubMeshes[i], sub, loadTextures, uniqueTextures) != 0) {
            ZEL_ERROR("Load sub mesh number = %i.", static_cast<int>(i));
            return E_FAIL;
        }
        record.m_SubMeshes.push_back(sub);
        record.m_VertexCount += static_cast<uint32_t>(sub.m_VertexCount);
        record.m_FacesCount += static_cast<uint32_t>(sub.m_FacesCount);
    }
    return 0;
}

ZELRESULT CMeshLoader::LoadMeshFromZel(SBaseMeshInfo* record, int number, bool loadTextures, bool uniqueTextures)
{
    auto* mesh = dynamic_cast<SMeshInfo*>(record);
    if (mesh == nullptr) {
        ZEL_ERROR("LoadMeshFromZel. Null memory");
        return E_FAIL;
    }
    SZelModel model;
    if (ReadZelModel(number, false, model) != 0) return E_FAIL;
    return MakeSubMeshesZel(model, *mesh, loadTextures, uniqueTextures);
}

ZELRESULT CMeshLoader::LoadAnimationMeshFromZel(SAnimationMeshInfo& record, int number, bool loadTextures,
                                                bool uniqueTextures)
{
    SZelModel model;
    if (ReadZelModel(number, true, model) != 0) return E_FAIL;
    // The animation parts are handed over only after this succeeds, so a failure here leaves the
    // record's old bones, frame and controller beside new sub-meshes.
    if (MakeSubMeshesZel(model, record, loadTextures, uniqueTextures) != 0) return E_FAIL;
    record.m_Bones = std::move(model.m_Bones);
    record.m_Frame = std::move(model.m_Frame);
    record.m_Controller = model.m_Controller;
    return 0;
}

} // namespace zelcore
