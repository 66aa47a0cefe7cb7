// The animated model reader through the mesh manager: the static and the
// animated reading, streams and their strides, materials and their names,
// bone groups, bones, the frame tree in file order, animations and their
// names, the missing blocks, and a table of corrupt files, each refused with
// its report and without taking an ID.
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "MeshFixture.h"
#include "Render/MeshLoader/ZelModel.h"
#include "Render/MeshManager/AnimationMesh.h"
#include "ZelBuilder.h"

using namespace zelcore;
using namespace meshtest;
using namespace zeltest;

namespace {

class ZelReaderTest : public MeshFixture {
  protected:
    zelplat::WString WriteModel(const SZelModelDesc& model) { return Write("model.zel", BuildZel({model}).bytes); }

    SAnimationMeshInfo* Record(const CAnimationMesh& mesh) { return m_Meshes->GetAnimationMeshPoint(mesh.GetID()); }
};

// A sub-mesh of count vertices in one stream of type 1, drawn by one group.
SZelSubMeshDesc PlainSubMesh(uint32_t vertices)
{
    SZelSubMeshDesc s;
    SZelStreamDesc stream;
    stream.type = 1;
    stream.count = vertices;
    stream.bytes.assign(std::size_t(vertices) * 28, 0);
    s.streams.push_back(stream);
    s.groups.push_back({0, vertices / 3, {0}});
    return s;
}

TEST_F(ZelReaderTest, TheStaticReadingGivesTheSubMeshesAndTheirTotalsOnly)
{
    SZelModelDesc model = BendingBar();
    model.subMeshes.push_back(PlainSubMesh(9));
    // No bones and no frame: the static reading never looks.
    model.withBones = model.withFrame = false;
    const zelplat::WString file = WriteModel(model);
    CMesh mesh;
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadMesh(file.c_str(), mesh, 0, 0, true, false, false));
    EXPECT_EQ(21u, mesh.GetVertexCount());
    EXPECT_EQ(7u, mesh.GetFacesCount());
    EXPECT_EQ(2, mesh.GetSubMeshCount());
    EXPECT_TRUE(zelplat::WString(mesh.GetNameModel()).empty());
    EXPECT_EQ(zelmath::Mat4f::Identity(), mesh.GetTransform());
    EXPECT_EQ(0.0f, mesh.GetBox().max.x);
    CSubMesh sub;
    ASSERT_EQ(ZEL_OK, mesh.GetSubMesh(0, sub));
    EXPECT_EQ(12, sub.m_VertexCount);
    EXPECT_EQ(4, sub.m_FacesCount);
    EXPECT_EQ(2u, sub.m_BoneGroups.size());
    EXPECT_EQ(m_Setings->GetDeclarationID(ZW("XYZB1Normal")), sub.m_Declaration);
    EXPECT_EQ(m_Setings->GetRenderSetingID(ZW("MT_DIFFUSE_SOLID")), sub.m_RenderSeting);
    EXPECT_FLOAT_EQ(1.0f, sub.m_D3DMaterial.Emissive.g); // colours as stored
    EXPECT_FLOAT_EQ(0.0f, sub.m_D3DMaterial.Diffuse.r);
    EXPECT_EQ(0, mesh.Is2DModel());
}

TEST_F(ZelReaderTest, StreamsGetBuffersOfTheirTypesOnConsecutiveStreams)
{
    SZelModelDesc model = BendingBar();
    SZelSubMeshDesc& s = model.subMeshes[0];
    s.declaration = u"XYZB3Normal_Tex1";
    s.streams = {{3, 12, std::vector<unsigned char>(12 * 36, 0)},
                 {5, 12, std::vector<unsigned char>(12 * 4, 0x7F)},
                 {6, 12, std::vector<unsigned char>(12 * 8, 0)}};
    CAnimationMesh mesh;
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(WriteModel(model).c_str(), mesh, 0, 0));
    const CSubMesh& sub = Record(mesh)->m_SubMeshes[0];
    ASSERT_EQ(3u, sub.m_VertexBuffers.size());
    const unsigned strides[3] = {36, 4, 8};
    const DWORD formats[3] = {0x01A, 0x040, 0x100};
    for (int i = 0; i < 3; ++i) {
        CVertexBuffer buffer = sub.m_VertexBuffers[i];
        EXPECT_EQ(strides[i], buffer.GetSizeElement()) << i;
        EXPECT_EQ(formats[i], buffer.GetFVF()) << i;
        EXPECT_EQ(12 * strides[i], buffer.GetLength()) << i;
    }
    CVertexBuffer colours = sub.m_VertexBuffers[1];
    const std::vector<float> copied = Floats(colours);
    ASSERT_FALSE(copied.empty());
    uint32_t first;
    std::memcpy(&first, copied.data(), 4);
    EXPECT_EQ(0x7F7F7F7Fu, first); // the vertices as stored
    EXPECT_EQ(12, sub.m_VertexCount);
    EXPECT_EQ(12u, mesh.GetVertexCount());
    mesh.Release();
}

TEST_F(ZelReaderTest, TheAnimatedReadingGivesBonesFramesAndAnimationsInFileOrder)
{
    SZelModelDesc model = BendingBar();
    model.bones[1].offset = SZelMatrix::Translation(0, -2, 0);
    // Root: Arm (with Hand), then Leg.
    SZelFrameDesc hand;
    hand.name = u"Hand";
    hand.transform = SZelMatrix::Translation(0, 1, 0);
    model.frame.children[0].children.push_back(hand);
    SZelFrameDesc leg;
    leg.name = u"Leg";
    model.frame.children.push_back(leg);
    model.sets.push_back({u"Wave", {}});
    model.sets.push_back({u"", {{u"Leg", {{0.5f, {}}}}}});
    CAnimationMesh mesh;
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(WriteModel(model).c_str(), mesh, 0, 0));
    const SAnimationMeshInfo& record = *Record(mesh);
    ASSERT_EQ(2u, record.m_Bones.size());
    EXPECT_EQ(zelplat::WString(ZW("Arm")), record.m_Bones[1].m_Name);
    EXPECT_FLOAT_EQ(-2.0f, record.m_Bones[1].m_OffsetMatrix.m[13]);
    const CAnimationFrame& root = record.m_Frame;
    EXPECT_EQ(zelplat::WString(ZW("Root")), root.m_Name);
    ASSERT_EQ(2u, root.m_Children.size());
    EXPECT_EQ(zelplat::WString(ZW("Arm")), root.m_Children[0].m_Name);
    ASSERT_EQ(1u, root.m_Children[0].m_Children.size());
    const CAnimationFrame& readHand = root.m_Children[0].m_Children[0];
    EXPECT_EQ(zelplat::WString(ZW("Hand")), readHand.m_Name);
    EXPECT_FLOAT_EQ(1.0f, readHand.m_InitialMatrix.m[13]);
    EXPECT_FLOAT_EQ(1.0f, readHand.m_LocalMatrix.m[13]);
    EXPECT_EQ(zelplat::WString(ZW("Leg")), root.m_Children[1].m_Name);
    CAnimationController controller = record.m_Controller;
    ASSERT_EQ(3, controller.GetCountAnimations());
    EXPECT_EQ(zelplat::WString(ZW("Bend")), controller.GetAnimation(0)->GetNameAnimation());
    EXPECT_EQ(zelplat::WString(ZW("Wave")), controller.GetAnimation(1)->GetNameAnimation());
    EXPECT_EQ(0u, controller.GetAnimation(1)->GetCountKeys());
    EXPECT_EQ(zelplat::WString(ZW("Animation2")), controller.GetAnimation(2)->GetNameAnimation());
    CAnimationKey* track = controller.GetAnimation(0)->GetKey(0);
    EXPECT_EQ(zelplat::WString(ZW("Arm")), track->GetNameFrame());
    ASSERT_EQ(2u, track->GetCountKeyFrame());
    float time;
    zelmath::Mat4f matrix;
    track->GetKeyFrame(1, time, matrix);
    EXPECT_FLOAT_EQ(1.0f, time);
    EXPECT_FLOAT_EQ(-1.0f, matrix.m[4]);
    // The handle's copies are its own and bound to its own tree.
    ASSERT_NE(mesh.GetFrame(), nullptr);
    EXPECT_NE(mesh.GetFrame(), &record.m_Frame);
    EXPECT_EQ(&mesh.GetFrame()->m_Children[0].m_CombinedMatrix, mesh.GetBones()[1].m_pCombinedMatrix);
    EXPECT_EQ(nullptr, record.m_Bones[1].m_pCombinedMatrix);
    EXPECT_EQ(0, record.m_NumberModel);
    mesh.Release();
}

TEST_F(ZelReaderTest, WithoutAnAnimationBlockTheModelLoadsWithAWarningAndNoAnimations)
{
    SZelModelDesc model = BendingBar();
    model.withAnimations = false;
    CAnimationMesh mesh;
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(WriteModel(model).c_str(), mesh, 0, 0));
    EXPECT_TRUE(Reported("No info animation."));
    EXPECT_EQ(0, mesh.GetController()->GetCountAnimations());
    EXPECT_EQ(ZEL_OK, mesh.PlayAnimation(ZW("Bend")));
    EXPECT_EQ(ZEL_OK, mesh.Update(1.0f));
    mesh.Release();
}

TEST_F(ZelReaderTest, UnknownNamesAndMissingTexturesAreNotFatal)
{
    SZelModelDesc model = BendingBar();
    model.subMeshes[0].declaration = u"NoSuchDeclaration";
    model.subMeshes[0].seting = u"NoSuchSeting";
    model.subMeshes[0].textures = {u"missing.bmp", u"red.bmp"};
    WriteBmp("red.bmp", 0xFF0000);
    CAnimationMesh mesh;
    ClearReports();
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(WriteModel(model).c_str(), mesh, 0, 0));
    EXPECT_TRUE(Reported("Invalid name vertex declaration NoSuchDeclaration"));
    EXPECT_TRUE(Reported("Load texture Name = missing.bmp."));
    EXPECT_FALSE(Reported("NoSuchSeting"));
    CSubMesh sub;
    ASSERT_EQ(ZEL_OK, mesh.GetSubMesh(0, sub));
    EXPECT_EQ(-1, sub.m_Declaration);
    EXPECT_EQ(-1, sub.m_RenderSeting);
    ASSERT_EQ(2, sub.GetCountTextures());
    EXPECT_TRUE(sub.m_Textures[0].Empty());
    EXPECT_FALSE(sub.m_Textures[1].Empty()); // found beside the model file
    mesh.Release();
}

// A corrupt variant of the bar's file: what to break, and a report it gives.
struct SCorruptCase {
    const char* name;
    std::function<void(SZelFile&)> corrupt;
    const char* report;
};

void PrintTo(const SCorruptCase& c, std::ostream* out)
{
    *out << c.name;
}

void Put(SZelFile& f, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        f.bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

void PutFloat(SZelFile& f, std::size_t at, float value)
{
    uint32_t v;
    std::memcpy(&v, &value, 4);
    Put(f, at, v);
}

// Offsets inside the bar's blocks (one stream of 12 vertices of 28 bytes).
constexpr std::size_t kStreamCount = 4, kVertexCount = 8, kVertexType = 12;
constexpr std::size_t kDeclaration = 16 + 12 * 28 + 68, kTextureCount = kDeclaration + 400;
constexpr std::size_t kGroupCount = kTextureCount + 4, kGroup0 = kGroupCount + 4, kGroup1 = kGroup0 + 16;
constexpr std::size_t kFrameChildren = 200 + 64, kFirstChild = kFrameChildren + 4;
constexpr std::size_t kTrackCount = 4 + 200, kKeyCount = kTrackCount + 4 + 200, kFirstKeyTime = kKeyCount + 4;
constexpr uint32_t kHuge = 0xFFFFFFFFu;

// The bar with a chain of depth frames under "Arm": depth + 2 levels.
SZelModelDesc DeepTree(int depth)
{
    SZelModelDesc model = BendingBar();
    SZelFrameDesc* at = &model.frame.children[0];
    for (int i = 0; i < depth; ++i) {
        at->children.push_back({});
        at->children[0].name = u"Deep";
        at = &at->children[0];
    }
    return model;
}

class ZelCorruptTest : public ZelReaderTest, public ::testing::WithParamInterface<SCorruptCase> {};

TEST_P(ZelCorruptTest, IsRefusedWithItsReportAndLeavesTheHandleEmpty)
{
    SZelFile file = BuildZel({BendingBar()});
    GetParam().corrupt(file);
    const zelplat::WString path = Write("corrupt.zel", file.bytes);
    CAnimationMesh mesh;
    ClearReports();
    EXPECT_EQ(ZEL_FAIL, m_Meshes->LoadAnimationMesh(path.c_str(), mesh, 0, 0));
    EXPECT_TRUE(Reported(GetParam().report)) << GetParam().report;
    EXPECT_TRUE(Reported("LoadAnimationMesh. failed load mesh file"));
    EXPECT_EQ(-1, mesh.GetID());
    EXPECT_EQ(nullptr, mesh.GetFrame());
    // No ID was taken: the next sound load gets the first one.
    const zelplat::WString good = Write("good.zel", BuildZel({BendingBar()}).bytes);
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(good.c_str(), mesh, 0, 0));
    EXPECT_EQ(0, mesh.GetID());
    mesh.Release();
}

const SCorruptCase kCorruptCases[] = {
    {"NoModel", [](SZelFile& f) { Put(f, 4, 0); }, "Invalid number model."},
    {"NullModel", [](SZelFile& f) { Put(f, 8, 0); }, "Null model."},
    {"RecordPastTheFile", [](SZelFile& f) { Put(f, 8, static_cast<uint32_t>(f.bytes.size())); },
     "Invalid length model. Number = 0"},
    {"RecordShorterThanItsOffsets", [](SZelFile& f) { Put(f, 8, 12); }, "Invalid length model. Number = 0"},
    {"NoBones", [](SZelFile& f) { Put(f, 16, 0); }, "No info bone."},
    {"NoFrame", [](SZelFile& f) { Put(f, 20, 0); }, "No info frame."},
    {"MeshBlockPastTheRecord", [](SZelFile& f) { Put(f, 12, 0x7FFFFFFF); }, "Invalid info mesh."},
    {"SubMeshCountPastTheBytes", [](SZelFile& f) { Put(f, f.records[0].mesh, kHuge); }, "Invalid info mesh."},
    {"StreamCountPastTheBytes", [](SZelFile& f) { Put(f, f.records[0].mesh + kStreamCount, 1u << 30); },
     "Load sub mesh number = 0."},
    {"VertexCountPastTheBytes", [](SZelFile& f) { Put(f, f.records[0].mesh + kVertexCount, 1u << 28); },
     "Invalid count vertex buffer."},
    {"VertexTypeSeven", [](SZelFile& f) { Put(f, f.records[0].mesh + kVertexType, 7); }, "Invalid type vertex buffer."},
    {"DeclarationNameWithoutTerminator",
     [](SZelFile& f) {
         for (std::size_t i = 0; i < 200; ++i)
             f.bytes[f.records[0].mesh + kDeclaration + i] = 'A';
     },
     "Load sub mesh number = 0."},
    {"TextureCountPastTheBytes", [](SZelFile& f) { Put(f, f.records[0].mesh + kTextureCount, 1u << 24); },
     "Load sub mesh number = 0."},
    {"BoneGroupCountPastTheBytes", [](SZelFile& f) { Put(f, f.records[0].mesh + kGroupCount, kHuge); },
     "Load sub mesh number = 0."},
    {"PaletteSizePastTheBytes", [](SZelFile& f) { Put(f, f.records[0].mesh + kGroup0 + 8, kHuge); },
     "Load sub mesh number = 0."},
    {"BoneGroupPastItsVertices", [](SZelFile& f) { Put(f, f.records[0].mesh + kGroup1 + 4, 3); },
     "Invalid bone group. StartVertex = 6 CountFaces = 3"},
    {"BoneGroupCountOverflowing", [](SZelFile& f) { Put(f, f.records[0].mesh + kGroup1 + 4, 0x55555556); },
     "Invalid bone group."},
    {"PaletteNamingAMissingBone", [](SZelFile& f) { Put(f, f.records[0].mesh + kGroup1 + 16, 2); },
     "Invalid bone index 2. Count bones = 2"},
    {"ZeroBones", [](SZelFile& f) { Put(f, f.records[0].bone, 0); }, "Null count bone."},
    {"BoneCountPastTheBytes", [](SZelFile& f) { Put(f, f.records[0].bone, 1u << 20); }, "Invalid info bone."},
    {"ChildCountPastTheBytes", [](SZelFile& f) { Put(f, f.records[0].frame + kFrameChildren, kHuge); },
     "Invalid info frame."},
    {"GrandchildCountPastTheBytes",
     [](SZelFile& f) { Put(f, f.records[0].frame + kFirstChild + kFrameChildren, 1u << 16); }, "Load child frame."},
    {"AnimationCountPastTheBytes", [](SZelFile& f) { Put(f, f.records[0].animation, 1u << 20); },
     "Invalid info animation."},
    {"TrackCountPastTheBytes", [](SZelFile& f) { Put(f, f.records[0].animation + kTrackCount, kHuge); },
     "Load animation set. Number animation = 0"},
    {"KeyCountPastTheBytes", [](SZelFile& f) { Put(f, f.records[0].animation + kKeyCount, 3); },
     "Load animation key. Number key = 0"},
    {"NegativeKeyTime", [](SZelFile& f) { PutFloat(f, f.records[0].animation + kFirstKeyTime, -1.0f); },
     "Load animation key. Number key = 0"},
    {"KeyTimeNotANumber",
     [](SZelFile& f) { PutFloat(f, f.records[0].animation + kFirstKeyTime, std::numeric_limits<float>::quiet_NaN()); },
     "Invalid info animation."},
    {"FrameTreeTooDeep", [](SZelFile& f) { f = BuildZel({DeepTree(kMaxZelFrameDepth - 1)}); },
     "Frame tree deeper than 1024 levels."},
    {"StreamShorterThanStreamZero",
     [](SZelFile& f) {
         SZelModelDesc model = BendingBar();
         model.subMeshes[0].streams.push_back({6, 6, std::vector<unsigned char>(6 * 8, 0)});
         f = BuildZel({model});
     },
     "Load vertex buffer number = 1."},
};

INSTANTIATE_TEST_SUITE_P(Cases, ZelCorruptTest, ::testing::ValuesIn(kCorruptCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZelReaderTest, TheDeepestTreeAllowedLoads)
{
    CAnimationMesh mesh;
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(WriteModel(DeepTree(kMaxZelFrameDepth - 2)).c_str(), mesh, 0, 0));
    mesh.Update(0.0f);
    mesh.Release();
}

TEST_F(ZelReaderTest, EveryCutOfTheFileIsRefusedCleanly)
{
    const SZelFile file = BuildZel({BendingBar()});
    for (std::size_t size = 0; size < file.bytes.size(); size += 7) {
        const std::vector<unsigned char> cut(file.bytes.begin(), file.bytes.begin() + size);
        const zelplat::WString path = Write("cut.zel", cut);
        CAnimationMesh mesh;
        EXPECT_EQ(ZEL_FAIL, m_Meshes->LoadAnimationMesh(path.c_str(), mesh, 0, 0)) << size;
        CMesh flat;
        EXPECT_EQ(ZEL_FAIL, m_Meshes->LoadMesh(path.c_str(), flat, 0, 0, true, false, false)) << size;
        m_Meshes->GetLoader()->Release();
    }
}

TEST_F(ZelReaderTest, AnimatedReadingOfAnotherVariantIsRefused)
{
    std::vector<unsigned char> bytes = BuildZel({BendingBar()}).bytes;
    bytes[0] = 0x3A;
    bytes[1] = 0x0C;
    CAnimationMesh mesh;
    ClearReports();
    EXPECT_EQ(ZEL_FAIL, m_Meshes->LoadAnimationMesh(Write("m.zelm", bytes).c_str(), mesh, 0, 0));
    EXPECT_TRUE(Reported("LoadAnimationMesh. Invalid format file."));
}

} // namespace
