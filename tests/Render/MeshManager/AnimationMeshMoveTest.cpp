// Animated handles moved rather than copied, as a container that grows moves
// its elements: the moved-to handle takes the reference and the pose as they
// stand, playing on, and the moved-from handle is left empty.
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "MeshFixture.h"
#include "Render/MeshManager/AnimationMesh.h"
#include "ZelBuilder.h"

using namespace zelcore;
using namespace meshtest;
using namespace zeltest;

namespace {

class AnimationMeshMoveTest : public MeshFixture {
  protected:
    void SetUp() override
    {
        MeshFixture::SetUp();
        m_File = Write("bar.zel", BuildZel({BendingBar()}).bytes);
    }

    int Count(int id)
    {
        SAnimationMeshInfo* record = m_Meshes->GetAnimationMeshPoint(id);
        return record != nullptr ? record->m_RefCount : 0;
    }

    // The arm bone's final matrix turns a quarter at time 1.
    static float ArmTurn(const CAnimationMesh& mesh) { return mesh.GetBones().at(1).m_FinalMatrix.m[1]; }

    zelplat::WString m_File;
};

TEST_F(AnimationMeshMoveTest, AGrowingContainerKeepsEveryHandlePlaying)
{
    std::vector<CAnimationMesh> crowd(1);
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(m_File.c_str(), crowd[0], 0, 0));
    ASSERT_EQ(ZEL_OK, crowd[0].PlayAnimation(ZW("Bend")));
    const int id = crowd[0].GetID();
    for (int i = 0; i < 8; ++i)
        crowd.emplace_back(crowd[0]);
    EXPECT_EQ(9, Count(id));
    ASSERT_EQ(ZEL_OK, crowd[0].Update(1.0f));
    EXPECT_FLOAT_EQ(1.0f, ArmTurn(crowd[0])) << "the first handle stopped playing when the container grew";
    // The moved pose is bound to its own tree: the copies, playing nothing,
    // stay where they were.
    ASSERT_EQ(ZEL_OK, crowd[1].Update(1.0f));
    EXPECT_FLOAT_EQ(0.0f, ArmTurn(crowd[1]));
}

TEST_F(AnimationMeshMoveTest, AMoveTakesTheReferenceAndLeavesTheSourceEmpty)
{
    CAnimationMesh first;
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(m_File.c_str(), first, 0, 0));
    ASSERT_EQ(ZEL_OK, first.PlayAnimation(ZW("Bend")));
    const int id = first.GetID();
    CAnimationMesh moved(std::move(first));
    EXPECT_EQ(id, moved.GetID());
    EXPECT_EQ(1, Count(id));
    EXPECT_EQ(-1, first.GetID());
    EXPECT_EQ(nullptr, first.GetManager());
    EXPECT_EQ(nullptr, first.GetFrame());
    EXPECT_TRUE(first.GetBones().empty());
    ASSERT_EQ(ZEL_OK, moved.Update(1.0f));
    EXPECT_FLOAT_EQ(1.0f, ArmTurn(moved));

    // Moved onto a loaded handle: that one's reference is given back first.
    CAnimationMesh other;
    ASSERT_EQ(ZEL_OK, m_Meshes->LoadAnimationMesh(m_File.c_str(), other, 0, 1));
    const int otherID = other.GetID();
    other = std::move(moved);
    EXPECT_EQ(nullptr, m_Meshes->GetAnimationMeshPoint(otherID));
    EXPECT_EQ(id, other.GetID());
    EXPECT_EQ(1, Count(id));
    EXPECT_EQ(-1, moved.GetID());
    // An empty handle moved onto a loaded one releases it.
    other = CAnimationMesh();
    EXPECT_EQ(-1, other.GetID());
    EXPECT_EQ(0, Count(id));
}

} // namespace
