// Animation sets: tracks made, reached and bound by frame name, the time sent
// to every track, copies that come unbound, and the refusals with messages.
#include <string>

#include <gtest/gtest.h>

#include "Animation/AnimationFrame.h"
#include "Animation/AnimationSet.h"
#include "Support/ReportCapture.h"

using namespace zelcore;
using zelmath::Mat4f;
using namespace zelplat::literals;

namespace {

CAnimationFrame Frame(const unsigned short* name)
{
    CAnimationFrame f;
    f.m_Name = name;
    return f;
}

// Root with Arm (and Hand under it) and Leg.
CAnimationFrame Skeleton()
{
    CAnimationFrame root = Frame(u"Root"_w);
    CAnimationFrame arm = Frame(u"Arm"_w);
    // Hand has to go in before Arm is put under Root, because the list below takes a copy of Arm.
    // Later changes to the local frame would not reach the tree.
    arm.m_Children.push_back(Frame(u"Hand"_w));
    root.m_Children = {arm, Frame(u"Leg"_w)};
    return root;
}

// A set whose track k animates names[k] from a translation by k + 1 at time 0
// to one by 10 (k + 1) at time 1.
CAnimationSet Walk(std::initializer_list<const unsigned short*> names)
{
    CAnimationSet set;
    set.SetNameAnimation(u"Walk"_w);
    // The tracks must exist before they can be filled. They are left unbound, so a test that wants
    // frames moved calls SetFrame itself.
    set.CreateAnimationKeys(static_cast<DWORD>(names.size()));
    DWORD k = 0;
    for (const unsigned short* name : names) {
        // GetKey hands out the set's own track, so the name and keys given through the pointer
        // stay in the set.
        CAnimationKey* key = set.GetKey(k);
        const float step = static_cast<float>(k + 1);
        key->SetNameFrame(name);
        key->AddKeyFrame(0.0f, Mat4f::Translation(step, 0, 0));
        key->AddKeyFrame(1.0f, Mat4f::Translation(10 * step, 0, 0));
        ++k;
    }
    return set;
}

} // namespace

TEST(AnimationSet, NewSetIsEmpty)
{
    CAnimationSet set;
    EXPECT_EQ(set.GetNameAnimation()[0], 0);
    EXPECT_EQ(set.GetCountKeys(), 0u);
}

TEST(AnimationSet, SetTimeMovesEveryBoundTrackAndLeavesOtherFrames)
{
    CAnimationFrame root = Skeleton();
    // A scaling, which no track of the set can produce, shows whether a frame without a track is
    // written.
    const Mat4f still = Mat4f::Scaling(2, 2, 2);
    root.FindFrame(u"Leg"_w)->m_LocalMatrix = still;
    // The track order differs from the tree order, and Tail names no frame, so binding has to go
    // by name and leave the third track without a frame.
    CAnimationSet set = Walk({u"Hand"_w, u"Arm"_w, u"Tail"_w});
    set.SetFrame(&root);
    EXPECT_EQ(set.GetKey(0)->GetFrame(), root.FindFrame(u"Hand"_w));
    EXPECT_EQ(set.GetKey(1)->GetFrame(), root.FindFrame(u"Arm"_w));
    EXPECT_EQ(set.GetKey(2)->GetFrame(), nullptr);

    set.SetTime(0.5f);
    // Halfway between the two keys: Hand gets (1 + 10) / 2 = 5.5, Arm (2 + 20) / 2 = 11 and Tail
    // (3 + 30) / 2 = 16.5.
    EXPECT_EQ(root.FindFrame(u"Hand"_w)->m_LocalMatrix, Mat4f::Translation(5.5f, 0, 0));
    EXPECT_EQ(root.FindFrame(u"Arm"_w)->m_LocalMatrix, Mat4f::Translation(11, 0, 0));
    EXPECT_EQ(root.FindFrame(u"Leg"_w)->m_LocalMatrix, still);
    EXPECT_EQ(root.m_LocalMatrix, Mat4f::Identity());
    // The unbound track still moved.
    Mat4f tail;
    set.GetKey(2)->GetCurrentMatrix(tail);
    EXPECT_EQ(tail, Mat4f::Translation(16.5f, 0, 0));

    // SetTime writes only local matrices. This step multiplies them down the tree: Hand's 5.5
    // under Arm's 11 under an identity root gives 16.5.
    root.UpdateMatrix(nullptr);
    EXPECT_EQ(root.FindFrame(u"Hand"_w)->m_CombinedMatrix, Mat4f::Translation(16.5f, 0, 0));
}

TEST(AnimationSet, ATrackThatRefusesTheTimeLeavesTheOthersGoing)
{
    CAnimationFrame root = Skeleton();
    CAnimationSet set = Walk({u"Arm"_w, u"Leg"_w});
    // Release takes the keys and the name. The name is put back so that the track still binds to
    // Arm and refuses the time only for want of keys.
    set.GetKey(0)->Release();
    set.GetKey(0)->SetNameFrame(u"Arm"_w);
    set.SetFrame(&root);
    const std::string text = zeltest::ReportsOf([&] { set.SetTime(1.0f); });
    EXPECT_NE(text.find("SetCurrentTime. Invalid time. Name: Arm"), std::string::npos) << text;
    EXPECT_EQ(root.FindFrame(u"Arm"_w)->m_LocalMatrix, Mat4f::Identity());
    // Leg's track comes after the refusing one and must still reach its last key, 10 * 2 = 20.
    EXPECT_EQ(root.FindFrame(u"Leg"_w)->m_LocalMatrix, Mat4f::Translation(20, 0, 0));
}

TEST(AnimationSet, ANullRootChangesNoBinding)
{
    CAnimationFrame root = Skeleton();
    CAnimationSet set = Walk({u"Arm"_w});
    set.SetFrame(&root);
    // A null root is ignored; it does not serve to unbind the tracks.
    set.SetFrame(nullptr);
    EXPECT_EQ(set.GetKey(0)->GetFrame(), root.FindFrame(u"Arm"_w));
}

TEST(AnimationSet, BindingAnotherTreeMovesOnlyThatTree)
{
    CAnimationFrame first = Skeleton();
    // The copy is a tree with frames of its own, so the same name leads to a different frame in
    // each.
    CAnimationFrame second = first;
    CAnimationSet set = Walk({u"Arm"_w});
    set.SetFrame(&first);
    // The second binding replaces the first: a track writes to one frame at a time, and the first
    // tree keeps its identity matrix.
    set.SetFrame(&second);
    set.SetTime(1.0f);
    EXPECT_EQ(first.FindFrame(u"Arm"_w)->m_LocalMatrix, Mat4f::Identity());
    EXPECT_EQ(second.FindFrame(u"Arm"_w)->m_LocalMatrix, Mat4f::Translation(10, 0, 0));
}

TEST(AnimationSet, CopiesHaveTheTracksUnbound)
{
    CAnimationFrame root = Skeleton();
    CAnimationSet set = Walk({u"Arm"_w, u"Leg"_w});
    set.SetFrame(&root);
    CAnimationSet copied(set);
    // The target starts with one track under another name, so the assignment has to change the
    // number of tracks too.
    CAnimationSet assigned = Walk({u"Hand"_w});
    assigned = set;
    for (CAnimationSet* copy : {&copied, &assigned}) {
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(copy->GetNameAnimation())), u"Walk");
        ASSERT_EQ(copy->GetCountKeys(), 2u);
        EXPECT_EQ(copy->GetKey(1)->GetCountKeyFrame(), 2u);
        EXPECT_EQ(copy->GetKey(0)->GetFrame(), nullptr);
        copy->SetTime(1.0f);
        // The copy's Arm track is at its last key by now. A binding carried over from the source
        // would have put a translation by 10 here.
        EXPECT_EQ(root.FindFrame(u"Arm"_w)->m_LocalMatrix, Mat4f::Identity());
    }
}

TEST(AnimationSet, CreateAnimationKeysReplacesTheTracks)
{
    CAnimationSet set = Walk({u"A"_w, u"B"_w, u"C"_w, u"D"_w, u"E"_w});
    // Going from five tracks to three must not keep the first three: each one comes back without a
    // name or keys.
    set.CreateAnimationKeys(3);
    ASSERT_EQ(set.GetCountKeys(), 3u);
    for (DWORD i = 0; i < 3; ++i) {
        EXPECT_EQ(set.GetKey(i)->GetCountKeyFrame(), 0u);
        EXPECT_EQ(set.GetKey(i)->GetNameFrame()[0], 0);
    }
    // Zero is a valid count and leaves the set without tracks.
    set.CreateAnimationKeys(0);
    EXPECT_EQ(set.GetCountKeys(), 0u);
}

TEST(AnimationSet, GetKeyRefusesAnIndexAtTheCount)
{
    CAnimationSet set = Walk({u"Arm"_w, u"Leg"_w});
    // Two tracks give the indices 0 and 1, so 2 is the first refused; the answer is null together
    // with a report that names the set.
    const std::string text = zeltest::ReportsOf([&] { EXPECT_EQ(set.GetKey(2), nullptr); });
    EXPECT_NE(text.find("GetKey. Invalid index = 2 Name: Walk"), std::string::npos) << text;
}

TEST(AnimationSet, AnEmptyNameIsRefusedAndTheOldOneKept)
{
    // No tracks are needed here, only the name "Walk" that the helper gives.
    CAnimationSet set = Walk({});
    for (const unsigned short* bad : {static_cast<const unsigned short*>(nullptr), u""_w}) {
        const std::string text = zeltest::ReportsOf([&] { set.SetNameAnimation(bad); });
        EXPECT_NE(text.find("SetNameAnimation. Invalid name."), std::string::npos) << text;
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(set.GetNameAnimation())), u"Walk");
    }
}

TEST(AnimationSet, ReleaseEmptiesTheSet)
{
    CAnimationSet set = Walk({u"Arm"_w});
    // The set is dropped with its name as well as its tracks, back to the state of a new one.
    EXPECT_EQ(set.Release(), 0);
    EXPECT_EQ(set.GetNameAnimation()[0], 0);
    EXPECT_EQ(set.GetCountKeys(), 0u);
}
