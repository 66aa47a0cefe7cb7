// The body readers of point sets (Zelp) and indexed triangle sets (Zelt).
// Counts and offsets are checked against the file, and triangle indices
// against the vertex count, before the record is touched: the points and
// triangles a record holds can then be read back without further checks.
#include "Core/Report.h"
#include "Render/MeshLoader/MeshLoader.h"
#include "Render/MeshLoader/StaticMeshVariant.h"
#include "Render/MeshManager/MeshTriInfo.h"

namespace zelcore {

namespace {

// Twelve bytes are three 4-byte values: x, y and z for a point, three vertex indices for a
// triangle. The range checks use these sizes, so they must match what the read loops consume.
constexpr std::size_t kPointSize = 12;
constexpr std::size_t kTriangleSize = 12;
// Position, from the start of a record, of the u32 data offset; the count follows at 58. The data
// offset itself is also relative to the record, not to the file.
constexpr std::size_t kZelpPointsAt = 54;
// Four u32 values start here: vertex offset at 54, vertex count at 58, triangle offset at 62 and
// triangle count at 66.
constexpr std::size_t kZeltVerticesAt = 54;

// count points of 12 bytes at the reader's position.
std::vector<zelmath::Vec3<float>> ReadPoints(CByteReader& reader, uint32_t count)
{
    // The vector is sized straight from count, so callers must first have checked that count
    // points fit in the file.
    std::vector<zelmath::Vec3<float>> points(count);
    for (zelmath::Vec3<float>& p : points) {
        p.x = reader.F32();
        p.y = reader.F32();
        p.z = reader.F32();
    }
    return points;
}

} // namespace

ZELRESULT CMeshLoader::LoadMeshFromZelp(SBaseMeshInfo* record, int number)
{
    // The cast gives null both for a null record and for one of another type, so the one test
    // below covers both.
    auto* points = dynamic_cast<SMeshPointInfo*>(record);
    const std::size_t recordAt = RecordOffset(number);
    if (recordAt == 0) {
        ZEL_ERROR("LoadMeshZelp. Invalid number model. Number = %i.", number);
        return E_FAIL;
    }
    if (points == nullptr) {
        ZEL_ERROR("LoadMeshZelp. Null memory");
        return E_FAIL;
    }
    CByteReader reader = FileReader();
    reader.Seek(recordAt + kZelpPointsAt);
    const uint32_t offset = reader.U32();
    const uint32_t count = reader.U32();
    // Seek also leaves the reader on the first point, where ReadPoints later starts. With a count
    // of 10, 120 bytes must remain from there. A count of 0 skips the check, so its offset may
    // hold anything.
    if (count > 0 && (!reader.Seek(recordAt + offset) || !reader.Has(count, kPointSize))) {
        ZEL_ERROR("LoadMeshZelp. Point data outside the file. Number = %i.", number);
        return E_FAIL;
    }
    ReadModelHeader(*CachedFormat()->m_Layout, recordAt, *points);
    // The qualified call runs this class's Release even when the record is of a derived type.
    points->SMeshPointInfo::Release();
    if (count == 0) return 0;
    points->m_Points = ReadPoints(reader, count);
    points->m_CountPoint = count;
    return 0;
}

ZELRESULT CMeshLoader::LoadMeshFromZelt(SBaseMeshInfo* record, int number)
{
    auto* tris = dynamic_cast<SMeshTriInfo*>(record);
    const std::size_t recordAt = RecordOffset(number);
    if (recordAt == 0) {
        ZEL_ERROR("LoadMeshZelt. Invalid number model. Number = %i.", number);
        return E_FAIL;
    }
    if (tris == nullptr) {
        ZEL_ERROR("LoadMeshZelt. Null memory");
        return E_FAIL;
    }
    CByteReader reader = FileReader();
    reader.Seek(recordAt + kZeltVerticesAt);
    const uint32_t vertexOffset = reader.U32();
    const uint32_t vertexCount = reader.U32();
    const uint32_t triangleOffset = reader.U32();
    const uint32_t triangleCount = reader.U32();
    // Vertices and triangles are kept only together: 8 vertices with 0 triangles load as an empty
    // set, and neither offset is checked.
    const bool keeps = vertexCount != 0 && triangleCount != 0;
    // Two readers keep separate positions, so walking the triangles leaves this one at the first
    // vertex for ReadPoints.
    CByteReader vertices = FileReader();
    CByteReader triangles = FileReader();
    if (keeps && (!vertices.Seek(recordAt + vertexOffset) || !vertices.Has(vertexCount, kPointSize))) {
        ZEL_ERROR("LoadMeshZelt. Vertex data outside the file. Number = %i.", number);
        return E_FAIL;
    }
    if (keeps && (!triangles.Seek(recordAt + triangleOffset) || !triangles.Has(triangleCount, kTriangleSize))) {
        ZEL_ERROR("LoadMeshZelt. Triangle data outside the file. Number = %i.", number);
        return E_FAIL;
    }
    // Indices are gathered in a local list, so a bad one found halfway leaves the record as it
    // was.
    std::vector<TTriangleIndices> list;
    if (keeps) {
        list.resize(triangleCount);
        for (uint32_t t = 0; t < triangleCount; ++t) {
            for (uint32_t& index : list[t]) {
                index = triangles.U32();
                // With 8 vertices, 0 to 7 pass and 8 is refused.
                if (index >= vertexCount) {
                    ZEL_ERROR("LoadMeshZelt. Triangle index past the vertices. Number = %i Triangle = %i.", number,
                              static_cast<int>(t));
                    return E_FAIL;
                }
            }
        }
    }
    ReadModelHeader(*CachedFormat()->m_Layout, recordAt, *tris);
    tris->SMeshTriInfo::Release();
    if (!keeps) return 0;
    tris->m_Points = ReadPoints(vertices, vertexCount);
    tris->m_CountPoint = vertexCount;
    tris->m_Tris = std::move(list);
    return 0;
}

// Static variants are only planned, while point and triangle sets go through their real body
// reader into a local record that is then dropped. Since out is cleared first and filled only
// after the checks, it is empty whenever 0 is returned.
int CMeshLoader::GetModelSummary(const unsigned short* file, int number, SModelSummary& out)
{
    out = SModelSummary();
    if (TestFile(file) != 0) {
        ZEL_ERROR("GetModelSummary. Invalid mesh file %s", file);
        return 0;
    }
    const std::size_t recordAt = RecordOffset(number);
    const SStaticVariant* variant = m_TypeFile == TypeZelm   ? &kZelmVariant
                                    : m_TypeFile == TypeFm2d ? &kFm2dVariant
                                    : m_TypeFile == TypeEff  ? &kEffVariant
                                                             : nullptr;
    // A model number that is not found goes on to the code below, where the point and triangle
    // readers report it themselves.
    if (variant != nullptr && recordAt != 0) {
        SModelData model;
        if (!PlanStaticModel(FileReader(), recordAt, *variant, number, model)) return 0;
        for (const SPlannedSubMesh& planned : model.m_SubMeshes) {
            if (!model.m_WholeModel) out.m_Materials.push_back(planned.m_Entry);
            out.m_VertexCount += planned.m_VertexCount;
            // Every three vertices count as one triangle, rounded down for each sub-mesh: 36
            // vertices give 12.
            out.m_TriangleCount += planned.m_VertexCount / 3;
        }
        return 1;
    }
    // One record type serves both readers; a point set leaves m_Tris empty, so its triangle total
    // is 0.
    SMeshTriInfo record;
    const SModelFormat* format = CachedFormat();
    if (format->m_Triangle == BodyZelt) {
        if (LoadMeshFromZelt(&record, number) != 0) return 0;
    } else if (format->m_Point == BodyZelp) {
        if (LoadMeshFromZelp(&record, number) != 0) return 0;
    } else {
        ZEL_ERROR("GetModelSummary. No model body to read. File: %s", file);
        return 0;
    }
    out.m_VertexCount = record.m_CountPoint;
    out.m_TriangleCount = record.m_Tris.size();
    return 1;
}

} // namespace zelcore
