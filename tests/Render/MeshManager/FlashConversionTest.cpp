// The flat viewer's text form of Zelm and Zelt files, and the body summary the
// tools print.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "MeshBodyBuilder.h"
#include "MeshFixture.h"

using namespace zelcore;
using namespace modeltest;
using namespace meshtest;

namespace {

// The converted file is one comma-separated list, so the tests address values by position. An item
// added to the format shifts every index after it.
class FlashConversion : public MeshFixture {
  protected:
    // The items of the written file, split at the commas.
    std::vector<std::string> Items(const std::string& name)
    {
        // A file that cannot be opened gives an empty list, which the size checks in the tests
        // then catch. Names used in the models must not contain a comma, as it would split them in
        // two.
        std::ifstream in(m_Dir / name);
        std::stringstream text;
        text << in.rdbuf();
        std::vector<std::string> items;
        std::string item;
        std::istringstream split(text.str());
        while (std::getline(split, item, ','))
            items.push_back(item);
        return items;
    }

    // A flat rectangle of 4 by 3 at height 1, moved by tx and tz. Texture coordinates are x / 4
    // and z / 3, so they run from 0 to 1 across it.
    static SStaticDesc Quad(float tx, float tz)
    {
        SStaticDesc desc;
        desc.name = "floor";
        desc.transform[12] = tx;
        desc.transform[14] = tz;
        desc.materials.resize(1);
        desc.materials[0].triangles = 2;
        desc.materials[0].name = "stone";
        desc.materials[0].diffuse[3] = 0.5f;
        // Vertices are not indexed, so the two corners on the shared diagonal, (0, 1, 0) and (4,
        // 1, 3), appear twice. Each vertex is a position followed by the normal (0, 1, 0).
        const float corners[6][3] = {{0, 1, 0}, {4, 1, 0}, {4, 1, 3}, {0, 1, 0}, {4, 1, 3}, {0, 1, 3}};
        for (const auto& c : corners) {
            desc.vertices.insert(desc.vertices.end(), {c[0], c[1], c[2], 0, 1, 0});
            desc.texCoords.insert(desc.texCoords.end(), {c[0] / 4, c[2] / 3});
        }
        return desc;
    }
};

TEST_F(FlashConversion, ZelmPlacesTheModelAndItsPointsOnTheStage)
{
    const zelplat::WString file = Write("m.zelm", BuildStatic(0x0C3A, {Quad(20, -15)}).bytes);
    ASSERT_EQ(0, m_Meshes->ConvertFileToFlash(file.c_str(), 400, 300));
    // The output lies beside the input, with an f put before the last letter of the extension.
    const std::vector<std::string> items = Items("m.zelfm");
    ASSERT_GE(items.size(), 4u + 16 + 6 + 4 + 18u);
    EXPECT_EQ("1", items[0]);
    EXPECT_EQ("\"floor\"", items[1]);
    EXPECT_EQ("6", items[2]);
    EXPECT_EQ("1", items[3]);
    // Rows 0, 2 and 1 of the identity, element 2 negated, then the position.
    EXPECT_EQ("1.000000", items[4]);
    // The items are compared as text, so the sign that negation gives to a zero is part of the
    // expected value.
    EXPECT_EQ("-0.000000", items[5]);
    // Positions count from the middle of the stage: 200 + 20 x 0.025 x 400 = 400 across, and 150 +
    // 15 / 30 x 300 = 300 down, since z is negated here.
    EXPECT_EQ("400.000000", items[16]);
    EXPECT_EQ("300.000000", items[17]);
    // The box, then the material: name, alpha, vertices, texture, points.
    EXPECT_EQ("\"stone\"", items[26]);
    EXPECT_EQ("0.500000", items[27]);
    EXPECT_EQ("6", items[28]);
    EXPECT_EQ("\"\"", items[29]);
    // A point is written as x, z, y with the first two scaled to the stage, so the corner (0, 1,
    // 0) becomes 0, 0, 1.
    EXPECT_EQ("0.000000", items[30]);
    EXPECT_EQ("0.000000", items[31]);
    EXPECT_EQ("1.000000", items[32]);
    // Point (4, 1, 3): 4 x 0.025 x 400 = 40, 3 / 30 x 300 = 30.
    EXPECT_EQ("40.000000", items[33]);
    // The second corner written is (4, 1, 0), so its z gives 0.
    EXPECT_EQ("0.000000", items[34]);
    // Six points of three values end the list, as a material without a texture gets no matrices.
    EXPECT_EQ(30u + 18, items.size());
}

TEST_F(FlashConversion, ModelAtTheOriginSitsInTheMiddleOfTheStage)
{
    const zelplat::WString file = Write("o.zelm", BuildStatic(0x0C3A, {Quad(0, 0)}).bytes);
    ASSERT_EQ(0, m_Meshes->ConvertFileToFlash(file.c_str(), 400, 300));
    const std::vector<std::string> items = Items("o.zelfm");
    ASSERT_GT(items.size(), 17u);
    EXPECT_EQ("200.000000", items[16]);
    EXPECT_EQ("150.000000", items[17]);
}

TEST_F(FlashConversion, TexturedTrianglesCarryTheMapFromTexturePixels)
{
    // The material holds only the bare file name, and the picture lies in the Textures directory
    // beside the model.
    std::filesystem::create_directories(m_Dir / "Textures");
    WriteBmp("Textures/wall.bmp", 0xFFFFFF);
    SStaticDesc desc = Quad(0, 0);
    desc.materials[0].texture = "wall.bmp";
    const zelplat::WString file = Write("t.zelm", BuildStatic(0x0C3A, {desc}).bytes);
    ASSERT_EQ(0, m_Meshes->ConvertFileToFlash(file.c_str(), 400, 300));
    const std::vector<std::string> items = Items("t.zelfm");
    // After the 18 point values: two matrices of six. The texture is 2 x 2,
    // U = u x 2 and X = x x 10 with u = x / 4: a = 20; V = v x 2, Y = z x 10
    // with v = z / 3: d = 15.
    ASSERT_EQ(30u + 18 + 12, items.size());
    EXPECT_NEAR(20.0, std::stod(items[48]), 1e-4);
    EXPECT_NEAR(0.0, std::stod(items[49]), 1e-4);
    EXPECT_NEAR(15.0, std::stod(items[51]), 1e-4);
    // The second triangle's matrix starts six items later. Both triangles lie on one even mapping,
    // so it begins with the same 20.
    EXPECT_NEAR(20.0, std::stod(items[54]), 1e-4);
}

TEST_F(FlashConversion, ZeltRepeatsVerticesPerTriangle)
{
    SPointDesc desc;
    desc.points = {0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1};
    desc.triangles = {0, 1, 2, 2, 1, 3};
    const zelplat::WString file = Write("s.zelt", BuildPoints(0x0C3B, {desc}).bytes);
    ASSERT_EQ(0, m_Meshes->ConvertFileToFlash(file.c_str(), 40, 30));
    const std::vector<std::string> items = Items("s.zelft");
    // Count, name, 16 + 6 reals, 3 x the triangles, then 6 vertices of 3.
    ASSERT_EQ(1u + 1 + 22 + 1 + 18, items.size());
    EXPECT_EQ("6", items[24]);
    // The third vertex written is point 2, (0, 0, 1). On a stage 30 high its z becomes 1 / 30 x 30
    // = 1 and stands second.
    EXPECT_EQ("0.000000", items[25 + 3 * 2]);
    EXPECT_EQ("1.000000", items[25 + 3 * 2 + 1]);
}

TEST_F(FlashConversion, ShortPathsAndOtherVariantsAreNotConverted)
{
    const std::filesystem::path old = std::filesystem::current_path();
    // The working directory is changed so that the file can be named by four characters alone.
    // Such a path is answered with 0, although nothing is converted.
    std::filesystem::current_path(m_Dir);
    std::ofstream(m_Dir / "a.zm", std::ios::binary)
        .write(reinterpret_cast<const char*>(BuildStatic(0x0C3A, {Quad(0, 0)}).bytes.data()),
               static_cast<std::streamsize>(BuildStatic(0x0C3A, {Quad(0, 0)}).bytes.size()));
    EXPECT_EQ(0, m_Meshes->ConvertFileToFlash(ZW("a.zm"), 1, 1));
    std::filesystem::current_path(old);
    // The directory still holds just the input, which shows that no output was written.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(m_Dir), std::filesystem::directory_iterator()));
    const zelplat::WString points = Write("p.zelp", BuildPoints(0x0C3C, {SPointDesc()}).bytes);
    EXPECT_EQ(0, m_Meshes->ConvertFileToFlash(points.c_str(), 1, 1));
    ClearReports();
    EXPECT_EQ(E_FAIL, m_Meshes->ConvertFileToFlash(ZW("/nowhere/x.zelm"), 1, 1));
    EXPECT_TRUE(Reported("ConvertFileToFlash. Invalid mesh file /nowhere/x.zelm"));
}

TEST_F(FlashConversion, CorruptBodyIsRefusedAndNothingWritten)
{
    SBuilt built = BuildStatic(0x0C3A, {Quad(0, 0)});
    // The damage is the triangle count of the first material, as in the corrupt model tests. The
    // body has to be refused before the output file is created.
    PutU32(built.bytes, built.records[0].materials + 110, 0x7FFFFFFF);
    const zelplat::WString file = Write("bad.zelm", built.bytes);
    ClearReports();
    EXPECT_EQ(E_FAIL, m_Meshes->ConvertFileToFlash(file.c_str(), 1, 1));
    EXPECT_TRUE(Reported("ConvertFileToFlash. File:"));
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "bad.zelfm"));
}

TEST_F(FlashConversion, SummaryCountsWithoutMakingBuffers)
{
    SStaticDesc desc = Quad(0, 0);
    // The count is lowered before the material is copied, so the two materials have one triangle
    // each and together still match the 6 stored vertices.
    desc.materials[0].triangles = 1;
    desc.materials.push_back(desc.materials[0]);
    const zelplat::WString file = Write("sum.zelm", BuildStatic(0x0C3A, {desc}).bytes);
    CMeshLoader::SModelSummary summary;
    // The expected result is 1 here, whereas the conversions above give 0 on success.
    ASSERT_EQ(1, m_Meshes->GetLoader()->GetModelSummary(file.c_str(), 0, summary));
    EXPECT_EQ(6u, summary.m_VertexCount);
    EXPECT_EQ(2u, summary.m_TriangleCount);
    ASSERT_EQ(2u, summary.m_Materials.size());
    EXPECT_EQ("stone", summary.m_Materials[1].m_Name);
}

} // namespace
