// Reading the blocks of an animated model: sub-meshes (streams, material, bone
// groups), bones, the frame tree and the animations, into plain descriptions
// and the animation classes. Nothing here touches the device.
#include "Render/MeshLoader/ZelModel.h"

#include "Core/Report.h"
#include "Platform/Text/WideFormat.h"

namespace zelcore {

namespace {

// Names are UTF-16 in fixed fields of 100 units, zero-terminated inside.
constexpr std::size_t kNameUnits = 100;
// A name field takes 200 bytes in the file however short the name is, since each of its 100 units
// is two bytes.
constexpr std::size_t kNameBytes = 2 * kNameUnits;
constexpr std::size_t kMatrixBytes = 16 * sizeof(float);
// The fewest bytes each item can take, to check a count before it sizes
// anything: a count larger than the bytes left could hold is corrupt.
constexpr std::size_t kMaterialBytes = 17 * sizeof(float) + 2 * kNameBytes + 4;
// The smallest sub-mesh is a stream count, a material without textures and a bone group count: 4 +
// 472 + 4 = 480 bytes.
constexpr std::size_t kMinSubMeshBytes = 4 + kMaterialBytes + 4;
constexpr std::size_t kMinStreamBytes = 8;
constexpr std::size_t kMinBoneGroupBytes = 12;
constexpr std::size_t kBoneBytes = kNameBytes + kMatrixBytes;
// A frame without children is 200 + 64 + 4 = 268 bytes: name, matrix and child count.
constexpr std::size_t kMinFrameBytes = kNameBytes + kMatrixBytes + 4;
constexpr std::size_t kMinSetBytes = kNameBytes + 4;
constexpr std::size_t kMinTrackBytes = kNameBytes + 4;
constexpr std::size_t kKeyBytes = 4 + kMatrixBytes;

// The position in the table is the type number in the file, so entries must not be reordered; a
// new type can only go at the end.
const SZelVertexType kVertexTypes[] = {
    {24, 0x012, ZW("Create vertex buffer. Type SVertex")},      {28, 0x016, ZW("Create vertex buffer. Type SVertexB1")},
    {32, 0x018, ZW("Create vertex buffer. Type SVertexB2")},    {36, 0x01A, ZW("Create vertex buffer. Type SVertexB3")},
    {40, 0x01C, ZW("Create vertex buffer. Type SVertexB4")},    {4, 0x040, ZW("Create vertex buffer. Type Color")},
    {8, 0x100, ZW("Create vertex buffer. Type STextureCoord")},
};

// A name field; false (the reader failed) when it holds no terminator.
bool ReadName(CByteReader& cursor, zelplat::WString& out)
{
    // The whole field is taken at once, so the cursor ends 200 bytes further on wherever the
    // terminator stands, and units after it are ignored.
    const unsigned char* field = cursor.Take(kNameBytes);
    if (field == nullptr) return false;
    for (std::size_t i = 0; i < kNameUnits; ++i) {
        // The low byte comes first: bytes 0x41 0x00 give unit 0x0041. Units are appended to out,
        // so out must be empty at the call.
        const auto unit = static_cast<unsigned short>(field[2 * i] | (field[2 * i + 1] << 8));
        if (unit == 0) return true;
        out.push_back(unit);
    }
    // A field without a terminator leaves no partial name behind, and failing the cursor marks the
    // whole read as bad.
    out.clear();
    cursor.Fail();
    return false;
}

bool ReadMatrix(CByteReader& cursor, zelmath::Mat4f& out)
{
    for (float& element : out.m)
        element = cursor.F32();
    // One check after the loop covers all the elements, which relies on the cursor staying failed
    // once a read has run short.
    return !cursor.Failed();
}

// A count of items of at least minBytes each; false (the reader failed) when
// the bytes left cannot hold them.
bool ReadCount(CByteReader& cursor, std::size_t minBytes, uint32_t& count)
{
    count = cursor.U32();
    // This is a lower bound only. With 1000 bytes left, 14 keys of 68 bytes (952) pass and 15
    // (1020) fail; items of variable length are checked again as they are read.
    if (cursor.Has(count, minBytes)) return true;
    cursor.Fail();
    return false;
}

} // namespace

const SZelVertexType* FindZelVertexType(uint32_t type)
{
    // The type is unsigned, so one comparison bounds it: 6 is the last valid number and 7 gives
    // null.
    return type < std::size(kVertexTypes) ? &kVertexTypes[type] : nullptr;
}

ZELRESULT LoadVertexBufferZel(CByteReader& cursor, SZelStream& stream)
{
    stream.m_Count = cursor.U32();
    stream.m_Type = cursor.U32();
    if (cursor.Failed()) return ZEL_FAIL;
    const SZelVertexType* type = FindZelVertexType(stream.m_Type);
    if (type == nullptr) {
        ZEL_ERROR("Invalid type vertex buffer.");
        return ZEL_FAIL;
    }
    // The count is held to the bytes left before it is multiplied below. With a 32-bit size_t,
    // 107374183 vertices of 40 bytes would otherwise wrap to a size of 24.
    if (!cursor.Has(stream.m_Count, type->m_Size)) {
        ZEL_ERROR("Invalid count vertex buffer. Count = %i", static_cast<int>(stream.m_Count));
        return ZEL_FAIL;
    }
    // The vertices are not copied, so the file's bytes must outlive the stream.
    stream.m_Vertices = cursor.Take(std::size_t(stream.m_Count) * type->m_Size);
    return ZEL_OK;
}

ZELRESULT LoadMaterialZel(CByteReader& cursor, SZelSubMesh& sub)
{
    D3DMATERIAL9& m = sub.m_Material;
    // The list gives the file's order of the colours. With the power they make the 17 floats
    // counted in kMaterialBytes, and a short read among them is left to the checks of the names
    // below.
    for (D3DCOLORVALUE* colour : {&m.Diffuse, &m.Ambient, &m.Specular, &m.Emissive}) {
        colour->r = cursor.F32();
        colour->g = cursor.F32();
        colour->b = cursor.F32();
        colour->a = cursor.F32();
    }
    m.Power = cursor.F32();
    if (!ReadName(cursor, sub.m_Declaration) || !ReadName(cursor, sub.m_RenderSeting)) return ZEL_FAIL;
    uint32_t count = 0;
    if (!ReadCount(cursor, kNameBytes, count)) return ZEL_FAIL;
    sub.m_Textures.resize(count);
    for (zelplat::WString& name : sub.m_Textures)
        if (!ReadName(cursor, name)) return ZEL_FAIL;
    return ZEL_OK;
}

ZELRESULT LoadBoneGroupZel(CByteReader& cursor, SBoneGroup& group)
{
    group.m_StartVertex = cursor.U32();
    group.m_PrimitiveCount = cursor.U32();
    uint32_t slots = 0;
    // The slots are only read here. Whether they name real bones is settled by
    // CheckBonePalettesZel, which needs the bone list as well.
    if (!ReadCount(cursor, sizeof(uint32_t), slots)) return ZEL_FAIL;
    group.m_Bones.resize(slots);
    for (uint32_t& bone : group.m_Bones)
        bone = cursor.U32();
    return cursor.Failed() ? ZEL_FAIL : ZEL_OK;
}

ZELRESULT LoadSubMeshZel(CByteReader& cursor, SZelSubMesh& sub)
{
    // Starting from an empty sub-mesh matters because ReadName appends to the names it fills.
    sub = SZelSubMesh();
    uint32_t streams = 0;
    if (!ReadCount(cursor, kMinStreamBytes, streams)) return ZEL_FAIL;
    sub.m_Streams.resize(streams);
    for (uint32_t i = 0; i < streams; ++i) {
        SZelStream& stream = sub.m_Streams[i];
        // Every stream is read at the vertex numbers of stream 0.
        const bool failed = LoadVertexBufferZel(cursor, stream) != 0;
        // Stream 0 is compared with itself and so passes. If it holds 100 vertices, a later stream
        // of 120 is accepted and one of 90 refused.
        if (failed || stream.m_Count < sub.m_Streams[0].m_Count) {
            if (!failed) ZEL_ERROR("Invalid count vertex buffer. Count = %i", static_cast<int>(stream.m_Count));
            ZEL_ERROR("Load vertex buffer number = %i.", static_cast<int>(i));
            return ZEL_FAIL;
        }
    }
    if (LoadMaterialZel(cursor, sub) != 0) return ZEL_FAIL;
    uint32_t groups = 0;
    if (!ReadCount(cursor, kMinBoneGroupBytes, groups)) return ZEL_FAIL;
    sub.m_BoneGroups.resize(groups);
    for (SBoneGroup& group : sub.m_BoneGroups) {
        if (LoadBoneGroupZel(cursor, group) != 0) return ZEL_FAIL;
        // A draw never reads past stream 0.
        const uint64_t end = uint64_t(group.m_StartVertex) + 3 * uint64_t(group.m_PrimitiveCount);
        // The sum is made in 64 bits because 3 * 0x55555556 would wrap to 2 in 32. A group
        // starting at vertex 30 with 10 triangles ends at 60 and needs at least 60 vertices;
        // without streams only an empty group at vertex 0 passes.
        if (end > sub.VertexCount()) {
            ZEL_ERROR("Invalid bone group. StartVertex = %i CountFaces = %i", static_cast<int>(group.m_StartVertex),
                      static_cast<int>(group.m_PrimitiveCount));
            return ZEL_FAIL;
        }
    }
    return ZEL_OK;
}

ZELRESULT LoadMeshBlockZel(CByteReader& cursor, SZelModel& model)
{
    uint32_t count = 0;
    if (!ReadCount(cursor, kMinSubMeshBytes, count)) return ZEL_FAIL;
    model.m_SubMeshes.clear();
    // All sub-meshes exist before the first is read, so after a failure the model still holds the
    // unread ones empty. Only ZEL_OK makes the model usable.
    model.m_SubMeshes.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (LoadSubMeshZel(cursor, model.m_SubMeshes[i]) != 0) {
            ZEL_ERROR("Load sub mesh number = %i.", static_cast<int>(i));
            return ZEL_FAIL;
        }
    }
    return ZEL_OK;
}

ZELRESULT LoadBoneZel(CByteReader& cursor, std::vector<SAnimationBone>& bones)
{
    bones.clear();
    uint32_t count = 0;
    if (!ReadCount(cursor, kBoneBytes, count)) return ZEL_FAIL;
    // An empty bone list is an error, whereas a count of zero animations or tracks is accepted.
    if (count == 0) {
        ZEL_ERROR("Null count bone.");
        return ZEL_FAIL;
    }
    bones.resize(count);
    for (SAnimationBone& bone : bones)
        if (!ReadName(cursor, bone.m_Name) || !ReadMatrix(cursor, bone.m_OffsetMatrix)) return ZEL_FAIL;
    return ZEL_OK;
}

namespace {

// LoadFrameZel, reporting a child's failure once, at the child's parent.
enum class EFrameRead { Read, Failed, ChildFailed };

// Reads a frame and then its children depth first, the order in which the file stores them. The
// result tells the caller whether this frame itself failed or one below it that has already been
// reported.
EFrameRead ReadFrame(CByteReader& cursor, CAnimationFrame& frame, int depth)
{
    frame.Release();
    if (!ReadName(cursor, frame.m_Name) || !ReadMatrix(cursor, frame.m_InitialMatrix)) return EFrameRead::Failed;
    // The frame starts in its initial pose, so it has a valid local matrix before any animation
    // plays.
    frame.m_LocalMatrix = frame.m_InitialMatrix;
    uint32_t children = 0;
    if (!ReadCount(cursor, kMinFrameBytes, children)) return EFrameRead::Failed;
    // The root has depth 0, so a frame at depth 1023 is the last level allowed: it may be a leaf
    // but may not have children. Testing before the resize keeps the recursion bounded.
    if (children > 0 && depth + 1 >= kMaxZelFrameDepth) {
        ZEL_ERROR("Frame tree deeper than %i levels.", kMaxZelFrameDepth);
        return EFrameRead::Failed;
    }
    frame.m_Children.resize(children);
    for (CAnimationFrame& child : frame.m_Children) {
        const EFrameRead read = ReadFrame(cursor, child, depth + 1);
        if (read == EFrameRead::Read) continue;
        // If the frame at depth 5 fails, its parent at depth 4 reports it and passes ChildFailed
        // up, so depths 3 to 0 stay silent.
        if (read == EFrameRead::Failed) ZEL_ERROR("Load child frame.");
        return EFrameRead::ChildFailed;
    }
    return EFrameRead::Read;
}

} // namespace

ZELRESULT LoadFrameZel(CByteReader& cursor, CAnimationFrame& frame, int depth)
{
    // Both kinds of failure become ZEL_FAIL. A root that fails itself has no parent here to add
    // the child message.
    return ReadFrame(cursor, frame, depth) == EFrameRead::Read ? ZEL_OK : ZEL_FAIL;
}

ZELRESULT LoadAnimationKeyZel(CByteReader& cursor, CAnimationKey& track)
{
    track.Release();
    zelplat::WString name;
    if (!ReadName(cursor, name)) return ZEL_FAIL;
    track.SetNameFrame(name.c_str());
    uint32_t keys = 0;
    if (!ReadCount(cursor, kKeyBytes, keys)) return ZEL_FAIL;
    for (uint32_t k = 0; k < keys; ++k) {
        // A time cut off by the end of the bytes is caught by the matrix read that follows it.
        const float time = cursor.F32();
        zelmath::Mat4f matrix;
        if (!ReadMatrix(cursor, matrix)) return ZEL_FAIL;
        // A negative or non-finite time is corrupt; the track reports it.
        if (!track.AddKeyFrame(time, matrix)) return ZEL_FAIL;
    }
    return ZEL_OK;
}

ZELRESULT LoadAnimationSetZel(CByteReader& cursor, CAnimationSet& set, int index)
{
    set.Release();
    zelplat::WString name;
    if (!ReadName(cursor, name)) return ZEL_FAIL;
    // An unnamed set is named by its position, so the one at index 2 becomes "Animation2" and can
    // still be played by name.
    if (name.empty()) name = zelplat::WideFormat(ZW("Animation%i"), index);
    set.SetNameAnimation(name.c_str());
    uint32_t tracks = 0;
    if (!ReadCount(cursor, kMinTrackBytes, tracks)) return ZEL_FAIL;
    // A set without tracks is valid and keeps just its name.
    if (tracks == 0) return ZEL_OK;
    set.CreateAnimationKeys(tracks);
    for (uint32_t j = 0; j < tracks; ++j) {
        if (LoadAnimationKeyZel(cursor, *set.GetKey(j)) != 0) {
            ZEL_ERROR("Load animation key. Number key = %i", static_cast<int>(j));
            return ZEL_FAIL;
        }
    }
    return ZEL_OK;
}

ZELRESULT LoadAnimationZel(CByteReader& cursor, CAnimationController& controller)
{
    controller.Release();
    uint32_t count = 0;
    if (!ReadCount(cursor, kMinSetBytes, count)) return ZEL_FAIL;
    if (count == 0) return ZEL_OK;
    // The sets must exist before GetAnimation hands them out below. The cast cannot overflow for
    // any realistic file: a count beyond int would need over 400 GB at 204 bytes a set.
    controller.CreateAnimatios(static_cast<int>(count));
    for (int i = 0; i < static_cast<int>(count); ++i) {
        if (LoadAnimationSetZel(cursor, *controller.GetAnimation(i), i) != 0) {
            ZEL_ERROR("Load animation set. Number animation = %i", i);
            return ZEL_FAIL;
        }
    }
    return ZEL_OK;
}

ZELRESULT CheckBonePalettesZel(const SZelModel& model)
{
    const std::size_t bones = model.m_Bones.size();
    for (const SZelSubMesh& sub : model.m_SubMeshes) {
        for (const SBoneGroup& group : sub.m_BoneGroups) {
            for (const uint32_t bone : group.m_Bones) {
                // The unused mark is tested first because, as 0xFFFFFFFF, it would fail the range
                // test. With 60 bones, index 59 passes and 60 is refused. The check means
                // something only once both the mesh block and the bones are loaded.
                if (bone == SBoneGroup::kUnusedSlot || bone < bones) continue;
                ZEL_ERROR("Invalid bone index %i. Count bones = %i", static_cast<int>(bone), static_cast<int>(bones));
                return ZEL_FAIL;
            }
        }
    }
    return ZEL_OK;
}

} // namespace zelcore
