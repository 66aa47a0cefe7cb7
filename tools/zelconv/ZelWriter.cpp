// Zel layout: an 8-byte header (type code, model count 1), then the model's
// record: its length and the offsets of the mesh, bone, frame and animation
// blocks (from the record's first byte), then those blocks one after another.
#include "ZelWriter.h"

#include <limits>

#include "ByteWriter.h"
#include "Platform/Text/WideConvert.h"

namespace zelconv {

namespace {

// WriteZel checks the whole model before it lays out a byte, so the write helpers test nothing
// themselves and rely on what the check helpers let through. A check stops at the first problem,
// puts the reason in error and returns false. All bytes go through one CByteWriter into a local
// vector; the length and offsets at the head of the record are patched last, because the block
// sizes are known only once the blocks are written. The caller's vector is replaced as the final
// step.
constexpr uint32_t kTypeZel = 0xC3;
// In bytes: 100 UTF-16 units of two bytes each.
constexpr std::size_t kNameField = 200;
// Type code of the texture-coordinate stream, two floats per vertex.
constexpr uint32_t kTypeTexCoord = 6;

// The search covers the whole name, because a zero inside it would end the name early for a reader
// that stops at the first zero. An empty name passes.
bool FitsField(const zelplat::WString& name)
{
    return name.size() <= kMaxZelName && name.find(zelplat::wchar16(0)) == zelplat::WString::npos;
}

// Fit is measured after the conversion to UTF-16, since the field is counted in units and not in
// UTF-8 bytes. An empty list passes.
bool CheckNames(const std::vector<std::string>& names, const std::string& where, std::string& error)
{
    for (const std::string& name : names) {
        if (!FitsField(zelplat::Utf8ToWide(name))) {
            error = where + ": the name \"" + name + "\" does not fit its 100-unit field";
            return false;
        }
    }
    return true;
}

// The groups take the sub-mesh's triangles in order, each with a palette
// the device can blend and the vertices can weigh.
bool CheckGroups(const SZelSubMesh& sub, std::size_t bones, const std::string& where, std::string& error)
{
    // The vertex at which the following group has to start. Groups of 2 and 3 triangles move it
    // from 0 to 6 to 15, and the sub-mesh must then hold 15 vertices. It is 64 bits wide so that
    // large 32-bit counts cannot wrap round to a matching value.
    uint64_t next = 0;
    for (const SZelBoneGroup& g : sub.m_Groups) {
        // The last slot's weight is derived, so n stored weights serve up to n + 1 bones: a weight
        // count of 2 allows three, a count of 0 just one.
        const bool fits =
            !g.m_Bones.empty() && g.m_Bones.size() <= kMaxPaletteBones && g.m_Bones.size() <= sub.m_WeightCount + 1;
        bool known = true;
        for (uint32_t b : g.m_Bones)
            known = known && b < bones;
        // Demanding the exact start refuses gaps and overlaps alike. A group of no triangles
        // passes and leaves next where it is.
        if (g.m_StartVertex != next || !fits || !known) {
            error = where + ": a bone group is out of order, its palette too large or its bones unknown";
            return false;
        }
        next += 3ull * g.m_PrimitiveCount;
    }
    // Catches vertices left over behind the last group. Without groups next is still 0, which a
    // sub-mesh with vertices fails.
    if (next != sub.m_Vertices.size()) {
        error = where + ": the bone groups do not cover its triangles";
        return false;
    }
    return true;
}

bool CheckSubMesh(const SZelSubMesh& sub, std::size_t index, std::size_t bones, std::string& error)
{
    const std::string where = "sub-mesh " + std::to_string(index);
    // WriteVertices reads m_WeightCount floats from m_Weights, which holds three, so a count of 4
    // or more has to be refused here.
    if (sub.m_Vertices.empty() || sub.m_Vertices.size() % 3 != 0 || sub.m_WeightCount >= kMaxPaletteBones ||
        (!sub.m_TexCoords.empty() && sub.m_TexCoords.size() != sub.m_Vertices.size())) {
        error = where + ": vertex and texture-coordinate counts are not three per triangle";
        return false;
    }
    return CheckNames({sub.m_Declaration, sub.m_RenderSeting}, where, error) &&
           CheckNames(sub.m_Textures, where, error) && CheckGroups(sub, bones, where, error);
}

// Goes down the tree depth first, one call per level, and the first bad name ends the walk.
bool CheckFrame(const SZelFrame& frame, std::string& error)
{
    if (!FitsField(frame.m_Name)) {
        error = "frame \"" + zelplat::WideToUtf8(frame.m_Name) + "\": the name does not fit its field";
        return false;
    }
    for (const SZelFrame& child : frame.m_Children) {
        if (!CheckFrame(child, error)) return false;
    }
    return true;
}

bool CheckAnimations(const std::vector<SZelAnimation>& animations, std::string& error)
{
    for (const SZelAnimation& a : animations) {
        const std::string where = "animation \"" + zelplat::WideToUtf8(a.m_Name) + "\"";
        bool fits = FitsField(a.m_Name);
        for (const SZelTrack& t : a.m_Tracks) {
            // The engine refuses a track without a frame name or a key
            // before time 0.
            fits = fits && FitsField(t.m_FrameName) && !t.m_FrameName.empty();
            // Written as >= so that a NaN time, for which the comparison is false, is refused as
            // well.
            for (const SZelKey& k : t.m_Keys)
                fits = fits && k.m_Time >= 0.0f;
        }
        if (!fits) {
            error = where + ": a name does not fit its field, or a key time is negative";
            return false;
        }
    }
    return true;
}

// The bone count goes down to CheckGroups, which tests palette indices against it. A model without
// sub-meshes or animations passes; its blocks then hold just a zero count.
bool CheckModel(const SZelModel& model, std::string& error)
{
    if (model.m_Bones.empty()) {
        error = "the model has no bones";
        return false;
    }
    for (const SZelBone& bone : model.m_Bones) {
        if (!FitsField(bone.m_Name)) {
            error = "bone \"" + zelplat::WideToUtf8(bone.m_Name) + "\": the name does not fit its field";
            return false;
        }
    }
    for (std::size_t i = 0; i < model.m_SubMeshes.size(); ++i) {
        if (!CheckSubMesh(model.m_SubMeshes[i], i, model.m_Bones.size(), error)) return false;
    }
    return CheckFrame(model.m_Root, error) && CheckAnimations(model.m_Animations, error);
}

// Converts as CheckNames does, so the text written is the text that was measured.
void Name(CByteWriter& w, const std::string& utf8)
{
    w.WideField(zelplat::Utf8ToWide(utf8), kNameField);
}

void Matrix(CByteWriter& w, const zelmath::Mat4f& m)
{
    w.F32s(m.m, 16);
}

// The weight count doubles as the type code of the stream. With two weights a vertex takes 3 + 2 +
// 3 floats, 32 bytes.
void WriteVertices(CByteWriter& w, const SZelSubMesh& sub)
{
    w.U32(static_cast<uint32_t>(sub.m_Vertices.size()));
    // Types 0 to 3: SVertex, then one to three weights after the position.
    w.U32(sub.m_WeightCount);
    for (const SZelVertex& v : sub.m_Vertices) {
        w.Vec3(v.m_Position);
        w.F32s(v.m_Weights, static_cast<int>(sub.m_WeightCount));
        w.Vec3(v.m_Normal);
    }
    if (sub.m_TexCoords.empty()) return;
    w.U32(static_cast<uint32_t>(sub.m_TexCoords.size()));
    w.U32(kTypeTexCoord);
    for (const SZelmTexCoord& t : sub.m_TexCoords) {
        w.F32(t.u);
        w.F32(t.v);
    }
}

void WriteSubMesh(CByteWriter& w, const SZelSubMesh& sub)
{
    // The stream count has to agree with WriteVertices, which leaves out the second stream when
    // there are no texture coordinates.
    w.U32(sub.m_TexCoords.empty() ? 1 : 2);
    WriteVertices(w, sub);
    w.F32s(sub.m_Material, 17);
    Name(w, sub.m_Declaration);
    Name(w, sub.m_RenderSeting);
    w.U32(static_cast<uint32_t>(sub.m_Textures.size()));
    for (const std::string& texture : sub.m_Textures)
        Name(w, texture);
    w.U32(static_cast<uint32_t>(sub.m_Groups.size()));
    for (const SZelBoneGroup& g : sub.m_Groups) {
        w.U32(g.m_StartVertex);
        w.U32(g.m_PrimitiveCount);
        w.U32(static_cast<uint32_t>(g.m_Bones.size()));
        for (uint32_t b : g.m_Bones)
            w.U32(b);
    }
}

// Writes a frame, its child count, then each child's whole subtree. A root with children A and B,
// where A has a child C, comes out as root, A, C, B with the counts 2, 1, 0, 0.
void WriteFrame(CByteWriter& w, const SZelFrame& frame)
{
    w.WideField(frame.m_Name, kNameField);
    Matrix(w, frame.m_Transform);
    w.U32(static_cast<uint32_t>(frame.m_Children.size()));
    for (const SZelFrame& child : frame.m_Children)
        WriteFrame(w, child);
}

void WriteAnimations(CByteWriter& w, const std::vector<SZelAnimation>& animations)
{
    w.U32(static_cast<uint32_t>(animations.size()));
    for (const SZelAnimation& a : animations) {
        w.WideField(a.m_Name, kNameField);
        w.U32(static_cast<uint32_t>(a.m_Tracks.size()));
        for (const SZelTrack& t : a.m_Tracks) {
            w.WideField(t.m_FrameName, kNameField);
            w.U32(static_cast<uint32_t>(t.m_Keys.size()));
            for (const SZelKey& k : t.m_Keys) {
                w.F32(k.m_Time);
                Matrix(w, k.m_Matrix);
            }
        }
    }
}

} // namespace

bool WriteZel(const SZelModel& model, std::vector<unsigned char>& out, std::string& error)
{
    if (!CheckModel(model, error)) return false;
    std::vector<unsigned char> bytes;
    CByteWriter w(bytes);
    w.U32(kTypeZel);
    w.U32(1);
    const std::size_t record = w.Size();
    // Length and the four block offsets, filled in once the blocks are laid out.
    w.Zeros(5 * 4);
    // A cast below can wrap only in a file past 4 GiB, and the size check refuses that before the
    // offsets are used.
    uint32_t offsets[4] = {};
    // Comes to 20, the five u32 fields just reserved.
    offsets[0] = static_cast<uint32_t>(w.Size() - record);
    w.U32(static_cast<uint32_t>(model.m_SubMeshes.size()));
    for (const SZelSubMesh& sub : model.m_SubMeshes)
        WriteSubMesh(w, sub);
    offsets[1] = static_cast<uint32_t>(w.Size() - record);
    w.U32(static_cast<uint32_t>(model.m_Bones.size()));
    for (const SZelBone& bone : model.m_Bones) {
        w.WideField(bone.m_Name, kNameField);
        Matrix(w, bone.m_Offset);
    }
    offsets[2] = static_cast<uint32_t>(w.Size() - record);
    WriteFrame(w, model.m_Root);
    offsets[3] = static_cast<uint32_t>(w.Size() - record);
    WriteAnimations(w, model.m_Animations);
    // Lengths and offsets are u32: a file past 4 GiB cannot be walked.
    if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
        error = "the model needs more than 4 GiB";
        return false;
    }
    // The length counts from its own field to the end of the record, so the 8-byte header is not
    // in it.
    w.PatchU32(record, static_cast<uint32_t>(w.Size() - record));
    for (int i = 0; i < 4; ++i)
        w.PatchU32(record + 4 + 4 * static_cast<std::size_t>(i), offsets[i]);
    out = std::move(bytes);
    return true;
}

} // namespace zelconv
