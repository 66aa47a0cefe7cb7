// The converter's writer: every field at its offset in the static model
// layout, the file read back by the model container, and the refusal of
// models that do not fit the layout; the import's matrix convention.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Text/WideConvert.h"
#include "Render/MeshLoader/MeshLoader.h"
#include "SceneImport.h"
#include "ZelmBodyParser.h"
#include "ZelmWriter.h"

using namespace zelconv;
using zelmath::Mat4f;
using zelmath::Vec3f;

namespace {

// Puts four little-endian bytes together. The top byte is made unsigned first, since a value from
// 0x80 up would otherwise be shifted into the sign bit of an int. The caller has to keep all four
// bytes within the vector.
uint32_t U32At(const std::vector<unsigned char>& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Copies the bit pattern, so the comparisons below can be exact.
float F32At(const std::vector<unsigned char>& b, std::size_t at)
{
    float f;
    const uint32_t u = U32At(b, at);
    std::memcpy(&f, &u, 4);
    return f;
}

// Reads up to the first zero byte, so a match also proves that the terminator was written.
std::string TextAt(const std::vector<unsigned char>& b, std::size_t at)
{
    return reinterpret_cast<const char*>(&b[at]);
}

// Fields not set here keep the defaults of SZelmMaterial, and the offset test checks some of
// those.
SZelmMaterial Material(const char* name, uint32_t triangles, const char* texture)
{
    SZelmMaterial m;
    m.m_Name = name;
    m.m_TriangleCount = triangles;
    m.m_Texture = texture;
    return m;
}

// Material "red" of one triangle and "wood" of two, textured, in one model.
SZelmModel TwoMaterials()
{
    SZelmModel model;
    model.m_Name = "Crate";
    // The matrix is not symmetric, so writing it transposed would show.
    model.m_Transform = Mat4f::Translation(1, 2, 3) * Mat4f::Scaling(2, 2, 2);
    // One and two triangles need 9 vertices, which is what the loop below adds. WriteZelm refuses
    // a model where these numbers disagree.
    model.m_Materials = {Material("red", 1, ""), Material("wood", 2, "wood.png")};
    model.m_Materials[0].m_Diffuse[0] = 0.75f;
    model.m_Materials[0].m_Flags = kKindAlphaColour | kFlagSmooth;
    model.m_Materials[1].m_Power = 12.5f;
    model.m_Materials[1].m_AlphaTexture = 1;
    // The coordinates differ from vertex to vertex and between axes, so a wrong offset or stride
    // gives a wrong value. Vertex 4 gets the texture coordinates 0.5 and 0.5, vertex 8 gets 1 and
    // 0.
    for (int i = 0; i < 9; ++i) {
        const float f = static_cast<float>(i);
        model.m_Vertices.push_back({{f, -f, 0.5f * f}, {0, 0, 1}});
        model.m_TexCoords.push_back({f / 8, 1 - f / 8});
    }
    // The tight box of those vertices: x runs from 0 to 8, y from -8 to 0, z from 0 to 4.
    model.m_Box = {{0, -8, 0}, {8, 0, 4}};
    return model;
}

} // namespace

// The offsets are plain numbers instead of constants shared with the writer, so an accidental
// change of the layout fails here.
TEST(ZelmWriter, EveryFieldLiesAtItsOffset)
{
    SZelmModel second = TwoMaterials();
    second.m_Name = "Second";
    std::vector<unsigned char> b;
    std::string error;
    ASSERT_TRUE(WriteZelm({TwoMaterials(), second}, b, error)) << error;

    EXPECT_EQ(U32At(b, 0), 0x0C3Au);
    EXPECT_EQ(U32At(b, 4), 2u);
    const std::size_t r = 8;
    // Fixed part, two materials, nine vertices, four bytes before the texture coordinates, nine
    // pairs: 179 + 444 + 216 + 4 + 72 = 915.
    const uint32_t length = 179 + 2 * 222 + 9 * 24 + 4 + 9 * 8;
    EXPECT_EQ(U32At(b, r), length);
    EXPECT_EQ(TextAt(b, r + 4), "Crate");
    // Offsets in a record count from its own start, not from the file's: the positions begin at
    // 623 and the texture block at 839.
    EXPECT_EQ(U32At(b, r + 58), 179u + 2 * 222);
    EXPECT_EQ(U32At(b, r + 62), 9u);
    EXPECT_EQ(U32At(b, r + 66), 179u + 2 * 222 + 9 * 24);
    EXPECT_EQ(U32At(b, r + 70), 179u);
    EXPECT_EQ(U32At(b, r + 74), 2u);
    const Mat4f t = TwoMaterials().m_Transform;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(F32At(b, r + 78 + 4 * i), t.m[i]) << i;
    // The box starts at 155: the matrix ends at 78 + 64 = 142, and 13 bytes lie between.
    const float box[] = {0, -8, 0, 8, 0, 4};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(F32At(b, r + 155 + 4 * i), box[i]) << i;

    const std::size_t m0 = r + 179, m1 = m0 + 222;
    EXPECT_EQ(TextAt(b, m0), "red");
    EXPECT_EQ(F32At(b, m0 + 50), 0.75f);
    // Ambient and specular were not set by TwoMaterials, so these three lines check defaults:
    // ambient red 1, specular red 0, specular alpha 1.
    EXPECT_EQ(F32At(b, m0 + 66), 1.0f);
    EXPECT_EQ(F32At(b, m0 + 82), 0.0f);
    EXPECT_EQ(F32At(b, m0 + 94), 1.0f);
    EXPECT_EQ(U32At(b, m0 + 102), 0x10000001u);
    EXPECT_EQ(U32At(b, m0 + 110), 1u);
    // An empty texture name is a zero byte at the start of its field.
    EXPECT_EQ(b[m0 + 114], 0);
    EXPECT_EQ(TextAt(b, m1), "wood");
    EXPECT_EQ(F32At(b, m1 + 98), 12.5f);
    EXPECT_EQ(U32At(b, m1 + 110), 2u);
    EXPECT_EQ(TextAt(b, m1 + 114), "wood.png");
    EXPECT_EQ(U32At(b, m1 + 214), 1u);

    const std::size_t positions = r + U32At(b, r + 58);
    // Vertex 5 is (5, -5, 2.5) with normal (0, 0, 1). The normal follows the position, so its z
    // lies 12 + 8 = 20 bytes into the vertex.
    EXPECT_EQ(F32At(b, positions + 24 * 5), 5.0f);
    EXPECT_EQ(F32At(b, positions + 24 * 5 + 4), -5.0f);
    EXPECT_EQ(F32At(b, positions + 24 * 5 + 20), 1.0f);
    const std::size_t uvs = r + U32At(b, r + 66) + 4;
    EXPECT_EQ(F32At(b, uvs + 8 * 4), 0.5f);
    EXPECT_EQ(F32At(b, uvs + 8 * 4 + 4), 0.5f);

    // The second record follows the first by its length and the file ends there.
    EXPECT_EQ(TextAt(b, r + length + 4), "Second");
    EXPECT_EQ(b.size(), 8u + 2 * length);
}

TEST(ZelmWriter, TheModelContainerReadsTheWrittenFile)
{
    std::vector<unsigned char> b;
    std::string error;
    SZelmModel second = TwoMaterials();
    second.m_Name = "Second";
    // Differs from the first model's box, so a container that ignores the index is caught. The
    // transforms of the two models are equal and could not show it.
    second.m_Box = {{-1, -1, -1}, {1, 1, 1}};
    ASSERT_TRUE(WriteZelm({TwoMaterials(), second}, b, error)) << error;
    zelcore::CMeshLoader loader(nullptr);
    // Just a name for the container to find the data by; no such file is written.
    const zelplat::WString file = zelplat::Utf8ToWide("memory.zelm");
    // Success is 0 for this call, unlike the getters below, which return 1.
    ASSERT_EQ(loader.LoadFileFromMemory(file.c_str(), b.data(), b.size()), 0);
    EXPECT_EQ(loader.GetCountModel(file.c_str()), 2u);
    EXPECT_EQ(loader.GetNumberModelFromName(file.c_str(), zelplat::Utf8ToWide("Second").c_str()), 1);
    Mat4f t;
    ASSERT_EQ(loader.GetMatrixTransform(t, file.c_str(), 1), 1);
    EXPECT_EQ(t, TwoMaterials().m_Transform);
    zelmath::AABBox3f box;
    ASSERT_EQ(loader.GetAABBox(box, file.c_str(), 1), 1);
    EXPECT_EQ(box, second.m_Box);

    zeltest::SParsedFile parsed;
    ASSERT_TRUE(zeltest::ParseZelm(b, parsed, error)) << error;
    ASSERT_EQ(parsed.m_Models.size(), 2u);
    EXPECT_EQ(parsed.m_Models[0].m_Positions[8], (Vec3f{8, -8, 4}));
    // Value 17 is the second coordinate of vertex 8, the last one: 1 - 8 / 8 = 0.
    EXPECT_EQ(parsed.m_Models[0].m_UVs[17], 0.0f);
}

TEST(ZelmWriter, ModelsThatDoNotFitTheLayoutAreRefused)
{
    // Each case spoils one thing in a model that is otherwise valid, so the refusal can be put
    // down to it. The name with a zero byte passes its length of 3, because a string made from the
    // literal alone would end at the zero.
    struct Case {
        const char* what;
        void (*spoil)(SZelmModel&);
    } cases[] = {
        {"model name of 50 bytes", [](SZelmModel& m) { m.m_Name = std::string(50, 'n'); }},
        {"zero byte in a name", [](SZelmModel& m) { m.m_Name = std::string("a\0b", 3); }},
        {"material name of 50 bytes", [](SZelmModel& m) { m.m_Materials[0].m_Name = std::string(50, 'm'); }},
        {"texture name of 100 bytes", [](SZelmModel& m) { m.m_Materials[1].m_Texture = std::string(100, 't'); }},
        {"a vertex too many",
         [](SZelmModel& m) {
             // Both lists grow together, so they still agree with each other. What fails is 10
             // vertices against 3 triangles.
             m.m_Vertices.push_back({});
             m.m_TexCoords.push_back({});
         }},
        {"triangle counts past the vertices", [](SZelmModel& m) { m.m_Materials[1].m_TriangleCount = 3; }},
        {"a texture coordinate short", [](SZelmModel& m) { m.m_TexCoords.pop_back(); }},
    };
    for (const Case& c : cases) {
        SZelmModel model = TwoMaterials();
        c.spoil(model);
        // Marker bytes: a refused model must leave the caller's buffer as it was.
        std::vector<unsigned char> out = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(WriteZelm({model}, out, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(out, (std::vector<unsigned char>{1, 2, 3})) << c.what;
    }
    // The longest texts that fit are written whole.
    SZelmModel longest = TwoMaterials();
    // One byte below the refused lengths: 49 and 99 characters fill fields of 50 and 100 bytes
    // with their terminators.
    longest.m_Name = std::string(49, 'n');
    longest.m_Materials[1].m_Texture = std::string(99, 't');
    std::vector<unsigned char> out;
    std::string error;
    ASSERT_TRUE(WriteZelm({longest}, out, error)) << error;
    EXPECT_EQ(TextAt(out, 8 + 4), longest.m_Name);
    // File header, fixed part, first material, then the texture field of the second material.
    EXPECT_EQ(TextAt(out, 8 + 179 + 222 + 114), longest.m_Materials[1].m_Texture);
}

// assimp multiplies column vectors: its translation is the last column, the
// engine's the last row.
TEST(ZelconvImport, AssimpMatricesAreTransposedIntoTheEngines)
{
    aiMatrix4x4 m;
    aiMatrix4x4::Translation(aiVector3D(4, 5, 6), m);
    // An entry off the diagonal in the first row, second column, set after Translation has filled
    // the matrix. It must turn up in the second row, first column.
    m.a2 = 7;
    const Mat4f e = ToEngineMatrix(m);
    EXPECT_EQ(e.m[12], 4.0f);
    EXPECT_EQ(e.m[13], 5.0f);
    EXPECT_EQ(e.m[14], 6.0f);
    EXPECT_EQ(e(1, 0), 7.0f);
    // The point's x of 1 moves by 4 to 5. Its y is 0, so the 7 adds nothing.
    EXPECT_EQ(e.TransformPoint({1, 0, 0}), (Vec3f{5, 5, 6}));
}
