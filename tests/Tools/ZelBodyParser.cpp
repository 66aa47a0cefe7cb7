// The animated model layout read back with the library's bounds-checked reader.
#include "ZelBodyParser.h"

#include "Core/ByteReader.h"
#include "Platform/Text/WideConvert.h"

namespace zeltest {

namespace {

// Turns the bytes of a converted model into plain structs that tests can compare and pose.
// ParseZel reads the header, then walks the mesh, bone, frame and animation blocks in file order
// with one reader, so each helper must leave it exactly at the next field. Counts are checked
// against the bytes left before they size a vector. Failure travels up as false or as the reader's
// failed state, and ParseZel supplies a general message when no helper wrote one.
constexpr std::size_t kNameBytes = 200;

// A 200-byte UTF-16 field with its terminator, as UTF-8; empty (and the
// reader failed) without one.
std::string Name(zelcore::CByteReader& r)
{
    // Taking the whole field first keeps the reader aligned on the next field, however early the
    // terminator comes.
    const unsigned char* p = r.Take(kNameBytes);
    if (p == nullptr) return {};
    zelplat::WString text;
    for (std::size_t i = 0; i < kNameBytes; i += 2) {
        // Units are little-endian: bytes 41 00 (hex) give 0x0041.
        const auto unit = static_cast<zelplat::wchar16>(p[i] | (p[i + 1] << 8));
        if (unit == 0) return zelplat::WideToUtf8(text);
        text.push_back(unit);
    }
    // Failing the reader tells this result apart from a valid field whose first unit is zero,
    // which is also empty text.
    r.Fail();
    return {};
}

zelmath::Mat4f Matrix(zelcore::CByteReader& r)
{
    zelmath::Mat4f m;
    for (float& v : m.m)
        v = r.F32();
    return m;
}

// Floats per vertex of each vertex type; 0 for an unknown type.
std::size_t Stride(uint32_t type)
{
    constexpr std::size_t strides[] = {6, 7, 8, 9, 10, 1, 2};
    return type < 7 ? strides[type] : 0;
}

bool Stream(zelcore::CByteReader& r, SParsedStream& s, std::string& error)
{
    s.m_Count = r.U32();
    s.m_Type = r.U32();
    s.m_Stride = Stride(s.m_Type);
    if (s.m_Stride == 0) {
        error = "unknown vertex type " + std::to_string(s.m_Type);
        return false;
    }
    // Checked before the resize so a corrupt count cannot demand a huge allocation. Three vertices
    // of type 2 need 3 * 32 = 96 bytes.
    if (!r.Has(s.m_Count, 4 * s.m_Stride)) return false;
    s.m_Values.resize(s.m_Count * s.m_Stride);
    for (float& v : s.m_Values)
        v = r.F32();
    return !r.Failed();
}

bool SubMesh(zelcore::CByteReader& r, SParsedSubMesh& sub, std::string& error)
{
    const uint32_t streams = r.U32();
    // A stream takes at least its count and type, 8 bytes.
    if (!r.Has(streams, 8)) return false;
    sub.m_Streams.resize(streams);
    for (SParsedStream& s : sub.m_Streams) {
        if (!Stream(r, s, error)) return false;
    }
    for (float& v : sub.m_Material)
        v = r.F32();
    sub.m_Declaration = Name(r);
    sub.m_RenderSeting = Name(r);
    const uint32_t textures = r.U32();
    if (!r.Has(textures, kNameBytes)) return false;
    for (uint32_t i = 0; i < textures; ++i)
        sub.m_Textures.push_back(Name(r));
    const uint32_t groups = r.U32();
    // A group's fixed part is its start, triangle count and palette size, 12 bytes; the palette's
    // own length is checked once it is known.
    if (!r.Has(groups, 12)) return false;
    sub.m_Groups.resize(groups);
    for (SParsedGroup& g : sub.m_Groups) {
        g.m_Start = r.U32();
        g.m_Triangles = r.U32();
        const uint32_t palette = r.U32();
        if (!r.Has(palette, 4)) return false;
        for (uint32_t i = 0; i < palette; ++i)
            g.m_Bones.push_back(r.U32());
    }
    return !r.Failed();
}

// Reads the tree depth first, each frame followed directly by its children's subtrees. The root
// has depth 0, and a frame deeper than 1000 is refused, which bounds the recursion.
bool Frame(zelcore::CByteReader& r, SParsedFrame& frame, int depth)
{
    frame.m_Name = Name(r);
    frame.m_Transform = Matrix(r);
    const uint32_t children = r.U32();
    // Each child takes at least its name, matrix and count.
    if (depth > 1000 || !r.Has(children, kNameBytes + 68)) return false;
    frame.m_Children.resize(children);
    for (SParsedFrame& child : frame.m_Children) {
        if (!Frame(r, child, depth + 1)) return false;
    }
    return !r.Failed();
}

bool Animations(zelcore::CByteReader& r, std::vector<SParsedAnimation>& out)
{
    const uint32_t count = r.U32();
    if (!r.Has(count, kNameBytes + 4)) return false;
    out.resize(count);
    for (SParsedAnimation& a : out) {
        a.m_Name = Name(r);
        const uint32_t tracks = r.U32();
        if (!r.Has(tracks, kNameBytes + 4)) return false;
        a.m_Tracks.resize(tracks);
        for (SParsedTrack& t : a.m_Tracks) {
            t.m_Frame = Name(r);
            const uint32_t keys = r.U32();
            // A key is one time and sixteen matrix floats, 4 + 64 = 68 bytes.
            if (!r.Has(keys, 68)) return false;
            t.m_Keys.resize(keys);
            for (SParsedKey& k : t.m_Keys) {
                k.m_Time = r.F32();
                k.m_Matrix = Matrix(r);
            }
        }
    }
    return !r.Failed();
}

// Offsets are compared, not jumped to, so a gap or overlap between blocks is an error: a block
// reached at 500 whose offset says 504 fails.
bool AtBlock(const zelcore::CByteReader& r, uint32_t offset, const char* block, std::string& error)
{
    if (r.Offset() == offset) return true;
    error = std::string("the ") + block + " block is at " + std::to_string(r.Offset()) + ", its offset says " +
            std::to_string(offset);
    return false;
}

} // namespace

// Expects a fresh out and an empty error, since texture and palette entries are appended and text
// already in error would hide the general message. After a failure out may be partly filled.
bool ParseZel(const std::vector<unsigned char>& bytes, SParsedZel& out, std::string& error)
{
    zelcore::CByteReader file(bytes.data(), bytes.size());
    out.m_Type = file.U32();
    out.m_ModelCount = file.U32();
    // A copy reads ahead, leaving file at the length field, because the length counts itself and
    // the offsets too.
    zelcore::CByteReader head = file;
    out.m_Length = head.U32();
    for (uint32_t& offset : out.m_Offsets)
        offset = head.U32();
    if (file.Failed() || head.Failed() || out.m_Length != file.Remaining()) {
        error = "the header or the record's length does not fit the file";
        return false;
    }
    zelcore::CByteReader r = file.Sub(out.m_Length);
    // Passes the length and the four offsets already read through head: 4 + 4 * 4 = 20 bytes.
    r.Skip(20);
    bool ok = AtBlock(r, out.m_Offsets[0], "mesh", error);
    if (ok) {
        const uint32_t subMeshes = r.U32();
        ok = r.Has(subMeshes, 12);
        if (ok) out.m_SubMeshes.resize(subMeshes);
        for (std::size_t i = 0; ok && i < out.m_SubMeshes.size(); ++i)
            ok = SubMesh(r, out.m_SubMeshes[i], error);
    }
    ok = ok && AtBlock(r, out.m_Offsets[1], "bone", error);
    if (ok) {
        const uint32_t bones = r.U32();
        ok = r.Has(bones, kNameBytes + 64);
        if (ok) out.m_Bones.resize(bones);
        for (SParsedBone& b : out.m_Bones) {
            b.m_Name = Name(r);
            b.m_Offset = Matrix(r);
        }
    }
    // The short circuit stops at the first failing block, so later ones are not read from a wrong
    // position and the first error text stands.
    ok = ok && AtBlock(r, out.m_Offsets[2], "frame", error) && Frame(r, out.m_Root, 0);
    ok = ok && AtBlock(r, out.m_Offsets[3], "animation", error) && Animations(r, out.m_Animations);
    if (!ok || r.Failed() || r.Remaining() != 0) {
        if (error.empty()) error = "a field lies outside the record, lacks its terminator, or bytes are left over";
        return false;
    }
    return true;
}

} // namespace zeltest
