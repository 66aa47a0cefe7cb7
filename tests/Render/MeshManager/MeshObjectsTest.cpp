// The mesh records and handles on their own: copies of descriptive fields,
// bone palettes, vertex records, and handles without a manager.
#include <gtest/gtest.h>

#include "Render/MeshManager/BoneGroup.h"
#include <cstring>

#include "Render/MeshManager/Mesh.h"
#include "Render/MeshManager/MeshInfo.h"
#include "Render/MeshManager/MeshTri.h"
#include "Render/MeshManager/MeshTriInfo.h"
#include "Render/MeshManager/VertexTypes.h"

using namespace zelcore;

namespace {

// Checks records, bone palettes, vertex records and handles with no manager or file behind them,
// so each test builds its objects directly and reads the members back. Copying a record takes over
// its descriptive fields but not its reference count, and the kind comes from the flag: 0 gives
// MeshCopy and 1 MeshUnique, whatever the source was.
TEST(MeshObjects, CopyInfoStartsTheCopyUnusedWithItsKind)
{
    SMeshTriInfo source;
    source.m_RefCount = 5;
    source.m_Kind = MeshShared;
    source.m_NameModel = zelplat::ToWString(ZW("tree"));
    source.m_ScaleX = 0.5f;
    source.m_Points = {{1, 2, 3}, {4, 5, 6}};
    source.m_CountPoint = 2;
    source.m_Tris = {{0, 1, 1}};
    SMeshTriInfo copy;
    copy.CloneTri(&source, 0);
    EXPECT_EQ(0, copy.m_RefCount);
    EXPECT_EQ(MeshCopy, copy.m_Kind);
    EXPECT_EQ(source.m_NameModel, copy.m_NameModel);
    EXPECT_EQ(0.5f, copy.m_ScaleX);
    EXPECT_EQ(2u, copy.m_CountPoint);
    EXPECT_EQ(source.m_Tris, copy.m_Tris);
    copy.CopyInfo(&source, 1);
    EXPECT_EQ(MeshUnique, copy.m_Kind);
    // A null source is ignored, so the kind set by the previous call stays.
    copy.CopyInfo(nullptr, 1);
    EXPECT_EQ(MeshUnique, copy.m_Kind);
}

TEST(MeshObjects, NewRecordsStartEmptyWithIdentityAndUnitScales)
{
    SMeshInfo record;
    EXPECT_EQ(1.0f, record.m_Transform.m[0]);
    EXPECT_EQ(0.0f, record.m_Transform.m[1]);
    EXPECT_EQ(1.0f, record.m_ScaleY);
    EXPECT_EQ(0, record.m_ScreenWidth);
    EXPECT_TRUE(record.m_SubMeshes.empty());
}

// A slot counts as used when it lies inside the palette and does not hold kUnusedSlot; index 3 is
// past the end of three entries and must answer false.
TEST(MeshObjects, BonePaletteSlotsInUse)
{
    SBoneGroup group;
    group.m_Bones = {3, SBoneGroup::kUnusedSlot, 7};
    EXPECT_TRUE(group.SlotInUse(0));
    EXPECT_FALSE(group.SlotInUse(1));
    EXPECT_TRUE(group.SlotInUse(2));
    EXPECT_FALSE(group.SlotInUse(3));
    SBoneGroup copy = group;
    // Changing the original afterwards shows that the copy has a palette of its own.
    group.m_Bones[0] = 9;
    EXPECT_EQ(3u, copy.m_Bones[0]);
}

TEST(MeshObjects, VertexRecordsCopyEveryMember)
{
    const SVertexRWHTextureCoord v = {1, 2, 3, 4, 5, 6};
    const SVertexRWHTextureCoord copy = v;
    EXPECT_EQ(0, std::memcmp(&v, &copy, sizeof(v)));
}

TEST(MeshObjects, HandlesWithoutAManagerAnswerEmpty)
{
    CMeshTri tri;
    // The 4 and the 7s are marker values: without a manager the call must leave both outputs
    // untouched.
    DWORD count = 4;
    std::vector<zelmath::Vec3<float>> points(2, zelmath::Vec3<float>{7, 7, 7});
    tri.GetListPoint(points, count, false);
    EXPECT_EQ(4u, count);
    EXPECT_EQ(7.0f, points[0].x);
    EXPECT_EQ(0u, tri.GetCountTri());
    EXPECT_EQ(zelmath::Triangle3<float>{}, tri.GetTri(0, false));
    EXPECT_EQ(0, tri.ReInit());
    EXPECT_EQ(0, tri.Release());
    CMesh mesh;
    EXPECT_EQ(0, mesh.GetSmooth(0));
    EXPECT_EQ(0.0f, mesh.GetD3DMaterial(0).Diffuse.a);
    EXPECT_EQ(E_FAIL, mesh.AddSubMesh(CSubMesh()));
}

} // namespace
