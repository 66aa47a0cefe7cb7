// zelconv on real models of assimp's sample set: the tool runs, the model
// container sees one model per node with triangles (names, transforms, boxes),
// and the bodies, read field by field, hold the triangles, materials and boxes
// that assimp reports, with the textures beside the file. Also how the tool
// fails.
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Text/CodePage.h"
#include "Platform/Text/WideConvert.h"
#include "Render/MeshLoader/MeshLoader.h"
#include "SceneImport.h"
#include "ZelmBodyParser.h"

using zelmath::AABBox3f;
using zelmath::Mat4f;
using zelmath::Vec3f;
namespace fs = std::filesystem;

namespace {

// What assimp reports for one node with triangles.
struct SExpectedModel {
    // In the ANSI code page and cut as Ansi does, so it can be compared directly with the name
    // stored in the file.
    std::string m_Name;
    // The node's own transform combined with those of all its ancestors.
    Mat4f m_Transform;
    // In the mesh's own coordinates, without m_Transform, and over corners of triangles alone.
    // Vertices used just by points or lines do not widen it.
    AABBox3f m_Box{};
    uint32_t m_Triangles = 0;
    // Triangles per material, in the order the node first uses each.
    std::vector<uint32_t> m_MaterialTriangles;
    // Parallel to m_MaterialTriangles: entry k tells whether the material of slot k has a texture.
    std::vector<bool> m_Textured;
};

// The name field of a record is 50 bytes with its terminator, which leaves 49 for text. The cut
// comes after the conversion, so it counts code-page bytes, not UTF-8 bytes or letters.
std::string Ansi(const std::string& utf8)
{
    return zelplat::WideToAnsi(zelplat::Utf8ToWide(utf8).c_str()).substr(0, 49);
}

// A material may give its colour image as a diffuse or as a base colour texture, depending on the
// source format, so either one counts. The first texture of each type is the one asked for.
bool HasTexture(const aiMaterial& m)
{
    aiString path;
    return m.GetTexture(aiTextureType_DIFFUSE, 0, &path) == AI_SUCCESS ||
           m.GetTexture(aiTextureType_BASE_COLOR, 0, &path) == AI_SUCCESS;
}

// Walks the tree depth first, a node before its children, and appends one entry per node that has
// triangles. The tests compare by index, so the converter has to write its models in this same
// order.
void Collect(const aiScene& scene, const aiNode& node, const Mat4f& parent, std::vector<SExpectedModel>& out)
{
    // Row vector convention: the node's own transform stands on the left and applies first, then
    // the parent's. Swapping the factors would give wrong results as soon as a rotation or scale
    // meets a translation.
    const Mat4f global = zelconv::ToEngineMatrix(node.mTransformation) * parent;
    SExpectedModel model;
    model.m_Name = Ansi(node.mName.C_Str());
    model.m_Transform = global;
    std::vector<unsigned> materials;
    bool first = true;
    // All meshes of the node go into one model, whatever their number.
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
        const aiMesh& mesh = *scene.mMeshes[node.mMeshes[i]];
        uint32_t triangles = 0;
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            // Points and lines keep their own index counts of 1 and 2. They are left out of both
            // the count and the box.
            if (mesh.mFaces[f].mNumIndices != 3) continue;
            ++triangles;
            for (unsigned k = 0; k < 3; ++k) {
                const aiVector3D& p = mesh.mVertices[mesh.mFaces[f].mIndices[k]];
                const Vec3f v{p.x, p.y, p.z};
                // The first corner seeds the box. Starting from the zeroed box would pull the
                // origin into every model, even one that lies wholly between 5 and 6.
                if (first) model.m_Box = AABBox3f::FromPoint(v);
                model.m_Box.AddPoint(v);
                first = false;
            }
        }
        // A mesh of points or lines alone must not register its material, or the model would
        // expect a slot with no triangles.
        if (triangles == 0) continue;
        model.m_Triangles += triangles;
        std::size_t slot = 0;
        // Finds the slot of a material already seen in this node. For meshes using materials 4, 7,
        // 4 the slots are 0, 1, 0, so the third mesh adds to the first slot instead of opening a
        // new one.
        while (slot < materials.size() && materials[slot] != mesh.mMaterialIndex)
            ++slot;
        if (slot == materials.size()) {
            // The three vectors grow together, which keeps one slot number valid in all of them.
            materials.push_back(mesh.mMaterialIndex);
            model.m_MaterialTriangles.push_back(0);
            model.m_Textured.push_back(HasTexture(*scene.mMaterials[mesh.mMaterialIndex]));
        }
        model.m_MaterialTriangles[slot] += triangles;
    }
    // A node without triangles gives no entry, but its children are still visited, and its
    // transform reaches them through global.
    if (model.m_Triangles > 0) out.push_back(model);
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        Collect(scene, *node.mChildren[i], global, out);
}

// The tolerance is absolute near zero and relative for large values: 0.0001 for an expected 0,
// about 0.01 for an expected 99. The second argument is the expected one, since it sets the scale.
void ExpectNear(const Mat4f& a, const Mat4f& b, const std::string& where)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], 1e-4f * (1 + std::fabs(b.m[i]))) << where << " element " << i;
}

// Same tolerance as for matrices, with the corners laid out as minimum then maximum, so value 4 in
// a message is the y of the maximum.
void ExpectNear(const AABBox3f& a, const AABBox3f& b, const std::string& where)
{
    const float x[] = {a.min.x, a.min.y, a.min.z, a.max.x, a.max.y, a.max.z};
    const float y[] = {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(x[i], y[i], 1e-4f * (1 + std::fabs(y[i]))) << where << " box value " << i;
}

struct SRun {
    // Stays -1 when the command ended without an exit code, a value that matches none of the codes
    // the tests expect.
    int m_Exit = -1;
    std::string m_Output;
};

// Runs zelconv with the arguments, standard output and error together.
SRun RunZelconv(const std::string& arguments, const fs::path& log)
{
    // The paths are quoted for the shell. The redirection of standard error has to follow that of
    // standard output, otherwise error messages would miss the log.
    const std::string command =
        std::string("\"") + ZELCONV_EXE + "\" " + arguments + " > \"" + log.string() + "\" 2>&1";
    // This is a wait status, not the exit code, so it has to go through the macros below before it
    // is compared.
    const int status = std::system(command.c_str());
    SRun run;
    run.m_Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(log);
    // A log that cannot be opened leaves the output empty, and a search for a message in it then
    // fails the test.
    run.m_Output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

// Keeps a path with spaces together as one argument of the shell command.
std::string Quoted(const fs::path& p)
{
    return "\"" + p.string() + "\"";
}

// The parameter is a path below m_Models. Plain TEST_F tests share this fixture and have no
// parameter, so SetUp and TearDown must not call GetParam.
class ZelconvTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override
    {
        m_Models = ZEL_ASSIMP_MODELS;
        if (m_Models.empty() || !fs::exists(m_Models))
            GTEST_SKIP() << "assimp's sample models (assimp-testmodels) are not installed";
        // A directory of this run's own: two runs of the suite on one machine
        // would otherwise write and remove each other's files.
        std::string pattern = (fs::temp_directory_path() / "zelconv_XXXXXX").string();
        // mkdtemp replaces the six X in place, so it needs a writable buffer, and pattern then
        // holds the real name. m_Dir is set after the check, so it never names a directory that
        // was not created.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
        m_Dir = pattern;
    }
    void TearDown() override
    {
        // TearDown also runs after a skip or a failed SetUp. m_Dir is empty then and there is
        // nothing to remove.
        if (!m_Dir.empty()) fs::remove_all(m_Dir);
    }

    fs::path m_Models;
    fs::path m_Dir;
};

} // namespace

// The expected side comes from an import made in this process, the actual side from the file the
// tool wrote. That file is read twice, by the engine's container and by the independent parser, so
// a mistake shared by writer and container still shows.
TEST_P(ZelconvTest, ConvertsWhatAssimpReads)
{
    const fs::path input = m_Models / GetParam();
    const fs::path output = m_Dir / "out.zelm";
    const SRun run = RunZelconv(Quoted(input) + " " + Quoted(output), m_Dir / "log.txt");
    ASSERT_EQ(run.m_Exit, 0) << run.m_Output;

    // The importer owns the scene, so it has to live as long as scene is read.
    Assimp::Importer importer;
    std::string error;
    const aiScene* scene = zelconv::ImportScene(importer, input.string(), error);
    ASSERT_NE(scene, nullptr) << error;
    std::vector<SExpectedModel> expected;
    Collect(*scene, *scene->mRootNode, Mat4f::Identity(), expected);
    // Without this an import that yields no triangles would pass, because the loops below would
    // compare nothing.
    ASSERT_FALSE(expected.empty());

    // The container: count, names, transforms and boxes.
    zelcore::CMeshLoader loader(nullptr);
    const zelplat::WString file = zelplat::Utf8ToWide(output.string());
    ASSERT_EQ(loader.GetCountModel(file.c_str()), expected.size());
    std::vector<zel_string> names(expected.size());
    DWORD listed = 0;
    // The container's getters are expected to return 1 on success.
    ASSERT_EQ(loader.GetListNameModel(file.c_str(), names, listed), 1);
    ASSERT_EQ(listed, expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string where = std::string(GetParam()) + " model " + std::to_string(i);
        // A node without a name has nothing to compare with, so whatever name the file gives its
        // model is accepted.
        if (!expected[i].m_Name.empty()) {
            EXPECT_EQ(zelplat::WideToAnsi(names[i].str), expected[i].m_Name) << where;
        }
        Mat4f t;
        ASSERT_EQ(loader.GetMatrixTransform(t, file.c_str(), static_cast<int>(i)), 1) << where;
        ExpectNear(t, expected[i].m_Transform, where);
        AABBox3f box;
        ASSERT_EQ(loader.GetAABBox(box, file.c_str(), static_cast<int>(i)), 1) << where;
        ExpectNear(box, expected[i].m_Box, where);
    }

    // The bodies, field by field.
    zeltest::SParsedFile parsed;
    ASSERT_TRUE(zeltest::ParseZelm(zeltest::ReadFileBytes(output.string()), parsed, error)) << error;
    EXPECT_EQ(parsed.m_Type, 0x0C3Au);
    ASSERT_EQ(parsed.m_Models.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const zeltest::SParsedModel& m = parsed.m_Models[i];
        const SExpectedModel& e = expected[i];
        const std::string where = std::string(GetParam()) + " model " + std::to_string(i);
        // Vertices are not shared between triangles: a box of 12 triangles is written as 36
        // vertices.
        EXPECT_EQ(m.m_VertexCount, 3 * e.m_Triangles) << where;
        // Fatal on a mismatch, because k indexes both lists below.
        ASSERT_EQ(m.m_Materials.size(), e.m_MaterialTriangles.size()) << where;
        for (std::size_t k = 0; k < m.m_Materials.size(); ++k) {
            EXPECT_EQ(m.m_Materials[k].m_Triangles, e.m_MaterialTriangles[k]) << where << " material " << k;
            EXPECT_EQ(!m.m_Materials[k].m_Texture.empty(), e.m_Textured[k]) << where << " material " << k;
            // The stored name is relative to the folder of the output file, so the texture has to
            // lie there and not just beside the input.
            if (!m.m_Materials[k].m_Texture.empty()) {
                EXPECT_TRUE(fs::is_regular_file(m_Dir / m.m_Materials[k].m_Texture))
                    << where << " texture " << m.m_Materials[k].m_Texture;
            }
        }
        // The box of the positions written is the one in the record.
        AABBox3f box = AABBox3f::FromPoint(m.m_Positions.at(0));
        for (const Vec3f& p : m.m_Positions)
            box.AddPoint(p);
        // Exact, unlike the comparison with assimp's box: the positions and the box are floats of
        // the same file, and the box must be the tight one around them.
        EXPECT_EQ(box, m.m_Box) << where;
        // A normal has unit length within 0.001 or is exactly zero. Anything between, as well as a
        // NaN, fails both conditions.
        for (const Vec3f& n : m.m_Normals) {
            const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            ASSERT_TRUE(std::fabs(length - 1) < 1e-3f || length == 0) << where << " normal length " << length;
        }
        for (float uv : m.m_UVs)
            ASSERT_TRUE(std::isfinite(uv)) << where;
    }
}

// OBJ with textures named ".\name" and several groups; glTF 2.0 as text, and
// binary with its image inside; FBX; COLLADA with a TGA texture; DirectX .x;
// 3DS naming its texture in another case than the file; an OBJ that mixes
// points and lines with its faces.
INSTANTIATE_TEST_SUITE_P(SampleModels, ZelconvTest,
                         ::testing::Values("OBJ/spider.obj", "glTF2/BoxTextured-glTF/BoxTextured.gltf",
                                           "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", "FBX/box.fbx",
                                           "Collada/duck.dae", "X/test.x", "3DS/cube_with_diffuse_texture.3DS",
                                           "OBJ/testmixed.obj"));

// The counts are written out here instead of being taken from assimp, so a change in the import
// itself shows up too, which the comparison above would follow silently.
TEST_F(ZelconvTest, SpiderHasItsNodesAndTextures)
{
    const fs::path output = m_Dir / "spider.zelm";
    const SRun run = RunZelconv(Quoted(m_Models / "OBJ/spider.obj") + " " + Quoted(output), m_Dir / "log.txt");
    ASSERT_EQ(run.m_Exit, 0) << run.m_Output;
    zeltest::SParsedFile parsed;
    std::string error;
    ASSERT_TRUE(zeltest::ParseZelm(zeltest::ReadFileBytes(output.string()), parsed, error)) << error;
    ASSERT_EQ(parsed.m_Models.size(), 19u);
    uint32_t triangles = 0;
    for (const zeltest::SParsedModel& m : parsed.m_Models)
        triangles += m.m_VertexCount / 3;
    EXPECT_EQ(triangles, 1368u);
    // Equal sizes show that the textures were copied beside the output and not truncated.
    for (const char* texture : {"SpiderTex.jpg", "drkwood2.jpg", "engineflare1.jpg", "wal67ar_small.jpg"})
        EXPECT_EQ(fs::file_size(m_Dir / texture), fs::file_size(m_Models / "OBJ" / texture)) << texture;
}

TEST_F(ZelconvTest, AnEmbeddedImageIsWrittenBesideTheOutput)
{
    const fs::path output = m_Dir / "box.zelm";
    const SRun run = RunZelconv(
        Quoted(m_Models / "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb") + " " + Quoted(output), m_Dir / "log.txt");
    ASSERT_EQ(run.m_Exit, 0) << run.m_Output;
    zeltest::SParsedFile parsed;
    std::string error;
    ASSERT_TRUE(zeltest::ParseZelm(zeltest::ReadFileBytes(output.string()), parsed, error)) << error;
    ASSERT_EQ(parsed.m_Models.size(), 1u);
    ASSERT_EQ(parsed.m_Models[0].m_Materials.size(), 1u);
    const std::string texture = parsed.m_Models[0].m_Materials[0].m_Texture;
    // The name is built from the output's stem, "box", and a texture number that starts at 0.
    EXPECT_EQ(texture, "box_tex0.png");
    const std::vector<unsigned char> png = zeltest::ReadFileBytes((m_Dir / texture).string());
    // Guards the slice below, which would run past the end of a missing or empty file.
    ASSERT_GE(png.size(), 8u);
    // A PNG file starts with a byte that is not text, followed by these three letters.
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
}

// One object using Red, Blue, then Red again: one model with one entry per
// material, Red's triangles together. Red names its texture with another
// machine's folder and another case than the file beside it; Blue's texture
// has a name that is not plain ASCII and gets a written one.
TEST_F(ZelconvTest, MaterialsTheirColoursAndTextureNames)
{
    // The input has its own folder, so a texture found in m_Dir itself must have been put there by
    // the tool.
    const fs::path in = m_Dir / "in";
    fs::create_directories(in);
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the tool starts. OBJ counts vertices from 1.
    std::ofstream(in / "thing.obj") << "mtllib thing.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\no Thing\n"
                                       "usemtl Red\nf 1 2 3\nusemtl Blue\nf 1 2 4\nusemtl Red\nf 1 3 4\n";
    // The two escaped bytes are one UTF-8 letter. The x after them is no hexadecimal digit and so
    // ends the escape; a letter from a to f in its place would be swallowed.
    std::ofstream(in / "thing.mtl") << "newmtl Red\nKd 1 0 0\nKa 0.25 0.5 0.75\nKs 0.5 0.5 0.5\nNs 20\n"
                                       "map_Kd C:\\art\\wood.png\n"
                                       "newmtl Blue\nKd 0 0 1\nd 0.5\nmap_Kd t\xc3\xabx.png\n";
    // The contents differ in length, 4 and 3 bytes, so the sizes checked below tell which file was
    // copied under which name.
    std::ofstream(in / "WOOD.png") << "wood";
    std::ofstream(in / "t\xc3\xabx.png") << "tex";
    const fs::path output = m_Dir / "thing.zelm";
    const SRun run = RunZelconv(Quoted(in / "thing.obj") + " " + Quoted(output), m_Dir / "log.txt");
    ASSERT_EQ(run.m_Exit, 0) << run.m_Output;

    zeltest::SParsedFile parsed;
    std::string error;
    ASSERT_TRUE(zeltest::ParseZelm(zeltest::ReadFileBytes(output.string()), parsed, error)) << error;
    ASSERT_EQ(parsed.m_Models.size(), 1u);
    const zeltest::SParsedModel& m = parsed.m_Models[0];
    EXPECT_EQ(m.m_Name, "Thing");
    EXPECT_EQ(m.m_VertexCount, 9u);
    ASSERT_EQ(m.m_Materials.size(), 2u);
    const zeltest::SParsedMaterial& red = m.m_Materials[0];
    const zeltest::SParsedMaterial& blue = m.m_Materials[1];
    EXPECT_EQ(red.m_Name, "Red");
    EXPECT_EQ(red.m_Triangles, 2u);
    // Red gives no "d" value, so its alpha is 1.
    EXPECT_EQ(std::vector<float>(red.m_Diffuse, red.m_Diffuse + 4), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(std::vector<float>(red.m_Ambient, red.m_Ambient + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(red.m_Specular[0], 0.5f);
    EXPECT_EQ(red.m_Power, 20.0f);
    // The top four bits are masked out. What remains is 0 for the opaque Red and 1 for Blue, whose
    // "d 0.5" becomes alpha 0.5.
    EXPECT_EQ(red.m_Flags & 0x0FFFFFFFu, 0u);
    // The folder is dropped and the spelling of the material is kept, so WOOD.png has to arrive as
    // wood.png for a lookup that respects case.
    EXPECT_EQ(red.m_Texture, "wood.png");
    EXPECT_EQ(zeltest::ReadFileBytes((m_Dir / "wood.png").string()).size(), 4u);

    EXPECT_EQ(blue.m_Name, "Blue");
    EXPECT_EQ(blue.m_Triangles, 1u);
    EXPECT_EQ(blue.m_Diffuse[3], 0.5f);
    EXPECT_EQ(blue.m_Flags & 0x0FFFFFFFu, 1u);
    // The number is 1 although this is the first name the tool makes up here, so it does not count
    // made-up names.
    EXPECT_EQ(blue.m_Texture, "thing_tex1.png");
    EXPECT_EQ(zeltest::ReadFileBytes((m_Dir / "thing_tex1.png").string()).size(), 3u);
    // Red's triangles (1 2 3 and 1 3 4) come first, then Blue's (1 2 4): only
    // Blue's last three vertices hold (1, 0, 0) next to (0, 0, z).
    const auto holdsX = [&](std::size_t first) {
        bool x = false;
        for (std::size_t i = first; i < first + 3; ++i)
            x = x || m.m_Positions[i].x == 1.0f;
        return x;
    };
    // Left in the order of the OBJ file, 1 2 3, 1 2 4, 1 3 4, the answers would be true, true,
    // false. The pattern true, false, true proves the grouping by material.
    EXPECT_TRUE(holdsX(0));
    EXPECT_FALSE(holdsX(3));
    EXPECT_TRUE(holdsX(6));
}

TEST_F(ZelconvTest, FailuresAreReportedWithTheirExitCodes)
{
    fs::path garbage = m_Dir / "garbage.obj";
    std::ofstream(garbage) << "this is no model\n";
    // Wrong command lines are expected to end with 2, inputs that cannot be converted and outputs
    // that cannot be written with 1. The message may stand anywhere in the output, so a bare file
    // name is enough to look for.
    struct Case {
        std::string arguments;
        int exit;
        std::string message;
    } cases[] = {
        {"", 2, "usage: zelconv [--static | --animated] IN OUT"},
        {Quoted(m_Models / "OBJ/box.obj"), 2, "usage: zelconv [--static | --animated] IN OUT"},
        {Quoted(m_Dir / "missing.obj") + " " + Quoted(m_Dir / "out.zelm"), 1, "missing.obj"},
        {Quoted(garbage) + " " + Quoted(m_Dir / "out.zelm"), 1, "garbage.obj"},
        {Quoted(m_Models / "OBJ/testpoints.obj") + " " + Quoted(m_Dir / "out.zelm"), 1, "testpoints.obj"},
        {Quoted(m_Models / "OBJ/box.obj") + " " + Quoted(m_Dir / "no/such/dir/out.zelm"), 1, "cannot write"},
    };
    for (const Case& c : cases) {
        const SRun run = RunZelconv(c.arguments, m_Dir / "log.txt");
        EXPECT_EQ(run.m_Exit, c.exit) << c.arguments << "\n" << run.m_Output;
        EXPECT_NE(run.m_Output.find(c.message), std::string::npos) << c.arguments << "\n" << run.m_Output;
        // The cases share one folder, so each relies on the earlier ones having left no output
        // file behind.
        EXPECT_FALSE(fs::exists(m_Dir / "out.zelm")) << c.arguments;
    }
}
