// The static mesh bodies (Zelm, Fm2d, Eff) as the mesh manager loads them:
// sub-meshes per material with their vertex ranges, streams, declarations,
// render settings, colours and textures.
#include <gtest/gtest.h>

#include "MeshBodyBuilder.h"
#include "MeshFixture.h"

using namespace zelcore;
using namespace modeltest;
using namespace meshtest;

namespace {

// Writes small static model files, loads them through the manager and compares the resulting
// record with the description it was built from. Each test fills an SStaticDesc, and Load builds
// the body, writes it under a fresh name and returns the record behind the handle. The vertices
// from Numbered encode their own index, so a wrong range or offset shows in the values. A texture
// file must be written before the load that names it. The parameterised fixture reuses all this to
// run a table of render setting cases.
class StaticMeshReader : public MeshFixture {
  protected:
    // A Zelm model whose vertex i has position (i, i + 0.25, i + 0.5) and
    // normal (0, 0, -1), and texture coordinate (i / 100, i / 50).
    static SStaticDesc Numbered(std::size_t vertices)
    {
        SStaticDesc desc;
        for (std::size_t i = 0; i < vertices; ++i) {
            const float f = static_cast<float>(i);
            desc.vertices.insert(desc.vertices.end(), {f, f + 0.25f, f + 0.5f, 0, 0, -1});
            desc.texCoords.insert(desc.texCoords.end(), {f / 100, f / 50});
        }
        return desc;
    }

    SMeshInfo* Load(uint32_t type, const SStaticDesc& desc, CMesh& mesh, bool keepColours = true)
    {
        // A file of its own each time: a second load of one file would share.
        const zelplat::WString file =
            Write("model" + std::to_string(m_Files++) + ".zel", BuildStatic(type, {desc}).bytes);
        // Null stands for a failed load. On success the record belongs to the manager, and the
        // pointer is good only while the handle keeps the record alive.
        if (m_Meshes->LoadMesh(file.c_str(), mesh, 0, 0, true, false, keepColours) != 0) return nullptr;
        return m_Meshes->RecordOf<SMeshInfo>(mesh);
    }

    // Numbers the files of one test: model0.zel, model1.zel and so on.
    int m_Files = 0;

    std::string SetingName(int id)
    {
        unsigned short name[260] = {};
        m_Setings->GetNameRenderSeting(id, name);
        return zelplat::WideToUtf8(name);
    }
};

// Materials take vertices in order, three per triangle: the first has 2 * 3 = 6, vertices 0 to 5,
// and the second 3 * 3 = 9, vertices 6 to 14. The first has no texture and gets no coordinate
// stream, yet its six coordinates must still be skipped.
TEST_F(StaticMeshReader, MaterialsOwnConsecutiveVerticesAndCoordinatesAdvanceForUntexturedOnes)
{
    WriteBmp("wood.bmp", 0x804020);
    SStaticDesc desc = Numbered(15);
    desc.materials.resize(2);
    desc.materials[0].triangles = 2;
    desc.materials[1].triangles = 3;
    desc.materials[1].texture = "wood.bmp";
    CMesh mesh;
    SMeshInfo* record = Load(0x0C3A, desc, mesh);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(2u, record->m_SubMeshes.size());
    EXPECT_EQ(15u, record->m_VertexCount);
    EXPECT_EQ(5u, record->m_FacesCount);
    EXPECT_EQ(15u, mesh.GetVertexCount());
    CSubMesh& first = record->m_SubMeshes[0];
    CSubMesh& second = record->m_SubMeshes[1];
    EXPECT_EQ(6, first.m_VertexCount);
    EXPECT_EQ(2, first.m_FacesCount);
    EXPECT_EQ(9, second.m_VertexCount);
    ASSERT_EQ(1u, first.m_VertexBuffers.size());
    ASSERT_EQ(2u, second.m_VertexBuffers.size());
    EXPECT_EQ(m_Setings->GetDeclarationID(ZW("XYZNormal")), first.m_Declaration);
    EXPECT_EQ(m_Setings->GetDeclarationID(ZW("XYZNormal_Tex1")), second.m_Declaration);
    // Stream 0 holds six floats per vertex, position and normal, so 24 bytes; stream 1 holds two
    // coordinates, 8 bytes.
    EXPECT_EQ(24u, second.m_VertexBuffers[0].GetSizeElement());
    EXPECT_EQ(8u, second.m_VertexBuffers[1].GetSizeElement());
    const std::vector<float> positions = Floats(second.m_VertexBuffers[0]);
    const std::vector<float> coords = Floats(second.m_VertexBuffers[1]);
    ASSERT_EQ(9u * 6, positions.size());
    ASSERT_EQ(9u * 2, coords.size());
    for (int v = 0; v < 9; ++v) {
        EXPECT_FLOAT_EQ(6.0f + v, positions[6 * v]) << v;
        EXPECT_FLOAT_EQ(-1.0f, positions[6 * v + 5]) << v;
        // For v = 2 this is vertex 8, so 0.08. Had the coordinates not advanced past the first
        // material, it would be 0.02.
        EXPECT_FLOAT_EQ((6.0f + v) / 100, coords[2 * v]) << v;
        EXPECT_FLOAT_EQ((6.0f + v) / 50, coords[2 * v + 1]) << v;
    }
    ASSERT_EQ(1, second.GetCountTextures());
    EXPECT_FALSE(second.m_Textures[0].Empty());
    EXPECT_EQ(2u, second.m_Textures[0].GetWidth());
}

// One row of the table: the body type, the material's flags, texture name and alpha marker, and
// the name of the setting they must lead to. An empty texture name means an untextured material.
struct SSetingCase {
    uint32_t type;
    uint32_t flags;
    const char* texture;
    uint32_t alphaTexture;
    const char* seting;
};

class StaticMeshSeting : public StaticMeshReader, public ::testing::WithParamInterface<SSetingCase> {};

TEST_P(StaticMeshSeting, FlagsTextureAndVariantChooseTheSetting)
{
    const SSetingCase c = GetParam();
    if (c.texture[0] != 0) WriteBmp(c.texture, 0xFFFFFF);
    SStaticDesc desc;
    // The size of a vertex depends on the body type, so the three vertices of the single triangle
    // are sized from it.
    const std::size_t perVertex = FloatsPerVertex(c.type);
    desc.vertices.assign(3 * perVertex, 0.0f);
    desc.texCoords.assign(6, 0.0f);
    desc.materials.resize(1);
    desc.materials[0].triangles = 1;
    desc.materials[0].flags = c.flags;
    desc.materials[0].texture = c.texture;
    desc.materials[0].alphaTexture = c.alphaTexture;
    CMesh mesh;
    SMeshInfo* record = Load(c.type, desc, mesh);
    ASSERT_NE(record, nullptr);
    // The setting is compared by name, since its ID depends on the settings table.
    EXPECT_EQ(c.seting, SetingName(record->m_SubMeshes[0].m_RenderSeting));
    // The smooth bit only picks the name.
    EXPECT_EQ(1, record->m_SubMeshes[0].GetSmooth());
}

// Bit 28, in the top four bits of the flags. The table also uses 8u << 28, which is bit 31, and
// expects a smooth name for it too.
constexpr uint32_t kSmooth = 1u << 28;
// In these rows kind 1 selects the diffuse alpha settings, with or without a texture. Other kinds
// give a solid diffuse setting when untextured; with a texture, the alpha marker decides between
// MT_TEXTURE_ALPHA and MT_TEXTURE_SOLID. Type 0x0C3D adds _2D, placed before _SMOOTH. For 0x0EFF
// the value 1 + kSmooth is not equal to 1, so it falls through to solid.
INSTANTIATE_TEST_SUITE_P(Table, StaticMeshSeting,
                         ::testing::Values(SSetingCase{0x0C3A, 1 + kSmooth, "", 0, "MT_DIFFUSE_ALPHA_SMOOTH"},
                                           SSetingCase{0x0C3A, 2, "", 0, "MT_DIFFUSE_SOLID"},
                                           SSetingCase{0x0C3A, 1, "", 0, "MT_DIFFUSE_ALPHA"},
                                           SSetingCase{0x0C3A, 0, "t.bmp", 1, "MT_TEXTURE_ALPHA"},
                                           SSetingCase{0x0C3A, 8u << 28, "t.bmp", 1, "MT_TEXTURE_ALPHA_SMOOTH"},
                                           SSetingCase{0x0C3A, 1, "t.bmp", 0, "MT_DIFFUSE_ALPHA_TEXTURE"},
                                           SSetingCase{0x0C3A, 0, "t.bmp", 0, "MT_TEXTURE_SOLID"},
                                           SSetingCase{0x0C3D, 0, "t.bmp", 1, "MT_TEXTURE_ALPHA_2D"},
                                           SSetingCase{0x0C3D, 1 + kSmooth, "t.bmp", 0,
                                                       "MT_DIFFUSE_ALPHA_TEXTURE_2D_SMOOTH"},
                                           SSetingCase{0x0C3D, 3, "", 0, "MT_DIFFUSE_SOLID_2D"},
                                           // Eff has no smooth bits: the whole word is the kind.
                                           SSetingCase{0x0EFF, 1 + kSmooth, "", 0, "MT_DIFFUSE_SOLID"},
                                           SSetingCase{0x0EFF, 1, "", 0, "MT_DIFFUSE_ALPHA"},
                                           SSetingCase{0x0EFF, 0, "t.bmp", 0, "MT_TEXTURE_SOLID"}));

// Without keepColours the diffuse red, green and blue become 1, so 0.2, 0.3 and 0.4 are lost, but
// the alpha of 0.5 stays and so do the ambient and specular values.
TEST_F(StaticMeshReader, ColoursTurnWhiteUnlessKept)
{
    SStaticDesc desc = Numbered(3);
    desc.materials.resize(1);
    desc.materials[0].triangles = 1;
    desc.materials[0].diffuse[0] = 0.2f;
    desc.materials[0].diffuse[1] = 0.3f;
    desc.materials[0].diffuse[2] = 0.4f;
    desc.materials[0].diffuse[3] = 0.5f;
    desc.materials[0].ambient[3] = 0.25f;
    desc.materials[0].specular[1] = 0.75f;
    CMesh white, kept;
    const D3DMATERIAL9 w = Load(0x0C3A, desc, white, false)->m_SubMeshes[0].m_D3DMaterial;
    EXPECT_EQ(1.0f, w.Diffuse.r);
    EXPECT_EQ(1.0f, w.Diffuse.b);
    EXPECT_EQ(0.5f, w.Diffuse.a);
    EXPECT_EQ(0.25f, w.Ambient.a);
    EXPECT_EQ(0.75f, w.Specular.g);
    EXPECT_EQ(0.0f, w.Emissive.r);
    const D3DMATERIAL9 k = Load(0x0C3A, desc, kept, true)->m_SubMeshes[0].m_D3DMaterial;
    EXPECT_FLOAT_EQ(0.3f, k.Diffuse.g);
}

// With no material to give a triangle count, it follows from the vertices: 12 / 3 = 4 faces.
TEST_F(StaticMeshReader, ModelWithoutMaterialsIsOneSolidSubMesh)
{
    for (const uint32_t type : {0x0C3Au, 0x0C3Du, 0x0EFFu}) {
        SStaticDesc desc;
        desc.vertices.assign(12 * FloatsPerVertex(type), 1.0f);
        CMesh mesh;
        SMeshInfo* record = Load(type, desc, mesh, false);
        ASSERT_NE(record, nullptr) << type;
        ASSERT_EQ(1u, record->m_SubMeshes.size());
        const CSubMesh& only = record->m_SubMeshes[0];
        EXPECT_EQ(12, only.m_VertexCount);
        EXPECT_EQ(4, only.m_FacesCount);
        ASSERT_EQ(1u, only.m_VertexBuffers.size());
        const bool flat = type == 0x0C3D;
        // Flat vertices are three floats, 12 bytes. The others keep position and normal, 24 bytes,
        // even for 0x0EFF, whose file vertices also carry coordinates; with no texture these get
        // no buffer.
        EXPECT_EQ(flat ? 12u : 24u, only.m_VertexBuffers[0].GetSizeElement());
        EXPECT_EQ(m_Setings->GetDeclarationID(flat ? ZW("XYZ") : ZW("XYZNormal")), only.m_Declaration);
        EXPECT_EQ(flat ? "MT_DIFFUSE_SOLID_2D" : "MT_DIFFUSE_SOLID", SetingName(only.m_RenderSeting));
        EXPECT_EQ(1.0f, only.m_D3DMaterial.Diffuse.r);
        // Whitening touches only the colour channels, and there is no material to supply an alpha,
        // so it is 0.
        EXPECT_EQ(0.0f, only.m_D3DMaterial.Diffuse.a);
    }
}

// An Eff vertex is eight interleaved floats: six go to the first buffer and two to the second.
// Vertex 1, for example, gives 1, 1, 2, 0, 1, 0 and 1.5, 0.25.
TEST_F(StaticMeshReader, EffVerticesSplitIntoPositionsAndCoordinates)
{
    WriteBmp("e.bmp", 0x00FF00);
    SStaticDesc desc;
    for (int i = 0; i < 3; ++i)
        desc.vertices.insert(desc.vertices.end(), {float(i), 1, 2, 0, 1, 0, 0.5f + i, 0.25f});
    desc.materials.resize(1);
    desc.materials[0].triangles = 1;
    desc.materials[0].texture = "e.bmp";
    CMesh mesh;
    SMeshInfo* record = Load(0x0EFF, desc, mesh);
    ASSERT_NE(record, nullptr);
    CSubMesh& s = record->m_SubMeshes[0];
    ASSERT_EQ(2u, s.m_VertexBuffers.size());
    const std::vector<float> p = Floats(s.m_VertexBuffers[0]), t = Floats(s.m_VertexBuffers[1]);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ((std::vector<float>{0, 1, 2, 0, 1, 0, 1, 1, 2, 0, 1, 0, 2, 1, 2, 0, 1, 0}), p);
    EXPECT_EQ((std::vector<float>{0.5f, 0.25f, 1.5f, 0.25f, 2.5f, 0.25f}), t);
}

// A texture that cannot be loaded does not fail the mesh. Each sub-mesh keeps its texture slot,
// with an empty handle in it, and its coordinate stream, so the layout follows the material's
// texture name and not the outcome of the load.
TEST_F(StaticMeshReader, MissingTextureIsReportedAndLeavesAnEmptyHandle)
{
    SStaticDesc desc = Numbered(6);
    desc.materials.resize(2);
    for (SMaterialDesc& m : desc.materials) {
        m.triangles = 1;
        m.texture = "absent.bmp";
    }
    CMesh mesh;
    ClearReports();
    SMeshInfo* record = Load(0x0C3A, desc, mesh);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(Reported("LoadMeshZelm. No load texture:  absent.bmp "));
    for (const CSubMesh& s : record->m_SubMeshes) {
        ASSERT_EQ(1, s.GetCountTextures());
        EXPECT_TRUE(s.m_Textures[0].Empty());
        EXPECT_EQ(2u, s.m_VertexBuffers.size());
    }
}

TEST_F(StaticMeshReader, NameTransformAndBoxComeFromTheRecord)
{
    SStaticDesc desc = Numbered(3);
    desc.name = "crate";
    desc.transform[12] = 7;
    // The box is stored as minimum x, y, z and then maximum x, y, z, so index 4 is the maximum y.
    desc.box[4] = 9;
    CMesh mesh;
    ASSERT_NE(Load(0x0C3A, desc, mesh), nullptr);
    EXPECT_EQ("crate", zelplat::WideToUtf8(mesh.GetNameModel()));
    EXPECT_EQ(7.0f, mesh.GetTransform().m[12]);
    EXPECT_EQ(9.0f, mesh.GetBox().max.y);
    EXPECT_EQ(0, mesh.Is2DModel());
}

} // namespace
