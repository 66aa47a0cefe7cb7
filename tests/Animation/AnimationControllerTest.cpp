// The animation controller: animations made and reached by index, playing by
// exact name (several of one name, none of a name), times sent to the playing
// animations only and in index order, copies that come unbound and play
// nothing, and the refusals with their messages.
#include <gtest/gtest.h>

#include "Animation/AnimationController.h"
#include "Animation/AnimationFrame.h"
#include "Support/ReportCapture.h"

using namespace zelcore;
using zelmath::Mat4f;
using namespace zelplat::literals;

namespace {

// Root with one child, Arm.
CAnimationFrame Skeleton()
{
    CAnimationFrame root;
    root.m_Name = u"Root"_w;
    CAnimationFrame arm;
    arm.m_Name = u"Arm"_w;
    root.m_Children.push_back(arm);
    return root;
}

// Animation index of the controller named name, with one track moving frame
// from a translation by x0 at time 0 to one by x1 at time 1.
void MakeAnimation(CAnimationController& c, int index, const unsigned short* name, const unsigned short* frame,
                   float x0, float x1)
{
    CAnimationSet* set = c.GetAnimation(index);
    ASSERT_NE(set, nullptr);
    set->SetNameAnimation(name);
    set->CreateAnimationKeys(1);
    CAnimationKey* track = set->GetKey(0);
    track->SetNameFrame(frame);
    track->AddKeyFrame(0.0f, Mat4f::Translation(x0, 0, 0));
    track->AddKeyFrame(1.0f, Mat4f::Translation(x1, 0, 0));
}

// Walk (index 0) and Run (index 1) both move Arm; Wave (index 2) moves Root,
// and Run (index 3) moves Arm as well.
CAnimationController FourAnimations()
{
    CAnimationController c;
    c.CreateAnimatios(4);
    MakeAnimation(c, 0, u"Walk"_w, u"Arm"_w, 1, 2);
    MakeAnimation(c, 1, u"Run"_w, u"Arm"_w, 10, 20);
    MakeAnimation(c, 2, u"Wave"_w, u"Root"_w, 100, 200);
    MakeAnimation(c, 3, u"Run"_w, u"Arm"_w, 30, 40);
    return c;
}

float ArmX(CAnimationFrame& root)
{
    return root.FindFrame(u"Arm"_w)->m_LocalMatrix.m[12];
}

TEST(AnimationControllerTest, ANewControllerHasNothingAndPlaysNothing)
{
    CAnimationController c;
    EXPECT_EQ(0, c.GetCountAnimations());
    EXPECT_TRUE(c.GetPlayAnimations().empty());
}

TEST(AnimationControllerTest, PlayingStartsTheAnimationsOfTheNameAtTimeZeroAtOnce)
{
    CAnimationController c = FourAnimations();
    CAnimationFrame root = Skeleton();
    c.SetFrame(&root);
    EXPECT_EQ(ZEL_OK, c.PlayAnimation(u"Walk"_w));
    EXPECT_EQ(std::vector<int32_t>{0}, c.GetPlayAnimations());
    EXPECT_FLOAT_EQ(1.0f, ArmX(root)); // before any SetTime
    c.SetTime(0.5f);
    EXPECT_FLOAT_EQ(1.5f, ArmX(root));
    EXPECT_FLOAT_EQ(0.0f, root.m_LocalMatrix.m[12]); // Wave is not playing
}

TEST(AnimationControllerTest, TwoAnimationsOfOneNamePlayAndTheLaterOneWins)
{
    CAnimationController c = FourAnimations();
    CAnimationFrame root = Skeleton();
    c.SetFrame(&root);
    c.PlayAnimation(u"Run"_w);
    EXPECT_EQ((std::vector<int32_t>{1, 3}), c.GetPlayAnimations());
    c.SetTime(0.5f);
    EXPECT_FLOAT_EQ(35.0f, ArmX(root));
}

TEST(AnimationControllerTest, NamesCompareExactly)
{
    CAnimationController c = FourAnimations();
    c.PlayAnimation(u"walk"_w);
    EXPECT_TRUE(c.GetPlayAnimations().empty());
    c.PlayAnimation(u"Walk "_w);
    EXPECT_TRUE(c.GetPlayAnimations().empty());
}

TEST(AnimationControllerTest, AnUnknownNameStopsEverythingAndLaterTimesMoveNothing)
{
    CAnimationController c = FourAnimations();
    CAnimationFrame root = Skeleton();
    c.SetFrame(&root);
    c.PlayAnimation(u"Walk"_w);
    c.SetTime(1.0f);
    std::string reports = zeltest::ReportsOf([&] { EXPECT_EQ(ZEL_OK, c.PlayAnimation(u"Swim"_w)); });
    EXPECT_EQ("", reports);
    EXPECT_TRUE(c.GetPlayAnimations().empty());
    c.SetTime(0.25f);
    EXPECT_FLOAT_EQ(2.0f, ArmX(root));
}

TEST(AnimationControllerTest, InvalidCountsAndIndicesAreReportedAndChangeNothing)
{
    CAnimationController c = FourAnimations();
    for (int count : {0, -3}) {
        const std::string reports = zeltest::ReportsOf([&] { c.CreateAnimatios(count); });
        EXPECT_NE(std::string::npos, reports.find("CreateAnimations. Invalid parameter Count.")) << count;
        EXPECT_EQ(4, c.GetCountAnimations());
    }
    for (int index : {-1, 4}) {
        CAnimationSet* found = reinterpret_cast<CAnimationSet*>(1);
        const std::string reports = zeltest::ReportsOf([&] { found = c.GetAnimation(index); });
        EXPECT_EQ(nullptr, found) << index;
        EXPECT_NE(std::string::npos, reports.find("GetAnimation. Invalid parameter index.")) << index;
    }
    EXPECT_EQ(zelplat::WString(u"Run"_w), c.GetAnimation(3)->GetNameAnimation());
}

TEST(AnimationControllerTest, CreatingReplacesTheAnimationsAndStopsPlaying)
{
    CAnimationController c = FourAnimations();
    c.PlayAnimation(u"Run"_w);
    c.CreateAnimatios(2);
    EXPECT_EQ(2, c.GetCountAnimations());
    EXPECT_EQ(0u, c.GetAnimation(0)->GetCountKeys());
    EXPECT_TRUE(c.GetPlayAnimations().empty());
    c.Release();
    EXPECT_EQ(0, c.GetCountAnimations());
}

TEST(AnimationControllerTest, CopiesPlayNothingAndMoveOnlyTheTreeTheyAreBoundTo)
{
    CAnimationController first = FourAnimations();
    CAnimationFrame firstTree = Skeleton();
    first.SetFrame(&firstTree);
    first.PlayAnimation(u"Walk"_w);

    CAnimationController copy(first);
    EXPECT_EQ(4, copy.GetCountAnimations());
    EXPECT_TRUE(copy.GetPlayAnimations().empty());
    // Unbound: playing the copy leaves the first tree alone.
    copy.PlayAnimation(u"Run"_w);
    copy.SetTime(1.0f);
    EXPECT_FLOAT_EQ(1.0f, ArmX(firstTree));
    CAnimationFrame copyTree = Skeleton();
    copy.SetFrame(&copyTree);
    copy.SetTime(1.0f);
    EXPECT_FLOAT_EQ(40.0f, ArmX(copyTree));
    EXPECT_FLOAT_EQ(1.0f, ArmX(firstTree));

    CAnimationController assigned;
    assigned.CreateAnimatios(7);
    assigned = first;
    EXPECT_EQ(4, assigned.GetCountAnimations());
    EXPECT_TRUE(assigned.GetPlayAnimations().empty());
    const CAnimationController& same = assigned;
    assigned = same;
    EXPECT_EQ(4, assigned.GetCountAnimations());
}

} // namespace
