// Frame trees: the pre-order name search, combined matrices along the path,
// deep copies (also of a frame's own descendant) and release; bones' copies.
#include <string>

#include <gtest/gtest.h>

#include "Animation/AnimationBone.h"
#include "Animation/AnimationFrame.h"

using namespace zelcore;
using zelmath::Mat4f;
using zelmath::Vec3f;
using namespace zelplat::literals;

namespace {

// Small hand-made frame trees are searched, combined, copied, assigned and released, and the
// results are compared with values worked out from the local matrices. The builders return fresh
// trees by value, so a test can change its own tree, or build a second one as the expected result,
// without touching another. Tree comparison walks both trees together and leaves out the combined
// matrices, which copying does not carry over and which the tests check on their own.
CAnimationFrame Frame(const unsigned short* name, const Mat4f& local = Mat4f::Identity())
{
    CAnimationFrame f;
    f.m_Name = name;
    f.m_InitialMatrix = local;
    f.m_LocalMatrix = local;
    return f;
}

// R with children A and B, C under A.
CAnimationFrame SmallTree()
{
    CAnimationFrame r = Frame(u"R"_w, Mat4f::Translation(1, 0, 0));
    CAnimationFrame a = Frame(u"A"_w, Mat4f::Translation(0, 2, 0));
    // C must be attached before A is pushed into R: the push stores a copy, so a child given to
    // the local frame afterwards would not reach the tree.
    a.m_Children.push_back(Frame(u"C"_w, Mat4f::Scaling(2, 2, 2)));
    r.m_Children.push_back(a);
    r.m_Children.push_back(Frame(u"B"_w, Mat4f::RotationZ(0.5f)));
    return r;
}

// A chain of four levels, each with a second leaf child.
CAnimationFrame DeepTree()
{
    CAnimationFrame level3 = Frame(u"L3"_w, Mat4f::Translation(0, 0, 3));
    CAnimationFrame level2 = Frame(u"L2"_w, Mat4f::RotationX(0.3f));
    // The list copies its frames, so the chain has to be built from the deepest level upwards.
    level2.m_Children = {level3, Frame(u"L2b"_w)};
    CAnimationFrame level1 = Frame(u"L1"_w, Mat4f::Scaling(1, 2, 3));
    level1.m_Children = {level2, Frame(u"L1b"_w)};
    CAnimationFrame root = Frame(u"L0"_w, Mat4f::Translation(5, 0, 0));
    root.m_Children = {level1, Frame(u"L0b"_w)};
    return root;
}

void ExpectSameTree(const CAnimationFrame& a, const CAnimationFrame& b)
{
    // Equal values are not enough: a copy must be made of separate frame objects at every level.
    EXPECT_NE(&a, &b);
    EXPECT_EQ(a.m_Name, b.m_Name);
    EXPECT_EQ(a.m_InitialMatrix, b.m_InitialMatrix);
    EXPECT_EQ(a.m_LocalMatrix, b.m_LocalMatrix);
    // A fatal check, because the loop below indexes both lists by the first one's size and would
    // run past a shorter second list.
    ASSERT_EQ(a.m_Children.size(), b.m_Children.size());
    for (std::size_t i = 0; i < a.m_Children.size(); ++i)
        ExpectSameTree(a.m_Children[i], b.m_Children[i]);
}

void ExpectNear(const Vec3f& a, const Vec3f& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

} // namespace

TEST(AnimationFrame, NewFrameIsEmpty)
{
    CAnimationFrame f;
    EXPECT_TRUE(f.m_Name.empty());
    EXPECT_EQ(f.m_InitialMatrix, Mat4f::Identity());
    EXPECT_EQ(f.m_LocalMatrix, Mat4f::Identity());
    EXPECT_EQ(f.m_CombinedMatrix, Mat4f::Identity());
    EXPECT_TRUE(f.m_Children.empty());
}

TEST(AnimationFrame, FindFrameSearchesInPreOrder)
{
    CAnimationFrame r = SmallTree();
    // The search order in this tree is R, A, C, B: a frame comes before its children, and a whole
    // branch before the next sibling.
    EXPECT_EQ(r.FindFrame(u"C"_w), &r.m_Children[0].m_Children[0]);
    EXPECT_EQ(r.FindFrame(u"B"_w), &r.m_Children[1]);
    EXPECT_EQ(r.FindFrame(u"R"_w), &r);
    EXPECT_EQ(r.FindFrame(u"D"_w), nullptr);
    // Names must match in case and in full length; a longer name that starts alike does not count.
    EXPECT_EQ(r.FindFrame(u"c"_w), nullptr);
    EXPECT_EQ(r.FindFrame(u"CC"_w), nullptr);
    EXPECT_EQ(r.FindFrame(nullptr), nullptr);
    // From a subtree, frames outside it are not found.
    EXPECT_EQ(r.m_Children[0].FindFrame(u"B"_w), nullptr);

    // Two frames named alike: the one met first in pre-order, which is the
    // grandchild under A, not B's direct child.
    r.m_Children[1].m_Children.push_back(Frame(u"C"_w));
    // The order is now R, A, C, the new B, the old B, the new C, so each doubled name has its
    // first match under A.
    r.m_Children[0].m_Children[0].m_Children.push_back(Frame(u"B"_w));
    EXPECT_EQ(r.FindFrame(u"C"_w), &r.m_Children[0].m_Children[0]);
    EXPECT_EQ(r.FindFrame(u"B"_w), &r.m_Children[0].m_Children[0].m_Children[0]);
}

TEST(AnimationFrame, CombinedMatricesMultiplyTheLocalsUpThePath)
{
    CAnimationFrame r = SmallTree();
    // With no parent the root's combined matrix is just its local one.
    r.UpdateMatrix(nullptr);
    EXPECT_EQ(r.m_CombinedMatrix, r.m_LocalMatrix);
    const CAnimationFrame& a = r.m_Children[0];
    EXPECT_EQ(a.m_CombinedMatrix, Mat4f::Translation(1, 2, 0));
    const CAnimationFrame& c = a.m_Children[0];
    // The frame's own local applies first: scale, then A, then R.
    EXPECT_EQ(c.m_CombinedMatrix, c.m_LocalMatrix * a.m_LocalMatrix * r.m_LocalMatrix);
    // The point (1, 1, 1) is scaled to (2, 2, 2), moved by A to (2, 4, 2) and by R to (3, 4, 2).
    ExpectNear(c.m_CombinedMatrix.TransformPoint({1, 1, 1}), {3, 4, 2});
    EXPECT_EQ(r.m_Children[1].m_CombinedMatrix, r.m_Children[1].m_LocalMatrix * r.m_LocalMatrix);

    // A parent matrix is multiplied in on the right.
    const Mat4f parent = Mat4f::RotationY(1.0f) * Mat4f::Translation(0, 0, 4);
    // The references a and c stay valid, since the update rewrites the matrices in place and
    // leaves the child lists alone.
    r.UpdateMatrix(&parent);
    EXPECT_EQ(r.m_CombinedMatrix, r.m_LocalMatrix * parent);
    // The brackets follow the way down the tree, each local times its parent's finished product.
    // The comparison is exact and float products depend on grouping, so with a rotation involved
    // another grouping could differ in the last bits.
    EXPECT_EQ(c.m_CombinedMatrix, c.m_LocalMatrix * (a.m_LocalMatrix * (r.m_LocalMatrix * parent)));
}

TEST(AnimationFrame, ACopyIsAnEqualTreeOfDistinctFrames)
{
    CAnimationFrame source = DeepTree();
    // Gives the source combined matrices other than identity; otherwise the identity check on the
    // copy would prove nothing.
    source.UpdateMatrix(nullptr);
    CAnimationFrame copy(source);
    ExpectSameTree(source, copy);
    // A new copy's combined matrices wait for UpdateMatrix.
    EXPECT_EQ(copy.FindFrame(u"L3"_w)->m_CombinedMatrix, Mat4f::Identity());

    CAnimationFrame* deep = copy.FindFrame(u"L3"_w);
    ASSERT_NE(deep, nullptr);
    // Changing the deepest frame of the copy would show up in the source if any level on the way
    // were shared.
    deep->m_LocalMatrix = Mat4f::Scaling(9, 9, 9);
    EXPECT_EQ(source.FindFrame(u"L3"_w)->m_LocalMatrix, Mat4f::Translation(0, 0, 3));
}

TEST(AnimationFrame, AssignmentReplacesTheSubtreeAndKeepsItsOwnCombined)
{
    CAnimationFrame source = DeepTree();
    CAnimationFrame target = SmallTree();
    // A marker that differs from the source's combined matrix, which is still identity here, so
    // the check can tell which of the two was kept.
    target.m_CombinedMatrix = Mat4f::Translation(4, 4, 4);
    target = source;
    ExpectSameTree(source, target);
    EXPECT_EQ(target.m_CombinedMatrix, Mat4f::Translation(4, 4, 4));
    EXPECT_EQ(target.FindFrame(u"A"_w), nullptr);
}

// The source lives inside the target's subtree, which the assignment destroys.
TEST(AnimationFrame, AFrameCanBeAssignedItsOwnDescendant)
{
    // Indexing the temporary tree's list gives an ordinary reference, so this copies the branch
    // before the temporary is destroyed.
    CAnimationFrame expected = DeepTree().m_Children[0];
    CAnimationFrame tree = DeepTree();
    // An assignment that cleared the old children before taking over the source's contents would
    // read a destroyed frame here.
    tree = tree.m_Children[0];
    ExpectSameTree(expected, tree);

    CAnimationFrame moved = DeepTree();
    // The same hazard through an rvalue: the source is still owned by the list that is being
    // replaced.
    moved = std::move(moved.m_Children[0]);
    ExpectSameTree(expected, moved);

    CAnimationFrame self = DeepTree();
    CAnimationFrame& alias = self;
    // Self-assignment through a reference must leave the whole tree as it was, not empty it.
    self = alias;
    ExpectSameTree(DeepTree(), self);
}

TEST(AnimationFrame, ReleaseEmptiesTheFrame)
{
    CAnimationFrame r = SmallTree();
    // Makes the root's combined matrix a translation by (1, 0, 0), so the last check fails if the
    // release leaves it alone.
    r.UpdateMatrix(nullptr);
    r.Release();
    EXPECT_TRUE(r.m_Name.empty());
    EXPECT_TRUE(r.m_Children.empty());
    EXPECT_EQ(r.m_InitialMatrix, Mat4f::Identity());
    EXPECT_EQ(r.m_LocalMatrix, Mat4f::Identity());
    EXPECT_EQ(r.m_CombinedMatrix, Mat4f::Identity());
}

TEST(AnimationBone, NewAndCopiedBones)
{
    SAnimationBone bone;
    EXPECT_TRUE(bone.m_Name.empty());
    EXPECT_EQ(bone.m_OffsetMatrix, Mat4f::Identity());
    EXPECT_EQ(bone.m_FinalMatrix, Mat4f::Identity());
    EXPECT_EQ(bone.m_pCombinedMatrix, nullptr);

    CAnimationFrame r = SmallTree();
    bone.m_Name = u"A"_w;
    bone.m_OffsetMatrix = Mat4f::Translation(0, -2, 0);
    bone.m_FinalMatrix = Mat4f::Scaling(3, 3, 3);
    // The bone only points into the tree; r must outlive it, and the list holding A must not
    // reallocate meanwhile.
    bone.m_pCombinedMatrix = &r.FindFrame(bone.m_Name.c_str())->m_CombinedMatrix;
    const SAnimationBone copied(bone);
    SAnimationBone assigned;
    assigned = bone;
    // The cast gives both list entries the same pointer type, which the loop needs to deduce the
    // list.
    for (const SAnimationBone* b : {&copied, static_cast<const SAnimationBone*>(&assigned)}) {
        EXPECT_EQ(b->m_Name, bone.m_Name);
        EXPECT_EQ(b->m_OffsetMatrix, bone.m_OffsetMatrix);
        EXPECT_EQ(b->m_FinalMatrix, bone.m_FinalMatrix);
        // Still the source tree's frame: the copy is bound again by its user.
        EXPECT_EQ(b->m_pCombinedMatrix, &r.m_Children[0].m_CombinedMatrix);
    }
}
