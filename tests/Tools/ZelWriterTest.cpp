// The animated model writer on a small model made by hand: every block at the
// size and offset the layout gives, every field read back as written, names
// as UTF-16; and the models it refuses, leaving the output untouched.
#include <functional>

#include <gtest/gtest.h>

#include "Platform/Text/WideConvert.h"
#include "ZelBodyParser.h"
#include "ZelWriter.h"

using zelconv::SZelModel;
using zelmath::Mat4f;

namespace {

zelplat::WString W(const char* utf8)
{
    return zelplat::Utf8ToWide(utf8);
}

// Gives consecutive values, Numbered(100) holding 100 to 115, so a transposed or shifted matrix
// cannot compare equal to the one written.
Mat4f Numbered(float first)
{
    Mat4f m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = first + static_cast<float>(i);
    return m;
}

// Two triangles in one sub-mesh of one weight: the first blends bones 0 and
// 1, the second follows bone 1 alone.
SZelModel SmallModel()
{
    SZelModel model;
    zelconv::SZelSubMesh sub;
    sub.m_WeightCount = 1;
    for (int i = 0; i < 6; ++i) {
        zelconv::SZelVertex v;
        // The x coordinate is the vertex's index, which lets a value read back be traced to its
        // vertex.
        v.m_Position = {static_cast<float>(i), 1, 2};
        // The first triangle stores 0.25 for bone 0 and so leaves 0.75 to bone 1. The second has a
        // single bone, which takes the full weight.
        v.m_Weights[0] = i < 3 ? 0.25f : 1.0f;
        v.m_Normal = {0, 0, -1};
        sub.m_Vertices.push_back(v);
        sub.m_TexCoords.push_back({0.5f, static_cast<float>(i)});
    }
    for (int i = 0; i < 17; ++i)
        sub.m_Material[i] = static_cast<float>(i + 1);
    sub.m_Declaration = "XYZB1Normal_Tex1";
    sub.m_RenderSeting = "MT_TEXTURE_SOLID";
    sub.m_Textures = {"skin.png"};
    // Each group is its first vertex, its triangle count and its palette. The second starts at
    // vertex 3, right after the three vertices of the first.
    sub.m_Groups = {{0, 1, {0, 1}}, {3, 1, {1}}};
    model.m_SubMeshes.push_back(sub);
    // The second name holds a two-byte and a four-byte UTF-8 sequence. The four-byte one becomes a
    // surrogate pair in UTF-16, so both kinds of conversion are exercised.
    model.m_Bones = {{W("root"), Numbered(100)}, {W("bras \xc3\xa9\xf0\x9d\x84\x9e"), Numbered(200)}};
    model.m_Root.m_Name = W("root");
    model.m_Root.m_Transform = Numbered(1);
    zelconv::SZelFrame arm;
    arm.m_Name = W("bras \xc3\xa9\xf0\x9d\x84\x9e");
    arm.m_Transform = Numbered(2);
    // The hand's transform is left at its default, which the test below expects to read back as
    // the identity.
    zelconv::SZelFrame hand;
    hand.m_Name = W("hand");
    arm.m_Children.push_back(hand);
    // push_back stores a copy, so the hand has to be attached to the arm before the arm is
    // attached to the root.
    model.m_Root.m_Children.push_back(arm);
    zelconv::SZelAnimation walk;
    walk.m_Name = W("walk");
    // The track finds its frame by name, so it must carry exactly the arm's name.
    walk.m_Tracks.push_back({arm.m_Name, {{0.0f, Numbered(10)}, {0.5f, Numbered(20)}}});
    model.m_Animations.push_back(walk);
    // An animation with no name and no tracks still takes a full name field and a track count.
    model.m_Animations.push_back(zelconv::SZelAnimation());
    return model;
}

} // namespace

// Block sizes are summed from literal field sizes and not taken from the writer, so a field of the
// wrong width shows up in the file size before any field is compared.
TEST(ZelWriterTest, BlocksSitAtTheirOffsetsWithEveryFieldAsWritten)
{
    std::vector<unsigned char> bytes;
    std::string error;
    ASSERT_TRUE(zelconv::WriteZel(SmallModel(), bytes, error)) << error;
    // Mesh block: count, then one sub-mesh of two streams (6 x 28 and 6 x 8
    // bytes), the material (17 floats, two names, one texture) and two groups.
    const uint32_t mesh = 4 + 4 + (8 + 6 * 28) + (8 + 6 * 8) + (68 + 200 + 200 + 4 + 200) + (4 + 20 + 16);
    // The count, then a 200-byte name field and a 64-byte matrix for each bone: 532 bytes.
    const uint32_t bones = 4 + 2 * (200 + 64);
    // The root, arm and hand each take a name, a matrix and a child count, 268 bytes apiece and
    // 804 in all. No count precedes them, as there is a single root.
    const uint32_t frames = 3 * (200 + 64 + 4);
    // A key is a 4-byte time and a 64-byte matrix, so the track of two keys takes 340 bytes. That
    // makes 544 for the walk, 204 for the empty animation and 752 with the leading count.
    const uint32_t animations = 4 + (200 + 4 + (200 + 4 + 2 * 68)) + (200 + 4);
    ASSERT_EQ(bytes.size(), 8 + 20 + mesh + bones + frames + animations);

    zeltest::SParsedZel file;
    ASSERT_TRUE(zeltest::ParseZel(bytes, file, error)) << error;
    EXPECT_EQ(file.m_Type, 0xC3u);
    EXPECT_EQ(file.m_ModelCount, 1u);
    // Offsets count from byte 8 of the file, after the type and model count. With a mesh block of
    // 952 bytes they are 20, 972, 1504 and 2308, and the file ends at 3068.
    EXPECT_EQ(file.m_Offsets[0], 20u);
    EXPECT_EQ(file.m_Offsets[1], 20 + mesh);
    EXPECT_EQ(file.m_Offsets[2], 20 + mesh + bones);
    EXPECT_EQ(file.m_Offsets[3], 20 + mesh + bones + frames);

    ASSERT_EQ(file.m_SubMeshes.size(), 1u);
    const zeltest::SParsedSubMesh& sub = file.m_SubMeshes[0];
    ASSERT_EQ(sub.m_Streams.size(), 2u);
    // The vertex stream's type equals its number of stored weights, here 1.
    EXPECT_EQ(sub.m_Streams[0].m_Type, 1u);
    EXPECT_EQ(sub.m_Streams[0].m_Count, 6u);
    // Position, the weight, the normal.
    EXPECT_EQ(std::vector<float>(sub.m_Streams[0].m_Values.begin() + 28, sub.m_Streams[0].m_Values.begin() + 35),
              (std::vector<float>{4, 1, 2, 1.0f, 0, 0, -1}));
    // Each record is seven floats, so index 3 is the weight of vertex 0.
    EXPECT_EQ(sub.m_Streams[0].m_Values[3], 0.25f);
    EXPECT_EQ(sub.m_Streams[1].m_Type, 6u);
    // Two floats per vertex put the second coordinate of vertex 5 at index 11.
    EXPECT_EQ(sub.m_Streams[1].m_Values[11], 5.0f);
    EXPECT_EQ(sub.m_Material[0], 1.0f);
    EXPECT_EQ(sub.m_Material[16], 17.0f);
    EXPECT_EQ(sub.m_Declaration, "XYZB1Normal_Tex1");
    EXPECT_EQ(sub.m_RenderSeting, "MT_TEXTURE_SOLID");
    EXPECT_EQ(sub.m_Textures, (std::vector<std::string>{"skin.png"}));
    ASSERT_EQ(sub.m_Groups.size(), 2u);
    EXPECT_EQ(sub.m_Groups[1].m_Start, 3u);
    EXPECT_EQ(sub.m_Groups[1].m_Triangles, 1u);
    EXPECT_EQ(sub.m_Groups[0].m_Bones, (std::vector<uint32_t>{0, 1}));

    ASSERT_EQ(file.m_Bones.size(), 2u);
    // The parser hands names back as UTF-8, so the bytes must match those given to W.
    EXPECT_EQ(file.m_Bones[1].m_Name, "bras \xc3\xa9\xf0\x9d\x84\x9e");
    EXPECT_EQ(file.m_Bones[1].m_Offset, Numbered(200));
    EXPECT_EQ(file.m_Root.m_Name, "root");
    EXPECT_EQ(file.m_Root.m_Transform, Numbered(1));
    ASSERT_EQ(file.m_Root.m_Children.size(), 1u);
    ASSERT_EQ(file.m_Root.m_Children[0].m_Children.size(), 1u);
    EXPECT_EQ(file.m_Root.m_Children[0].m_Children[0].m_Name, "hand");
    EXPECT_EQ(file.m_Root.m_Children[0].m_Children[0].m_Transform, Mat4f::Identity());

    ASSERT_EQ(file.m_Animations.size(), 2u);
    EXPECT_EQ(file.m_Animations[0].m_Name, "walk");
    ASSERT_EQ(file.m_Animations[0].m_Tracks.size(), 1u);
    const zeltest::SParsedTrack& track = file.m_Animations[0].m_Tracks[0];
    EXPECT_EQ(track.m_Frame, "bras \xc3\xa9\xf0\x9d\x84\x9e");
    ASSERT_EQ(track.m_Keys.size(), 2u);
    EXPECT_EQ(track.m_Keys[1].m_Time, 0.5f);
    EXPECT_EQ(track.m_Keys[1].m_Matrix, Numbered(20));
    EXPECT_EQ(file.m_Animations[1].m_Name, "");
    EXPECT_TRUE(file.m_Animations[1].m_Tracks.empty());
}

// A 200-byte field holds 100 UTF-16 units, so 99 and the terminator fill it exactly. The refusals
// below cover the next length, 100.
TEST(ZelWriterTest, ANameOfNinetyNineUnitsFitsItsField)
{
    SZelModel model = SmallModel();
    model.m_Bones[0].m_Name = zelplat::WString(99, 'b');
    std::vector<unsigned char> bytes;
    std::string error;
    ASSERT_TRUE(zelconv::WriteZel(model, bytes, error)) << error;
    zeltest::SParsedZel file;
    ASSERT_TRUE(zeltest::ParseZel(bytes, file, error)) << error;
    EXPECT_EQ(file.m_Bones[0].m_Name, std::string(99, 'b'));
}

// Each case spoils a fresh small model in one respect. The writer must return false, give a
// message and leave the output bytes as they were.
TEST(ZelWriterTest, ModelsThatDoNotFitTheLayoutAreRefused)
{
    const struct {
        const char* what;
        std::function<void(SZelModel&)> change;
    } cases[] = {
        {"no bones", [](SZelModel& m) { m.m_Bones.clear(); }},
        {"a bone name of 100 units", [](SZelModel& m) { m.m_Bones[0].m_Name = zelplat::WString(100, 'b'); }},
        {"a frame name holding a zero",
         [](SZelModel& m) {
             // The zero sits in the middle, where a reader that stops at the terminator would cut
             // the name to its first letter.
             m.m_Root.m_Children[0].m_Children[0].m_Name = {'h', 0, 'd'};
         }},
        {"a declaration name of 100 characters", [](SZelModel& m) { m.m_SubMeshes[0].m_Declaration.assign(100, 'd'); }},
        {"a texture name of 100 characters", [](SZelModel& m) { m.m_SubMeshes[0].m_Textures[0].assign(100, 't'); }},
        {"a palette of five bones",
         [](SZelModel& m) {
             // Three stored weights allow a palette of four, and the bone list is grown so that
             // all five indices exist. The palette is still one bone too long.
             m.m_SubMeshes[0].m_WeightCount = 3;
             m.m_Bones.resize(5);
             m.m_SubMeshes[0].m_Groups[0].m_Bones = {0, 1, 2, 3, 4};
         }},
        {"a palette the vertices cannot weigh",
         [](SZelModel& m) {
             // One stored weight and the implied remainder serve two slots, so a third has no
             // weight. Repeating bone 1 keeps the indices within the model's two bones.
             m.m_SubMeshes[0].m_Groups[0].m_Bones = {0, 1, 1};
         }},
        {"an empty palette", [](SZelModel& m) { m.m_SubMeshes[0].m_Groups[1].m_Bones.clear(); }},
        {"a bone the model lacks", [](SZelModel& m) { m.m_SubMeshes[0].m_Groups[1].m_Bones = {2}; }},
        {"groups that miss a triangle", [](SZelModel& m) { m.m_SubMeshes[0].m_Groups.pop_back(); }},
        {"groups out of order",
         [](SZelModel& m) { std::swap(m.m_SubMeshes[0].m_Groups[0], m.m_SubMeshes[0].m_Groups[1]); }},
        {"vertices not three per triangle",
         [](SZelModel& m) {
             // A vertex and its texture coordinate go together, so the two counts still agree at
             // five, which is not a multiple of three.
             m.m_SubMeshes[0].m_Vertices.pop_back();
             m.m_SubMeshes[0].m_TexCoords.pop_back();
         }},
        {"texture coordinates not one per vertex", [](SZelModel& m) { m.m_SubMeshes[0].m_TexCoords.pop_back(); }},
        {"four weights a vertex", [](SZelModel& m) { m.m_SubMeshes[0].m_WeightCount = 4; }},
        {"a key before 0", [](SZelModel& m) { m.m_Animations[0].m_Tracks[0].m_Keys[0].m_Time = -0.5f; }},
        {"a track without a frame name", [](SZelModel& m) { m.m_Animations[0].m_Tracks[0].m_FrameName.clear(); }},
        {"an animation name of 100 units", [](SZelModel& m) { m.m_Animations[1].m_Name = zelplat::WString(100, 'a'); }},
    };
    for (const auto& c : cases) {
        SZelModel model = SmallModel();
        c.change(model);
        // The output starts with known bytes, so clearing it or writing part of a file before
        // refusing would be noticed.
        std::vector<unsigned char> out = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(zelconv::WriteZel(model, out, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(out, (std::vector<unsigned char>{1, 2, 3})) << c.what;
    }
}
