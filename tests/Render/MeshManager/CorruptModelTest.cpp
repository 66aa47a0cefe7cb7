// Corrupt model files: each is refused with a report, leaves the handle empty,
// takes no ID, and the meshes loaded before it keep their data.
#include <functional>

#include <gtest/gtest.h>

#include "MeshBodyBuilder.h"
#include "MeshFixture.h"

using namespace zelcore;
using namespace modeltest;
using namespace meshtest;

namespace {

// Two materials of one triangle each, the second textured.
SBuilt GoodStatic(uint32_t type)
{
    SStaticDesc desc;
    // Two materials of one triangle make 6 vertices, and the number of floats in each depends on
    // the variant. The 12 texture coordinates below are 6 pairs.
    desc.vertices.assign(6 * FloatsPerVertex(type), 0.5f);
    desc.texCoords.assign(12, 0.25f);
    desc.materials.resize(2);
    desc.materials[0].triangles = 1;
    desc.materials[1].triangles = 1;
    // The name sits in the second material, so the cases that overrun a texture name damage entry
    // 1, and their reports can show that the right entry was found.
    desc.materials[1].texture = "t.bmp";
    return BuildStatic(type, {desc});
}

// Four points and two triangles that share an edge. The highest index is 3, so 4 is the first
// index past the vertices, as the index case in the table uses it.
SBuilt GoodTriangles()
{
    SPointDesc desc;
    desc.points = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    desc.triangles = {0, 1, 2, 2, 1, 3};
    return BuildPoints(0x0C3B, {desc});
}

SBuilt GoodPoints()
{
    SPointDesc desc;
    desc.points = {0, 0, 0, 1, 2, 3};
    return BuildPoints(0x0C3C, {desc});
}

// Chooses the handle class a file is loaded through, because static, point and triangle meshes
// each have their own.
enum class Kind { Mesh, Points, Triangles };

// One row: how to build a good file, how to damage it and the report that must follow. The file is
// built inside the test, so no case sees the damage of another. The name becomes part of the
// test's name and may hold only letters and digits.
struct SCorruptCase {
    const char* name;
    Kind kind;
    std::function<SBuilt()> build;
    std::function<void(SBuilt&)> corrupt;
    const char* report;
};

// googletest finds this by the namespace of its argument, so it has to stay beside the struct.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const SCorruptCase& c, std::ostream* out)
{
    *out << c.name;
}

// Binds the variant, so that GoodStatic fits the builder field, which takes no arguments, just as
// GoodTriangles does.
std::function<SBuilt()> Static(uint32_t type)
{
    return [type] { return GoodStatic(type); };
}

// Field at offset of the first record.
std::function<void(SBuilt&)> SetField(std::size_t offset, uint32_t value)
{
    // Offset and value are captured by copy, because the returned function runs long after this
    // call has ended.
    return [=](SBuilt& b) { PutU32(b.bytes, b.records[0].record + offset, value); };
}

// Field at offset of the first material entry.
std::function<void(SBuilt&)> SetMaterialField(std::size_t offset, uint32_t value)
{
    return [=](SBuilt& b) { PutU32(b.bytes, b.records[0].materials + offset, value); };
}

// Many values are chosen so that 32-bit arithmetic would wrap to something small. 0x15555556
// points of 12 bytes are 2^32 + 8 bytes, which would look like 8, and 0x40000000 triangles of 12
// bytes would look like 0. The one-past case is a near miss instead: 2 triangles in the first
// material and 1 in the second need 9 vertices where 6 are stored.
const SCorruptCase kCases[] = {
    {"ZelmMaterialCountPastTheEnd", Kind::Mesh, Static(0x0C3A), SetField(74, 0xFFFFFFFFu),
     "LoadMeshZelm. Material table outside the file."},
    {"ZelmMaterialTablePastTheEnd", Kind::Mesh, Static(0x0C3A), SetField(70, 0x7FFFFFF0u),
     "LoadMeshZelm. Material table outside the file."},
    {"ZelmHugeTriangleCount", Kind::Mesh, Static(0x0C3A), SetMaterialField(110, 0xFFFFFFFFu),
     "LoadMeshZelm. Vertex data outside the file."},
    {"ZelmTriangleCountOnePastTheData", Kind::Mesh, Static(0x0C3A), SetMaterialField(110, 2),
     "LoadMeshZelm. Vertex data outside the file."},
    {"ZelmVertexDataPastTheEnd", Kind::Mesh, Static(0x0C3A), SetField(58, 0xFFFFFF00u),
     "LoadMeshZelm. Vertex data outside the file."},
    {"ZelmTexCoordsPastTheEnd", Kind::Mesh, Static(0x0C3A), SetField(66, 0xFFFFFFF0u),
     "LoadMeshZelm. Texture coordinates outside the file."},
    {"ZelmTextureNamePastItsField", Kind::Mesh, Static(0x0C3A),
     [](SBuilt& b) {
         // An entry is 222 bytes long and its texture name starts at 114, so this fills the name
         // of the second entry and leaves no terminator within the 100 bytes.
         for (std::size_t i = 0; i < 100; ++i)
             b.bytes[b.records[0].materials + 222 + 114 + i] = 'x';
     },
     "LoadMeshZelm. Invalid material. Number = 0 Material = 1."},
    {"ZelmHugeVertexTotalWithoutMaterials", Kind::Mesh, Static(0x0C3A),
     [](SBuilt& b) {
         // Without materials there are no triangle counts to add up, so the record's own vertex
         // total is what has to be checked against the file.
         PutU32(b.bytes, b.records[0].record + 74, 0);
         PutU32(b.bytes, b.records[0].record + 62, 0xFFFFFFFFu);
     },
     "LoadMeshZelm. Vertex data outside the file."},
    {"ZelmRecordLengthZero", Kind::Mesh, Static(0x0C3A), SetField(0, 0), "TestFile. Invalid record length."},
    {"ZelmModelNameWithoutTerminator", Kind::Mesh, Static(0x0C3A),
     [](SBuilt& b) {
         // The name follows the 4-byte record length and has 50 bytes. Filling them all leaves no
         // zero to end it.
         for (std::size_t i = 0; i < 50; ++i)
             b.bytes[b.records[0].record + 4 + i] = 'n';
     },
     "TestFile. Model name not terminated."},
    {"ZelmHugeModelCount", Kind::Mesh, Static(0x0C3A), [](SBuilt& b) { PutU32(b.bytes, 4, 0xFFFFFFFFu); },
     "TestFile. Truncated model file. Record = 1."},
    {"Fm2dHugeTriangleCount", Kind::Mesh, Static(0x0C3D), SetMaterialField(110, 0x55555556u),
     "LoadMeshFm2d. Vertex data outside the file."},
    {"Fm2dTextureNamePastItsField", Kind::Mesh, Static(0x0C3D),
     [](SBuilt& b) {
         // The entry size and the place of the texture name are those of the Zelm case above.
         for (std::size_t i = 0; i < 100; ++i)
             b.bytes[b.records[0].materials + 222 + 114 + i] = 'y';
     },
     "LoadMeshFm2d. Invalid material."},
    {"EffMaterialCountPastTheEnd", Kind::Mesh, Static(0x0EFF), SetField(70, 1000),
     "LoadMeshEff. Material table outside the file."},
    {"EffHugeTriangleCount", Kind::Mesh, Static(0x0EFF), SetMaterialField(90, 0x40000000u),
     "LoadMeshEff. Vertex data outside the file."},
    {"EffTextureNamePastItsField", Kind::Mesh, Static(0x0EFF),
     [](SBuilt& b) {
         // Entries are shorter in this variant: 132 bytes each, with a texture name of 30 bytes at
         // 94.
         for (std::size_t i = 0; i < 30; ++i)
             b.bytes[b.records[0].materials + 132 + 94 + i] = 'z';
     },
     "LoadMeshEff. Invalid material."},
    {"ZeltHugeVertexCount", Kind::Triangles, GoodTriangles, SetField(58, 0xFFFFFFFFu),
     "LoadMeshZelt. Vertex data outside the file."},
    {"ZeltHugeTriangleCount", Kind::Triangles, GoodTriangles, SetField(66, 0x40000000u),
     "LoadMeshZelt. Triangle data outside the file."},
    {"ZeltTriangleDataPastTheEnd", Kind::Triangles, GoodTriangles, SetField(62, 0xFFFFFFF8u),
     "LoadMeshZelt. Triangle data outside the file."},
    {"ZeltIndexPastTheVertices", Kind::Triangles, GoodTriangles,
     [](SBuilt& b) { PutU32(b.bytes, b.records[0].texBlock + 20, 4); },
     "LoadMeshZelt. Triangle index past the vertices. Number = 0 Triangle = 1."},
    {"ZelpHugePointCount", Kind::Points, GoodPoints, SetField(58, 0x15555556u),
     "LoadMeshZelp. Point data outside the file."},
    {"ZelpPointDataPastTheEnd", Kind::Points, GoodPoints, SetField(54, 0xFFFFFFFFu),
     "LoadMeshZelp. Point data outside the file."},
};

class CorruptModel : public MeshFixture, public ::testing::WithParamInterface<SCorruptCase> {
  protected:
    // Loads through the handle that fits the kind and passes it back as its base class, so the
    // test can ask any of the three whether it is empty. The handles are members, which keeps that
    // pointer valid after the return.
    ZELRESULT LoadAs(Kind kind, const zelplat::WString& file, CBaseMesh*& handle)
    {
        switch (kind) {
        case Kind::Mesh:
            handle = &m_Mesh;
            return m_Meshes->LoadMesh(file.c_str(), m_Mesh, 0, 0, true, false, false);
        case Kind::Points:
            handle = &m_Points;
            return m_Meshes->LoadMesh(file.c_str(), m_Points, 0, 0);
        case Kind::Triangles:
            handle = &m_Tris;
            return m_Meshes->LoadMesh(file.c_str(), m_Tris, 0, 0);
        }
        // Reached only with a value outside the enumeration, and the handle is then left as the
        // caller set it.
        return E_FAIL;
    }

    CMesh m_Mesh;
    CMeshPoint m_Points;
    CMeshTri m_Tris;
};

TEST_P(CorruptModel, IsRefusedWithAReportAndTheMeshesBeforeStayIntact)
{
    const SCorruptCase& c = GetParam();
    // The good file's second material names this picture, so it is written before the first load.
    WriteBmp("t.bmp", 0x3366CC);
    CMesh before;
    const zelplat::WString good = Write("good.zelm", GoodStatic(0x0C3A).bytes);
    ASSERT_EQ(0, m_Meshes->LoadMesh(good.c_str(), before, 0, 0, true, false, false));
    // The floats are kept in a vector of their own, so the later comparison is with the state
    // before the failed load and not with the live buffer.
    const std::vector<float> beforeData =
        Floats(m_Meshes->RecordOf<SMeshInfo>(before)->m_SubMeshes[1].m_VertexBuffers[0]);

    SBuilt built = c.build();
    c.corrupt(built);
    const zelplat::WString bad = Write("bad.model", built.bytes);
    // Reports of the good load are dropped here, so those found below belong to the corrupt file.
    ClearReports();
    CBaseMesh* handle = nullptr;
    EXPECT_EQ(E_FAIL, LoadAs(c.kind, bad, handle));
    // Two reports are expected: the reason from the code that read the file, then the manager's
    // statement that the load failed.
    EXPECT_TRUE(Reported(c.report)) << c.report;
    EXPECT_TRUE(Reported("LoadMesh. failed load mesh file")) << "the manager's own report";
    EXPECT_TRUE(handle->Empty());

    // The failed load took no ID: the next record gets the one after 'before'.
    CMesh after;
    ASSERT_EQ(0, m_Meshes->CreateMesh(after, 0));
    EXPECT_EQ(before.GetID() + 1, after.GetID());
    SMeshInfo* kept = m_Meshes->RecordOf<SMeshInfo>(before);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(2u, kept->m_SubMeshes.size());
    EXPECT_EQ(beforeData, Floats(kept->m_SubMeshes[1].m_VertexBuffers[0]));
}

// Tests are named after the rows, so two rows with the same name would not be accepted.
INSTANTIATE_TEST_SUITE_P(Table, CorruptModel, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SCorruptCase>& info) { return info.param.name; });

// Every cut of a good file, for every variant, is refused without a crash.
class TruncatedModel : public MeshFixture, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(TruncatedModel, EveryCutIsRefused)
{
    const uint32_t type = GetParam();
    const bool points = type == 0x0C3C, tris = type == 0x0C3B;
    const SBuilt built = points ? GoodPoints() : (tris ? GoodTriangles() : GoodStatic(type));
    // Sizes run from 0 to one byte less than the whole, so cuts fall in the header, in the fixed
    // fields and in the body, and the complete file is never tried.
    for (std::size_t size = 0; size < built.bytes.size(); ++size) {
        const std::vector<unsigned char> cut(built.bytes.begin(), built.bytes.begin() + static_cast<long>(size));
        const zelplat::WString file = Write("cut" + std::to_string(size), cut);
        ClearReports();
        ZELRESULT result;
        if (points) {
            CMeshPoint mesh;
            result = m_Meshes->LoadMesh(file.c_str(), mesh, 0, 0);
        } else if (tris) {
            CMeshTri mesh;
            result = m_Meshes->LoadMesh(file.c_str(), mesh, 0, 0);
        } else {
            CMesh mesh;
            result = m_Meshes->LoadMesh(file.c_str(), mesh, 0, 0, true, false, false);
        }
        EXPECT_EQ(E_FAIL, result) << "cut at " << size;
        // The report has to come from the check of the container, which means that even a cut deep
        // in the body is found before the body is read.
        EXPECT_TRUE(Reported("TestFile.")) << "cut at " << size;
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, TruncatedModel, ::testing::Values(0x0C3Au, 0x0C3Du, 0x0EFFu, 0x0C3Bu, 0x0C3Cu));

} // namespace
