// Fitting skinned triangles to the device's four blend matrices: the four
// largest weights of a vertex, at most four bones a triangle, and bone groups
// whose palettes hold every bone their triangles use and at most four.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "BoneGrouping.h"

using zelconv::SInfluence;
using zelconv::SSkinWeights;

namespace {

SSkinWeights Weights(std::vector<SInfluence> influences)
{
    return zelconv::LimitInfluences(std::move(influences));
}

// A triangle whose three corners follow the bones given, equally weighted.
void Triangle(std::vector<SSkinWeights>& corners, const std::vector<uint32_t>& bones)
{
    std::vector<SInfluence> list;
    for (uint32_t b : bones)
        list.push_back({b, 1.0f});
    for (int k = 0; k < 3; ++k)
        corners.push_back(Weights(list));
}

float WeightOf(const SSkinWeights& w, uint32_t bone)
{
    for (uint32_t i = 0; i < w.m_Count; ++i) {
        if (w.m_Influences[i].m_Bone == bone) return w.m_Influences[i].m_Weight;
    }
    return 0.0f;
}

} // namespace

TEST(BoneGroupingTest, AVertexKeepsItsFourLargestWeightsRenormalised)
{
    const SSkinWeights w = Weights({{0, 0.05f}, {1, 0.3f}, {2, 0.1f}, {3, 0.2f}, {4, 0.15f}, {5, 0.2f}});
    ASSERT_EQ(w.m_Count, 4u);
    // 0.3 + 0.2 + 0.2 + 0.15 are kept; bone 3 before bone 5 at equal weight.
    const uint32_t order[] = {1, 3, 5, 4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.m_Influences[i].m_Bone, order[i]);
    EXPECT_NEAR(w.m_Influences[0].m_Weight, 0.3f / 0.85f, 1e-6f);
    EXPECT_NEAR(w.m_Influences[3].m_Weight, 0.15f / 0.85f, 1e-6f);
}

TEST(BoneGroupingTest, WeightsOfOneBoneAddUpAndZeroWeightsDrop)
{
    const SSkinWeights w = Weights({{7, 0.25f}, {2, 0.0f}, {7, 0.25f}, {3, 1.5f}, {4, -1.0f}});
    ASSERT_EQ(w.m_Count, 2u);
    EXPECT_EQ(w.m_Influences[0].m_Bone, 3u);
    EXPECT_NEAR(w.m_Influences[0].m_Weight, 0.75f, 1e-6f);
    EXPECT_NEAR(w.m_Influences[1].m_Weight, 0.25f, 1e-6f);
    EXPECT_EQ(Weights({{1, 0.0f}}).m_Count, 0u);
}

TEST(BoneGroupingTest, ATriangleOfMoreThanFourBonesKeepsItsHeaviestFour)
{
    std::vector<SSkinWeights> corners = {
        Weights({{0, 0.5f}, {1, 0.5f}}), Weights({{2, 0.6f}, {3, 0.4f}}),
        Weights({{4, 0.9f}, {0, 0.1f}}), // totals: 0 0.6, 1 0.5, 2 0.6, 3 0.4, 4 0.9
    };
    std::vector<SSkinWeights> fine;
    Triangle(fine, {0, 1, 2, 3});
    corners.insert(corners.end(), fine.begin(), fine.end());
    EXPECT_EQ(zelconv::FitTriangles(corners), 1u);
    // Bone 3 is the lightest: corner 1 follows bone 2 alone; the second
    // triangle, of four bones, is untouched.
    EXPECT_EQ(corners[1].m_Count, 1u);
    EXPECT_EQ(WeightOf(corners[1], 2), 1.0f);
    EXPECT_EQ(WeightOf(corners[0], 0), 0.5f);
    EXPECT_NEAR(WeightOf(corners[2], 4), 0.9f, 1e-6f);
    EXPECT_EQ(corners[3].m_Count, 4u);
    EXPECT_NEAR(WeightOf(corners[3], 3), 0.25f, 1e-6f);
}

TEST(BoneGroupingTest, EqualTotalsKeepTheLowerBonesAndACornerLeftWithoutBonesFollowsTheHeaviest)
{
    std::vector<SSkinWeights> corners = {
        Weights({{0, 0.55f}, {5, 0.45f}}), Weights({{1, 0.5f}, {2, 0.5f}}),
        Weights({{3, 0.5f}, {4, 0.5f}}), // 0 0.55, 1 0.5, 2 0.5, 3 0.5, 4 0.5, 5 0.45
    };
    zelconv::FitTriangles(corners);
    std::set<uint32_t> used;
    for (const SSkinWeights& c : corners) {
        for (uint32_t i = 0; i < c.m_Count; ++i)
            used.insert(c.m_Influences[i].m_Bone);
    }
    // 0, then the first three of equal weight in bone order.
    EXPECT_EQ(used, (std::set<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(corners[0].m_Count, 1u);
    EXPECT_EQ(WeightOf(corners[2], 3), 1.0f);
    ASSERT_EQ(corners[1].m_Count, 2u);

    // Here the last corner's bones are the three lightest of the triangle.
    std::vector<SSkinWeights> orphan = {
        Weights({{0, 0.5f}, {1, 0.5f}}),
        Weights({{2, 0.5f}, {3, 0.5f}}),
        Weights({{4, 1.0f}, {5, 1.0f}, {6, 1.0f}}),
    };
    zelconv::FitTriangles(orphan);
    ASSERT_EQ(orphan[2].m_Count, 1u);
    EXPECT_EQ(orphan[2].m_Influences[0].m_Bone, 0u);
    EXPECT_EQ(orphan[2].m_Influences[0].m_Weight, 1.0f);
}

TEST(BoneGroupingTest, GroupsCoverEveryTriangleOnceWithinFourBones)
{
    // Bones 0-3 and 4-7 make two palettes; the triangles of {1} and {0, 2}
    // join the first, {5} the second, wherever they come in the list.
    std::vector<SSkinWeights> corners;
    Triangle(corners, {0, 1});
    Triangle(corners, {4, 5, 6, 7});
    Triangle(corners, {2, 3});
    Triangle(corners, {1});
    Triangle(corners, {5});
    Triangle(corners, {0, 2});
    Triangle(corners, {4, 5, 6, 7});
    const zelconv::SBoneGrouping g = zelconv::GroupTriangles(corners);
    ASSERT_EQ(g.m_Groups.size(), 2u);
    std::vector<uint32_t> order = g.m_Order;
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6}));
    uint32_t start = 0;
    for (const zelconv::SZelBoneGroup& group : g.m_Groups) {
        EXPECT_EQ(group.m_StartVertex, start);
        ASSERT_LE(group.m_Bones.size(), 4u);
        for (uint32_t t = start / 3; t < start / 3 + group.m_PrimitiveCount; ++t) {
            for (int k = 0; k < 3; ++k) {
                const SSkinWeights& c = corners[3 * g.m_Order[t] + k];
                for (uint32_t i = 0; i < c.m_Count; ++i)
                    EXPECT_NE(std::find(group.m_Bones.begin(), group.m_Bones.end(), c.m_Influences[i].m_Bone),
                              group.m_Bones.end())
                        << "triangle " << g.m_Order[t] << " uses a bone outside its palette";
            }
        }
        start += 3 * group.m_PrimitiveCount;
    }
    EXPECT_EQ(g.m_Groups[0].m_PrimitiveCount + g.m_Groups[1].m_PrimitiveCount, 7u);
}

TEST(BoneGroupingTest, ATriangleOfFiveBonesIsLeftOutRatherThanLoopedOn)
{
    std::vector<SSkinWeights> corners = {Weights({{0, 1.0f}}), Weights({{1, 0.5f}, {2, 0.5f}}),
                                         Weights({{3, 0.5f}, {4, 0.5f}})};
    Triangle(corners, {0});
    const zelconv::SBoneGrouping g = zelconv::GroupTriangles(corners);
    EXPECT_EQ(g.m_Order, (std::vector<uint32_t>{1}));
}

TEST(BoneGroupingTest, SlotWeightsFollowThePalette)
{
    float slots[4];
    zelconv::SlotWeights(Weights({{7, 0.75f}, {3, 0.25f}}), {3, 9, 7}, slots);
    EXPECT_EQ(std::vector<float>(slots, slots + 4), (std::vector<float>{0.25f, 0.0f, 0.75f, 0.0f}));
}
