// Animated meshes in the mesh manager's animated registry: shared, unique and
// cached records, second handles with poses of their own, deletion, the free
// of unused records with its reports, the pose update, and the handle's
// members with and without an owner.
#include <filesystem>

#include <gtest/gtest.h>

#include "MeshFixture.h"
#include "Render/MeshManager/AnimationMesh.h"
#include "ZelBuilder.h"

using namespace zelcore;
using namespace meshtest;
using namespace zeltest;

namespace {

// Each test writes one bar model to disk and loads it through the manager. Several tests expect
// exact IDs, so they rely on the first animated load of a test receiving ID 0.
class AnimationMeshTest : public MeshFixture {
  protected:
    void SetUp() override
    {
        // The base set-up comes first, because Write on the next line is a service of the base
        // fixture.
        MeshFixture::SetUp();
        m_File = Write("bar.zel", BuildZel({BendingBar()}).bytes);
    }

    // Gives 0 both for a record that is gone and for one still cached without handles. A test that
    // has to tell the two apart asks GetAnimationMeshPoint itself.
    int Count(int id)
    {
        SAnimationMeshInfo* record = m_Meshes->GetAnimationMeshPoint(id);
        return record != nullptr ? record->m_RefCount : 0;
    }

    zelplat::WString m_File;
};

// An empty handle answers with zeros and nulls. Update and Release count as success with nothing
// to do, while GetSubMesh and PlayAnimation fail, but without a report.
TEST_F(AnimationMeshTest, ANewHandleIsEmptyAndAsksNothingOfAnyone)
{
    CAnimationMesh mesh;
    ClearReports();
    EXPECT_EQ(-1, mesh.GetID());
    EXPECT_EQ(nullptr, mesh.GetManager());
    EXPECT_EQ(nullptr, mesh.GetFrame());
    EXPECT_EQ(nullptr, mesh.GetController());
    EXPECT_EQ(0u, mesh.GetVertexCount());
    EXPECT_EQ(0u, mesh.GetFacesCount());
    EXPECT_EQ(0.0f, mesh.GetBox().max.x);
    EXPECT_EQ(0, mesh.GetSubMeshCount());
    CSubMesh sub;
    EXPECT_EQ(ZEL_FAIL, mesh.GetSubMesh(0, sub));
    EXPECT_EQ(ZEL_FAIL, mesh.PlayAnimation(ZW("Bend")));
    EXPECT_EQ(ZEL_OK, mesh.Update(1.0f));
    EXPECT_EQ(ZEL_OK, mesh.Release());
    EXPECT_TRUE(mesh.GetBones().empty());
    // These words occur in the manager's reports on bad IDs and on a missing loader, so finding
    // neither shows that the empty handle raised no such complaint.
    EXPECT_FALSE(Reported("Invalid"));
    EXPECT_FALSE(Reported("Null"));
}

// The counts and the name come from the record, while the bones and the controller make up the
// pose that belongs to this handle.
TEST_F(AnimationMeshTest, ALoadFillsTheHandleWithTheRecordsCountsNameAndAPoseOfItsOwn)
{
    CAnimationMesh mesh;
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(m_File.c_str(), mesh, 0, 0));
    EXPECT_EQ(0, mesh.GetID());
    EXPECT_EQ(m_Meshes.get(), mesh.GetManager());
    EXPECT_EQ(12u, mesh.GetVertexCount());
    EXPECT_EQ(4u, mesh.GetFacesCount());
    unsigned short name[260];
    mesh.GetNameMesh(name);
    EXPECT_EQ(m_File, zelplat::WString(name));
    EXPECT_EQ(1, mesh.GetSubMeshCount());
    ASSERT_EQ(2u, mesh.GetBones().size());
    ASSERT_NE(mesh.GetController(), nullptr);
    EXPECT_EQ(1, mesh.GetController()->GetCountAnimations());
    // The controller knows one animation after the load, but none runs until PlayAnimation names
    // it.
    EXPECT_TRUE(mesh.GetController()->GetPlayAnimations().empty());
    CSubMesh sub;
    ClearReports();
    // Submesh numbers start at 0, so with one submesh the number 1 is the first one out of range.
    EXPECT_EQ(ZEL_FAIL, mesh.GetSubMesh(1, sub));
    EXPECT_TRUE(Reported("GetAnimationSubMesh. Invalid Number submesh. ID = 0 Number = 1"));
    EXPECT_EQ(ZEL_OK, mesh.GetSubMesh(0, sub));
    EXPECT_EQ(2u, sub.m_BoneGroups.size());
}

// The argument of Update is a point in time and not a step: going from 5.0 to 0.5 gives the
// halfway pose, where adding the values up would stay on the last key.
TEST_F(AnimationMeshTest, UpdateTurnsTheBendingBoneAndHoldsTheLastKey)
{
    CAnimationMesh mesh;
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(m_File.c_str(), mesh, 0, 0));
    ASSERT_EQ(ZEL_OK, mesh.PlayAnimation(ZW("Bend")));
    for (float time : {1.0f, 5.0f}) {
        ASSERT_EQ(ZEL_OK, mesh.Update(time));
        const zelmath::Mat4f& arm = mesh.GetBones()[1].m_FinalMatrix;
        // A quarter turn has cosine 0 and sine 1, which gives m[0] = 0, m[1] = 1 and m[4] = -1.
        // Time 5 lies past the last key and has to give the same matrix as time 1.
        EXPECT_FLOAT_EQ(0.0f, arm.m[0]) << time;
        EXPECT_FLOAT_EQ(1.0f, arm.m[1]) << time;
        EXPECT_FLOAT_EQ(-1.0f, arm.m[4]) << time;
        EXPECT_EQ(zelmath::Mat4f::Identity(), mesh.GetBones()[0].m_FinalMatrix) << time;
    }
    ASSERT_EQ(ZEL_OK, mesh.Update(0.5f)); // halfway, entry by entry
    // Each entry is blended on its own: m[0] goes from 1 to 0 and m[1] from 0 to 1, so both are
    // 0.5. A true rotation by half the angle would give about 0.707 for both.
    EXPECT_FLOAT_EQ(0.5f, mesh.GetBones()[1].m_FinalMatrix.m[0]);
    EXPECT_FLOAT_EQ(0.5f, mesh.GetBones()[1].m_FinalMatrix.m[1]);
}

TEST_F(AnimationMeshTest, AFinalMatrixIsTheOffsetThenTheFrameChainAndABoneWithoutAFrameKeepsItsOwn)
{
    // The arm's final translation is the sum along its chain: offset (0, -1, 0), own frame (1, 0,
    // 0), root frame (0, 0, 5), together (1, -1, 5).
    SZelModelDesc model = BendingBar();
    model.frame.transform = SZelMatrix::Translation(0, 0, 5);
    model.frame.children[0].transform = SZelMatrix::Translation(1, 0, 0);
    model.bones[1].offset = SZelMatrix::Translation(0, -1, 0);
    // No frame carries this name, so the bone gets no combined matrix to follow. Its final matrix
    // stays the identity, and even its offset of (7, 7, 7) is not applied.
    model.bones.push_back({u"Nowhere", SZelMatrix::Translation(7, 7, 7)});
    // Without animation sets the frames keep the transforms given here, and Update still has to
    // work out the final matrices from them.
    model.sets.clear();
    CAnimationMesh mesh;
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(Write("chain.zel", BuildZel({model}).bytes).c_str(), mesh, 0, 0));
    ASSERT_EQ(ZEL_OK, mesh.Update(0.0f));
    const zelmath::Mat4f& root = mesh.GetBones()[0].m_FinalMatrix;
    EXPECT_EQ(zelmath::Mat4f::Translation(0, 0, 5), root);
    EXPECT_EQ(zelmath::Mat4f::Translation(1, -1, 5), mesh.GetBones()[1].m_FinalMatrix);
    EXPECT_EQ(nullptr, mesh.GetBones()[2].m_pCombinedMatrix);
    EXPECT_EQ(zelmath::Mat4f::Identity(), mesh.GetBones()[2].m_FinalMatrix);
}

// The record is shared and counted once per handle, but each handle has a frame tree of its own,
// so playing on one does not move the other.
TEST_F(AnimationMeshTest, SharedLoadsOfTheSameTextShareOneRecordAndAnimateApart)
{
    CAnimationMesh first, second;
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(m_File.c_str(), first, 0, 0));
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(m_File.c_str(), second, 0, 0));
    EXPECT_EQ(first.GetID(), second.GetID());
    EXPECT_EQ(2, Count(first.GetID()));
    EXPECT_NE(first.GetFrame(), second.GetFrame());
    first.PlayAnimation(ZW("Bend"));
    first.Update(1.0f);
    // Both handles are brought to the same time, so the difference in their poses comes only from
    // what each one plays.
    second.Update(1.0f); // plays nothing
    EXPECT_FLOAT_EQ(-1.0f, first.GetBones()[1].m_FinalMatrix.m[4]);
    EXPECT_EQ(zelmath::Mat4f::Identity(), second.GetBones()[1].m_FinalMatrix);
    first.Release();
    EXPECT_EQ(1, Count(second.GetID()));
    EXPECT_EQ(1, second.GetSubMeshCount());
}

// A copy raises the reference count and takes the counts and the name, but starts with nothing
// playing even though its source is in the middle of an animation.
TEST_F(AnimationMeshTest, ACopyIsASecondHandleWithItsOwnPoseThatPlaysNothing)
{
    CAnimationMesh first;
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(m_File.c_str(), first, 0, 0));
    first.PlayAnimation(ZW("Bend"));
    first.Update(0.25f);
    CAnimationMesh copy(first);
    EXPECT_EQ(first.GetID(), copy.GetID());
    EXPECT_EQ(2, Count(first.GetID()));
    EXPECT_EQ(first.GetVertexCount(), copy.GetVertexCount());
    EXPECT_EQ(zelplat::WString(first.GetNameMesh()), zelplat::WString(copy.GetNameMesh()));
    EXPECT_TRUE(copy.GetController()->GetPlayAnimations().empty());
    ASSERT_NE(copy.GetFrame(), first.GetFrame());
    // Bound to its own tree: moving the copy leaves the first handle's bones.
    const zelmath::Mat4f before = first.GetBones()[1].m_FinalMatrix;
    copy.PlayAnimation(ZW("Bend"));
    copy.Update(1.0f);
    EXPECT_FLOAT_EQ(-1.0f, copy.GetBones()[1].m_FinalMatrix.m[4]);
    // The first handle is worked out again at its old time. If its bones pointed into the copy's
    // tree, this would pick up the copy's pose at time 1 and differ from the saved matrix.
    first.Update(0.25f);
    EXPECT_EQ(before, first.GetBones()[1].m_FinalMatrix);
    // Bone 1 follows the first child of the root frame, and the pointer has to lead into the
    // copy's own tree, not the tree it was copied from.
    EXPECT_EQ(&copy.GetFrame()->m_Children[0].m_CombinedMatrix, copy.GetBones()[1].m_pCombinedMatrix);

    CAnimationMesh assigned;
    assigned = copy;
    EXPECT_EQ(3, Count(first.GetID()));
    const CAnimationMesh& same = assigned;
    // Assigning a handle to itself must neither add a reference nor give up the one it holds, so
    // the count stays at 3.
    assigned = same;
    EXPECT_EQ(3, Count(first.GetID()));
    EXPECT_EQ(first.GetID(), assigned.GetID());
}

TEST_F(AnimationMeshTest, AssigningAnEmptyHandleReleasesTheLoadedOne)
{
    CAnimationMesh mesh, empty;
    // The last argument chooses the kind of record: 0 shares one found by name, 1 makes one for
    // this load alone.
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(m_File.c_str(), mesh, 0, 1));
    const int id = mesh.GetID();
    mesh = empty;
    EXPECT_EQ(-1, mesh.GetID());
    EXPECT_EQ(nullptr, mesh.GetManager());
    EXPECT_EQ(nullptr, mesh.GetFrame());
    EXPECT_TRUE(mesh.GetBones().empty());
    ClearReports();
    EXPECT_EQ(nullptr, m_Meshes->GetAnimationMeshPoint(id)); // unique: destroyed at once
    CAnimationMesh copyOfEmpty(empty);
    EXPECT_EQ(-1, copyOfEmpty.GetID());
}

// Releasing the last handle of a shared record leaves it in the registry with a count of 0. Only
// FreeNullMemory removes it, with one report for each animated record.
TEST_F(AnimationMeshTest, ASharedRecordStaysCachedUntilTheFreeOfUnusedRecordsWhichReportsIt)
{
    CAnimationMesh mesh;
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(m_File.c_str(), mesh, 0, 0));
    const int id = mesh.GetID();
    mesh.Release();
    // With the file gone, the next load can succeed only from the cached record.
    std::filesystem::remove(zelplat::WideToUtf8(m_File));
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(m_File.c_str(), mesh, 0, 0)); // no file read
    EXPECT_EQ(id, mesh.GetID());
    mesh.Release();
    CAnimationMesh other;
    const zelplat::WString second = Write("other.zel", BuildZel({BendingBar()}).bytes);
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(second.c_str(), other, 0, 0));
    other.Release();
    ClearReports();
    EXPECT_EQ(ZEL_OK, m_Meshes->FreeNullMemory());
    EXPECT_TRUE(Reported("DeleteFreePointer. Delete Animation mesh ID = 0"));
    EXPECT_TRUE(Reported("DeleteFreePointer. Delete Animation mesh ID = 1"));
    ClearReports();
    // The same load that worked from the cache now needs the file again, and fails because it was
    // removed.
    EXPECT_EQ(ZEL_FAIL, m_Meshes->LoadAnimationMesh(m_File.c_str(), mesh, 0, 0));
    EXPECT_TRUE(Reported("LoadAnimationMesh. No find file."));
    // The ID freed last is handed out first.
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(second.c_str(), other, 0, 0));
    // IDs 0 and 1 were both freed, 1 after 0, so the next new record gets 1.
    EXPECT_EQ(1, other.GetID());
}

TEST_F(AnimationMeshTest, TheFreeOfUnusedRecordsLeavesRecordsInUseAndStaticRecordsSilent)
{
    CAnimationMesh used;
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(m_File.c_str(), used, 0, 0));
    CMesh flat;
    // The same file is loaded as a static mesh, which gives a static record without handles once
    // it is released. Its removal must not be reported as an animated one.
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadMesh(m_File.c_str(), flat, 0, 0, true, false, false));
    flat.Release();
    ClearReports();
    m_Meshes->FreeNullMemory();
    EXPECT_FALSE(Reported("DeleteFreePointer"));
    EXPECT_EQ(1, Count(used.GetID()));
}

TEST_F(AnimationMeshTest, UniqueLoadsMakeRecordsOfTheirOwnThatNoSharedLoadFinds)
{
    CAnimationMesh a, b, c;
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(m_File.c_str(), a, 0, 1));
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(m_File.c_str(), b, 0, 1));
    // The shared load must pass over the two unique records, though they were opened under the
    // same name.
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(m_File.c_str(), c, 0, 0));
    EXPECT_NE(a.GetID(), b.GetID());
    EXPECT_NE(a.GetID(), c.GetID());
    EXPECT_NE(b.GetID(), c.GetID());
    const int id = a.GetID();
    a.Release();
    CAnimationMesh d;
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(m_File.c_str(), d, 0, 7)); // kind 7 behaves as a copy
    // Releasing a unique record destroys it at once, so its ID is free for the next new record.
    EXPECT_EQ(id, d.GetID());
    CAnimationMesh e;
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(m_File.c_str(), e, 0, 0));
    // The record of d has a lower ID than that of c and the same name, yet the search skips it
    // because kind 7 is not shared.
    EXPECT_EQ(c.GetID(), e.GetID()); // the first record not unique
}

// A record keeps the full path under which its file was opened. The short text given to the second
// load does not match that path, so a further record is made.
TEST_F(AnimationMeshTest, ANameFoundOnlyThroughASearchPathMakesANewRecordEachTime)
{
    m_Meshes->AddPath(zelplat::Utf8ToWide(m_Dir.string()).c_str());
    CAnimationMesh a, b;
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(ZW("bar.zel"), a, 0, 0));
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(ZW("bar.zel"), b, 0, 0));
    EXPECT_NE(a.GetID(), b.GetID());
    EXPECT_EQ(zelplat::WString(a.GetNameMesh()), zelplat::WString(b.GetNameMesh()));
    // The path it was opened under finds it.
    CAnimationMesh c;
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(a.GetNameMesh(), c, 0, 0));
    // Records a and b have the same stored path, and the search takes the first of them.
    EXPECT_EQ(a.GetID(), c.GetID());
}

TEST_F(AnimationMeshTest, DeletionAndClonesOfInvalidHandlesAreReported)
{
    CAnimationMesh mesh;
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(m_File.c_str(), mesh, 0, 0));
    ClearReports();
    // The target is released before the source is read. Here they are one object, so the source is
    // already empty and the report shows ID -1.
    EXPECT_EQ(ZEL_FAIL, m_Meshes->CloneAnimationMesh(mesh, mesh)); // released first, then nothing to copy
    EXPECT_TRUE(Reported("CloneAnimationMesh. Invalid ID Mesh. ID = -1"));
    EXPECT_EQ(-1, mesh.GetID());
    CAnimationMesh none;
    ClearReports();
    // Deleting an empty handle is a success without a report, unlike deleting one whose ID no
    // longer leads to a record.
    EXPECT_EQ(ZEL_OK, m_Meshes->DeleteAnimationMesh(none, 0));
    EXPECT_FALSE(Reported("DeleteAnimationMesh"));
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(m_File.c_str(), mesh, 0, 0));
    // The manager gives up its records and its loader while the handle still holds ID 0, so the
    // handle now refers to nothing.
    m_Meshes->Release();
    ClearReports();
    EXPECT_EQ(ZEL_FAIL, m_Meshes->DeleteAnimationMesh(mesh, 0));
    EXPECT_TRUE(Reported("DeleteAnimationMesh. Invalid ID Mesh. ID = 0"));
    EXPECT_EQ(0, mesh.GetID()); // not changed
    EXPECT_EQ(ZEL_FAIL, m_Meshes->LoadAnimationMesh(m_File.c_str(), none, 0, 0));
    EXPECT_TRUE(Reported("LoadAnimationMesh. Null mesh loader!!!"));
}

// A load gives back the handle's old record before it checks the new name, so a failed load leaves
// the handle empty and not on its former mesh.
TEST_F(AnimationMeshTest, LoadsOfMissingOrUnnamedFilesReleaseTheHandleFirst)
{
    CAnimationMesh mesh;
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(m_File.c_str(), mesh, 0, 1));
    ClearReports();
    EXPECT_EQ(ZEL_FAIL, m_Meshes->LoadAnimationMesh(ZW(""), mesh, 0, 0));
    EXPECT_TRUE(Reported("LoadAnimationMesh. Invalid file name."));
    EXPECT_EQ(-1, mesh.GetID());
    EXPECT_EQ(ZEL_FAIL, m_Meshes->LoadAnimationMesh(ZW("absent.zel"), mesh, 0, 0));
    EXPECT_TRUE(Reported("LoadAnimationMesh. No find file. absent.zel"));
}

} // namespace
