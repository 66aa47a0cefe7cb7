// Zelm layout: an 8-byte header (type code, model count), then one record per
// model. A record holds its fixed fields, the material table, the positions
// with normals and the texture-coordinate block, in that order; every offset
// in it counts from the record's first byte.
#include "ZelmWriter.h"

#include <limits>

#include "ByteWriter.h"

namespace zelconv {

namespace {

constexpr uint32_t kTypeZelm = 0x0C3A;
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kNameField = 50;
constexpr std::size_t kTextureField = 100;
// The record's fixed fields end with the box at +155.
constexpr std::size_t kRecordFixedSize = 155 + 6 * 4;
constexpr std::size_t kMaterialSize = 222;
constexpr std::size_t kVertexSize = 24;
constexpr std::size_t kTexCoordSize = 8;
// The texture-coordinate block starts with 4 bytes nobody reads.
constexpr std::size_t kTexCoordLead = 4;

bool FitsField(const std::string& text, std::size_t longest)
{
    return text.size() <= longest && text.find('\0') == std::string::npos;
}

std::size_t RecordSize(const SZelmModel& model)
{
    return kRecordFixedSize + kMaterialSize * model.m_Materials.size() + kVertexSize * model.m_Vertices.size() +
           kTexCoordLead + kTexCoordSize * model.m_TexCoords.size();
}

bool CheckModel(const SZelmModel& model, std::string& error)
{
    if (!FitsField(model.m_Name, kMaxModelName)) {
        error = "model name \"" + model.m_Name + "\" does not fit its 50-byte field";
        return false;
    }
    uint64_t triangles = 0;
    for (const SZelmMaterial& m : model.m_Materials) {
        if (!FitsField(m.m_Name, kMaxMaterialName) || !FitsField(m.m_Texture, kMaxTextureName)) {
            error = "material \"" + m.m_Name + "\" of model \"" + model.m_Name + "\": a name does not fit its field";
            return false;
        }
        triangles += m.m_TriangleCount;
    }
    // Without materials the reader takes all vertices as one sub-mesh.
    const bool countsAgree =
        model.m_Materials.empty() ? model.m_Vertices.size() % 3 == 0 : model.m_Vertices.size() == 3 * triangles;
    if (!countsAgree || model.m_TexCoords.size() != model.m_Vertices.size()) {
        error = "model \"" + model.m_Name + "\": vertex and texture-coordinate counts are not three per triangle";
        return false;
    }
    return true;
}

void WriteMaterial(CByteWriter& w, const SZelmMaterial& m)
{
    w.Field(m.m_Name, kNameField);
    w.F32s(m.m_Diffuse, 4);
    w.F32s(m.m_Ambient, 4);
    w.F32s(m.m_Specular, 4);
    w.F32(m.m_Power);
    w.U32(m.m_Flags);
    w.Zeros(4);
    w.U32(m.m_TriangleCount);
    w.Field(m.m_Texture, kTextureField);
    w.U32(m.m_AlphaTexture);
    w.Zeros(4);
}

void WriteRecord(CByteWriter& w, const SZelmModel& model)
{
    const std::size_t materials = kRecordFixedSize;
    const std::size_t positions = materials + kMaterialSize * model.m_Materials.size();
    const std::size_t texCoords = positions + kVertexSize * model.m_Vertices.size();
    w.U32(static_cast<uint32_t>(RecordSize(model)));
    w.Field(model.m_Name, kNameField);
    w.Zeros(4);
    w.U32(static_cast<uint32_t>(positions));
    w.U32(static_cast<uint32_t>(model.m_Vertices.size()));
    w.U32(static_cast<uint32_t>(texCoords));
    w.U32(static_cast<uint32_t>(materials));
    w.U32(static_cast<uint32_t>(model.m_Materials.size()));
    w.F32s(model.m_Transform.m, 16);
    w.Zeros(13);
    w.Vec3(model.m_Box.min);
    w.Vec3(model.m_Box.max);
    for (const SZelmMaterial& m : model.m_Materials)
        WriteMaterial(w, m);
    for (const SZelmVertex& v : model.m_Vertices) {
        w.Vec3(v.m_Position);
        w.Vec3(v.m_Normal);
    }
    w.Zeros(kTexCoordLead);
    for (const SZelmTexCoord& t : model.m_TexCoords) {
        w.F32(t.u);
        w.F32(t.v);
    }
}

} // namespace

bool WriteZelm(const std::vector<SZelmModel>& models, std::vector<unsigned char>& out, std::string& error)
{
    uint64_t size = kHeaderSize;
    for (const SZelmModel& model : models) {
        if (!CheckModel(model, error)) return false;
        size += RecordSize(model);
    }
    // Record lengths and offsets are u32: a file past 4 GiB cannot be walked.
    if (size > std::numeric_limits<uint32_t>::max()) {
        error = "the models need more than 4 GiB";
        return false;
    }
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    CByteWriter w(bytes);
    w.U32(kTypeZelm);
    w.U32(static_cast<uint32_t>(models.size()));
    for (const SZelmModel& model : models)
        WriteRecord(w, model);
    out = std::move(bytes);
    return true;
}

} // namespace zelconv
