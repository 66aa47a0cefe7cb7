// The static model layout read back with the library's bounds-checked reader.
#include "ZelmBodyParser.h"

#include <fstream>
#include <iterator>

#include "Core/ByteReader.h"

namespace zeltest {

namespace {

// Reads a text field of fixed size. A field without terminator comes back as an empty string, and
// the error is left to the closing check in Record.
std::string Text(zelcore::CByteReader& r, std::size_t size)
{
    std::vector<char> field(size);
    if (!r.TerminatedField(field.data(), size)) return {};
    // Conversion from the pointer stops at the first zero byte, so padding behind the text is
    // dropped.
    return field.data();
}

void Floats(zelcore::CByteReader& r, float* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = r.F32();
}

zelmath::Vec3f Vec3(zelcore::CByteReader& r)
{
    zelmath::Vec3f v;
    v.x = r.F32();
    v.y = r.F32();
    v.z = r.F32();
    return v;
}

// One table entry of 222 bytes. The reads follow the layout without gaps, so a field left out or
// resized here would shift all later fields and entries.
SParsedMaterial Material(zelcore::CByteReader& r)
{
    SParsedMaterial m;
    m.m_Name = Text(r, 50);
    Floats(r, m.m_Diffuse, 4);
    Floats(r, m.m_Ambient, 4);
    Floats(r, m.m_Specular, 4);
    m.m_Power = r.F32();
    m.m_Flags = r.U32();
    r.Skip(4);
    m.m_Triangles = r.U32();
    m.m_Texture = Text(r, 100);
    m.m_AlphaTexture = r.U32();
    r.Skip(4);
    return m;
}

// The reader is a copy limited to one record, so offsets count from the record's start. The fixed
// part takes 179 bytes; the blocks behind it are reached through their offsets, not by assuming an
// order.
bool Record(zelcore::CByteReader record, SParsedModel& m, std::string& error)
{
    m.m_Length = record.U32();
    m.m_Name = Text(record, 50);
    record.Skip(4);
    m.m_PositionOffset = record.U32();
    m.m_VertexCount = record.U32();
    m.m_TexCoordOffset = record.U32();
    m.m_MaterialOffset = record.U32();
    const uint32_t materials = record.U32();
    Floats(record, m.m_Transform.m, 16);
    record.Skip(13);
    m.m_Box.min = Vec3(record);
    m.m_Box.max = Vec3(record);

    record.Seek(m.m_MaterialOffset);
    // The count comes from the file, so the loop also stops once a read has failed. A huge count
    // then cannot keep adding entries.
    for (uint32_t i = 0; i < materials && !record.Failed(); ++i)
        m.m_Materials.push_back(Material(record));
    record.Seek(m.m_PositionOffset);
    // Checked before the loop, so a false count cannot fill memory. A vertex takes 24 bytes,
    // position and normal of three floats each: 9 vertices need 216.
    if (!record.Has(m.m_VertexCount, 24)) {
        error = "positions past the record of " + m.m_Name;
        return false;
    }
    for (uint32_t i = 0; i < m.m_VertexCount; ++i) {
        m.m_Positions.push_back(Vec3(record));
        m.m_Normals.push_back(Vec3(record));
    }
    record.Seek(m.m_TexCoordOffset);
    // Four bytes precede the coordinate pairs in this block.
    record.Skip(4);
    if (!record.Has(m.m_VertexCount, 8)) {
        error = "texture coordinates past the record of " + m.m_Name;
        return false;
    }
    for (uint32_t i = 0; i < 2 * m.m_VertexCount; ++i)
        m.m_UVs.push_back(record.F32());
    // The plain reads above test nothing themselves; this one check covers them.
    if (record.Failed()) error = "a field past the record of " + m.m_Name;
    return !record.Failed();
}

} // namespace

// Appends to out as it goes, so pass an empty one. After a failure it still holds the records
// before the bad one.
bool ParseZelm(const std::vector<unsigned char>& bytes, SParsedFile& out, std::string& error)
{
    zelcore::CByteReader file(bytes.data(), bytes.size());
    out.m_Type = file.U32();
    const uint32_t count = file.U32();
    for (uint32_t i = 0; i < count; ++i) {
        SParsedModel model;
        model.m_Offset = file.Offset();
        // The length counts from the record's own first byte, so it is read through a copy while
        // file stays at the start for Sub.
        zelcore::CByteReader peek = file;
        const uint32_t length = peek.U32();
        // A length below 4 would not even cover its own field, and 0 would never move on.
        if (file.Failed() || length < 4 || !file.Has(length, 1)) {
            error = "record " + std::to_string(i) + " past the file";
            return false;
        }
        if (!Record(file.Sub(length), model, error)) return false;
        out.m_Models.push_back(std::move(model));
    }
    // Refuses trailing bytes, and also a file too short for its header.
    if (file.Failed() || file.Remaining() != 0) {
        error = "the records do not end the file";
        return false;
    }
    return true;
}

// A file that cannot be opened gives an empty vector, which ParseZelm then refuses.
std::vector<unsigned char> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace zeltest
